/*
 * Holds the decisions behind a dialog that runs a macro or script over a list of images: what the
 * output settings mean, which controls are enabled, and which files may join the list. The
 * functions keep no state; they work on the settings and lists passed in, and some also consult
 * the open images, the macro slots, the global options or the file system. An image entry is
 * either a path or a reference to an open document, which EntryPath resolves to its file.
 */
#include "app/filters/AppMacroRules.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "base/FileNameHelpers.h"
#include "base/options/TOVOptions.h"
#include "dialogs/MacroSlots.h"
#include "documents/uAstroDoc.h"
#include "ui/Translate.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace ov {

namespace {

// The file an entry stands for: the path itself, or the open image's path.
std::string EntryPath(const std::string& entry)
{
    // The result is empty when the open document cannot be found, and callers must take that as no
    // path.
    if (!IsDocumentEntry(entry)) return entry;
    if (OVMasterImages == nullptr) return {};
    const TAstroDocument* document = OVMasterImages->FindByDisplayName(DocumentEntryText(entry));
    return document != nullptr ? document->FilePath : std::string();
}

bool SameFolder(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Compares the folders on disk first, which sees through symbolic links. If that fails, for
    // instance because a folder does not exist, the cleaned texts decide.
    if (fs::equivalent(a, b, ec)) return true;
    const auto normal = [](const std::string& folder) {
        std::string text = fs::path(folder).lexically_normal().string();
        // Stops at one character so that the root "/" survives; "/data/a/../b/" and "/data/b" both
        // end as "/data/b".
        while (text.size() > 1 && text.ends_with('/'))
            text.pop_back();
        return text;
    };
    return normal(a) == normal(b);
}

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

TBatchChoices BatchChoicesFrom(const TAppMacroOutput& output, int32_t selection,
                               const std::vector<std::string>& entries)
{
    TBatchChoices choices;
    choices.Entries = entries;
    // Every output choice also requires SaveImages, so settings left over from earlier have no
    // effect once saving is off. ToDisk and KeepInMemory are never both true.
    choices.ToDisk = output.SaveImages && !output.Memory;
    choices.KeepInMemory = output.SaveImages && output.Memory;
    choices.Rename = output.SaveImages && output.Rename;
    choices.ShowImages = output.SaveImages && output.ShowImages;
    // A box that is checked but hidden does not count.
    choices.KeepDate = output.SaveImages && output.KeepDateChecked && output.KeepDateVisible;
    choices.Selection = selection;
    choices.BaseName = output.BaseName;
    // The length of the typed number sets the padding: "007" gives 3 digits and first number 7. An
    // empty text still gives 1 digit.
    choices.Digits = std::max<int32_t>(1, static_cast<int32_t>(output.NumberText.size()));
    int32_t number = 0;
    const char* first = output.NumberText.data();
    const char* last = first + output.NumberText.size();
    const auto [end, error] = std::from_chars(first, last, number);
    // The whole text must be a number that fits; "12a", an empty text or an overflow gives 0.
    choices.FirstNumber = error == std::errc() && end == last ? number : 0;
    choices.FormatIndex = output.FormatIndex;
    choices.OutputFolder = output.SelectedFolder ? output.Folder : std::string();
    return choices;
}

TOutputEnabling OutputEnablingOf(const TAppMacroOutput& output)
{
    TOutputEnabling enabling;
    enabling.Choices = output.SaveImages;
    enabling.FolderField = output.SaveImages && output.SelectedFolder;
    enabling.FormatAndShow = output.SaveImages && !output.Memory;
    enabling.NameAndNumber = output.SaveImages && output.Rename;
    return enabling;
}

std::string AppMacroEntryZero(bool scriptMode)
{
    return "[ " + Translate(scriptMode ? "Current" : "None") + " ]";
}

bool AppMacroEntryUsable(bool scriptMode, int32_t entry)
{
    // Entry 0 is the "None" or "Current" line and needs no filled slot; the numbered entries must
    // have a macro or a script file behind them, depending on the mode.
    if (entry == 0) return true;
    if (entry < 1 || entry > kMacroSlotCount) return false;
    if (!scriptMode) return !IsMacroSlotEmpty(entry);
    return !GlobalOptions.Filters.GetScriptFile(entry).empty();
}

bool AppMacroOkEnabled(bool imagesListed, bool scriptMode, int32_t entry)
{
    return imagesListed && AppMacroEntryUsable(scriptMode, entry);
}

bool OverwriteQuestionNeeded(const TAppMacroOutput& output, const std::vector<std::string>& entries)
{
    // The question concerns only files written to disk under their present names.
    if (!output.SaveImages || output.Memory || output.Rename || entries.empty()) return false;
    if (output.SameFolder) return true;
    // One entry whose own folder is the output folder is enough; entries without a path are passed
    // over.
    return std::any_of(entries.begin(), entries.end(), [&](const std::string& entry) {
        const std::string path = EntryPath(entry);
        return !path.empty() && SameFolder(std::string(ExtractFilePath(path)), output.Folder);
    });
}

std::vector<std::string> AcceptedDroppedNames(const std::vector<std::string>& names,
                                              const std::string& filterText)
{
    std::vector<std::string> accepted;
    if (names.empty()) return accepted;
    const std::string firstExt = LowerCaseFileExt(names.front());
    // Files that all share one extension are taken whatever the filter says, so a single dropped
    // file needs only to have an extension. In a mixed drop the filter decides: "a.fit" and
    // "b.xyz" against "*.fit" leaves "a.fit".
    const bool allAlike = std::all_of(names.begin(), names.end(), [&](const std::string& name) {
        return LowerCaseFileExt(name) == firstExt;
    });
    const std::string filter = Lower(filterText);
    for (const std::string& name : names) {
        const std::string ext = LowerCaseFileExt(name);
        if (ext.empty()) continue;
        if (!allAlike && filter.find(ext) == std::string::npos) continue;
        accepted.push_back(name);
    }
    return accepted;
}

bool AppendImageEntry(std::vector<std::string>& list, const std::string& name)
{
    // The duplicate test precedes the clearing below, so adding a listed video again leaves the
    // list as it is.
    if (std::find(list.begin(), list.end(), name) != list.end()) return false;
    const std::string ext = LowerCaseFileExt(name);
    // A video drops whatever was listed before it; images added later are still appended behind
    // it.
    if (ext == ".avi" || ext == ".ser") list.clear();
    list.push_back(name);
    return true;
}

bool NameFieldAccepts(char32_t ch)
{
    return ch != U' ' && ch != U'*' && ch != U'<' && ch != U'>' && ch != U'?' && ch != U'|';
}

bool NumberFieldAccepts(char32_t ch)
{
    // Code 8 is the backspace character, which must pass for digits to be erased.
    return (ch >= U'0' && ch <= U'9') || ch == 8;
}

bool UsableInputFolder(const std::string& folder)
{
    // With the error code, a folder that cannot be examined counts as unusable instead of
    // throwing. The length test rules out the root "/" itself.
    std::error_code ec;
    return folder.size() > 1 && folder.front() == '/' && std::filesystem::is_directory(folder, ec);
}

} // namespace ov
