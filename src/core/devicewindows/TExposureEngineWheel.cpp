// The filter wheel as the exposure engine waits for it: the end of a move on
// the timer tick, and the wait before an exposure starts.

#include "devicewindows/TExposureEngine.h"

#include "devices/GuideTexts.h"
#include "devicewindows/TFilterWheelControl.h"
#include "platform/Clock.h"

namespace ov {

namespace {

// The wait before an exposure: at most 30 looks, 600 ms apart.
constexpr int32_t kWheelWaitLooks = 30;
constexpr uint32_t kWheelWaitMs = 600;

} // namespace

void TExposureEngine::FilterWheelTick()
{
    if (Wheel == nullptr || !Wheel->Moved) return;
    if (Wheel->IsMoving()) {
        if (!Sequence.IsActive()) SetStatus("Filter wheel moving ...", false);
        return;
    }
    SetStatus("", false);
    Wheel->Moved = false;
}

void TExposureEngine::WaitForFilterWheel()
{
    if (Wheel == nullptr) return;
    for (int32_t look = 0; look < kWheelWaitLooks && Wheel->IsMoving(); ++look) {
        SetStatus("Waiting for filter wheel " + ProgressDots(look), false);
        platform::SleepMs(kWheelWaitMs);
    }
}

} // namespace ov
