/*
 * Runs a mask formula on a document with preview, acceptance and cancelling. Setup comes first: it
 * binds the document and saves the mask display that Close puts back. Preview writes the result
 * straight into the document's mask, Ok previews again if the text has changed and then stores it
 * in the current slot, and Cancel restores the mask from its undo copy. The slots and the display
 * setting live in GlobalOptions, so they outlast a run.
 */
#include "tools/MaskFormulaRun.h"

#include "base/LineCodings.h"
#include "base/image/MaskUndo.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "imaging/FormulaFilter.h"
#include "tools/FormulaErrorBox.h"
#include "ui/Translate.h"

#include <algorithm>
#include <array>

namespace ov {

namespace {

constexpr std::array<std::string TMaskFormulaOptions::*, TMaskFormulaRun::kSlotCount> kMaskFormulaSlots{
    &TMaskFormulaOptions::F0, &TMaskFormulaOptions::F1, &TMaskFormulaOptions::F2, &TMaskFormulaOptions::F3,
    &TMaskFormulaOptions::F4, &TMaskFormulaOptions::F5, &TMaskFormulaOptions::F6, &TMaskFormulaOptions::F7,
};

std::string& StoredMaskFormula()
{
    return GlobalOptions.MaskFormula.*kMaskFormulaSlots[static_cast<size_t>(TMaskFormulaRun::Slot())];
}

} // namespace

void TMaskFormulaRun::Setup(TAstroDocument& document)
{
    document_ = &document;
    previewed_ = false;
    previewPending_ = true;
    savedDisplay_ = GlobalOptions.MaskLayerView;
}

int32_t TMaskFormulaRun::Slot()
{
    // Clamped because the ID indexes kMaskFormulaSlots: a stored -3 reads slot 0.
    return std::clamp(GlobalOptions.MaskFormula.ID, 0, kSlotCount - 1);
}

std::string TMaskFormulaRun::SlotText()
{
    return DecodeLineBreaks(StoredMaskFormula());
}

void TMaskFormulaRun::SlotStep(int32_t step)
{
    // Stops at the ends instead of wrapping: a step of -1 from slot 0 stays at 0.
    GlobalOptions.MaskFormula.ID = std::clamp(GlobalOptions.MaskFormula.ID + step, 0, kSlotCount - 1);
}

std::string TMaskFormulaRun::Caption()
{
    return Translate("Mask") + " - " + Translate("Formula") + " [" + std::to_string(Slot() + 1) + "]";
}

void TMaskFormulaRun::SetDisplay(uint8_t display)
{
    GlobalOptions.MaskLayerView = display;
    if (document_ != nullptr) document_->UpdateAllViews();
}

std::string TMaskFormulaRun::Preview(const std::string& text, bool& focusMemo)
{
    focusMemo = false;
    if (document_ == nullptr) return {};
    TAMask& mask = document_->Image->Mask;
    std::string error = MaskFormulaFilter(mask, MaskUndo(), *document_->Image, text);
    if (!error.empty()) {
        mask.RestoreFromUndo();
        focusMemo = ShowFormulaError(error);
    } else {
        previewPending_ = false;
        previewedText_ = text;
    }
    // Set after a failed formula too, so that Cancel still restores the mask.
    previewed_ = true;
    mask.MarkChanged();
    document_->UpdateAllViews();
    return error;
}

void TMaskFormulaRun::Ok(const std::string& text)
{
    // A formula edited after its preview is not what the mask holds.
    if (previewPending_ || text != previewedText_) {
        bool focusMemo = false;
        Preview(text, focusMemo);
    }
    // Stored with its line breaks encoded; SlotText decodes them again.
    StoredMaskFormula() = EncodeLineBreaks(text);
}

void TMaskFormulaRun::Cancel()
{
    // Without a preview this run has not changed the mask, and the undo copy would not be its own.
    if (!previewed_ || document_ == nullptr) return;
    TAMask& mask = document_->Image->Mask;
    mask.RestoreFromUndo();
    MaskUndo().SetSerial(0);
    mask.MarkChanged();
    document_->UpdateAllViews();
}

void TMaskFormulaRun::Close()
{
    if (GlobalOptions.MaskLayerView == savedDisplay_) return;
    GlobalOptions.MaskLayerView = savedDisplay_;
    if (document_ != nullptr) document_->UpdateAllViews();
}

} // namespace ov
