/*
 * Lays two images over each other in a new result document so that their reference points
 * coincide. FormCreate comes first, since it resets CoordsMode, which SetDocuments uses to choose
 * the base. SetDocuments fixes the order and the offsets, and ButPreviewClick turns these and the
 * parameter fields into pixels; the nudges, Realtime and OK go through it. Changed marks
 * parameters not yet drawn.
 */
#include "dialogs/MosaicEngine.h"

#include "base/FileNameHelpers.h"
#include "base/history/THistoryList.h"
#include "base/image/TAImage.h"
#include "dialogs/IFormMosaic.h"
#include "dialogs/LiveLastValues.h"
#include "documents/forms/LiveDialogs.h"
#include "documents/uAstroDoc.h"
#include "imaging/Mosaic.h"

#include <array>
#include <cstdlib>

namespace ov {

namespace {

TPoint MosaicReferencePoint(const TAstroDocument& document)
{
    TPoint p;
    // A document without the point counts as having it at (0, 0), whatever the failed call wrote.
    if (!document.GetPointPixel(0, p.x, p.y)) p = {};
    return p;
}

int64_t MosaicPixelCount(const TAstroDocument& document)
{
    // Widened before multiplying: 50000 x 50000 is 2.5 billion, beyond int32_t.
    return static_cast<int64_t>(document.Width()) * document.Height();
}

// The two positions of one axis: the image whose reference point lies
// further in sits at 0, the other where the points coincide.
void MosaicPlaceAxis(int32_t pa, int32_t pb, int32_t& a, int32_t& b)
{
    // With pa = 120 and pb = 30, A sits at 0 and B at 90, so both points fall on 120.
    if (pa >= pb) {
        b = pa - pb;
        a = 0;
    } else {
        a = pb - pa;
        b = 0;
    }
}

} // namespace

IFormMosaic* FormMosaic()
{
    return dynamic_cast<IFormMosaic*>(LiveDialog(TLiveDialog::Mosaic));
}

void TMosaicEngine::FormCreate()
{
    const TLiveLastValues::TMosaic& last = LiveLastValues().Mosaic;
    // A negative Spread means not measured yet; a measured one is at least 1.
    Spread = -1.0;
    Previewed = false;
    Changed = true;
    CoordsMode = false;
    BorderX = last.BorderX;
    BorderY = last.BorderY;
    FadeBorder = last.FadeBorder;
    Realtime = last.Realtime;
}

void TMosaicEngine::SetDocuments(TAstroDocument* result, TAstroDocument* first, TAstroDocument* second)
{
    ResultDocument = result;
    // The result is kept even so, but previews do nothing until both sources are set.
    if (first == nullptr || second == nullptr) return;
    const TPoint p1 = MosaicReferencePoint(*first);
    const TPoint p2 = MosaicReferencePoint(*second);
    // In CoordsMode the first document is the base whatever the sizes.
    bool firstIsBase = CoordsMode;
    if (first->Width() == second->Width() && first->Height() == second->Height()) {
        // The axis with the larger distance decides: for (100, 400) and (120, 50) it is y, and the
        // first document becomes the base as its y is greater.
        if (std::abs(p1.y - p2.y) >= std::abs(p1.x - p2.x)) {
            if (p2.y < p1.y) firstIsBase = true;
        } else if (p2.x < p1.x) {
            firstIsBase = true;
        }
    }
    if (MosaicPixelCount(*second) < MosaicPixelCount(*first) || firstIsBase) {
        BaseDocument = first;
        OverlayDocument = second;
    } else {
        BaseDocument = second;
        OverlayDocument = first;
    }
    if (result != nullptr) result->SetFileName("Mosaic");
    // Read again because base and overlay may be in the opposite order to first and second.
    const TPoint pa = MosaicReferencePoint(*BaseDocument);
    const TPoint pb = MosaicReferencePoint(*OverlayDocument);
    MosaicPlaceAxis(pa.x, pb.x, OffsetA.x, OffsetB.x);
    MosaicPlaceAxis(pa.y, pb.y, OffsetA.y, OffsetB.y);
    Nudge = {0, 0};
}

double TMosaicEngine::BrightnessOffset() const
{
    // The first term keeps the median in place when the contrast changes. With Median 1000, Spread
    // 300, Contrast 75 and Brightness 15 the factor is 1.5 and the offset -500 + 60 = -440, so
    // 1000 becomes 1060.
    return Median * (1.0 - ContrastFactor()) + Spread * Brightness / 75.0;
}

void TMosaicEngine::NudgeBy(int32_t dx, int32_t dy)
{
    Nudge.x += dx;
    Nudge.y += dy;
    ButPreviewClick();
}

std::string TMosaicEngine::NudgeXText() const
{
    return "DX = " + std::to_string(Nudge.x);
}

std::string TMosaicEngine::NudgeYText() const
{
    return "DY = " + std::to_string(Nudge.y);
}

void TMosaicEngine::ButPreviewClick()
{
    if (closed_ || ResultDocument == nullptr || BaseDocument == nullptr || OverlayDocument == nullptr) return;
    // Without fading the widths are 0 for this run only; BorderX and BorderY keep their values.
    const int32_t bx = FadeBorder ? BorderX : 0;
    const int32_t by = FadeBorder ? BorderY : 0;
    const TAImage& a = *BaseDocument->Image;
    const TAImage& b = *OverlayDocument->Image;
    if (!rampX_) rampX_ = std::make_unique<TBWImage>();
    if (!rampY_) rampY_ = std::make_unique<TBWImage>();
    MosaicMakeRamps(b, *rampX_, *rampY_, bx, by);
    // Measured once, so later previews use the same statistics. The + 1 keeps Spread above 0 on a
    // flat image, where Brightness would otherwise have no effect.
    if (Spread < 0.0) {
        const TBWImage::TPercentiles p = b.Main->SamplePercentiles(0.25, 0.5, 0.75);
        Spread = static_cast<double>(p.C) - p.A + 1.0;
        Median = p.B;
    }
    const double d = ContrastFactor();
    const double e = BrightnessOffset();
    TAImage& canvas = *ResultDocument->Image;
    // The offsets, the nudge and the ramps take no part in this branch; the base keeps gain 1 and
    // offset 0.
    if (CoordsMode) {
        const std::array<const TAImage*, 2> images{&a, &b};
        const std::array<double, 2> gains{1.0, d};
        const std::array<double, 2> offsets{0.0, e};
        MixMosaicCoord(canvas, images, gains, offsets, 2, bx, by);
    } else {
        MixMosaic(canvas, a, b, *rampX_, *rampY_, OffsetA.x, OffsetA.y, OffsetB.x + Nudge.x,
                  OffsetB.y + Nudge.y, d, e);
    }
    ResultDocument->ComputeImageRangeRounded();
    ResultDocument->UpdateAllViews();
    Previewed = true;
    Changed = false;
}

void TMosaicEngine::ParameterChanged()
{
    Changed = true;
    if (Realtime) ButPreviewClick();
}

void TMosaicEngine::ButRealtimeClick()
{
    Realtime = !Realtime;
    if (Realtime && Changed) ButPreviewClick();
}

void TMosaicEngine::ButOKClick()
{
    if (closed_ || ResultDocument == nullptr) return;
    // Draws a pending change, so the result matches the values stored below.
    if (Changed) ButPreviewClick();
    TLiveLastValues::TMosaic& last = LiveLastValues().Mosaic;
    last.BorderX = BorderX;
    last.BorderY = BorderY;
    last.FadeBorder = FadeBorder;
    last.Realtime = Realtime;
    ResultDocument->SetModified(true);
    const std::string name = OverlayDocument != nullptr
                                 ? std::string(ExtractFileName(OverlayDocument->GetFileName()))
                                 : std::string();
    ResultDocument->History().AddEvent(6, false, name);
    ResultDocument->NotifyHistoryWindows();
    // Stays last: the window comes back through FormClose during this call and frees the engine
    // afterwards.
    window_.CloseWindow();
}

void TMosaicEngine::ButCancelClick()
{
    if (closed_) return;
    // With no result document to close, nothing would lead to DocumentClosed, so the window is
    // closed directly.
    if (ResultDocument == nullptr) {
        window_.CloseWindow();
        return;
    }
    ResultDocument->SetModified(false);
    ResultDocument->Close();
}

void TMosaicEngine::DocumentClosed(TAstroDocument* document)
{
    // A null document must be turned away, as it would equal a document field that is not set.
    if (closed_ || document == nullptr) return;
    if (document == ResultDocument || document == BaseDocument || document == OverlayDocument) {
        window_.CloseWindow();
    }
}

} // namespace ov
