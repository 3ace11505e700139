/*
 * Carries a run's exposure from start to end: AwaitAbandonedExposure waits out what a stopped run
 * left, StartRunExposure begins the new one and WaitCameraFrame pumps until it has an outcome. The
 * camera pointer and the stop flag come by reference, so changes made while messages run are seen
 * in the next test.
 */
#include "devicewindows/RunCameraWait.h"

#include "devices/TACamera.h"
#include "devicewindows/AbandonedExposure.h"
#include "platform/Clock.h"

namespace ov {

namespace {

constexpr uint32_t kRunPumpMs = 10;

} // namespace

const char* CameraWaitFailure(TCameraWaitEnd end)
{
    switch (end) {
    case TCameraWaitEnd::Refused:
        return "Camera error during exposure";
    case TCameraWaitEnd::Lost:
        return "Camera not connected";
    case TCameraWaitEnd::ImageReady:
    case TCameraWaitEnd::Stopped:
        break;
    }
    return nullptr;
}

void PumpRunMessages(const std::function<void()>& processMessages, platform::IClock& clock)
{
    if (processMessages) processMessages();
    clock.SleepMs(kRunPumpMs);
}

TCameraWaitEnd WaitCameraFrame(TACamera* const& camera, const bool& stopRequested,
                               const std::function<void()>& pump, TAbandonedExposure& abandoned)
{
    // Without an exit of its own a failed start, a lost camera or STOP
    // would keep the run here for ever.
    for (;;) {
        pump();
        // Looked up at every round: the camera may go while messages run.
        TACamera* now = camera;
        // A missing camera reads as idle, passes both state tests and ends as Lost.
        const uint8_t state = now ? now->ExposureState() : TACamera::ExpIdle;
        // Tested before the connection and the stop flag, so a finished frame still counts when
        // STOP comes in the same round.
        if (state == TACamera::ExpImageReady) return TCameraWaitEnd::ImageReady;
        if (state == TACamera::ExpRefused) return TCameraWaitEnd::Refused;
        if (now == nullptr || !now->CameraOK()) return TCameraWaitEnd::Lost;
        if (stopRequested) {
            if (now->IsExposureBusy()) abandoned.Abandon(*now);
            return TCameraWaitEnd::Stopped;
        }
    }
}

bool AwaitAbandonedExposure(TACamera& camera, TAbandonedExposure& abandoned, const bool& stopRequested,
                            const std::function<void()>& pump)
{
    while (abandoned.Owns(camera) && camera.IsExposureBusy() && camera.CameraOK() && !stopRequested)
        pump();
    // Reached after a lost camera too; only a stop gives false.
    abandoned.Drop(camera);
    return !stopRequested;
}

bool StartRunExposure(TACamera& camera, double seconds, int32_t light)
{
    if (camera.ExposureState() == TACamera::ExpRefused) camera.ResetExposureState();
    return camera.StartExposure(seconds, light);
}

} // namespace ov
