#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <functional>
#include <string>

namespace ov {

// The formula dialog ("Formula") without its window: eight stored formulas
// (the options' FormulaOptions, slot ID chosen at once by the arrows, the
// texts changed only by OK), the editor's text previewed on the document and
// recorded as history item 58 with the whole text, comment included. A
// formula that fails restores the image and shows why ("Syntax error",
// "Math error"; nothing when the user stopped it); OK after a failure closes
// the dialog without a history item. No track bars, Realtime or Compare.
//
//   engine.SlotStep(+1);            // the editor shows engine.Text()
//   engine.TextChanged(edited);     // every change of the editor
//   engine.ButPreviewClick();
class TFormulaEngine : public TLiveFilterFrame
{
public:
    static constexpr int32_t kSlotCount = 8;
    static constexpr uint8_t kHistoryCode = 58;

    TFormulaEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t) const override { return 0.0; }

    // The arrows: the slot moves by Step within 1 .. 8; a move marks the
    // dialog changed. Either way Text() becomes the slot's stored text.
    void SlotStep(int32_t step);
    // The editor's text changed (typed, pasted or put there by SlotStep).
    void TextChanged(const std::string& text);
    const std::string& Text() const { return text_; }
    // "Formula [n]", n the slot's number 1 .. 8.
    std::string Caption() const;
    // The slot shown, 0 .. 7.
    static int32_t Slot();
    // The stored text of a slot, decoded.
    static std::string SlotText(int32_t slot);

    // The editor takes the focus (after a failed formula).
    std::function<void()> FocusEditor;

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return kHistoryCode; }
    std::vector<double> HistoryValues() const override { return {}; }
    void AddHistoryItem(THistoryList& history, bool masked) const override;

private:
    std::string text_;
};

} // namespace ov
