/*
 * Builds the field table and looks up numbered menu entries. The getters share one range-checked
 * helper, which picks a member through an array of member pointers and leaves the copying to the
 * getter.
 */
#include "base/options/TFilterOptions.h"

#include "vcl/EOrvetica.h"

#include <array>

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TFilterOptions, OV_FILTER_OPTIONS_FIELDS)

namespace {

using TEightTexts = std::array<std::string TFilterOptions::*, 8>;

// Position decides the slot: index 0 must stay Macro1, because the lookup subtracts one from the
// slot number.
constexpr TEightTexts kMacros{&TFilterOptions::Macro1, &TFilterOptions::Macro2, &TFilterOptions::Macro3,
                              &TFilterOptions::Macro4, &TFilterOptions::Macro5, &TFilterOptions::Macro6,
                              &TFilterOptions::Macro7, &TFilterOptions::Macro8};
constexpr TEightTexts kScriptNames{&TFilterOptions::ScriptName1, &TFilterOptions::ScriptName2,
                                   &TFilterOptions::ScriptName3, &TFilterOptions::ScriptName4,
                                   &TFilterOptions::ScriptName5, &TFilterOptions::ScriptName6,
                                   &TFilterOptions::ScriptName7, &TFilterOptions::ScriptName8};
constexpr TEightTexts kScriptFiles{&TFilterOptions::ScriptFile1, &TFilterOptions::ScriptFile2,
                                   &TFilterOptions::ScriptFile3, &TFilterOptions::ScriptFile4,
                                   &TFilterOptions::ScriptFile5, &TFilterOptions::ScriptFile6,
                                   &TFilterOptions::ScriptFile7, &TFilterOptions::ScriptFile8};

// Entry 1 to 8 of Texts; a number outside is a programming error named Error.
const std::string& EntryOf(const TFilterOptions& options, const TEightTexts& texts, int32_t number,
                           const char* error)
{
    // Runs before the cast below, where 0 - 1 would become a huge unsigned index.
    if (number < 1 || number > 8) throw EOrvetica(error);
    // Number 3 reads texts[2], so with kMacros it yields Macro3. The result refers into options
    // and lives no longer than that object.
    return options.*texts[static_cast<size_t>(number - 1)];
}

} // namespace

// Returning by value keeps the caller's text independent of later edits.
std::string TFilterOptions::GetMacro(int32_t slot) const
{
    return EntryOf(*this, kMacros, slot, "GetMacro");
}

std::string TFilterOptions::GetScriptName(int32_t entry) const
{
    return EntryOf(*this, kScriptNames, entry, "GetScriptName");
}

std::string TFilterOptions::GetScriptFile(int32_t entry) const
{
    return EntryOf(*this, kScriptFiles, entry, "GetScriptFile");
}

} // namespace ov
