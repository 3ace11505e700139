/*
 * Runs the multiscale denoise filter for a live dialog with several level strengths and an
 * opacity. Level is the one source of strengths for the filter, the last-used values and the
 * history, so an unchecked level counts as 0 in all three. The pyramid the filter works in is
 * built at the first run and reused until FreePreviewData drops it.
 */
#include "dialogs/MultiDenEngine.h"

#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "imaging/DenoiseFilter.h"
#include "imaging/TMultiScaleImage.h"
#include "vcl/EOrvetica.h"

namespace ov {

namespace {

constexpr TLiveVariations kMultiDenoiseVariations{
    .RangeEveryPreview = false, .OkRefresh = TLiveVariations::RefreshAlways, .FixedHelpTopic = 539};

constexpr TLiveParameter kMultiDenoiseLevel{.EditMin = 0.0,
                                            .EditMax = 100.0,
                                            .Increment = 1.0,
                                            .Precision = 3,
                                            .Scale = TTrackScale::Square(0, 1000, 10.0),
                                            .Marks = 100,
                                            .TrackIncrement = 10};

} // namespace

const std::array<TLiveParameter, TMultiDenoiseEngine::kLevels + 1> TMultiDenoiseEngine::kParameters{{
    kMultiDenoiseLevel,
    kMultiDenoiseLevel,
    kMultiDenoiseLevel,
    {.EditMin = 0.0,
     .EditMax = 100.0,
     .Increment = 2.0,
     .ErrValue = 100.0,
     .Scale = TTrackScale::OneToOne(0, 100),
     .Marks = 10,
     .TrackIncrement = 1,
     .Guard = TTrackGuard::Focus},
}};

TMultiDenoiseEngine::TMultiDenoiseEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::MultiDenoise, owner, window, kMultiDenoiseVariations, kParameters)
{
}

// Defined here because unique_ptr needs the complete TMultiScaleImage to delete the pyramid.
TMultiDenoiseEngine::~TMultiDenoiseEngine() = default;

double TMultiDenoiseEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TMultiDenoise& last = LiveLastValues().MultiDenoise;
    return index == kOpacity ? last.Opacity : last.Levels.at(static_cast<size_t>(index));
}

double TMultiDenoiseEngine::Level(int32_t level) const
{
    // The opacity shares the edit indices but has no box, so it is read through EditValue and not
    // through here.
    if (level < 0 || level >= kLevels) throw EOrvetica("SValue");
    return Window().BoxChecked(level) ? EditValue(level) : 0.0;
}

bool TMultiDenoiseEngine::WantsHourglass() const
{
    if (Document == nullptr) return false;
    const TAImage& image = *Document->Image;
    // Counts values, not pixels, in 64 bits: a 4000 x 3000 colour image has 36 million.
    const int64_t samples = int64_t{image.Main->Width} * image.Main->Height * (image.IsColor() ? 3 : 1);
    if (samples <= kHourglassSamples) return false;
    // No hourglass while one of the sliders has the focus, the opacity's included.
    for (int32_t i = 0; i <= kOpacity; ++i)
        if (Window().TrackFocused(i)) return false;
    return true;
}

bool TMultiDenoiseEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    if (!pyramid_) {
        // Handed to pyramid_ only after Allocate succeeds; if it throws, the member stays empty
        // and the next run tries again.
        auto pyramid = std::make_unique<TMultiScaleImage>();
        pyramid->Allocate(dest, kLevels);
        pyramid_ = std::move(pyramid);
    }
    // Strengths go in as the edits show them, the opacity as a fraction: 40 becomes 0.4.
    MultiscaleDenoiseFilter(dest, &source, pyramid_.get(), static_cast<float>(Level(0)),
                            static_cast<float>(Level(1)), static_cast<float>(Level(2)),
                            static_cast<float>(EditValue(kOpacity) / 100.0));
    return true;
}

void TMultiDenoiseEngine::StoreLastUsed()
{
    TLiveLastValues::TMultiDenoise& last = LiveLastValues().MultiDenoise;
    // An unchecked level is stored as 0, so its edit value is not remembered.
    for (int32_t i = 0; i < kLevels; ++i)
        last.Levels[static_cast<size_t>(i)] = Level(i);
    last.Opacity = EditValue(kOpacity);
}

std::vector<double> TMultiDenoiseEngine::HistoryValues() const
{
    return {Level(0), Level(1), Level(2), EditValue(kOpacity)};
}

void TMultiDenoiseEngine::FreePreviewData()
{
    // The next RunOperation allocates a new pyramid from its own dest.
    pyramid_.reset();
}

} // namespace ov
