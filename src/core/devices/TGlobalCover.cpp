/*
 * Narrows the shared chosen-device connect to covers and forwards the rest to the one driver the
 * base class owns. Connect hands in the cover's global options, and the other methods fetch the
 * driver through Cover() at the time of the call. Reads and SetCalibrator fall back to a default
 * without a driver, while the three cover movements raise.
 */
#include "devices/TGlobalCover.h"

#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TCover.h"
#include "vcl/EOrvetica.h"

namespace ov {

const TDeviceFamily TGlobalCover::kFamily{"CoverCalibrator", LogNone};

TGlobalCover::TGlobalCover() : TGlobalChosenDevice(kFamily, 1) {}

TCover* TGlobalCover::Cover() const
{
    // The cast is unchecked and relies on MakeDriver handing out covers. A null driver stays null.
    return static_cast<TCover*>(Driver());
}

std::unique_ptr<TDeviceDriver> TGlobalCover::MakeDriver(int32_t kind)
{
    return MakeCover(kind);
}

bool TGlobalCover::DriverConnected()
{
    return Cover()->Connected();
}

bool TGlobalCover::Connect(bool useOptionsKind, bool direct, bool chooseAnew, bool simulator)
{
    TCoverOptions& options = GlobalOptions.Cover;
    // AscomName goes by reference, so a successful ASCOM connect writes the ProgID into the global
    // options.
    return ConnectChosen(useOptionsKind, direct, chooseAnew, simulator, options.Protocol, options.AscomName);
}

void TGlobalCover::SetupDialog()
{
    if (TCover* cover = Cover()) cover->SetupDialog();
}

void TGlobalCover::CheckConnected() const
{
    if (!HasDriver()) throw EOrvetica("Cover not connected");
}

bool TGlobalCover::SetCalibrator(double brightness)
{
    TCover* cover = Cover();
    return cover != nullptr && cover->SetCalibrator(brightness);
}

bool TGlobalCover::GetBrightness(double& brightness)
{
    // Set first, so the caller has a defined value even when no driver is there to fill it.
    brightness = -1.0;
    TCover* cover = Cover();
    return cover != nullptr && cover->GetBrightness(brightness);
}

std::string TGlobalCover::DriverName()
{
    TCover* cover = Cover();
    return cover ? cover->Name() : std::string("CoverCalibrator not connected");
}

int32_t TGlobalCover::CoverState()
{
    TCover* cover = Cover();
    return cover ? cover->CoverState() : CoverUnknown;
}

int32_t TGlobalCover::CalibratorState()
{
    TCover* cover = Cover();
    return cover ? cover->CalibratorState() : CoverUnknown;
}

bool TGlobalCover::OpenCover()
{
    CheckConnected();
    return Cover()->OpenCover();
}

bool TGlobalCover::CloseCover()
{
    CheckConnected();
    return Cover()->CloseCover();
}

bool TGlobalCover::HaltCover()
{
    CheckConnected();
    return Cover()->HaltCover();
}

} // namespace ov
