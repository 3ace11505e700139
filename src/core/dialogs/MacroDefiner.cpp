/*
 * Edits the steps of a macro slot on behalf of the definer: adding, moving, asking again,
 * deleting, copying, pasting and reading from a history. A step is copied rather than shared, so
 * the slot, the clipboard and a line being edited each own theirs. Edits raise MacrosChanged,
 * without which SaveMacros writes nothing. TMacroSnapshot must be built before the first edit,
 * since Restore brings back the slots and the flag as they were at that moment.
 */
#include "dialogs/MacroDefiner.h"

#include "base/history/HistoryCodes.h"
#include "base/history/THistoryList.h"
#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"

#include <algorithm>

namespace ov {

namespace {

// A new step of Code with the content of Source.
std::unique_ptr<TIPFilter> CopyOfStep(const TIPFilter& source)
{
    std::unique_ptr<TIPFilter> copy = std::make_unique<TIPFilter>(source.Code);
    // Assign writes into its argument, so the data goes from source to copy. NoHistory is set
    // afterwards, so the copy has the source's flag whatever Assign does with it.
    source.Assign(*copy);
    copy->NoHistory = source.NoHistory;
    return copy;
}

void AskStepParams(TIPFilter& step, TAstroDocument* document)
{
    TAImage* image = document != nullptr ? document->Image.get() : nullptr;
    step.AskParams(image, nullptr, document, step.Code);
}

} // namespace

std::string MacroOperationName(int32_t code)
{
    return Translate(FilterKindName(code));
}

std::vector<int32_t> MacroOperationCodes(const std::string& filter)
{
    const std::string wanted = LowerCaseAscii(TrimText(filter));
    std::vector<std::pair<std::string, int32_t>> named;
    for (int32_t code = 0; code <= TIPFilter::kMaxCode; ++code) {
        if (code == kFilterKindOther) continue;
        std::string name = MacroOperationName(code);
        // An empty filter keeps every name; otherwise the match may lie anywhere in the translated
        // name.
        if (!wanted.empty() && LowerCaseAscii(name).find(wanted) == std::string::npos) continue;
        named.emplace_back(std::move(name), code);
    }
    // Codes were gathered in rising order, and the stable sort keeps that order among equal names.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int32_t> codes;
    codes.reserve(named.size());
    for (const auto& n : named)
        codes.push_back(n.second);
    return codes;
}

std::string MacroLineText(TIPFilter& step)
{
    const std::string value = step.Disabled ? "<" + Translate("Disabled") + ">" : step.HistoryText();
    return MacroOperationName(step.Code) + "|" + value;
}

std::string MacroHistoryCaption(const THistoryList& history)
{
    const int32_t operations = history.FilterCount();
    // Five entries of which three are operations give " (3/5)"; five operations out of five give "
    // (5)".
    const std::string count = operations == history.Count()
                                  ? vcl::Format(" (%d)", {operations})
                                  : vcl::Format(" (%d/%d)", {operations, history.Count()});
    return Translate("Processing history") + count;
}

bool DropMacroOperation(TMacroSlot& slot, int32_t code, TAstroDocument* document)
{
    // Checked before the questions, so nobody is asked for parameters of a step that has no room.
    if (static_cast<int32_t>(slot.Count()) >= kMacroDefinerMaxLines) return false;
    std::unique_ptr<TIPFilter> step = std::make_unique<TIPFilter>(code);
    AskStepParams(*step, document);
    slot.Add(std::move(step));
    MacrosChanged = true;
    return true;
}

int32_t MoveMacroLine(TMacroSlot& slot, int32_t from, int32_t to)
{
    const auto count = static_cast<int32_t>(slot.Count());
    if (from < 0 || from >= count) return from;
    if (to < 0 || to >= count) to = count - 1;
    MacrosChanged = true;
    if (to == from) return from;
    // Copied first because Delete destroys the step in the slot.
    std::unique_ptr<TIPFilter> moved = CopyOfStep(slot.Step(static_cast<size_t>(from)));
    slot.Delete(static_cast<size_t>(from));
    // The target counts lines after the removal: moving A in A B C D from 0 to 2 leaves B C D,
    // then gives B C A D. Deleting first also makes room in a full slot, where Insert would
    // refuse.
    slot.Insert(static_cast<size_t>(to), std::move(moved));
    return to;
}

bool EditMacroLine(TMacroSlot& slot, int32_t index, TAstroDocument* document)
{
    if (index < 0 || index >= static_cast<int32_t>(slot.Count())) return false;
    // The questions work on a copy, so a cancel leaves the line untouched.
    std::unique_ptr<TIPFilter> copy = CopyOfStep(slot.Step(static_cast<size_t>(index)));
    // Cleared beforehand, so a mark left from earlier is not taken for a cancel of these
    // questions.
    copy->Cancelled = false;
    copy->SetUseStoredParams(true);
    AskStepParams(*copy, document);
    // Switched off again before the copy goes into the slot, so the stored step does not keep the
    // setting.
    copy->SetUseStoredParams(false);
    if (copy->Cancelled) return false;
    slot.Delete(static_cast<size_t>(index));
    slot.Insert(static_cast<size_t>(index), std::move(copy));
    MacrosChanged = true;
    return true;
}

void DeleteMacroLines(TMacroSlot& slot, std::vector<int32_t> indexes)
{
    std::sort(indexes.begin(), indexes.end(), std::greater<>());
    // A repeated index would otherwise also delete the line that moved up into its place.
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (int32_t index : indexes)
        if (index >= 0) slot.Delete(static_cast<size_t>(index));
    MacrosChanged = true;
}

void CopyMacroLines(const TMacroSlot& slot, int32_t listCount, const std::vector<int32_t>& indexes,
                    TMacroClipboard& clipboard)
{
    // Raised before the clipboard is cleared, so its former content survives the error.
    if (listCount > static_cast<int32_t>(slot.Count())) throw EOrvetica("Macro size mismatch");
    clipboard.clear();
    for (int32_t index : indexes)
        if (index >= 0 && index < listCount)
            clipboard.push_back(CopyOfStep(slot.Step(static_cast<size_t>(index))));
}

int32_t PasteMacroLines(TMacroSlot& slot, int32_t before, const TMacroClipboard& clipboard)
{
    int32_t at = before < 0 ? static_cast<int32_t>(slot.Count()) : before;
    int32_t last = -1;
    for (const auto& step : clipboard) {
        if (static_cast<int32_t>(slot.Count()) >= kMacroDefinerMaxLines) break;
        slot.Insert(static_cast<size_t>(at), CopyOfStep(*step));
        last = at++;
    }
    // Pasting an empty clipboard, or into a full slot, does not mark the macros as changed.
    if (last >= 0) MacrosChanged = true;
    return last;
}

void MacroFromHistory(TMacroSlot& slot, const THistoryList& history)
{
    slot.Clear();
    for (int32_t i = 0; i < history.Count(); ++i) {
        const THistoryItem& item = *history.GetItem(i);
        // Skipped before the room check, so events take no place in the slot.
        if (item.FilterKind == kFilterKindOther) continue;
        if (static_cast<int32_t>(slot.Count()) >= kMacroDefinerMaxLines) break;
        std::unique_ptr<TIPFilter> step = std::make_unique<TIPFilter>(item.FilterKind);
        step->FromHistoryItem(item);
        slot.Add(std::move(step));
    }
    MacrosChanged = true;
}

std::string DefaultMacroName(int32_t slot)
{
    return Translate("Macro") + " " + std::to_string(slot);
}

bool IsDefaultMacroName(const std::string& name, int32_t slot)
{
    return name == DefaultMacroName(slot) || name == "Macro " + std::to_string(slot);
}

bool MacroNameAcceptable(bool slotEmpty, const std::string& name, int32_t slot)
{
    // Without steps there is nothing to name, so even an empty or default name passes.
    if (slotEmpty) return true;
    return !name.empty() && !IsDefaultMacroName(name, slot);
}

std::string MacroNameFromFile(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of('/');
    // The folder goes first, so a dot in a folder name is not taken for the extension: "a.b/stars"
    // gives "stars", and "stars.v2.mac" gives "stars.v2".
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

TMacroSnapshot::TMacroSnapshot() : changed_(MacrosChanged)
{
    for (int32_t n = 1; n <= kMacroSlotCount; ++n) {
        std::string stream;
        if (const TMacroSlot* slot = MacroSlots(n)) slot->SaveToStream(stream);
        // A slot that does not exist still adds an empty string, which keeps slot n at index n - 1
        // for Restore.
        slots_.push_back(std::move(stream));
    }
}

void TMacroSnapshot::Restore() const
{
    for (int32_t n = 1; n <= kMacroSlotCount; ++n) {
        TMacroSlot* slot = MacroSlots(n);
        if (slot == nullptr) continue;
        size_t position = 0;
        // LoadFromStream clears the slot before reading, so steps added since the snapshot go as
        // well.
        slot->LoadFromStream(slots_[static_cast<size_t>(n - 1)], position);
    }
    // Putting the flag back keeps cancelled edits from causing a save, while a change made before
    // the snapshot still waits for one.
    MacrosChanged = changed_;
}

int32_t& MacroDefinerLastPage()
{
    // Callers write the page through the returned reference; it lasts for the run and starts at 1.
    static int32_t page = 1;
    return page;
}

} // namespace ov
