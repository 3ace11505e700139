/*
 * Turns the events of a batch into gauge positions and label texts on the view. Setup fixes the
 * range that Step counts through and lifts an earlier Cancel, while Progress redraws the image
 * gauge and answers whether the work may go on.
 */
#include "app/filters/ProgMacroProgress.h"

#include "platform/Clock.h"
#include "vcl/MainThread.h"

#include <algorithm>
#include <cstdint>

namespace ov {

std::string PercentText(int64_t percent)
{
    return std::to_string(percent) + " %";
}

void TProgMacroProgress::Setup(int32_t images, int32_t units, bool showImageGauge)
{
    // The product is formed in 64 bits and held to at least 1, so an empty list cannot make Step
    // divide by zero.
    range_ = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(images) * units, 1, INT32_MAX));
    progress_ = 0;
    view_.SetTotalRange(range_);
    view_.SetTotalProgress(0);
    view_.SetTotalText(PercentText(0));
    view_.SetImageText(PercentText(0));
    view_.SetImageGauge(0);
    view_.ShowImageRow(showImageGauge);
    cancelled_.store(false);
}

void TProgMacroProgress::Step()
{
    progress_ = std::min(progress_ + 1, range_);
    view_.SetTotalProgress(progress_);
    view_.SetTotalText(PercentText(static_cast<int64_t>(progress_) * 100 / range_));
}

void TProgMacroProgress::SetImageProgress(int32_t percent)
{
    view_.SetImageGauge(percent);
    view_.SetImageText(PercentText(percent));
}

bool TProgMacroProgress::Progress(int32_t total, int32_t done, int32_t step, int32_t steps)
{
    // The view and lastDisplay_ have no lock, so another thread leaves before touching them.
    if (!IsMainThread()) return !cancelled_.load();
    int64_t all = total;
    int64_t reached = done;
    // The gauge then spans all steps: total 200, done 50, step 1 of 4 gives 250 of 800, drawn as
    // 31.
    if (steps > 0) {
        reached += all * step;
        all *= steps;
    }
    if (all <= 0 || reached >= all) return !cancelled_.load();
    const uint32_t now = platform::TickCount();
    const uint32_t since = now - lastDisplay_;
    // The tick count may have wrapped or been read on another clock: the
    // distance either way counts.
    if (std::min(since, lastDisplay_ - now) > kRedrawMs) {
        lastDisplay_ = now;
        view_.MakeVisibleAndPump();
        // The label shows the value before this update, one behind the gauge.
        view_.SetImageText(PercentText(view_.ImageGauge()));
        view_.SetImageGauge(static_cast<int32_t>(std::max<int64_t>(0, reached) * 100 / all));
    }
    return !cancelled_.load();
}

} // namespace ov
