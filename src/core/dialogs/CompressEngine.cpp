/*
 * Shrinks the document's stars with the strength, angle and boxes set in the dialog. The angle
 * counts only while the elongation box is checked, and the preview test, the filter call and the
 * history item all follow that rule. A work plane owned by the engine is sized for each run and
 * made small again at closing. OK can also drop the found stars.
 */
#include "dialogs/CompressEngine.h"

#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "imaging/StarCompression.h"

namespace ov {

namespace {

constexpr TLiveVariations kCompressVariations{.OkRefresh = TLiveVariations::RefreshNothing,
                                              .FixedHelpTopic = TCompressEngine::kHelpTopic,
                                              .HasPreview = false,
                                              .HasRealtime = false};

// Side in pixels of the work plane after closing, so that a large image's plane is not kept while
// the dialog is idle.
constexpr int32_t kIdleWorkSide = 16;

} // namespace

// The order matches kStrength and kAngle, which index the entries.
const std::array<TLiveParameter, 2> TCompressEngine::kParameters{{
    {.EditMin = 0.0,
     .EditMax = 100.0,
     .Increment = 5.0,
     .Whole = true,
     .Scale = TTrackScale::OneToOne(0, 100),
     .Marks = 10,
     .TrackIncrement = 2,
     .Guard = TTrackGuard::None},
    {.EditMin = 0.0,
     .EditMax = 180.0,
     .Increment = 5.0,
     .Whole = true,
     .Scale = TTrackScale::OneToOne(0, 180),
     .Marks = 8,
     .TrackIncrement = 5,
     .Guard = TTrackGuard::None},
}};

TCompressEngine::TCompressEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TStarsLiveFrame(TLiveDialog::Compress, owner, window, kCompressVariations, kParameters)
{
}

double TCompressEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TCompress& last = LiveLastValues().Compress;
    return index == kStrength ? last.Strength : last.Angle;
}

bool TCompressEngine::ShownBox(int32_t box)
{
    const TLiveLastValues::TCompress& last = LiveLastValues().Compress;
    switch (box) {
    case kMarkBox:
        return last.Mark;
    case kElongationBox:
        return last.Elongation;
    default:
        return last.Adaptive;
    }
}

double TCompressEngine::CalculateAngle() const
{
    // Without a document the angle edit gets 0.
    if (Document == nullptr) return 0.0;
    double angle = Document->GetUndoImage()->Main->MeanStarPositionAngle(Document->Stars, true);
    // An elongation axis is the same after half a turn, so -30 becomes 150 and fits the edit's
    // range of 0 .. 180.
    if (angle < 0.0) angle += 180.0;
    return angle;
}

bool TCompressEngine::EditPreviews(int32_t index) const
{
    // With the elongation box off the filter gets angle 0 whatever the edit holds, so a new
    // preview would change nothing.
    return index != kAngle || Elongation();
}

bool TCompressEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // The plane must match the destination before the filter uses it, as closing leaves it at the
    // idle size.
    work_.SetSize(dest.Width(), dest.Height());
    const bool elongation = Elongation();
    CompressStars(dest, &source, &work_, Document->Stars, EditValue(kStrength),
                  Window().BoxChecked(kAdaptiveBox), elongation ? 1 : 0,
                  elongation ? EditValue(kAngle) : 0.0);
    return true;
}

void TCompressEngine::StoreLastUsed()
{
    // The angle is stored even when elongation is off, so the next opening shows it again; the
    // history item records 0 instead.
    LiveLastValues().Compress = {EditValue(kStrength), EditValue(kAngle), MarkStars(), Elongation(),
                                 Window().BoxChecked(kAdaptiveBox)};
}

std::vector<double> TCompressEngine::HistoryValues() const
{
    const bool elongation = Elongation();
    // These values repeat what RunOperation passed to the filter, with the angle 0 when elongation
    // is off.
    return Record().Append({EditValue(kStrength), Window().BoxChecked(kAdaptiveBox) ? 1.0 : 0.0,
                            elongation ? 1.0 : 0.0, elongation ? EditValue(kAngle) : 0.0});
}

void TCompressEngine::Accept()
{
    // Runs before the base class's own acceptance step.
    if (!MarkStars()) Document->ClearFoundStars();
    TStarsLiveFrame::Accept();
}

void TCompressEngine::Closing()
{
    work_.SetSize(kIdleWorkSide, kIdleWorkSide);
}

} // namespace ov
