/*
 * Builds the pages of the telescope window and turns clicks, keys and timer ticks into calls on
 * engine_, which deals with the mount, the object and the target list. The engine answers through
 * the callbacks set in FormCreate, and these update the labels, buttons and lists. FormCreate
 * therefore has to run before the window is used, and FormDestroy has to cut the links to the
 * list, the page control and the message handler. While loading_ is set, changes made to the
 * controls by code are not taken for user input.
 */
#include "devicewindows/fGUITelescope.h"

#include "app/link/OrveticaLink.h"
#include "atlas/IFormOptions.h"
#include "atlas/TMinorPlanets.h"
#include "base/Colors.h"
#include "base/SexagesimalTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TTelescope.h"
#include "devices/TelescopeSimulator.h"
#include "devicewindows/GUIFormScriptOpt.h"
#include "devicewindows/ILinkWindow.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUITargets.h"
#include "documents/DocumentResolution.h"
#include "documents/forms/IFormChart.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "tools/DialogControls.h"
#include "ui/ListPainters.h"
#include "vcl/Cursors.h"
#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtColors.h"
#include "vcl/QtInput.h"
#include "vcl/SystemColors.h"
#include "vcl/TCanvas.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ov {

namespace {

// The window has a fixed size of 380 by 300 + 56 = 356 pixels. The pages start at y = 48, below
// the position labels, and end at 348.
constexpr int32_t kTeleFormWidth = 380;
constexpr int32_t kTelePageHeight = 300;
// The pitch of the rows on the pages. Panels and lists are placed by multiples of it, but the
// controls inside the panels have fixed heights of about 22 pixels, so a smaller pitch would make
// them overlap.
constexpr int32_t kTeleRow = 26;
// Returned for each kGenericMessage, whether or not its wParam led to an action.
constexpr int32_t kGenericAnswer = 170;
constexpr char kGenericMessage[] = "OV_GENERIC";

QString TeleText(const std::string& text)
{
    return QString::fromStdString(text);
}

// x counts from the page's left margin of 8 pixels: x = 260 with width 90 covers 268 to 358.
void TelePlace(QWidget& widget, int32_t x, int32_t row, int32_t width)
{
    PlaceRowControl(widget, 8 + x, row, kTeleRow, width);
}

// Changes only the text colour in a copy of the label's palette and sets the copy back. SysColor
// resolves system colours such as clGrayText first, so callers can pass those as well as plain
// colours.
void SetLabelColor(QLabel& label, TColor color)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, vcl::ToQColor(vcl::SysColor(color)));
    label.setPalette(palette);
}

// Starts from the label's own font, so that the point size set in FormCreate survives the change.
void SetLabelBold(QLabel& label, bool bold)
{
    QFont font = label.font();
    font.setBold(bold);
    label.setFont(font);
}

// The row's colours: green for the running target, blue for the focused row
// (grey while a list runs), tinted from the window colour for either skin.
TColor TargetRowColor(bool focused, bool current, bool running)
{
    TColor back = vcl::SysColor(vcl::clWindow);
    const bool dark = IsDarkSkin();
    if (focused) {
        const TColor tint = dark ? (running ? 0x202020 : 0x6A4010) : (running ? 0x060606 : 0x041216);
        back = dark ? ColorAdd(back, tint) : ColorSub(back, tint);
    }
    // Applied on top of the focus tint, so a focused running row shows both. On a white window in
    // the light skin, 0xFFFFFF less 0x480C48 gives 0xB7F3B7, a pale green.
    if (current) back = dark ? ColorAdd(back, 0x206820) : ColorSub(back, 0x480C48);
    return back;
}

} // namespace

// Holds the function that creates a script. It is returned by reference, so it can be replaced or
// emptied, and the static local is filled on first use. An empty slot disables the menu item, and
// callers must test the slot before calling it.
std::function<void(TFormGUITelescope&)>& TFormGUITelescope::CreateScriptSlot()
{
    static std::function<void(TFormGUITelescope&)> slot = CreateScriptedSequence;
    return slot;
}

// Works like CreateScriptSlot, for the window that runs the list interactively. An empty slot
// disables both the button and the menu item.
std::function<void(TFormGUITelescope&)>& TFormGUITelescope::TargetRunnerSlot()
{
    static std::function<void(TFormGUITelescope&)> slot = ShowTargetRunner;
    return slot;
}

TFormGUITelescope::TFormGUITelescope(QWidget* parent) : TForm(parent)
{
    vcl::TForm::SetCaption("Telescope Control");
    Timer1.SetInterval(TTelescopeControl::kStatusIntervalMs);
    // Stays off until ShowConnection finds a connected mount, so nothing is polled before that.
    Timer1.SetEnabled(false);
    Timer1.OnTimer = [this](vcl::TComponent*) { Timer1Timer(); };
}

// The pages leave the page control as they are destroyed; the page handler
// must not see that.
TFormGUITelescope::~TFormGUITelescope()
{
    QObject::disconnect(pageChange_);
}

void TFormGUITelescope::BuildSetupPage()
{
    // The item's index is the protocol number: ReadSelection hands it to the engine unchanged and
    // UpdateProtocolOptions compares it with fixed numbers. The order of the items must therefore
    // not change.
    for (const auto& protocol : MainProtocols())
        CBProtocolA.AddItem(TeleText(std::string(protocol.Text)));
    for (const auto& protocol : GuideProtocols())
        CBProtocolB.AddItem(TeleText(std::string(protocol.Text)));
    // Port indexes are stored and passed on as they are, so COM 1 is index 0 and COM 16 is index
    // 15.
    for (int32_t port = 1; port <= 16; ++port) {
        CBComA.AddItem(QString("COM %1").arg(port));
        CBComB.AddItem(QString("COM %1").arg(port));
    }
    // Only the main protocol offers parallel ports. They follow the 16 serial ones as indexes 16
    // to 18, so serial ports cannot be added without moving them.
    for (const char* port : {"LPT 378", "LPT 3BC", "LPT 278"})
        CBComA.AddItem(port);
    TelePlace(CBProtocolA, 0, 0, 250);
    TelePlace(CBComA, 260, 0, 90);
    TelePlace(CBProtocolB, 0, 1, 250);
    TelePlace(CBComB, 260, 1, 90);
    ButConnect.SetText("Connect");
    TelePlace(ButConnect, 0, 2, 110);
    ButDisconnect.SetText("Disconnect");
    TelePlace(ButDisconnect, 120, 2, 110);
    ButParkAndTracking.SetText("Park && Tracking ..");
    TelePlace(ButParkAndTracking, 0, 3, 170);
    ButOtherOptions.SetText("Other options ..");
    TelePlace(ButOtherOptions, 180, 3, 170);
    ButMeridian.SetText("Meridian flip ..");
    TelePlace(ButMeridian, 0, 4, 170);

    // The four option groups share one place.
    for (vcl::TGroupBox* group : {&GBLX200, &GBNexstar, &GBOther})
        group->setGeometry(8, 8 + 5 * kTeleRow, 342, 3 * kTeleRow + 8);
    GBLX200.setTitle("LX200/ETX options");
    CBLX200Precision.SetText("High precision");
    CBLX200Precision.setGeometry(8, 18, 300, 22);
    CBStar2000.SetText("SX Star2000 interface");
    CBStar2000.setGeometry(8, 44, 300, 22);
    GBNexstar.setTitle("CGE/Nexstar options");
    // The index is the driver's model: 0-2 the coordinate format of that number, 3 SynScan.
    for (const char* model :
         {"32 bit, CGE-Nexstar GPS", "16 bit, Nexstar i", "16 bit raw, Nexstar", "32 bit SynScan compatible"})
        CBCGEModel.AddItem(model);
    CBCGEModel.setGeometry(8, 18, 200, 22);
    CBCGEDefaultSpeed.SetText("Default speed");
    CBCGEDefaultSpeed.setGeometry(8, 44, 300, 22);
    GBOther.setTitle("Options");
    CBAscomChooser.SetText("ASCOM Chooser");
    CBAscomChooser.setGeometry(8, 18, 160, 22);
    ButAscomOptions.SetText("ASCOM properties ..");
    ButAscomOptions.setGeometry(170, 18, 160, 22);
    CBShowSimulator.SetText("Show simulator window");
    CBShowSimulator.setGeometry(8, 44, 300, 22);
    LabExtraOpt.SetText("No options available");
    LabExtraOpt.setGeometry(8, 44, 300, 22);

    // The park and options panels are laid over the controls below their
    // buttons and hide what they cover while shown; the park panel leaves
    // Meridian flip free. A group box draws its title as it is, so one "&"
    // shows one.
    GBTrack.setTitle("Park & Tracking");
    GBTrack.setGeometry(8, 8 + 5 * kTeleRow, 342, 3 * kTeleRow + 16);
    GBTrack.setAutoFillBackground(true);
    const std::pair<vcl::TButton*, const char*> trackButtons[] = {
        {&ButTrackOn, "Tracking ON"}, {&ButTrackOff, "Tracking OFF"}, {&ButPark, "Park"},
        {&ButUnpark, "Unpark"},       {&ButFindHome, "Find home"},    {&ButTrackClose, "OK"}};
    int32_t index = 0;
    for (const auto& [button, caption] : trackButtons) {
        button->SetText(caption);
        // Fills a grid of three columns row by row. "Find home" has index 4, so column 4 % 3 = 1
        // and row 4 / 3 = 1 put it at x = 118, y = 46.
        button->setGeometry(8 + (index % 3) * 110, 20 + (index / 3) * kTeleRow, 100, 22);
        button->OnClick = [this](vcl::TComponent* sender) { ButTrackCloseClick(sender); };
        ++index;
    }
    LabAtPark.setGeometry(8, 20 + 2 * kTeleRow, 100, 20);
    LabTracking.setGeometry(118, 20 + 2 * kTeleRow, 100, 20);
    LabAtHome.setGeometry(228, 20 + 2 * kTeleRow, 100, 20);
    GBTrack.hide();

    GBOptions.setTitle("Options");
    // Five rows: from the row of its own button down to Close and Help.
    GBOptions.setGeometry(8, 8 + 3 * kTeleRow, 342, 6 * kTeleRow - 4);
    GBOptions.setAutoFillBackground(true);
    // The same limits are applied again when the value is loaded and when it is stored.
    EdSettlePause.setRange(0, 10);
    EdSettlePause.setSuffix(" s  Pause for settling");
    EdSettlePause.setGeometry(8, 20, 200, 22);
    EdMinAlt.setRange(-90, 90);
    EdMinAlt.setSuffix("°  Minimum altitude");
    EdMinAlt.setGeometry(8, 20 + kTeleRow, 200, 22);
    CBConfirmGotoLowAlt.SetText("Confirm GOTO at low altitude");
    CBConfirmGotoLowAlt.setGeometry(8, 20 + 2 * kTeleRow, 320, 22);
    // The two buttons are one setting: only RBAltazRead is stored, and loading sets the other to
    // its opposite.
    RBAltazRead.setText("Read from telescope");
    RBAltazRead.setGeometry(8, 20 + 3 * kTeleRow, 160, 22);
    RBAltazCalc.setText("Calculated");
    RBAltazCalc.setGeometry(170, 20 + 3 * kTeleRow, 160, 22);
    CBGotoJNow.SetText("JNow coordinates (not recommended)");
    CBGotoJNow.setGeometry(8, 20 + 4 * kTeleRow, 260, 22);
    ButOptionsClose.SetText("OK");
    ButOptionsClose.setGeometry(270, 20 + 4 * kTeleRow, 60, 22);
    GBOptions.hide();

    ButClose.SetText("Close");
    TelePlace(ButClose, 180, 9, 80);
    ButHelp.SetText("Help");
    TelePlace(ButHelp, 270, 9, 80);

    CBProtocolA.OnChange = [this](vcl::TComponent*) { CBProtocolAChange(); };
    CBProtocolB.OnChange = [this](vcl::TComponent*) { CBProtocolBChange(); };
    ButConnect.OnClick = [this](vcl::TComponent* sender) { ButConnectClick(sender); };
    ButDisconnect.OnClick = [this](vcl::TComponent*) { ButDisconnectClick(); };
    ButClose.OnClick = [this](vcl::TComponent*) { Close(); };
    for (vcl::TCheckBox* box : {&CBLX200Precision, &CBStar2000, &CBCGEDefaultSpeed})
        box->OnClick = [this](vcl::TComponent*) {
            // StoreSetupOptions writes several options at once. Run in the middle of loading, it
            // would overwrite options whose boxes have not been filled yet with what those boxes
            // happen to show.
            if (engine_.ShownOnce && !loading_) StoreSetupOptions();
        };
    CBShowSimulator.OnClick = [this](vcl::TComponent*) { CBShowSimulatorClick(); };
    CBAscomChooser.OnClick = [this](vcl::TComponent*) { CBAscomChooserClick(); };
    ButAscomOptions.OnClick = [this](vcl::TComponent*) { engine_.SetupDialog(); };
    ButParkAndTracking.OnClick = [this](vcl::TComponent*) { ButParkAndTrackingClick(); };
    ButOtherOptions.OnClick = [this](vcl::TComponent*) { ButOtherOptionsClick(); };
    ButOptionsClose.OnClick = [this](vcl::TComponent*) { ButOptionsCloseClick(); };
    CBGotoJNow.OnClick = [this](vcl::TComponent*) {
        if (!engine_.ShownOnce || loading_) return;
        StoreMoveOptions();
        ButJNowClick();
    };
}

void TFormGUITelescope::BuildGotoPage()
{
    CBObject.setToolTip("Object or RA,DEC");
    TelePlace(CBObject, 0, 0, 250);
    ButGo.SetText("Goto");
    TelePlace(ButGo, 260, 0, 90);
    // The box holds rows 1 and 2 only: row 3 has the list buttons.
    const int32_t boxHeight = 2 * kTeleRow - 4;
    const int32_t half = boxHeight / 2;
    // Each of the two lines gets half of the box. With boxHeight 48, half is 24 and a line may be
    // at most 22 high. A font height of 15 gives 17, so the upper line covers 7 to 24 and the
    // lower one starts at 25.
    const int32_t lineHeight = std::min(QFontMetrics(GBGoto.font()).height() + 2, half - 2);
    GBGoto.setGeometry(8, 8 + kTeleRow, 250, boxHeight);
    LabGotoEQ.setGeometry(8, half - lineHeight, 234, lineHeight);
    LabGotoAZ.setGeometry(8, half + 1, 150, lineHeight);
    ButSetupAltAzi.SetText("Setup");
    ButSetupAltAzi.setGeometry(170, half, 72, half - 2);
    LabJNow1.SetText("JNow coordinates (!)");
    LabJNow1.setGeometry(150, 2, 100, 14);
    ButStopGoto.SetText("Stop");
    TelePlace(ButStopGoto, 260, 1, 90);
    ButSyncMode.SetText("Sync ...");
    TelePlace(ButSyncMode, 260, 2, 90);
    ButAddList.SetText("Add to list");
    TelePlace(ButAddList, 0, 3, 110);
    ButGotoOpen.SetText("Open target list");
    TelePlace(ButGotoOpen, 120, 3, 130);
    ButGotoMPCOrb.SetText("Open MPCORB database");
    TelePlace(ButGotoMPCOrb, 0, 4, 158);
    ButGotoSeq.SetText("Create interactive sequence");
    TelePlace(ButGotoSeq, 162, 4, 180);
    LabJNow2.SetText("JNow coordinates (!)");
    TelePlace(LabJNow2, 260, 3, 90);
    LBTargets.setGeometry(8, 8 + 5 * kTeleRow, 342, 4 * kTeleRow);
    ButGotoHelp.SetText("Help");
    TelePlace(ButGotoHelp, 270, 9, 80);

    GBSync.setTitle("Sync to ...");
    // Lies over rows 3 and 4 and, ending at 86 + 68 = 154, also over the top of the target list,
    // which starts at 138. ButSyncModeClick hides the list while this panel is shown.
    GBSync.setGeometry(8, 8 + 3 * kTeleRow, 342, 2 * kTeleRow + 16);
    const std::pair<vcl::TButton*, const char*> syncButtons[] = {{&ButSyncObject, "< no object >"},
                                                                 {&ButSyncLast, "Last GOTO"},
                                                                 {&ButSyncImage, "Last Image"},
                                                                 {&ButSyncCancel, "Cancel"}};
    int32_t index = 0;
    for (const auto& [button, caption] : syncButtons) {
        button->SetText(caption);
        button->setGeometry(8 + (index % 2) * 165, 18 + (index / 2) * kTeleRow, 160, 22);
        ++index;
    }
    GBSync.hide();

    // Text set by code under loading_ must not start a lookup. Code that wants one calls
    // CBObjectChange itself afterwards.
    CBObject.OnChange = [this](vcl::TComponent*) {
        if (!loading_) CBObjectChange();
    };
    ButGo.OnClick = [this](vcl::TComponent*) { ButGoClick(); };
    ButStopGoto.OnClick = [this](vcl::TComponent*) { ButStopGotoClick(); };
    ButAddList.OnClick = [this](vcl::TComponent*) { ButAddListClick(); };
    ButSyncMode.OnClick = [this](vcl::TComponent*) { ButSyncModeClick(); };
    ButSyncObject.OnClick = [this](vcl::TComponent*) { ButSyncObjectClick(); };
    ButSyncLast.OnClick = [this](vcl::TComponent*) { ButSyncLastClick(); };
    ButSyncImage.OnClick = [this](vcl::TComponent*) { ButSyncImageClick(); };
    ButSyncCancel.OnClick = [this](vcl::TComponent*) { ButSyncCancelClick(); };
    ButSetupAltAzi.OnClick = [this](vcl::TComponent*) { ButSetupAltAziClick(); };
    ButGotoMPCOrb.OnClick = [this](vcl::TComponent*) { ButGotoMPCOrbClick(); };
    ButGotoSeq.OnClick = [this](vcl::TComponent*) { ButGotoSeqClick(); };
    // itemClicked comes from the mouse only, so selecting a row from code does not replace the
    // text in the object field.
    QObject::connect(&LBTargets, &QListWidget::itemClicked, [this] { LBTargetsClick(); });
    LBTargets.SetStyle(vcl::lbOwnerDrawFixed);
    LBTargets.OnDrawItem = [this](vcl::TComponent*, int32_t index, const TRect& rect,
                                  vcl::TOwnerDrawState state) { LBTargetsDrawItem(index, rect, state); };
    LBTargets.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&LBTargets, &QWidget::customContextMenuRequested, [this](const QPoint& at) {
        // The fixed x makes only the height of the click count. A click below the last row gives a
        // negative index and keeps the selection. The row has to be selected before PMListPopup
        // runs, as that enables the items for the selected row.
        const int32_t row = LBTargets.ItemAtPos({8, at.y()}, true);
        if (row >= 0) LBTargets.SetItemIndex(row);
        PMListPopup();
        const QPoint screen = LBTargets.mapToGlobal(at);
        PMList.Popup(screen.x(), screen.y());
    });
    LBTargets.installEventFilter(this);
    CBObject.installEventFilter(this);
    // Keys reach the field's editor first.
    if (QLineEdit* edit = CBObject.lineEdit()) edit->installEventFilter(this);

    const std::pair<vcl::TMenuItem*, const char*> items[] = {
        {&MenuOpen1, "Open"},
        {&MenuAppend1, "Append"},
        {&MenuSave1, "Save"},
        {&MenuPaste1, "Paste"},
        {&MenuSort1, "Sort"},
        {&MenuDelete1, "Delete"},
        {&MenuDeleteall1, "Delete all"},
        {&MenuCreateScript1, "Create scripted sequence"},
        {&MenuCreateInteractive1, "Create interactive sequence"}};
    for (const auto& [item, caption] : items) {
        item->SetCaption(caption);
        PMList.Items().Add(item);
    }
    MenuAppend1.Tag = 99;
    MenuOpen1.OnClick = [this](vcl::TComponent* sender) { MenuOpen1Click(sender); };
    MenuAppend1.OnClick = [this](vcl::TComponent* sender) { MenuOpen1Click(sender); };
    ButGotoOpen.OnClick = [this](vcl::TComponent* sender) { MenuOpen1Click(sender); };
    MenuSave1.OnClick = [this](vcl::TComponent*) { MenuSave1Click(); };
    MenuPaste1.OnClick = [this](vcl::TComponent*) { MenuPaste1Click(); };
    MenuSort1.OnClick = [this](vcl::TComponent*) { MenuSort1Click(); };
    MenuDelete1.OnClick = [this](vcl::TComponent*) { MenuDelete1Click(); };
    MenuDeleteall1.OnClick = [this](vcl::TComponent*) { MenuDeleteall1Click(); };
    MenuCreateScript1.OnClick = [this](vcl::TComponent*) { MenuCreateScript1Click(); };
    MenuCreateInteractive1.OnClick = [this](vcl::TComponent*) { ButGotoSeqClick(); };
}

// Sees the keys of the target list, the object field and the field's editor before they do.
// Returning true keeps a key from them. Plain Enter on a filled field is passed on, while Enter
// with Ctrl or Shift adds the object to the list.
bool TFormGUITelescope::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
        const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
        // A key that TargetListKeyDown handled must not reach the list box, which would move the
        // selection a second time by its own rules.
        if (watched == &LBTargets && LBTargetsKeyDown(vcl::VirtualKeyOf(*key), ctrl)) return true;
        // lineEdit() is null for a box that cannot be edited, so the null test keeps a null
        // watched object from matching it.
        const bool objectField =
            watched == &CBObject || (watched != nullptr && watched == CBObject.lineEdit());
        if (objectField && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter on an empty field is swallowed.
            if (TextIsBlank(CBObject.Text().toStdString())) return true;
            if (ctrl || shift) {
                CBObjectKeyDown(vcl::VK_RETURN, true);
                return true;
            }
        }
    }
    return vcl::TForm::eventFilter(watched, event);
}

// The steps depend on their order: the pages are built first, then the engine's callbacks are set,
// and only then are options and history loaded and the connection state shown, since these write
// to the controls.
void TFormGUITelescope::FormCreate()
{
    LabEQ.setGeometry(8, 4, 200, 20);
    LabAZ.setGeometry(8, 24, 120, 20);
    LabHA.setGeometry(130, 24, 100, 20);
    for (vcl::TLabel* label : {&LabEQ, &LabAZ, &LabHA, &LabGotoEQ, &LabGotoAZ}) {
        QFont font = label->font();
        font.setPointSize(9);
        label->setFont(font);
    }
    PageTele.addTab(&TSMove, "Move");
    PageTele.addTab(&TSGoto, "GOTO");
    PageTele.addTab(&TSSetup, "Setup");
    PageTele.addTab(&TSAO, "AO");
    // Inserted in front of the others, so the tabs read Center, Move, GOTO, Setup, AO, M. Flip.
    PageTele.insertTab(0, &TSCenter, "Center");
    PageTele.addTab(&TabMeridian, "M. Flip");
    PageTele.setGeometry(4, 48, kTeleFormWidth - 8, kTelePageHeight);
    BuildSetupPage();
    BuildGotoPage();
    BuildMovePages();
    BuildMeridianPage();
    BuildCenterPage();
    setFixedSize(kTeleFormWidth, kTelePageHeight + 56);

    // Set before the history is loaded below, so that a callback raised by that call already finds
    // its handler.
    engine_.OnCaption = [this](const std::string& text) { SetCaptionText(text); };
    engine_.OnConnectionChanged = [this] { ShowConnection(); };
    engine_.OnPosition = [this] { ShowPositionLabels(); };
    engine_.OnObjectChanged = [this] { ShowObjectLabels(); };
    engine_.OnGotoAltAz = [this] { UpdateGotoAltAz(); };
    engine_.OnHistoryChanged = [this] { ShowHistory(); };
    engine_.OnTelescopeMark = [](double ra, double dec, bool forced) {
        // The chart is looked up on each call because it may be opened or closed at any time;
        // without one the mark is dropped.
        if (IFormChart* chart = FormChart()) chart->SetTelescopePosition(ra, dec, forced);
    };
    engine_.OnTargetMark = [](double ra, double dec) {
        if (IFormChart* chart = FormChart()) chart->SetSecondPosition(ra, dec);
    };
    engine_.IsVisible = [this] { return isVisible(); };
    engine_.IsGotoPageActive = [this] { return PageTele.currentWidget() == &TSGoto; };
    engine_.IsMovePageActive = [this] { return PageTele.currentWidget() == &TSMove; };
    engine_.CameraStatusText = [] {
        TFormGUIMain* camera = FormGUIMainWindow();
        return camera ? camera->StatusLab1.Text().toStdString() : std::string();
    };
    // Connected only after the tabs are in place, since QTabWidget reports a change of page when
    // the first tab is added. The connection is kept so that it can be cut before the pages are
    // taken apart.
    pageChange_ = QObject::connect(&PageTele, &QTabWidget::currentChanged, [this] { PageTeleChange(); });
    targetsView_.Owner = this;
    engine_.TargetList.SetListBoxes(&targetsView_, nullptr);

    LoadOptionsToControls();
    engine_.LoadHistory();
    // ShowConnection shows this tab once a connected mount reports AO.
    PageTele.setTabVisible(PageTele.indexOf(&TSAO), false);
    PageTele.setTabVisible(PageTele.indexOf(&TabMeridian), false);
    PageTele.setCurrentWidget(&TSSetup);
    engine_.BumpCalibrating = false;
    if (GlobalOptions.Camera.RememberWindowsDevices)
        PlaceAt(GlobalOptions.Telescope.WindowX, GlobalOptions.Telescope.WindowY);
    ShowConnection();
    genericReceiver_ = platform::AddMessageAnswerer(
        kGenericMessage, [this](int32_t wParam, int32_t lParam) { return GenericMessage(wParam, lParam); });
    SetFormGUITelescope(this);
    PrepareLook();
}

void TFormGUITelescope::FormDestroy()
{
    // The target window drives this one: it goes first, while all of this
    // window is still there.
    delete FormGUITargetsWindow();
    // The list must let go of targetsView_, which belongs to this window, before the window is
    // gone.
    engine_.TargetList.SetListBoxes(nullptr, nullptr);
    QObject::disconnect(pageChange_);
    // The registered handler captures this window, so it has to be removed while the window still
    // exists.
    platform::RemoveMessageReceiver(genericReceiver_);
    // Cleared only if it still points here, so that another window registered in the meantime
    // stays registered.
    if (FormGUITelescope() == this) SetFormGUITelescope(nullptr);
}

// Brings up to date what can change while the window is hidden: the cameras' relay names, the
// observatory site, the two creator slots and whether minor planets are loaded.
void TFormGUITelescope::FormShow()
{
    engine_.LastDecPulse = 0;
    UpdateRelayNames();
    CBProtocolAChange();
    CBProtocolBChange();
    ButJNowClick();
    // Altitudes cannot be worked out for the default site, so the button that leads to the site
    // setting shows only until a site is set.
    ButSetupAltAzi.setVisible(GlobalOptions.Observatory.IsDefaultSite());
    // The runner and the script generator come with their own windows.
    ButGotoSeq.setEnabled(static_cast<bool>(TargetRunnerSlot()));
    MenuCreateScript1.SetEnabled(static_cast<bool>(CreateScriptSlot()));
    MenuCreateInteractive1.SetEnabled(static_cast<bool>(TargetRunnerSlot()));
    ButGotoMPCOrb.setEnabled(GlobalMinorPlanets.IsEmpty());
    UpdateBumpControls();
}

// Copies the stored options to the controls. loading_ stays set throughout, so the change handlers
// do not write half-loaded values back.
void TFormGUITelescope::LoadOptionsToControls()
{
    loading_ = true;
    const TTelescopeOptions& options = GlobalOptions.Telescope;
    CBLX200Precision.SetChecked(options.LX200HighPrecision);
    CBStar2000.SetChecked(options.Star2000);
    // The box can be seen only if the option was already on when the options were loaded.
    CBStar2000.setVisible(options.Star2000);
    CBCGEDefaultSpeed.SetChecked(options.CGEDefaultSpeed);
    CBAscomChooser.SetChecked(options.AscomChooser);
    CBShowSimulator.SetChecked(options.ShowSimulator);
    CBConfirmGotoLowAlt.SetChecked(options.ConfirmLowGotos);
    CBGotoJNow.SetChecked(options.GotoJNow);
    EdSettlePause.setValue(std::clamp(options.SettlePause, 0, 10));
    // The field takes whole degrees and the cast cuts the fraction off, so a stored 12.7 shows as
    // 12.
    EdMinAlt.setValue(static_cast<int>(std::clamp(options.MinAltitude, -90.0, 90.0)));
    RBAltazRead.setChecked(options.ReadAziAlt);
    RBAltazCalc.setChecked(!options.ReadAziAlt);
    LabJNow1.setVisible(options.GotoJNow);
    LabJNow2.setVisible(options.GotoJNow);
    // A stored index outside its list leaves the rest as it is.
    const std::pair<vcl::TComboBox*, int32_t> indexes[] = {{&CBProtocolA, options.ProtocolA},
                                                           {&CBProtocolB, options.ProtocolB},
                                                           {&CBComA, options.PortA},
                                                           {&CBComB, options.PortB},
                                                           {&CBCGEModel, options.CGEModel}};
    for (const auto& [box, value] : indexes) {
        // The order of the table matters. CBComA has 19 items, so a stored PortA of 19 stops the
        // loop after both protocols are set, and both port boxes and the model box keep their
        // items.
        if (value < 0 || value >= box->ItemCount()) break;
        box->SetItemIndex(value);
    }
    loading_ = false;
}

// Writes the five options together from the controls, so the controls must have been loaded before
// this is called.
void TFormGUITelescope::StoreSetupOptions()
{
    TTelescopeOptions& options = GlobalOptions.Telescope;
    options.LX200HighPrecision = CBLX200Precision.Checked();
    options.CGEDefaultSpeed = CBCGEDefaultSpeed.Checked();
    options.Star2000 = CBStar2000.Checked();
    options.ReadAziAlt = RBAltazRead.isChecked();
    options.ShowSimulator = CBShowSimulator.Checked();
}

void TFormGUITelescope::ReadSelection()
{
    engine_.ProtocolA = CBProtocolA.ItemIndex();
    engine_.ProtocolB = CBProtocolB.ItemIndex();
    engine_.PortA = CBComA.ItemIndex();
    engine_.PortB = CBComB.ItemIndex();
    engine_.CGEModel = CBCGEModel.ItemIndex();
    engine_.AscomChooser = CBAscomChooser.Checked();
    engine_.Star2000 = CBStar2000.Checked();
    // The camera and link windows may not exist, so the pointers are fetched again for each
    // connection and are null for a missing window.
    TFormGUIMain* camera = FormGUIMainWindow();
    engine_.Cameras.Camera = camera ? &camera->MainCamera() : nullptr;
    engine_.Cameras.Guider = camera ? &camera->GuideCamera() : nullptr;
    ILinkWindow* link = vcl::FindForm<ILinkWindow>();
    engine_.Cameras.Link = link ? &link->RemoteLink() : nullptr;
}

void TFormGUITelescope::SetCaptionText(const std::string& text)
{
    vcl::TForm::SetCaption(TeleText(text));
}

// --- Setup page ---

void TFormGUITelescope::CBProtocolAChange()
{
    // A protocol that needs no port disables the port box. The option group is chosen next, and
    // the title of the general group is set last because it depends on the protocol too.
    CBComA.setEnabled(!TTelescopeControl::MainProtocolWithoutPort(CBProtocolA.ItemIndex()));
    UpdateProtocolOptions();
    CBAscomChooserClick();
}

void TFormGUITelescope::CBProtocolBChange()
{
    CBComB.setEnabled(!TTelescopeControl::GuideProtocolWithoutPort(CBProtocolB.ItemIndex()));
}

// Shows the one option group that fits the protocol index: 3 to 5 the LX200 group, 7 the Nexstar
// group, and the rest, including no selection, the general one. Within the general group index 2
// shows the simulator box, index 6 the ASCOM controls, and other indexes the text that there are
// no options.
void TFormGUITelescope::UpdateProtocolOptions()
{
    const int32_t i = CBProtocolA.ItemIndex();
    const bool connected = engine_.IsConnected();
    CBCGEModel.setEnabled(!connected && i == 7);
    CBCGEDefaultSpeed.setEnabled(!connected && i == 7);
    GBLX200.setVisible(i >= 3 && i <= 5);
    GBNexstar.setVisible(i == 7);
    // isVisibleTo tells whether the group would show if the page did. isVisible would be false for
    // both groups while another tab is open, and the general group would then appear on top.
    GBOther.setVisible(!GBLX200.isVisibleTo(&TSSetup) && !GBNexstar.isVisibleTo(&TSSetup));
    ButAscomOptions.setVisible(i == 6);
    ButAscomOptions.setEnabled(connected);
    CBAscomChooser.setVisible(i == 6);
    CBShowSimulator.setVisible(i == 2);
    LabExtraOpt.setVisible(i != 2 && i != 6);
}

void TFormGUITelescope::UpdateRelayNames()
{
    TFormGUIMain* camera = FormGUIMainWindow();
    // Without a camera window the entries keep the names they have.
    if (!camera) return;
    const QString cameraName = TeleText(camera->MainCamera().RelayName(1));
    std::string guider = camera->GuideCamera().RelayName(2);
    if (guider.starts_with("ASCOM camera relays")) guider = "ASCOM guider relays ";
    const QString guiderName = TeleText(guider);
    CBProtocolA.SetItem(0, cameraName);
    CBProtocolA.SetItem(1, guiderName);
    // The relays sit one place lower in the guide list than in the main list: items 1 and 2
    // instead of 0 and 1.
    CBProtocolB.SetItem(1, cameraName);
    CBProtocolB.SetItem(2, guiderName);
}

void TFormGUITelescope::ButConnectClick(vcl::TComponent* sender)
{
    ReadSelection();
    engine_.CollapseSamePort();
    // CollapseSamePort can change the guide protocol, so the box is set to what the engine will
    // really use.
    CBProtocolB.SetItemIndex(engine_.ProtocolB);
    const bool ctrl = vcl::UiServices().IsKeyDown(vcl::VK_CONTROL);
    // A null sender marks a call from code, so the first argument tells the engine whether the
    // user pressed the button.
    engine_.Connect(sender != nullptr, ctrl);
}

void TFormGUITelescope::ButDisconnectClick()
{
    // Stopped first, so that no status poll starts while the connection is being closed.
    Timer1.SetEnabled(false);
    engine_.Disconnect();
}

// Sets the controls from the engine's present state, for connecting, disconnecting and the first
// display alike, so it can be called at any time after the pages are built.
void TFormGUITelescope::ShowConnection()
{
    const bool connected = engine_.IsConnected();
    const auto can = [this](int32_t code) { return engine_.Capability(code); };
    Timer1.SetEnabled(connected);
    ButConnect.setEnabled(!connected);
    ButDisconnect.setEnabled(connected);
    ButGo.setEnabled(can(CanGoto));
    ButStopGoto.setEnabled(can(CanGoto));
    ButSyncMode.setEnabled(can(CanSync));
    ButTrackOn.setEnabled(can(CanTracking));
    ButTrackOff.setEnabled(can(CanTracking));
    // The panel behind this button holds both tracking and park commands, so the mount must offer
    // both.
    ButParkAndTracking.setEnabled(can(CanTracking) && can(CanPark));
    ButPark.setEnabled(can(CanPark));
    ButUnpark.setEnabled(can(CanPark));
    ButFindHome.setEnabled(can(CanFindHome));
    ButMeridian.setEnabled(can(CanMeridianFlip));
    // This only hides the tab. A mount that can flip leaves it as it was, and so does a
    // disconnect.
    if (connected && !can(CanMeridianFlip)) PageTele.setTabVisible(PageTele.indexOf(&TabMeridian), false);
    SetLabelColor(LabAtPark, can(CanPark) ? vcl::clWindowText : vcl::clGrayText);
    SetLabelColor(LabAtHome, can(CanFindHome) ? vcl::clWindowText : vcl::clGrayText);
    PageTele.setTabVisible(PageTele.indexOf(&TSAO), connected && engine_.AOPresent);
    CBLX200Precision.setEnabled(!connected);
    CBStar2000.setEnabled(!connected);
    if (!connected) {
        GBTrack.hide();
        // A sync button must not reach a mount that went away.
        if (GBSync.isVisibleTo(&TSGoto)) RestoreGotoPage();
        CBProtocolAChange();
        CBProtocolBChange();
    }
    UpdateProtocolOptions();
    const bool reads = can(CanReadCoordinates);
    // Zeros stand in until ShowPositionLabels brings the first position. The colours already tell
    // whether to expect one: grey means that the mount does not report coordinates.
    LabEQ.SetText(TeleText(RADecToText(0.0, 0.0)));
    SetLabelColor(LabEQ, reads ? BlueTextColor() : vcl::clGrayText);
    LabAZ.SetText(TeleText(AzAltText(0.0, 0.0)));
    LabHA.SetText("00:00");
    SetLabelColor(LabAZ, reads ? vcl::clWindowText : vcl::clGrayText);
    SetLabelColor(LabHA, reads ? vcl::clWindowText : vcl::clGrayText);
    ShowMoveConnection();
    ShowCenterConnection();
}

void TFormGUITelescope::ShowPositionLabels()
{
    // The mount's right ascension is in hours and the text function takes degrees: 6.5 h becomes
    // 97.5.
    LabEQ.SetText(TeleText(RADecToText(engine_.CachedRA * 15.0, engine_.CachedDec)));
    double az = 0.0, alt = 0.0;
    std::string ha;
    // When the horizontal position cannot be worked out, grey zeros replace the old values so that
    // these are not taken for current ones.
    if (engine_.AltAzHA(engine_.CachedRA, engine_.CachedDec, az, alt, ha)) {
        LabAZ.SetText(TeleText(AzAltText(az, alt)));
        LabHA.SetText(TeleText(ha));
        SetLabelColor(LabAZ, TextFaceBlend60());
        SetLabelColor(LabHA, TextFaceBlend60());
    } else {
        LabAZ.SetText(TeleText(AzAltText(0.0, 0.0)));
        LabHA.SetText("00:00");
        SetLabelColor(LabAZ, vcl::clGrayText);
        SetLabelColor(LabHA, vcl::clGrayText);
    }
}

void TFormGUITelescope::CBAscomChooserClick()
{
    const std::string& name = GlobalOptions.Telescope.AscomName;
    // With the chooser unticked and a driver name stored, the title shows that name, but only
    // while the ASCOM protocol, index 6, is selected. CBProtocolAChange calls this too, so the
    // name goes away with another protocol.
    if (!CBAscomChooser.Checked() && !name.empty() && CBProtocolA.ItemIndex() == 6)
        GBOther.setTitle(TeleText("Options - " + name + " "));
    else
        GBOther.setTitle("Options");
}

void TFormGUITelescope::CBShowSimulatorClick()
{
    if (loading_) return;
    if (engine_.ShownOnce && isVisible()) StoreSetupOptions();
    // The focus tells a click by the user from a change made by code; only the click opens the
    // simulator window.
    if (CBShowSimulator.hasFocus() && CBShowSimulator.Checked()) ShowSimulatorWindow();
}

void TFormGUITelescope::ButParkAndTrackingClick()
{
    GBTrack.setVisible(!GBTrack.isVisibleTo(&TSSetup));
    UpdateTrackLabels();
    if (GBTrack.isVisibleTo(&TSSetup)) ButTrackClose.setFocus();
}

// Serves the six buttons of the panel. Each closes it, and all but ButTrackClose first send their
// command if a mount is connected. PageTeleChange passes ButTrackClose to close the panel without
// a command.
void TFormGUITelescope::ButTrackCloseClick(vcl::TComponent* sender)
{
    if (engine_.IsConnected() && sender != &ButTrackClose) {
        if (sender == &ButPark) engine_.Park();
        if (sender == &ButUnpark) engine_.Unpark();
        if (sender == &ButTrackOn) engine_.WriteTracking(true);
        if (sender == &ButTrackOff) engine_.WriteTracking(false);
        if (sender == &ButFindHome) engine_.FindHome();
        platform::SleepMs(100);
    }
    // Hidden before the labels are updated, so that UpdateTrackLabels only clears them and does
    // not ask the mount again.
    GBTrack.hide();
    UpdateTrackLabels();
}

void TFormGUITelescope::UpdateTrackLabels()
{
    // The states show once the mount told them; a mount that does not
    // answer leaves them hidden and the window free.
    for (vcl::TLabel* label : {&LabAtPark, &LabTracking, &LabAtHome})
        label->hide();
    if (!GBTrack.isVisibleTo(&TSSetup)) return;
    // The answer may arrive after the panel was closed, so ShowTrackLabels checks the panel again.
    engine_.ReadTrackState([this](const TTelescopeControl::TTrackState& state) { ShowTrackLabels(state); });
}

void TFormGUITelescope::ShowTrackLabels(const TTelescopeControl::TTrackState& state)
{
    // A negative value means that the mount did not tell that state. One unknown state hides all
    // three labels: Tracking 1 with Parked -1 shows nothing.
    const bool show = GBTrack.isVisibleTo(&TSSetup) && state.Tracking >= 0 && state.Parked >= 0;
    if (show) {
        LabAtPark.SetText(state.Parked == 1 ? "Parked" : "NOT parked");
        LabTracking.SetText(state.Tracking == 1 ? "Tracking" : "NOT tracking");
        LabAtHome.SetText(state.AtHome ? "At Home" : "NOT at home");
    }
    for (vcl::TLabel* label : {&LabAtPark, &LabTracking, &LabAtHome})
        label->setVisible(show);
}

void TFormGUITelescope::ButOtherOptionsClick()
{
    GBOptions.setVisible(!GBOptions.isVisibleTo(&TSSetup));
    if (GBOptions.isVisibleTo(&TSSetup)) ButOptionsClose.setFocus();
}

// Pressing OK is not the only way here: PageTeleChange calls this as well, so leaving the Setup
// page with the panel open stores its values.
void TFormGUITelescope::ButOptionsCloseClick()
{
    TTelescopeOptions& options = GlobalOptions.Telescope;
    options.SettlePause = std::clamp(EdSettlePause.value(), 0, 10);
    options.MinAltitude = EdMinAlt.value();
    options.ConfirmLowGotos = CBConfirmGotoLowAlt.Checked();
    options.ReadAziAlt = RBAltazRead.isChecked();
    options.GotoJNow = CBGotoJNow.Checked();
    GBOptions.hide();
}

void TFormGUITelescope::PageTeleChange()
{
    UpdateGotoAltAz();
    // When this runs the Setup page may already be hidden, so the panels are tested relative to
    // their page rather than on the screen.
    if (GBTrack.isVisibleTo(&TSSetup)) ButTrackCloseClick(&ButTrackClose);
    if (GBOptions.isVisibleTo(&TSSetup)) ButOptionsCloseClick();
    LabJNow1.setVisible(GlobalOptions.Telescope.GotoJNow);
    LabJNow2.setVisible(GlobalOptions.Telescope.GotoJNow);
}

void TFormGUITelescope::Timer1Timer()
{
    engine_.StatusTimer();
}

// --- GOTO page ---

void TFormGUITelescope::CBObjectChange()
{
    engine_.ResolveObject(CBObject.Text().toStdString());
}

void TFormGUITelescope::ShowObjectLabels()
{
    // The field is written only if its text differs, which leaves the cursor alone while the user
    // types. loading_ keeps the write from starting another lookup, which would lead back here.
    if (CBObject.Text().toStdString() != engine_.ObjectText) {
        loading_ = true;
        CBObject.SetText(TeleText(engine_.ObjectText));
        loading_ = false;
    }
    if (engine_.ObjectValid) {
        // GotoRA goes to the text function without a factor, so it is held in degrees, unlike the
        // mount's CachedRA.
        LabGotoEQ.SetText(TeleText(RADecToText(engine_.GotoRA, engine_.GotoDec)));
        SetLabelColor(LabGotoEQ, vcl::clWindowText);
    } else {
        LabGotoEQ.SetText(TeleText(RADecToText(0.0, 0.0)));
        SetLabelColor(LabGotoEQ, vcl::clGrayText);
    }
    UpdateGotoAltAz();
}

void TFormGUITelescope::UpdateGotoAltAz()
{
    double az = 0.0, alt = 0.0;
    // The sign of the mark picks the look: zero means no altitude and shows grey zeros, a positive
    // mark is blue, and a negative one is red and bold. The bold font must be switched off again
    // in the other two cases.
    const int32_t mark = engine_.ObjectAltitudeMark(az, alt);
    if (mark == 0) {
        LabGotoAZ.SetText(TeleText(AzAltText(0.0, 0.0)));
        SetLabelColor(LabGotoAZ, vcl::clGrayText);
        SetLabelBold(LabGotoAZ, false);
        return;
    }
    SetLabelColor(LabGotoAZ, mark > 0 ? BlueTextColor() : RedTextColor());
    SetLabelBold(LabGotoAZ, mark < 0);
    LabGotoAZ.SetText(TeleText(AzAltText(az, alt)));
}

void TFormGUITelescope::ShowHistory()
{
    loading_ = true;
    // Refilling the box would lose what the user typed, so the text is kept and put back. An empty
    // field gets the first history entry instead.
    const QString text = CBObject.Text();
    CBObject.ClearItems();
    for (const std::string& item : engine_.History)
        CBObject.AddItem(TeleText(item));
    CBObject.SetText(text.isEmpty() && !engine_.History.empty() ? TeleText(engine_.History.front()) : text);
    loading_ = false;
}

void TFormGUITelescope::ButGoClick()
{
    // Copied at the moment of the click, so the engine goes by exactly what the field shows.
    engine_.ObjectText = CBObject.Text().toStdString();
    engine_.GotoObject();
}

void TFormGUITelescope::ButStopGotoClick()
{
    engine_.AbortSlew();
}

void TFormGUITelescope::ButAddListClick()
{
    engine_.ObjectText = CBObject.Text().toStdString();
    // Selects the last row when there is more than one. ShowTargets then rebuilds the rows and
    // restores the selection by its index.
    if (engine_.AddObjectToList() && LBTargets.ItemCount() > 1)
        LBTargets.SetItemIndex(LBTargets.ItemCount() - 1);
    ShowTargets();
}

void TFormGUITelescope::ButSyncModeClick()
{
    // The object must have been resolved and the field must not be blank; otherwise the button
    // shows a placeholder and stays disabled.
    const bool object = engine_.ObjectValid && !TextIsBlank(CBObject.Text().toStdString());
    ButSyncObject.SetText(object ? CBObject.Text() : QString("< no object >"));
    ButSyncObject.setEnabled(object);
    const TAstroDocument* document = ActiveDocument();
    ButSyncImage.setEnabled(CountImageWindows() > 0 && document != nullptr && document->HasAstrometry());
    GBSync.setTitle(GlobalOptions.Telescope.GotoJNow ? "Sync to ... (JNow)" : "Sync to ...");
    GBSync.show();
    GBGoto.hide();
    LBTargets.hide();
}

// Undoes what ButSyncModeClick hid. A way out of the sync panel that skips this leaves the GOTO
// box and the target list hidden.
void TFormGUITelescope::RestoreGotoPage()
{
    GBSync.hide();
    GBGoto.show();
    LBTargets.show();
}

void TFormGUITelescope::ButSyncObjectClick()
{
    vcl::THourglass hourglass;
    engine_.SyncObject();
    RestoreGotoPage();
}

void TFormGUITelescope::ButSyncLastClick()
{
    vcl::THourglass hourglass;
    engine_.SyncLast();
    RestoreGotoPage();
}

void TFormGUITelescope::ButSyncImageClick()
{
    TAstroDocument* document = ActiveDocument();
    // The active document can change while the panel is open, so it is checked again. If it no
    // longer has astrometry, the panel stays open for another choice.
    if (!document || !document->HasAstrometry()) {
        ButSyncImage.setEnabled(false);
        return;
    }
    vcl::THourglass hourglass;
    double ra = 0.0, dec = 0.0;
    if (document->GetTargetCoordinates(ra, dec)) engine_.SyncPosition(ra, dec);
    RestoreGotoPage();
}

void TFormGUITelescope::ButSyncCancelClick()
{
    RestoreGotoPage();
}

void TFormGUITelescope::ButSetupAltAziClick()
{
    vcl::ShowInfoBox("Altazimuth",
                     "To calculate altazimuth coordinates, please set the observatory location.");
    if (IFormOptions* options = vcl::FindForm<IFormOptions>()) options->ShowObservatoryPage();
    // Checked after the options page was asked for. With a site set, the button is no longer
    // needed, and the object is resolved again so that its altitude appears.
    if (!GlobalOptions.Observatory.IsDefaultSite()) {
        ButSetupAltAzi.hide();
        CBObjectChange();
    }
}

// The object is resolved again because the labels should follow the coordinate system just chosen.
void TFormGUITelescope::ButJNowClick()
{
    LabJNow1.setVisible(CBGotoJNow.Checked());
    LabJNow2.setVisible(CBGotoJNow.Checked());
    CBObjectChange();
}

void TFormGUITelescope::ButGotoMPCOrbClick()
{
    bool loaded = false;
    {
        // The inner block ends the hourglass before the error box can open.
        vcl::THourglass hourglass;
        loaded = GlobalMinorPlanets.LoadFromFolder(GlobalOptions.Atlas.MPCOrbDir);
    }
    if (!loaded) {
        vcl::ShowErrorBox("Catalog", "MPCORB.dat - Not found. " + GlobalOptions.Atlas.MPCOrbDir);
        return;
    }
    LabGotoEQ.SetText("OK");
    LabGotoAZ.clear();
    // The pause below blocks the event loop, so the labels are painted at once. "OK" then stays
    // for 300 ms until CBObjectChange puts the object's data back.
    LabGotoEQ.repaint();
    LabGotoAZ.repaint();
    platform::SleepMs(300);
    CBObjectChange();
    ButGotoMPCOrb.setEnabled(false);
}

// The click handler returns nothing, so success is read from the catalogue itself: it holds
// entries or it does not.
bool TFormGUITelescope::OpenMinorPlanets()
{
    ButGotoMPCOrbClick();
    return !GlobalMinorPlanets.IsEmpty();
}

void TFormGUITelescope::LBTargetsClick()
{
    const std::string text = engine_.SelectedTargetText(LBTargets.ItemIndex());
    if (text.empty()) return;
    // The text is set quietly and then resolved once by the explicit call below.
    loading_ = true;
    CBObject.SetText(TeleText(text));
    loading_ = false;
    CBObjectChange();
    if (TFormGUITargets* targets = FormGUITargetsWindow()) targets->ClearRunMarks();
}

// Takes the list box as a parameter so that the target list window can use the same keys on its
// own box. Delete removes the target; Ctrl with Page Up, Page Down, Up or Down moves it to the
// top, to the bottom or by one row. The return value tells whether the key was used up.
bool TFormGUITelescope::TargetListKeyDown(vcl::TListBox& listBox, int32_t key, bool ctrl)
{
    const int32_t index = listBox.ItemIndex();
    TATargetList& list = engine_.TargetList;
    if (key == vcl::VK_DELETE) {
        engine_.DeleteTarget(index);
        // The index now belongs to the next target, so pressing Delete repeatedly works down the
        // list. After the last target is deleted the index is no longer valid and is not selected.
        if (list.ValidIndex(index)) listBox.SetItemIndex(index);
        return true;
    }
    if (!ctrl || (key != vcl::VK_PRIOR && key != vcl::VK_NEXT && key != vcl::VK_UP && key != vcl::VK_DOWN))
        return false;
    // The selection follows the target only if the move succeeded: Ctrl+Up on index 3 selects 2,
    // while a refused move keeps the index. The key counts as used either way.
    int32_t to = index;
    if (key == vcl::VK_PRIOR && list.MoveToTop(index)) to = 0;
    if (key == vcl::VK_NEXT && list.MoveToBottom(index)) to = list.Count() - 1;
    if (key == vcl::VK_UP && list.MoveUp(index)) to = index - 1;
    if (key == vcl::VK_DOWN && list.MoveDown(index)) to = index + 1;
    listBox.SetItemIndex(to);
    return true;
}

void TFormGUITelescope::CBObjectKeyDown(int32_t key, bool ctrlOrShift)
{
    if (key != vcl::VK_RETURN || !ctrlOrShift) return;
    if (!engine_.ObjectValid || TextIsBlank(CBObject.Text().toStdString())) return;
    // The object is added before the field is cleared, since adding reads the field. The user can
    // then type the next object at once.
    ButAddList.Click();
    engine_.ClearObjectText();
}

void TFormGUITelescope::PMListPopup()
{
    const TTargetListMenu menu = engine_.TargetListMenu(LBTargets.ItemIndex());
    MenuSave1.SetEnabled(menu.Save);
    MenuSort1.SetEnabled(menu.Sort);
    MenuDelete1.SetEnabled(menu.Delete);
    MenuDeleteall1.SetEnabled(menu.DeleteAll);
    MenuPaste1.SetEnabled(menu.Paste);
    MenuCreateScript1.SetEnabled(static_cast<bool>(CreateScriptSlot()));
    MenuCreateInteractive1.SetEnabled(static_cast<bool>(TargetRunnerSlot()));
}

void TFormGUITelescope::MenuOpen1Click(vcl::TComponent* sender)
{
    // Only this window's append item appends. Any other sender, such as the button on the GOTO
    // page, replaces the list.
    engine_.OpenTargetList(sender == &MenuAppend1);
}

void TFormGUITelescope::MenuSave1Click()
{
    engine_.SaveTargetList();
}

void TFormGUITelescope::MenuPaste1Click()
{
    engine_.PasteTargetList();
}

void TFormGUITelescope::MenuSort1Click()
{
    engine_.SortTargetList();
}

void TFormGUITelescope::MenuDelete1Click()
{
    engine_.DeleteTarget(LBTargets.ItemIndex());
}

void TFormGUITelescope::MenuDeleteall1Click()
{
    engine_.TargetList.Clear();
}

// Each name takes the same path as typed input: set the text, resolve it, press the add button.
// The simulator is moved only if it is the connected mount.
void TFormGUITelescope::FillDemoTargets()
{
    Show();
    PageTele.setCurrentWidget(&TSGoto);
    engine_.TargetList.Clear();
    for (const char* name : {"PGC 926204", "PGC 162901", "IC 1350", "NGC 7010", "NGC 6981"}) {
        loading_ = true;
        CBObject.SetText(name);
        loading_ = false;
        CBObjectChange();
        ButAddList.Click();
    }
    engine_.ClearObjectText();
    if (engine_.ProtocolA != MainProtocolSimulator || !engine_.IsConnected()) return;
    if (TTelescopeSimulator* simulator = TelescopeSimulatorWindow()) {
        simulator->SyncTo(22.12234, 5.34523);
        if (simulator->View) simulator->View->Show();
    }
}

void TFormGUITelescope::LBTargetsDrawItem(int32_t index, const TRect& rect, vcl::TOwnerDrawState state)
{
    const TATargetList& list = engine_.TargetList;
    const TATargetItem* item = list.GetItem(index);
    if (!item) return;
    vcl::TCanvas& canvas = LBTargets.Canvas();
    // The tint needs both flags, so a selected row loses it when the list loses the keyboard
    // focus.
    const bool focused = (state & vcl::odSelected) != 0 && (state & vcl::odFocused) != 0;
    const bool current = item == list.Current();
    const TColor back = TargetRowColor(focused, current, list.Current() != nullptr);
    canvas.Brush.Color = back;
    canvas.Font.Color = item->IsDone() ? vcl::clGrayText : vcl::clWindowText;
    const double width = LBTargets.viewport()->width() - 2;
    // The edges of the number, name and coordinate columns as parts of the width. For a width of
    // 340 they fall at 0, 24, 183 and 340.
    static constexpr double kCellEdges[] = {0.0, 0.072, 0.538, 1.0};
    const QString cells[] = {QString::number(index + 1), TeleText(item->Name),
                             TeleText(TargetCoordText(item->RA, item->Dec, item->IsDynamic()))};
    for (size_t i = 0; i < std::size(cells); ++i) {
        TRect cell = rect;
        cell.Left = rect.Left + static_cast<int32_t>(std::lrint(width * kCellEdges[i]));
        cell.Right =
            std::min(rect.Left + static_cast<int32_t>(std::lrint(width * kCellEdges[i + 1])), rect.Right);
        DrawListText(cells[i], canvas, cell);
    }
    // The filled frame uses the row's own colour, so a tinted row shows no line. Other rows get a
    // thin line along the bottom instead.
    if (focused || current) {
        canvas.Brush.Color = back;
        canvas.FrameRect(rect);
    } else {
        canvas.Pen.Color = vcl::clBtnFace;
        canvas.MoveTo(rect.Left, rect.Bottom - 1);
        canvas.LineTo(rect.Right, rect.Bottom - 1);
    }
    if ((state & vcl::odFocused) != 0) {
        canvas.Brush.Color = vcl::SysColor(vcl::clWindow);
        canvas.DrawFocusRect(rect);
    }
}

void TFormGUITelescope::ShowTargets()
{
    // The selection is kept by row number, not by target, so after a reordering the same row is
    // selected, whatever target it now holds. If the list became shorter than that row, nothing is
    // selected again.
    const int32_t selected = LBTargets.ItemIndex();
    LBTargets.ClearItems();
    for (int32_t i = 0; i < engine_.TargetList.Count(); ++i) {
        const TATargetItem* item = engine_.TargetList.GetItem(i);
        // The text serves accessibility; the row is drawn by LBTargetsDrawItem.
        LBTargets.AddItem(TeleText(item->Name));
    }
    if (selected >= 0 && selected < LBTargets.ItemCount()) LBTargets.SetItemIndex(selected);
}

void TFormGUITelescope::MenuCreateScript1Click()
{
    // Targets with changing positions need the minor planet data, so loading is tried first. The
    // second test gives up if the catalogue is still empty; the user has then already seen the
    // error box.
    if (engine_.TargetList.HasDynamic() && GlobalMinorPlanets.IsEmpty()) ButGotoMPCOrbClick();
    if (engine_.TargetList.HasDynamic() && GlobalMinorPlanets.IsEmpty()) return;
    if (CreateScriptSlot()) CreateScriptSlot()(*this);
}

void TFormGUITelescope::ButGotoSeqClick()
{
    if (TargetRunnerSlot()) TargetRunnerSlot()(*this);
}

// --- IFormGUITelescope ---

void TFormGUITelescope::Disconnect()
{
    if (engine_.IsConnected()) ButDisconnectClick();
}

void TFormGUITelescope::ShowSimulatorWindow()
{
    if (!engine_.IsConnected() || engine_.ProtocolA != MainProtocolSimulator) return;
    if (TTelescopeSimulator* simulator = TelescopeSimulatorWindow(); simulator && simulator->View)
        simulator->View->Show();
}

bool TFormGUITelescope::ReadRaDec(double& ra, double& dec)
{
    return engine_.ReadRaDec(ra, dec);
}

void TFormGUITelescope::FocuserMotion(int32_t code)
{
    engine_.FocuserMotion(code);
}

bool TFormGUITelescope::IsConnected()
{
    return engine_.IsConnected();
}

bool TFormGUITelescope::IsLX200Protocol()
{
    // The engine takes its protocol from the box on connecting, so before that its value may be
    // out of date and is refreshed here. While connected it must stay as it is, since it describes
    // the running connection.
    if (!engine_.IsConnected()) engine_.ProtocolA = CBProtocolA.ItemIndex();
    return engine_.IsLX200Protocol();
}

std::string TFormGUITelescope::ObjectName()
{
    return CBObject.Text().toStdString();
}

// Gives the name of the last GOTO, which can differ from ObjectName, the text now in the field.
std::string TFormGUITelescope::TargetName()
{
    return engine_.LastGotoName;
}

double TFormGUITelescope::TargetRa()
{
    return engine_.LastGotoRA;
}

double TFormGUITelescope::TargetDec()
{
    return engine_.LastGotoDec;
}

bool TFormGUITelescope::GotoRaDec(double raHours, double decDeg)
{
    return engine_.GotoRaDec(raHours, decDeg);
}

// Fills the field and brings up the GOTO page but does not move the mount: the button only gets
// the focus. The name is put in quotes before the coordinates, and the hours are turned into
// degrees for the text, so 0.5 h becomes 7.5.
void TFormGUITelescope::ShowGoto(const std::string& name, double raHours, double decDeg)
{
    if (!engine_.IsConnected()) return;
    Show();
    PageTele.setCurrentWidget(&TSGoto);
    const std::string prefix = name.empty() ? std::string() : "\"" + name + "\"  ";
    loading_ = true;
    CBObject.SetText(TeleText(prefix + RADecToText(raHours * 15.0, decDeg)));
    loading_ = false;
    CBObjectChange();
    if (ButGo.isEnabled()) ButGo.setFocus();
}

bool TFormGUITelescope::ReadRaDecJ2000(double& raHours, double& decDeg)
{
    return engine_.ReadRaDecJ2000(raHours, decDeg);
}

int32_t TFormGUITelescope::GenericMessage(int32_t wParam, int32_t lParam)
{
    // Only wParam 1 starts a dither, with lParam as its argument. Other values just get the
    // answer, which shows the sender that the window is there.
    if (wParam == 1) BlindDither(lParam);
    return kGenericAnswer;
}

void TFormGUITelescope::CreateParams(vcl::TCreateParams& params)
{
    GlobalOptions.Misc.ApplyTaskbarStyle(params);
}

} // namespace ov
