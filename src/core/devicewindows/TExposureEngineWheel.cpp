// The filter wheel as the exposure engine waits for it: the end of a move on
// the timer tick, and the wait before an exposure starts.

#include "devicewindows/TExposureEngine.h"

#include "devicewindows/TFilterWheelControl.h"

namespace ov {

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
    if (Wheel != nullptr) WaitWhileMoving("filter wheel", [this] { return Wheel->IsMoving(); });
}

} // namespace ov
