/*
 * Wires a guiding engine to a window: commands and mouse clicks go into the engine, and the engine
 * answers through callbacks that refresh the image, labels, check boxes and statistics. FormCreate
 * installs those callbacks and must run before the engine is used through the window, and
 * FormDestroy withdraws what was registered globally. Guide settings live in GlobalOptions.Guide,
 * so the controls are copies that are refilled under the loading_ flag. Painting and mouse
 * handling share ImageBox, which keeps clicks and drawn marks on the same geometry. Closing during
 * a calibration only hides the window, and RunCalibration deletes it afterwards.
 */
#include "devicewindows/fGUISubGuide.h"

#include "devicewindows/GUIFormOptGuide.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUITelescope.h"

#include "app/HelpTopics.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/GuideHistory.h"
#include "devices/GuideTexts.h"
#include "devices/SideOfPier.h"
#include "devicewindows/TTelescopeControl.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/Format.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtUiServices.h"
#include "vcl/UiServices.h"

#include <QCoreApplication>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

constexpr int32_t kSubGuideHelpContext = 1106;
// The image panel keeps this margin round its box.
constexpr int32_t kSubGuideImageMargin = 6;
// These colours are 0xRRGGBB and reach QColor as a QRgb, whose alpha is ignored, so they paint
// opaque without a leading FF. For example 0xFFA500 is red 255, green 165, blue 0.
constexpr uint32_t kSubGuideStarColor = 0x00FF00;
constexpr uint32_t kSubGuideLockColor = 0xFF4040;
constexpr uint32_t kSubGuideSlitLockColor = 0xFFA500;
constexpr uint32_t kSubGuideIgnoreColor = 0xFF00FF;
constexpr uint32_t kSubGuideDitherColor = 0x4080FF;
constexpr uint32_t kSubGuideTextColor = 0xFFFF00;
constexpr uint32_t kSubGuideSlitButtonColor = 0xC0C0C0;
// Pauses of the telescope button.
constexpr uint32_t kSubGuideDisconnectPauseMs = 200;
constexpr uint32_t kSubGuideConnectPauseMs = 500;

// Set in FormCreate and cleared in FormDestroy. It does not own the window, and a hidden window
// that waits for its calibration to end is still reachable here.
TFormGUISubGuide* gSubGuideWindow = nullptr;
// Where the window was when it last closed, and its graph scale; the first
// opening centres it on the main window.
bool gSubGuidePlaced = false;
QPoint gSubGuidePosition;
// Zero means no scale has been saved yet; FormCreate then leaves the scale of the new history
// alone.
double gSubGuideGraphScale = 0.0;

QString SubGuideText(const std::string& text)
{
    return QString::fromStdString(text);
}

// Finds the telescope engine afresh on each call instead of keeping a pointer, and gives null when
// there is no telescope window or it is of another type. Callers must test the result.
TTelescopeControl* SubGuideTelescope()
{
    auto* window = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
    return window ? &window->Engine() : nullptr;
}

// "%g , %g" of the lock on the full frame, each rounded to 0.01.
std::string SubGuideSlitPositionText(double x, double y)
{
    // Rounding works on hundredths: 12.3456 becomes 1234.56, then 1235, then 12.35. The %g format
    // drops trailing zeros, so 12.00 is shown as 12.
    return vcl::Format("%g , %g", {std::round(x * 100.0) / 100.0, std::round(y * 100.0) / 100.0});
}

} // namespace

TFormGUISubGuide* FormGUISubGuideWindow()
{
    return gSubGuideWindow;
}

void InstallFormGUISubGuide()
{
    // The maker has two steps: the first creates the form and returns its engine without showing
    // it, the second shows and raises the window. The second finds the form through the global
    // pointer, because it is handed only the engine.
    ToolWindowMaker<IFormGUISubGuide>() = {[]() -> IFormGUISubGuide* {
                                               auto* camera = FormGUIMainWindow();
                                               auto* form = vcl::CreateForm<TFormGUISubGuide>(camera);
                                               if (camera) form->TakeCameraWindow(*camera);
                                               return &form->Engine();
                                           },
                                           [](IFormGUISubGuide&) {
                                               TFormGUISubGuide* form = FormGUISubGuideWindow();
                                               if (!form) return;
                                               form->Show();
                                               form->raise();
                                           }};
    // "Calibrate Bumps" of the telescope window: the shown guide window
    // calibrates; without it, the full-frame autoguider's share.
    std::function<void()> autoguider = TFormGUITelescope::CalibrateBumpsSlot();
    // The earlier handler is copied before the slot is overwritten, so it can still be called from
    // inside the new one. Assigning the slot again later without such a copy would drop this
    // handler.
    TFormGUITelescope::CalibrateBumpsSlot() = [autoguider] {
        TFormGUISubGuide* form = FormGUISubGuideWindow();
        // A window that exists is not enough: the guide window must also count as open, and the
        // registered engine must be this form's own. Otherwise the call falls through to the
        // earlier handler.
        if (form && GuideWindowOpen() && FormGUISubGuide() == &form->Engine()) {
            form->RunCalibration();
            return;
        }
        if (autoguider) autoguider();
    };
}

TFormGUISubGuide::TFormGUISubGuide(QWidget* parent) : TForm(parent), engine_(platform::Clock())
{
    setWindowFlag(Qt::Window);
    vcl::TForm::SetCaption("Guide Window");
}

TFormGUISubGuide::~TFormGUISubGuide() = default;

// Hands the engine pointers into the camera window, not copies, so the engine sees later changes
// to the cameras and lists. The camera window must therefore outlive the engine's use of them.
void TFormGUISubGuide::TakeCameraWindow(TFormGUIMain& camera)
{
    engine_.MainCamera = &camera.MainCamera();
    engine_.GuideCamera = &camera.GuideCamera();
    engine_.Panel = &camera.FocusGuide().Panel;
    engine_.Binnings = &camera.Engine().BinningLists;
}

void TFormGUISubGuide::BuildLayout()
{
    PageControl.addTab(&TSView, "View");
    PageControl.addTab(&TSOptions, "Options");
    PageControl.addTab(&TSStats, "Statistics");
    LabCalibrate.SetText("Start calibration ?");
    LabCalibrate.setGeometry(10, 8, 160, 20);
    ButCalOK.SetText("OK");
    ButCalOK.setGeometry(10, 34, 70, 24);
    ButCalCancel.SetText("Cancel");
    ButCalCancel.setGeometry(90, 34, 70, 24);
    PanCalibrate.resize(180, 68);
    PanCalibrate.hide();

    ButMark.SetText("Mark star");
    ButCalibrate.SetText("Calibrate");
    ButTelescope.SetText("Connect");
    ButTelescope.setCheckable(true);
    CBEnable.SetText("Enable");
    CbEnableX.SetText("RA");
    CbEnableDn.SetText("Dn");
    CbEnableDs.SetText("Ds");
    int32_t left = 6;
    // The running left edge places the buttons at 6, 94 and 182 and leaves 270 for the first check
    // box of the next loop.
    for (QWidget* w : std::initializer_list<QWidget*>{&ButMark, &ButCalibrate, &ButTelescope}) {
        w->setGeometry(left, 4, 84, 24);
        left += 88;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{&CBEnable, &CbEnableX, &CbEnableDn, &CbEnableDs}) {
        w->setGeometry(left, 6, w == &CBEnable ? 64 : 44, 20);
        left += w == &CBEnable ? 66 : 46;
    }
    LabRA.setGeometry(6, 32, 120, 20);
    LabDE.setGeometry(130, 32, 120, 20);
    LabRA.SetText("RA ");
    LabDE.SetText("DE ");

    MemoSettings.setReadOnly(true);
    MemoSettings.setGeometry(8, 8, 300, 150);
    CBSlit.SetText("Guide on slit");
    CBSlit.setGeometry(8, 166, 140, 22);
    CBFlipH.SetText("Flip image X");
    CBFlipH.setGeometry(8, 192, 140, 22);
    CBFlipV.SetText("Flip image Y");
    CBFlipV.setGeometry(150, 192, 140, 22);
    ButConfigure.SetText(" Configure ..");
    ButConfigure.setGeometry(8, 222, 110, 24);
    ButAOCenter.SetText("AO Center");
    ButAOCenter.setGeometry(124, 222, 90, 24);
    ButHelp.SetText("Help");
    ButHelp.setGeometry(220, 222, 70, 24);

    MenuButtonsVisible = SlitMenu.addAction("Buttons always visible");
    MenuButtonsVisible->setCheckable(true);
    MenuIgnoreBrighter = SlitMenu.addAction("Ignore brighter stars");
    MenuIgnoreBrighter->setCheckable(true);
    resize(420, 420);
}

// Lays the window out from the bottom up. With a height of 420 the status line starts at 398, the
// bottom panel covers 340 to 396 and the pages take the upper 338 pixels. The image panel takes
// its size from TSView, so PageControl must get its geometry first.
void TFormGUISubGuide::resizeEvent(QResizeEvent* event)
{
    vcl::TForm::resizeEvent(event);
    const int32_t w = width();
    const int32_t h = height();
    LabStatus.setGeometry(4, h - 22, w - 8, 20);
    PanelBottom.setGeometry(0, h - 80, w, 56);
    PageControl.setGeometry(0, 0, w, h - 82);
    ImagePanel.setGeometry(0, 0, TSView.width(), TSView.height());
    PanCalibrate.move((TSView.width() - PanCalibrate.width()) / 2,
                      (TSView.height() - PanCalibrate.height()) / 2);
    engine_.FormResize();
}

void TFormGUISubGuide::FormCreate()
{
    // Must come first: it creates the menu actions that are connected further down, which are null
    // until then.
    BuildLayout();
    gSubGuideWindow = this;
    SetFormGUISubGuide(&engine_);
    KeyPreview = true;

    engine_.Telescope = [] { return SubGuideTelescope(); };
    // When the engine calls this, window events are handled inside the engine's own call. A click
    // or a close can thus arrive in the middle of a calibration, which is why ButCalibrateClick
    // and FormClose test Calibrating.
    engine_.ProcessMessages = [] { QCoreApplication::processEvents(); };
    engine_.OnFrame = [this] { ShowFrame(); };
    engine_.OnStatus = [this](const std::string& text) { LabStatus.SetText(SubGuideText(text)); };
    engine_.OnCaption = [this](const std::string& text) { vcl::TForm::SetCaption(SubGuideText(text)); };
    engine_.OnAxes = [this] { ShowAxes(); };
    engine_.OnBusy = [](bool busy) {
        vcl::UiServices().SetCursor(busy ? vcl::TCursorKind::AppStart : vcl::TCursorKind::Default);
    };
    // The bump page of the telescope window is opened only when that window asked for a bump
    // calibration; otherwise just the summary here is renewed.
    engine_.OnCalibrationResult = [this] {
        ShowSettingsSummary();
        auto* telescope = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
        if (telescope && telescope->Engine().BumpCalibrating) telescope->ShowBumpOptions();
    };
    engine_.OnSettings = [this] { ShowSettingsSummary(); };
    engine_.OnSlitTimer = [this] { RestartSlitTimer(); };
    // A hidden statistics page is not redrawn for new data; the page-change handler below redraws
    // it when it is selected.
    engine_.OnHistory = [this] {
        if (PageControl.currentWidget() == &TSStats) TSStats.Redraw();
    };
    engine_.OnAdaptiveFactors = [this](const std::string& text) { ButCalibrate.SetText(SubGuideText(text)); };
    engine_.OnCloseWindow = [this] { Close(); };
    // The receiver captures this window, so its handle is kept and FormDestroy removes it before
    // the window is gone.
    genericReceiver_ = platform::AddMessageAnswerer("OV_GENERIC", [this](int32_t wParam, int32_t lParam) {
        return engine_.GenericMessage(wParam, lParam);
    });

    ButMark.OnClick = [this](vcl::TComponent*) { ButMarkClick(); };
    ButCalibrate.OnClick = [this](vcl::TComponent*) { ButCalibrateClick(); };
    ButCalOK.OnClick = [this](vcl::TComponent*) { ButCalOKClick(); };
    ButCalCancel.OnClick = [this](vcl::TComponent*) { PanCalibrate.hide(); };
    ButTelescope.OnClick = [this](vcl::TComponent*) { ButTelescopeClick(); };
    CBEnable.OnClick = [this](vcl::TComponent*) { CBEnableClick(); };
    for (vcl::TCheckBox* box : {&CbEnableX, &CbEnableDn, &CbEnableDs})
        box->OnClick = [this](vcl::TComponent*) { AxisClick(); };
    for (vcl::TCheckBox* box : {&CBSlit, &CBFlipH, &CBFlipV})
        box->OnClick = [this](vcl::TComponent*) { OptionsClick(); };
    ButConfigure.OnClick = [this](vcl::TComponent*) { ButConfigureClick(); };
    ButAOCenter.OnClick = [this](vcl::TComponent*) { ButAOCenterClick(); };
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kSubGuideHelpContext); };
    ImagePanel.OnPaint = [this](vcl::TComponent*) { ImagePanelPaint(); };
    ImagePanel.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                    int32_t x, int32_t y) { ImagePanelMouseDown(button, shift, x, y); };
    ImagePanel.OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t, int32_t) {
        ImagePanelMouseMove();
    };
    QObject::connect(MenuButtonsVisible, &QAction::triggered, this, [this] { ImagePanel.Repaint(); });
    // QAction emits triggered for a user's choice but not for setChecked, so ImagePanelMouseDown
    // can refresh the check mark without writing back to the engine.
    QObject::connect(MenuIgnoreBrighter, &QAction::triggered, this,
                     [this](bool on) { engine_.IgnoreBrighter = on; });
    // Returning to the View page restores the plain title, except during a calibration, whose
    // caption stays.
    QObject::connect(&PageControl, &QTabWidget::currentChanged, this, [this] {
        if (PageControl.currentWidget() == &TSView && !engine_.Calibrating)
            vcl::TForm::SetCaption("Guide Window");
        if (PageControl.currentWidget() == &TSStats) TSStats.Redraw();
    });
    // A plain pointer into the engine's history: the page does not own it, and the engine must not
    // replace the object while the page uses it.
    TSStats.History = engine_.History.get();
    TSStats.OnClear = [this] { engine_.ClearGraph(); };
    TSStats.OnDeadBandChanged = [this] { ShowSettingsSummary(); };
    if (gSubGuideGraphScale > 0.0) engine_.History->Scale = gSubGuideGraphScale;
    LoadOptions();
    PrepareLook();
}

void TFormGUISubGuide::LoadOptions()
{
    // While loading_ is set, the click handlers return at once, so a click event raised by filling
    // the boxes cannot be taken for a user's change.
    loading_ = true;
    const TGuideOptions& guide = GlobalOptions.Guide;
    CBSlit.SetChecked(guide.SlitMode);
    CBFlipH.SetChecked(guide.FlipH);
    CBFlipV.SetChecked(guide.FlipV);
    loading_ = false;
}

void TFormGUISubGuide::FormShow()
{
    if (gSubGuidePlaced) {
        move(gSubGuidePosition);
    } else if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        // Subtracting the window's own centre from the main window's centre gives the top left
        // corner. A main window of 1000 by 800 at (100, 50) has its centre at (599, 449); less
        // (209, 209) for a 420 by 420 window, that puts the corner at (390, 240).
        move(main->geometry().center() - rect().center());
    }
    TTelescopeControl* scope = SubGuideTelescope();
    ShowTelescopeConnected(scope && scope->IsConnected());
    engine_.FormShow();
    ShowAxes();
    ButAOCenter.setVisible(scope && scope->HasAO());
}

// Stops the engine first, then saves position and graph scale in globals that outlive the form, so
// the next window opens as this one was left.
void TFormGUISubGuide::FormClose(vcl::TCloseAction& action)
{
    engine_.FormClose();
    gSubGuidePlaced = true;
    gSubGuidePosition = pos();
    gSubGuideGraphScale = engine_.History->Scale;
    // A calibration running in this window ends at its next wait; the
    // window goes only after that.
    if (engine_.Calibrating) {
        // Freeing the form now would destroy the engine while its Calibrate is still on the call
        // stack. The flag tells RunCalibration to delete the form once that call has returned.
        freeAfterCalibration_ = true;
        action = vcl::caHide;
    } else {
        action = vcl::caFree;
    }
}

void TFormGUISubGuide::FormDestroy()
{
    platform::RemoveMessageReceiver(genericReceiver_);
    // Both globals are cleared only if they still point to this form, so a newer guide window that
    // has registered itself stays registered.
    if (FormGUISubGuide() == &engine_) SetFormGUISubGuide(nullptr);
    if (gSubGuideWindow == this) gSubGuideWindow = nullptr;
}

void TFormGUISubGuide::ShowTelescopeConnected(bool connected)
{
    // The button is checkable, so Qt flips it on every click before the handler runs. Setting the
    // state here brings it back to the real result, for instance after a failed connection.
    ButTelescope.setChecked(connected);
    ButTelescope.SetText(connected ? "Connected" : "Connect");
}

// --- Commands ---

void TFormGUISubGuide::ButMarkClick()
{
    engine_.MarkStar(TSubGuideEngine::MarkByUser);
    // Takes the keyboard focus off the clicked control, so that a following Space key does not
    // press it again.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    ImagePanel.Repaint();
}

// Only opens the question on the View page; the calibration itself starts in ButCalOKClick. Clicks
// during a running calibration are ignored.
void TFormGUISubGuide::ButCalibrateClick()
{
    if (engine_.Calibrating) return;
    PageControl.setCurrentWidget(&TSView);
    PanCalibrate.show();
    PanCalibrate.raise();
}

void TFormGUISubGuide::ButCalOKClick()
{
    PanCalibrate.hide();
    RunCalibration();
}

// Shared by the OK button and the telescope window's bump command. Calibrate returns only when the
// run has ended; if the window was closed meanwhile, it is deleted here. deleteLater waits for the
// event loop, so the handlers still on the stack can finish.
void TFormGUISubGuide::RunCalibration()
{
    engine_.Calibrate();
    if (freeAfterCalibration_) deleteLater();
}

// Works as a toggle on the telescope's actual connection, not on the button's checked state.
// Connecting is left to the telescope window's own connect command, and the outcome is then read
// back from the scope.
void TFormGUISubGuide::ButTelescopeClick()
{
    auto* telescope = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
    TTelescopeControl* scope = telescope ? &telescope->Engine() : nullptr;
    if (scope && scope->IsConnected()) {
        LabStatus.SetText("Telescope disconnected");
        scope->DisconnectIfConnected();
        platform::SleepMs(kSubGuideDisconnectPauseMs);
        ShowTelescopeConnected(false);
        return;
    }
    if (telescope) telescope->ButConnectClick(nullptr);
    scope = SubGuideTelescope();
    if (scope && scope->IsConnected()) {
        LabStatus.SetText("OK. Telescope connected");
        engine_.ReadTelescope();
        // PierSide is one higher than the index SideOfPierText takes: 1 is passed as 0, 2 as 1.
        // With zero or less the plain connected message stays.
        if (GlobalOptions.Guide.InvertPierSideRA && engine_.PierSide > 0)
            LabStatus.SetText(SubGuideText("OK. Side of pier = " + SideOfPierText(engine_.PierSide - 1)));
        ShowTelescopeConnected(true);
    } else {
        LabStatus.SetText("ERROR!  Cannot connect to the Telescope");
        vcl::Beep();
        ShowTelescopeConnected(false);
    }
    platform::SleepMs(kSubGuideConnectPauseMs);
}

// Asks the engine to toggle instead of passing on the box's state; ShowAxes later sets the box
// from AxisRA.
void TFormGUISubGuide::CBEnableClick()
{
    if (loading_) return;
    engine_.ToggleEnable();
}

void TFormGUISubGuide::AxisClick()
{
    if (loading_) return;
    engine_.AxisRA = CbEnableX.Checked();
    engine_.AxisDn = CbEnableDn.Checked();
    engine_.AxisDs = CbEnableDs.Checked();
}

// Fills the controls from the engine and the guide options. CBEnable and CbEnableX both show
// AxisRA, while the two declination boxes also need their direction enabled in the options.
// loading_ is a plain flag, not a counter: calling this inside another filling would end that
// one's protection early.
void TFormGUISubGuide::ShowAxes()
{
    loading_ = true;
    const TGuideOptions& guide = GlobalOptions.Guide;
    const bool on = engine_.AxesEnabled;
    CBEnable.setEnabled(on);
    CbEnableX.setEnabled(on);
    CbEnableDn.setEnabled(on && guide.EnableDecNorth);
    CbEnableDs.setEnabled(on && guide.EnableDecSouth);
    CBEnable.SetChecked(engine_.AxisRA);
    CbEnableX.SetChecked(engine_.AxisRA);
    CbEnableDn.SetChecked(engine_.AxisDn);
    CbEnableDs.SetChecked(engine_.AxisDs);
    CBFlipH.SetChecked(guide.FlipH);
    CBFlipV.SetChecked(guide.FlipV);
    ShowTelescopeConnected(on);
    loading_ = false;
}

void TFormGUISubGuide::OptionsClick()
{
    // Only the user's changes on the page are stored.
    if (loading_ || PageControl.currentWidget() != &TSOptions) return;
    TGuideOptions& guide = GlobalOptions.Guide;
    // Compared before the new value is stored; afterwards the two would be equal and the engine
    // would never hear of the change.
    const bool slitChanged = guide.SlitMode != CBSlit.Checked();
    guide.SlitMode = CBSlit.Checked();
    guide.FlipH = CBFlipH.Checked();
    guide.FlipV = CBFlipV.Checked();
    if (slitChanged) engine_.SlitModeChanged();
}

void TFormGUISubGuide::ButConfigureClick()
{
    ShowGuideOptionsDialog();
    ShowSettingsSummary();
}

void TFormGUISubGuide::ButAOCenterClick()
{
    TTelescopeControl* scope = SubGuideTelescope();
    if (!scope || !scope->HasAO()) {
        vcl::Beep();
        return;
    }
    scope->CenterAO();
}

void TFormGUISubGuide::ShowSettingsSummary()
{
    std::vector<std::string> lines;
    GuideSettingsText(GlobalOptions.Guide, lines);
    QString text;
    for (const std::string& line : lines)
        text += SubGuideText(line) + "\n";
    MemoSettings.SetText(text);
}

// Runs for each frame the engine reports. Without a marked star the labels fall back to their bare
// prefixes, so old coordinates do not linger.
void TFormGUISubGuide::ShowFrame()
{
    LabRA.SetText(SubGuideText(engine_.StarMarked() ? engine_.RAText : "RA "));
    LabDE.SetText(SubGuideText(engine_.StarMarked() ? engine_.DecText : "DE "));
    ImagePanel.Repaint();
}

// --- Keys and mouse ---

void TFormGUISubGuide::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    // The key is a virtual key code, so 'I' stands for the key itself whatever the letter case.
    // Only Shift is required, and other modifiers do not prevent the switch. Setting key to 0
    // marks it as handled.
    if (key == 'I' && shift.Contains(vcl::ssShift)) {
        engine_.InvertFrame = !engine_.InvertFrame;
        key = 0;
    }
}

void TFormGUISubGuide::RestartSlitTimer()
{
    slitStart_ = platform::MsClock();
}

// The slit buttons show for kSlitButtonsMs after the last restart, or permanently with the menu
// option on. No timer hides them: they vanish at the first repaint after the deadline.
bool TFormGUISubGuide::SlitButtonsShown() const
{
    return MenuButtonsVisible->isChecked() ||
           !platform::DeadlineReached(platform::MsClock(), slitStart_ + TSubGuideEngine::kSlitButtonsMs);
}

// Finds the centred rectangle of the enlarged frame, using whole-number zoom only. A 400 by 300
// panel leaves 394 by 294; a 64 by 64 frame allows 6 across and 4 down, so the zoom is 4 and the
// box is 256 by 256 at (72, 22). The zoom never drops below 1, so a larger frame overhangs the
// panel: 800 pixels in a 400 panel start at -200. An empty frame counts as 1 by 1, which avoids
// dividing by zero.
QRect TFormGUISubGuide::ImageBox() const
{
    const int32_t fw = std::max(1, engine_.Frame.Width());
    const int32_t fh = std::max(1, engine_.Frame.Height());
    const int32_t pw = ImagePanel.width() - kSubGuideImageMargin;
    const int32_t ph = ImagePanel.height() - kSubGuideImageMargin;
    const int32_t k = std::max(1, std::min(pw / fw, ph / fh));
    const int32_t bw = k * fw;
    const int32_t bh = k * fh;
    return QRect((ImagePanel.width() - bw) / 2, (ImagePanel.height() - bh) / 2, bw, bh);
}

// Sorts clicks by button first, then by place. Shift with the middle button switches TestPixels,
// the right button opens the slit menu in slit mode, and the left button either switches slit mode
// inside the image or moves the lock at its edge.
void TFormGUISubGuide::ImagePanelMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x,
                                           int32_t y)
{
    const bool shiftHeld = shift.Contains(vcl::ssShift);
    const bool ctrlHeld = shift.Contains(vcl::ssCtrl);
    if (button == vcl::mbMiddle && shiftHeld) {
        engine_.TestPixels = !engine_.TestPixels;
        return;
    }
    TGuideOptions& guide = GlobalOptions.Guide;
    if (button == vcl::mbRight) {
        if (!guide.SlitMode) return;
        // The menu is brought up to date just before it opens, since the engine may have changed
        // these values since the last time.
        MenuIgnoreBrighter->setEnabled(engine_.StarMarked());
        MenuIgnoreBrighter->setChecked(engine_.IgnoreBrighter);
        SlitMenu.popup(ImagePanel.mapToGlobal(QPoint(x, y)));
        return;
    }
    if (button != vcl::mbLeft) return;
    const QRect box = ImageBox();
    const int32_t e = TSubGuideEngine::kSlitEdge;
    // Also true for points outside the box, so a click in the margin around the image counts as an
    // edge click.
    const bool nearEdge =
        x < box.left() + e || x > box.right() - e || y < box.top() + e || y > box.bottom() - e;
    // Ctrl must be up, because Ctrl with Shift selects the finest lock step below.
    if (shiftHeld && !ctrlHeld && box.contains(x, y) && !nearEdge) {
        guide.SlitMode = !guide.SlitMode;
        loading_ = true;
        CBSlit.SetChecked(guide.SlitMode);
        loading_ = false;
        engine_.SlitModeChanged();
        ImagePanel.Repaint();
        return;
    }
    if (!guide.SlitMode || !engine_.StarMarked() || !nearEdge) return;
    RestartSlitTimer();
    // A plain click moves by 1, Ctrl by 0.5 and Ctrl with Shift by 0.1; Shift alone still gives 1
    // at the edge. Left and right are tested before top and bottom, so a click in a corner moves
    // the lock sideways.
    const double step = ctrlHeld ? (shiftHeld ? 0.1 : 0.5) : 1.0;
    // The lock moves towards the edge clicked; rows count up the screen.
    if (x > box.right() - e)
        engine_.SlitStep(step, 0.0);
    else if (x < box.left() + e)
        engine_.SlitStep(-step, 0.0);
    else if (y < box.top() + e)
        engine_.SlitStep(0.0, step);
    else
        engine_.SlitStep(0.0, -step);
    ImagePanel.Repaint();
}

void TFormGUISubGuide::ImagePanelMouseMove()
{
    // Read before the restart, which would make the buttons count as shown again. The panel is
    // then repainted only when they reappear, not on every mouse movement.
    const bool expired = !SlitButtonsShown();
    RestartSlitTimer();
    if (expired) ImagePanel.Repaint();
}

// --- Painting ---

void TFormGUISubGuide::ImagePanelPaint()
{
    QImage& image = ImagePanel.Canvas().Image();
    image.fill(palette().color(QPalette::Window));
    // Without a valid frame just the background filled above remains, and no marks are drawn.
    if (!engine_.DisplayValid || !engine_.FrameBitmap.HasBitmap()) return;
    const QRect box = ImageBox();
    {
        // The inner block ends this painter before PaintMarks opens its own, since Qt allows only
        // one active painter on an image at a time.
        QPainter painter(&image);
        painter.drawImage(box, vcl::ImageOfBitmap(*engine_.FrameBitmap.Bitmap));
    }
    PaintMarks(image, box);
}

// Draws in layers: slit text and buttons, star cross, lock cross, then the AO and pulse texts. The
// slit layer comes before the star test, so it shows even when no star was measured.
void TFormGUISubGuide::PaintMarks(QImage& image, const QRect& box)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const TGuideOptions& guide = GlobalOptions.Guide;
    const double zoom = double(box.width()) / std::max(1, engine_.Frame.Width());
    const int32_t fh = engine_.Frame.Height();
    // Frame rows count from the bottom, the screen's from the top.
    const auto screen = [&](double x, double y) {
        // The half pixel aims at the middle of a frame pixel. With zoom 4, a 64-row frame and the
        // box at (72, 22), pixel (0, 0) lands at (74, 276) and row 63 at height 24.
        return QPointF(box.left() + (x + 0.5) * zoom, box.top() + (fh - 0.5 - y) * zoom);
    };
    if (guide.SlitMode) {
        std::string text = "Slit mode  ";
        if (engine_.StarMarked())
            text +=
                SubGuideSlitPositionText(engine_.LockX + engine_.OffsetX, engine_.LockY + engine_.OffsetY);
        painter.setPen(QColor(kSubGuideTextColor));
        painter.drawText(box.left() + 4, box.top() + 14, SubGuideText(text));
        if (SlitButtonsShown()) {
            const int32_t e = TSubGuideEngine::kSlitEdge;
            painter.setPen(QColor(kSubGuideSlitButtonColor));
            const QRect inner = box.adjusted(e, e, -e, -e);
            painter.drawRect(inner);
            const QPoint c = box.center();
            painter.drawText(QRect(box.left(), c.y() - 10, e, 20), Qt::AlignCenter, "<");
            painter.drawText(QRect(box.right() - e, c.y() - 10, e, 20), Qt::AlignCenter, ">");
            painter.drawText(QRect(c.x() - 10, box.top(), 20, e), Qt::AlignCenter, "^");
            painter.drawText(QRect(c.x() - 10, box.bottom() - e, 20, e), Qt::AlignCenter, "v");
        }
    }
    // Both coordinates at exactly zero mean there is no star position; the lock cross and the AO
    // and pulse texts are then skipped too.
    if (engine_.StarX == 0.0 && engine_.StarY == 0.0) return;
    // Three frame pixels in screen units, the base size of the marks: at zoom 4 it is 12, which
    // gives the star's circle a radius of 24.
    double e = 3.0 * box.width() / std::max(1, engine_.Frame.Width());
    const QPointF star = screen(engine_.StarX, engine_.StarY);
    if (!guide.SlitMode) {
        painter.setPen(QPen(QColor(kSubGuideStarColor), 1));
        painter.drawLine(star - QPointF(e, 0), star + QPointF(e, 0));
        painter.drawLine(star - QPointF(0, e), star + QPointF(0, e));
        painter.drawEllipse(star, 2 * e, 2 * e);
    }
    if (engine_.StarMarked()) {
        // Later tests win: the dither colour overrides the ignore colour, which overrides the slit
        // colour. The reduction of e for ignored stars, 12 to 9 at zoom 4, also draws the pulse
        // text further down closer to the star.
        uint32_t color = guide.SlitMode ? kSubGuideSlitLockColor : kSubGuideLockColor;
        if (guide.SlitMode && engine_.IgnoreBrighter) {
            color = kSubGuideIgnoreColor;
            e *= 0.75;
        }
        if (engine_.DitherMark) {
            color = kSubGuideDitherColor;
            // Painting uses up the mark, so the dither colour lasts for a single paint and the
            // next one returns to the usual colour.
            engine_.DitherMark = false;
        }
        // With the origin moved to the lock and the axes turned by the calibration angle, the
        // cross can be drawn as two straight lines. The restore is needed because the AO text
        // below uses untransformed coordinates.
        painter.save();
        painter.translate(screen(engine_.LockX, engine_.LockY));
        painter.rotate(guide.CalAngle(false));
        painter.setPen(QPen(QColor(color), 1));
        painter.drawLine(QPointF(-3 * e, 0), QPointF(3 * e, 0));
        painter.drawLine(QPointF(0, -2 * e), QPointF(0, 2 * e));
        painter.restore();
    }
    TTelescopeControl* scope = SubGuideTelescope();
    double aoX = 0.0;
    double aoY = 0.0;
    if (scope && scope->ReadAOOffsets(aoX, aoY)) {
        painter.setPen(QColor(kSubGuideTextColor));
        painter.drawText(
            box.left() + 4, box.bottom() - 4,
            SubGuideText("AO Pos = " + FormatPercentSigned(aoX) + " " + FormatPercentSigned(aoY)));
    }
    if (!engine_.PulseText.empty()) {
        painter.setPen(QColor(kSubGuideTextColor));
        // A blank arrow character marks a bump of the AO unit, which is written out in words;
        // other values are drawn as the character itself.
        const QString arrow =
            engine_.PulseArrow == ' ' ? QString("AO Bump") : QString(QChar(engine_.PulseArrow));
        painter.save();
        painter.translate(star);
        painter.rotate(-guide.CalAngle(false));
        // Starting 2.2 e from the star puts the text just outside its circle of 2 e: 26.4 against
        // 24 pixels when e is 12.
        painter.drawText(QPointF(2.2 * e, 0), arrow);
        painter.restore();
    }
}

} // namespace ov
