/*
 * Records guide errors in three parallel arrays, where one index is one sample and Count tells how
 * many are valid, oldest first. InitGuideHistory sets the start tick, so it belongs before the
 * first AddGuideHistory. The averages and the text read only the valid part. StepGraphScale
 * touches no history: the caller stores its result.
 */
#include "devices/GuideHistory.h"

#include "base/NumericHelpers.h"
#include "vcl/Format.h"

#include <algorithm>
#include <cmath>

namespace ov {

// StartTick and the arrays stay, so samples added afterwards are still timed from the earlier
// start.
void ResetGuideGraphScale(TGuideHistory& history)
{
    history.Scale = 1.0;
    history.Count = 0;
    history.ScrollBack = 0;
}

// Scale is kept, unlike in ResetGuideGraphScale.
void InitGuideHistory(TGuideHistory& history, int32_t startTick)
{
    history.Count = 0;
    history.ScrollBack = 0;
    history.StartTick = startTick;
    history.RA.fill(0.0f);
    history.Dec.fill(0.0f);
    history.Time.fill(0.0f);
}

void AddGuideHistory(TGuideHistory& history, double raError, double decError, int32_t tick)
{
    // At 10,000 samples the newest 9,999 move down one place; the new one then goes to index 9999
    // and Count returns to 10,000.
    if (history.Count > TGuideHistory::MaxSamples - 1) {
        history.Count = TGuideHistory::MaxSamples - 1;
        std::copy(history.RA.begin() + 1, history.RA.begin() + TGuideHistory::MaxSamples, history.RA.begin());
        std::copy(history.Dec.begin() + 1, history.Dec.begin() + TGuideHistory::MaxSamples,
                  history.Dec.begin());
        std::copy(history.Time.begin() + 1, history.Time.begin() + TGuideHistory::MaxSamples,
                  history.Time.begin());
    }
    const auto at = static_cast<size_t>(std::max(history.Count, 0));
    // Unsigned subtraction wraps where signed would overflow: start 2147483000 and tick
    // -2147483296 give 1000, stored as 1 second.
    const auto elapsed =
        static_cast<int32_t>(static_cast<uint32_t>(tick) - static_cast<uint32_t>(history.StartTick));
    history.RA[at] = static_cast<float>(raError);
    history.Dec[at] = static_cast<float>(decError);
    history.Time[at] = static_cast<float>(elapsed / 1000.0);
    history.Count = static_cast<int32_t>(at) + 1;
}

double StepGraphScale(double scale, int32_t direction)
{
    // A direction of 0 steps down too. The final clamp catches overshoot: 0.12 - 0.05 becomes 0.1.
    if (direction > 0) {
        if (scale < 5.0) scale += 0.05;
    } else if (scale > 0.1) {
        scale -= 0.05;
    }
    return ClampReal(scale, 0.1, 5.0);
}

void GuideHistoryAverages(const TGuideHistory& history, double& ra, double& dec)
{
    ra = 0.0;
    dec = 0.0;
    if (history.Count <= 0) return;
    for (int32_t i = 0; i < history.Count; ++i) {
        // Absolute values keep opposite errors from cancelling: +1 and -1 average to 1, not 0.
        ra += std::fabs(history.RA[static_cast<size_t>(i)]);
        dec += std::fabs(history.Dec[static_cast<size_t>(i)]);
    }
    ra /= history.Count;
    dec /= history.Count;
}

std::vector<std::string> GuideHistoryToText(const TGuideHistory& history)
{
    std::vector<std::string> lines = {"RA, DEC, TIME.  [pixels, pixels, seconds]", "", ""};
    lines.reserve(static_cast<size_t>(history.Count) + 3);
    for (int32_t i = 0; i < history.Count; ++i) {
        const auto at = static_cast<size_t>(i);
        lines.push_back(vcl::Format("%5.2f %5.2f   %5.2f", {static_cast<double>(history.RA[at]),
                                                            static_cast<double>(history.Dec[at]),
                                                            static_cast<double>(history.Time[at])}));
    }
    return lines;
}

} // namespace ov
