/*
 * Builds the camera control window and keeps it in step with the exposure engine behind it. A
 * timer drives the traffic: a tick copies the controls into the engine's panel, lets the engine
 * work, then draws the engine's texts and gauges back. FormCreate wires the callbacks and makes
 * the option, sequencer, telescope and wheel windows, whose engines hold plain pointers to one
 * another. FormDestroy has to cut those pointers before it deletes their targets. Handlers that
 * take a sender also serve scripts, which pass null. Settings travel between the controls and
 * GlobalOptions through separate load and save methods.
 */
#include "devicewindows/fGUIMain.h"

#include "devicewindows/fGUICover.h"
#include "devicewindows/fGUIDome.h"
#include "devicewindows/fGUIFocuser.h"
#include "devicewindows/fGUIOptions.h"
#include "devicewindows/fGUIRotator.h"
#include "devicewindows/fGUISafety.h"
#include "devicewindows/fGUISeq.h"
#include "devicewindows/fGUISwitch.h"
#include "devicewindows/fGUITelescope.h"
#include "devicewindows/fGUIWeather.h"
#include "devicewindows/fGUIWheel.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/ObservatoryFacades.h"
#include "devicewindows/ScriptEvents.h"
#include "documents/uAstroDoc.h"
#include "platform/MessageBus.h"
#include "script/fScript.h"
#include "tools/DialogControls.h"
#include "vcl/Format.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMainWindow>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace ov {

namespace {

// Milliseconds between two ticks, so the controls are read and the engine is run nearly seven
// times a second.
constexpr uint32_t kTimerMainMs = 150;
// One of the three candidates for the window's width; CameraFormWidth takes the largest.
constexpr int32_t kFormWidth = 330;
// The controls below the pages hang on this height: BuildLayout starts them at 190 + 8 = 198.
constexpr int32_t kPageHeight = 190;
constexpr int32_t kRow = 24;
constexpr int32_t kCameraHelpContext = 1000;

// fromStdString decodes UTF-8, so the strings of the engine and the options must be UTF-8 for
// other than plain ASCII letters to show.
QString CameraText(const std::string& text)
{
    return QString::fromStdString(text);
}

// The gauge shows Caption (a pause, the seconds left) in place of the
// percentage; a new caption alone does not repaint it.
void ShowCameraGauge(TMyGauge& gauge, int32_t position, const std::string& caption)
{
    gauge.SetProgress(position);
    const QString text = CameraText(caption);
    // The position is already set above, so leaving here skips no progress; it only spares a
    // repaint for an unchanged caption.
    if (gauge.CaptionText == text) return;
    gauge.CaptionText = text;
    gauge.Invalidate();
}

// Finds the program's main window by its type among the top-level widgets. The result is null when
// none of them is a QMainWindow.
QWidget* CameraMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget)) return widget;
    return nullptr;
}

void PlaceRow(QWidget& widget, int32_t column, int32_t row, int32_t width)
{
    // Columns count from 8 pixels inside the page, so column 160 starts at x = 168.
    PlaceRowControl(widget, 8 + column, row, kRow, width);
}

// The page margins and the page frame beside the four columns of opener
// buttons on the Setup page.
constexpr int32_t kOpenerMargins = 24;
// Where the strip of exposure step buttons begins, and the binning button's
// width at the strip's end.
constexpr int32_t kExposurePanelLeft = 166;
constexpr int32_t kBinningButtonWidth = 66;

// The width of an exposure step button: room for "+10" in its font (the
// strip is laid out with it in BuildControlPages).
int32_t CameraStepButtonWidth(const QWidget& button)
{
    // The text gets 10 pixels of air, and 25 is the least: a text of 12 pixels gives 25, one of 18
    // gives 28.
    return std::max(25, QFontMetrics(button.font()).horizontalAdvance(QStringLiteral("+10")) + 10);
}

// The window's width: 330 pixels, or more when the four opener buttons of
// the Setup page or the exposure step buttons need it for their captions in
// the buttons' font.
int32_t CameraFormWidth(const QWidget& button)
{
    const QFontMetrics metrics(button.font());
    // Openers are never narrower than 70 pixels, however small the font; a longer caption raises
    // this by its own width plus 14.
    int32_t widest = 70;
    for (const char* caption :
         {"Options", "Filter wheel", "Telescope", "Focuser", "Other ..", "Scripts", "Help"})
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(caption)) + 14);
    // Below the pages: START, the time list, then six step buttons wide
    // enough for "+10" and the binning button.
    const int32_t step = CameraStepButtonWidth(button);
    // Each step button counts one pixel less than its width. With the smallest step of 25 the sum
    // is 166 + 144 + 12 + 66 + 4 = 392.
    const int32_t below = kExposurePanelLeft + 6 * (step - 1) + 12 + kBinningButtonWidth + 4;
    // The four opener columns have gaps of 5 between them and none after the last, hence the - 5.
    // A widest opener of 89 needs 4 * 94 - 5 + 24 = 395 and so beats a strip of 392.
    return std::max({kFormWidth, 4 * (widest + 5) - 5 + kOpenerMargins, below});
}

} // namespace

// Both cameras work on the same TCameraShared. The objects are built in the order of their needs:
// the engine takes the cameras, the connection takes the engine, and the focus guide takes both,
// each by dereferencing the pointer made before it.
TFormGUIMain::TFormGUIMain(QWidget* parent)
    : TForm(parent), shared_(std::make_shared<TCameraShared>()),
      mainCamera_(std::make_unique<TACamera>(shared_)), guideCamera_(std::make_unique<TACamera>(shared_))
{
    // The two cameras are the same class; this flag is what sets the guide camera apart, and it is
    // set before the engine gets hold of it.
    guideCamera_->GuideRole = true;
    engine_ = std::make_unique<TExposureEngine>(*mainCamera_, *guideCamera_, documents_);
    connection_ = std::make_unique<TCameraConnection>(*mainCamera_, *guideCamera_, shared_, *engine_);
    focusGuide_ =
        std::make_unique<TFocusGuide>(*mainCamera_, *guideCamera_, documents_, *engine_, *connection_);
    runner_ = std::make_unique<TSequenceRunner>(*engine_, *mainCamera_, DitherWait, Session);
    vcl::TForm::SetCaption("Camera control");
}

TFormGUIMain::~TFormGUIMain() = default;

// Places all controls by hand for one fixed window size. The pages come first, then the strip of
// START, time list and gauges, then the temperature line and the status bar.
void TFormGUIMain::BuildLayout()
{
    // One opener button lends its font for measuring; the width found here is used for everything
    // below, so pages, strip and status bar stay flush.
    const int32_t formWidth = CameraFormWidth(ButWheel);
    // The order of these calls is the order of the tabs, so the page index used in FormCreate
    // depends on it.
    PGMain.addTab(&TSImage, "Image");
    PGMain.addTab(&TSSequence, "Sequence");
    PGMain.addTab(&TSFocusGuide, "Focus/Guide");
    PGMain.addTab(&TSTemperature, "Temp.");
    PGMain.addTab(&TSSettings, "Settings");
    PGMain.addTab(&TSSetup, "Setup");
    PGMain.setGeometry(4, 4, formWidth - 8, kPageHeight);

    EdFitsObject.setPlaceholderText("Object");
    PlaceRow(EdFitsObject, 0, 0, 150);
    EdFitsComment.setPlaceholderText("Comment");
    PlaceRow(EdFitsComment, 160, 0, 140);
    CBImaNewWindow.SetText("New window");
    PlaceRow(CBImaNewWindow, 0, 1, 150);
    CBPlateSolveImg.SetText("Plate solve");
    PlaceRow(CBPlateSolveImg, 160, 1, 140);
    CBAutoDark.SetText("Automatic dark frame");
    PlaceRow(CBAutoDark, 0, 2, 170);
    ButAutoDark.SetText("Select image ..");
    PlaceRow(ButAutoDark, 180, 2, 120);
    CBAutoFlat.SetText("Automatic flat field");
    PlaceRow(CBAutoFlat, 0, 3, 170);
    ButAutoFlat.SetText("Select image ..");
    PlaceRow(ButAutoFlat, 180, 3, 120);

    // Frame numbers start at 1; the same limits hold for the first and the last number of a
    // sequence.
    EdSeqMin.setRange(1, 9999);
    PlaceRow(EdSeqMin, 0, 0, 70);
    EdSeqMax.setRange(1, 9999);
    PlaceRow(EdSeqMax, 80, 0, 70);
    CBSequencer.SetText("Sequencer");
    PlaceRow(CBSequencer, 0, 1, 100);
    ButSequencer.SetText("..");
    PlaceRow(ButSequencer, 110, 1, 30);
    CBDitherGuide.SetText("Dithering");
    PlaceRow(CBDitherGuide, 150, 1, 100);
    ButDither.SetText("..");
    PlaceRow(ButDither, 260, 1, 30);
    CBAutosave.SetText("Autosave");
    PlaceRow(CBAutosave, 0, 2, 100);
    CBSeqNewWindow.SetText("New window");
    PlaceRow(CBSeqNewWindow, 110, 2, 100);
    PlaceRow(EdSeqFile, 0, 3, 150);
    EdSeqSep.setMaxLength(5);
    PlaceRow(EdSeqSep, 160, 3, 50);
    PlaceRow(EdSeqDir, 0, 4, 250);
    ButSeqSelectDir.SetText("..");
    PlaceRow(ButSeqSelectDir, 260, 4, 30);
    CBDarkSeq.SetText("Dark frame");
    PlaceRow(CBDarkSeq, 0, 5, 100);
    CBPlateSolveSeq.SetText("Plate solve");
    PlaceRow(CBPlateSolveSeq, 110, 5, 100);

    EDExpoPause.setRange(0, 9999);
    PlaceRow(EDExpoPause, 0, 0, 70);
    PlaceRow(CBBinning, 80, 0, 120);
    // A display, not an input: ReadPanel takes the subframe from SubframeEdits and not from this
    // text.
    EdSubframe.setReadOnly(true);
    EdSubframe.SetText("100%");
    // Clear of the subframe button beside it.
    PlaceRow(EdSubframe, 210, 0, 72);
    CBDarkImg.SetText("Dark frame");
    PlaceRow(CBDarkImg, 0, 1, 100);
    PlaceRow(CBFilter, 0, 2, 120);

    LabSetupCCD.SetText("Main camera");
    PlaceRow(LabSetupCCD, 0, 0, 150);
    PlaceRow(CBDriversCCD, 0, 1, 200);
    ButSetupCCD.SetText("SETUP");
    PlaceRow(ButSetupCCD, 210, 1, 80);
    // The label acts on mouse clicks too; the handler needs just the button and the shift state,
    // so the position is dropped.
    LabSetupCCD.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                     int32_t, int32_t) { LabSetupCCDMouseDown(button, shift); };
    LabSetupGUD.SetText("Guide camera");
    LabSetupGUD.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                     int32_t, int32_t) { LabSetupGUDMouseDown(button, shift); };
    PlaceRow(LabSetupGUD, 0, 2, 150);
    PlaceRow(CBDriversGUD, 0, 3, 200);
    ButSetupGUD.SetText("SETUP");
    PlaceRow(ButSetupGUD, 210, 3, 80);
    const std::pair<vcl::TButton*, const char*> openers[] = {
        {&ButOptions, "Options"}, {&ButWheel, " Filter wheel"}, {&ButTel, " Telescope"}, {&ButFoc, "Focuser"},
        {&ButOther, " Other .."}, {&ButScripts, "Scripts"},     {&ButHelp, "Help"}};
    // Four columns as wide as the widest caption needs; the window grows
    // with them.
    const int32_t openerWidth = (formWidth - kOpenerMargins + 5) / 4 - 5;
    // The opener width above is the reverse of the sum in CameraFormWidth: a window of 395 gives
    // (395 - 24 + 5) / 4 - 5 = 89, the widest caption it was computed from.
    int32_t column = 0;
    for (const auto& [button, caption] : openers) {
        button->SetText(caption);
        // Four openers fill row 4 and the rest go on in row 5: Other, with index 4, gets column 0
        // of row 5.
        PlaceRow(*button, (column % 4) * (openerWidth + 5), 4 + column / 4, openerWidth);
        ++column;
    }

    const int32_t below = kPageHeight + 8;
    ButStart.SetText("START");
    ButStart.setGeometry(4, below, 80, 26);
    CBTime.setGeometry(90, below, 70, 26);
    // The step buttons and the exposure gauge share one rectangle. ShowEngine shows one or the
    // other, so a change of this geometry must be made for both.
    PanelButExpo.setGeometry(kExposurePanelLeft, below, formWidth - kExposurePanelLeft - 4, 26);
    GaugeSeq.setGeometry(kExposurePanelLeft, below, 60, 26);
    GaugeExpo.setGeometry(kExposurePanelLeft, below, formWidth - kExposurePanelLeft - 4, 26);
    for (TMyGauge* gauge : {&GaugeSeq, &GaugeExpo}) {
        // A full gauge is 1000, so the engine's positions are thousandths: 250 stands for a
        // quarter.
        gauge->SetMaxValue(1000);
        gauge->BackShade = 0x202020;
        gauge->hide();
    }
    LabTemp.setGeometry(4, below + 30, formWidth - 8, 18);
    SPanel.setGeometry(0, below + 50, formWidth, 22);
    BuildControlPages();
    // Measures from the right edge of SPanel, so the panel must have its width by now.
    LayoutStatusBar();
    BuildFocusGuidePage();
    // The status bar ends at 198 + 50 + 22 = 270, two pixels above the lower edge at 272.
    setFixedSize(formWidth, below + 74);
}

// Sets the window up in an order that matters: controls first, then the start values, the driver
// lists, the callbacks, the stored settings that replace the start values, and last the other
// windows, which are wired to this one.
void TFormGUIMain::FormCreate()
{
    BuildLayout();
    BuildSequenceControls();
    CBImaNewWindow.SetChecked(true);
    // The image buttons wake up with their boxes: RefreshCalibrationBoxes enables each one while
    // its box is ticked.
    ButAutoDark.setEnabled(false);
    ButAutoFlat.setEnabled(false);
    EdSeqMin.setValue(1);
    EdSeqMax.setValue(5);
    // The name, separator and folder set here are replaced by the stored options when
    // LoadWindowSettings runs further down; the first and last number are not among those options.
    EdSeqFile.SetText("M31");
    EdSeqSep.SetText("_");
    EdSeqDir.SetText(CameraText(GlobalOptions.Camera.SequenceDir));
    for (const char* seconds : {"1", "5", "10", "30", "60", "120", "240"})
        CBTime.AddItem(seconds);
    // The text need not be an entry of the list. A remembered exposure replaces it further down.
    CBTime.SetText("3.0");
    // Both stay off until a camera is connected; UpdateCameraControls then decides.
    ButSetupGUD.setEnabled(false);
    ButStart.setEnabled(false);
    WireOtherMenu();

    // Must run before the lists and indices are read below, since it fills them.
    connection_->FillDriverLists();
    for (const std::string& entry : connection_->MainList)
        CBDriversCCD.AddItem(CameraText(entry));
    for (const std::string& entry : connection_->GuideList)
        CBDriversGUD.AddItem(CameraText(entry));
    CBDriversCCD.SetItemIndex(connection_->MainIndex);
    CBDriversGUD.SetItemIndex(connection_->GuideIndex);

    // The engine knows no controls; it reports through these callbacks. They capture this window,
    // so the engine must not call them once the window is gone.
    engine_->OnStatus = [this] {
        StatusLab1.SetText(CameraText(engine_->StatusText));
        // repaint draws at once instead of waiting for the event loop, so the text shows even when
        // the engine goes straight on with long work.
        StatusLab1.repaint();
    };
    engine_->OnExposureTime = [this](double seconds) { ShowExposureTime(seconds); };
    engine_->OnBinningIndex = [this](int32_t index) { SetBinningIndex(index, false); };
    engine_->OnExposureStepText = [this](const std::string& text) { CBTime.SetText(CameraText(text)); };
    engine_->OnSaveBinnings = [this] { SaveBinnings(); };
    connection_->OnControls = [this] { UpdateCameraControls(); };

    // The sender is passed on because the handler treats null as a call from a script.
    ButSetupCCD.OnClick = [this](vcl::TComponent* sender) { ButSetupCCDClick(sender); };
    ButSetupGUD.OnClick = [this](vcl::TComponent* sender) { ButSetupGUDClick(sender); };
    ButStart.OnClick = [this](vcl::TComponent*) { ButStartClick(); };
    ButScripts.OnClick = [this](vcl::TComponent*) { ButScriptsClick(); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ButHelpClick(); };
    ButTel.OnClick = [this](vcl::TComponent*) { ButTelClick(); };
    ButFoc.OnClick = [this](vcl::TComponent*) { ButFocClick(); };
    ButOptions.OnClick = [this](vcl::TComponent*) { ButOptionsClick(); };
    WireControlEvents();
    ButWheel.OnClick = [this](vcl::TComponent*) { ButWheelClick(); };
    ButSequencer.OnClick = [this](vcl::TComponent*) { ButSequencerClick(); };
    CBAutoDark.OnClick = [this](vcl::TComponent*) { CBAutoDarkClick(); };
    CBAutoFlat.OnClick = [this](vcl::TComponent*) { CBAutoFlatClick(); };
    ButAutoDark.OnClick = [this](vcl::TComponent* sender) { ButAutoDarkClick(sender); };
    ButAutoFlat.OnClick = [this](vcl::TComponent* sender) { ButAutoFlatClick(sender); };
    CBAutosave.OnClick = [this](vcl::TComponent*) { CBAutosaveClick(); };
    // The timer is switched on before the wheel window is made, which is why ReadPanel copes with
    // a null wheel_.
    TimerMain.SetInterval(kTimerMainMs);
    TimerMain.OnTimer = [this](vcl::TComponent*) { TimerMainTimer(); };
    TimerMain.SetEnabled(true);

    PGMain.SetActivePageIndex(kPageSetup);
    // Replaces the start values above with the stored ones, so it has to follow them.
    LoadWindowSettings();
    vcl::TForm::SetCaption(CameraText("Camera control - 9.06"));
    // Called by hand to bring the file name fields into line with the autosave box without waiting
    // for a click.
    CBAutosaveClick();
    if (GlobalOptions.Camera.RememberExposure) ShowExposureTime(GlobalOptions.Camera.LastExposure);
    LoadControlSettings();
    if (GlobalOptions.Camera.RememberWindowsDevices)
        PlaceAt(GlobalOptions.Camera.WindowX, GlobalOptions.Camera.WindowY);
    else
        CenterOnForm(CameraMainWindow());
    PrepareLook();
    // From here on FormGUIMain() answers with this window, also for the windows made below.
    SetFormGUIMain(this);
    options_ = vcl::CreateForm<TFormGUIOptions>();
    sequencer_ = vcl::CreateForm<TFormGUISeq>();
    // The sequencer asks for these values when it needs them, so it sees the controls as they
    // stand at that moment and not a copy from the start.
    sequencer_->CameraFields = [this] {
        TSequencerCameraFields fields;
        fields.Names = {EdSeqFile.Text().toStdString(), EdSeqSep.Text().toStdString(),
                        EdSeqDir.Text().toStdString(), EdSeqMin.value(), EdSeqMax.value()};
        fields.Exposure = ExposureTime();
        fields.Binning = std::max(CBBinning.ItemIndex(), 0);
        fields.CompressedFits = GlobalOptions.Files.FitsCompress;
        return fields;
    };
    // A plan with 20 frames ticks the sequencer box and sets the last number to 20. A plan with
    // none unticks the box and leaves the number as it is.
    sequencer_->OnTotals = [this](int32_t frames) {
        CBSequencer.SetChecked(frames > 0);
        if (frames > 0) EdSeqMax.setValue(frames);
    };
    telescope_ = vcl::CreateForm<TFormGUITelescope>();
    CreateObservatoryFacades();
    wheel_ = vcl::CreateForm<TFormGUIWheel>();
    // The wheel's engine borrows the camera, which this window owns; it must not delete it.
    wheel_->Engine().Camera = mainCamera_.get();
    wheel_->Engine().CameraConnected = [this] { return CameraConnected(); };
    wheel_->Engine().OnChange = [this](int32_t code) { WheelEvent(code); };
    // Points into the wheel window, so FormDestroy sets it to null before that window is deleted.
    engine_->Wheel = &wheel_->Engine();
    UpdateFilterList();
    ButFilterGoClick(nullptr);
    phd2_ = std::make_unique<TPHD2>();
    // The link keeps working on the object made just above, so it is made after it and released
    // before it.
    phd2Link_ = std::make_unique<TPHD2Link>(*phd2_);
    WireSequenceRunner();
    // The other instance's wait at its sequence gate (12 slave, 11 master).
    genericReceiver_ = platform::AddMessageAnswerer(
        "OV_GENERIC", [this](int32_t wParam, int32_t lParam) { return runner_->WndProc(wParam, lParam); });
}

// Brings the sequencer window up with the camera's current binning names and, the first time,
// places it beside this window.
void TFormGUIMain::ButSequencerClick()
{
    if (!sequencer_) return;
    std::vector<std::string> binnings;
    for (int32_t i = 0; i < CBBinning.ItemCount(); ++i)
        binnings.push_back(CBBinning.Item(i).toStdString());
    // The list is empty until it has been filled for a camera; then the sequencer keeps the names
    // it has.
    if (!binnings.empty()) sequencer_->SetBinningNames(binnings);
    if (!sequencer_->ShownOnce) {
        // Beside this window, on the side with more room.
        const QRect frame = frameGeometry();
        // The test point lies 100 pixels inside the left edge. With the screen's centre at 960, a
        // window at 900 counts as right half (1000 > 960) and the sequencer goes to its left; one
        // at 800 sends it to the right.
        const bool rightHalf = frame.left() + 100 > screen()->availableGeometry().center().x();
        const int32_t left =
            rightHalf ? frame.left() - sequencer_->frameGeometry().width() - 20 : frame.right() + 1 + 20;
        sequencer_->move(left, frame.top());
    }
    if (sequencer_->isMinimized()) sequencer_->showNormal();
    sequencer_->Show();
    sequencer_->raise();
    // With no sequence running the sequencer must show its idle state and no pause button,
    // whatever it showed when it was last open.
    if (!engine_->Sequence.IsActive()) {
        sequencer_->SetRunning(false);
        ShowPauseButton(false);
    }
}

// Takes things down against the order of use: first whatever can call in, then each borrowed
// pointer, then the object it points to. A new window or link needs its place in this order.
void TFormGUIMain::FormDestroy()
{
    // No tick may run from here on, because it would read windows that are being deleted.
    TimerMain.SetEnabled(false);
    // The receiver answers through runner_ and captures this window, so it goes before anything it
    // could reach.
    platform::RemoveMessageReceiver(genericReceiver_);
    // The runner's pointer is cleared first, then the link, then the client that the link refers
    // to.
    runner_->PHD = nullptr;
    phd2Link_.reset();
    phd2_.reset();
    // exchange sets the member to null before the delete begins, so code that runs meanwhile and
    // checks the member finds no window. Deleting null does nothing, so windows that were never
    // opened need no test.
    delete std::exchange(telescope_, nullptr);
    // The engine borrowed the wheel's engine in FormCreate; without this it would keep a pointer
    // into the deleted window.
    engine_->Wheel = nullptr;
    delete std::exchange(wheel_, nullptr);
    delete std::exchange(rotator_, nullptr);
    delete std::exchange(switch1_, nullptr);
    delete std::exchange(switch2_, nullptr);
    delete std::exchange(weather_, nullptr);
    delete std::exchange(safety_, nullptr);
    delete std::exchange(dome_, nullptr);
    delete std::exchange(cover_, nullptr);
    delete std::exchange(focuser1_, nullptr);
    delete std::exchange(focuser2_, nullptr);
    // The same order again: the runner lets go, the link is released, and then the sequencer
    // window itself.
    runner_->Sequencer = nullptr;
    sequencerLink_.reset();
    delete std::exchange(sequencer_, nullptr);
    delete std::exchange(options_, nullptr);
    SetFormGUIMain(nullptr);
    // The cameras are disconnected after the device windows are gone; the wheel's engine, which
    // held the main camera, no longer exists by then.
    mainCamera_->Disconnect();
    guideCamera_->Disconnect();
    FreeObservatoryFacades();
}

void TFormGUIMain::FormClose(vcl::TCloseAction& action)
{
    // The cameras stay connected and the timer runs on.
    action = vcl::caHide;
}

void TFormGUIMain::changeEvent(QEvent* event)
{
    vcl::TForm::changeEvent(event);
    // A minimised camera window gives the image menus and, a moment later,
    // the keyboard back to the active image.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && OVMasterImage != nullptr) {
        OVMasterImage->ReenableImageControl();
        OVMasterImage->RefocusImageLater();
    }
}

// The counterpart of SaveOptions for the general fields; a setting added to one of them belongs in
// the other too.
void TFormGUIMain::LoadWindowSettings()
{
    const TCameraOptions& options = GlobalOptions.Camera;
    EdSeqFile.SetText(CameraText(options.SequenceFile));
    EdSeqDir.SetText(CameraText(options.SequenceDir));
    EdSeqSep.SetText(CameraText(options.SequenceFormat));
    CBImaNewWindow.SetChecked(options.NewWindow);
    CBSeqNewWindow.SetChecked(options.NewWindowSequence);
    LoadFocusGuideSettings();
}

// Copies the controls into GlobalOptions. Exposure time and binnings are not part of it;
// SaveBinnings keeps those, under their own remember options.
void TFormGUIMain::SaveOptions()
{
    TCameraOptions& options = GlobalOptions.Camera;
    options.SequenceFile = EdSeqFile.Text().toStdString();
    options.SequenceDir = EdSeqDir.Text().toStdString();
    options.SequenceFormat = EdSeqSep.Text().toStdString();
    options.NewWindow = CBImaNewWindow.Checked();
    options.NewWindowSequence = CBSeqNewWindow.Checked();
    SaveControlSettings();
    SaveFocusGuideSettings();
}

// Remembers binnings as list positions, not names, so a stored choice is meaningful only for a
// list in the same order.
void TFormGUIMain::SaveBinnings()
{
    TCameraOptions& options = GlobalOptions.Camera;
    // The lists hold entries only after a connection: before that the
    // remembered choices stay.
    const TBinningLists& lists = engine_->BinningLists;
    if (options.RememberBinningCCD) {
        if (!lists.Focus.empty()) options.LastBinningFocusCCD = lists.FocusIndex;
        if (CBBinning.ItemCount() > 0) options.LastBinning = CBBinning.ItemIndex();
    }
    if (options.RememberBinningGUD && !lists.Guide.empty()) options.LastBinningFocusGUD = lists.GuideIndex;
    // ExposureTime also corrects the box: a text that can't be read is replaced by the default,
    // and the default is what gets stored.
    if (options.RememberExposure) options.LastExposure = ExposureTime();
}

// Windows that were never made are skipped, so their stored positions survive. In Qt x() and y()
// include the window frame, as move() does, so a position can be handed back unchanged.
void TFormGUIMain::SaveWindowPositions()
{
    if (!GlobalOptions.Camera.RememberWindowsDevices) return;
    GlobalOptions.Camera.WindowX = x();
    GlobalOptions.Camera.WindowY = y();
    if (telescope_) {
        GlobalOptions.Telescope.WindowX = telescope_->x();
        GlobalOptions.Telescope.WindowY = telescope_->y();
    }
    if (wheel_) {
        GlobalOptions.FilterWheel.WindowX = wheel_->x();
        GlobalOptions.FilterWheel.WindowY = wheel_->y();
    }
    if (rotator_) {
        GlobalOptions.Rotator.WindowX = rotator_->x();
        GlobalOptions.Rotator.WindowY = rotator_->y();
    }
    if (switch1_) {
        GlobalOptions.Switch.WindowX = switch1_->x();
        GlobalOptions.Switch.WindowY = switch1_->y();
    }
    if (switch2_) {
        GlobalOptions.Switch2.WindowX = switch2_->x();
        GlobalOptions.Switch2.WindowY = switch2_->y();
    }
    if (weather_) {
        GlobalOptions.Weather.WindowX = weather_->x();
        GlobalOptions.Weather.WindowY = weather_->y();
    }
    if (safety_) {
        GlobalOptions.SafetyMonitor.WindowX = safety_->x();
        GlobalOptions.SafetyMonitor.WindowY = safety_->y();
    }
    if (dome_) {
        GlobalOptions.Dome.WindowX = dome_->x();
        GlobalOptions.Dome.WindowY = dome_->y();
    }
    if (focuser1_) {
        GlobalOptions.Focuser.WindowX = focuser1_->x();
        GlobalOptions.Focuser.WindowY = focuser1_->y();
    }
    if (focuser2_) {
        GlobalOptions.Focuser2.WindowX = focuser2_->x();
        GlobalOptions.Focuser2.WindowY = focuser2_->y();
    }
}

void TFormGUIMain::Release()
{
    vcl::TForm::Release();
}

void TFormGUIMain::SetStatus(const std::string& text, bool highlight)
{
    // The text goes through the engine because ShowEngine rewrites the label from
    // engine_->StatusText at every tick; a text set on the label alone would soon be gone.
    engine_->SetStatus(text, highlight);
}

void TFormGUIMain::ButTelClick()
{
    if (!telescope_) return;
    // The window is put beside this one once, 4 pixels right of the upper right corner. Later
    // clicks leave it where the user has moved it.
    if (!telescope_->Placed) {
        telescope_->move(frameGeometry().topRight() + QPoint(4, 0));
        telescope_->Placed = true;
    }
    telescope_->Show();
    telescope_->raise();
}

void TFormGUIMain::ButWheelClick()
{
    if (!wheel_) return;
    if (!wheel_->Placed) {
        const TFilterWheelOptions& stored = GlobalOptions.FilterWheel;
        // A stored position of 0, 0 counts as none stored. Only then, or when positions are not
        // remembered, is the window placed relative to this one.
        if (!GlobalOptions.Camera.RememberWindowsDevices || (stored.WindowX == 0 && stored.WindowY == 0))
            wheel_->move(pos() + QPoint(60, 80));
        wheel_->Placed = true;
    }
    if (wheel_->isMinimized()) wheel_->showNormal();
    wheel_->Show();
    wheel_->raise();
    // From now on the window's edits are the user's: they reach the options.
    wheel_->Engine().SettingsLoaded = true;
}

void TFormGUIMain::ClickScripts()
{
    // Goes through the button, so a caller gets the same handler as a user's click.
    ButScripts.Click();
}

void TFormGUIMain::ClickTelescope()
{
    ButTel.Click();
}

bool TFormGUIMain::SequenceActive() const
{
    // May be asked before the engine exists; the answer is then false.
    return engine_ != nullptr && engine_->Sequence.IsActive();
}

void TFormGUIMain::EnableFocusOnSelected()
{
    ButFocCenSelected.setEnabled(true);
}

bool TFormGUIMain::CameraConnected() const
{
    // The main camera alone decides; a connected guide camera does not make this true.
    return mainCamera_->CameraOK();
}

void TFormGUIMain::ForgetCalibrationImage(TAstroDocument* document)
{
    // Worked out before the engine forgets the image, because afterwards its pointers no longer
    // match. The null test matters too: without it, a null document would equal an unset choice.
    const bool chosen = document != nullptr &&
                        (document == engine_->AutoDarkDocument || document == engine_->AutoFlatDocument);
    engine_->ForgetCalibrationImage(document);
    if (chosen) RefreshCalibrationBoxes();
}

// Draws boxes, buttons and captions from the engine's panel and chosen images. Code that changes
// either one calls this afterwards, so that the window and the engine agree.
void TFormGUIMain::RefreshCalibrationBoxes()
{
    // The panel is the source here, while ReadPanel copies the other way at every tick; a box left
    // out of step would win at the next tick.
    CBAutoDark.SetChecked(engine_->Panel.AutoDark);
    CBAutoFlat.SetChecked(engine_->Panel.AutoFlat);
    ButAutoDark.setEnabled(CBAutoDark.Checked());
    ButAutoFlat.setEnabled(CBAutoFlat.Checked());
    const TAstroDocument* dark = engine_->AutoDarkDocument;
    const TAstroDocument* flat = engine_->AutoFlatDocument;
    ButAutoDark.SetText(dark ? CameraText(dark->GetFileName()) : QString("Select image .."));
    ButAutoFlat.SetText(flat ? CameraText(flat->GetFileName()) : QString("Select image .."));
    CBAutoDark.SetText(dark && TExposureEngine::AutoDarkIsGuiderDark(*dark) ? "Dark frame [Guider]"
                                                                            : "Automatic dark frame");
}

void TFormGUIMain::CBAutoDarkClick()
{
    engine_->Panel.AutoDark = CBAutoDark.Checked();
    RefreshCalibrationBoxes();
}

void TFormGUIMain::CBAutoFlatClick()
{
    engine_->Panel.AutoFlat = CBAutoFlat.Checked();
    RefreshCalibrationBoxes();
}

// May return null, for instance when there is no image; the callers then change nothing.
TAstroDocument* TFormGUIMain::ChooseCalibrationImage(vcl::TComponent* sender)
{
    // Scripts call without a sender: they mean the active image.
    if (sender && OVMasterImages) return OVMasterImages->ChooseAnyImage();
    return documents_.ActiveDocument();
}

void TFormGUIMain::ButAutoDarkClick(vcl::TComponent* sender)
{
    if (TAstroDocument* chosen = ChooseCalibrationImage(sender)) {
        engine_->AutoDarkDocument = chosen;
        // Choosing an image also switches the correction on. The refresh that follows is needed:
        // the next ReadPanel would otherwise copy an unticked box over this value.
        engine_->Panel.AutoDark = true;
        RefreshCalibrationBoxes();
    }
}

void TFormGUIMain::ButAutoFlatClick(vcl::TComponent* sender)
{
    if (TAstroDocument* chosen = ChooseCalibrationImage(sender)) {
        engine_->AutoFlatDocument = chosen;
        engine_->Panel.AutoFlat = true;
        RefreshCalibrationBoxes();
    }
}

// The file name, folder and separator matter only while frames are saved, so they can be edited
// only then.
void TFormGUIMain::CBAutosaveClick()
{
    const bool on = CBAutosave.Checked();
    EdSeqFile.setEnabled(on);
    EdSeqDir.setEnabled(on);
    EdSeqSep.setEnabled(on);
}

void TFormGUIMain::ButSetupCCDClick(vcl::TComponent* sender)
{
    if (connection_->MainSetupBlocked()) return;
    // Only a click asks for the dialog; a script's connect never does.
    if (std::exchange(connectAllRequest_, false) && sender != nullptr) {
        // The request is used up even when a script calls, since exchange runs before the sender
        // is tested; a later click then connects just the chosen camera.
        MenuConnectall1Click();
        return;
    }
    // The connection works with list indices of its own, so the user's present choice in both
    // lists is handed over before it starts.
    connection_->MainIndex = CBDriversCCD.ItemIndex();
    connection_->GuideIndex = CBDriversGUD.ItemIndex();
    // Diagnostic: Shift tries an in-process plug-in in the plug-in host.
    const bool hostedVariant = sender != nullptr && GlobalOptions.DebugSwitch &&
                               vcl::UiServices().IsKeyDown(vcl::VK_SHIFT) &&
                               connection_->MainIndex < connection_->MainListCount;
    connection_->SetupMain(sender != nullptr, hostedVariant);
    vcl::TForm::SetCaption(CameraText(connection_->Caption));
    // Shows the outcome at once instead of at the next tick.
    ShowEngine();
}

void TFormGUIMain::ButSetupGUDClick(vcl::TComponent* sender)
{
    connection_->MainIndex = CBDriversCCD.ItemIndex();
    connection_->GuideIndex = CBDriversGUD.ItemIndex();
    connection_->SetupGuide(sender != nullptr);
    ShowEngine();
}

void TFormGUIMain::ButHelpClick()
{
    ShowHelpContext(kCameraHelpContext);
}

void TFormGUIMain::ButScriptsClick()
{
    // Asked before ShowScriptWindow, which would make the answer useless. A window that was
    // already open keeps the place and size the user gave it.
    const bool wasVisible = ScriptWindow() != nullptr && ScriptWindow()->isVisible();
    ShowScriptWindow(this, true);
    TFormScript* script = ScriptWindow();
    if (script == nullptr) return;
    const TFilterOptions& stored = GlobalOptions.Filters;
    // A stored place is used only if it looks real: x is not 0, the width is above 100 and the
    // height above 50. A stored size of 100 by 300 is therefore ignored.
    if (!wasVisible && GlobalOptions.Camera.RememberWindowsScripts && stored.ScriptWinX != 0 &&
        stored.ScriptWinW > 100 && stored.ScriptWinH > 50) {
        script->resize(stored.ScriptWinW, stored.ScriptWinH);
        script->move(stored.ScriptWinX, stored.ScriptWinY);
    }
    script->OnStop = [this] { SetStatus("Script ended", false); };
}

// The connection calls this through OnControls. It derives what can be used from the state of both
// cameras, so it can be called at any time and as often as wished.
void TFormGUIMain::UpdateCameraControls()
{
    const bool mainOK = mainCamera_->CameraOK();
    ButStart.setEnabled(mainOK);
    CBTime.setEnabled(mainOK);
    for (TXMButton* button : {&ButExpo1, &ButExpo2, &ButExpo3, &ButExpo4, &ButExpo5, &ButExpo6, &ButBinning})
        button->setEnabled(mainOK);
    // Either camera is enough: the guide button must stay usable to reach a guide camera that is
    // still connected when the main one is not.
    ButSetupGUD.setEnabled(mainOK || guideCamera_->CameraOK());
    MenuRotator1.SetEnabled(mainOK || guideCamera_->CameraOK());
    if (!mainOK) StatusLab2.SetText("");
    vcl::TForm::SetCaption(CameraText(connection_->Caption));
    FillBinningLists();
    UpdateFocusGuideControls();
    if (telescope_) telescope_->UpdateRelayNames();
    if (wheel_) wheel_->RefreshCameraModelName();
}

void TFormGUIMain::DisableCameraControls()
{
    ButStart.setEnabled(false);
    CBTime.setEnabled(false);
    ButSetupGUD.setEnabled(false);
    StatusLab2.SetText("");
    vcl::TForm::SetCaption("Camera control");
    // The flag and the panel are changed together, so the focus guide's state matches what the
    // window shows.
    focusGuide_->Panel.CenterPanelVisible = false;
    PanelFocCen.hide();
    LabGUD1.setEnabled(false);
}

void TFormGUIMain::DisableGuiderControls()
{
    LabSetupGUD.setEnabled(false);
    SetGuideHalfEnabled(false);
}

// Reads the box and always gives a usable time. A text that can't be read is replaced in the box
// by the default, so this must not be called while the user may be typing; ReadPanel reads the
// text itself instead.
double TFormGUIMain::ExposureTime()
{
    double seconds = 0.0;
    if (ReadExposureSeconds(CBTime.Text().toStdString(), seconds)) return seconds;
    CBTime.SetText(kDefaultExposureText);
    return kDefaultExposureSeconds;
}

void TFormGUIMain::ShowExposureTime(double seconds)
{
    // Six significant digits without trailing zeros: 3.0 shows as 3 and 0.25 as 0.25.
    CBTime.SetText(CameraText(vcl::Format("%.6g", {seconds})));
}

// Copies the window's state into the engine's panel, the engine's only view of these controls. It
// has to run before the engine acts on them, as in TimerMainTimer and StartExposureStep.
void TFormGUIMain::ReadPanel()
{
    TCameraPanel& panel = engine_->Panel;
    panel.FitsObject = EdFitsObject.Text().toStdString();
    panel.FitsComment = EdFitsComment.Text().toStdString();
    panel.ImaNewWindow = CBImaNewWindow.Checked();
    panel.PlateSolveImg = CBPlateSolveImg.Checked();
    panel.AutoDark = CBAutoDark.Checked();
    panel.AutoFlat = CBAutoFlat.Checked();
    panel.Autosave = CBAutosave.Checked();
    panel.SeqNewWindow = CBSeqNewWindow.Checked();
    panel.DarkSeq = CBDarkSeq.Checked();
    panel.PlateSolveSeq = CBPlateSolveSeq.Checked();
    panel.ExpoPause = EDExpoPause.value();
    // An empty list has no selection and gives -1; the engine gets 0 instead, a valid first index.
    panel.BinningIndex = std::max(0, CBBinning.ItemIndex());
    panel.DarkImg = CBDarkImg.Checked();
    // Read as it stands, never rewritten: the box is read every tick, also
    // while the user types in it.
    panel.ExposureText = CBTime.Text().toStdString();
    double seconds = 0.0;
    panel.ExposureRefused = !ReadExposureSeconds(panel.ExposureText, seconds);
    // While the text is refused the last good time stays in the panel, and ExposureRefused tells
    // the engine not to rely on it.
    if (!panel.ExposureRefused) panel.ExposureSeconds = seconds;
    panel.FilterName = wheel_ ? wheel_->Engine().CurrentFilterName() : std::string();
    // The edits, whether stored or set by a script.
    const TSubframePercent subframe = SubframeEdits();
    panel.SubX = subframe.X;
    panel.SubY = subframe.Y;
    panel.SubW = subframe.W;
    panel.SubH = subframe.H;
    engine_->WindowVisible = isVisible();
    ReadSequencePanel();
}

// Lays the bar out from right to left: the statistics take what their text needs, the W field
// comes next if shown, and the status text gets the rest.
void TFormGUIMain::LayoutStatusBar()
{
    constexpr int32_t kStatisticsWidth = 108;
    constexpr int32_t kLetterWidth = 20;
    const int32_t statistics =
        std::max(kStatisticsWidth, StatusLab2.fontMetrics().horizontalAdvance(StatusLab2.text()) + 4);
    // With a panel of 392 and a short text this starts at 392 - 108 - 4 = 280. The status text is
    // then 272 wide, or 246 when the W field is shown.
    StatusLab2.setGeometry(SPanel.width() - statistics - 4, 2, statistics, 18);
    int32_t right = StatusLab2.x() - 4;
    // isVisibleTo asks about the field itself and not the window, so the answer is right even
    // while the window is still hidden, as it is in BuildLayout.
    if (BevelW.isVisibleTo(&SPanel)) {
        BevelW.setGeometry(right - kLetterWidth, 1, kLetterWidth, 20);
        StatusLabW.setGeometry(BevelW.x() + 4, 2, kLetterWidth - 6, 18);
        right = BevelW.x() - 6;
    }
    StatusLab1.setGeometry(4, 2, right - 4, 18);
}

void TFormGUIMain::ShowEngine()
{
    StatusLab1.SetText(CameraText(engine_->StatusText));
    StatusLab2.SetText(CameraText(engine_->StatisticsText));
    // Follows the two texts, since the width of the statistics is measured from the text just set.
    LayoutStatusBar();
    LabTemp.SetText(CameraText(engine_->TemperatureText));
    ButStart.SetText(CameraText(engine_->StartCaption));
    const TExposureGauges& gauges = engine_->Gauges;
    // The sequence gauge never shows alone; without the exposure gauge the place belongs to the
    // step buttons.
    const bool sequenceGauge = gauges.Visible && gauges.SequenceVisible;
    // During a sequence its gauge stands at the left of the exposure gauge's
    // place, and the exposure gauge spans the rest.
    const QRect place = PanelButExpo.geometry();
    // QRect::right() is the last pixel inside. The sequence gauge covers 166 to 225, so the
    // exposure gauge starts at 230, leaving a gap of 4 pixels.
    const int32_t left = sequenceGauge ? GaugeSeq.geometry().right() + 5 : place.left();
    GaugeExpo.setGeometry(left, place.top(), place.right() + 1 - left, place.height());
    GaugeExpo.setVisible(gauges.Visible);
    GaugeSeq.setVisible(sequenceGauge);
    PanelButExpo.setVisible(!gauges.Visible);
    ShowCameraGauge(GaugeExpo, gauges.Position, gauges.Caption);
    ShowCameraGauge(GaugeSeq, gauges.SequencePosition, gauges.SequenceCaption);
    ShowSequencePanel();
}

// The order counts: the engine acts on the controls as they are now, and the window shows the
// result of this very tick.
void TFormGUIMain::TimerMainTimer()
{
    ReadPanel();
    engine_->Tick();
    ShowEngine();
}

// The same read, act and show sequence as a tick, so a start from code uses the current controls
// without waiting for the timer.
bool TFormGUIMain::StartExposureStep(bool dark, bool pauseFirst)
{
    ReadPanel();
    const bool started = engine_->StartExposureStep(dark, pauseFirst);
    ShowEngine();
    return started;
}

void TFormGUIMain::ButStartClick()
{
    // CheckSequenceStart needs somewhere to put its message; a click makes no further use of it.
    std::string message;
    CheckSequenceStart(false, message);
}

void InstallFormGUIMain()
{
    // Nothing is created here. The maker builds and shows the window when it is called.
    FormGUIMainMaker() = [] { vcl::CreateForm<TFormGUIMain>()->Show(); };
}

TFormGUIMain* FormGUIMainWindow()
{
    // Null while there is no window, and also if the registered one is of another class.
    return dynamic_cast<TFormGUIMain*>(FormGUIMain());
}

void ReleaseFormGUIMain()
{
    // The window has no parent to take it along; its destructor clears the
    // reference the program holds.
    delete FormGUIMainWindow();
}

void TFormGUIMain::CreateParams(vcl::TCreateParams& params)
{
    // Applied while the native window is being set up, so the taskbar style comes from the options
    // as they stand then.
    GlobalOptions.Misc.ApplyTaskbarStyle(params);
}

} // namespace ov
