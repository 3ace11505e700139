/*
 * Turns progress reports into a progress window with a gauge, a percentage and a remaining time,
 * and answers whether the operation goes on. Progress is the entry: it scales the report over all
 * parts, closes the window at the end, restarts the clock at the beginning, and otherwise hands
 * over to Display, which calls Estimate at intervals. The timing fields and the window belong to
 * the main thread, while the cancel flag is atomic and shared with other threads.
 */
#include "dialogs/WaitProgress.h"

#include "platform/Clock.h"
#include "ui/Translate.h"
#include "vcl/MainThread.h"
#include "vcl/Rounding.h"

#include <cstdlib>

namespace ov {

namespace {

// An operation that will still take longer than this shows the window.
constexpr int64_t kShowAfterMs = 70;
// The remaining time is estimated only for operations that have run this
// long with less than 10 % done.
constexpr int64_t kEstimateAfterMs = 2000;
constexpr uint32_t kEstimateEveryMs = 500;

// |A - B| of two tick counts, across a wrap of the clock.
int64_t TickDistance(uint32_t a, uint32_t b)
{
    // The unsigned difference read as signed survives a wrap: a = 5 and b = 0xFFFFFFFB are 10 ms
    // apart, not four billion.
    return std::llabs(static_cast<int64_t>(static_cast<int32_t>(a - b)));
}

} // namespace

bool ProgressNone(int32_t, int32_t, int32_t, int32_t)
{
    return true;
}

void TWaitProgress::WindowShown()
{
    cancelled_.store(false);
    estimating_ = false;
    gauge_ = 0;
    window_.SetGaugePosition(0);
    window_.SetPercentText("0 %");
    lastRemaining_ = 0;
    baseCaption_ = Translate("Press ESC to cancel");
    secondsWord_ = Translate("seconds");
    minutesWord_ = Translate("minutes");
    window_.SetCaption(baseCaption_);
    startTime_ = platform::TickCount();
}

bool TWaitProgress::Progress(int32_t total32, int32_t done32, int32_t step, int32_t steps)
{
    // Everything below touches the window and plain fields, so another thread leaves here with
    // only the atomic flag read.
    if (!IsMainThread()) return !cancelled_.load();
    int64_t total = total32;
    int64_t done = done32;
    // Puts the report on the scale of the whole operation: 50 of 100 in step 1 of 4 becomes 150 of
    // 400. The sums are 64-bit because the product can exceed 32 bits.
    if (steps > 0) {
        done += int64_t{step} * total;
        total *= steps;
    }
    // A total of 0 also ends here, before any division by it. The end of a part that is not the
    // last does not: 100 of 100 in step 0 of 2 is 100 of 200.
    if (done >= total) {
        const bool goOn = !cancelled_.load();
        if ((step >= 0 || steps >= 0) && window_.WindowVisible()) window_.CloseWindow();
        return goOn;
    }
    const uint32_t now = platform::TickCount();
    if (done == 0) {
        cancelled_.store(false);
        estimating_ = false;
        startTime_ = now;
        lastDisplayTime_ = now;
    }
    bool display = window_.WindowVisible();
    if (!display && TickDistance(now, lastDisplayTime_) > kShowAfterMs) {
        const double elapsed = static_cast<double>(static_cast<int32_t>(now - startTime_));
        // Extrapolates the full duration; the + 1 avoids a division by zero. With 100 ms elapsed
        // and 99 of 1000 done it expects 1000 ms, so 900 ms remain and the window shows.
        const double expected =
            static_cast<double>(RoundInt64(elapsed * static_cast<double>(total) / (std::llabs(done) + 1)));
        display = std::abs(elapsed - expected) > kShowAfterMs;
    }
    if (display) Display(now, total, done);
    return !cancelled_.load();
}

void TWaitProgress::Display(uint32_t now, int64_t total, int64_t done)
{
    lastDisplayTime_ = now;
    // Showing a hidden window runs WindowShown, which zeroes the gauge and restarts startTime_, so
    // both are used only after this call.
    window_.ShowWindow();
    window_.ProcessMessages();
    // The label trails the gauge by one update.
    window_.SetPercentText(std::to_string(gauge_ / 10) + " %");
    gauge_ = total > 0 ? static_cast<int32_t>(done * 1000 / total) : 0;
    window_.SetGaugePosition(gauge_);
    // startTime_ may now be slightly later than now; the signed cast makes that a small negative
    // number instead of a huge one.
    if (static_cast<int32_t>(now - startTime_) > kEstimateAfterMs && gauge_ < 100) estimating_ = true;
    if (estimating_ && now - lastEstimateTime_ >= kEstimateEveryMs) Estimate(now);
}

void TWaitProgress::Estimate(uint32_t now)
{
    lastEstimateTime_ = now;
    const double elapsed = static_cast<double>(static_cast<int32_t>(now - startTime_));
    // The 0.1 keeps a gauge of 0 from dividing by zero. At 3000 ms and gauge 50 this gives about
    // 59880 ms, so 56 s remain.
    const int64_t expected = RoundInt64(elapsed * 1000.0 / (gauge_ + 0.1));
    int64_t remaining = (expected - static_cast<int64_t>(elapsed)) / 1000;
    // One quarter new and three quarters old steadies the display: 56 after an earlier 60 gives
    // 59.
    if (lastRemaining_ != 0) remaining = (remaining + 3 * lastRemaining_) / 4;
    lastRemaining_ = remaining;
    std::string caption = baseCaption_ + "   [ ";
    if (remaining <= 60) {
        caption += std::to_string(remaining) + " " + secondsWord_ + " ]";
    } else {
        // Above ten minutes the seconds go in tens, so 754 shows as 12 minutes, 30. lastRemaining_
        // keeps the unrounded value for the next average.
        if (remaining > 600) remaining -= remaining % 10;
        caption += std::to_string(remaining / 60) + " " + minutesWord_ + ", " +
                   std::to_string(remaining % 60) + "\" ]";
    }
    window_.SetCaption(caption);
}

} // namespace ov
