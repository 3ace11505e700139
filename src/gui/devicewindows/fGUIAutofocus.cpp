/*
 * Puts a window around an autofocus engine. The controls write into the engine's settings, and the
 * engine reports back through callbacks installed in FormCreate, which refresh the log, frame,
 * star thumbnails, graph and buttons. Settings travel from the global options to the engine and
 * the controls when the form is created, and back to the options when the user saves them. The
 * camera and the guiding client belong to the camera window, so they are fetched again before the
 * engine is shown, run or ticked.
 */
#include "devicewindows/fGUIAutofocus.h"

#include "devicewindows/fGUIMain.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalFocuser.h"
#include "devicewindows/SubFocusRules.h"
#include "documents/view/Dragger.h"
#include "platform/Clock.h"
#include "tools/DialogControls.h"
#include "tools/TAsk1f.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"
#include "vcl/SystemColors.h"
#include "vcl/TPaintBox.h"
#include "vcl/UiServices.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

namespace ov {

namespace {

constexpr int32_t kAutofocusHelpContext = 1301;
constexpr uint32_t kAutofocusSavePauseMs = 100;
constexpr int32_t kAutofocusStartMs = 200;
constexpr int32_t kAutofocusRow = 26;
constexpr int32_t kAutofocusLeft = 8;
constexpr int32_t kAutofocusPanelLeft = 260;
constexpr int32_t kAutofocusStripHeight = 72;
constexpr int32_t kAutofocusGraphWidth = 236;
constexpr int32_t kAutofocusGraphHeight = 90;
constexpr vcl::TColor kAutofocusGraphShade = 0x181818;
constexpr const char* kAutofocusMethodCaptions[] = {"FWHM", "HFD", "LaD", "SmD"};

// Set in FormCreate and cleared in FormDestroy; it only points to the window and does not own it.
TFormGUIAutofocus* gAutofocusWindow = nullptr;

QString AutofocusText(const std::string& text)
{
    return QString::fromStdString(text);
}

void PlaceAutofocusRow(QWidget& widget, int32_t left, int32_t row, int32_t width)
{
    PlaceRowControl(widget, left, row, kAutofocusRow, width);
}

void FillAutofocusCombo(vcl::TComboBox& combo, std::initializer_list<const char*> items)
{
    combo.ClearItems();
    for (const char* item : items)
        combo.AddItem(item);
}

// Looked up at each use instead of being kept, so callers test for null and do not hold the
// pointer across a dialog.
TGlobalFocuser* AutofocusFocuser()
{
    return GlobalFocuser(1);
}

// System colours have red in the low byte and bitmap pixels have it in the third, hence the swap;
// the mask clears the top byte.
uint32_t AutofocusPanelColor()
{
    return SwapRB(vcl::SysColor(vcl::clBtnFace)) & 0xFFFFFFu;
}

QPixmap AutofocusPixmap(const uint8_t* bits, int32_t width, int32_t height, int32_t bytesPerRow)
{
    const QImage image(bits, width, height, bytesPerRow, QImage::Format_RGB32);
    // The image only borrows the caller's pixels. The copy cuts that tie, so the bitmap can be
    // redrawn while the label keeps its pixmap.
    return QPixmap::fromImage(image.copy());
}

} // namespace

TFormGUIAutofocus* FormGUIAutofocusWindow()
{
    return gAutofocusWindow;
}

// Registers two functions for the tool window: one creates the form and returns its engine, the
// other brings the form to the front. The second finds the form through the global pointer, so it
// does nothing once the form has been destroyed.
void InstallFormGUIAutofocus()
{
    ToolWindowMaker<IFormGUIAutofocus>() = {[]() -> IFormGUIAutofocus* {
                                                auto* form = vcl::CreateForm<TFormGUIAutofocus>();
                                                return &form->Engine();
                                            },
                                            [](IFormGUIAutofocus&) {
                                                TFormGUIAutofocus* form = FormGUIAutofocusWindow();
                                                if (form) form->ShowRestored();
                                            }};
}

TFormGUIAutofocus::TFormGUIAutofocus(QWidget* parent) : TForm(parent), engine_(platform::Clock())
{
    vcl::TForm::SetCaption("Fullframe Autofocus");
}

TFormGUIAutofocus::~TFormGUIAutofocus() = default;

void TFormGUIAutofocus::BuildLayout()
{
    LabTime.SetText("Time");
    PlaceAutofocusRow(LabTime, kAutofocusLeft, 0, 100);
    SetUpNumEdit(EdTime, 0.0, 20.0, 0.5, 0.0, false, 1);
    PlaceAutofocusRow(EdTime, kAutofocusLeft + 110, 0, 80);
    LabDarks.SetText("Dark frames");
    PlaceAutofocusRow(LabDarks, kAutofocusLeft, 1, 100);
    SetUpNumEdit(EdDarks, 0.0, 0.0, 1.0, 0.0, true, 0);
    PlaceAutofocusRow(EdDarks, kAutofocusLeft + 110, 1, 80);
    // The position of an item is the index kept in the settings, so these lists cannot be
    // reordered without changing what saved settings mean. ShowSettings replaces the binning list
    // with the engine's own names when there are some.
    FillAutofocusCombo(CBBinning, {"1 x 1", "2 x 2", "3 x 3", "4 x 4", "6 x 6", "8 x 8"});
    PlaceAutofocusRow(CBBinning, kAutofocusLeft, 2, 110);
    FillAutofocusCombo(CBSubframe, {"100 %", "90 %", "80 %", "70 %", "60 %", "50 %"});
    PlaceAutofocusRow(CBSubframe, kAutofocusLeft + 120, 2, 110);
    FillAutofocusCombo(CBBinningSoftware, {"None", "2 x 2", "3 x 3", "4 x 4"});
    PlaceAutofocusRow(CBBinningSoftware, kAutofocusLeft, 3, 110);
    LabStep.SetText("Step");
    PlaceAutofocusRow(LabStep, kAutofocusLeft, 4, 100);
    SetUpNumEdit(EdStep, 1.0, 99999.0, 10.0, 0.0, true, 0);
    PlaceAutofocusRow(EdStep, kAutofocusLeft + 110, 4, 80);
    LabCount.SetText("Positions");
    PlaceAutofocusRow(LabCount, kAutofocusLeft, 5, 100);
    // The limits 5 and 19 are enforced again in LoadSettings and TakeSettings; change all three
    // together.
    SetUpNumEdit(EdCount, 5.0, 19.0, 2.0, 0.0, true, 0);
    PlaceAutofocusRow(EdCount, kAutofocusLeft + 110, 5, 80);
    PlaceAutofocusRow(ButMethod, kAutofocusLeft, 6, 110);
    ButFocuser.SetText("Focuser");
    PlaceAutofocusRow(ButFocuser, kAutofocusLeft + 120, 6, 110);
    ButSaveOptions.SetText("Save options");
    PlaceAutofocusRow(ButSaveOptions, kAutofocusLeft, 7, 110);
    ButHelp.SetText("?");
    PlaceAutofocusRow(ButHelp, kAutofocusLeft + 120, 7, 30);
    ButStart.SetText("START");
    PlaceAutofocusRow(ButStart, kAutofocusLeft, 8, 70);
    ButStop.SetText("STOP");
    PlaceAutofocusRow(ButStop, kAutofocusLeft + 80, 8, 70);
    ButClose.SetText("Close");
    PlaceAutofocusRow(ButClose, kAutofocusLeft + 160, 8, 70);
    LabLog.SetText("Log");
    PlaceAutofocusRow(LabLog, kAutofocusLeft, 9, 100);
    MemoLog.setReadOnly(true);
    // Row 10 starts at 8 + 10 * 26 = 268. The memo covers five rows down to 398, where the gauge
    // begins.
    MemoLog.setGeometry(kAutofocusLeft, 8 + 10 * kAutofocusRow, kAutofocusGraphWidth, 5 * kAutofocusRow);
    GaugeLog.setGeometry(kAutofocusLeft, 8 + 15 * kAutofocusRow, kAutofocusGraphWidth, 14);
    LabFocus.SetText("Focus");
    PlaceAutofocusRow(LabFocus, kAutofocusLeft, 16, 100);
    MemoFocus.setReadOnly(true);
    MemoFocus.setGeometry(kAutofocusLeft, 8 + 17 * kAutofocusRow, kAutofocusGraphWidth, 4 * kAutofocusRow);
    PBGraph.setGeometry(kAutofocusLeft, 8 + 21 * kAutofocusRow, kAutofocusGraphWidth, kAutofocusGraphHeight);
    ImgPanel.setGeometry(kAutofocusPanelLeft, 8, 640, 480);
    HPanelStars.setGeometry(kAutofocusPanelLeft, 8 + 480 + 6, 640, kAutofocusStripHeight);

    // The tag is the method number in the settings and also the index into the button captions, so
    // the three have to keep one order.
    for (int32_t tag = 0; tag < 4; ++tag) {
        miMethod[tag] = PMMethod.addAction(FocusMethodItem(tag), [this, tag] { MethodItemClick(tag); });
        miMethod[tag]->setCheckable(true);
    }
    MenuConnectAscom = PMFocuser.addAction("Connect ASCOM", [this] { ConnectFocuserClick(2); });
    MenuDisconnectAscom = PMFocuser.addAction("Disconnect", [this] { DisconnectFocuserClick(); });
    MenuProperties = PMFocuser.addAction("Show Properties", [this] { PropertiesClick(); });
    PMFocuser.addSeparator();
    MenuConnectSimulator = PMFocuser.addAction("Connect Simulator", [this] { ConnectFocuserClick(0); });
    // Both Disconnect entries call the same handler; UpdateFocuserMenu enables the one that fits
    // the connected focuser.
    MenuDisconnectSimulator = PMFocuser.addAction("Disconnect", [this] { DisconnectFocuserClick(); });
    PMFocuser.addSeparator();
    MenuFocuserGoto = PMFocuser.addAction("Focuser GOTO ...", [this] { FocuserGotoClick(); });
    PMFocuser.addSeparator();
    MenuPausePHD = PMFocuser.addAction("Pause PHD guide", [this] { PausePHDClick(); });
    MenuPausePHD->setCheckable(true);

    resize(kAutofocusPanelLeft + 640 + 8, 8 + 480 + 6 + kAutofocusStripHeight + 8 + 40);
}

// Builds the controls, wires engine and window to each other, then loads the settings. The order
// matters: LoadSettings ends in ShowSettings, which uses menu entries made by BuildLayout, and the
// graph needs its size before it is cleared.
void TFormGUIAutofocus::FormCreate()
{
    BuildLayout();
    gAutofocusWindow = this;
    SetFormGUIAutofocus(&engine_);
    TimerAutoStart.SetInterval(kAutofocusStartMs);
    TimerAutoStart.SetEnabled(false);
    TimerAutoStart.OnTimer = [this](vcl::TComponent*) { TimerAutoStartTimer(); };

    engine_.Focuser = [] { return AutofocusFocuser(); };
    // Lets the window take clicks and repaints while the engine is at work. Handlers of this form
    // can therefore run in the middle of an engine call, which is how STOP gets through.
    engine_.ProcessMessages = [] { QCoreApplication::processEvents(); };
    engine_.OnLog = [this] { ShowLog(); };
    engine_.OnFocusLines = [this] { ShowFocusLines(); };
    engine_.OnFrame = [this] {
        // The frame goes first, because the thumbnails are cut out of the bitmap it renders.
        ShowFrame();
        ShowThumbnails();
    };
    engine_.OnGraphClear = [this] { ClearGraph(); };
    engine_.OnGraphBar = [this](int32_t slot, int32_t count, double level) {
        DrawGraphBar(slot, count, level);
    };
    engine_.OnGraphMarker = [this](double slot, int32_t count) { DrawGraphMarker(slot, count); };
    engine_.OnProgress = [this] { ShowProgress(); };
    engine_.OnButtons = [this] { UpdateButtons(); };
    engine_.OnSettings = [this] { ShowSettings(); };
    // The engine switches the timer; each tick comes back to it through TimerAutoStartTimer, every
    // 200 ms while it is on.
    engine_.OnAutoStartTimer = [this](bool on) { TimerAutoStart.SetEnabled(on); };
    engine_.OnCloseRequest = [this] { Close(); };

    // Any edited control makes TakeSettings read them all, so the engine's settings follow the
    // controls without an apply step.
    for (TNumEdit* edit : {&EdTime, &EdDarks, &EdStep, &EdCount})
        edit->OnChange = [this](vcl::TComponent*) { TakeSettings(); };
    for (vcl::TComboBox* combo : {&CBBinning, &CBSubframe, &CBBinningSoftware})
        combo->OnChange = [this](vcl::TComponent*) { TakeSettings(); };
    ButMethod.OnClick = [this](vcl::TComponent*) { ButMethodClick(); };
    ButFocuser.OnClick = [this](vcl::TComponent*) { ButFocuserClick(); };
    ButSaveOptions.OnClick = [this](vcl::TComponent*) { ButSaveOptionsClick(); };
    ButStart.OnClick = [this](vcl::TComponent*) { ButStartClick(); };
    ButStop.OnClick = [this](vcl::TComponent*) { ButStopClick(); };
    ButClose.OnClick = [this](vcl::TComponent*) { Close(); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ButHelpClick(); };
    ImgPanel.OnPBoxPaint = [this](vcl::TComponent*) { ImgPanel.PaintBitmap(frameView_.Bitmap, nullptr, 0); };
    ImgPanel.OnPBoxMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                      int32_t y) { DragController().BeginDrag(button, &ImgPanel, x, y); };
    ImgPanel.OnPBoxMouseMove = [](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t y) {
        DragController().DragMove(x, y);
    };
    ImgPanel.OnPBoxMouseUp = [](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                int32_t y) {
        DragController().EndDrag(button, x, y, true);
        DragController().Cancel();
    };
    // The form sees keys before the focused control does. The frame view then acts on them only
    // while the image panel has the focus, so typing in the edits is not disturbed.
    KeyPreview = true;

    MemoLog.clear();
    MemoFocus.clear();
    LoadSettings();
    engine_.Stretch = 0.0;
    engine_.SavedExposure = -1.0;
    engine_.AutoStartTicks = 0;
    engine_.PendingCentre = 0;
    frameView_.Autozoom = GlobalOptions.CameraImage.Autozoom;
    ImgPanel.Color = vcl::clBtnFace;
    ImgPanel.UpdateColors();
    // The display image fills the panel until the first frame comes.
    engine_.Frame->Resize(std::max(ImgPanel.width() - 60, 16), std::max(ImgPanel.height() - 100, 16), false);
    engine_.Frame->Fill(0.0f);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the strip falls back to a width of 1024.
    const int32_t screenWidth = screen ? screen->size().width() : 1024;
    // The strip is as wide as the screen within limits: 1920 stays 1920, while 3840 is cut to
    // 2048.
    thumbnails_.SetSize(std::clamp(screenWidth, 1024, 2048), kAutofocusStripHeight);
    graph_.SetSize(kAutofocusGraphWidth, kAutofocusGraphHeight);
    ClearGraph();
    PrepareLook();
}

void TFormGUIAutofocus::FormShow()
{
    // Comes before the engine's own FormShow, so that the engine already has the current camera
    // there.
    TakeSurroundings();
    engine_.FormShow();
    UpdateFocuserMenu();
    ShowThumbnails();
}

void TFormGUIAutofocus::FormCloseQuery(bool& canClose)
{
    // The engine decides, so it can keep the window open.
    canClose = engine_.CanClose();
}

void TFormGUIAutofocus::FormClose(vcl::TCloseAction& action)
{
    (void)action;
    engine_.FormClose();
}

void TFormGUIAutofocus::FormDestroy()
{
    // Cleared only if it still points here, so the entry of another window is left alone.
    if (gAutofocusWindow == this) gAutofocusWindow = nullptr;
}

// The camera is taken as a pointer valid for now, while the guiding client is looked up each time
// the engine asks. Both come out null without a camera window. Call this before handing control to
// the engine, or it may hold the camera of a window that has gone.
void TFormGUIAutofocus::TakeSurroundings()
{
    auto* camera = FormGUIMainWindow();
    engine_.MainCamera = camera ? &camera->MainCamera() : nullptr;
    engine_.PHD2 = [] {
        auto* window = FormGUIMainWindow();
        return window ? &window->PHD2Client() : nullptr;
    };
}

void TFormGUIAutofocus::Run(bool automatic)
{
    TakeSurroundings();
    engine_.Run(automatic);
}

// --- Settings ---

void TFormGUIAutofocus::LoadSettings()
{
    const TAutofocusOptions& options = GlobalOptions.Autofocus;
    // Stored values are brought into range on the way in, so an options entry of 30 positions
    // becomes 19 and one of 2 becomes 5.
    TAutofocusSettings& settings = engine_.Settings;
    settings.Exposure = options.Exposure;
    settings.DarkFrames = std::max(options.DarkFrames, 0);
    settings.Step = std::clamp(options.Step, 1, 99999);
    settings.Positions = std::clamp(options.Positions, 5, 19);
    // Taken as it stands, because the number of binnings depends on the list in use; ShowSettings
    // limits it for the combo box.
    settings.BinningIndex = options.BinningIndex;
    settings.SubframeIndex = std::clamp(options.SubframeIndex, 0, 5);
    settings.Method = std::clamp(options.MethodIndex, 0, 3);
    // Older settings knew only software binning 2 x 2 by a flag.
    int32_t soft = options.ExtraBinningIndex;
    // The flag counts only when the index says none: index 0 with the flag gives 1 (2 x 2), index
    // 2 stays 2 whatever the flag says.
    if (soft == 0 && options.ExtraBinning) soft = 1;
    settings.SoftBinningIndex = std::clamp(soft, 0, 3);
    settings.PausePHD = options.PauseAutoguidePHD;
    ShowSettings();
}

// Copies the engine's settings, not the controls, into the options; call TakeSettings first to
// include the latest edits.
void TFormGUIAutofocus::StoreSettings()
{
    TAutofocusOptions& options = GlobalOptions.Autofocus;
    const TAutofocusSettings& settings = engine_.Settings;
    options.Exposure = settings.Exposure;
    options.DarkFrames = settings.DarkFrames;
    options.Step = settings.Step;
    options.Positions = settings.Positions;
    options.BinningIndex = settings.BinningIndex;
    options.SubframeIndex = settings.SubframeIndex;
    options.MethodIndex = settings.Method;
    options.ExtraBinningIndex = settings.SoftBinningIndex;
    // The flag has to follow the index. If it stayed true beside index 0, the next LoadSettings
    // would turn "None" back into 2 x 2.
    options.ExtraBinning = settings.SoftBinningIndex > 0;
    options.PauseAutoguidePHD = settings.PausePHD;
}

void TFormGUIAutofocus::ShowSettings()
{
    // Blocks TakeSettings while the controls are filled. Otherwise the change event of the first
    // control would copy the old contents of the others over the settings being shown.
    loading_ = true;
    const TAutofocusSettings& settings = engine_.Settings;
    EdTime.SetValue(settings.Exposure);
    EdDarks.SetValue(settings.DarkFrames);
    EdStep.SetValue(settings.Step);
    EdCount.SetValue(settings.Positions);
    // With no names from the engine the items put in by BuildLayout stay.
    if (!engine_.Binnings.empty()) {
        CBBinning.ClearItems();
        for (const std::string& name : engine_.Binnings)
            CBBinning.AddItem(AutofocusText(name));
    }
    // With four items, index 5 shows the last one, 3. The inner max keeps the upper bound at 0 for
    // an empty list, since clamp needs its bounds in order.
    CBBinning.SetItemIndex(std::clamp(settings.BinningIndex, 0, std::max(CBBinning.ItemCount() - 1, 0)));
    CBSubframe.SetItemIndex(settings.SubframeIndex);
    CBBinningSoftware.SetItemIndex(settings.SoftBinningIndex);
    MenuPausePHD->setChecked(settings.PausePHD);
    ShowMethod();
    loading_ = false;
}

// Reads the edits and combo boxes into the engine's settings. Method and guiding pause are not
// among them; their menu handlers write those directly.
void TFormGUIAutofocus::TakeSettings()
{
    if (loading_) return;
    TAutofocusSettings& settings = engine_.Settings;
    settings.Exposure = EdTime.GetValue();
    settings.DarkFrames = std::max(EdDarks.GetIntValue(), 0);
    settings.Step = std::clamp(EdStep.GetIntValue(), 1, 99999);
    // What is not a count of positions reads 5.
    const int32_t count = EdCount.GetIntValue();
    // A value out of range falls back to 5 and not to the nearest limit: 20 gives 5 here, where
    // LoadSettings would make it 19.
    settings.Positions = count >= 5 && count <= 19 ? count : 5;
    // An index below 0 means nothing is selected; the binning then keeps its value, while the
    // other two boxes fall back to entry 0.
    if (CBBinning.ItemIndex() >= 0) settings.BinningIndex = CBBinning.ItemIndex();
    settings.SubframeIndex = std::max(CBSubframe.ItemIndex(), 0);
    settings.SoftBinningIndex = std::max(CBBinningSoftware.ItemIndex(), 0);
}

void TFormGUIAutofocus::ShowMethod()
{
    const int32_t tag = std::clamp(engine_.Settings.Method, 0, 3);
    ButMethod.SetText(kAutofocusMethodCaptions[tag]);
    // The entries form no exclusive group, so every tick is set here. This also restores the tick
    // that Qt takes away when the current method is clicked again.
    for (int32_t i = 0; i < 4; ++i)
        miMethod[i]->setChecked(i == tag);
}

// --- Buttons and menus ---

void TFormGUIAutofocus::UpdateButtons()
{
    // During a run the focuser menu and Close are locked and STOP is open; whether START is
    // possible is the engine's answer.
    const bool running = engine_.Running;
    ButStart.setEnabled(engine_.CanStart());
    ButStop.setEnabled(running);
    ButClose.setEnabled(!running);
    ButFocuser.setEnabled(!running);
}

void TFormGUIAutofocus::UpdateFocuserMenu()
{
    TGlobalFocuser* focuser = AutofocusFocuser();
    // The null test comes first in the chain, so a missing focuser counts as not connected. ASCOM
    // and simulator are then both false, which leaves the connect entries enabled and the others,
    // apart from the guiding pause, disabled.
    const bool connected = focuser && focuser->IsConnected();
    const bool ascom = connected && focuser->IsAscom();
    const bool simulator = connected && focuser->IsSimulator();
    MenuConnectAscom->setEnabled(!ascom && !simulator);
    MenuConnectSimulator->setEnabled(!ascom && !simulator);
    MenuProperties->setEnabled(ascom);
    MenuDisconnectAscom->setEnabled(ascom);
    MenuDisconnectSimulator->setEnabled(simulator);
    MenuFocuserGoto->setEnabled(ascom || simulator);
    MenuPausePHD->setChecked(engine_.Settings.PausePHD);
}

void TFormGUIAutofocus::ButStartClick()
{
    // Asked again because conditions may have changed since the button was last updated.
    if (!engine_.CanStart()) return;
    Run(false);
}

void TFormGUIAutofocus::ButStopClick()
{
    engine_.RequestStop();
}

void TFormGUIAutofocus::ButSaveOptionsClick()
{
    // Holds up the whole window for 100 ms, as it runs in the click handler.
    platform::SleepMs(kAutofocusSavePauseMs);
    // Comes before StoreSettings, which copies from the engine and would otherwise miss an edit
    // not yet taken over.
    TakeSettings();
    StoreSettings();
    engine_.LogLine("Options saved");
}

void TFormGUIAutofocus::ButHelpClick()
{
    ShowHelpContext(kAutofocusHelpContext);
}

void TFormGUIAutofocus::ButMethodClick()
{
    // The popup wants screen coordinates; this point is the button's lower left corner, so the
    // menu drops down below it.
    PMMethod.popup(ButMethod.mapToGlobal(QPoint(0, ButMethod.height())));
}

void TFormGUIAutofocus::MethodItemClick(int32_t tag)
{
    engine_.Settings.Method = std::clamp(tag, 0, 3);
    ShowMethod();
}

void TFormGUIAutofocus::ButFocuserClick()
{
    // The focuser may have been connected or lost elsewhere since the last update, so the entries
    // are refreshed before each opening.
    UpdateFocuserMenu();
    PMFocuser.popup(ButFocuser.mapToGlobal(QPoint(0, ButFocuser.height())));
}

void TFormGUIAutofocus::ConnectFocuserClick(int32_t kind)
{
    if (TGlobalFocuser* focuser = AutofocusFocuser()) focuser->Connect(kind, false, false);
    // Refreshed whatever came of the connection attempt, so menu and buttons show the actual state
    // of the focuser.
    UpdateFocuserMenu();
    UpdateButtons();
}

void TFormGUIAutofocus::DisconnectFocuserClick()
{
    if (TGlobalFocuser* focuser = AutofocusFocuser()) focuser->Disconnect();
    UpdateFocuserMenu();
    UpdateButtons();
}

void TFormGUIAutofocus::PropertiesClick()
{
    if (TGlobalFocuser* focuser = AutofocusFocuser()) focuser->SetupDialog();
    UpdateFocuserMenu();
    UpdateButtons();
}

void TFormGUIAutofocus::FocuserGotoClick()
{
    TGlobalFocuser* focuser = AutofocusFocuser();
    TAsk1f* ask = Ask1f();
    if (focuser == nullptr || ask == nullptr || !focuser->IsConnected()) return;
    // Offers whole positions from 0 to 1000000, starting from where the focuser stands now.
    ask->SetupInt("Position ?", "", 0, 1000000, focuser->GetPosition(), 10, false, 0);
    if (ask->ShowModal() != vcl::mrOk) return;
    // Looked up again: the focuser may have gone while the prompt was shown.
    if (TGlobalFocuser* now = AutofocusFocuser(); now && now->IsConnected()) now->GotoAbsolute(ask->IntValue);
}

void TFormGUIAutofocus::PausePHDClick()
{
    engine_.Settings.PausePHD = MenuPausePHD->isChecked();
    // Written to the options at once, unlike the method and the edits, which get there through
    // "Save options".
    GlobalOptions.Autofocus.PauseAutoguidePHD = engine_.Settings.PausePHD;
}

void TFormGUIAutofocus::TimerAutoStartTimer()
{
    // The camera window may have opened or closed since the last tick.
    TakeSurroundings();
    engine_.TimerAutoStartTimer();
}

// --- Keys and the wheel ---

void TFormGUIAutofocus::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    frameView_.KeyDown(key, shift, *this);
}

void TFormGUIAutofocus::wheelEvent(QWheelEvent* event)
{
    frameView_.Wheel(event);
}

// --- Display ---

void TFormGUIAutofocus::ShowLog()
{
    // The memo is rebuilt from the engine's whole list at each call, so it also follows when lines
    // are removed.
    QString text;
    for (const std::string& line : engine_.Log)
        text += AutofocusText(line) + "\n";
    MemoLog.SetText(text);
}

void TFormGUIAutofocus::ShowFocusLines()
{
    QString text;
    for (const std::string& line : engine_.FocusLines)
        text += AutofocusText(line) + "\n";
    MemoFocus.SetText(text);
}

void TFormGUIAutofocus::ShowProgress()
{
    // Keeps the range of the gauge at 1 or more when the engine has no steps to report.
    GaugeLog.SetMaxValue(std::max(engine_.ProgressMax, 1));
    GaugeLog.SetProgress(engine_.Progress);
}

void TFormGUIAutofocus::ShowFrame()
{
    frameView_.Show(*engine_.Frame);
}

// Cuts a square around each star out of the rendered frame and lines the squares up in the strip.
// At a height of 72 a square has 64 pixels and the pitch is 70, so they start at 4, 74, 144 and so
// on; a strip 1024 wide holds 14 of them.
void TFormGUIAutofocus::ShowThumbnails()
{
    const int32_t height = thumbnails_.Height();
    const int32_t side = height - 8;
    const uint32_t background = AutofocusPanelColor();
    // The whole strip is painted over first, so squares from a frame with more stars do not
    // remain.
    for (int32_t y = 0; y < height; ++y)
        std::fill_n(thumbnails_.Pixels32FromBottom(y), thumbnails_.Width(), background);
    const int32_t fw = frameView_.Bitmap.Width();
    const int32_t fh = frameView_.Bitmap.Height();
    // A frame smaller than a square is skipped: the clamps below would get crossed bounds, and the
    // copy would run past the bitmap.
    if (side > 0 && fw >= side && fh >= side) {
        int32_t i = 0;
        for (const TStarItem& star : engine_.Stars.Items()) {
            const int32_t left = 4 + i * (side + 6);
            if (left + side > thumbnails_.Width()) break;
            // The square stays inside the frame.
            const int32_t x0 = std::clamp(star.X, side / 2, fw - side + side / 2) - side / 2;
            // With 64-pixel squares and a frame 1000 high, a star at 10 gives y0 = 0 and one at
            // 995 gives 936, whose last row is 999.
            const int32_t y0 = std::clamp(star.Y, side / 2, fh - side + side / 2) - side / 2;
            for (int32_t row = 0; row < side; ++row) {
                // The frame's rows count from the bottom, the strip's from the top.
                const uint32_t* source = frameView_.Bitmap.Pixels32FromBottom(y0 + side - 1 - row) + x0;
                // Starts four rows down, which leaves a margin of four above and below the 64
                // rows.
                uint32_t* target = reinterpret_cast<uint32_t*>(thumbnails_.ScanLine(4 + row)) + left;
                std::memcpy(target, source, static_cast<size_t>(side) * sizeof(uint32_t));
            }
            ++i;
        }
    }
    HPanelStars.setPixmap(AutofocusPixmap(thumbnails_.ScanLine(0), thumbnails_.Width(), thumbnails_.Height(),
                                          thumbnails_.BytesPerRow()));
}

void TFormGUIAutofocus::ShowGraph()
{
    // An unsized surface has no pixels to copy.
    if (graph_.Width <= 0 || graph_.Height <= 0) return;
    QImage image(graph_.Width, graph_.Height, QImage::Format_RGB32);
    // The surface's rows count from the bottom.
    for (int32_t row = 0; row < graph_.Height; ++row)
        std::memcpy(image.scanLine(row), graph_.PixelPtr(0, graph_.Height - 1 - row),
                    static_cast<size_t>(graph_.Width) * sizeof(uint32_t));
    PBGraph.setPixmap(QPixmap::fromImage(image));
}

void TFormGUIAutofocus::ClearGraph()
{
    // The stripes take the panel colour less the shade, worked out in the system's byte order and
    // swapped afterwards for the surface.
    graph_.DrawStripes(SwapRB(ColorSub(vcl::SysColor(vcl::clBtnFace), kAutofocusGraphShade)) & 0xFFFFFFu);
    ShowGraph();
}

// Adds one bar to the surface that is kept between calls, so earlier bars stay until ClearGraph
// wipes them.
void TFormGUIAutofocus::DrawGraphBar(int32_t slot, int32_t count, double level)
{
    graph_.DrawBarMeter(slot, count, kFocusBarTop, kFocusBarBottom, level, false);
    ShowGraph();
}

void TFormGUIAutofocus::DrawGraphMarker(double slot, int32_t count)
{
    // The slot is fractional, so the marker can stand between two bars, at 3.5 for instance. It is
    // drawn at level 1.0, and the last argument sets it apart from a bar.
    graph_.DrawBarMeter(slot, count, kFocusBarTop, kFocusBarBottom, 1.0, true);
    ShowGraph();
}

} // namespace ov
