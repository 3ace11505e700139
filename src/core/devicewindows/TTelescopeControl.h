#pragma once

#include "base/TimeUTC.h"
#include "devices/DevicePoll.h"
#include "devices/DitherGenerator.h"
#include "devices/TATargetList.h"
#include "devices/TQBuffer.h"
#include "devices/TelescopeProtocols.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;
class TMountStatusReader;
class TPHD2;
class TTelescope;

// Which items of the target list's pop-up menu can be used.
struct TTargetListMenu
{
    bool Save = false;
    bool Sort = false;
    bool Delete = false;
    bool DeleteAll = false;
    bool Paste = false;
};

// The engine of the "Telescope Control" window: it owns the main and the
// guide-port mount drivers and does everything the window's pages ask of
// them (connecting from the two protocol lists, following a slew on the
// status timer, the cached position, side of pier, park, tracking and home,
// object entry and GOTO, sync, the object history and the target list). The
// window copies its Setup controls into the selection fields before a
// connect, ticks StatusTimer every 1200 ms and shows what the engine reports
// through the callbacks. Units: RA in hours at the public operations and in
// degrees inside the GOTO page (Object*, Goto*), Dec in degrees; durations in
// milliseconds on the installed clock (platform::MsClock).
//
//   TTelescopeControl scope;
//   scope.ProtocolA = MainProtocolSimulator;
//   scope.Connect(true, false);
//   scope.ResolveObject("M 51");
//   scope.GotoObject();          // then StatusTimer() every 1200 ms
class TTelescopeControl
{
public:
    // Slew states.
    static constexpr int32_t SlewIdle = 0;
    static constexpr int32_t SlewCommanded = 1;
    static constexpr int32_t SlewMoving = 2;
    static constexpr int32_t SlewSettling = 3;
    static constexpr int32_t SlewFinished = 4;
    // The most items the object history keeps, and how many of them the
    // options remember.
    static constexpr int32_t kHistoryMax = 21;
    static constexpr int32_t kHistoryStored = 4;
    static constexpr uint32_t kStatusIntervalMs = 1200;

    TTelescopeControl();
    ~TTelescopeControl();
    TTelescopeControl(const TTelescopeControl&) = delete;
    TTelescopeControl& operator=(const TTelescopeControl&) = delete;

    // --- Selection of the Setup page, copied in by the window ---
    int32_t ProtocolA = MainProtocolSimulator;
    int32_t ProtocolB = GuideProtocolSameAsMain;
    int32_t PortA = 0;
    int32_t PortB = 1;
    int32_t CGEModel = 0;
    bool AscomChooser = true;
    bool Star2000 = false;
    // The relay cameras for the camera-relay drivers and the connect checks.
    TTelescopeDriverContext Cameras;

    // --- Window callbacks (empty ones answer "no" and do nothing) ---
    std::function<void(const std::string&)> OnCaption;
    // The connection or its capabilities changed: enable the controls.
    std::function<void()> OnConnectionChanged;
    // A position was read (CachedRA, CachedDec) or the labels need redrawing.
    std::function<void()> OnPosition;
    // The GOTO page's object fields changed (the field's text may have been
    // emptied: ObjectText).
    std::function<void()> OnObjectChanged;
    // The status timer's pass over a visible GOTO page: the object's
    // altitude display.
    std::function<void()> OnGotoAltAz;
    // The object history changed (items and the selected top).
    std::function<void()> OnHistoryChanged;
    // Marks on the atlas, degrees J2000: the telescope and the GOTO target.
    std::function<void(double, double, bool)> OnTelescopeMark;
    std::function<void(double, double)> OnTargetMark;
    std::function<bool()> IsVisible;
    std::function<bool()> IsGotoPageActive;
    std::function<bool()> IsMovePageActive;
    // The camera window's status line (StatusLab1), empty without one.
    std::function<std::string()> CameraStatusText;
    // The camera window takes the object text as its sequence name.
    std::function<void(const std::string&)> ShowNextTarget;

    // --- Connection ---
    // The protocol of main item Index (of guide item Index) uses no port.
    static bool MainProtocolWithoutPort(int32_t index);
    static bool GuideProtocolWithoutPort(int32_t index);
    // Step 1 of a connect: the guide item falls back to "Same connection of
    // GOTO" when both use the same port and name the same protocol.
    void CollapseSamePort();
    // FromUser: the Connect button (the relay checks unless CtrlHeld, an
    // interactive driver connect); false when it fails or is refused. A
    // mount that reads its coordinates has them read and shown at once
    // (OnPosition), outside the position cache.
    bool Connect(bool fromUser, bool ctrlHeld);
    void Disconnect();
    // The Connect of code: only when not connected.
    bool ConnectIfDisconnected();
    void DisconnectIfConnected();
    void DisconnectCameraRelays();
    bool IsConnected() const { return MainDriver != nullptr; }
    bool GuideIsMain() const { return GuideDriver != nullptr && GuideDriver == MainDriver; }
    // The main driver's capability of code 0..9, as asked at connect; one
    // the mount could not tell is false until a status pass learns it.
    bool Capability(int32_t code) const;
    // The mount could not tell capability Code yet.
    bool CapabilityUnknown(int32_t code) const;
    bool IsLX200Protocol() const;
    TTelescope* Main() const { return MainDriver; }
    TTelescope* Guide() const { return GuideDriver; }

    // --- Status and position ---
    // One pass of the 1200 ms status timer: follows a slew, and reads the
    // position while a slew is followed or the window is visible. A mount
    // that can be read from another thread is read there: the pass returns
    // at once and the answers are taken when they come (a pass that finds
    // the previous reads still running skips them).
    void StatusTimer();
    // The status reads of a pass are running or their answers not yet taken.
    bool StatusPollBusy() const { return statusPoll_.Busy(); }
    bool ReadRaDec(double& ra, double& dec);
    bool ReadRaDecJ2000(double& ra, double& dec);
    bool IsSlewing() const { return SlewState != SlewIdle; }
    void SetGotoTarget(double raHours, double dec, double tolerance);
    // Azimuth and altitude of RA, Dec now, the hour angle text; false when
    // there is no value to show (default site, or the mount's read failed).
    // A mount read off this thread gives what its last status pass read.
    bool AltAzHA(double raHours, double dec, double& az, double& alt, std::string& haText);
    int32_t ReadSideOfPier();
    bool SetSideOfPier(int32_t side);
    void ShowSideOfPier(std::string& sideText, std::string& decText);
    bool Park();
    bool Unpark();
    bool FindHome();
    void StartTracking();
    void StopTracking();
    // The Park & Tracking panel's switch: Start/StopTracking, but a mount
    // read off this thread is written from a worker on a connection of its
    // own (one write at a time), the caption telling "Sending command ..."
    // and then "ERROR" when it failed.
    void WriteTracking(bool on);
    int32_t ReadTracking();
    int32_t AtPark();
    bool AtHome();
    // What the Park & Tracking panel shows (-1: unknown).
    struct TTrackState
    {
        int32_t Tracking = -1;
        int32_t Parked = -1;
        bool AtHome = false;
    };
    // Reads the panel's states and gives them to Show on this thread: at
    // once from a mount read here, else once the mount answered (never for
    // a connection that went meanwhile). A call while the previous read
    // still runs asks nothing: that read's answer comes.
    void ReadTrackState(std::function<void(const TTrackState&)> show);
    void FocuserMotion(int32_t code);
    void SendCommand(const std::string& text);
    std::string CommandReply();
    double MountUtcJD();
    void SetRaRate(double rate);
    void SetDecRate(double rate);
    void SetupDialog();
    void AbortSlew();

    // --- Objects and GOTO ---
    // Resolves Text as the object field does: degrees J2000, magnitude 99
    // when unknown.
    bool ParseObject(const std::string& text, double& ra, double& dec, double& mag, std::string& name,
                     bool& dynamic);
    bool ResolveTarget(const std::string& text, double& raHours, double& dec);
    // The object field changed: the Object* and Goto* fields follow it.
    void ResolveObject(const std::string& text);
    // +1 above the altitude limit, -1 below, 0 when unknown.
    int32_t ObjectAltitudeMark(double& az, double& alt) const;
    bool GotoRaDec(double raHours, double dec);
    bool GotoAltAz(double az, double alt);
    // The Goto button: the checks, the slew and the history. ConfirmLow
    // asks before a slew below the altitude limit.
    bool GotoObject();
    bool SyncTo(double raHours, double dec);
    // The sync buttons: object, last GOTO, a position (the solved image);
    // nothing when not connected.
    bool SyncObject();
    bool SyncLast();
    bool SyncPosition(double raDeg, double decDeg);
    void AddObjectHistory(const std::string& text);
    // Empties the object field (after a format error) and resolves again.
    void ClearObjectText();
    void LoadHistory();
    // Puts the selected target into the object field text.
    std::string SelectedTargetText(int32_t index) const;
    bool AddObjectToList();
    // The target list's menu: the file dialogs (a box naming the line a list
    // stopped at, a beep when the file cannot be read, a box when it cannot
    // be written), the clipboard (a beep when it is refused), the observing
    // order, and deleting anything but the running target.
    bool OpenTargetList(bool append);
    bool SaveTargetList();
    bool PasteTargetList();
    void SortTargetList();
    bool DeleteTarget(int32_t index);
    // Paste stays off, the clipboard unread, without ReadClipboard.
    TTargetListMenu TargetListMenu(int32_t selected, bool readClipboard = true) const;

    // --- Moves, guide pulses and dithering ---
    // Guide corrections in pixels (positive: west, north); true when a pulse
    // was sent, Wait then being the pulse plus the pause after it. Refused
    // (false, wait 0, nothing changed) unless connected with a guide window
    // shown.
    bool GuideRA(double error, double dec, int32_t& wait);
    bool GuideDec(double error, int32_t& wait);
    void SetStarLost(bool lost);
    bool IsStarLost() const { return StarLostRA || StarLostDec; }
    // Both error buffers back to 0.
    void ResetGuideBuffers();
    // Direction "N", "S", "E", "W" (any case) for Ms on the guide port or
    // the main driver; a negative time moves the other way, one above 10 s
    // is started and left running. Nothing when not connected. True when a
    // move went out.
    bool MoveDirection(const std::string& direction, int32_t ms, bool guidePort);
    // Speed 1..4 (clamped) to the main driver when connected; the speed the
    // Move page shows.
    int32_t SetMoveSpeed(int32_t speed);
    // The Move page's speed choice Index (0..3) to the driver, remembered.
    void SendMoveSpeed(int32_t index);
    // "OV_GENERIC" code 1 with blind dithering on: the next dither offset as
    // two timed moves of the main driver.
    void BlindDither(int32_t packed);
    void ResetDither();
    // The guide-port driver has active optics; AOActive: and one of the
    // drivers reported it at connect.
    bool HasAO() const;
    bool AOActive() const { return AOPresent && HasAO(); }
    // The tip-tilt position as fractions of its travel; false (0, 0) unless
    // connected with active optics.
    bool ReadAOOffsets(double& x, double& y);
    void CenterAO();
    // A test move of the tip-tilt (the AO page's labels).
    void AOTestMove(double x, double y);
    // A bump of the mount when the tip-tilt has gone BumpPercent2 of its
    // travel; the bump's ms, 0 when none.
    int32_t BumpMount(bool invertRA);
    // The bump itself, whatever the percentage.
    int32_t BumpPulse(bool invertRA);
    // The Move page. A direction button (Tag 1 NE .. 8 SW) pressed with the
    // left button: a continuous move, or an emulated GOTO step of StepIndex
    // (an eighth with Ctrl) from the last position read; released: the
    // motion stops. The step buttons (Tag 1 N, 2 S, 3 E, 4 W) move StepX
    // (RA) or StepY (Dec) seconds, or degrees when emulating. Stop ends a
    // tracked slew or stops the motion.
    void DirectionPressed(int32_t tag, bool emulate, int32_t stepIndex, bool ctrl);
    void DirectionReleased(bool emulate);
    void StepClicked(int32_t tag, double stepX, double stepY, bool emulate);
    void StopMoves(bool emulate);
    // The camera window's status line reads "Waiting".
    bool CameraStatusWaiting() const;

    // --- Meridian flip (TTelescopeControlFlip.cpp) ---
    // A monitor ticked every 1000 ms by the window's TimerMeridian while
    // MeridianTimerOn: it counts down to the flip time (the options'
    // MeridianTime minutes past the meridian) and then runs the flip states
    // 1..9, polling each long phase on the next tick; 10 is stopped. The
    // steps go to the device log's meridian-flip category.
    static constexpr int32_t MerStopped = 10;
    static constexpr uint32_t kMeridianIntervalMs = 1000;
    // Checks and starts the monitor (automatic: the scripts' quiet form);
    // true when started or when the mount already is on the east side.
    bool CheckMeridianSetup(bool automatic);
    void StopMeridianMonitor();
    bool MeridianMonitorOn() const { return MeridianTimerOn; }
    bool MeridianFlipBusy() const { return MeridianTimerOn && MerState > 0 && MerState < MerStopped; }
    void TimerMeridianTimer();
    // FlipRA, FlipDec from the mount; false (both kept) when it cannot be
    // read.
    bool ReadFlipPosition();
    // Seconds west of the meridian of FlipRA, the mount read first when Read.
    double HourAngleSeconds(bool read);
    // Seconds past the flip time; negative before it.
    double SecondsPastFlip(bool read);
    // "hh:nn:ss" of S seconds as a time of day.
    static std::string SecondsToHMS(double s);
    // The manual panel: the side of pier read; the side buttons (after the
    // question) and the GOTO near the meridian, Minutes before it. Each
    // answers whether the panel closes.
    int32_t MeridianManualCheck();
    bool MeridianManualSide(int32_t side);
    bool MeridianManualGoto(int32_t minutes);

    // The flip's window: the monitor's label, button and timer changed; the
    // page must be shown (an automatic start); the manual panel must close.
    std::function<void()> OnMeridianChanged;
    std::function<void()> OnMeridianShowPage;
    std::function<void()> OnMeridianCloseManual;
    // The UTC Julian date the hour angles are taken at; tests pin it.
    std::function<double()> UtcNowJulian = NowUTCJulian;
    // The guiding program's client (empty or null: none); guiding restarts
    // through the command layer's entry point.
    std::function<TPHD2*()> PHD2;

    int32_t MerState = 0;
    int32_t MeridianTag = 0;
    bool MeridianTimerOn = false;
    std::string MeridianLabel = "Not active";
    double FlipRA = 0.0; // hours
    double FlipDec = 0.0;
    uint32_t MerWaitStart = 0;
    // When the flip command went out: the slew's deadline counts from here,
    // not from the exposure wait before it.
    uint32_t FlipSentTick = 0;
    uint32_t GuideRestartTick = 0;

    // --- Centring from images (TTelescopeControlCenter.cpp) ---
    // Centre modes of the Center page.
    static constexpr int32_t CenterTelescope = 0;
    static constexpr int32_t CenterLastGoto = 1;
    static constexpr int32_t CenterSelectedPoint = 2;
    static constexpr int32_t CenterReferenceImage = 3;
    // "Center only": plate-solves the active image around the mount and
    // corrects the pointing with one GOTO; the steps go to MemoCenter.
    void CenterPlateOnly(int32_t mode);
    // "Exposure + Center": a manual run of the centring window.
    void CenterPlateWindow(int32_t mode);
    // The manual panel: the point at fractions Fx, Fy of the image to the
    // field centre by one GOTO (false: no position, a beep) or by pulses.
    bool CenterGoto(double fx, double fy);
    void CenterPulse(double fx, double fy);
    // Solves Document around the mount's position without syncing: "OK",
    // "Plate solve: Failed" or "Plate solve: Cannot read telescope".
    std::string PlateSolveAtMount(TAstroDocument* document);
    // MemoCenter holds the plate-solve settings line alone.
    void ShowCalibration();

    // MemoCenter's lines changed; Face: it shows the button-face colour.
    std::function<void()> OnCenterMemo;
    std::vector<std::string> MemoCenter;
    bool MemoCenterFace = false;
    double LastImageRA = -1.0;
    double LastImageDec = -1.0;
    bool CentrePending = false;

    TQBuffer RABuffer{2, 0.0};
    TQBuffer DecBuffer{2, 0.0};
    TDitherState DitherState;

    // --- State ---
    TTelescope* MainDriver = nullptr;
    TTelescope* GuideDriver = nullptr;
    int32_t SlewState = SlewIdle;
    // A move a script started without an end of its own; a stop of the
    // moves, a disconnect or the script's stop (see TFTelescope) ends it.
    bool ScriptMoveRunning = false;
    bool ArrivalOn = false;
    double ArrivalRA = -1.0;
    double ArrivalDec = 0.0;
    double ArrivalTolerance = 0.0;
    int32_t CaptionCountdown = 0;
    uint32_t StatusTick = 0;
    uint32_t ReadTick = 0;
    uint32_t SettleTick = 0;
    // When the mount last told how its slew goes (a slewing answer, or a
    // position while the arrival is checked).
    uint32_t SlewNewsTick = 0;
    // When the status pass first followed the slew, and how long the slew
    // may take from then (by the way it has to go).
    uint32_t SlewStartTick = 0;
    uint32_t SlewTimeoutMs = 0;
    double CachedRA = 0.0;
    double CachedDec = 0.0;
    bool ParkPending = false;
    bool AOPresent = false;
    bool ShownOnce = false;
    // Guide-pulse state the connect resets.
    int32_t LastDecPulse = 0;
    bool StarLostRA = false;
    bool StarLostDec = false;
    bool BumpCalibrating = false;

    // The object of the GOTO page.
    std::string ObjectText;
    bool ObjectValid = false;
    std::string ObjectName;
    double ObjectRA = -1.0; // degrees J2000
    double ObjectDec = 0.0;
    double GotoRA = 0.0; // degrees, JNow when GotoJNow
    double GotoDec = 0.0;
    bool ObjectDynamic = false;
    double LastGotoRA = -1.0; // hours
    double LastGotoDec = 0.0;
    std::string LastGotoName;
    std::vector<std::string> History;

    TATargetList TargetList;

private:
    // What one status pass asks of the mount, and what it learnt.
    struct TStatusAsk
    {
        bool Park = false;
        bool Slewing = false;
        bool Position = false;
        bool AltAz = false;
        // The capabilities to ask again.
        std::array<bool, 10> Capabilities{};
    };
    struct TStatusAnswer
    {
        std::array<std::optional<bool>, 10> Capabilities{};
        int32_t Parked = -1;
        std::optional<bool> Slewing;
        bool PositionRead = false;
        double Ra = 0.0;
        double Dec = 0.0;
        bool AltAzRead = false;
        double Az = 0.0;
        double Alt = 0.0;
    };
    // Milliseconds between two readings of the wrapping 32-bit clock,
    // whichever came first.
    static uint32_t TickDistance(uint32_t a, uint32_t b);
    // The reads of a pass on the main driver, on this thread.
    TStatusAnswer ReadStatus(const TStatusAsk& ask);
    // The answers of a pass taken: the park, the slew and the position.
    void TakeStatus(const TStatusAsk& ask, const TStatusAnswer& answer);
    // A slew the mount has not told about for too long has failed.
    bool SlewSilent(uint32_t now);
    void Caption(const std::string& text);
    void SetSynced();
    void ShowOnAtlas(double raDeg, double decDeg, bool forced);
    void EndSlew();
    // The mount went silent during a slew: the slew ends as failed and a
    // script waiting for it stops.
    void FailSlew(const char* logLine);
    // MeridianError: the box unless Quiet, always the log line.
    void MeridianError(const std::string& text, bool quiet);
    void MeridianChanged();
    bool MainCameraBusy();
    TPHD2* MeridianPHD2();
    void CenterLine(const std::string& text);
    void CenterPlateSteps(int32_t mode);
    void CenterSlewEnded();
    void FreeDrivers();
    std::string TargetListFolder();
    void TargetListRefused();

    // The status reads off this thread, through the main driver's own
    // reader (null: the driver is read here). Connection counts connects and
    // disconnects, so answers of an earlier connection are not taken.
    TDevicePoll statusPoll_;
    std::shared_ptr<TMountStatusReader> statusReader_;
    // The Park & Tracking panel's reads, on a reader of their own: they may
    // run beside a status pass.
    TDevicePoll trackPoll_;
    std::shared_ptr<TMountStatusReader> trackReader_;
    // The panel's tracking writes, on a connection of their own.
    TDevicePoll trackWrite_;
    std::shared_ptr<TMountStatusReader> trackWriter_;
    uint32_t connection_ = 0;
    // The azimuth and altitude the last status pass read of a mount read
    // off this thread.
    bool altAzRead_ = false;
    double readAz_ = 0.0;
    double readAlt_ = 0.0;

    std::unique_ptr<TTelescope> mainOwned_;
    std::unique_ptr<TTelescope> guideOwned_;
    std::array<bool, 10> capabilities_{};
    // The capabilities the mount could not tell at connect (the position
    // read at connect failed, a capability's answer could not be read): the
    // status passes ask them again, and the next position read the
    // coordinates; the first answer makes each known.
    std::array<bool, 10> unknown_{};
    void CapabilityAnswered(int32_t code, bool can);
    // ReadTick holds a successful read since the connect.
    bool positionCached_ = false;
    // CachedRA, CachedDec hold a position read since the connect (the
    // connect's own included): where a slew starts from.
    bool positionKnown_ = false;
    // Where the list dialogs open next; the list folder at first.
    std::string listFolder_;
};

} // namespace ov
