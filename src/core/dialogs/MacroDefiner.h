#pragma once

#include "dialogs/MacroSlots.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;
class THistoryList;

// The macro definer's work on the macro slots, without its window.

// The slot lists hold at most this many lines; the definer refuses a drop
// onto a full one and stops pasting or reading a history there.
inline constexpr int32_t kMacroDefinerMaxLines = static_cast<int32_t>(TMacroSlot::kMaxSteps);

// The operation codes the operation list offers (0..107 without the
// "other" code), sorted by their translated names, and of them those whose
// name contains Filter (blanks around it ignored, any letter case).
std::vector<int32_t> MacroOperationCodes(const std::string& filter);
// The translated name of operation Code.
std::string MacroOperationName(int32_t code);
// A slot line: name + "|" + the parameters as the history gives them, or
// "<" + translated "Disabled" + ">" for a step switched off.
std::string MacroLineText(TIPFilter& step);
// The caption of the "Processing history" button for History: " (n)" when
// every entry is an operation, else " (n/total)".
std::string MacroHistoryCaption(const THistoryList& history);

// Appends operation Code to Slot and asks its parameters on Document (may
// be null); kept also when the questions were cancelled (Edit completes
// it). False, nothing changed, when the slot is full.
bool DropMacroOperation(TMacroSlot& slot, int32_t code, TAstroDocument* document);
// Moves line From to the line under the drop (To; none or past the end:
// the last); the position it took.
int32_t MoveMacroLine(TMacroSlot& slot, int32_t from, int32_t to);
// Asks the parameters of line Index again from its stored values; the line
// is replaced only when the questions were not cancelled. True then.
bool EditMacroLine(TMacroSlot& slot, int32_t index, TAstroDocument* document);
// Removes the lines at Indexes, the last first.
void DeleteMacroLines(TMacroSlot& slot, std::vector<int32_t> indexes);

// The definer's own clipboard of steps.
using TMacroClipboard = std::vector<std::unique_ptr<TIPFilter>>;
// Copies of the lines at Indexes (of a list of ListCount lines) into
// Clipboard; raises "Macro size mismatch" when the list shows more lines
// than the slot holds.
void CopyMacroLines(const TMacroSlot& slot, int32_t listCount, const std::vector<int32_t>& indexes,
                    TMacroClipboard& clipboard);
// Inserts copies of Clipboard before line Before (-1: appended), in order,
// while the slot has room; the index of the last line pasted, -1 when none.
int32_t PasteMacroLines(TMacroSlot& slot, int32_t before, const TMacroClipboard& clipboard);
// Replaces Slot by the operations of History, oldest first, while it has
// room (events are left out).
void MacroFromHistory(TMacroSlot& slot, const THistoryList& history);

// Whether a slot may be stored under Name: an empty slot always; else not
// empty and not the default name of slot N (translated or not).
bool MacroNameAcceptable(bool slotEmpty, const std::string& name, int32_t slot);
// The default name of slot N, translated: "Macro N".
std::string DefaultMacroName(int32_t slot);
// Name is the default name of slot N, translated or not.
bool IsDefaultMacroName(const std::string& name, int32_t slot);
// The name a macro read from a file takes: the file name without its
// folder and without the part from its last ".".
std::string MacroNameFromFile(const std::string& fileName);

// The eight slots and the changed flag as they were when the definer
// opened, to put back on Cancel.
class TMacroSnapshot
{
public:
    // Takes the slots as they are now.
    TMacroSnapshot();
    // Puts them back.
    void Restore() const;

private:
    std::vector<std::string> slots_;
    bool changed_ = false;
};

// The definer's page the next time it opens (1..8).
int32_t& MacroDefinerLastPage();

} // namespace ov
