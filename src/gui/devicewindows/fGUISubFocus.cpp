/*
 * Shows and runs the focusing window around engine_, which does the measuring and keeps the state.
 * Clicks and menu choices go from the handlers here to the engine, and the engine answers through
 * the On... callbacks set in FormCreate, whose methods copy its texts, mode and frame into the
 * controls. The window has an image area on the left and a focuser panel on the right, and that
 * panel's width, zero while it is closed, is what the layout code works from. FormCreate has to
 * build the controls before it connects them or loads the options. While loading_ is set, handlers
 * that would write settings back return at once.
 */
#include "devicewindows/fGUISubFocus.h"

#include "devicewindows/fGUIFocuser.h"
#include "devicewindows/fGUIMain.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalFocuser.h"
#include "devicewindows/SubFocusRules.h"
#include "platform/Clock.h"
#include "platform/Speech.h"
#include "tools/DialogControls.h"
#include "tools/ToolWindowMaker.h"
#include "ui/ScreenFonts.h"
#include "vcl/ControlColors.h"
#include "vcl/EOrvetica.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtColors.h"
#include "vcl/QtUiServices.h"
#include "vcl/Rounding.h"
#include "vcl/SystemColors.h"
#include "vcl/TCanvas.h"
#include "vcl/UiServices.h"

#include <QActionGroup>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t kSubFocusHelpContext = 1301;
constexpr int32_t kSubFocusFocuserMs = 500;
constexpr int32_t kSubFocusTopHeight = 30;
constexpr int32_t kSubFocusBahtHeight = 26;
constexpr int32_t kSubFocusBottomHeight = 58;
constexpr int32_t kSubFocusBorder = 4;
constexpr int32_t kSubFocusImageWidth = 480;
constexpr int32_t kSubFocusImageHeight = 420;
constexpr int32_t kSubFocusPanelWidth = 440;
// The side panel's width and the window's least height, from the place of
// the "Connect" group.
constexpr double kSubFocusPanelWFactor = 213.0 / 199.0;
constexpr double kSubFocusPanelHFactor = 335.0 / 88.0;
// The overlay: the value in yellow at the top, the average in orange below,
// the cross in green, the Bahtinov spikes in blue and orange.
constexpr QRgb kSubFocusValueColor = 0xFFFF20;
// These values carry no alpha byte. QColor ignores the alpha of a QRgb given to its constructor,
// so they paint opaque.
constexpr QRgb kSubFocusAverageColor = 0xFFC060;
constexpr QRgb kSubFocusCrossColor = 0xA0FF20;
constexpr QRgb kSubFocusSpikeA = 0x00A0FF;
constexpr QRgb kSubFocusSpikeB = 0xFFA000;
constexpr int32_t kSubFocusCrossGap = 10;
// The diameter in screen pixels, used as a pen width with round caps; it does not grow with the
// zoom.
constexpr int32_t kSubFocusSpikeDot = 7;
// Above this value the middle spike is centred: its ends turn white.
constexpr int32_t kSubFocusBahtinovCentred = 989;
constexpr int32_t kSubFocusValuePoints = 40;
constexpr int32_t kSubFocusBigValuePoints = 64;
// Compared with engine_.Method(), so it has to remain the index of the Bahtinov method in the list
// that fills PMMethod.
constexpr int32_t kSubFocusBahtinovMethod = 5;
// Motion codes of an LX200 mount's focuser port.
constexpr int32_t kSubFocusLXPlus = 16;
// Plus and minus are sent when an LX200 button goes down and stop when it is let go; the two speed
// codes come from the CBLXSpeed check box.
constexpr int32_t kSubFocusLXMinus = 17;
constexpr int32_t kSubFocusLXStop = 18;
constexpr int32_t kSubFocusLXFast = 19;
constexpr int32_t kSubFocusLXSlow = 20;
// The steps of the move buttons when an edit holds no number.
constexpr int32_t kSubFocusDefaultSteps[3] = {10, 100, 1000};

// Does not own the window. FormCreate sets it and FormDestroy clears it, so it is null outside
// that span and callers have to test it.
TFormGUISubFocus* gSubFocusWindow = nullptr;

QString SubFocusQText(const std::string& text)
{
    return QString::fromStdString(text);
}

// A loudspeaker of Size pixels at (X, Y): filled when speech is on.
void DrawSubFocusSpeaker(QPainter& painter, int32_t x, int32_t y, int32_t size, QRgb color, bool active)
{
    // The corners are fractions of the size. For size 20 at (0, 0) the back is a box from x 0 to 6
    // and y 7 to 13, and the cone opens from there to x 13 over the full height, 0 to 20.
    QPainterPath path;
    const double s = size;
    path.moveTo(x, y + 0.35 * s);
    path.lineTo(x + 0.3 * s, y + 0.35 * s);
    path.lineTo(x + 0.65 * s, y);
    path.lineTo(x + 0.65 * s, y + s);
    path.lineTo(x + 0.3 * s, y + 0.65 * s);
    path.lineTo(x, y + 0.65 * s);
    path.closeSubpath();
    painter.setPen(QPen(QColor(color), 2));
    painter.setBrush(active ? QBrush(QColor(color)) : Qt::NoBrush);
    painter.drawPath(path);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at -60 degrees and spanning 120 gives a sound wave that bulges to the right, level with the
    // middle of the cone.
    if (active) painter.drawArc(QRectF(x + 0.5 * s, y + 0.2 * s, 0.45 * s, 0.6 * s), -60 * 16, 120 * 16);
}

} // namespace

TFormGUISubFocus* FormGUISubFocusWindow()
{
    return gSubFocusWindow;
}

// Registers two functions: one makes the window and hands out its engine as the interface, the
// other brings the window to the front. Code that uses the interface therefore needs to know
// nothing of this form class.
void InstallFormGUISubFocus()
{
    ToolWindowMaker<IFormGUISubFocus>() = {[]() -> IFormGUISubFocus* {
                                               // Owned by the camera window: its cameras
                                               // live as long as the window.
                                               auto* camera = FormGUIMainWindow();
                                               auto* form = vcl::CreateForm<TFormGUISubFocus>(camera);
                                               // Without a camera window the engine gets no cameras
                                               // here; FormShow tries again at each showing.
                                               if (camera) form->TakeCameraWindow(*camera);
                                               return &form->Engine();
                                           },
                                           [](IFormGUISubFocus&) {
                                               // The interface passed in is the engine, which is
                                               // not a widget, so the form is fetched through the
                                               // global pointer instead.
                                               TFormGUISubFocus* form = FormGUISubFocusWindow();
                                               if (!form) return;
                                               form->Show();
                                               // Show alone may leave a window that is already
                                               // visible behind others; raise puts it on top.
                                               form->raise();
                                           }};
}

TFormGUISubFocus::TFormGUISubFocus(QWidget* parent) : TForm(parent), engine_(platform::Clock())
{
    setWindowFlag(Qt::Window);
    vcl::TForm::SetCaption("Focus Window");
}

TFormGUISubFocus::~TFormGUISubFocus() = default;

// Gives the engine plain pointers into the camera window, so they are good only as long as that
// window lives. FormShow calls this again so that they follow the present camera window.
void TFormGUISubFocus::TakeCameraWindow(TFormGUIMain& camera)
{
    engine_.MainCamera = &camera.MainCamera();
    engine_.GuideCamera = &camera.GuideCamera();
    engine_.Panel = &camera.FocusGuide().Panel;
    engine_.Binnings = &camera.Engine().BinningLists;
}

// The focuser that the radio buttons selected, looked up anew at each call. It may be null, so
// callers test it or check the connection first.
TGlobalFocuser* TFormGUISubFocus::ChosenFocuser() const
{
    return GlobalFocuser(engine_.FocuserNumber);
}

// Lets the separate window of the chosen focuser follow a connection changed here. Number 1 means
// the first window and any other number the second; nothing happens if that window is not made.
void TFormGUISubFocus::RefreshFocuserWindow()
{
    TFormGUIFocuser* window = engine_.FocuserNumber == 1 ? FormGUIFocuser() : FormGUIFocuser2();
    if (window) window->UpdateControls();
}

// --- Building ---

void TFormGUISubFocus::BuildLayout()
{
    const std::pair<vcl::TButton*, const char*> top[] = {
        {&ButLeft, "<"},  {&ButRight, ">"}, {&ButUp, "^"},  {&ButDown, "v"},     {&ButNumbers, "123"},
        {&ButCross, "+"}, {&ButDec, "-"},   {&ButInc, "+"}, {&ButMenu, "Menu  "}};
    // Buttons are placed from left to right with a gap of 2, or 12 after ButDown and ButCross to
    // part the groups. The arrows start at 4, 38, 72 and 106, ButNumbers at 106 + 32 + 12 = 150,
    // and ButMenu runs from 296 to 356.
    int32_t x = 4;
    for (const auto& [button, caption] : top) {
        button->SetText(caption);
        const int32_t w = button == &ButMenu ? 60 : 32;
        button->setGeometry(x, 3, w, 24);
        x += w + (button == &ButDown || button == &ButCross ? 12 : 2);
    }
    ButTelescope.SetText("Telescope ...");
    // Lies on the same spot as the arrow buttons. That works because ShowMode shows either the
    // arrows or this button, according to the mode.
    ButTelescope.setGeometry(4, 3, 100, 24);
    ButBahtM.SetText("<");
    ButBahtM.setGeometry(4, 2, 32, 22);
    ButBahtP.SetText(">");
    ButBahtP.setGeometry(40, 2, 32, 22);
    PanelBaht.hide();

    LabFoc.SetText("Focus =");
    LabFoc.setGeometry(4, 4, 52, 22);
    QFont bold = LabFocus.font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    LabFocus.setFont(bold);
    LabFocus.setGeometry(58, 2, 70, 26);
    LabFWHM.SetText("Fwhm X,Y =");
    LabFWHM.setGeometry(136, 4, 80, 22);
    LabX.setGeometry(218, 4, 40, 22);
    LabY.setGeometry(260, 4, 40, 22);
    ButMethod.setGeometry(310, 3, 60, 24);
    LabStat.setGeometry(4, 32, kSubFocusPanelWidth, 22);
    // Gets its place in PanelImageResize and becomes visible only when the engine has a notice.
    LabExpo.hide();

    // --- The side panel ---
    PCFocuser.addTab(&TSSetup, "Setup");
    PCFocuser.addTab(&TSControl, "Control");
    PCFocuser.addTab(&TSAuto, "Autofocus");
    PCFocuser.addTab(&TSLX, "LX200");
    GBConnect.SetText("Focuser");
    GBConnect.setGeometry(8, 8, 200, 112);
    ButConnect.SetText("Connect");
    ButConnect.setGeometry(8, 20, 88, 24);
    ButDisconnect.SetText("Disconnect");
    ButDisconnect.setGeometry(102, 20, 88, 24);
    CBAutoConnect.SetText("Autoconnect");
    CBAutoConnect.setGeometry(8, 50, 180, 22);
    ButProperties.SetText("ASCOM Properties ...");
    ButProperties.setGeometry(8, 78, 182, 24);
    RBFoc1.SetCaption("Focuser #1");
    RBFoc1.setGeometry(8, 128, 96, 22);
    CBModel1.setGeometry(106, 128, 102, 22);
    RBFoc2.SetCaption("Focuser #2");
    RBFoc2.setGeometry(8, 156, 96, 22);
    CBModel2.setGeometry(106, 156, 102, 22);
    // The position of an item is the kind of focuser given to Connect and stored as Protocol.
    // Reordering this list would change the meaning of saved options.
    for (vcl::TComboBox* models : {&CBModel1, &CBModel2})
        for (const char* model : {"SIMULATOR", "LX200 analogic", "ASCOM"})
            models->AddItem(model);

    LabPos.setGeometry(8, 8, 190, 30);
    QFont big = LabPos.font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    LabPos.setFont(big);
    vcl::TButton* minus[] = {&ButMinus1, &ButMinus2, &ButMinus3};
    vcl::TButton* plus[] = {&ButPlus1, &ButPlus2, &ButPlus3};
    vcl::TEdit* steps[] = {&EdStep1, &EdStep2, &EdStep3};
    for (int32_t i = 0; i < 3; ++i) {
        minus[i]->SetText("-");
        // The tag tells ButPlus1Click both row and direction: minus buttons have 0 to 2, plus
        // buttons 4 to 6. The low two bits are the row, and 4 or more means forward.
        minus[i]->Tag = i;
        minus[i]->setGeometry(8, 48 + 30 * i, 40, 24);
        steps[i]->SetText(QString::number(kSubFocusDefaultSteps[i]));
        steps[i]->setGeometry(54, 48 + 30 * i, 90, 24);
        plus[i]->SetText("+");
        plus[i]->Tag = 4 + i;
        plus[i]->setGeometry(150, 48 + 30 * i, 40, 24);
    }

    const std::tuple<vcl::TLabel*, TNumEdit*, const char*> autoEdits[] = {
        {&LabAutoStep, &EdAutoStep, "Step"},
        {&LabAutoNTrial, &EdAutoNTrial, "Positions"},
        {&LabAutoNExpo, &EdAutoNExpo, "Exposures"}};
    int32_t row = 0;
    for (const auto& [label, edit, caption] : autoEdits) {
        label->SetText(caption);
        label->setGeometry(8 + 66 * row, 6, 64, 18);
        edit->setGeometry(8 + 66 * row, 24, 60, 24);
        ++row;
    }
    SetUpNumEdit(EdAutoStep, 1, 99999, 10, 0.0, true, 0);
    SetUpNumEdit(EdAutoNTrial, 5, 19, 2, 0.0, true, 0);
    SetUpNumEdit(EdAutoNExpo, 1, 8, 1, 0.0, true, 0);
    // Starting values only: LoadSteps replaces them from the options later in FormCreate. The
    // change handlers are not connected yet, so setting them here stores nothing.
    EdAutoStep.SetValue(300);
    EdAutoNTrial.SetValue(7);
    EdAutoNExpo.SetValue(2);
    MemoAuto.setReadOnly(true);
    MemoAuto.setGeometry(8, 54, 196, 120);
    PBGraph.setGeometry(8, 180, 196, 70);
    ButAutoStart.SetText("Start");
    ButAutoStart.setGeometry(8, 256, 60, 24);
    ButAutoStop.SetText("Stop");
    ButAutoStop.setGeometry(72, 256, 60, 24);
    ButAutoHelp.SetText("Help");
    ButAutoHelp.setGeometry(136, 256, 60, 24);

    ButLXMinus.SetText("-");
    ButLXMinus.setGeometry(8, 16, 60, 40);
    ButLXPlus.SetText("+");
    ButLXPlus.setGeometry(76, 16, 60, 40);
    CBLXSpeed.SetText("Enable fast speed");
    CBLXSpeed.setGeometry(8, 66, 180, 22);

    MenuShowFocuser1 = PMMode.addAction("Show focuser", [this] { MenuShowFocuser1Click(); });
    MenuShowFocuser1->setCheckable(true);
    // An action group is exclusive by default, so checking one of its items clears the other. The
    // binning and method menus below rely on this too, which is why later code only checks the new
    // item.
    auto* modes = new QActionGroup(&PMMode);
    MenuFocusMode1 = PMMode.addAction("Focus mode", [this] { MenuFocusMode1Click(); });
    MenuCenterMode1 = PMMode.addAction("Center mode", [this] { MenuCenterMode1Click(); });
    for (QAction* action : {MenuFocusMode1, MenuCenterMode1}) {
        action->setCheckable(true);
        modes->addAction(action);
    }
    QMenu* binning = PMMode.addMenu("Software binning");
    auto* binnings = new QActionGroup(binning);
    const char* binCaptions[] = {"None", "2 x 2", "3 x 3", "4 x 4"};
    for (int32_t i = 0; i < 4; ++i) {
        // Item i stands for binning i + 1: index 0 is "None" (1) and index 3 is "4 x 4" (4). The
        // same shift is used wherever MenuBin is indexed.
        MenuBin[static_cast<size_t>(i)] =
            binning->addAction(binCaptions[i], [this, i] { MenuBin1x1Click(i + 1); });
        MenuBin[static_cast<size_t>(i)]->setCheckable(true);
        binnings->addAction(MenuBin[static_cast<size_t>(i)]);
    }
    MenuHelp1 = PMMode.addAction("Help", [] { ShowHelpContext(kSubFocusHelpContext); });
    // Here the item's index is the method number itself, with no shift, so ShowMethod can use
    // engine_.Method() directly as the index into MenuMethod.
    auto* methods = new QActionGroup(&PMMethod);
    for (int32_t i = 0; i < kFocusMethodCount; ++i) {
        QAction* action = PMMethod.addAction(FocusMethodItem(i), [this, i] { MethodClick(i); });
        action->setCheckable(true);
        methods->addAction(action);
        MenuMethod[static_cast<size_t>(i)] = action;
    }
    // FormCreate takes the width set here as closedWidth_, the width of the window without its
    // side panel.
    resize(kSubFocusImageWidth, kSubFocusImageHeight);
}

void TFormGUISubFocus::FormCreate()
{
    // Has to come first: the code below uses the menu actions, edits and sizes that it makes.
    BuildLayout();
    gSubFocusWindow = this;
    SetFormGUISubFocus(&engine_);
    KeyPreview = true;

    // The callbacks capture this form, and the engine is a member of it, so the two share one
    // lifetime. Layout requests are posted rather than run at once, since the engine may ask for
    // several in a row.
    engine_.OnLayout = [this] { PostRelayout(); };
    engine_.OnFrame = [this] { ShowFrame(); };
    engine_.OnAutofocus = [this] { ShowAutofocus(); };
    engine_.OnMode = [this] { ShowMode(); };
    engine_.OnOpenPanel = [this] { ShowFocuserPanel(true); };
    engine_.OnCloseWindow = [this] { Close(); };
    engine_.OnNotice = [this] { ShowNotice(); };
    engine_.OnFocuserChanged = [this] { UpdateFocuserTimer(); };

    ButLeft.OnClick = [this](vcl::TComponent*) { engine_.AddShift(-1, 0); };
    ButRight.OnClick = [this](vcl::TComponent*) { engine_.AddShift(1, 0); };
    ButUp.OnClick = [this](vcl::TComponent*) { engine_.AddShift(0, -1); };
    ButDown.OnClick = [this](vcl::TComponent*) { engine_.AddShift(0, 1); };
    ButNumbers.OnClick = [this](vcl::TComponent*) {
        ButNumbers.SetDown(!ButNumbers.Down());
        PanBox.Repaint();
    };
    ButCross.OnClick = [this](vcl::TComponent*) {
        ButCross.SetDown(!ButCross.Down());
        PanBox.Repaint();
    };
    ButInc.OnClick = [this](vcl::TComponent*) { ButIncClick(true); };
    ButDec.OnClick = [this](vcl::TComponent*) { ButIncClick(false); };
    ButBahtP.OnClick = [this](vcl::TComponent*) { engine_.StepBahtinovOffset(true); };
    ButBahtM.OnClick = [this](vcl::TComponent*) { engine_.StepBahtinovOffset(false); };
    ButMenu.OnClick = [this](vcl::TComponent*) { ButMenuClick(); };
    ButMethod.OnClick = [this](vcl::TComponent*) { ButMethodClick(); };
    ButTelescope.OnClick = [this](vcl::TComponent*) { ButTelescopeClick(); };
    PanBox.OnPaint = [this](vcl::TComponent*) { PanBoxPaint(); };
    PanBox.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState shift, int32_t,
                                int32_t y) { PanBoxMouseDown(shift, y); };
    // Moving the mouse over the image releases the lock that ShowFocuserPanel set. Until then the
    // button bars stay where they were, and the next layout may move them again.
    PanBox.OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t, int32_t) {
        layoutLock_ = false;
    };
    PBGraph.OnPaint = [this](vcl::TComponent*) {
        if (engine_.Graph.HasBitmap()) PBGraph.Canvas().Draw(0, 0, vcl::ImageOfBitmap(*engine_.Graph.Bitmap));
    };

    RBFoc1.OnClick = [this](vcl::TComponent*) { RBFocClick(1); };
    RBFoc2.OnClick = [this](vcl::TComponent*) { RBFocClick(2); };
    ButConnect.OnClick = [this](vcl::TComponent*) { ButConnectClick(); };
    ButDisconnect.OnClick = [this](vcl::TComponent*) { ButDisconnectClick(); };
    CBAutoConnect.OnClick = [this](vcl::TComponent*) { CBAutoConnectClick(); };
    ButProperties.OnClick = [this](vcl::TComponent*) { ButPropertiesClick(); };
    // The six buttons share one handler. The tag is read at the click, so the lambda needs only
    // the button's address.
    for (vcl::TButton* button : {&ButMinus1, &ButMinus2, &ButMinus3, &ButPlus1, &ButPlus2, &ButPlus3})
        button->OnClick = [this, button](vcl::TComponent*) { ButPlus1Click(button->Tag); };
    int32_t index = 0;
    for (vcl::TEdit* edit : {&EdStep1, &EdStep2, &EdStep3}) {
        // textChanged also fires when the program sets the text, so EdStep1Change has to tell
        // typing from loading by itself.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, index] { EdStep1Change(index); });
        ++index;
    }
    index = 0;
    for (TNumEdit* edit : {&EdAutoStep, &EdAutoNTrial, &EdAutoNExpo}) {
        edit->OnChange = [this, index](vcl::TComponent*) { EdAutoStepChange(index); };
        ++index;
    }
    ButAutoStart.OnClick = [this](vcl::TComponent*) { ButAutoStartClick(); };
    ButAutoStop.OnClick = [this](vcl::TComponent*) { ButAutoStopClick(); };
    ButAutoHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kSubFocusHelpContext); };
    // Pressed and released are used instead of a click because the motor is to run for as long as
    // the button is held down.
    QObject::connect(&ButLXPlus, &QPushButton::pressed, this, [this] { LXMotion(kSubFocusLXPlus); });
    QObject::connect(&ButLXMinus, &QPushButton::pressed, this, [this] { LXMotion(kSubFocusLXMinus); });
    for (vcl::TButton* button : {&ButLXPlus, &ButLXMinus})
        QObject::connect(button, &QPushButton::released, this, [this] { LXMotion(kSubFocusLXStop); });
    CBLXSpeed.OnClick = [this](vcl::TComponent*) { CBLXSpeedClick(); };
    TimerFocuser.SetInterval(kSubFocusFocuserMs);
    TimerFocuser.SetEnabled(false);
    TimerFocuser.OnTimer = [this](vcl::TComponent*) { TimerFocuserTimer(); };

    // The focuser settings.
    loading_ = true;
    // Setting the check boxes and radio buttons below may call their click handlers. With loading_
    // set, those handlers neither write options back nor send a speed command to the mount.
    const TFocuserOptions& first = GlobalOptions.Focuser;
    // The stored binning is clamped before it becomes an index: 0 selects "None" and 7 selects "4
    // x 4", where the bare value would reach outside the array.
    MenuBin[static_cast<size_t>(std::clamp(first.SubframeBinning, 1, 4) - 1)]->setChecked(true);
    CBModel1.SetIndexClamped(first.Protocol);
    CBModel2.SetIndexClamped(GlobalOptions.Focuser2.Protocol);
    CBAutoConnect.SetChecked(first.ConnectAuto);
    CBLXSpeed.SetChecked(first.LXFastSpeed);
    RBFoc1.SetChecked(true);
    loading_ = false;
    // Called after loading_ is cleared because it sets and clears the flag itself; called earlier,
    // it would have ended the guarded stretch too soon.
    LoadSteps();
    ShowMethod();
    // The graph gets the size of its paint box because the paint handler draws it at (0, 0)
    // without scaling.
    engine_.Graph.SetSize(PBGraph.width(), PBGraph.height());
    // VCL colours hold red in the lowest byte, so red and blue are swapped for the graph's bitmap.
    // The shade is the button face made darker by 16.
    engine_.GraphBackground = SwapRB(ColorShadeSub(vcl::SysColor(vcl::clBtnFace), 16));
    engine_.ClearGraph();
    engine_.LegacyScale = 1000.0;
    MemoAuto.setFont(QFont(SubFocusQText(ChooseMonoFont("AUTO"))));
    // The side panel starts closed: the window is as wide as its image area.
    PanelPCFocus.resize(0, height());
    // ShowFocuserPanel adds the side panel to this width and returns to it on closing. The maximum
    // set with it stops the user from widening the window while the panel is closed.
    closedWidth_ = width();
    setMaximumWidth(closedWidth_);
    PCFocuser.setTabVisible(PCFocuser.indexOf(&TSLX), false);
    ShowMode();
    UpdateControls();
    PrepareLook();
}

void TFormGUISubFocus::FormShow()
{
    // The camera window may have been missing when this form was made, so its cameras are taken
    // afresh before the engine starts in FormShow.
    if (auto* camera = FormGUIMainWindow()) TakeCameraWindow(*camera);
    vcl::TForm::SetCaption("Focus Window");
    engine_.FormShow();
    const TGlobalFocuser* first = GlobalFocuser(1);
    TimerFocuser.SetEnabled(first && first->IsConnected());
    ApplyColors();
    ShowMode();
}

void TFormGUISubFocus::FormClose(vcl::TCloseAction& action)
{
    // Hidden, not freed: the camera window shows it again at the next start.
    action = vcl::caHide;
    // A hidden window needs no position display, so polling stops here. The global pointers stay
    // set, since the window still exists and can be shown again.
    TimerFocuser.SetEnabled(false);
    engine_.FormClose();
    vcl::TForm::SetCaption("Focus window");
}

void TFormGUISubFocus::FormDestroy()
{
    // Each pointer is cleared only if it still refers to this window, so the registration of
    // another one made in the meantime is left alone.
    if (FormGUISubFocus() == &engine_) SetFormGUISubFocus(nullptr);
    if (gSubFocusWindow == this) gSubFocusWindow = nullptr;
}

void TFormGUISubFocus::changeEvent(QEvent* event)
{
    vcl::TForm::changeEvent(event);
    // A palette change can arrive while the form is still being built. The global pointer is set
    // only after BuildLayout, so this test keeps ApplyColors off until the controls are set up.
    if (event->type() == QEvent::PaletteChange && gSubFocusWindow == this) ApplyColors();
}

void TFormGUISubFocus::ApplyColors()
{
    for (QWidget* label : std::initializer_list<QWidget*>{&LabFocus, &LabX, &LabY, &LabPos})
        vcl::SetControlFontColor(*label, BlueTextColor());
    QPalette palette = PanelImage.palette();
    palette.setColor(QPalette::Window, vcl::ToQColor(ColorShadeSub(vcl::SysColor(vcl::clBtnFace), 24)));
    PanelImage.setPalette(palette);
    // A plain child widget does not fill its own background, so without this the darker shade
    // would not appear. PanBoxPaint reads the same palette colour to fill the box when there is no
    // frame.
    PanelImage.setAutoFillBackground(true);
}

// --- Layout ---

void TFormGUISubFocus::resizeEvent(QResizeEvent* event)
{
    vcl::TForm::resizeEvent(event);
    engine_.FormResize();
    // The panel keeps its width and stays at the right edge; the image area takes the rest. With
    // the panel closed the width is 0 and the image area covers the whole window.
    const int32_t side = PanelPCFocus.width();
    PanelPCFocus.setGeometry(width() - side, 0, side, height());
    PCFocuser.setGeometry(0, 0, side, height());
    PanelImage.setGeometry(0, 0, width() - side, height());
    PanelImageResize();
}

void TFormGUISubFocus::PostRelayout()
{
    // Requests made before the event loop runs again are merged into one layout. Passing this as
    // the timer's context drops the call if the form is destroyed first.
    if (relayoutPosted_) return;
    relayoutPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the layout runs, so a request made during it is posted again instead of
        // being lost.
        relayoutPosted_ = false;
        PanelImageResize();
    });
}

void TFormGUISubFocus::PanelImageResize()
{
    // isVisibleTo tells whether a panel would show if its parent did. isVisible would be false
    // before the window is first shown, and the bars would then get no room.
    const int32_t top = kSubFocusTopHeight + (PanelBaht.isVisibleTo(&PanelImage) ? kSubFocusBahtHeight : 0);
    const int32_t bottom = PanelBottom.isVisibleTo(&PanelImage) ? kSubFocusBottomHeight : 0;
    // In a panel of 480 x 420 with the bottom bar but no Bahtinov bar, 480 - 8 = 472 by 420 - 30 -
    // 58 - 8 = 324 pixels are free. The lower limit of 1 keeps the sizes positive in a tiny
    // window.
    const int32_t freeW = std::max(PanelImage.width() - 2 * kSubFocusBorder, 1);
    const int32_t freeH = std::max(PanelImage.height() - top - bottom - 2 * kSubFocusBorder, 1);
    // Before the first frame the display may have no size; the limit of 1 avoids a division by
    // zero below.
    const double w = std::max(engine_.Display.Width(), 1);
    const double h = std::max(engine_.Display.Height(), 1);
    // The smaller ratio decides, so that both sides fit. For a 256 x 256 display in 472 x 324 it
    // is 324 / 256, about 1.27, and SubFocusZoom picks the zoom and the smoothing from that.
    const TSubFocusZoom zoom = SubFocusZoom(std::min(freeW / w, freeH / h));
    zoom_ = zoom.Zoom;
    smooth_ = zoom.Smooth;
    const int32_t boxW = std::max(RoundClamped(w * zoom_), 1);
    const int32_t boxH = std::max(RoundClamped(h * zoom_), 1);
    // Centres the box in the free area. A box of 256 x 256 in 472 x 324 free pixels below a 30
    // pixel bar goes to x = 4 + 108 = 112 and y = 30 + 4 + 34 = 68.
    const int32_t boxX = kSubFocusBorder + (freeW - boxW) / 2;
    const int32_t boxY = top + kSubFocusBorder + (freeH - boxH) / 2;
    PanBox.setGeometry(boxX, boxY, boxW, boxH);
    // While locked, only the image box follows the new size. The bars stay put, so the buttons do
    // not jump from under the mouse as the side panel opens or closes.
    if (layoutLock_) return;
    // The bars are centred, 20 pixels in for a width of 480. In an area narrower than the bars
    // they start at 0, so the left buttons stay reachable.
    const int32_t panelX = std::max((PanelImage.width() - kSubFocusPanelWidth) / 2, 0);
    PanelTop.setGeometry(panelX, 0, kSubFocusPanelWidth, kSubFocusTopHeight);
    PanelBaht.setGeometry(panelX, kSubFocusTopHeight, kSubFocusPanelWidth, kSubFocusBahtHeight);
    PanelBottom.setGeometry(panelX, PanelImage.height() - kSubFocusBottomHeight, kSubFocusPanelWidth,
                            kSubFocusBottomHeight);
    LabExpo.setGeometry(panelX + ButInc.x() + ButInc.width() + 70, top + 2, 170, 20);
    PanBox.Repaint();
}

void TFormGUISubFocus::ShowFocuserPanel(bool show)
{
    // Acting again on the same state would reset the window size and could start another
    // connection attempt.
    if (show == FocuserPanelShown()) return;
    layoutLock_ = true;
    if (show) {
        const QPoint group = GBConnect.mapTo(&PCFocuser, QPoint(0, 0));
        // Measured from the real place of the group, so the tab frame counts too. If the page
        // began at the left edge, the group would end at 8 + 200 = 208, giving 208 * 213 / 199,
        // rounded to 223.
        const int32_t side = RoundClamped((group.x() + GBConnect.width()) * kSubFocusPanelWFactor);
        // The limit has to rise before the resize, or the window would be held at its closed
        // width. On closing the order is reversed: shrink first, then lower the limit.
        setMaximumWidth(closedWidth_ + side);
        // Set before the window is resized, because resizeEvent reads the panel's width to divide
        // the window.
        PanelPCFocus.resize(side, height());
        resize(closedWidth_ + side, std::max(height(), RoundClamped(group.y() * kSubFocusPanelHFactor)));
        TGlobalFocuser* focuser = ChosenFocuser();
        // Opening the panel also connects the chosen focuser when autoconnect is checked. The
        // result is not tested here, since UpdateFocuserTimer below asks for the actual state.
        if (focuser && !focuser->IsConnected() && CBAutoConnect.Checked()) {
            const int32_t kind = (engine_.FocuserNumber == 1 ? CBModel1 : CBModel2).ItemIndex();
            focuser->Connect(kind, true, true);
            RefreshFocuserWindow();
        }
    } else {
        PanelPCFocus.resize(0, height());
        resize(closedWidth_, height());
        setMaximumWidth(closedWidth_);
    }
    // The resize above may not have come through (same size): lay out anyway.
    const int32_t side = PanelPCFocus.width();
    PanelPCFocus.setGeometry(width() - side, 0, side, height());
    PCFocuser.setGeometry(0, 0, side, height());
    PanelImage.setGeometry(0, 0, width() - side, height());
    engine_.SidePanelOpen = show;
    MenuShowFocuser1->setChecked(show);
    UpdateFocuserTimer();
    engine_.TickCounter = TSubFocusEngine::kTicksRelayout;
    PostRelayout();
}

// --- What the engine shows ---

void TFormGUISubFocus::ShowFrame()
{
    LabFocus.SetText(SubFocusQText(engine_.FocusText));
    LabX.SetText(SubFocusQText(engine_.XText));
    LabY.SetText(SubFocusQText(engine_.YText));
    // While autofocus runs, the status line belongs to ShowAutofocus, and a frame must not
    // overwrite it.
    if (!engine_.AutoRunning) LabStat.SetText(SubFocusQText(engine_.StatText));
    LabExpo.setVisible(engine_.NoticeVisible);
    // Marks the value as new. PaintOverlay speaks it once and clears the mark, so repaints of the
    // same frame do not repeat it.
    speakPending_ = true;
    PanBox.Repaint();
}

void TFormGUISubFocus::ShowNotice()
{
    LabExpo.SetText(SubFocusQText(engine_.Notice));
    LabExpo.setVisible(engine_.NoticeVisible);
    // The label lies over the image area, so it is brought above its siblings to be seen.
    LabExpo.raise();
}

void TFormGUISubFocus::ShowAutofocus()
{
    LabStat.SetText(SubFocusQText(engine_.StatText));
    QString memo;
    for (const std::string& line : engine_.Memo)
        memo += SubFocusQText(line) + "\n";
    // The text is replaced only when it differs, which spares the memo a needless reset at each
    // step of the autofocus.
    if (MemoAuto.Text() != memo) MemoAuto.SetText(memo);
    PBGraph.Repaint();
    UpdateControls();
}

void TFormGUISubFocus::ShowMode()
{
    // Centre mode hides the bottom panel and the arrows and shows the telescope button instead.
    // The engine holds the mode; this only makes the controls follow it.
    const bool centre = engine_.CentreMode;
    PanelBottom.setVisible(!centre);
    for (vcl::TButton* arrow : {&ButLeft, &ButRight, &ButUp, &ButDown})
        arrow->setVisible(!centre);
    ButTelescope.setVisible(centre);
    // The mode decides about the cross: on when centring, off when focusing, whatever the user had
    // set with ButCross before.
    ButCross.SetDown(centre);
    ButNumbers.setEnabled(!centre);
    // The numbers are switched off for centre mode but not back on afterwards; ButNumbers has to
    // be clicked again.
    if (centre) ButNumbers.SetDown(false);
    MenuFocusMode1->setChecked(!centre);
    MenuCenterMode1->setChecked(centre);
    // Hiding or showing the bottom panel changes the room for the image, so the zoom has to be
    // worked out again.
    PostRelayout();
}

void TFormGUISubFocus::ShowMethod()
{
    const int32_t method = engine_.Method();
    ButMethod.SetText(FocusMethodCaption(method));
    MenuMethod[static_cast<size_t>(method)]->setChecked(true);
    // The Bahtinov bar takes 26 pixels of height when shown, so the layout is posted again below.
    PanelBaht.setVisible(method == kSubFocusBahtinovMethod);
    PostRelayout();
}

// --- Painting ---

void TFormGUISubFocus::PanBoxPaint()
{
    vcl::TCanvas& canvas = PanBox.Canvas();
    QImage& image = canvas.Image();
    if (!engine_.FrameShown || !engine_.Surface.HasBitmap()) {
        image.fill(PanelImage.palette().color(QPalette::Window));
        return;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
    painter.drawImage(QRect(0, 0, image.width(), image.height()),
                      vcl::ImageOfBitmap(*engine_.Surface.Bitmap));
    // Ended here because PaintOverlay opens its own painter on the same image, and Qt allows only
    // one active painter on a device.
    painter.end();
    PaintOverlay(image, zoom_, 0, 0);
}

// Draws the numbers, cross and spikes over an image that already holds the scaled frame. The zoom
// must be the one the frame was drawn with, or the spikes miss their stars. It also speaks the
// value, so painting has an effect beyond the picture.
void TFormGUISubFocus::PaintOverlay(QImage& image, double zoom, int32_t left, int32_t top)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int32_t w = image.width();
    const int32_t h = image.height();
    // With 0 nothing is spoken and both speakers are drawn hollow. With 1 the value is spoken and
    // only its speaker shows; with 2 the same holds for the average.
    const int32_t speech = TSubFocusEngine::SpeechMode;
    if (ButNumbers.Down()) {
        vcl::TFont font;
        font.Size = GlobalOptions.Focuser.VeryBigFonts ? kSubFocusBigValuePoints : kSubFocusValuePoints;
        font.Bold = true;
        painter.setFont(font.ToQFont());
        const QFontMetrics metrics(painter.font());
        const std::string value = FocusOverlayText(engine_.FocusText);
        const std::string average = FocusOverlayText(std::to_string(engine_.AverageValue()));
        // drawText takes the baseline, not the top. The value is therefore set one ascent below
        // the upper edge, and the average one descent plus 4 pixels above the lower edge.
        const int32_t lineH = metrics.height();
        const int32_t speaker = lineH / 2;
        painter.setPen(QColor(kSubFocusValueColor));
        painter.drawText(left + 6, top + metrics.ascent(), SubFocusQText(value));
        painter.setPen(QColor(kSubFocusAverageColor));
        painter.drawText(left + 6, top + h - metrics.descent() - 4, SubFocusQText(average));
        if (speech != 2)
            DrawSubFocusSpeaker(painter, left + 12 + metrics.horizontalAdvance(SubFocusQText(value)),
                                top + lineH / 4, speaker, kSubFocusValueColor, speech != 0);
        if (speech != 1)
            DrawSubFocusSpeaker(painter, left + 12 + metrics.horizontalAdvance(SubFocusQText(average)),
                                top + h - lineH * 3 / 4, speaker, kSubFocusAverageColor, speech != 0);
        if (speech != 0 && speakPending_)
            platform::SpeakText(SpokenFocusText(speech == 1 ? value : average), true);
        // Cleared even with speech off, so switching speech on does not read out the old frame but
        // waits for the next one.
        speakPending_ = false;
    }
    if (ButCross.Down()) {
        painter.setPen(QPen(QColor(kSubFocusCrossColor), 1));
        // The arms stop 10 pixels short of the centre so that the star stays visible. In a box 400
        // wide the horizontal arms run from 0 to 190 and from 210 to 400.
        const int32_t cx = left + w / 2;
        const int32_t cy = top + h / 2;
        painter.drawLine(left, cy, cx - kSubFocusCrossGap, cy);
        painter.drawLine(cx + kSubFocusCrossGap, cy, left + w, cy);
        painter.drawLine(cx, top, cx, cy - kSubFocusCrossGap);
        painter.drawLine(cx, cy + kSubFocusCrossGap, cx, top + h);
    }
    if (engine_.Method() == kSubFocusBahtinovMethod) {
        const TFocusMeasure& m = engine_.Measure;
        // The half pixel aims at the middle of a frame pixel. With zoom 2, a display height of 200
        // and no offset, a spike at (10, 0) is drawn at x = 10.5 * 2 = 21 and y = 199.5 * 2 = 399,
        // in the lowest row.
        const auto point = [&](size_t i) {
            // Rows count from the bottom in the frame, from the top on screen.
            return QPointF(left + (m.SpikeX[i] + 0.5) * zoom,
                           top + (engine_.Display.Height() - 0.5 - m.SpikeY[i]) * zoom);
        };
        // Measured in frame pixels without the zoom; only comparisons are made, so the scale does
        // not matter.
        const auto distance = [&](size_t a, size_t b) {
            return std::hypot(m.SpikeX[a] - m.SpikeX[b], m.SpikeY[a] - m.SpikeY[b]);
        };
        // The points form two triples, 0 to 2 and 3 to 5, whose middle points are 1 and 4. The
        // outer ones have fixed colours, and the zeros are filled in next.
        QRgb colors[6] = {kSubFocusSpikeB, 0, kSubFocusSpikeA, kSubFocusSpikeA, 0, kSubFocusSpikeB};
        // A middle point takes the colour of its nearer neighbour. If point 1 is 3 pixels from
        // point 2 and 5 from point 0, it turns blue like point 2. On a tie both middle points
        // become orange.
        colors[1] = distance(1, 2) < distance(1, 0) ? kSubFocusSpikeA : kSubFocusSpikeB;
        colors[4] = distance(4, 5) > distance(4, 3) ? kSubFocusSpikeA : kSubFocusSpikeB;
        if (m.Value > kSubFocusBahtinovCentred) colors[1] = colors[4] = 0xFFFFFF;
        for (size_t i = 0; i < 6; ++i) {
            painter.setPen(QPen(QColor(colors[i]), kSubFocusSpikeDot, Qt::SolidLine, Qt::RoundCap));
            painter.drawPoint(point(i));
        }
    }
}

// --- Handlers ---

void TFormGUISubFocus::PanBoxMouseDown(vcl::TShiftState shift, int32_t y)
{
    // Ctrl with Shift is tested before Ctrl alone, since the second test would match it as well.
    // Ctrl+Shift switches the test pattern, Ctrl chooses method 6, and any other click goes to the
    // engine.
    const bool ctrl = shift.Contains(vcl::ssCtrl);
    if (ctrl && shift.Contains(vcl::ssShift)) {
        engine_.TestPattern = !engine_.TestPattern;
    } else if (ctrl) {
        MethodClick(6);
    } else {
        // The engine learns whether the click fell in the lower half, where the average is drawn,
        // and whether the numbers are shown at all.
        engine_.FrameClick(y >= PanBox.height() / 2, ButNumbers.Down());
        PanBox.Repaint();
    }
}

void TFormGUISubFocus::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    // Only Shift without Ctrl counts. Virtual key codes of letters equal their capitals, so 'I'
    // and 'B' match the keys themselves. KeyPreview, set in FormCreate, lets the form see keys
    // that go to a focused control.
    if (!shift.Contains(vcl::ssShift) || shift.Contains(vcl::ssCtrl)) return;
    if (key == 'I') {
        engine_.InvertDisplay = !engine_.InvertDisplay;
    } else if (key == 'B') {
        GlobalOptions.Focuser.VeryBigFonts = !GlobalOptions.Focuser.VeryBigFonts;
        PanBox.Repaint();
    }
}

void TFormGUISubFocus::FormKeyPress(char16_t& key)
{
    // Closing goes through FormClose, which only hides the window.
    if (key == u' ') Close();
}

void TFormGUISubFocus::FormKeyUp(int32_t& key, vcl::TShiftState)
{
    if (key == vcl::VK_ESCAPE) Close();
}

void TFormGUISubFocus::ButIncClick(bool longer)
{
    engine_.StepExposure(longer);
}

void TFormGUISubFocus::ButMenuClick()
{
    PMMode.popup(ButMenu.mapToGlobal(QPoint(0, ButMenu.height())));
}

void TFormGUISubFocus::ButMethodClick()
{
    // No frame starts while the menu is open, unless nothing is chosen for
    // long.
    engine_.MethodMenuOpened();
    // popup returns at once; the choice arrives later through MethodClick.
    PMMethod.popup(ButMethod.mapToGlobal(QPoint(0, ButMethod.height())));
}

void TFormGUISubFocus::MethodClick(int32_t method)
{
    engine_.ChooseMethod(method);
    // Reads the method back from the engine instead of using the argument, so caption and check
    // mark show what is really in force.
    ShowMethod();
}

void TFormGUISubFocus::MenuShowFocuser1Click()
{
    // The check mark is not taken from the click: ShowFocuserPanel sets it when the panel has
    // changed.
    ShowFocuserPanel(!FocuserPanelShown());
}

void TFormGUISubFocus::MenuFocusMode1Click()
{
    engine_.SetCentreMode(false);
}

void TFormGUISubFocus::MenuCenterMode1Click()
{
    engine_.SetCentreMode(true);
}

void TFormGUISubFocus::MenuBin1x1Click(int32_t binning)
{
    MenuBin[static_cast<size_t>(std::clamp(binning, 1, 4) - 1)]->setChecked(true);
    engine_.ChooseBinning(binning);
}

void TFormGUISubFocus::ButTelescopeClick()
{
    if (IFormGUIMain* camera = FormGUIMain()) camera->ClickTelescope();
}

// --- The focuser ---

void TFormGUISubFocus::UpdateFocuserTimer()
{
    // Polling runs only with a connected focuser, so this is called after each change of
    // connection or of the chosen focuser.
    UpdateControls();
    TimerFocuser.SetEnabled(engine_.FocuserConnected());
}

void TFormGUISubFocus::UpdateControls()
{
    TGlobalFocuser* focuser = ChosenFocuser();
    // False for a null focuser too, so the tests below may use the pointer after "connected &&".
    const bool connected = focuser && focuser->IsConnected();
    ButConnect.setEnabled(!connected);
    ButDisconnect.setEnabled(connected);
    ButAutoStart.setEnabled(connected && !engine_.AutoRunning);
    ButAutoStop.setEnabled(engine_.AutoRunning);
    ButProperties.setEnabled(connected && focuser->IsAscom());
    // Only the model list of the chosen focuser can be changed, which keeps the kind read by
    // ButConnectClick in step with the radio buttons.
    CBModel1.setEnabled(engine_.FocuserNumber == 1);
    CBModel2.setEnabled(engine_.FocuserNumber == 2);
    const bool lx = connected && focuser->IsLX200();
    // An LX200 port is driven by plus, minus and stop commands, so its own page replaces the
    // Control and Autofocus pages. With no connection, those two pages are shown.
    PCFocuser.setTabVisible(PCFocuser.indexOf(&TSControl), !lx);
    PCFocuser.setTabVisible(PCFocuser.indexOf(&TSAuto), !lx);
    PCFocuser.setTabVisible(PCFocuser.indexOf(&TSLX), lx);
}

void TFormGUISubFocus::LoadSteps()
{
    // Without a focuser object the stored options of the chosen number are shown instead, so the
    // edits still hold sensible values.
    const TGlobalFocuser* focuser = ChosenFocuser();
    const TFocuserOptions& options =
        focuser ? focuser->Options()
                : (engine_.FocuserNumber == 2 ? GlobalOptions.Focuser2 : GlobalOptions.Focuser);
    loading_ = true;
    EdStep1.SetText(QString::number(options.Step1));
    EdStep2.SetText(QString::number(options.Step2));
    EdStep3.SetText(QString::number(options.Step3));
    EdAutoStep.SetValue(options.AutoStep);
    EdAutoNTrial.SetValue(options.AutoPositions);
    EdAutoNExpo.SetValue(options.AutoExposures);
    CBAutoConnect.SetChecked(options.ConnectAuto);
    loading_ = false;
    // The change handler does nothing while loading_ is set, so the engine is brought up to date
    // here, with the values as the edits give them.
    engine_.AutoStep = EdAutoStep.GetIntValue();
    engine_.AutoPositions = EdAutoNTrial.GetIntValue();
    engine_.AutoExposures = EdAutoNExpo.GetIntValue();
}

void TFormGUISubFocus::RBFocClick(int32_t number)
{
    if (loading_) return;
    // Set first, because everything called below looks up the focuser by this number.
    engine_.FocuserNumber = number;
    UpdateFocuserTimer();
    LoadSteps();
}

void TFormGUISubFocus::ButConnectClick()
{
    TGlobalFocuser* focuser = ChosenFocuser();
    if (focuser == nullptr) return;
    const int32_t kind = (engine_.FocuserNumber == 1 ? CBModel1 : CBModel2).ItemIndex();
    // Kind and autoconnect are stored only after a successful connection, so a failed attempt
    // leaves the options as they were. They have to be stored before LoadSteps, which sets the
    // check box from the options and would otherwise undo the user's choice.
    if (focuser->Connect(kind, false, false)) {
        focuser->Options().Protocol = kind;
        focuser->Options().ConnectAuto = CBAutoConnect.Checked();
        LoadSteps();
        RefreshFocuserWindow();
    }
    UpdateFocuserTimer();
}

void TFormGUISubFocus::ButDisconnectClick()
{
    if (TGlobalFocuser* focuser = ChosenFocuser()) focuser->Disconnect();
    RefreshFocuserWindow();
    UpdateFocuserTimer();
}

void TFormGUISubFocus::CBAutoConnectClick()
{
    // Without a connection the box is not stored here; ButConnectClick takes it over when a
    // connection succeeds.
    if (loading_ || !engine_.WindowOpen || !engine_.FocuserConnected()) return;
    TFocuserOptions& options = ChosenFocuser()->Options();
    options.Protocol = (engine_.FocuserNumber == 1 ? CBModel1 : CBModel2).ItemIndex();
    options.ConnectAuto = CBAutoConnect.Checked();
}

void TFormGUISubFocus::ButPropertiesClick()
{
    if (TGlobalFocuser* focuser = ChosenFocuser()) focuser->SetupDialog();
}

void TFormGUISubFocus::TimerFocuserTimer()
{
    // The position is asked for only while the Control page can be seen, which spares the focuser
    // queries nobody would read.
    if (!engine_.FocuserConnected() || !isVisible() || PCFocuser.currentWidget() != &TSControl) return;
    LabPos.SetText(QString::number(ChosenFocuser()->GetPosition()));
}

void TFormGUISubFocus::ButPlus1Click(int32_t tag)
{
    TGlobalFocuser* focuser = ChosenFocuser();
    if (focuser == nullptr || !focuser->IsConnected()) return;
    const vcl::TEdit* edits[] = {&EdStep1, &EdStep2, &EdStep3};
    bool number = false;
    // Tag 5, the second plus button, gives 5 & 3 = 1 and so EdStep2, and as 5 >= 4 the move is
    // forward. The limit of 2 keeps a tag such as 3 or 7 inside the array.
    const int32_t step = edits[std::min(tag & 3, 2)]->Text().trimmed().toInt(&number);
    // An unreadable step or a step of zero moves nothing; the beep tells the user that the click
    // was noticed.
    if (!number || step == 0) {
        vcl::UiServices().Beep();
        return;
    }
    // A move the focuser refused is told in its own box.
    try {
        focuser->GotoRelative(tag >= 4 ? step : -step);
    } catch (const EOrvetica& refusal) {
        vcl::ShowErrorBox("Focuser", refusal.what());
    }
}

void TFormGUISubFocus::EdStep1Change(int32_t index)
{
    // Only typing on the Control page may change the options. The focus test below also keeps out
    // texts set by the program.
    if (loading_ || PCFocuser.currentWidget() != &TSControl) return;
    const vcl::TEdit* edits[] = {&EdStep1, &EdStep2, &EdStep3};
    const vcl::TEdit& edit = *edits[index];
    if (!edit.hasFocus()) return;
    TGlobalFocuser* focuser = ChosenFocuser();
    if (focuser == nullptr) return;
    bool number = false;
    int32_t value = edit.Text().trimmed().toInt(&number);
    // Text that is not a number, such as an emptied edit, stores the default step: 10, 100 or 1000
    // by row. The edit itself keeps what was typed.
    if (!number) value = kSubFocusDefaultSteps[index];
    TFocuserOptions& options = focuser->Options();
    int32_t* fields[] = {&options.Step1, &options.Step2, &options.Step3};
    *fields[index] = value;
}

void TFormGUISubFocus::EdAutoStepChange(int32_t index)
{
    if (loading_) return;
    // The engine takes over each change, even one made by the program. The options, further down,
    // are written only for the edit the user is typing in on the Autofocus page.
    engine_.AutoStep = EdAutoStep.GetIntValue();
    engine_.AutoPositions = EdAutoNTrial.GetIntValue();
    engine_.AutoExposures = EdAutoNExpo.GetIntValue();
    if (PCFocuser.currentWidget() != &TSAuto) return;
    TNumEdit* edits[] = {&EdAutoStep, &EdAutoNTrial, &EdAutoNExpo};
    TGlobalFocuser* focuser = ChosenFocuser();
    if (!edits[index]->hasFocus() || focuser == nullptr) return;
    TFocuserOptions& options = focuser->Options();
    int32_t* fields[] = {&options.AutoStep, &options.AutoPositions, &options.AutoExposures};
    *fields[index] = edits[index]->GetIntValue();
}

void TFormGUISubFocus::ButAutoStartClick()
{
    if (!engine_.FocuserConnected()) return;
    // Read again just before the start, so that the run uses exactly what the edits show.
    engine_.AutoStep = EdAutoStep.GetIntValue();
    engine_.AutoPositions = EdAutoNTrial.GetIntValue();
    engine_.AutoExposures = EdAutoNExpo.GetIntValue();
    engine_.StartAutofocus();
}

void TFormGUISubFocus::ButAutoStopClick()
{
    engine_.StopAutofocus();
}

void TFormGUISubFocus::LXMotion(int32_t code)
{
    // Without a connected focuser the code is dropped silently, so button and check box handlers
    // need no test of their own.
    if (TGlobalFocuser* focuser = ChosenFocuser(); focuser && focuser->IsConnected())
        focuser->FocuserMotion(code);
}

void TFormGUISubFocus::CBLXSpeedClick()
{
    if (loading_) return;
    GlobalOptions.Focuser.LXFastSpeed = CBLXSpeed.Checked();
    // The speed goes to the mount at once if it is connected; the option above is stored either
    // way.
    LXMotion(CBLXSpeed.Checked() ? kSubFocusLXFast : kSubFocusLXSlow);
}

} // namespace ov
