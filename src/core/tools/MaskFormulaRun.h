#pragma once

#include <cstdint>
#include <string>

namespace ov {

class TAstroDocument;

// The mask formula dialog without its window: eight stored formulas (slot ID
// of the options' MaskFormulaOptions), evaluated per pixel into the mask of
// one document from the copy in the mask undo buffer (the caller saved it),
// with the layer or transparency view chosen meanwhile.
//
//   run.Setup(document);        // the memo shows run.SlotText()
//   run.Preview(memoText);      // error word, "" when it ran
//   run.Ok(memoText) / run.Cancel(); run.Close();
class TMaskFormulaRun
{
public:
    static constexpr int32_t kSlotCount = 8;

    void Setup(TAstroDocument& document);
    TAstroDocument* Document() const { return document_; }

    // The slot shown, 0 .. 7, and its stored text decoded.
    static int32_t Slot();
    static std::string SlotText();
    // The arrows: the slot moves by Step within 0 .. 7.
    static void SlotStep(int32_t step);
    // "Mask - Formula [n]".
    static std::string Caption();

    // The check boxes: 1 layer, 2 transparency, 0 neither; all views updated.
    void SetDisplay(uint8_t display);

    // Evaluates Text into the mask. On an error the mask gets the buffer's
    // copy back and the box is shown; the answer is the error word ("" when
    // it ran). FocusMemo tells whether the memo should take the focus.
    std::string Preview(const std::string& text, bool& focusMemo);
    // A pending preview, or one of a text edited since, runs first (its error
    // does not stop OK); the text is stored into the slot.
    void Ok(const std::string& text);
    // After a preview the mask gets the buffer's copy back and the buffer
    // forgets whose it is, so Undo/Redo has nothing left to swap.
    void Cancel();
    // Every way out: the display chosen at Setup back.
    void Close();

    bool Previewed() const { return previewed_; }
    bool PreviewPending() const { return previewPending_; }

private:
    TAstroDocument* document_ = nullptr;
    bool previewed_ = false;
    bool previewPending_ = false;
    std::string previewedText_;
    uint8_t savedDisplay_ = 0;
};

} // namespace ov
