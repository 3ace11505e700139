#pragma once

#include <cstdint>
#include <functional>

namespace ov {

namespace platform {
class IClock;
}

class TACamera;
class TAbandonedExposure;

// How the camera wait of an autofocus or centring run ended.
enum class TCameraWaitEnd
{
    ImageReady,
    Refused,
    Lost,
    Stopped
};

// The log line of a failed wait: "Camera error during exposure", "Camera not
// connected"; null for a ready image or a stop.
const char* CameraWaitFailure(TCameraWaitEnd end);

// One round of a run's waits: the pending messages, then 10 ms.
void PumpRunMessages(const std::function<void()>& processMessages, platform::IClock& clock);

// Pumps until the camera's exposure is ready. A refused start, a lost camera
// (Camera becomes null or not OK) and StopRequested end the wait too; a stop
// during the exposure asks the camera to stop and leaves it to Abandoned.
TCameraWaitEnd WaitCameraFrame(TACamera* const& camera, const bool& stopRequested,
                               const std::function<void()>& pump, TAbandonedExposure& abandoned);

// Before a run's exposure: the exposure a stopped run left ends first and its
// frame is dropped. False when StopRequested ends the wait.
bool AwaitAbandonedExposure(TACamera& camera, TAbandonedExposure& abandoned, const bool& stopRequested,
                            const std::function<void()>& pump);

// TACamera::StartExposure after a refused start: that state would read as
// the new exposure's failure before the camera began it.
bool StartRunExposure(TACamera& camera, double seconds, int32_t light);

} // namespace ov
