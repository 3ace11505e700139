#include "devices/TGlobalCover.h"

#include "base/EOrvetica.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryAscom.h"
#include "devices/TAscomCover.h"
#include "vcl/MessageBoxes.h"

namespace ov {

TGlobalCover::TGlobalCover() = default;

TGlobalCover::~TGlobalCover()
{
    Disconnect();
}

bool TGlobalCover::Connect(bool useOptionsKind, bool direct, bool chooseAnew, bool simulator)
{
    if (driver_) {
        if (driver_->Connected()) return true;
        Disconnect();
    }
    TCoverOptions& options = GlobalOptions.Cover;
    std::string progId = options.AscomName;
    driver_ = MakeCover(RequestedDeviceKind(useOptionsKind, options.Protocol, progId, chooseAnew, simulator));
    if (!driver_) return false;
    if (chooseAnew) {
        progId.clear();
        direct = false;
    }
    if (driver_->Connect(progId, direct)) {
        if (IsAscom()) options.AscomName = driver_->ProgId;
        return true;
    }
    if (!direct) {
        if (driver_->ErrorText.empty())
            vcl::Beep();
        else
            vcl::ShowErrorBox("CoverCalibrator", driver_->ErrorText);
    }
    Disconnect();
    return false;
}

void TGlobalCover::Disconnect()
{
    if (!driver_) return;
    driver_->Disconnect();
    driver_.reset();
}

bool TGlobalCover::IsAscom() const
{
    return dynamic_cast<const TAscomCover*>(driver_.get()) != nullptr;
}

void TGlobalCover::SetupDialog()
{
    if (driver_) driver_->SetupDialog();
}

void TGlobalCover::CheckConnected() const
{
    if (!driver_) throw EOrvetica("Cover not connected");
}

bool TGlobalCover::SetCalibrator(double brightness)
{
    return driver_ && driver_->SetCalibrator(brightness);
}

bool TGlobalCover::GetBrightness(double& brightness)
{
    brightness = -1.0;
    return driver_ && driver_->GetBrightness(brightness);
}

std::string TGlobalCover::DriverName()
{
    return driver_ ? driver_->Name() : std::string("CoverCalibrator not connected");
}

int32_t TGlobalCover::CoverState()
{
    return driver_ ? driver_->CoverState() : CoverUnknown;
}

int32_t TGlobalCover::CalibratorState()
{
    return driver_ ? driver_->CalibratorState() : CoverUnknown;
}

bool TGlobalCover::OpenCover()
{
    CheckConnected();
    return driver_->OpenCover();
}

bool TGlobalCover::CloseCover()
{
    CheckConnected();
    return driver_->CloseCover();
}

bool TGlobalCover::HaltCover()
{
    CheckConnected();
    return driver_->HaltCover();
}

} // namespace ov
