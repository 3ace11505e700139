/*
 * Gives the live filter frame its edge detection parts: a width, a choice of four operators and
 * the operation, which runs one of two filters. The scratch plane is made by the first operation
 * and kept for later ones until FreePreviewData. The first operation also sets the document's
 * display range; displaySet_ keeps later previews from changing it again.
 */
#include "dialogs/EdgeDetectionEngine.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "imaging/EdgeFilters.h"

#include <algorithm>

namespace ov {

const std::array<TLiveParameter, 1> TEdgeDetectionEngine::kParameters{{
    {.EditMin = 1.0,
     .EditMax = 50.0,
     .Increment = 0.1,
     .Precision = 3,
     .ErrValue = 1.0,
     .Scale = TTrackScale::Exp(0, 1000, 1.0, 20.0, 2.0),
     .Marks = 10,
     .TrackIncrement = 10},
}};

TEdgeDetectionEngine::TEdgeDetectionEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::EdgeDetection, owner, window, TLiveVariations{}, kParameters)
{
}

// Defined where TBWImage is a complete type, which deleting scratch_ needs.
TEdgeDetectionEngine::~TEdgeDetectionEngine() = default;

void TEdgeDetectionEngine::FreePreviewData()
{
    scratch_.reset();
}

double TEdgeDetectionEngine::ShownValue(int32_t) const
{
    return LiveLastValues().EdgeDetection.Width;
}

int32_t TEdgeDetectionEngine::ShownOperator()
{
    return LiveLastValues().EdgeDetection.Operator;
}

TEdgeDetectionEngine::TOperator TEdgeDetectionEngine::Operator() const
{
    // The list's items must stand in the order of the enum, as the clamped index is cast directly.
    return static_cast<TOperator>(std::clamp(Window().ListIndex(kOperatorList), 0, 3));
}

bool TEdgeDetectionEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    if (!scratch_) {
        scratch_ = std::make_unique<TBWImage>();
        // Sized only when created: a source of another size needs FreePreviewData first.
        scratch_->SetSize(source.Width(), source.Height());
    }
    const double width = EditValue(kWidth);
    const TOperator op = Operator();
    // Each filter serves two operators, and the flag picks between them: true for Sobel or
    // Freeman, false for Prewitt or Kirsch.
    if (op == opSobel || op == opPrewitt)
        SobelFilter(dest, scratch_.get(), &source, op == opSobel, width);
    else
        FreemanFilter(dest, scratch_.get(), &source, op == opFreeman, width);
    if (displaySet_) return true;
    displaySet_ = true;
    TAstroDocument& document = *Document;
    document.ComputeImageRangeRounded();
    const int32_t mode = document.DisplayMode();
    if (mode < kFirstCurveMode) {
        // Must come before DisplayHigh is read, so that the upper end is the automatic one; the
        // lower end is set to 0 in both branches.
        document.AutoDisplayRange();
        document.SetDisplayRange(0.0F, document.DisplayHigh(), mode - 7);
    } else {
        document.SetDisplayRange(0.0F, document.DisplayHigh(), mode);
    }
    return true;
}

void TEdgeDetectionEngine::StoreLastUsed()
{
    TLiveLastValues::TEdgeDetection& last = LiveLastValues().EdgeDetection;
    last.Width = EditValue(kWidth);
    last.Operator = Operator();
}

uint8_t TEdgeDetectionEngine::HistoryCode() const
{
    switch (Operator()) {
    case opFreeman:
        return 36;
    case opPrewitt:
        return 35;
    case opKirsch:
        return 37;
    case opSobel:
        break;
    }
    return 34;
}

std::vector<double> TEdgeDetectionEngine::HistoryValues() const
{
    // The operator needs no value here because the history code already tells it.
    return {EditValue(kWidth)};
}

} // namespace ov
