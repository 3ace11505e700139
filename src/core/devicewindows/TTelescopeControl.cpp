/*
 * Connects a main mount driver and, unless one driver serves both, a guide driver, then follows
 * slews and parking and passes commands to the mount. Connect hands the drivers to the object once
 * both are open; StatusTimer then moves SlewState from commanded through moving and an optional
 * settling pause to finished and idle. Questions go to the mount directly or, when the driver gave
 * a status reader, through a worker, and both ways end in TakeStatus. The connection_ number
 * changes at connect and when the drivers are freed, so an answer that arrives late from an
 * earlier connection is dropped. Positions read by the timer and by ReadRaDec share one cache, and
 * the last known one also sets how long a slew may take.
 */
#include "devicewindows/TTelescopeControl.h"

#include "base/TimeUTC.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"
#include "devices/AscomDriver.h"
#include "devices/DeviceLog.h"
#include "devices/TACamera.h"
#include "devices/TGotoTE.h"
#include "devices/TTelescope.h"
#include "devicewindows/ScriptEvents.h"
#include "platform/Clock.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

// Least time between two status passes; the timer itself may fire more often than this.
constexpr uint32_t kStatusThrottleMs = 500;
// A position younger than this is handed out by ReadRaDec without asking the mount again.
constexpr uint32_t kReadCacheMs = 500;
// A slew whose state the mount has not told for this long has failed: a
// silent mount is not a mount that still slews.
constexpr uint32_t kSlewSilenceMs = 20000;
// A slew that has not ended in a minute plus 3 s a degree of its way (a
// third of a degree a second, slower than any GOTO mount) has failed: a
// mount that says it slews for ever, or that a position check never finds
// at its target, does not hold a waiting script for ever.
constexpr uint32_t kSlewBaseMs = 60000;
constexpr uint32_t kSlewMsPerDegree = 3000;
constexpr char kSlewSilentLine[] = "Telescope not responding: the slew's end is unknown";
constexpr char kSlewTooLongLine[] = "Telescope slew time-out: the mount has not arrived";
constexpr char kSlewStoppedShortLine[] = "Telescope stopped before the target";
constexpr uint32_t kReadRetryMs = 200;
constexpr auto kNoRetryAfter = std::chrono::milliseconds(1000);
constexpr char kCaptionIdle[] = "Telescope control";
constexpr char kNoCameraText[] = "Camera not connected.\rConnection is required for autoguide relays.";
constexpr char kNoGuiderText[] = "Guider not connected.\rConnection is required for autoguide relays.";

// Ticks are 32 bits wide and wrap round, so ages are taken as the unsigned difference now - then,
// which stays right across the wrap.
uint32_t TelescopeNow()
{
    return platform::TickCount();
}

bool CameraReady(const TACamera* camera)
{
    return camera != nullptr && camera->CameraOK();
}

// The relay box text of a camera-relay protocol whose driver did not connect.
void ShowRelayFailure(bool cameraRelay, bool guiderRelay)
{
    if (cameraRelay) vcl::ShowErrorBox("Telescope", "Camera autoguide relays not found.");
    if (guiderRelay) vcl::ShowErrorBox("Telescope", "Guider autoguide relays not found.");
}

// Side 0 is east and every other value reads as west, so a caller must sort out -1 (not known)
// beforehand.
const char* SideName(int32_t side)
{
    return side == 0 ? "East" : "West";
}

} // namespace

TTelescopeControl::TTelescopeControl() = default;

// Gives the gap between two ticks whichever is the later, also across the wrap: 5 and 0xFFFFFFFB
// are 10 apart in both orders. The difference is widened before it is negated because the lowest
// 32-bit value has no positive counterpart in 32 bits.
uint32_t TTelescopeControl::TickDistance(uint32_t a, uint32_t b)
{
    const int32_t d = static_cast<int32_t>(a - b);
    return d < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(d)) : static_cast<uint32_t>(d);
}

TTelescopeControl::~TTelescopeControl() = default;

// For these entries of the main list CollapseSamePort ignores the port number, so two equal
// numbers do not make the guide driver share the main one.
bool TTelescopeControl::MainProtocolWithoutPort(int32_t index)
{
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 6:
    case 12:
    case 13:
    case 18:
        return true;
    default:
        return false;
    }
}

// These indexes count in the guide list, which is numbered apart from the main list: the camera
// relay is 0 there and 1 here. The two switches cannot be merged.
bool TTelescopeControl::GuideProtocolWithoutPort(int32_t index)
{
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 8:
    case 10:
    case 13:
    case 15:
        return true;
    default:
        return false;
    }
}

void TTelescopeControl::Caption(const std::string& text)
{
    if (OnCaption) OnCaption(text);
}

// Turns the guide choice into "same as main" when both lists name the same protocol on the same
// port, so that Connect opens the port once and shares the driver. The names are compared, without
// regard to case, because the same protocol can have different indexes in the two lists. An index
// outside its list leaves the choice alone.
void TTelescopeControl::CollapseSamePort()
{
    const auto& mains = MainProtocols();
    const auto& guides = GuideProtocols();
    if (ProtocolA < 0 || ProtocolA >= static_cast<int32_t>(mains.size()) || ProtocolB < 0 ||
        ProtocolB >= static_cast<int32_t>(guides.size()))
        return;
    if (PortA != PortB || MainProtocolWithoutPort(ProtocolA)) return;
    if (LowerCaseAscii(mains[static_cast<size_t>(ProtocolA)].Text) ==
        LowerCaseAscii(guides[static_cast<size_t>(ProtocolB)].Text))
        ProtocolB = GuideProtocolSameAsMain;
}

// Returns true at once when already connected. Both drivers are held in locals until both have
// connected, so a failure on the way leaves the driver members untouched. The chosen protocols and
// ports go into the options before anything is tried and therefore stay there after a failure.
bool TTelescopeControl::Connect(bool fromUser, bool ctrlHeld)
{
    if (IsConnected()) return true;
    CollapseSamePort();
    LastDecPulse = 0;
    CaptionCountdown = 0;
    StarLostRA = false;
    StarLostDec = false;
    TTelescopeOptions& options = GlobalOptions.Telescope;
    options.ProtocolA = ProtocolA;
    options.ProtocolB = ProtocolB;
    options.PortA = PortA;
    options.PortB = PortB;
    options.CGEModel = CGEModel;
    options.AscomChooser = AscomChooser;

    // The camera check is made for a connect by the user without Ctrl; a scripted or automatic
    // connect goes straight to the driver, whose own failure is then reported below.
    if (fromUser && !ctrlHeld) {
        if ((ProtocolA == 0 || ProtocolB == 1) && !CameraReady(Cameras.Camera)) {
            vcl::ShowErrorBox("Telescope", kNoCameraText);
            return false;
        }
        if ((ProtocolA == 1 || ProtocolB == 2) && !CameraReady(Cameras.Guider)) {
            vcl::ShowErrorBox("Telescope", kNoGuiderText);
            return false;
        }
    }

    // The custom relay choice gives no main driver, so it ends in the same message as an index
    // that yields none.
    std::unique_ptr<TTelescope> main =
        ProtocolA == MainProtocolCustomRelay ? nullptr : CreateMainDriver(ProtocolA, Cameras);
    if (!main) {
        vcl::ShowErrorBox("Telescope", "Driver not found");
        return false;
    }
    main->UseChooser = AscomChooser;
    // PortA counts from 0 and the driver is given a number counted from 1: index 2 is passed as 3.
    // The guide port below is treated the same way.
    if (!main->Connect(PortA + 1, fromUser, Star2000)) {
        ShowRelayFailure(ProtocolA == 0, ProtocolA == 1);
        LogWrite(LogTelescope, "Main connection failed", true);
        return false;
    }

    // With a shared driver no second object is made and GuideDriver later points to the main one.
    // Two simulators are shared as well, even when the guide choice does not say "same as main".
    const bool shared = ProtocolB == GuideProtocolSameAsMain ||
                        (ProtocolB == GuideProtocolSimulator && ProtocolA == MainProtocolSimulator);
    std::unique_ptr<TTelescope> guide;
    if (!shared) {
        guide = CreateGuideDriver(ProtocolB, Cameras);
        const bool visible = IsVisible && IsVisible();
        if (!guide || !guide->Connect(PortB + 1, visible, Star2000)) {
            if (guide)
                ShowRelayFailure(ProtocolB == 1, ProtocolB == 2);
            else
                vcl::ShowErrorBox("Telescope", "Driver not found");
            // The main driver is already open at this point and has to be closed again, since no
            // member refers to it yet and Disconnect could not reach it.
            guide.reset();
            main->Disconnect();
            LogWrite(LogTelescope, "Guide connection failed", true);
            return false;
        }
    }

    // The unique pointers own the drivers, while MainDriver and GuideDriver merely point at them.
    // Equal pointers mean a shared driver, which Disconnect relies on to avoid closing it twice.
    mainOwned_ = std::move(main);
    guideOwned_ = std::move(guide);
    MainDriver = mainOwned_.get();
    GuideDriver = guideOwned_ ? guideOwned_.get() : MainDriver;
    ++connection_;
    statusReader_ = MainDriver->StatusReader();
    // A mount with a reader of its own is asked its coordinates and the
    // capabilities it could not tell yet off this thread (the device window
    // shows it), and the coordinates are shown. The capabilities count only
    // once all are asked: the status timer, which runs meanwhile, asks
    // nothing of the mount till then.
    double ra = 0.0, dec = 0.0;
    bool positionRead = false;
    // Indexed by capability code; an empty entry means the mount could not tell, which is kept
    // apart from a plain no.
    std::array<std::optional<bool>, 10> known{};
    if (statusReader_) {
        // The job writes into locals of this function by reference, so the call must not return
        // before the job has ended. The reader's stop pointer is cleared at the end because the
        // flag belongs to the call and not to the reader.
        RunLongDeviceCall("Connecting ...", [reader = statusReader_, &ra, &dec, &positionRead,
                                             &known](const std::atomic<bool>& stop) {
            reader->SetStop(&stop);
            positionRead = reader->ReadRaDec(ra, dec);
            for (size_t code = 0; code < known.size(); ++code)
                if (code != CanReadCoordinates) known[code] = reader->CanKnown(static_cast<uint8_t>(code));
            reader->SetStop(nullptr);
        });
        // The windows ran meanwhile and may have disconnected it.
        if (!IsConnected()) return false;
        // A position that was read proves the capability. A failed read leaves the entry empty, so
        // it counts as unknown and the status passes go on trying.
        if (positionRead) known[CanReadCoordinates] = true;
    } else {
        for (size_t code = 0; code < known.size(); ++code)
            known[code] = MainDriver->CanKnown(static_cast<uint8_t>(code));
    }
    // Splits three answers over two arrays: yes becomes (can, known), no becomes (cannot, known),
    // and an empty entry becomes (cannot, unknown). CapabilityAnswered settles the last kind
    // later.
    for (size_t code = 0; code < known.size(); ++code) {
        capabilities_[code] = known[code].value_or(false);
        unknown_[code] = !known[code];
    }
    AOPresent = MainDriver->Can(CanActiveOptics) || GuideDriver->Can(CanActiveOptics);
    SlewState = SlewIdle;
    MerState = 0;
    ParkPending = false;
    CentrePending = false;
    ReadTick = 0;
    positionCached_ = false;
    positionKnown_ = false;
    // A negative right ascension stands for "no GOTO yet"; StatusTimer then allows time for half
    // the sky.
    LastGotoRA = -1.0;
    LastGotoName.clear();
    ArrivalOn = false;
    BumpCalibrating = false;
    if (OnConnectionChanged) OnConnectionChanged();
    LogWrite(LogTelescope, "Connected", false);
    // The position shows from the start, not only once a slew is followed.
    // It is not kept as the cached position, so the first one asked for
    // still comes from the mount; but a slew starts from it, and is given
    // the time its way takes.
    if (!statusReader_) positionRead = Capability(CanReadCoordinates) && MainDriver->ReadRaDec(ra, dec);
    if (positionRead) {
        CachedRA = ra;
        CachedDec = dec;
        positionKnown_ = true;
        if (OnPosition) OnPosition();
        // Right ascension is kept in hours and the atlas is given degrees: 2 h becomes 30.
        ShowOnAtlas(ra * 15.0, dec, false);
    }
    return true;
}

// The polls are dropped and the connection number is raised before the drivers go, so that no
// pending answer is applied to a mount that is gone. The raw pointers are cleared before their
// owners, so they never point at a destroyed driver. A running job holds its own copy of the
// reader, and the resets here give up just this object's hold.
void TTelescopeControl::FreeDrivers()
{
    statusPoll_.Drop();
    trackPoll_.Drop();
    trackReader_.reset();
    trackWrite_.Drop();
    trackWriter_.reset();
    altAzRead_ = false;
    statusReader_.reset();
    ++connection_;
    MainDriver = nullptr;
    GuideDriver = nullptr;
    guideOwned_.reset();
    mainOwned_.reset();
    capabilities_.fill(false);
    unknown_.fill(false);
    AOPresent = false;
}

// Settles a capability that was unknown at connect. Once settled it is not changed here, so
// callers may report the same success after every read without setting off the callback again. The
// arrays are updated before the callback, which therefore sees the new answer.
void TTelescopeControl::CapabilityAnswered(int32_t code, bool can)
{
    if (!CapabilityUnknown(code)) return;
    unknown_[static_cast<size_t>(code)] = false;
    capabilities_[static_cast<size_t>(code)] = can;
    if (OnConnectionChanged) OnConnectionChanged();
}

// The drivers are told to disconnect while the pointers are still valid, then freed. The callback
// comes after the state is reset, so a listener that looks back at this object finds it idle and
// without a position.
void TTelescopeControl::Disconnect()
{
    if (MainDriver) MainDriver->Disconnect();
    if (GuideDriver && GuideDriver != MainDriver) GuideDriver->Disconnect();
    FreeDrivers();
    SlewState = SlewIdle;
    ScriptMoveRunning = false;
    ParkPending = false;
    positionCached_ = false;
    positionKnown_ = false;
    LastGotoRA = -1.0;
    LastGotoName.clear();
    Caption(kCaptionIdle);
    if (OnConnectionChanged) OnConnectionChanged();
    LogWrite(LogTelescope, "Disconnected", false);
}

bool TTelescopeControl::ConnectIfDisconnected()
{
    if (IsConnected()) return true;
    return Connect(false, false);
}

void TTelescopeControl::DisconnectIfConnected()
{
    if (IsConnected()) Disconnect();
}

// Relay protocols work through a camera, so they cannot outlive it. The whole connection is closed
// even when just the guide side uses relays. ProtocolB is looked at when there is a separate guide
// driver.
void TTelescopeControl::DisconnectCameraRelays()
{
    if (!IsConnected()) return;
    const bool relays =
        ProtocolA == 0 || ProtocolA == 1 || (!GuideIsMain() && (ProtocolB == 1 || ProtocolB == 2));
    if (relays) Disconnect();
}

// An unknown capability answers false here, as does a code out of range or a missing mount. Code
// that would rather try than refuse must test CapabilityUnknown too, as Park does.
bool TTelescopeControl::Capability(int32_t code) const
{
    return IsConnected() && code >= 0 && code < static_cast<int32_t>(capabilities_.size()) &&
           capabilities_[static_cast<size_t>(code)];
}

bool TTelescopeControl::CapabilityUnknown(int32_t code) const
{
    return IsConnected() && code >= 0 && code < static_cast<int32_t>(unknown_.size()) &&
           unknown_[static_cast<size_t>(code)];
}

// When connected the type of the live driver decides, whatever ProtocolA says by then; otherwise
// the chosen index does.
bool TTelescopeControl::IsLX200Protocol() const
{
    if (IsConnected()) return dynamic_cast<const TGotoTE*>(MainDriver) != nullptr;
    return ProtocolA >= 3 && ProtocolA <= 5;
}

// Ends a slew that arrived. SlewState goes back to idle before the script event and
// CenterSlewEnded, so that a new slew begun from there would not be overwritten.
void TTelescopeControl::EndSlew()
{
    Caption(kCaptionIdle);
    SlewState = SlewIdle;
    ArrivalOn = false;
    GlobalOptions.Sound.PlayEvent(2);
    PostScriptEvent(seTelescopeStopped);
    CenterSlewEnded();
}

// Ends a slew that failed: the same clean-up as EndSlew, but with an error in the log and the
// "lost" event for scripts in place of the sound and the "stopped" event.
void TTelescopeControl::FailSlew(const char* logLine)
{
    LogWrite(LogTelescope, logLine, true);
    Caption(kCaptionIdle);
    SlewState = SlewIdle;
    ArrivalOn = false;
    PostScriptEvent(seTelescopeLost);
    CenterSlewEnded();
}

// Applies the two limits of a moving slew: time since the mount last gave news, and time since the
// slew began. Returns true when it has just failed the slew, and the caller must then not go on
// treating it as running.
bool TTelescopeControl::SlewSilent(uint32_t now)
{
    if (SlewState != SlewMoving) return false;
    if (now - SlewNewsTick > kSlewSilenceMs) {
        FailSlew(kSlewSilentLine);
        return true;
    }
    if (now - SlewStartTick > SlewTimeoutMs) {
        FailSlew(kSlewTooLongLine);
        return true;
    }
    return false;
}

// One tick of the timer. Caption countdown and park question run on every tick that gets that far,
// while slew state, position and open capabilities wait for a pass that is due. At most one job is
// under way, and it works on a copy of what was asked.
void TTelescopeControl::StatusTimer()
{
    if (OnGotoAltAz && IsVisible && IsVisible() && IsGotoPageActive && IsGotoPageActive()) OnGotoAltAz();
    // The countdown is in timer ticks, not milliseconds: a value of 2 restores the idle caption on
    // the second tick.
    if (CaptionCountdown > 0 && --CaptionCountdown == 0) Caption(kCaptionIdle);
    if (!IsConnected()) ParkPending = false;
    // A mount that may GOTO is followed; one that cannot is only asked again
    // what it could not tell at connect.
    const bool gotoMount = Capability(CanGoto) || CapabilityUnknown(CanGoto);
    bool askAgain = false;
    // Coordinates are left out because a successful position read answers that question by itself.
    for (int32_t code = 0; code < static_cast<int32_t>(unknown_.size()); ++code)
        askAgain = askAgain || (code != CanReadCoordinates && CapabilityUnknown(code));
    if (!gotoMount && !askAgain) return;
    if (statusPoll_.Busy()) {
        // The mount has not answered the last pass yet: nothing more is
        // asked of it, but a slew it has said nothing about for too long
        // still fails.
        SlewSilent(TelescopeNow());
        return;
    }
    TStatusAsk ask;
    ask.Park = ParkPending && gotoMount;
    // The window shows where the mount points whenever it is on screen; out
    // of sight the mount is asked only while a slew is followed.
    const bool visible = IsVisible && IsVisible();
    const uint32_t now = TelescopeNow();
    // Unsigned subtraction, so the test also holds when the tick count has wrapped.
    const bool passDue = (SlewState != SlewIdle || visible) && now - StatusTick >= kStatusThrottleMs;
    bool capabilitiesAsked = false;
    if (passDue) {
        StatusTick = now;
        for (int32_t code = 0; code < static_cast<int32_t>(unknown_.size()); ++code) {
            const bool again = code != CanReadCoordinates && CapabilityUnknown(code);
            ask.Capabilities[static_cast<size_t>(code)] = again;
            capabilitiesAsked = capabilitiesAsked || again;
        }
    }
    if (passDue && gotoMount) {
        // The settling pause is set in seconds: 3 gives 3000 ms. When it has run out the state
        // becomes finished and the switch below ends the slew in the same pass.
        const int32_t settleMs = GlobalOptions.Telescope.SettlePause * 1000;
        if (SlewState == SlewSettling && static_cast<int64_t>(now - SettleTick) > settleMs)
            SlewState = SlewFinished;
        switch (SlewState) {
        // The first pass after a command just starts the clocks; the mount is asked whether it
        // slews from the next pass on. Asked at once, a mount that had not started yet could be
        // taken for one that has arrived.
        case SlewCommanded: {
            SlewState = SlewMoving;
            SlewNewsTick = now;
            SlewStartTick = now;
            // The way from the last known position to the GOTO's target;
            // half the sky when either is unknown.
            double way = 180.0;
            if (positionKnown_ && LastGotoRA >= 0.0)
                way = AngularSeparationMax(CachedRA, LastGotoRA, CachedDec, LastGotoDec);
            // The way is rounded up to whole degrees: 40.2 counts as 41 and allows 60000 + 41 *
            // 3000 = 183000 ms. The unknown way of 180 degrees allows ten minutes.
            SlewTimeoutMs = kSlewBaseMs + static_cast<uint32_t>(std::ceil(way)) * kSlewMsPerDegree;
            break;
        }
        case SlewMoving:
            // Asked with a position check too: a mount that stopped short
            // of the target has ended its slew there.
            ask.Slewing = true;
            break;
        case SlewFinished:
            EndSlew();
            break;
        default:
            break;
        }
        ask.Position = Capability(CanReadCoordinates) || CapabilityUnknown(CanReadCoordinates);
        // The position labels show the mount's own azimuth and altitude
        // when asked to, on the Move page.
        ask.AltAz = ask.Position && statusReader_ && GlobalOptions.Telescope.ReadAziAlt && IsMovePageActive &&
                    IsMovePageActive();
    }
    // With nothing to ask, no answer will come to check the time limits, so they are checked here.
    if (!ask.Park && !ask.Slewing && !ask.Position && !capabilitiesAsked) {
        SlewSilent(now);
        return;
    }
    if (!statusReader_) {
        TakeStatus(ask, ReadStatus(ask));
        return;
    }
    // Shared by the worker, which fills it, and by the closing step, which reads it, so it lives
    // as long as either needs it.
    auto answer = std::make_shared<TStatusAnswer>();
    const uint32_t connection = connection_;
    statusPoll_.Start(
        [reader = statusReader_, ask, answer](const std::atomic<bool>& stop) {
            reader->SetStop(&stop);
            if (ask.Park) answer->Parked = reader->AtPark();
            if (ask.Slewing) answer->Slewing = reader->ReadSlewing();
            if (ask.Position) answer->PositionRead = reader->ReadRaDec(answer->Ra, answer->Dec);
            if (ask.AltAz) answer->AltAzRead = reader->ReadAltAz(answer->Az, answer->Alt);
            for (size_t code = 0; code < ask.Capabilities.size(); ++code)
                if (ask.Capabilities[code])
                    answer->Capabilities[code] = reader->CanKnown(static_cast<uint8_t>(code));
            reader->SetStop(nullptr);
        },
        [this, ask, answer, connection] {
            // A disconnect, or a disconnect followed by a new connect, changes the number;
            // comparing it keeps an old mount's answer from the new one.
            if (connection == connection_ && IsConnected()) TakeStatus(ask, *answer);
        });
}

// Asks the questions on the calling thread, for a driver without a status reader. Azimuth and
// altitude are absent because StatusTimer requests them only when there is a reader.
TTelescopeControl::TStatusAnswer TTelescopeControl::ReadStatus(const TStatusAsk& ask)
{
    TStatusAnswer answer;
    if (ask.Park) answer.Parked = MainDriver->AtPark();
    if (ask.Slewing) answer.Slewing = MainDriver->ReadSlewing();
    if (ask.Position) answer.PositionRead = MainDriver->ReadRaDec(answer.Ra, answer.Dec);
    for (size_t code = 0; code < ask.Capabilities.size(); ++code)
        if (ask.Capabilities[code])
            answer.Capabilities[code] = MainDriver->CanKnown(static_cast<uint8_t>(code));
    return answer;
}

// Applies the answers of a pass. With a worker, time has gone by since the questions were put, so
// ParkPending and SlewState are tested again along with what was asked: a slew that ended
// meanwhile must not be ended twice.
void TTelescopeControl::TakeStatus(const TStatusAsk& ask, const TStatusAnswer& answer)
{
    const uint32_t now = TelescopeNow();
    for (size_t code = 0; code < answer.Capabilities.size(); ++code)
        if (answer.Capabilities[code])
            CapabilityAnswered(static_cast<int32_t>(code), *answer.Capabilities[code]);
    // 0 means not parked yet and keeps the question open for the next tick. -1 means the mount
    // cannot tell, which ends the waiting as well, with its own caption.
    if (ask.Park && ParkPending && answer.Parked != 0) {
        Caption(answer.Parked == -1 ? "Parked status unknown" : kCaptionIdle);
        ParkPending = false;
    }
    if (ask.Slewing && SlewState == SlewMoving && answer.Slewing == true) SlewNewsTick = now;
    // Without a position check the mount's own word ends the slew. With one, the position further
    // down decides.
    if (ask.Slewing && SlewState == SlewMoving && !ArrivalOn) {
        if (answer.Slewing == false) {
            if (GlobalOptions.Telescope.SettlePause > 0) {
                SlewState = SlewSettling;
                SettleTick = now;
                Caption("Pause ...");
            } else {
                SlewState = SlewFinished;
            }
        }
    }
    // Checked after the slewing answer was taken in, so that news brought by this very answer
    // still counts.
    if (SlewSilent(now) || !ask.Position) return;
    // The next pass is timed from the answer and not from the question, which leaves a slow mount
    // a full pause between passes.
    StatusTick = ReadTick = TelescopeNow();
    if (ask.AltAz) {
        altAzRead_ = answer.AltAzRead;
        readAz_ = answer.Az;
        readAlt_ = answer.Alt;
    }
    if (!answer.PositionRead) return;
    CapabilityAnswered(CanReadCoordinates, true);
    const double ra = answer.Ra;
    const double dec = answer.Dec;
    // Any position read is news from the mount. Within the tolerance the slew is finished and the
    // next due pass ends it; a mount that says it stands still outside the tolerance has stopped
    // short.
    if (SlewState == SlewMoving && ArrivalOn) {
        SlewNewsTick = now;
        if (AngularSeparationMax(ra, ArrivalRA, dec, ArrivalDec) <= ArrivalTolerance) {
            ArrivalOn = false;
            SlewState = SlewFinished;
        } else if (ask.Slewing && answer.Slewing == false) {
            FailSlew(kSlewStoppedShortLine);
        }
    }
    CachedRA = ra;
    CachedDec = dec;
    positionCached_ = true;
    positionKnown_ = true;
    if (OnPosition) OnPosition();
    ShowOnAtlas(ra * 15.0, dec, false);
}

// Gives right ascension in hours and declination in degrees, from the cache when it is fresh. This
// read runs on the calling thread and can take as long as the mount does. On failure false is
// returned and both outputs hold -1, which is itself a possible declination, so the return value
// must be tested.
bool TTelescopeControl::ReadRaDec(double& ra, double& dec)
{
    ra = -1.0;
    dec = -1.0;
    if (!Capability(CanReadCoordinates) && !CapabilityUnknown(CanReadCoordinates)) return false;
    // The flag is needed beside the tick: ReadTick alone cannot tell a fresh position from none at
    // all after a connect.
    if (positionCached_ && TickDistance(TelescopeNow(), ReadTick) < kReadCacheMs) {
        ra = CachedRA;
        dec = CachedDec;
        return true;
    }
    double r = 0.0, d = 0.0;
    const auto started = std::chrono::steady_clock::now();
    if (!MainDriver->ReadRaDec(r, d)) {
        // A read refused at once is tried again; one that waited for an
        // answer that never came is not, or a silent mount would cost two
        // time-outs.
        if (std::chrono::steady_clock::now() - started >= kNoRetryAfter) return false;
        platform::SleepMs(kReadRetryMs);
        // The pause lets messages run elsewhere; the mount may be gone.
        if (!IsConnected() || !MainDriver->ReadRaDec(r, d)) return false;
    }
    // A successful read settles the capability if the mount could not tell it at connect.
    CapabilityAnswered(CanReadCoordinates, true);
    ReadTick = TelescopeNow();
    CachedRA = ra = r;
    CachedDec = dec = d;
    positionCached_ = true;
    positionKnown_ = true;
    if (OnPosition) OnPosition();
    ShowOnAtlas(r * 15.0, d, false);
    return true;
}

// Converts only when the mount is set to work in coordinates of the current date; otherwise the
// position is returned as read. The precession works in degrees and in place, hence the change
// from hours and back: 6 h goes in as 90.
bool TTelescopeControl::ReadRaDecJ2000(double& ra, double& dec)
{
    if (!ReadRaDec(ra, dec)) return false;
    if (GlobalOptions.Telescope.GotoJNow) {
        double raDeg = ra * 15.0;
        PrecessToJ2000(NowUTCJulian(), raDeg, dec);
        ra = raDeg / 15.0;
    }
    return true;
}

// Arms the position check used by TakeStatus. A negative right ascension turns it off, and the
// mount's own slewing answer then decides when the slew ends.
void TTelescopeControl::SetGotoTarget(double raHours, double dec, double tolerance)
{
    ArrivalRA = raHours;
    ArrivalDec = dec;
    ArrivalTolerance = tolerance;
    ArrivalOn = raHours >= 0.0;
}

// Takes azimuth and altitude from the mount when that option is on, and otherwise computes them
// from the site and the time. A negative azimuth marks "no value" throughout: off the Move page,
// without a mount, after a failed read, or with the default site. The function then returns false
// and leaves haText empty.
bool TTelescopeControl::AltAzHA(double raHours, double dec, double& az, double& alt, std::string& haText)
{
    az = -1.0;
    alt = 0.0;
    haText.clear();
    const TObservatoryOptions& site = GlobalOptions.Observatory;
    const double jd = NowUTCJulian();
    if (GlobalOptions.Telescope.ReadAziAlt) {
        const bool movePage = IsMovePageActive && IsMovePageActive();
        if (!movePage || !IsConnected()) {
            az = -1.0;
        } else if (statusReader_) {
            // A mount that does not answer must not hold the window: the
            // status pass reads it on a worker.
            if (altAzRead_) {
                az = readAz_;
                alt = readAlt_;
            } else {
                az = -1.0;
            }
        } else if (!MainDriver->ReadAltAz(az, alt)) {
            az = -1.0;
        }
    } else if (!site.IsDefaultSite()) {
        EquToHor(raHours * 15.0, dec, site.Lon, site.Lat, jd, az, alt);
    }
    if (az < 0.0) return false;
    const double ha = HourAngleDeg(raHours * 15.0, site.Lon, jd) / 15.0;
    // The sign goes into the word and not the digits: -1.51 h is 90.6 minutes, cut to 90, and
    // shows as "01:30 East".
    const int32_t minutes = static_cast<int32_t>(std::fabs(ha) * 60.0);
    haText = vcl::Format("%.2d:%.2d", {minutes / 60, minutes % 60}) + (ha < 0.0 ? " East" : " West");
    return true;
}

// -1 stands for an unknown side as well as for no connection, and is not logged.
int32_t TTelescopeControl::ReadSideOfPier()
{
    if (!IsConnected()) return -1;
    const int32_t side = MainDriver->ReadSideOfPier();
    if (side != -1) LogWrite(LogTelescope, "PierSide read: " + std::to_string(side), false);
    return side;
}

// Returns true without a command when the mount is already on that side. Otherwise the flip is
// followed like a GOTO: it enters the commanded state, and the status passes watch for its end.
bool TTelescopeControl::SetSideOfPier(int32_t side)
{
    if (!IsConnected()) return false;
    if (MainDriver->ReadSideOfPier() == side) {
        const std::string text = std::string("PierSide already at ") + SideName(side);
        Caption(text);
        LogWrite(LogTelescope, text, false);
        CaptionCountdown = 2;
        return true;
    }
    if (!MainDriver->SetSideOfPier(side)) {
        LogWrite(LogTelescope, "Changing PierSide failed", true);
        return false;
    }
    SlewState = SlewCommanded;
    ParkPending = false;
    const std::string text = std::string("Changing PierSide to ") + SideName(side) + " ...";
    Caption(text);
    LogWrite(LogTelescope, text, false);
    // Stops a countdown left by an earlier message, which would otherwise wipe this caption while
    // the mount still moves.
    CaptionCountdown = 0;
    return true;
}

// Besides filling the two texts, this stores the side and the declination in the guide options as
// the calibration values. Both are reset first, so a value whose option is off stays at 0.
void TTelescopeControl::ShowSideOfPier(std::string& sideText, std::string& decText)
{
    sideText.clear();
    decText.clear();
    TGuideOptions& guide = GlobalOptions.Guide;
    guide.CalibrationSideOfPierIndex = 0;
    guide.CalibrationDeclination = 0.0;
    if (guide.InvertPierSideRA) {
        // Shifts the side by one to index the texts: -1 becomes 0 (cannot read), 0 becomes 1
        // (east), 1 becomes 2 (west). The clamp keeps an odd driver answer inside the table.
        const int32_t index = std::clamp(ReadSideOfPier() + 1, 0, 2);
        guide.CalibrationSideOfPierIndex = index;
        static constexpr const char* texts[] = {"Cannot read Side of pier", "Side of pier = East",
                                                "Side of pier = West"};
        sideText = texts[index];
        platform::SleepMs(100);
    }
    if (guide.CorrectionRAIndex == 2) {
        double ra = 0.0, dec = 0.0;
        ReadRaDec(ra, dec);
        guide.CalibrationDeclination = RoundClamped(std::fabs(dec));
        decText = vcl::Format("Telescope Dec = %g°", {guide.CalibrationDeclination});
        platform::SleepMs(100);
    }
}

// Tried also when the capability is unknown, refused when it is a known no. The connection is
// tested again after the pause, since the mount may have been disconnected during it.
bool TTelescopeControl::Park()
{
    if (!Capability(CanPark) && !CapabilityUnknown(CanPark)) return false;
    Caption("Parking ...");
    LogWrite(LogTelescope, "Parking", false);
    platform::SleepMs(100);
    const bool parked = IsConnected() && MainDriver->Park();
    if (!parked) {
        Caption("ERROR");
        LogWrite(LogTelescope, "Parking failed", true);
        platform::SleepMs(500);
    }
    // Set after a failure too, so that the park question of the status timer can replace the error
    // caption once it has an answer.
    ParkPending = IsConnected();
    return parked;
}

// Governed by the same capability as parking. Clearing ParkPending ends the watch of an earlier
// park, whose question would no longer fit.
bool TTelescopeControl::Unpark()
{
    if (!Capability(CanPark) && !CapabilityUnknown(CanPark)) return false;
    Caption("Sending command ...");
    LogWrite(LogTelescope, "Unparking", false);
    platform::SleepMs(100);
    const bool unparked = IsConnected() && MainDriver->Unpark();
    if (unparked) {
        CaptionCountdown = 2;
    } else {
        Caption("ERROR");
        LogWrite(LogTelescope, "Unparking failed", true);
        CaptionCountdown = 3;
    }
    ParkPending = false;
    return unparked;
}

// No capability is tested, just the connection; a mount that cannot home shows up as a failed
// command.
bool TTelescopeControl::FindHome()
{
    if (!IsConnected()) return false;
    Caption("Sending command ...");
    LogWrite(LogTelescope, "Homing", false);
    platform::SleepMs(100);
    const bool homed = IsConnected() && MainDriver->FindHome();
    if (homed) {
        CaptionCountdown = 2;
    } else {
        Caption("ERROR");
        LogWrite(LogTelescope, "Homing failed", true);
        CaptionCountdown = 3;
    }
    return homed;
}

// The pass-through operations answer as a missing mount would when the
// mount went away: a pumped wait elsewhere may have disconnected it.
void TTelescopeControl::StartTracking()
{
    if (!IsConnected()) return;
    LogWrite(LogTelescope, "Start tracking", false);
    MainDriver->TrackingOn();
}

void TTelescopeControl::StopTracking()
{
    if (!IsConnected()) return;
    LogWrite(LogTelescope, "Stop tracking", false);
    MainDriver->TrackingOff();
}

// Without a status reader the switch is sent directly. With one it goes to a worker, and the
// return from here says nothing about success: that shows in the caption.
void TTelescopeControl::WriteTracking(bool on)
{
    if (!IsConnected()) return;
    if (!statusReader_) {
        if (on)
            StartTracking();
        else
            StopTracking();
        return;
    }
    // A job sets and clears the stop flag on its reader, so this one is kept in a field of its
    // own, apart from those of the status and track polls.
    if (!trackWriter_) trackWriter_ = MainDriver->StatusReader();
    // A switch asked for while the last one is still under way is ignored, not queued.
    if (!trackWriter_ || trackWrite_.Busy()) return;
    LogWrite(LogTelescope, on ? "Start tracking" : "Stop tracking", false);
    // A mount that does not answer would hold the window for a time-out:
    // the switch is sent from a worker, and the caption tells how it went.
    auto written = std::make_shared<bool>(false);
    const uint32_t connection = connection_;
    trackWrite_.Start(
        [writer = trackWriter_, on, written](const std::atomic<bool>& stop) {
            writer->SetStop(&stop);
            *written = writer->WriteTracking(on);
            writer->SetStop(nullptr);
        },
        [this, written, connection] {
            if (connection != connection_ || !IsConnected()) return;
            if (*written) {
                // Lets "Sending command ..." stand for two more ticks before the idle caption
                // returns.
                CaptionCountdown = 2;
            } else {
                Caption("ERROR");
                CaptionCountdown = 3;
            }
        });
    // Written only while the job is still under way, so that it cannot cover the result of one
    // that has already ended.
    if (trackWrite_.Busy()) Caption("Sending command ...");
}

int32_t TTelescopeControl::ReadTracking()
{
    return IsConnected() ? MainDriver->ReadTracking() : -1;
}

int32_t TTelescopeControl::AtPark()
{
    return IsConnected() ? MainDriver->AtPark() : -1;
}

bool TTelescopeControl::AtHome()
{
    return IsConnected() && MainDriver->AtHome();
}

// Calls show at once without a status reader, and later from the poll's closing step with one. It
// may not be called at all: not without a mount, nor when the connection changed before the answer
// came. A caller must not wait for it, and what show refers to must still exist when it runs.
void TTelescopeControl::ReadTrackState(std::function<void(const TTrackState&)> show)
{
    if (!IsConnected()) return;
    if (!statusReader_) {
        TTrackState state;
        state.Tracking = ReadTracking();
        state.Parked = AtPark();
        state.AtHome = AtHome();
        show(state);
        return;
    }
    if (!trackReader_) trackReader_ = MainDriver->StatusReader();
    if (!trackReader_) return;
    auto state = std::make_shared<TTrackState>();
    const uint32_t connection = connection_;
    trackPoll_.Start(
        [reader = trackReader_, state](const std::atomic<bool>& stop) {
            reader->SetStop(&stop);
            state->Tracking = reader->ReadTracking();
            state->Parked = reader->AtPark();
            state->AtHome = reader->AtHome();
            reader->SetStop(nullptr);
        },
        [this, state, connection, show = std::move(show)] {
            if (connection == connection_ && IsConnected()) show(*state);
        });
}

void TTelescopeControl::FocuserMotion(int32_t code)
{
    if (IsConnected()) MainDriver->FocuserMotion(code);
}

void TTelescopeControl::SendCommand(const std::string& text)
{
    if (IsConnected()) MainDriver->CommandSend(text);
}

std::string TTelescopeControl::CommandReply()
{
    return IsConnected() ? MainDriver->CommandReply() : std::string();
}

// 0 means that no mount is connected and is not a time to compute with.
double TTelescopeControl::MountUtcJD()
{
    return IsConnected() ? MainDriver->MountUtcJD() : 0.0;
}

void TTelescopeControl::SetRaRate(double rate)
{
    if (IsConnected()) MainDriver->SetRaRate(rate);
}

void TTelescopeControl::SetDecRate(double rate)
{
    if (IsConnected()) MainDriver->SetDecRate(rate);
}

void TTelescopeControl::SetupDialog()
{
    if (IsConnected()) MainDriver->SetupDialog();
}

// Tells the mount to stop and leaves SlewState alone. The status passes then find the mount
// standing still and end the slew, or fail it when a position check was on and the target was not
// reached.
void TTelescopeControl::AbortSlew()
{
    if (!IsConnected()) return;
    MainDriver->AbortSlew();
    LogWrite(LogTelescope, "Manual stop", false);
}

} // namespace ov
