// The sequence runner between frames: the bookkeeping after a frame, the
// gate that holds the next exposure, the dither requests and the messages of
// a two-session run.

#include "devicewindows/TSequenceRunner.h"

#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/DitherGenerator.h"
#include "devices/DitherWait.h"
#include "devices/IFormGUITelescope.h"
#include "devices/MasterSlave.h"
#include "devices/TACamera.h"
#include "devices/TPHD2.h"
#include "devices/WaitTimer.h"
#include "devicewindows/IFormGUIAutofocus.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUICenter.h"
#include "devicewindows/IFormGUISeq.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/IFormGUIWheel.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/TExposureEngine.h"
#include "devicewindows/TFilterWheelControl.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "tools/ToolWindowMaker.h"

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kDitherCode = 1;
constexpr int32_t kSessionAnswer = 170;
constexpr uint32_t kDitherSendMs = 100;
constexpr uint32_t kDitherBlindExtraMs = 400;
constexpr double kDitherWaitMinSeconds = 3.0;
constexpr double kDitherWaitMaxSeconds = 60.0;
constexpr double kDitherWaitMarginMs = 1000.0;

} // namespace

// Without a sequence this is the end of a single exposure: caption and sound only. During one, the
// after-frame script runs first, then the sequence advances, and what follows prepares the next
// frame that Gate will release.
void TSequenceRunner::FrameHandedOver(TAstroDocument* document)
{
    TASequence& sequence = engine_.Sequence;
    if (!sequence.IsActive()) {
        RefreshStartCaption(true);
        GlobalOptions.Sound.PlayEvent(0);
        return;
    }
    TSeqScript& script = sequence.Script;
    // Run before NextFrame, while the sequence still stands at the frame just taken.
    if (script.RunScript && !script.RunBefore) RunSequenceScript();
    sequence.NextFrame();
    if (!sequence.IsActive()) {
        RefreshStartCaption(true);
        GlobalOptions.Sound.PlayEvent(1);
        if (Sequencer) Sequencer->SetRunning(false);
        ShowPauseButton(false);
        return;
    }
    // Marks the before-frame script as owed for the coming frame; Gate clears the mark when it
    // starts the script.
    if (script.RunScript && script.RunBefore) script.ScriptPending = 1;
    // Tested after NextFrame, so a lost last frame still leaves by the normal end above.
    // EndSequence resets the sequence, which the IsActive test two lines down picks up.
    if (document == nullptr) EndSequence();
    GlobalOptions.Sound.PlayEvent(0);
    if (!sequence.IsActive()) return;
    if (Panel.DitherGuide && sequence.EveryNth(GlobalOptions.Guide.DitherPeriod)) {
        // The master dithers at its gate, once the slave waits there.
        if (IsMasterSession(session_))
            session_.DitherPending = true;
        else
            Dither(false);
    }
    // A settled state left from the previous frame would let Gate pass at once, so both guide
    // windows must report settling anew, dithered or not.
    if (GuideWindowOpen()) FormGUISubGuide()->Settled = GuideSettle::Reset;
    if (AutoguideWindowOpen()) FormGUIAutoguide()->SettleState = GuideSettle::Reset;
    MoveWheelForStep();
    MoveFocuserForStep();
    // Set last: Gate ignores the sequence until then, so no exposure starts before the filter and
    // focuser moves were requested.
    sequence.NextFramePending = true;
}

void TSequenceRunner::GateStatus(const std::string& text, bool logged)
{
    engine_.SetStatus(text, false);
    // The gate says the same every tick while it waits: the night log takes
    // each wait once.
    if (logged && text != lastGateLog_) LogWrite(LogSequencer, text, false);
    // An unlogged text clears the memory, so a wait that resumes after a pause is logged again.
    lastGateLog_ = logged ? text : std::string();
}

// Passes when the slave's message is recent and no dither is owed. With a dither owed, one tick
// sends it and returns false; later ticks are held in Gate by the dither wait or the guide windows
// before they get here again.
bool TSequenceRunner::MasterGate()
{
    GateStatus("Waiting for slave session ...", true);
    const bool slaveWaits = !MasterWaitExpired(session_);
    if (session_.DitherPending && slaveWaits) {
        // The slave holds at its gate now: the dither wait holds the master.
        session_.DitherPending = false;
        Dither(false);
        return false;
    }
    // The dither is still owed and the slave is not at its gate yet. No master message goes out,
    // since that message is what would let the slave start a frame the dither would then spoil.
    if (session_.DitherPending) return false;
    BroadcastSessionMaster(session_);
    return slaveWaits;
}

// Announces itself on each tick it waits here, which is what the master's gate looks for, and
// passes once a master message stamped by WndProc is recent enough.
bool TSequenceRunner::SlaveGate()
{
    GateStatus("Waiting for master session ...", true);
    BroadcastSessionSlave(session_);
    return !SlaveWaitExpired(session_);
}

// Each check that fails returns, and the next tick starts again from the top. The two-session
// gates come after the local waits, so a message to the partner means that this instance is
// otherwise ready.
void TSequenceRunner::Gate()
{
    TASequence& sequence = engine_.Sequence;
    if (!sequence.IsActive() || !sequence.NextFramePending) return;
    const IFormGUIWheel* wheel = WheelWindow();
    if (AutofocusWindowOpen() || CenterWindowOpen() || (wheel && wheel->IsMoving())) return;
    if (sequence.Paused) {
        GateStatus("Sequence paused ... " + sequence.CounterText(true), false);
        return;
    }
    if (TelescopeMeridianFlipBusy()) {
        GateStatus("Waiting for meridian flip ...", true);
        return;
    }
    if (sequence.Script.RunScript) {
        const IFormScript* script = FormScript();
        if (script == nullptr) {
            GateStatus("Please open the script window", false);
            return;
        }
        // Holds for both kinds of script: one started after the last frame, and one started
        // further down before the next.
        if (script->ExecutorState() != 0) {
            GateStatus("Waiting for script ...", true);
            return;
        }
    }
    if (ditherWait_.Active && !ditherWait_.Done(PHD)) {
        GateStatus("Waiting for dithering ...", true);
        return;
    }
    if (GuideWindowOpen() && FormGUISubGuide()->Settled != GuideSettle::Done) {
        GateStatus("Waiting for autoguide ...", true);
        return;
    }
    if (AutoguideWindowOpen()) {
        const IFormGUIAutoguide* autoguide = FormGUIAutoguide();
        // An autoguider that lost its stars holds nothing.
        if (autoguide->SettleState != GuideSettle::Done && !autoguide->SettleDue() && !autoguide->StarsLost) {
            GateStatus("Waiting for autoguide ..." + autoguide->SettleCountdownText(), true);
            return;
        }
    }
    if (IsMasterSession(session_) && !MasterGate()) return;
    if (IsSlaveSession(session_) && !SlaveGate()) return;
    if (sequence.Script.RunBefore && sequence.Script.ScriptPending) {
        // Cleared before the run so that later ticks do not start the script again.
        // NextFramePending stays set, so the gate comes back and waits for the executor to finish.
        sequence.Script.ScriptPending = 0;
        RunSequenceScript();
        return;
    }
    // Forgets the last wait, so the same wait before the next frame gets its own log line.
    lastGateLog_.clear();
    sequence.NextFramePending = false;
    // A false result with the pause timer running is a delayed start, not a refusal; only without
    // the timer does the sequence end.
    if (!engine_.StartExposureStep(engine_.Panel.DarkSeq, true) && !WaitTimerRunning(engine_.PauseTimer))
        FrameRefused();
}

void TSequenceRunner::FrameRefused()
{
    StopSequence(true);
    LogWrite(LogSequencer, "Sequence stopped: the next frame could not start", true);
}

int32_t TSequenceRunner::DitherMessageParam(const TGuideOptions& options)
{
    // The blind sizes are sent in tenths of their option value: 50 goes out as 5. The other modes
    // send X and Y unchanged.
    if (options.DitherModeBlind)
        return PackDitherParam(options.DitherSizeRA / 10, options.DitherSizeDec / 10, options.DitherSpiral);
    return PackDitherParam(options.DitherSizeX, options.DitherSizeY, options.DitherSpiral);
}

std::string TSequenceRunner::DitherSummary(const TGuideOptions& options, bool ticked)
{
    if (!ticked) return "...";
    std::string text = std::to_string(options.DitherSizeX) + std::to_string(options.DitherSizeY);
    // Later tests win: blind over PHD, PHD over spiral, spiral over the two sizes. Spiral and PHD
    // together with period 3 give "P/3".
    if (options.DitherSpiral) text = "Sp";
    if (options.DitherModePHD) text = "P";
    if (options.DitherModeBlind) text = "B";
    return text + "/" + std::to_string(options.DitherPeriod);
}

bool TSequenceRunner::DitherGuidingProgram()
{
    // The guiding program's own dither settings.
    return PHD != nullptr && PHD->Dither(-1.0, -1.0, -1.0, -1.0);
}

// Broadcasts the shift, asks the guiding program if that mode is set, then arranges the settling
// time. The sleeps block the calling thread; with wait false the remaining time is left to
// ditherWait_, which Gate polls.
void TSequenceRunner::Dither(bool wait)
{
    const TGuideOptions& options = GlobalOptions.Guide;
    const bool phd = options.DitherModePHD;
    engine_.SetStatus(std::string("Dithered shift ") + (phd ? "(PHD)" : ""), false);
    platform::BroadcastMessage("OV_GENERIC", kDitherCode, DitherMessageParam(options));
    LastDitherTime() = platform::MsClock();
    // False also when PHD mode is set but no client exists; the message time-out is then used
    // below.
    DitherAccepted = phd && DitherGuidingProgram();
    platform::SleepMs(kDitherSendMs);
    // The guide windows settle by themselves; the gate waits for them.
    if (GuideWindowOpen() || AutoguideWindowOpen()) return;
    if (!phd) platform::SleepMs(kDitherBlindExtraMs);
    ditherWait_.Cancel();
    // An option of 1 s becomes 3 s and one of 90 s becomes 60 s. The PHD time-out counts only if
    // the program accepted the dither.
    const double seconds =
        std::clamp(phd && DitherAccepted ? options.DitherPHDTimeOut : options.DitherWMessageTimeOut,
                   kDitherWaitMinSeconds, kDitherWaitMaxSeconds);
    const double ms = seconds * 1000.0;
    if (wait)
        platform::SleepMs(static_cast<uint32_t>(ms));
    else
        ditherWait_.Start(ms + kDitherWaitMarginMs);
}

// The stamps made here are what MasterGate and SlaveGate test; without them neither side would see
// its partner waiting.
int32_t TSequenceRunner::WndProc(int32_t wParam, int32_t /*lParam*/)
{
    if (wParam == TMasterSlave::SlaveCode) {
        StampSlaveMessage(session_);
        return kSessionAnswer;
    }
    if (wParam == TMasterSlave::MasterCode) {
        StampMasterMessage(session_);
        return kSessionAnswer;
    }
    return 0;
}

void TSequenceRunner::StartCentering(bool automatic, double exposure, int32_t binning, double ra, double dec)
{
    if (AutofocusWindowOpen() || CenterWindowOpen()) return;
    TToolWindowMaker<IFormGUICenter>& maker = ToolWindowMaker<IFormGUICenter>();
    IFormGUICenter* center = FormGUICenter();
    if (center == nullptr && maker.Create) center = maker.Create();
    if (center == nullptr) return;
    center->ResetStop();
    center->CopyBinnings(engine_.Panel.BinningNames);
    // A negative exposure or a binning below 1 leaves both window settings as they are. Binning
    // counts from 1 and the index from 0: with three names, 2 selects index 1 and 5 is held at
    // index 2.
    if (exposure >= 0.0 && binning >= 1) {
        center->Exposure = exposure;
        const int32_t last = std::max(static_cast<int32_t>(engine_.Panel.BinningNames.size()) - 1, 0);
        center->BinningIndex = std::clamp(binning - 1, 0, last);
    }
    center->TargetRa = ra;
    center->TargetDec = dec;
    if (maker.Show) maker.Show(*center);
    if (ProcessMessages) ProcessMessages();
    // Looked up again: the window may have gone while messages ran.
    center = FormGUICenter();
    if (center == nullptr) return;
    if (automatic)
        center->StartAuto();
    else
        center->StartManual();
}

} // namespace ov
