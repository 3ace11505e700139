/*
 * Runs the camera window's work in a program without windows: cameras, exposures, sequences,
 * focusing and guiding. One THeadlessCameraWindow owns all the engines in TParts and mostly
 * forwards calls to them. Tick drives the exposure engine and the observatory, then the autofocus
 * and autoguide timers; while one of those runs for long, PumpWhileRunning keeps the camera
 * ticking from inside it. InstallHeadlessCameraWindow must come first: it registers makers that
 * build the window and its focus and guide engines on demand. ReleaseHeadlessCameraWindow
 * withdraws the makers and destroys the window.
 */
#include "devicewindows/THeadlessCameraWindow.h"

#include "base/options/TOVOptions.h"
#include "devices/DitherWait.h"
#include "devices/MasterSlave.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TACamera.h"
#include "devices/TASequence.h"
#include "devices/TPHD2.h"
#include "devicewindows/ICameraDocuments.h"
#include "devicewindows/IFormGUIAutofocus.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUISeq.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/TAutofocusEngine.h"
#include "devicewindows/TAutoguideEngine.h"
#include "devicewindows/TCameraConnection.h"
#include "devicewindows/TExposureEngine.h"
#include "devicewindows/TFocusGuide.h"
#include "devicewindows/THeadlessObservatory.h"
#include "devicewindows/TSequenceRunner.h"
#include "devicewindows/TSequencerModel.h"
#include "devicewindows/TSubFocusEngine.h"
#include "devicewindows/TSubGuideEngine.h"
#include "platform/Clock.h"
#include "tools/ToolWindowMaker.h"
#include "ui/MessagePump.h"

#include <algorithm>

namespace ov {

namespace {

// Holds the single window. Returned by reference so that the maker can fill it and the release can
// empty it; as a local static it exists from the first call on.
std::unique_ptr<THeadlessCameraWindow>& HeadlessWindowSlot()
{
    static std::unique_ptr<THeadlessCameraWindow> window;
    return window;
}

} // namespace

// The sequencer window's rows without the window.
class THeadlessCameraWindow::TSequencerRows final : public IFormGUISeq
{
public:
    // Public because the camera window also needs what IFormGUISeq does not offer: the totals and
    // the filter and binning names.
    TSequencerModel Model;

    bool IsEmpty() const override { return Model.IsEmpty(); }
    bool UsesFilterWheel() const override { return Model.UsesFilterWheel(); }
    bool UsesFocuser() const override { return Model.UsesFocuser(); }
    void BuildSequence(TASequence& sequence) override
    {
        Model.BuildSequence(sequence, GlobalOptions.ScriptDir());
    }
    // Nothing is displayed here, so the calls that only change what a window shows do nothing.
    void ShowScriptPage() override {}
    void SetRunning(bool) override {}
    void ShowProgress(const std::string&, const TASequence&) override {}
    bool AddRow(const std::string& filterText, int32_t count, double exposure, int32_t binning,
                const std::string& focusText) override
    {
        return Model.AddRow(filterText, count, exposure, binning, focusText);
    }
    void ClearRows() override { Model.ClearRows(); }
    void SetRepeat(int32_t n) override { Model.SetRepeat(n); }
    bool LoadFromFile(const std::string& fileName) override
    {
        // Callers learn only success or failure; every result other than Loaded becomes false.
        return Model.LoadFromFile(fileName) == TSequenceLoad::Loaded;
    }
};

// The order of members matters. They are constructed from top to bottom and several take
// references to earlier ones, so moving Engine above the cameras, for example, would hand it
// objects not yet built. Destruction runs in reverse, so the engines go before the cameras they
// point to.
struct THeadlessCameraWindow::TParts
{
    // One object given to both cameras and to the connection, so it must come before them.
    std::shared_ptr<TCameraShared> Shared = std::make_shared<TCameraShared>();
    TACamera Main{Shared};
    TACamera Guide{Shared};
    TCameraDocuments Documents;
    TExposureEngine Engine{Main, Guide, Documents};
    TCameraConnection Connection{Main, Guide, Shared, Engine};
    TFocusGuide FocusGuide{Main, Guide, Documents, Engine, Connection};
    TDitherWait DitherWait;
    TMasterSlave Session;
    TSequenceRunner Runner{Engine, Main, DitherWait, Session};
    TSequencerRows Sequencer;
    // These four stay null until first asked for, so code that uses them has to test them.
    std::unique_ptr<TAutofocusEngine> Autofocus;
    std::unique_ptr<TAutoguideEngine> Autoguide;
    std::unique_ptr<TSubFocusEngine> SubFocus;
    std::unique_ptr<TSubGuideEngine> SubGuide;
    // The telescope and the filter wheel.
    std::unique_ptr<THeadlessObservatory> Observatory;
    // The facades belong to whoever made them: a program with windows may
    // have made them before this window.
    bool OwnsFacades = false;
    // Clock time from which the autoguide timer may fire again; 0 lets the first enabled one fire
    // at once.
    double NextAutoguideMs = 0.0;
    // The Sequence page's autosave name and folder.
    std::string SequenceFolder;
    // The guiding program's client of this window's scripts.
    TPHD2 GuidingProgram;
};

// Sets up the parts, then the observatory, and registers the window last, so that whoever finds it
// through FormGUIMain() gets one that is ready.
THeadlessCameraWindow::THeadlessCameraWindow() : parts_(std::make_unique<TParts>())
{
    parts_->Guide.GuideRole = true;
    // Plain pointers into parts_, which owns the objects; they are valid for as long as this
    // window.
    engine_ = &parts_->Engine;
    connection_ = &parts_->Connection;
    runner_ = &parts_->Runner;
    focusGuide_ = &parts_->FocusGuide;
    engine_->WindowVisible = false;
    engine_->Panel.ImaNewWindow = true;
    connection_->FillDriverLists();
    // Passes the binning names on to the sequencer when the connection reports a change of its
    // controls.
    connection_->OnControls = [this] { AfterConnection(); };
    parts_->SequenceFolder = GlobalOptions.Camera.SequenceDir;
    runner_->Panel.SeqFile = "M31";
    runner_->Panel.SeqDir = parts_->SequenceFolder;
    runner_->Sequencer = &parts_->Sequencer;
    runner_->ProcessMessages = [] { PumpMessages(); };
    const TFilterWheelOptions& wheel = GlobalOptions.FilterWheel;
    // All twelve names are handed over together with the number of filters in the wheel.
    parts_->Sequencer.Model.SetFilterNames({wheel.FN1, wheel.FN2, wheel.FN3, wheel.FN4, wheel.FN5, wheel.FN6,
                                            wheel.FN7, wheel.FN8, wheel.FN9, wheel.FN10, wheel.FN11,
                                            wheel.FN12},
                                           wheel.FilterCount);
    // Facades already made by the program are used as they are. Only those made here are marked as
    // owned, and only those does the destructor free.
    if (!ObservatoryFacadesExist()) {
        CreateObservatoryFacades();
        parts_->OwnsFacades = true;
    }
    parts_->Observatory = std::make_unique<THeadlessObservatory>();
    SetFormGUIMain(this);
}

// Takes the window and its engines out of the global registrations before they are destroyed, then
// shuts down in the reverse order of setup: cameras, observatory, facades.
THeadlessCameraWindow::~THeadlessCameraWindow()
{
    // Each registration is cleared only if it still points to this window's object, so one that
    // another window has since taken over is left alone.
    if (FormGUIMain() == this) SetFormGUIMain(nullptr);
    if (parts_->Autofocus && FormGUIAutofocus() == parts_->Autofocus.get()) SetFormGUIAutofocus(nullptr);
    if (parts_->Autoguide && FormGUIAutoguide() == parts_->Autoguide.get()) SetFormGUIAutoguide(nullptr);
    if (parts_->SubFocus && FormGUISubFocus() == parts_->SubFocus.get()) SetFormGUISubFocus(nullptr);
    if (parts_->SubGuide && FormGUISubGuide() == parts_->SubGuide.get()) SetFormGUISubGuide(nullptr);
    parts_->Main.Disconnect();
    parts_->Guide.Disconnect();
    // Done by hand because parts_ would otherwise destroy it only after this body, when owned
    // facades are already freed.
    parts_->Observatory.reset();
    if (parts_->OwnsFacades) FreeObservatoryFacades();
}

TSequencerModel& THeadlessCameraWindow::SequencerModel()
{
    return parts_->Sequencer.Model;
}

void THeadlessCameraWindow::Tick()
{
    // Comes before the guard below, so a Tick that arrives during a long run still serves the
    // cameras.
    TickEngine();
    // The engines' own timers; a run one of them started (an autofocus, a
    // calibration) goes on ticking the camera through PumpWhileRunning.
    if (timersRunning_) return;
    // Set while the timers run, because a run pumps messages and may bring another Tick here;
    // without it a second autofocus or guide step could start inside the first.
    timersRunning_ = true;
    if (parts_->Autofocus && parts_->Autofocus->AutoStartEnabled()) parts_->Autofocus->TimerAutoStartTimer();
    if (TAutoguideEngine* autoguide = parts_->Autoguide.get()) {
        // Posted messages are handled on every tick that gets here, whether or not the exposure
        // timer is enabled or due.
        autoguide->RunPostedMessages();
        const double now = platform::MsClock();
        if (autoguide->TimerEnabled() && now >= parts_->NextAutoguideMs) {
            // Counted from now, not from the time missed: due at 1000 and served at 1030, the next
            // is 1030 plus the interval, so late ticks are not made up in a burst. It is set
            // before the call, which may take long.
            parts_->NextAutoguideMs = now + TAutoguideEngine::kTimerMs;
            autoguide->TimerExpoTimer();
        }
    }
    timersRunning_ = false;
}

// One step of the exposure engine and the observatory, used by both Tick and PumpWhileRunning. The
// flag makes a nested call return at once if a step pumps messages and leads back here.
void THeadlessCameraWindow::TickEngine()
{
    if (engineTicking_) return;
    engineTicking_ = true;
    TakeSequencerTotals();
    engine_->Tick();
    parts_->Observatory->Tick();
    engineTicking_ = false;
}

// Given to the engines as their ProcessMessages. Messages are pumped at every call, but the
// cameras tick at most once per kTickMs however tight the waiting loop is. It calls TickEngine,
// not Tick, so the engines' own timers are not started again from within a run.
void THeadlessCameraWindow::PumpWhileRunning()
{
    PumpMessages();
    const double now = platform::MsClock();
    if (now < nextRunningTickMs_) return;
    nextRunningTickMs_ = now + kTickMs;
    TickEngine();
}

void THeadlessCameraWindow::TakeSequencerTotals()
{
    // A running sequence keeps the totals it began with, even if rows are changed meanwhile.
    if (engine_->Sequence.IsActive()) return;
    int32_t frames = 0;
    int32_t seconds = 0;
    parts_->Sequencer.Model.Totals(frames, seconds);
    // No frames means the sequencer is not used. SeqMax then keeps its value instead of becoming
    // 0.
    runner_->Panel.Sequencer = frames > 0;
    if (frames > 0) runner_->Panel.SeqMax = frames;
}

void THeadlessCameraWindow::AfterConnection()
{
    const std::vector<std::string>& names = engine_->Panel.BinningNames;
    // An empty list leaves the sequencer's earlier names in place.
    if (!names.empty()) parts_->Sequencer.Model.SetBinningNames(names);
}

TAutofocusEngine& THeadlessCameraWindow::HeadlessAutofocus()
{
    // Made at the first request and kept, so later callers get the same engine with its state.
    if (!parts_->Autofocus) {
        auto autofocus = std::make_unique<TAutofocusEngine>(platform::Clock());
        autofocus->MainCamera = &parts_->Main;
        // Asks for the facade at each use instead of keeping a pointer to it.
        autofocus->Focuser = [] { return GlobalFocuser(1); };
        autofocus->ProcessMessages = [this] { PumpWhileRunning(); };
        TAutofocusEngine* engine = autofocus.get();
        // With no window to close, a close request runs the engine's close handling directly. The
        // plain pointer is enough, as the callback belongs to the engine it points to.
        autofocus->OnCloseRequest = [engine] { engine->FormClose(); };
        parts_->Autofocus = std::move(autofocus);
    }
    return *parts_->Autofocus;
}

// Made once and kept, like the autofocus engine, but it also gets the guide camera and the
// telescope.
TAutoguideEngine& THeadlessCameraWindow::HeadlessAutoguide()
{
    if (!parts_->Autoguide) {
        auto autoguide = std::make_unique<TAutoguideEngine>(platform::Clock());
        autoguide->MainCamera = &parts_->Main;
        autoguide->GuideCamera = &parts_->Guide;
        // The observatory is made in the constructor and not replaced afterwards, so the address
        // of its telescope can be kept.
        THeadlessTelescope* scope = &parts_->Observatory->Telescope;
        autoguide->Telescope = [scope] { return &scope->Engine; };
        autoguide->ProcessMessages = [this] { PumpWhileRunning(); };
        TAutoguideEngine* engine = autoguide.get();
        autoguide->OnCloseRequest = [engine] { engine->FormClose(); };
        // A calibration a script asked for does not go on to guide: closing
        // tells the waiting script it ended.
        autoguide->OnCalibrationEnd = [engine](bool automatic) {
            // WindowOpen is tested so that a window already closed is not closed a second time. A
            // calibration that was not automatic leaves it open.
            if (automatic && engine->WindowOpen) engine->CloseWindow();
        };
        parts_->Autoguide = std::move(autoguide);
    }
    return *parts_->Autoguide;
}

TSubFocusEngine& THeadlessCameraWindow::HeadlessSubFocus()
{
    if (!parts_->SubFocus) {
        auto focus = std::make_unique<TSubFocusEngine>(platform::Clock());
        focus->MainCamera = &parts_->Main;
        focus->GuideCamera = &parts_->Guide;
        // The panel and the binning lists are shared, not copied, so a change made through
        // SetBinningIndex is seen by this engine too.
        focus->Panel = &parts_->FocusGuide.Panel;
        focus->Binnings = &parts_->Engine.BinningLists;
        TSubFocusEngine* engine = focus.get();
        focus->OnCloseWindow = [engine] { engine->FormClose(); };
        parts_->SubFocus = std::move(focus);
    }
    return *parts_->SubFocus;
}

// Unlike the other three, this makes a new engine at every call and destroys the previous one, so
// a reference from an earlier call must not be used after the next.
TSubGuideEngine& THeadlessCameraWindow::NewHeadlessSubGuide()
{
    // The old engine dies when the new one is stored below; its registration has to go first or it
    // would point to a destroyed object.
    if (parts_->SubGuide && FormGUISubGuide() == parts_->SubGuide.get()) SetFormGUISubGuide(nullptr);
    auto guide = std::make_unique<TSubGuideEngine>(platform::Clock());
    guide->MainCamera = &parts_->Main;
    guide->GuideCamera = &parts_->Guide;
    guide->Panel = &parts_->FocusGuide.Panel;
    guide->Binnings = &parts_->Engine.BinningLists;
    guide->Telescope = [] { return nullptr; };
    guide->ProcessMessages = [this] { PumpWhileRunning(); };
    TSubGuideEngine* engine = guide.get();
    guide->OnCloseWindow = [engine] { engine->FormClose(); };
    parts_->SubGuide = std::move(guide);
    return *parts_->SubGuide;
}

void THeadlessCameraWindow::ForgetCalibrationImage(TAstroDocument* document)
{
    engine_->ForgetCalibrationImage(document);
}

TPHD2* THeadlessCameraWindow::GuidingProgram()
{
    return &parts_->GuidingProgram;
}

bool THeadlessCameraWindow::CameraConnected() const
{
    return parts_->Main.CameraOK();
}

void THeadlessCameraWindow::SetStatus(const std::string& text, bool highlight)
{
    (void)highlight;
    // There is nothing to highlight without a window, so the engine is told false whatever the
    // caller asked.
    engine_->SetStatus(text, false);
}

bool THeadlessCameraWindow::SequenceActive() const
{
    return parts_->Engine.Sequence.IsActive();
}

void THeadlessCameraWindow::ShowAutoguide()
{
    focusGuide_->ShowAutoguide();
}

void THeadlessCameraWindow::StartFocusGuide(bool guide, bool guideCamera, bool fromScript,
                                            TFocusStarRecord* star)
{
    focusGuide_->StartFocusGuide(guide, guideCamera, fromScript, star);
}

void THeadlessCameraWindow::TakeGuideFrame(int32_t cameraMode, double seconds)
{
    focusGuide_->TakeGuideFrame(cameraMode, seconds);
}

bool THeadlessCameraWindow::StartFocusExposure(double seconds)
{
    return focusGuide_->StartFocusExposure(seconds);
}

void THeadlessCameraWindow::SetFocusExposure(double seconds)
{
    focusGuide_->SetFocusExposure(seconds);
}

void THeadlessCameraWindow::ShowAutofocus()
{
    focusGuide_->ShowAutofocus();
}

void THeadlessCameraWindow::RunAutofocus(bool run)
{
    focusGuide_->RunAutofocus(run);
}

bool THeadlessCameraWindow::StartSequence(std::string& message)
{
    // Counts rows added or cleared since the last tick, so the runner does not start with old
    // totals.
    TakeSequencerTotals();
    return runner_->StartSequence(message);
}

void THeadlessCameraWindow::StopSequence(bool refreshStart)
{
    runner_->StopSequence(refreshStart);
}

void THeadlessCameraWindow::AbortSequence()
{
    runner_->AbortSequence();
}

void THeadlessCameraWindow::PauseSequence()
{
    runner_->PauseSequence();
}

void THeadlessCameraWindow::ResumeSequence()
{
    runner_->ResumeSequence();
}

void THeadlessCameraWindow::Dither(bool wait)
{
    runner_->Dither(wait);
}

// The pointer is never null, also when the camera is not connected, and stays valid as long as
// this window.
TACamera* THeadlessCameraWindow::Camera(bool guide)
{
    return guide ? &parts_->Guide : &parts_->Main;
}

std::vector<std::string> THeadlessCameraWindow::DriverNames(bool guide)
{
    return guide ? connection_->GuideList : connection_->MainList;
}

int32_t THeadlessCameraWindow::DriverIndex(bool guide)
{
    return guide ? connection_->GuideIndex : connection_->MainIndex;
}

void THeadlessCameraWindow::SelectDriverAndSetup(bool guide, int32_t index)
{
    if (guide) {
        // The setup calls are not given the index, so it has to be stored before they run. It
        // counts in the list that DriverNames returns for the same camera.
        connection_->GuideIndex = index;
        connection_->SetupGuide(false);
    } else {
        connection_->MainIndex = index;
        connection_->SetupMain(false);
    }
}

void THeadlessCameraWindow::ShowExposureTime(double seconds)
{
    engine_->Panel.ExposureSeconds = seconds;
}

bool THeadlessCameraWindow::StartExposureStep(bool dark, bool pauseFirst)
{
    return engine_->StartExposureStep(dark, pauseFirst);
}

void THeadlessCameraWindow::PressStart()
{
    // Required by the call, but the text is not passed on: this function has no way to return it.
    std::string message;
    runner_->CheckSequenceStart(false, message);
}

void THeadlessCameraWindow::SetBinningIndex(int32_t index, bool alsoFocus)
{
    TCameraPanel& panel = engine_->Panel;
    // Out of range values go to the nearest entry: with three names, 5 becomes 2 and -1 becomes 0.
    // The test for an empty list is needed because std::clamp must not get an upper bound of -1.
    if (!panel.BinningNames.empty())
        panel.BinningIndex = std::clamp(index, 0, static_cast<int32_t>(panel.BinningNames.size()) - 1);
    TBinningLists& lists = engine_->BinningLists;
    // The focus list has its own length and is limited separately: with four camera names and two
    // focus entries, index 3 gives 3 and 1.
    if (alsoFocus && !lists.Focus.empty())
        lists.FocusIndex = std::clamp(index, 0, static_cast<int32_t>(lists.Focus.size()) - 1);
}

void THeadlessCameraWindow::SetGuideBinningIndex(int32_t index)
{
    TBinningLists& lists = engine_->BinningLists;
    // Limited like the other binning indexes; an empty list leaves GuideIndex unchanged.
    if (!lists.Guide.empty())
        lists.GuideIndex = std::clamp(index, 0, static_cast<int32_t>(lists.Guide.size()) - 1);
}

void THeadlessCameraWindow::SetSubframePercent(double width, double height, double x, double y)
{
    TCameraPanel& panel = engine_->Panel;
    panel.SubW = width;
    panel.SubH = height;
    panel.SubX = x;
    panel.SubY = y;
}

void THeadlessCameraWindow::SetAutoDark(bool on)
{
    engine_->Panel.AutoDark = on;
}

void THeadlessCameraWindow::SelectAutoDark()
{
    // Without an active document neither the dark image nor the switch changes, so the switch is
    // not turned on here without an image.
    if (TAstroDocument* active = parts_->Documents.ActiveDocument()) {
        engine_->AutoDarkDocument = active;
        engine_->Panel.AutoDark = true;
    }
}

IFormGUISeq* THeadlessCameraWindow::SequenceWindow()
{
    return &parts_->Sequencer;
}

void THeadlessCameraWindow::SetAutosave(bool on)
{
    engine_->Panel.Autosave = on;
}

void THeadlessCameraWindow::SetSequenceNewWindow(bool on)
{
    engine_->Panel.SeqNewWindow = on;
}

std::string THeadlessCameraWindow::SequenceFolder()
{
    // Reads the runner's panel, which SetSequenceFile changes; SequenceFolder in parts_ keeps the
    // folder from the options at start.
    return runner_->Panel.SeqDir;
}

void THeadlessCameraWindow::SetSequenceFile(const std::string& name, const std::string& folder)
{
    runner_->Panel.SeqFile = name;
    runner_->Panel.SeqDir = folder;
}

TASequence* THeadlessCameraWindow::Sequence()
{
    return &engine_->Sequence;
}

namespace {

// The windowless focus, guide, autofocus and autoguide "windows" the focus
// page opens.
IFormGUIAutofocus* MakeHeadlessAutofocus()
{
    THeadlessCameraWindow* window = HeadlessCameraWindow();
    if (window == nullptr) return nullptr;
    IFormGUIAutofocus* autofocus = &window->HeadlessAutofocus();
    SetFormGUIAutofocus(autofocus);
    return autofocus;
}

void ShowHeadlessAutofocus(IFormGUIAutofocus& autofocus)
{
    // The registered object may be another implementation of the interface; the cast then gives
    // null and nothing is shown.
    if (auto* engine = dynamic_cast<TAutofocusEngine*>(&autofocus)) engine->FormShow();
}

IFormGUIAutoguide* MakeHeadlessAutoguide()
{
    THeadlessCameraWindow* window = HeadlessCameraWindow();
    if (window == nullptr) return nullptr;
    IFormGUIAutoguide* autoguide = &window->HeadlessAutoguide();
    SetFormGUIAutoguide(autoguide);
    return autoguide;
}

void ShowHeadlessAutoguide(IFormGUIAutoguide& autoguide)
{
    if (auto* engine = dynamic_cast<TAutoguideEngine*>(&autoguide)) engine->FormShow();
}

IFormGUISubFocus* MakeHeadlessSubFocus()
{
    THeadlessCameraWindow* window = HeadlessCameraWindow();
    if (window == nullptr) return nullptr;
    IFormGUISubFocus* focus = &window->HeadlessSubFocus();
    SetFormGUISubFocus(focus);
    return focus;
}

void ShowHeadlessSubFocus(IFormGUISubFocus& focus)
{
    if (auto* engine = dynamic_cast<TSubFocusEngine*>(&focus)) engine->FormShow();
}

IFormGUISubGuide* MakeHeadlessSubGuide()
{
    THeadlessCameraWindow* window = HeadlessCameraWindow();
    if (window == nullptr) return nullptr;
    // Replaces the previous engine, so opening the guide page again starts with a fresh one.
    IFormGUISubGuide* guide = &window->NewHeadlessSubGuide();
    SetFormGUISubGuide(guide);
    return guide;
}

void ShowHeadlessSubGuide(IFormGUISubGuide& guide)
{
    if (auto* engine = dynamic_cast<TSubGuideEngine*>(&guide)) engine->FormShow();
}

} // namespace

void InstallHeadlessCameraWindow()
{
    FormGUIMainMaker() = [] {
        // Built at the first call; later calls keep the existing window. The slot is filled only
        // after the constructor has returned, so HeadlessCameraWindow() still gives null while the
        // window is being built.
        if (!HeadlessWindowSlot()) HeadlessWindowSlot() = std::make_unique<THeadlessCameraWindow>();
    };
    ToolWindowMaker<IFormGUIAutofocus>() = {MakeHeadlessAutofocus, ShowHeadlessAutofocus};
    ToolWindowMaker<IFormGUIAutoguide>() = {MakeHeadlessAutoguide, ShowHeadlessAutoguide};
    ToolWindowMaker<IFormGUISubFocus>() = {MakeHeadlessSubFocus, ShowHeadlessSubFocus};
    ToolWindowMaker<IFormGUISubGuide>() = {MakeHeadlessSubGuide, ShowHeadlessSubGuide};
}

// Makers are withdrawn first, so nothing can ask for a new window or engine while the old ones are
// being destroyed.
void ReleaseHeadlessCameraWindow()
{
    FormGUIMainMaker() = nullptr;
    ToolWindowMaker<IFormGUIAutofocus>() = {};
    ToolWindowMaker<IFormGUIAutoguide>() = {};
    ToolWindowMaker<IFormGUISubFocus>() = {};
    ToolWindowMaker<IFormGUISubGuide>() = {};
    HeadlessWindowSlot().reset();
}

// Null before the maker has run and after the release. The caller does not own the window and must
// not keep the pointer beyond the release.
THeadlessCameraWindow* HeadlessCameraWindow()
{
    return HeadlessWindowSlot().get();
}

} // namespace ov
