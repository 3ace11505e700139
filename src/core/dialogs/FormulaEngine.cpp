/*
 * Keeps the text being edited apart from the eight stored formulas and runs it on the undo image.
 * Text enters through TextChanged, either from the editor or from SlotStep, and is written back to
 * the options only by StoreLastUsed, into the slot current at that moment. The slot number sits in
 * the global options and so is shared by all instances, while text_ belongs to one dialog.
 */
#include "dialogs/FormulaEngine.h"
#include "documents/IOVMasterImages.h"
#include "tools/FormulaErrorBox.h"
#include "ui/CommandSlot.h"

#include "base/LineCodings.h"
#include "base/history/THistoryList.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "imaging/FormulaFilter.h"
#include "ui/Translate.h"

#include <algorithm>
#include <array>

namespace ov {

namespace {

constexpr std::array<std::string TFormulaOptions::*, TFormulaEngine::kSlotCount> kFormulaSlots{
    &TFormulaOptions::F0, &TFormulaOptions::F1, &TFormulaOptions::F2, &TFormulaOptions::F3,
    &TFormulaOptions::F4, &TFormulaOptions::F5, &TFormulaOptions::F6, &TFormulaOptions::F7};

// The formula's errors are shown in the program's boxes; "Stop" was the
// user's own choice and shows nothing.
constexpr TLiveVariations kFormulaVariations{.HasRealtime = false, .HasCompare = false};

} // namespace

TFormulaEngine::TFormulaEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::Formula, owner, window, kFormulaVariations, {})
{
}

int32_t TFormulaEngine::Slot()
{
    // The clamp on reading keeps an ID outside 0 .. 7 in the options from indexing past
    // kFormulaSlots.
    return std::clamp(GlobalOptions.Formula.ID, 0, kSlotCount - 1);
}

std::string TFormulaEngine::SlotText(int32_t slot)
{
    return DecodeLineBreaks(GlobalOptions.Formula.*kFormulaSlots[static_cast<size_t>(slot)]);
}

void TFormulaEngine::SlotStep(int32_t step)
{
    const int32_t before = GlobalOptions.Formula.ID;
    const int32_t slot = std::clamp(before + step, 0, kSlotCount - 1);
    GlobalOptions.Formula.ID = slot;
    // The comparison uses the raw ID: from slot 7 a step of +1 gives 7 again and reports nothing.
    if (slot != before) OtherChanged();
    // Runs even when the slot stayed the same, so unsaved edits are replaced by the stored text.
    TextChanged(SlotText(slot));
}

void TFormulaEngine::TextChanged(const std::string& text)
{
    // An editor that reports back the text SlotStep has just put there causes no second change.
    if (text == text_) return;
    text_ = text;
    OtherChanged();
}

std::string TFormulaEngine::Caption() const
{
    return Translate("Formula") + " [" + std::to_string(Slot() + 1) + "]";
}

bool TFormulaEngine::RunOperation(TAImage& dest, const TAImage&)
{
    // The formula's display-level variables see the levels shown now.
    TAImage& undo = *Document->GetUndoImage();
    undo.SetBlackLevel(dest.BlackLevel());
    undo.SetWhiteLevel(dest.WhiteLevel());
    IOVMasterImages* images = CommandSlot<IOVMasterImages>();
    const TAstroDocument* other = images != nullptr ? images->OtherDocument(Document, nullptr) : nullptr;
    const std::string error =
        FormulaFilter(dest, &undo, other != nullptr ? other->Image.get() : nullptr, text_);
    // An empty text means success. After a failure the result is false whatever the box returned;
    // FocusEditor is tested first because calling an empty std::function throws.
    if (error.empty()) return true;
    // The caller restores the undo image's pixels.
    if (ShowFormulaError(error) && FocusEditor) FocusEditor();
    return false;
}

void TFormulaEngine::StoreLastUsed()
{
    // Encoded here because SlotText decodes the line breaks on the way out; the two must stay a
    // pair.
    GlobalOptions.Formula.*kFormulaSlots[static_cast<size_t>(Slot())] = EncodeLineBreaks(text_);
}

void TFormulaEngine::AddHistoryItem(THistoryList& history, bool masked) const
{
    history.AddFilterText(kHistoryCode, masked, text_);
}

} // namespace ov
