#include "devices/TAscomTE.h"

#include "base/JulianDates.h"
#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "devices/AscomChooser.h"
#include "devices/DeviceLog.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

#include <cmath>

namespace ov {

namespace {

void AscomError(const char* text)
{
    LogWrite(LogTelescope, text, true);
}

// The pulses of one move: RA first, 10 ms apart from the Dec pulse. Raises
// at the first failing pulse; the rest are skipped.
void SendAscomPulses(TAscomDriver& driver, int32_t raSign, int32_t decSign, int32_t ms)
{
    const auto pulse = [&](int32_t direction) {
        driver.Put("PulseGuide", {{"Direction", AlpacaNumber(direction)}, {"Duration", AlpacaNumber(ms)}});
    };
    if (raSign != 0) {
        pulse(raSign < 0 ? AscomGuideWest : AscomGuideEast);
        DriverWait(10);
    }
    if (decSign != 0) pulse(decSign < 0 ? AscomGuideSouth : AscomGuideNorth);
}

// Steps 1-3 of a connect: the stored ProgID, or the chooser's answer. Empty
// when the user cancelled; raises when the chooser cannot be made or fails.
std::string ChooseTelescopeProgId(bool useStored, const std::string& stored)
{
    if (useStored && stored.size() >= 3) return stored;
    struct TChooserRelease
    {
        ~TChooserRelease() { ReleaseAscomChooser(); }
    } release;
    IAscomChooser& chooser = CreateAscomChooser("Telescope");
    return chooser.Choose(stored.size() >= 3 ? stored : std::string());
}

} // namespace

TAscomDriver& TAscomTE::Driver()
{
    if (!driver_) throw EAscomError("Connected", "not connected");
    return *driver_;
}

bool TAscomTE::ReadCapability(const char* member, bool fallback, const TAlpacaParams& params)
{
    try {
        return Driver().GetBool(member, params);
    } catch (const EAscomError&) {
        return fallback;
    }
}

bool TAscomTE::Connect(int32_t, bool interactive, bool)
{
    std::string& stored = GlobalOptions.Telescope.AscomName;
    std::string progId;
    try {
        progId = ChooseTelescopeProgId(!interactive || !UseChooser, stored);
    } catch (const std::exception&) {
        if (interactive) vcl::ShowErrorBox("ASCOM", "Cannot open ASCOM driver.");
        AscomError("Cannot open ASCOM driver");
        return false;
    }
    if (progId.empty()) return false;
    try {
        driver_ = std::make_unique<TAscomDriver>(TAscomDriver::Create(progId, Timeouts));
    } catch (const EAscomError&) {
        if (interactive) vcl::ShowErrorBox("ASCOM", "ASCOM telescope or driver not found.");
        AscomError("ASCOM telescope or driver not found");
        return false;
    }
    stored = progId;
    try {
        driver_->Put("Connected", {{"Connected", AlpacaBool(true)}});
    } catch (const EAscomError&) {
        driver_.reset();
        if (interactive) vcl::ShowErrorBox("ASCOM", "Cannot connect to telescope.");
        AscomError("ASCOM Cannot connect to telescope");
        return false;
    }
    commandReply_.clear();
    rate_ = 8.0;
    canSetTracking_ = ReadCapability("CanSetTracking", false);
    canPark_ = ReadCapability("CanPark", false);
    canFindHome_ = ReadCapability("CanFindHome", false);
    canPulseGuide_ = ReadCapability("CanPulseGuide", false);
    canSync_ = ReadCapability("CanSync", false);
    canSlew_ = ReadCapability("CanSlew", true);
    canSlewAsync_ = ReadCapability("CanSlewAsync", true);
    canMoveAxes_ = ReadCapability("CanMoveAxis", false, {{"Axis", "0"}});
    canMoveAxes_ = ReadCapability("CanMoveAxis", false, {{"Axis", "1"}}) && canMoveAxes_;
    return true;
}

void TAscomTE::Disconnect()
{
    if (!driver_) return;
    try {
        driver_->Put("Connected", {{"Connected", AlpacaBool(false)}});
    } catch (const EAscomError&) {
    }
    driver_.reset();
}

bool TAscomTE::Can(uint8_t code)
{
    double ra = 0.0;
    double dec = 0.0;
    switch (code) {
    case CanGoto:
        return canSlew_ || canSlewAsync_;
    case CanReadCoordinates:
        return ReadRaDec(ra, dec);
    case CanChooseSpeed:
    case CanMeridianFlip:
        return true;
    case CanSync:
        return canSync_;
    case CanTracking:
        return canSetTracking_;
    case CanPark:
        return canPark_;
    case CanFindHome:
        return canFindHome_;
    default:
        return false;
    }
}

void TAscomTE::SetGuideRate(int32_t kind)
{
    if (!canMoveAxes_ && !canSetTracking_) return;
    switch (kind) {
    case 1:
        rate_ = 8.0;
        break;
    case 2:
        rate_ = 72.0;
        break;
    case 3:
        rate_ = 600.0;
        break;
    default:
        rate_ = 3600.0;
        break;
    }
}

void TAscomTE::AscomMove(int32_t raSign, int32_t decSign, int32_t ms)
{
    const bool pulseAllowed = !(ms < 0 && canMoveAxes_);
    if ((rate_ < 10.0 || GuidePulse) && canPulseGuide_ && pulseAllowed) {
        try {
            SendAscomPulses(Driver(), raSign, decSign, ms < 0 ? 1000 : ms);
        } catch (const EAscomError&) {
            AscomError("ASCOM exception during PulseGuide()");
        }
        GuidePulse = false;
        return;
    }
    GuidePulse = false;
    const double raRate = raSign * rate_;
    const double decRate = decSign * rate_;
    if (!canMoveAxes_ && !canSetTracking_) return;
    try {
        if (canMoveAxes_) {
            Driver().Put("MoveAxis", {{"Axis", "0"}, {"Rate", AlpacaNumber(raRate / 3600.0)}});
            Driver().Put("MoveAxis", {{"Axis", "1"}, {"Rate", AlpacaNumber(decRate / 3600.0)}});
        } else {
            Driver().Put("RightAscensionRate", {{"RightAscensionRate", AlpacaNumber(raRate / 15.0)}});
            Driver().Put("DeclinationRate", {{"DeclinationRate", AlpacaNumber(decRate)}});
        }
    } catch (const EAscomError&) {
    }
    if (ms >= 0) {
        DriverWait(ms);
        StopAll();
    }
}

void TAscomTE::StopAll()
{
    try {
        if (canMoveAxes_) {
            Driver().Put("MoveAxis", {{"Axis", "0"}, {"Rate", "0"}});
            Driver().Put("MoveAxis", {{"Axis", "1"}, {"Rate", "0"}});
        } else if (canSetTracking_) {
            Driver().Put(
                "RightAscensionRate",
                {{"RightAscensionRate", AlpacaNumber(GlobalOptions.Telescope.AscomStopTrackingRate)}});
            Driver().Put("DeclinationRate", {{"DeclinationRate", "0"}});
        }
    } catch (const EAscomError&) {
    }
}

bool TAscomTE::ReadRaDec(double& ra, double& dec)
{
    try {
        const double r = Driver().GetDouble("RightAscension");
        const double d = Driver().GetDouble("Declination");
        ra = std::nearbyint(r * 36000.0) / 36000.0;
        dec = std::nearbyint(d * 3600.0) / 3600.0;
        return true;
    } catch (const EAscomError&) {
        AscomError("ASCOM exception while reading coordinates");
        return false;
    }
}

bool TAscomTE::ReadAltAz(double& az, double& alt)
{
    try {
        const double a = Driver().GetDouble("Azimuth");
        alt = Driver().GetDouble("Altitude");
        az = a;
        return true;
    } catch (const EAscomError&) {
        return false;
    }
}

bool TAscomTE::Goto(double ra, double dec)
{
    if (!canSlew_ && !canSlewAsync_) return false;
    bool targetSet = true;
    try {
        Driver().Put("TargetRightAscension", {{"TargetRightAscension", AlpacaNumber(ra)}});
        Driver().Put("TargetDeclination", {{"TargetDeclination", AlpacaNumber(dec)}});
    } catch (const EAscomError&) {
        targetSet = false;
    }
    if (targetSet) {
        try {
            Driver().Put(canSlewAsync_ ? "SlewToTargetAsync" : "SlewToTarget");
            return true;
        } catch (const EAscomError&) {
            AscomError("ASCOM exception at SlewToTarget()");
            return false;
        }
    }
    try {
        Driver().Put("SlewToCoordinates",
                     {{"RightAscension", AlpacaNumber(ra)}, {"Declination", AlpacaNumber(dec)}});
        return true;
    } catch (const EAscomError&) {
        AscomError("ASCOM exception at SlewToCoordinates()");
        return false;
    }
}

bool TAscomTE::GotoAltAz(double az, double alt)
{
    if (!canSlew_ && !canSlewAsync_) return false;
    if (!ReadCapability("CanSlewAltAzAsync", false)) return false;
    try {
        Driver().Put("SlewToAltAzAsync", {{"Azimuth", AlpacaNumber(az)}, {"Altitude", AlpacaNumber(alt)}});
        return true;
    } catch (const EAscomError&) {
        return false;
    }
}

bool TAscomTE::IsSlewing()
{
    if (!canSlew_ && !canSlewAsync_) return false;
    try {
        return Driver().GetBool("Slewing");
    } catch (const EAscomError&) {
        AscomError("ASCOM exception during IsSlewing()");
        return false;
    }
}

void TAscomTE::SyncToTarget()
{
    if (!canSync_) return;
    try {
        Driver().Put("SyncToTarget");
    } catch (const EAscomError&) {
        AscomError("ASCOM exception during SyncToTarget()");
    }
}

void TAscomTE::Sync(double ra, double dec)
{
    if (!canSync_) return;
    try {
        Driver().Put("SyncToCoordinates",
                     {{"RightAscension", AlpacaNumber(ra)}, {"Declination", AlpacaNumber(dec)}});
    } catch (const EAscomError&) {
        AscomError("ASCOM exception during SyncTo()");
    }
}

void TAscomTE::AbortSlew()
{
    if (!canSlew_ && !canSlewAsync_) return;
    try {
        Driver().Put("AbortSlew");
    } catch (const EAscomError&) {
        AscomError("ASCOM exception during AbortSlew()");
    }
}

void TAscomTE::CommandSend(const std::string& text)
{
    try {
        commandReply_ = Driver().PutText("CommandString", {{"Command", text}, {"Raw", AlpacaBool(true)}});
    } catch (const EAscomError&) {
        AscomError("ASCOM exception during CommandString()");
    }
}

bool TAscomTE::Park()
{
    if (!canPark_) return false;
    try {
        Driver().Put("Park");
        return true;
    } catch (const EAscomError&) {
        AscomError("ASCOM exception during Park()");
        return false;
    }
}

bool TAscomTE::Unpark()
{
    if (!canPark_) return false;
    try {
        Driver().Put("Unpark");
        return true;
    } catch (const EAscomError&) {
        AscomError("ASCOM exception during UnPark()");
        return false;
    }
}

int32_t TAscomTE::AtPark()
{
    try {
        return Driver().GetBool("AtPark") ? 1 : 0;
    } catch (const EAscomError&) {
        AscomError("ASCOM exception setting AtPark()");
        return -1;
    }
}

bool TAscomTE::FindHome()
{
    if (!canFindHome_) return false;
    try {
        Driver().Put("FindHome");
        return true;
    } catch (const EAscomError&) {
        AscomError("ASCOM exception during FindHome()");
        return false;
    }
}

bool TAscomTE::AtHome()
{
    try {
        return Driver().GetBool("AtHome");
    } catch (const EAscomError&) {
        AscomError("ASCOM exception setting AtHome()");
        return false;
    }
}

void TAscomTE::TrackingOff()
{
    if (!canSetTracking_) return;
    try {
        Driver().Put("Tracking", {{"Tracking", AlpacaBool(false)}});
    } catch (const EAscomError&) {
        AscomError("ASCOM exception resetting Tracking()");
    }
}

void TAscomTE::TrackingOn()
{
    if (!canSetTracking_) return;
    try {
        Driver().Put("Tracking", {{"Tracking", AlpacaBool(true)}});
    } catch (const EAscomError&) {
        AscomError("ASCOM exception setting Tracking()");
    }
}

int32_t TAscomTE::ReadTracking()
{
    try {
        return Driver().GetBool("Tracking") ? 1 : 0;
    } catch (const EAscomError&) {
        AscomError("ASCOM exception reading Tracking()");
        return -1;
    }
}

void TAscomTE::SetupDialog()
{
    if (driver_) vcl::UiServices().OpenUrl(driver_->SetupUrl());
}

int32_t TAscomTE::ReadSideOfPier()
{
    try {
        return Driver().GetInt("SideOfPier");
    } catch (const EAscomError&) {
        AscomError("ASCOM exception reading SideOfPier()");
        return -1;
    }
}

bool TAscomTE::SetSideOfPier(int32_t side)
{
    try {
        Driver().Put("SideOfPier", {{"SideOfPier", AlpacaNumber(side)}});
        return true;
    } catch (const EAscomError&) {
        AscomError("ASCOM exception setting SideOfPier()");
        return false;
    }
}

double TAscomTE::MountUtcJD()
{
    try {
        double dateTime = 0.0;
        if (ParseAlpacaUtcDate(Driver().GetText("UTCDate"), dateTime)) return DateTimeToJulian(dateTime);
    } catch (const EAscomError&) {
    }
    return NowUTCJulian();
}

bool TAscomTE::SetRaRate(double rate)
{
    try {
        Driver().Put("RightAscensionRate", {{"RightAscensionRate", AlpacaNumber(rate)}});
        return true;
    } catch (const EAscomError&) {
        return false;
    }
}

bool TAscomTE::SetDecRate(double rate)
{
    try {
        Driver().Put("DeclinationRate", {{"DeclinationRate", AlpacaNumber(rate)}});
        return true;
    } catch (const EAscomError&) {
        return false;
    }
}

bool TAscomRelayTE::Connect(int32_t, bool interactive, bool)
{
    std::string& stored = GlobalOptions.Telescope.AscomRelayName;
    std::string progId;
    try {
        progId = ChooseTelescopeProgId(!interactive, stored);
    } catch (const std::exception&) {
        if (interactive) vcl::ShowErrorBox("ASCOM", "Cannot open ASCOM driver or ASCOM Chooser.");
        return false;
    }
    if (progId.empty()) return false;
    try {
        driver_ = std::make_unique<TAscomDriver>(TAscomDriver::Create(progId, Timeouts));
    } catch (const EAscomError&) {
        if (interactive) vcl::ShowErrorBox("ASCOM", "ASCOM telescope not found.");
        return false;
    }
    stored = progId;
    try {
        driver_->Put("Connected", {{"Connected", AlpacaBool(true)}});
    } catch (const EAscomError&) {
        driver_.reset();
        if (interactive) vcl::ShowErrorBox("ASCOM", "Telescope not recognized.");
        return false;
    }
    commandReply_.clear();
    bool canPulse = false;
    try {
        canPulse = driver_->GetBool("CanPulseGuide");
    } catch (const EAscomError&) {
    }
    if (!canPulse) {
        Disconnect();
        if (interactive) vcl::ShowErrorBox("ASCOM", "PulseGuide not supported.");
        return false;
    }
    return true;
}

void TAscomRelayTE::Disconnect()
{
    if (!driver_) return;
    try {
        driver_->Put("Connected", {{"Connected", AlpacaBool(false)}});
    } catch (const EAscomError&) {
    }
    driver_.reset();
}

void TAscomRelayTE::RelayPulse(int32_t raSign, int32_t decSign, int32_t ms)
{
    if (!driver_) return;
    try {
        SendAscomPulses(*driver_, raSign, decSign, ms < 0 ? 1000 : ms);
    } catch (const EAscomError&) {
    }
}

void TAscomRelayTE::CommandSend(const std::string& text)
{
    if (!driver_) return;
    try {
        commandReply_ = driver_->PutText("CommandString", {{"Command", text}, {"Raw", AlpacaBool(true)}});
    } catch (const EAscomError&) {
    }
}

void TAscomRelayTE::SetupDialog()
{
    if (driver_) vcl::UiServices().OpenUrl(driver_->SetupUrl());
}

} // namespace ov
