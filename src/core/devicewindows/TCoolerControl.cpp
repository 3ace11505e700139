#include "devicewindows/TCoolerControl.h"

#include "devices/TACamera.h"
#include "devicewindows/CameraControls.h"
#include "platform/Clock.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

#include <cmath>

namespace ov {

namespace {

// The last set point stays readable a moment before the ramp ends.
constexpr uint32_t kRampEndPauseMs = 50;

} // namespace

TCoolerControl::TCoolerControl(TACamera& mainCamera) : camera_(mainCamera) {}

void TCoolerControl::Status(const std::string& text)
{
    if (OnStatus) OnStatus(text);
}

void TCoolerControl::Changed()
{
    if (OnChanged) OnChanged();
}

bool TCoolerControl::WarnNotConnected() const
{
    if (camera_.CameraOK()) return true;
    vcl::ShowWarningBox("Camera", "Camera is not connected.");
    return false;
}

void TCoolerControl::SendSingle(double target)
{
    if (!WarnNotConnected()) return;
    if (vcl::AskOkCancel("Please confirm", SetpointQuestionText(target)) != vcl::IDOK) return;
    Status(SetpointStatusText(target));
    camera_.SetCooler(target, kPower);
    StopRamp();
}

void TCoolerControl::StartRamp(double target, int32_t minutes)
{
    if (!WarnNotConnected()) {
        StopRamp();
        return;
    }
    const double current = camera_.GetTemperature(true);
    if (vcl::AskOkCancel(RampQuestionCaption(current, target), RampQuestionText(target, current, minutes)) !=
        vcl::IDOK)
        return;
    StartCoolerRamp(Ramp, current, target, minutes);
    Warming = current < target;
    GaugePosition = 1;
    Changed();
}

void TCoolerControl::StopRamp()
{
    CoolerRampStop(Ramp);
    GaugePosition = 0;
    Changed();
}

void TCoolerControl::Tick(bool windowVisible)
{
    if (!RampRunning() || !camera_.CameraOK() || camera_.IsExposureBusy() || !windowVisible ||
        !CoolerRampStepDue(Ramp))
        return;
    const double setpoint = CoolerRampNextSetpoint(Ramp);
    Status(SetpointStatusText(setpoint));
    camera_.SetCooler(setpoint, kPower);
    GaugePosition = static_cast<int32_t>(std::lrint(CoolerRampPercent(Ramp)));
    Changed();
    if (CoolerRampFinished(Ramp)) {
        platform::SleepMs(kRampEndPauseMs);
        StopRamp();
    }
}

} // namespace ov
