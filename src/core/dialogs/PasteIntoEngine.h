#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <array>
#include <cstdint>
#include <string>

namespace ov {

// Where the pasted picture goes: its lower-left corner (EdX, EdY) so that
// its centre falls on the asked point, the first selected point or the view
// centre. PasteWidth, PasteHeight: the stored picture's size.
struct TPastePlacement
{
    int32_t X = 0;
    int32_t Y = 0;
};
TPastePlacement PastePlacement(const TAstroDocument& document, int32_t pasteWidth, int32_t pasteHeight,
                               int32_t x, int32_t y);

// The joystick picture: a drag of (Dx, Dy) screen pixels (y downwards) from
// the press at (X0, Y0) at zoom Zoom moves the corner by the offsets divided
// by the zoom's square root, up the screen raising Y.
TPastePlacement JoystickDrag(int32_t x0, int32_t y0, int32_t dx, int32_t dy, double zoom);
// A click without a move at (Cx, Cy) of a Width x Height picture: one pixel
// towards the click in each direction where it is more than 15 % off the
// middle (below the middle lowers Y).
TPastePlacement JoystickClick(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t width, int32_t height);

// "Get from image": the lower-left corner of Other's active mask, else of
// its rectangle selection, so that a picture goes back where it was cut
// from; false when it has neither.
bool PasteCornerFrom(TAstroDocument& other, TPastePlacement& at);

// The paste-into dialog without its window: the stored picture pasted into
// the document's image from its undo image at (EdX, EdY) with an opacity,
// an offset added to its values and a combine mode. The result follows every
// change; OK records history event 10 "Paste into".
class TPasteIntoEngine : public TLiveFilterFrame
{
public:
    enum : int32_t
    {
        kX,
        kY,
        kOpacity,
        kOffset
    };
    static const std::array<TLiveParameter, 4> kParameters;
    // The mode list (window list 0), in list order.
    static constexpr int32_t kModeList = 0;
    static constexpr std::array<const char*, 5> kModeTexts{"Replace", "Add", "Subtract", "Minimum",
                                                           "Maximum"};

    TPasteIntoEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;
    static int32_t ShownMode();
    // Binds Document and gives the corner the edits start from (the limit is
    // the window's to set).
    TPastePlacement Place(TAstroDocument* document, int32_t x, int32_t y);
    void Compute() { ButPreviewClick(); }
    // The history text of the values the edits hold.
    std::string EventText() const;

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    uint8_t HistoryCode() const override { return 10; }
    std::vector<double> HistoryValues() const override { return {}; }
    void AddHistoryItem(THistoryList& history, bool masked) const override;

private:
    int32_t Mode() const;
};

} // namespace ov
