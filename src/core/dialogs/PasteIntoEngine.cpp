/*
 * Works out where a stored picture lands in a document and pastes it there with an opacity, an
 * offset and a mode. Place binds the document and yields the starting corner, the joystick helpers
 * move a corner, and RunOperation reads the corner back from the edits. The placement functions
 * hold no state, while opacity and mode survive in the last-used values. Y grows upwards in the
 * image but downwards on the screen, hence the sign change in JoystickDrag.
 */
#include "dialogs/PasteIntoEngine.h"

#include "base/history/THistoryList.h"
#include "base/image/StoredImage.h"
#include "base/image/TAImage.h"
#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

TLiveVariations PasteVariations()
{
    // The pasted picture's own mask weighs it; the document's is not used.
    TLiveVariations v = FollowChangesVariations();
    v.HasCompare = false;
    return v;
}

constexpr TLiveParameter kPasteCorner{
    .EditMin = -30000.0, .EditMax = 30000.0, .Whole = true, .Scale = TTrackScale::OneToOne(0, 0)};

// A joystick click this far off the middle (as a fraction of the picture)
// steps one pixel.
constexpr double kJoystickDeadZone = 0.15;

} // namespace

TPastePlacement PastePlacement(const TAstroDocument& document, int32_t pasteWidth, int32_t pasteHeight,
                               int32_t x, int32_t y)
{
    // Whole-number halves: a picture 101 wide asked at x = 200 gets its corner at 200 - 50 = 150.
    const int32_t cx = pasteWidth / 2;
    const int32_t cy = pasteHeight / 2;
    // One negative coordinate is enough to count as no point asked, and then both are replaced.
    if (x < 0 || y < 0) {
        if (!document.HasPoints() || !document.GetPointPixel(0, x, y)) {
            const TPoint centre = document.GetViewCenter();
            x = centre.x;
            y = centre.y;
            // A picture as large as the view's image goes back exactly where
            // it came from.
            if (std::abs(x - cx) <= 1 && std::abs(y - cy) <= 1) {
                // The slack of one pixel absorbs a centre that was halved with another rounding;
                // without it the corner would come out as 1 or -1 instead of 0.
                x = cx;
                y = cy;
            }
        }
    }
    return {x - cx, y - cy};
}

TPastePlacement JoystickDrag(int32_t x0, int32_t y0, int32_t dx, int32_t dy, double zoom)
{
    // At zoom 4 the root is 2, so a drag of (10, 6) moves the corner by +5 in X and -3 in Y. A
    // zoom of zero or less counts as 1, which avoids a division by zero.
    const double root = std::sqrt(zoom > 0.0 ? zoom : 1.0);
    return {x0 + RoundClamped(dx / root), y0 - RoundClamped(dy / root)};
}

TPastePlacement JoystickClick(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return {x0, y0};
    // The offset from the middle runs from -0.5 to 0.5. In a picture 100 high, a click at 90 gives
    // 0.4, past the dead zone, so Y drops by one; a click at 60 gives 0.1 and changes nothing.
    const double u = static_cast<double>(cx) / width - 0.5;
    const double v = static_cast<double>(cy) / height - 0.5;
    const int32_t dx = u > kJoystickDeadZone ? 1 : (u < -kJoystickDeadZone ? -1 : 0);
    const int32_t dy = v > kJoystickDeadZone ? 1 : (v < -kJoystickDeadZone ? -1 : 0);
    return JoystickDrag(x0, y0, dx, dy, 1.0);
}

bool PasteCornerFrom(TAstroDocument& other, TPastePlacement& at)
{
    TAImage& image = *other.Image;
    if (image.HasActiveMask()) {
        // The bounds must be brought up to date before they are read on the next line.
        image.Mask.UpdateBounds();
        at = {image.Mask.Bounds.Left, std::min(image.Mask.Bounds.Top, image.Mask.Bounds.Bottom)};
        return true;
    }
    if (!other.HasRectSelection()) return false;
    // The selection's two corners may come in either order, so the smaller of each pair is the
    // lower-left one. When there is no selection either, at is left untouched.
    at = {std::min(other.SelRect.X1, other.SelRect.X2), std::min(other.SelRect.Y1, other.SelRect.Y2)};
    return true;
}

const std::array<TLiveParameter, 4> TPasteIntoEngine::kParameters{{
    kPasteCorner,
    kPasteCorner,
    {.EditMin = 0.0, .EditMax = 100.0, .Increment = 5.0, .Scale = TTrackScale::OneToOne(0, 0)},
    {.EditMin = 0.0, .EditMax = 0.0, .Increment = 1.0, .Scale = TTrackScale::OneToOne(0, 0)},
}};

TPasteIntoEngine::TPasteIntoEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::PasteInto, owner, window, PasteVariations(), kParameters)
{
}

double TPasteIntoEngine::ShownValue(int32_t index) const
{
    // The corner comes from Place; the offset starts at 0 at every opening.
    return index == kOpacity ? LiveLastValues().Paste.Opacity : 0.0;
}

int32_t TPasteIntoEngine::ShownMode()
{
    // Keeps a remembered index outside the mode list from being shown; ShownMode then gives the
    // nearest end of the list.
    return std::clamp(LiveLastValues().Paste.Mode, 0, static_cast<int32_t>(kModeTexts.size()) - 1);
}

TPastePlacement TPasteIntoEngine::Place(TAstroDocument* document, int32_t x, int32_t y)
{
    // Bind also runs for a null document, which then yields the corner (0, 0) without touching the
    // stored picture.
    Bind(document);
    if (document == nullptr) return {};
    const TAImage& paste = StoredImage();
    return PastePlacement(*document, paste.Width(), paste.Height(), x, y);
}

int32_t TPasteIntoEngine::Mode() const
{
    // EventText indexes kModeTexts with this result, so it must stay within the list; an index of
    // -1 becomes 0, "Replace".
    return std::clamp(Window().ListIndex(kModeList), 0, static_cast<int32_t>(kModeTexts.size()) - 1);
}

bool TPasteIntoEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // The opacity becomes a fraction, 75 giving 0.75. The corner is rounded just as in EventText,
    // so the history names the pixel that was used.
    dest.PasteWithMode(source, StoredImage(), RoundClamped(EditValue(kX)), RoundClamped(EditValue(kY)),
                       EditValue(kOpacity) / 100.0, EditValue(kOffset), Mode());
    return true;
}

void TPasteIntoEngine::StoreLastUsed()
{
    LiveLastValues().Paste.Opacity = EditValue(kOpacity);
    LiveLastValues().Paste.Mode = Mode();
}

std::string TPasteIntoEngine::EventText() const
{
    return vcl::Format("%d %d  %s %g%%",
                       {RoundClamped(EditValue(kX)), RoundClamped(EditValue(kY)),
                        std::string(kModeTexts[static_cast<size_t>(Mode())]), EditValue(kOpacity)});
}

void TPasteIntoEngine::AddHistoryItem(THistoryList& history, bool) const
{
    // The event carries its values as text, which is why HistoryValues is empty; the mask flag
    // passed in is ignored.
    history.AddEvent(HistoryCode(), false, EventText());
}

} // namespace ov
