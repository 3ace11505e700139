#include "devices/TAscomTE.h"

#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "devices/AscomChooser.h"
#include "devices/DeviceLog.h"
#include "devices/TDeviceDriver.h"
#include "vcl/JulianDates.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

#include <array>
#include <cmath>
#include <exception>
#include <thread>
#include <vector>

namespace ov {

namespace {

// How many capability reads of a connect are asked at once.
constexpr size_t kCapabilityReaders = 5;

void AscomError(const char* text)
{
    LogWrite(LogTelescope, text, true);
}

// Runs Call, a member call of the driver; a failure writes ErrorLine to the
// night log (none when null) and gives false.
template <class TCall> bool AscomGuarded(const char* errorLine, TCall&& call)
{
    try {
        call();
        return true;
    } catch (const EAscomError&) {
        if (errorLine) AscomError(errorLine);
        return false;
    }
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

// Whether the driver answers true to Member; Fallback when the device
// refuses the member. Raises EAscomError when it does not answer.
bool ReadAscomCapability(TAscomDriver& driver, const char* member, bool fallback,
                         const TAlpacaParams& params = {})
{
    try {
        return driver.GetBool(member, params);
    } catch (const EAscomError& e) {
        // A refused member has its default; a device that does not answer
        // is not connected.
        if (!e.DeviceAnswered) throw;
        return fallback;
    }
}

// A capability member of the connect, and what it counts as when the device
// does not have it (or, till it is read, when its answer could not be read).
struct TCapabilityRead
{
    const char* Member;
    bool Fallback;
    const char* Axis;
};
constexpr std::array<TCapabilityRead, 9> kCapabilityReads{{{"CanSetTracking", false, nullptr},
                                                           {"CanPark", false, nullptr},
                                                           {"CanFindHome", false, nullptr},
                                                           {"CanPulseGuide", false, nullptr},
                                                           {"CanSync", false, nullptr},
                                                           {"CanSlew", true, nullptr},
                                                           {"CanSlewAsync", true, nullptr},
                                                           {"CanMoveAxis", false, "0"},
                                                           {"CanMoveAxis", false, "1"}}};

// Read's answer: its value, its fallback when the device does not implement
// it, empty when an answer came that tells nothing (any other device error,
// an HTTP error, a malformed body). Raises EAscomError when no answer came at
// all.
std::optional<bool> ReadCapabilityMember(TAscomDriver& driver, const TCapabilityRead& read)
{
    try {
        return read.Axis == nullptr ? driver.GetBool(read.Member)
                                    : driver.GetBool(read.Member, {{"Axis", read.Axis}});
    } catch (const EAscomError& e) {
        // A device error is a failed read as an HTTP error is: only "not
        // implemented" says what the mount cannot do.
        if (e.ErrorNumber == kAlpacaNotImplemented) return read.Fallback;
        if (e.NoAnswer) throw;
        return std::nullopt;
    }
}

// Steps 4-6 of a connect: the driver made from ProgId, the ProgID stored,
// the connection asked for. What failed, or Opened.
enum class TAscomOpening
{
    Opened,
    NotCreated,
    NotConnected,
};
TAscomOpening OpenAscomTelescope(const std::string& progId, const TAlpacaTimeouts& timeouts,
                                 std::string& stored, std::unique_ptr<TAscomDriver>& driver)
{
    try {
        driver = std::make_unique<TAscomDriver>(TAscomDriver::Create(progId, timeouts));
    } catch (const EAscomError&) {
        return TAscomOpening::NotCreated;
    }
    stored = progId;
    try {
        driver->Put("Connected", {{"Connected", AlpacaBool(true)}});
        return TAscomOpening::Opened;
    } catch (const EAscomError& e) {
        // The mount may have taken the connection it did not answer; one it
        // turned down is left alone, whoever else holds it.
        if (e.Refused())
            driver.reset();
        else
            AscomAbandonConnect(driver);
    }
    return TAscomOpening::NotConnected;
}

// Asks the driver to disconnect (a failure changes nothing) and lets it go.
void CloseAscomTelescope(std::unique_ptr<TAscomDriver>& driver)
{
    if (!driver) return;
    AscomGuarded(nullptr, [&] { driver->Put("Connected", {{"Connected", AlpacaBool(false)}}); });
    driver.reset();
}

// Steps 1-3 of a connect: the stored ProgID, or the chooser's answer. Empty
// when the user cancelled; raises when the chooser cannot be made or fails.
std::string ChooseTelescopeProgId(bool useStored, const std::string& stored)
{
    if (useStored && stored.size() >= 3) return stored;
    return ChooseAscomDevice("Telescope", stored.size() >= 3 ? stored : std::string());
}

} // namespace

// A second TAscomTE on a connection of its own: the reads are the mount's
// own, and they never share a transfer with the window's calls.
class TAscomStatusReader final : public TMountStatusReader
{
public:
    explicit TAscomStatusReader(const TAscomTE& mount)
    {
        mount_.driver_ = std::make_unique<TAscomDriver>(mount.driver_->Address(), mount.Timeouts);
        mount_.capabilities_ = mount.capabilities_;
    }
    void SetStop(const std::atomic<bool>* stop) override { mount_.driver_->SetStop(stop); }
    int32_t AtPark() override { return mount_.AtPark(); }
    std::optional<bool> ReadSlewing() override { return mount_.ReadSlewing(); }
    bool ReadRaDec(double& ra, double& dec) override { return mount_.ReadRaDec(ra, dec); }
    bool ReadAltAz(double& az, double& alt) override { return mount_.ReadAltAz(az, alt); }
    int32_t ReadTracking() override { return mount_.ReadTracking(); }
    bool AtHome() override { return mount_.AtHome(); }
    bool WriteTracking(bool on) override { return mount_.WriteTracking(on); }
    std::optional<bool> CanKnown(uint8_t code) override { return mount_.CanKnown(code); }

private:
    TAscomTE mount_;
};

std::shared_ptr<TMountStatusReader> TAscomTE::StatusReader()
{
    if (!driver_) return nullptr;
    return std::make_shared<TAscomStatusReader>(*this);
}

TAscomDriver& TAscomTE::Driver()
{
    if (!driver_) throw EAscomError("Connected", "not connected");
    return *driver_;
}

void TAscomTE::ReadCapabilities()
{
    // Nine reads of up to a time-out each: they are asked five at a time,
    // each reader on a connection of its own, off the caller's thread, so a
    // slow device costs two answers' time and a silent one holds no window.
    // Five, not nine: a small device server may queue no more than five
    // connections, and one turned away waits a second to try again.
    static_assert(kCapabilityReads.size() == CapMembers);
    std::array<std::optional<bool>, CapMembers> values{};
    const TAlpacaAddress address = Driver().Address();
    const TAlpacaTimeouts timeouts = Timeouts;
    RunLongDeviceCall("Connecting ...", [&values, address, timeouts](const std::atomic<bool>& stop) {
        std::array<std::exception_ptr, kCapabilityReads.size()> failures;
        std::atomic<size_t> next{0};
        const auto readSome = [&values, &failures, &next, &stop, address, timeouts] {
            TAscomDriver driver(address, timeouts);
            driver.SetStop(&stop);
            for (size_t i = next++; i < kCapabilityReads.size(); i = next++) {
                const TCapabilityRead& read = kCapabilityReads[i];
                try {
                    values[i] = ReadCapabilityMember(driver, read);
                } catch (...) {
                    failures[i] = std::current_exception();
                }
            }
        };
        std::vector<std::thread> workers;
        for (size_t i = 0; i < kCapabilityReaders; ++i)
            workers.emplace_back(readSome);
        for (std::thread& worker : workers)
            worker.join();
        for (const std::exception_ptr& failure : failures)
            if (failure) std::rethrow_exception(failure);
    });
    capabilities_ = values;
}

std::optional<bool> TAscomTE::CapabilityKnown(TCapabilityMember member)
{
    std::optional<bool>& known = capabilities_[member];
    if (!known && driver_) {
        try {
            known = ReadCapabilityMember(*driver_, kCapabilityReads[member]);
        } catch (const EAscomError&) {
        }
    }
    return known;
}

bool TAscomTE::Capable(TCapabilityMember member)
{
    return CapabilityKnown(member).value_or(kCapabilityReads[member].Fallback);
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
    switch (OpenAscomTelescope(progId, Timeouts, stored, driver_)) {
    case TAscomOpening::Opened:
        break;
    case TAscomOpening::NotCreated:
        if (interactive) vcl::ShowErrorBox("ASCOM", "ASCOM telescope or driver not found.");
        AscomError("ASCOM telescope or driver not found");
        return false;
    case TAscomOpening::NotConnected:
        if (interactive) vcl::ShowErrorBox("ASCOM", "Cannot connect to telescope.");
        AscomError("ASCOM Cannot connect to telescope");
        return false;
    }
    commandReply_.clear();
    rate_ = 8.0;
    try {
        ReadCapabilities();
    } catch (const EAscomError&) {
        // Connected, then silent (or stopped by the user): it is not taken
        // as connected with guessed capabilities, and the device is told so,
        // or it would stay connected to nobody.
        AscomAbandonConnect(driver_);
        if (interactive) vcl::ShowErrorBox("ASCOM", "Cannot connect to telescope.");
        AscomError("ASCOM Cannot connect to telescope");
        return false;
    }
    return true;
}

void TAscomTE::Disconnect()
{
    CloseAscomTelescope(driver_);
}

bool TAscomTE::Can(uint8_t code)
{
    // A GOTO capability that cannot be read counts as the slew members'
    // default: yes. Every other one as no.
    return CanKnown(code).value_or(code == CanGoto);
}

std::optional<bool> TAscomTE::CanKnown(uint8_t code)
{
    double ra = 0.0;
    double dec = 0.0;
    switch (code) {
    case CanGoto: {
        const std::optional<bool> slew = CapabilityKnown(CapSlew);
        if (slew == true) return true;
        const std::optional<bool> slewAsync = CapabilityKnown(CapSlewAsync);
        if (slewAsync == true) return true;
        if (slew && slewAsync) return false;
        return std::nullopt;
    }
    case CanReadCoordinates:
        return ReadRaDec(ra, dec);
    case CanChooseSpeed:
    case CanMeridianFlip:
        return true;
    case CanSync:
        return CapabilityKnown(CapSync);
    case CanTracking:
        return CapabilityKnown(CapSetTracking);
    case CanPark:
        return CapabilityKnown(CapPark);
    case CanFindHome:
        return CapabilityKnown(CapFindHome);
    default:
        return false;
    }
}

void TAscomTE::SetGuideRate(int32_t kind)
{
    if (!CanMoveAxes() && !Capable(CapSetTracking)) return;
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
    const bool canMoveAxes = CanMoveAxes();
    const bool pulseAllowed = !(ms < 0 && canMoveAxes);
    MoveFailed = false;
    if ((rate_ < 10.0 || GuidePulse) && pulseAllowed && Capable(CapPulseGuide)) {
        try {
            SendAscomPulses(Driver(), raSign, decSign, ms < 0 ? 1000 : ms);
        } catch (const EAscomError&) {
            AscomError("ASCOM exception during PulseGuide()");
            MoveFailed = true;
        }
        GuidePulse = false;
        return;
    }
    GuidePulse = false;
    const double raRate = raSign * rate_;
    const double decRate = decSign * rate_;
    if (!canMoveAxes && !Capable(CapSetTracking)) {
        MoveFailed = true;
        return;
    }
    try {
        if (canMoveAxes) {
            Driver().Put("MoveAxis", {{"Axis", "0"}, {"Rate", AlpacaNumber(raRate / 3600.0)}});
            Driver().Put("MoveAxis", {{"Axis", "1"}, {"Rate", AlpacaNumber(decRate / 3600.0)}});
        } else {
            Driver().Put("RightAscensionRate", {{"RightAscensionRate", AlpacaNumber(raRate / 15.0)}});
            Driver().Put("DeclinationRate", {{"DeclinationRate", AlpacaNumber(decRate)}});
        }
    } catch (const EAscomError&) {
        MoveFailed = true;
    }
    if (ms >= 0) {
        DriverWait(ms);
        StopAll();
    }
}

void TAscomTE::StopAll()
{
    try {
        if (CanMoveAxes()) {
            Driver().Put("MoveAxis", {{"Axis", "0"}, {"Rate", "0"}});
            Driver().Put("MoveAxis", {{"Axis", "1"}, {"Rate", "0"}});
        } else if (Capable(CapSetTracking)) {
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
        // A position the sky cannot have is a failed read, not a place to
        // compare slews with.
        if (!(r >= 0.0 && r < 24.0) || !(std::fabs(d) <= 90.0)) {
            AscomError("ASCOM coordinates out of range");
            return false;
        }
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
    if (!CanSlewAny()) return false;
    // A driver that refuses the target properties takes the coordinates
    // with the slew; a mount that did not answer is not asked again.
    try {
        Driver().Put("TargetRightAscension", {{"TargetRightAscension", AlpacaNumber(ra)}});
        Driver().Put("TargetDeclination", {{"TargetDeclination", AlpacaNumber(dec)}});
    } catch (const EAscomError& e) {
        if (!e.DeviceAnswered) {
            AscomError("ASCOM exception at SlewToTarget()");
            return false;
        }
        return AscomGuarded("ASCOM exception at SlewToCoordinates()", [&] {
            Driver().Put("SlewToCoordinates",
                         {{"RightAscension", AlpacaNumber(ra)}, {"Declination", AlpacaNumber(dec)}});
        });
    }
    const bool slewAsync = Capable(CapSlewAsync);
    return AscomGuarded("ASCOM exception at SlewToTarget()",
                        [&] { Driver().Put(slewAsync ? "SlewToTargetAsync" : "SlewToTarget"); });
}

bool TAscomTE::GotoAltAz(double az, double alt)
{
    if (!CanSlewAny()) return false;
    // A device that does not answer cannot slew either: no call raises.
    bool canAltAz = false;
    if (!AscomGuarded(nullptr,
                      [&] { canAltAz = ReadAscomCapability(Driver(), "CanSlewAltAzAsync", false); }) ||
        !canAltAz)
        return false;
    return AscomGuarded(nullptr, [&] {
        Driver().Put("SlewToAltAzAsync", {{"Azimuth", AlpacaNumber(az)}, {"Altitude", AlpacaNumber(alt)}});
    });
}

bool TAscomTE::IsSlewing()
{
    return ReadSlewing().value_or(false);
}

std::optional<bool> TAscomTE::ReadSlewing()
{
    bool slewing = false;
    if (CanSlewAny() &&
        !AscomGuarded("ASCOM exception during IsSlewing()", [&] { slewing = Driver().GetBool("Slewing"); }))
        return std::nullopt;
    return slewing;
}

void TAscomTE::SyncToTarget()
{
    if (Capable(CapSync))
        AscomGuarded("ASCOM exception during SyncToTarget()", [&] { Driver().Put("SyncToTarget"); });
}

bool TAscomTE::Sync(double ra, double dec)
{
    if (!Capable(CapSync)) return false;
    return AscomGuarded("ASCOM exception during SyncTo()", [&] {
        Driver().Put("SyncToCoordinates",
                     {{"RightAscension", AlpacaNumber(ra)}, {"Declination", AlpacaNumber(dec)}});
    });
}

void TAscomTE::AbortSlew()
{
    if (CanSlewAny()) AscomGuarded("ASCOM exception during AbortSlew()", [&] { Driver().Put("AbortSlew"); });
}

void TAscomTE::CommandSend(const std::string& text)
{
    AscomGuarded("ASCOM exception during CommandString()", [&] {
        commandReply_ = Driver().PutText("CommandString", {{"Command", text}, {"Raw", AlpacaBool(true)}});
    });
}

bool TAscomTE::Park()
{
    return Capable(CapPark) && AscomGuarded("ASCOM exception during Park()", [&] { Driver().Put("Park"); });
}

bool TAscomTE::Unpark()
{
    return Capable(CapPark) &&
           AscomGuarded("ASCOM exception during UnPark()", [&] { Driver().Put("Unpark"); });
}

int32_t TAscomTE::AtPark()
{
    bool parked = false;
    if (!AscomGuarded("ASCOM exception setting AtPark()", [&] { parked = Driver().GetBool("AtPark"); }))
        return -1;
    return parked ? 1 : 0;
}

bool TAscomTE::FindHome()
{
    return Capable(CapFindHome) &&
           AscomGuarded("ASCOM exception during FindHome()", [&] { Driver().Put("FindHome"); });
}

bool TAscomTE::AtHome()
{
    bool home = false;
    AscomGuarded("ASCOM exception setting AtHome()", [&] { home = Driver().GetBool("AtHome"); });
    return home;
}

bool TAscomTE::WriteTracking(bool on)
{
    if (!Capable(CapSetTracking)) return false;
    return AscomGuarded(on ? "ASCOM exception setting Tracking()" : "ASCOM exception resetting Tracking()",
                        [&] {
                            Driver().Put("Tracking", {{"Tracking", AlpacaBool(on)}});
                        });
}

void TAscomTE::TrackingOff()
{
    WriteTracking(false);
}

void TAscomTE::TrackingOn()
{
    WriteTracking(true);
}

int32_t TAscomTE::ReadTracking()
{
    bool tracking = false;
    if (!AscomGuarded("ASCOM exception reading Tracking()", [&] { tracking = Driver().GetBool("Tracking"); }))
        return -1;
    return tracking ? 1 : 0;
}

void TAscomTE::SetupDialog()
{
    if (driver_) vcl::UiServices().OpenUrl(driver_->SetupUrl());
}

int32_t TAscomTE::ReadSideOfPier()
{
    int32_t side = -1;
    AscomGuarded("ASCOM exception reading SideOfPier()", [&] { side = Driver().GetInt("SideOfPier"); });
    return side;
}

bool TAscomTE::SetSideOfPier(int32_t side)
{
    return AscomGuarded("ASCOM exception setting SideOfPier()", [&] {
        Driver().Put("SideOfPier", {{"SideOfPier", AlpacaNumber(side)}});
    });
}

double TAscomTE::MountUtcJD()
{
    std::string text;
    double dateTime = 0.0;
    if (AscomGuarded(nullptr, [&] { text = Driver().GetText("UTCDate"); }) &&
        ParseAlpacaUtcDate(text, dateTime))
        return DateTimeToJulian(dateTime);
    return NowUTCJulian();
}

bool TAscomTE::SetRaRate(double rate)
{
    return AscomGuarded(nullptr, [&] {
        Driver().Put("RightAscensionRate", {{"RightAscensionRate", AlpacaNumber(rate)}});
    });
}

bool TAscomTE::SetDecRate(double rate)
{
    return AscomGuarded(nullptr, [&] {
        Driver().Put("DeclinationRate", {{"DeclinationRate", AlpacaNumber(rate)}});
    });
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
    switch (OpenAscomTelescope(progId, Timeouts, stored, driver_)) {
    case TAscomOpening::Opened:
        break;
    case TAscomOpening::NotCreated:
        if (interactive) vcl::ShowErrorBox("ASCOM", "ASCOM telescope not found.");
        return false;
    case TAscomOpening::NotConnected:
        if (interactive) vcl::ShowErrorBox("ASCOM", "Telescope not recognized.");
        return false;
    }
    commandReply_.clear();
    // A device that answered the connect and then went silent must not hold
    // the windows: the read runs behind the long-call wait, as the connect.
    bool canPulse = false;
    bool answered = true;
    const TAlpacaAddress address = driver_->Address();
    const TAlpacaTimeouts timeouts = Timeouts;
    RunLongDeviceCall("Connecting ...",
                      [&canPulse, &answered, address, timeouts](const std::atomic<bool>& stop) {
                          TAscomDriver driver(address, timeouts);
                          driver.SetStop(&stop);
                          try {
                              canPulse = driver.GetBool("CanPulseGuide");
                          } catch (const EAscomError& e) {
                              answered = !e.NoAnswer;
                          }
                      });
    if (!canPulse) {
        // Whatever the box answered (false, an error, a reply that cannot
        // be read), it is there to hear the disconnect. One gone silent
        // after the connect is told once, briefly, as any connect given up.
        if (answered)
            Disconnect();
        else
            AscomAbandonConnect(driver_);
        if (interactive) vcl::ShowErrorBox("ASCOM", "PulseGuide not supported.");
        return false;
    }
    return true;
}

void TAscomRelayTE::Disconnect()
{
    CloseAscomTelescope(driver_);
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
