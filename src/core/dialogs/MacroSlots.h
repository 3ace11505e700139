#pragma once

#include "dialogs/TIPFilter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;

// The number of macro slots, numbered 1..8.
inline constexpr int32_t kMacroSlotCount = 8;
// The macro file in the configuration folder (binary despite its name).
inline constexpr const char* kMacroFileName = "OVMacros90U.ini";

// One macro: its steps in play order, owned. A slot holds at most kMaxSteps
// steps, the most a macro file can carry for one slot.
class TMacroSlot
{
public:
    static constexpr size_t kMaxSteps = 99;

    size_t Count() const { return steps_.size(); }
    bool Empty() const { return steps_.empty(); }
    TIPFilter& Step(size_t index) const { return *steps_.at(index); }

    // Appends Step; false (Step freed) when the slot is full.
    bool Add(std::unique_ptr<TIPFilter> step);
    // Inserts Step before Index (at the end past it); false (Step freed)
    // when the slot is full.
    bool Insert(size_t index, std::unique_ptr<TIPFilter> step);
    // Frees the step at Index; nothing outside the list.
    void Delete(size_t index);
    void Clear() { steps_.clear(); }

    // The slot as a single-macro file: an int32 step count and the steps'
    // records.
    void SaveToStream(std::string& stream) const;
    // Replaces the steps by a slot read at Position: a count outside 1..99
    // leaves the slot empty (the count consumed); a record cut short or with
    // a wrong mark ends the reading there, the steps before it kept. False
    // when the bytes ended before the count or the reading ended early.
    bool LoadFromStream(std::string_view stream, size_t& position);

private:
    std::vector<std::unique_ptr<TIPFilter>> steps_;
};

// Slot N (1..8); nullptr for another N or while the slots do not exist.
TMacroSlot* MacroSlots(int32_t slot);
// The slots differ from the macro file (set by the macro definer after an
// edit, and when the file was missing at load).
extern bool MacrosChanged;

// Makes the eight empty slots (the main window's creation).
void CreateMacroSlots();
// Frees the slots with their steps (the main window's destruction).
void FreeMacroSlots();
// The macro file's path in the configuration folder.
std::string MacroFilePath();
// Fills the slots from the macro file; a missing file leaves them empty and
// sets MacrosChanged, a damaged one keeps what was read before the damage.
// Clears MacrosChanged otherwise.
void LoadMacros();
// Writes the macro file when MacrosChanged; a failed write leaves the old
// file whole and MacrosChanged set.
void SaveMacros();
// True for a slot number outside 1..8, a missing slot or an empty one.
bool IsMacroSlotEmpty(int32_t slot);
// Writes slot N as a single-macro file; raises when it cannot be written
// (the old file then stays whole).
void ExportMacro(int32_t slot, const std::string& fileName);
// Replaces slot N by a single-macro file; nothing when the file does not
// exist; raises when it cannot be read.
void ImportMacro(int32_t slot, const std::string& fileName);

// A document held while macro steps run: a prompt of a step lets messages
// through, and a close asked meanwhile waits for the end of the hold.
class TMacroDocumentHold
{
public:
    explicit TMacroDocumentHold(TAstroDocument& document);
    ~TMacroDocumentHold();
    TMacroDocumentHold(const TMacroDocumentHold&) = delete;
    TMacroDocumentHold& operator=(const TMacroDocumentHold&) = delete;

private:
    TAstroDocument& document_;
};

// The status bar's text for step Number of Count while a macro plays:
// "n / count   name description", for 4000 ms.
void ShowMacroStepStatus(size_t number, size_t count, TIPFilter& step);

// Plays slot N on Document: each enabled step gets its status text, each
// repeatable one an undo level and a history entry; a step cancelled in its
// prompt stops the macro and returns the image to where it was. False when
// Document is null or the slot is empty.
bool PlayMacro(TAstroDocument* document, int32_t slot);

} // namespace ov
