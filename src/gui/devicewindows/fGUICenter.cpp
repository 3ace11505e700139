/*
 * Links a centring engine to a window's controls. A button or timer fetches the current camera and
 * calls engine_, which answers through the callbacks set in FormCreate, and those redraw the log,
 * frame, progress bar and buttons. Settings move between GlobalOptions, the engine and the
 * controls, and loading_ stops half-filled controls from being read back. FormCreate has to run
 * before the engine is used, because it sets the callbacks and the start state. The engine can let
 * window messages through during a run, so handlers may run inside an engine call and have to
 * respect its Running flag.
 */
#include "devicewindows/fGUICenter.h"

#include "devicewindows/fGUIMain.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "documents/view/Dragger.h"
#include "platform/Clock.h"
#include "tools/DialogControls.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtInput.h"
#include "vcl/Rounding.h"
#include "vcl/SystemColors.h"
#include "vcl/TPaintBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kCenterHelpContext = 1102;
constexpr uint32_t kCenterSavePauseMs = 100;
// At 200 ms the auto start and auto close timers tick five times a second.
constexpr uint32_t kCenterTimerMs = 200;
constexpr uint32_t kCenterScriptCloseMs = 1500;
constexpr int32_t kCenterRow = 26;
constexpr int32_t kCenterLeft = 8;
constexpr int32_t kCenterColumn = 236;
constexpr int32_t kCenterPanelLeft = 260;
constexpr int32_t kCenterPanelWidth = 640;
constexpr int32_t kCenterPanelHeight = 480;
// The image panel: the button face blended with black at 60/256.
constexpr int32_t kCenterPanelBlend = 60;
constexpr vcl::TColor kCenterGaugeShade = 0x242424;
constexpr vcl::TColor kCenterRunColor = 0xE8B050;
constexpr vcl::TColor kCenterRunDark = 0x303020;
constexpr vcl::TColor kCenterCountdownColor = 0x28D080;
constexpr vcl::TColor kCenterCountdownDark = 0x203030;
constexpr int32_t kCenterLogPoints = 9;

// Set in FormCreate and cleared in FormDestroy. It only refers to the window and does not own it.
TFormGUICenter* gCenterWindow = nullptr;

void PlaceCenterRow(QWidget& widget, int32_t left, int32_t row, int32_t width)
{
    PlaceRowControl(widget, left, row, kCenterRow, width);
}

// The pointer leads into the camera window, so it must not outlive that window. TakeSurroundings
// therefore asks again before each use instead of relying on an earlier answer.
TACamera* CameraWindowCamera()
{
    auto* window = FormGUIMainWindow();
    return window ? &window->MainCamera() : nullptr;
}

// Null without an active document, or when the document holds no image. The document keeps
// ownership, so the result is good only while that document keeps the image.
const TAImage* ActiveImageOfWindows()
{
    TAstroDocument* document = ActiveDocument();
    return document ? document->Image.get() : nullptr;
}

} // namespace

TFormGUICenter* FormGUICenterWindow()
{
    return gCenterWindow;
}

void InstallFormGUICenter()
{
    // The first function reuses the registered window and creates one only if there is none. The
    // second ignores its argument and restores the registered window, so it does nothing once the
    // window is gone.
    ToolWindowMaker<IFormGUICenter>() = {[]() -> IFormGUICenter* {
                                             if (TFormGUICenter* form = FormGUICenterWindow())
                                                 return &form->Engine();
                                             auto* form = vcl::CreateForm<TFormGUICenter>();
                                             return &form->Engine();
                                         },
                                         [](IFormGUICenter&) {
                                             TFormGUICenter* form = FormGUICenterWindow();
                                             if (form) form->ShowRestored();
                                         }};
}

TFormGUICenter::TFormGUICenter(QWidget* parent) : TForm(parent), engine_(platform::Clock())
{
    vcl::TForm::SetCaption("Center");
}

TFormGUICenter::~TFormGUICenter() = default;

void TFormGUICenter::BuildLayout()
{
    LabTime.SetText("Exposure");
    PlaceCenterRow(LabTime, kCenterLeft, 0, 100);
    // The limits 0 and 20 agree with the clamp in LoadOptions. Change both together, or a stored
    // exposure could lie outside what the box accepts.
    SetUpNumEdit(EdTime, 0.0, 20.0, 0.5, 0.0, false, 1);
    PlaceCenterRow(EdTime, kCenterLeft + 110, 0, 80);
    PlaceCenterRow(CBBinning, kCenterLeft, 1, 110);
    CBBinSoft.SetText("Software 2 x 2");
    PlaceCenterRow(CBBinSoft, kCenterLeft + 120, 1, 110);
    CBVerify.SetText("Verify with extra exposure");
    PlaceCenterRow(CBVerify, kCenterLeft, 2, kCenterColumn);
    CBWaitTele.SetText("Wait telescope");
    PlaceCenterRow(CBWaitTele, kCenterLeft, 3, kCenterColumn);
    CBSyncTele.SetText("Sync telescope");
    PlaceCenterRow(CBSyncTele, kCenterLeft, 4, kCenterColumn);
    CBAutoStart.SetText("Start automatically");
    PlaceCenterRow(CBAutoStart, kCenterLeft, 5, kCenterColumn);
    CBAutoclose.SetText("Close automatically in");
    PlaceCenterRow(CBAutoclose, kCenterLeft, 6, 160);
    // The limits 1 and 9 are repeated by the clamps in LoadOptions and TakeSettings.
    SetUpNumEdit(EdAutoclose, 1.0, 9.0, 1.0, 0.0, true, 0);
    PlaceCenterRow(EdAutoclose, kCenterLeft + 165, 6, 40);
    LabAutoclose.SetText("s");
    PlaceCenterRow(LabAutoclose, kCenterLeft + 210, 6, 20);
    CBFullScreen.SetText("Full screen");
    PlaceCenterRow(CBFullScreen, kCenterLeft, 7, kCenterColumn);
    ButSaveOptions.SetText("Save options");
    PlaceCenterRow(ButSaveOptions, kCenterLeft, 8, 110);
    ButTestExposure.SetText("Test exposure");
    PlaceCenterRow(ButTestExposure, kCenterLeft + 120, 8, 110);
    ButStart.SetText("START");
    PlaceCenterRow(ButStart, kCenterLeft, 9, 70);
    ButStop.SetText("STOP");
    PlaceCenterRow(ButStop, kCenterLeft + 80, 9, 70);
    ButClose.SetText("Close");
    PlaceCenterRow(ButClose, kCenterLeft + 160, 9, 70);
    ButHelp.SetText("Help");
    PlaceCenterRow(ButHelp, kCenterLeft, 10, 70);
    GaugeLog.setGeometry(kCenterLeft, 8 + 11 * kCenterRow, kCenterColumn, 14);
    MemoLog.setReadOnly(true);
    QFont font = MemoLog.font();
    font.setPointSize(kCenterLogPoints);
    MemoLog.setFont(font);
    MemoLog.setGeometry(kCenterLeft, 8 + 12 * kCenterRow, kCenterColumn, 8 * kCenterRow);
    ImgPanel.setGeometry(kCenterPanelLeft, 8, kCenterPanelWidth, kCenterPanelHeight);
    // Width 260 + 640 + 8 = 908 and height 480 + 16 = 496, which leaves 8 pixels above, below and
    // to the right of the image panel.
    resize(kCenterPanelLeft + kCenterPanelWidth + 8, kCenterPanelHeight + 16);
}

void TFormGUICenter::FormCreate()
{
    BuildLayout();
    gCenterWindow = this;
    SetFormGUICenter(&engine_);
    // Only the default source. TakeSurroundings calls it on each use, so a function put in its
    // place after creation takes effect at the next show, start or auto start tick.
    CameraSource = [] { return CameraWindowCamera(); };
    // All three timers begin switched off. The engine switches auto start through
    // OnAutoStartTimer, UpdateButtons switches auto close with the countdown, and OnScriptClose
    // arms the script close.
    TimerAutoStart.SetInterval(kCenterTimerMs);
    TimerAutoStart.SetEnabled(false);
    TimerAutoStart.OnTimer = [this](vcl::TComponent*) { TimerAutoStartTimer(); };
    TimerAutoClose.SetInterval(kCenterTimerMs);
    TimerAutoClose.SetEnabled(false);
    TimerAutoClose.OnTimer = [this](vcl::TComponent*) { TimerAutoCloseTimer(); };
    TimerScriptClose.SetInterval(kCenterScriptCloseMs);
    TimerScriptClose.SetEnabled(false);
    TimerScriptClose.OnTimer = [this](vcl::TComponent*) { TimerScriptCloseTimer(); };

    // Clicks and timers are handled here while an engine call is still on the stack. That is how
    // STOP gets through during a run, and why starting and closing are barred while Running is
    // set.
    engine_.ProcessMessages = [] { QCoreApplication::processEvents(); };
    engine_.ActiveImage = [] { return ActiveImageOfWindows(); };
    engine_.OnLog = [this] { ShowLog(); };
    engine_.OnFrame = [this] { ShowFrame(); };
    engine_.OnProgress = [this] { ShowProgress(); };
    engine_.OnButtons = [this] { UpdateButtons(); };
    engine_.OnSettings = [this] { ShowSettings(); };
    engine_.OnAutoStartTimer = [this](bool on) { TimerAutoStart.SetEnabled(on); };
    engine_.OnCloseRequest = [this] { Close(); };
    // The engine's delay replaces the 1500 ms set above. The interval is set before the timer is
    // enabled, so the wait runs with the new value.
    engine_.OnScriptClose = [this](int32_t ms) {
        TimerScriptClose.SetInterval(static_cast<uint32_t>(ms));
        TimerScriptClose.SetEnabled(true);
    };
    // Qt keeps override cursors on a stack, so each busy(true) needs exactly one busy(false), or
    // the busy cursor stays over the whole application.
    engine_.OnBusyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        else
            QApplication::restoreOverrideCursor();
    };

    EdTime.OnChange = [this](vcl::TComponent*) { TakeSettings(); };
    EdAutoclose.OnChange = [this](vcl::TComponent*) { TakeSettings(); };
    CBBinning.OnChange = [this](vcl::TComponent*) { TakeSettings(); };
    // CBAutoclose and CBFullScreen are missing from this list because their own handlers do
    // further work besides calling TakeSettings.
    for (vcl::TCheckBox* box : {&CBBinSoft, &CBVerify, &CBWaitTele, &CBSyncTele, &CBAutoStart})
        box->OnClick = [this](vcl::TComponent*) { TakeSettings(); };
    CBAutoclose.OnClick = [this](vcl::TComponent*) { CBAutocloseClick(); };
    CBFullScreen.OnClick = [this](vcl::TComponent*) { CBFullScreenClick(); };
    ButSaveOptions.OnClick = [this](vcl::TComponent*) { ButSaveOptionsClick(); };
    ButTestExposure.OnClick = [this](vcl::TComponent*) { ButTestExposureClick(); };
    ButStart.OnClick = [this](vcl::TComponent*) { ButStartClick(); };
    ButStop.OnClick = [this](vcl::TComponent*) { ButStopClick(); };
    ButClose.OnClick = [this](vcl::TComponent*) { ButCloseClick(); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ButHelpClick(); };
    // The label's mouse presses reach LabTimeMouseDown by way of eventFilter.
    LabTime.installEventFilter(this);
    ImgPanel.OnPBoxPaint = [this](vcl::TComponent*) { ImgPanel.PaintBitmap(frameView_.Bitmap, nullptr, 0); };
    ImgPanel.OnPBoxMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                      int32_t y) {
        // wheelEvent passes the wheel on only while the image panel has the focus, so a click on
        // the image has to take it.
        ImgPanel.PBox->setFocus();
        DragController().BeginDrag(button, &ImgPanel, x, y);
    };
    ImgPanel.OnPBoxMouseMove = [](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t y) {
        DragController().DragMove(x, y);
    };
    ImgPanel.OnPBoxMouseUp = [](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                int32_t y) {
        DragController().EndDrag(button, x, y, true);
        DragController().Cancel();
    };
    // The form sees key presses before the focused control does, which FormKeyDown needs to serve
    // the image while another control has the focus.
    KeyPreview = true;

    // The display image fills the panel until the first frame comes.
    engine_.Frame->Resize(std::max(ImgPanel.width() - 60, 16), std::max(ImgPanel.height() - 100, 16), false);
    // With the 640 x 480 panel the blank frame measures 580 x 380, and the floor of 16 keeps the
    // size positive for a very small panel. Filling it gives ShowFrame defined pixels before any
    // run.
    engine_.Frame->Fill(0.0f);
    frameView_.Bitmap.SetSize(16, 16);
    ShowFrame();
    MemoLog.clear();
    // Runs once the handlers are wired. ShowSettings, called at its end, raises loading_ so that
    // filling the controls does not write back into the engine.
    LoadOptions();
    engine_.Stretch = 0.0;
    engine_.AutoStartTicks = 0;
    engine_.TargetRa = -1.0;
    engine_.Running = false;
    engine_.StopRequested = false;
    engine_.TestExposure = false;
    engine_.Automatic = false;
    frameView_.Autozoom = GlobalOptions.CameraImage.Autozoom;
    const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
    ImgPanel.Color = ColorBlend(face, 0, kCenterPanelBlend);
    ImgPanel.UpdateColors();
    PrepareLook();
}

void TFormGUICenter::FormShow()
{
    // The camera is refreshed before the engine's own FormShow, so that the engine starts from the
    // camera of this showing. This handler does not call LoadOptions, so it leaves unsaved choices
    // from an earlier showing alone.
    TakeSurroundings();
    engine_.FormShow();
    ShowCaption();
    GaugeLog.SetBackColor(ColorSub(vcl::SysColor(vcl::clBtnFace), kCenterGaugeShade));
    ShowProgress();
    UpdateButtons();
    // Applies a full screen setting that was made by code, which CBFullScreenClick stores without
    // resizing the window.
    if (CBFullScreen.Checked()) showMaximized();
}

// Close() from the button, the engine's request or the script timer also passes through here, so
// the engine can refuse each of them.
void TFormGUICenter::FormCloseQuery(bool& canClose)
{
    canClose = engine_.CanClose();
}

void TFormGUICenter::FormClose(vcl::TCloseAction& action)
{
    (void)action;
    // Both closing timers are stopped, so that one still pending cannot close the window after it
    // is shown again. The action is left as given.
    TimerScriptClose.SetEnabled(false);
    TimerAutoClose.SetEnabled(false);
    engine_.FormClose();
}

void TFormGUICenter::FormDestroy()
{
    // The comparison keeps the end of one window from clearing the registration of another made
    // later.
    if (gCenterWindow == this) gCenterWindow = nullptr;
}

// A null result is passed on to the engine as it is, so MainCamera is null when there is no camera
// window.
void TFormGUICenter::TakeSurroundings()
{
    engine_.MainCamera = CameraSource ? CameraSource() : nullptr;
}

void TFormGUICenter::ShowCaption()
{
    setWindowTitle(ImageWindowSource() ? QStringLiteral("*****") : QStringLiteral("Center"));
}

// --- Settings ---

void TFormGUICenter::LoadOptions()
{
    const TAutocenterOptions& options = GlobalOptions.Autocenter;
    // A stored exposure of 35 becomes 20, and a negative one becomes 0.
    engine_.Exposure = std::clamp(options.Exposure, 0.0, 20.0);
    // With three binnings, 0 to 2 are accepted. Any other value leaves the engine's present index
    // alone.
    if (options.BinningIndex >= 0 && options.BinningIndex < static_cast<int32_t>(engine_.Binnings.size()))
        engine_.BinningIndex = options.BinningIndex;
    // Verify is neither loaded here nor stored by SaveOptions, so the engine's present value
    // stays.
    TCenterSettings& settings = engine_.Settings;
    settings.SoftBinning = options.ExtraBinning;
    settings.FullScreen = options.FullScreen;
    // Rounding comes before the clamp: 0.3 gives 0 and then 1, while 12 gives 9.
    settings.AutoCloseSeconds = std::clamp(RoundClamped(options.AutoCloseTime), 1, 9);
    settings.AutoClose = options.AutoClose;
    settings.AutoStart = options.AutoStart;
    settings.WaitTelescope = options.WaitTelescope;
    settings.SyncTelescope = options.SyncTelescope;
    ShowSettings();
}

void TFormGUICenter::SaveOptions()
{
    // The controls are read first, so that the options get what the window shows now. The values
    // go into GlobalOptions in memory, and nothing is written to disk here.
    TakeSettings();
    TAutocenterOptions& options = GlobalOptions.Autocenter;
    const TCenterSettings& settings = engine_.Settings;
    options.Exposure = engine_.Exposure;
    options.BinningIndex = engine_.BinningIndex;
    options.ExtraBinning = settings.SoftBinning;
    options.FullScreen = settings.FullScreen;
    options.AutoCloseTime = settings.AutoCloseSeconds;
    options.AutoClose = settings.AutoClose;
    options.AutoStart = settings.AutoStart;
    options.WaitTelescope = settings.WaitTelescope;
    options.SyncTelescope = settings.SyncTelescope;
}

void TFormGUICenter::ShowSettings()
{
    // Setting a control may fire its change event. Without the flag, filling EdTime would make
    // TakeSettings copy the old state of the boxes not yet filled over the engine's settings.
    loading_ = true;
    const TCenterSettings& settings = engine_.Settings;
    EdTime.SetValue(engine_.Exposure);
    CBBinning.ClearItems();
    for (const std::string& name : engine_.Binnings)
        CBBinning.AddItem(QString::fromStdString(name));
    // Index 7 in a list of three selects the last item, 2. For an empty list the upper bound is
    // max(-1, 0) = 0, which keeps the clamp's limits in order.
    CBBinning.SetItemIndex(std::clamp(engine_.BinningIndex, 0, std::max(CBBinning.ItemCount() - 1, 0)));
    CBBinSoft.SetChecked(settings.SoftBinning);
    CBVerify.SetChecked(settings.Verify);
    CBWaitTele.SetChecked(settings.WaitTelescope);
    CBSyncTele.SetChecked(settings.SyncTelescope);
    CBAutoStart.SetChecked(settings.AutoStart);
    EdAutoclose.SetValue(settings.AutoCloseSeconds);
    CBAutoclose.SetChecked(settings.AutoClose);
    CBFullScreen.SetChecked(settings.FullScreen);
    // The flag has to drop before CBAutocloseClick, whose TakeSettings would otherwise return at
    // once. That call also copies adjusted values back, such as a binning index that was just
    // clamped.
    loading_ = false;
    CBAutocloseClick();
}

void TFormGUICenter::TakeSettings()
{
    if (loading_) return;
    TCenterSettings& settings = engine_.Settings;
    engine_.Exposure = EdTime.GetValue();
    // A list without a selection reports a negative index, and the engine then keeps its earlier
    // choice.
    if (CBBinning.ItemIndex() >= 0) engine_.BinningIndex = CBBinning.ItemIndex();
    settings.SoftBinning = CBBinSoft.Checked();
    settings.Verify = CBVerify.Checked();
    settings.WaitTelescope = CBWaitTele.Checked();
    settings.SyncTelescope = CBSyncTele.Checked();
    settings.AutoStart = CBAutoStart.Checked();
    settings.AutoClose = CBAutoclose.Checked();
    settings.AutoCloseSeconds = std::clamp(EdAutoclose.GetIntValue(), 1, 9);
    settings.FullScreen = CBFullScreen.Checked();
}

// --- Buttons ---

void TFormGUICenter::UpdateButtons()
{
    const bool running = engine_.Running;
    ButStart.setEnabled(!running);
    ButTestExposure.setEnabled(!running);
    ButClose.setEnabled(!running);
    // A countdown happens outside a run, so STOP has to stay available for it although Running is
    // false.
    ButStop.setEnabled(running || engine_.Countdown);
    // The auto close timer has no other switch for starting, so the engine has to call OnButtons
    // when Countdown changes.
    TimerAutoClose.SetEnabled(engine_.Countdown);
}

void TFormGUICenter::ButStartClick()
{
    // Start must not work with a camera pointer from an earlier showing. The argument false asks
    // for a full run, true for a test exposure.
    TakeSurroundings();
    engine_.Start(false);
}

void TFormGUICenter::ButTestExposureClick()
{
    TakeSurroundings();
    engine_.Start(true);
}

void TFormGUICenter::ButStopClick()
{
    engine_.RequestStop();
    // STOP may also be pressed during a countdown, and only UpdateButtons switches that
    // countdown's timer off.
    UpdateButtons();
}

void TFormGUICenter::ButCloseClick()
{
    // The button is disabled during a run, but this check also covers a direct call of the
    // handler.
    if (!engine_.Running) Close();
}

void TFormGUICenter::ButSaveOptionsClick()
{
    // The pause blocks the window's thread for 100 ms before the options are stored and the log
    // line appears.
    platform::SleepMs(kCenterSavePauseMs);
    SaveOptions();
    engine_.LogLine("Options saved");
}

void TFormGUICenter::ButHelpClick()
{
    ShowHelpContext(kCenterHelpContext);
}

// Besides answering clicks, this ends ShowSettings, so the seconds box is enabled or disabled to
// match the tick after loading too.
void TFormGUICenter::CBAutocloseClick()
{
    const bool on = CBAutoclose.Checked();
    EdAutoclose.setEnabled(on);
    EdAutoclose.SetEnabledLook(on);
    TakeSettings();
}

void TFormGUICenter::CBFullScreenClick()
{
    // Comes before the focus check, so that a change made by code still reaches the engine.
    TakeSettings();
    // A setting made by code changes the next showing only.
    if (!CBFullScreen.hasFocus()) return;
    if (CBFullScreen.Checked())
        showMaximized();
    else
        showNormal();
}

void TFormGUICenter::LabTimeMouseDown(bool shift, bool ctrl)
{
    if (!shift || !ctrl) return;
    // The flag lives outside this window and keeps its value when the window closes, which is why
    // FormShow refreshes the caption too.
    ImageWindowSource() = !ImageWindowSource();
    ShowCaption();
}

void TFormGUICenter::TimerAutoStartTimer()
{
    // The camera is fetched on each tick, so a camera window opened during the wait is noticed.
    TakeSurroundings();
    engine_.TimerAutoStartTimer();
}

void TFormGUICenter::TimerAutoCloseTimer()
{
    engine_.TimerAutoCloseTimer();
}

void TFormGUICenter::TimerScriptCloseTimer()
{
    // Makes the timer fire once. FormCloseQuery may refuse the close, and a timer left on would
    // then try again at each interval.
    TimerScriptClose.SetEnabled(false);
    Close();
}

// --- Keys, the wheel and the label ---

bool TFormGUICenter::eventFilter(QObject* watched, QEvent* event)
{
    // Any mouse button counts. The event still goes on to the base class, so the label behaves as
    // usual.
    if (watched == &LabTime && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        LabTimeMouseDown(mouse->modifiers().testFlag(Qt::ShiftModifier),
                         mouse->modifiers().testFlag(Qt::ControlModifier));
    }
    return TForm::eventFilter(watched, event);
}

void TFormGUICenter::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    frameView_.KeyDown(key, shift, *this);
}

void TFormGUICenter::wheelEvent(QWheelEvent* event)
{
    // Without the focus on the panel the wheel does nothing. Otherwise the view handles it, and
    // its callback in the header passes notches to the engine's ChangeStretch.
    if (frameView_.PanelFocused()) frameView_.Wheel(event);
}

// --- Display ---

void TFormGUICenter::ShowLog()
{
    // The whole text is rebuilt from the engine's log on each call, so lines the engine has
    // removed vanish here as well.
    QString text;
    for (const std::string& line : engine_.Log)
        text += QString::fromStdString(line) + "\n";
    MemoLog.SetText(text);
}

void TFormGUICenter::ShowProgress()
{
    const vcl::TColor color = engine_.Countdown ? DarkSubColor(kCenterCountdownColor, kCenterCountdownDark)
                                                : DarkSubColor(kCenterRunColor, kCenterRunDark);
    GaugeLog.SetForeColor(color);
    // The maximum is at least 1, so an engine with no steps yet does not give the gauge an empty
    // range. It is set before the progress, so the new value is not measured against the old
    // maximum.
    GaugeLog.SetMaxValue(std::max(engine_.ProgressMax, 1));
    GaugeLog.SetProgress(engine_.Progress);
}

// Runs once in FormCreate with the blank frame, then each time the engine reports OnFrame.
void TFormGUICenter::ShowFrame()
{
    frameView_.Show(*engine_.Frame);
}

} // namespace ov
