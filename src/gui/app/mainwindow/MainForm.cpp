/*
 * Runs the program's frame window: it builds the menus, toolbars and status panel, hosts the image
 * windows and routes file opening, help, focus and status text. The constructor lays out the
 * controls, FormCreate registers the window with the rest of the program and restores its place,
 * and the first FormShow loads what remains, such as macros and recent lists. Mouse, resize and
 * child events arrive through eventFilter and the event overrides. On closing, FormCloseQuery
 * gathers refusals, FormClose saves the state and FormDestroy withdraws hooks and registrations.
 * ShowStatusMessage decides whether and where a status text appears.
 */
#include "app/mainwindow/MainForm.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterMask.h"
#include "app/commands/TOVMasterTool.h"
#include "app/dialogs/fWait.h"
#include "app/mainwindow/MainMenuItems.h"
#include "app/mainwindow/RunScriptFile.h"
#include "app/plugins/ImagePlugins.h"
#include "app/plugins/PluginCallback.h"
#include "app/plugins/fPlugin.h"
#include "app/startup/MainWindowBounds.h"
#include "app/startup/ProgramParameters.h"
#include "app/startup/SingleInstance.h"
#include "app/startup/TRegyData.h"
#include "astrometry/StarFiles.h"
#include "astrometry/fText.h"
#include "atlas/TBinaryDownload.h"
#include "base/ImageProgressHook.h"
#include "base/options/ProgramFolders.h"
#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/ScriptEvents.h"
#include "dialogs/MacroSlots.h"
#include "documents/DocumentResolution.h"
#include "documents/IMainChild.h"
#include "documents/forms/IFormChart.h"
#include "documents/forms/IFormGUIMain.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fChild.h"
#include "imagefiles/FileInfo.h"
#include "platform/Clock.h"
#include "platform/Processor.h"
#include "platform/RegIniFile.h"
#include "platform/TaskbarProgress.h"
#include "tools/ToolWindowFrame.h"
#include "ui/ButtonLook.h"
#include "ui/FileSystemControls.h"
#include "ui/QKDialogs.h"
#include "ui/ScreenScale.h"
#include "ui/TBiButton.h"
#include "ui/Translate.h"
#include "vcl/Application.h"
#include "vcl/DroppedFiles.h"
#include "vcl/FormRegistry.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtColors.h"
#include "vcl/Screen.h"
#include "vcl/ScreenAreas.h"
#include "vcl/SystemColors.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QUrl>
#include <QWindow>

#include <cmath>
#include <functional>
#include <utility>

namespace ov {

namespace {

// LoadToolbarLayout and SaveToolbarLayout share this section and key; the value is the window's
// saveState bytes as base64 text.
constexpr std::string_view ToolbarsSection = "Toolbars90";
constexpr std::string_view ToolbarsKey = "Layout";
// The first dropped image waits this long, so the drop's source is done.
constexpr uint32_t FirstDropWaitMs = 300;
// The frame's mouse moves refresh menus and status no more often than this.
constexpr uint64_t MouseMoveIntervalMs = 200;
constexpr int32_t StatusBarHelpContext = 2044;
constexpr int32_t ImageWindowHelpContext = 2042;

// Calls Seen once, at the first mouse button or key pressed in Main (its
// menu bar, toolbars, image windows): a user acts only on a window that is
// shown where the window system has placed it.
class TMainFirstInput : public QObject
{
public:
    // The filter sits on the application, because presses go to the child widget under the mouse
    // or with the focus and not to the main window itself. As a child of the main window the
    // object goes with it if no input ever comes.
    TMainFirstInput(QWidget& main, std::function<void()> seen)
        : QObject(&main), main_(main), seen_(std::move(seen))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::KeyPress) return false;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        // Only widgets whose top-level window is the main window count; input in a dialog or
        // another tool window leaves the filter waiting.
        if (widget == nullptr || widget->window() != &main_) return false;
        // The filter is taken off before the callback, so events that the callback sets off cannot
        // call it twice. Deletion is deferred because this object's own method is still running,
        // and false lets the press reach its target.
        QCoreApplication::instance()->removeEventFilter(this);
        seen_();
        deleteLater();
        return false;
    }

private:
    QWidget& main_;
    std::function<void()> seen_;
};

} // namespace

TMainForm* MainForm()
{
    return vcl::FindForm<TMainForm>();
}

TMainForm::TMainForm(QWidget* parent)
    : TMainWindowForm(parent), BevelSP(new QFrame(&StatPanel)), statusMessages_(platform::Clock())
{
    setEnabled(false);
    setMinimumSize(460, 300);
    resize(820, 600);
    // Image windows that reach past the workspace stay reachable.
    MdiArea.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea.setFrameShape(QFrame::NoFrame);
    MdiArea.setBackground(vcl::ToQColor(vcl::clAppWorkSpace));
    setCentralWidget(&MdiArea);
    // The timer works as a single delay: EnableLostFocusTimer starts it, and its handler switches
    // it off again 300 ms later.
    TimerLostFocus.SetEnabled(false);
    TimerLostFocus.SetInterval(300);
    TimerLostFocus.OnTimer = [this](vcl::TComponent*) { TimerLostFocusEvent(); };

    setMenuBar(MainMenu1.Bar());
    BuildMainMenu();
    WireMenuHandlers();
    BuildToolbars();
    BuildDisplayBar();
    BuildSidePanel();

    LabInfo1.setParent(&StatPanel);
    LabInfo1.SetText("Orvetica 9.0 SP6");
    LabInfo1.setGeometry(6, 2, 316, 18);
    BevelSP->setFrameShape(QFrame::VLine);
    BevelSP->setGeometry(324, 2, 2, 18);
    LabInfo2.setParent(&StatPanel);
    LabInfo2.SetText("Press F1 for help");
    LabInfo2.setGeometry(330, 2, 300, 18);
    StatPanel.setMinimumHeight(22);
    statusBar()->addWidget(&StatPanel, 1);
    // These filters feed eventFilter: resizes of the panel refit the right-hand text, and clicks
    // on the left-hand text reach LabInfo1Click.
    StatPanel.installEventFilter(this);
    LabInfo1.installEventFilter(this);
    // Without tracking, Qt sends mouse moves only while a button is held, and FormMouseMove would
    // not refresh the menus and the status on plain moves.
    setMouseTracking(true);
    StatPanel.setMouseTracking(true);
    MdiArea.viewport()->setMouseTracking(true);
    MdiArea.viewport()->installEventFilter(this);
    connect(&MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // A null window means that no image window is active, which can also happen while some are
        // still open; ClearImageStatus therefore checks for itself before it empties the texts.
        if (window == nullptr) ClearImageStatus();
        ActiveFormChanged();
    });
    // Another top-level window (a tool window, a dialog, this one) became
    // the active form.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { ActiveFormChanged(); });

    recentMenu_ = std::make_unique<TRecentMenu>(RecentMng, Reopen1);
    recentMenu_->OnItemClick = [this](const std::string& path) { RecentMng_ItemClick(path); };
    recentMasksMenu_ = std::make_unique<TRecentMenu>(RecentMasks, MaskReopen1);
    recentMasksMenu_->OnItemClick = [this](const std::string& path) { RecentMasks_ItemClick(path); };
}

void TMainForm::RecentMng_ItemClick(const std::string& path)
{
    OpenRecentEntry(path, [this](const std::string& chosen) { OpenImageFile(chosen); });
}

void TMainForm::RecentMasks_ItemClick(const std::string& path)
{
    if (OVMasterMask != nullptr) OVMasterMask->LoadFromFile(path, nullptr);
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    // The toolkit's modern looks, before any other window exists.
    SetFileControlsModernStyle(true);
    SetFileControlsShortenText(true);
    SetSpinModernStyle(true);
    SetButtonsModernStyle(true);
    SetApplicationMainForm(this);
    SetApplicationMDIFrame(this);
    InstallMainChildFactory(MdiArea);
    SetWaitMainWindow(this);
    vcl::SetApplicationMainWindow(this);
    SetText(QString::fromStdString(MainCaption()));
    QKLang1.TranslateOwner();
    // Both captions are put together from captions that are already translated, so these lines
    // must stay after TranslateOwner; before it they would copy the untranslated words.
    Item("Equalized501").SetCaption(Item("Equalized1").Caption() + " 50%");
    Item("Gausseq501").SetCaption(Item("Gausseq1").Caption() + " 50%");
    AssignMenuAccelerators();
    BuildLanguageMenu();
    PrepareThemes();
    // These items use their own caption as the status hint, without the accelerator mark, so this
    // too has to follow the translation.
    for (const char* name : {"FindStars1", "Deletestars1", "OptionsChart1"})
        Item(name).SetHint(QString::fromStdString(StripAccelerator(Item(name).Caption().toStdString())));
    GlobalOptions.WheelZoomMode = GlobalOptions.Misc.ZoomWithWheel;
    Item("ZoomMode1").SetChecked(GlobalOptions.Misc.ZoomWithWheel);
    Item("AlwaysOnTop1").SetChecked(GlobalOptions.Misc.GuideOnTop);
    Item("BlackBorder1").SetChecked(GlobalOptions.Misc.BlackBorder);
    Item("BatchSaveStars1").SetVisible(GlobalOptions.Misc.BatchSaveStars);
    SetScriptFileRunner([this](const std::string& name) { RunScriptFile(name); });
    CreateMacroSlots();
    ApplyStartBounds();
    // The window system places this window once it is shown, after its
    // creation: the shared place follows it until the user first acts on it.
    CentreDialogPlace();
    // No pointer is kept: the main window owns the object as its QObject parent, and it deletes
    // itself after the first input. From then on moving or resizing the window no longer shifts
    // the dialogs' place.
    new TMainFirstInput(*this, [this] { dialogPlaceFixed_ = true; });
    // The stored state can only be applied to toolbars that exist, which the constructor has built
    // by now.
    LoadToolbarLayout();
    TBTBMainVisibleChanged();
    pluginDialogs_ = std::make_unique<TPluginDialogs>();
    ScanPlugins();
    UpdateImageMenuAndPalette();
}

// The live dialogs' shared place: a box of 390 x 290 (at 96 dpi) centred on
// this window, frame and all.
void TMainForm::CentreDialogPlace()
{
    // At 96 dpi a frame at top 100, left 50, 890 high and 1190 wide gives top 100 + (890 - 290) /
    // 2 = 400 and left 50 + (1190 - 390) / 2 = 450.
    const QRect frame = frameGeometry();
    GlobalOptions.SetFormPos(frame.top() + (frame.height() - ScaleByDpi(290)) / 2,
                             frame.left() + (frame.width() - ScaleByDpi(390)) / 2);
}

void TMainForm::ScanPlugins()
{
    const TImagePluginScan scan =
        ScanImagePlugins(GlobalOptions.ProgramFolder, &PluginCallback, static_cast<int64_t>(winId()));
    // The module number kept in Tag ties a menu item to its plug-in: AllPlugins1Click runs the
    // plug-in by it, and FormClose collects the numbers under Plugin2 to finalize them.
    Item("CameraControl6").Tag = scan.CameraControlModule;
    for (const TImagePluginItem& plugin : scan.Items) {
        Item("NPlugin").SetVisible(true);
        // The vector owns the items through pointers, so the addresses given to the menu stay
        // valid when the vector grows.
        ownedItems_.push_back(std::make_unique<vcl::TMenuItem>(this));
        vcl::TMenuItem& item = *ownedItems_.back();
        item.SetCaption(QString::fromStdString(plugin.Caption));
        item.SetHint(QString::fromStdString(plugin.Hint));
        item.Tag = plugin.Module;
        item.OnClick = [this](vcl::TComponent* sender) { AllPlugins1Click(sender); };
        Item("Plugin2").Add(&item);
    }
}

void TMainForm::AllPlugins1Click(vcl::TComponent* sender)
{
    const auto* item = dynamic_cast<const vcl::TMenuItem*>(sender);
    if (item != nullptr) RunImagePlugin(item->Tag, item->Caption().toStdString());
}

void TMainForm::CameraControl9Click(vcl::TComponent*)
{
    // The camera window is made on first use, and only if a maker is registered; without one the
    // cast below yields null and the click does nothing.
    if (FormGUIMain() == nullptr && FormGUIMainMaker()) FormGUIMainMaker()();
    if (auto* camera = dynamic_cast<QWidget*>(FormGUIMain())) {
        if (camera->isMinimized()) camera->showNormal();
        camera->show();
        camera->raise();
    }
}

void TMainForm::ApplyStartBounds()
{
    TRegyData data;
    data.Load();
    const TStartBounds bounds = MainWindowStartBounds(data, vcl::DesktopRect());
    // Without stored bounds the size set in the constructor stays. The normal geometry is set
    // before the maximised state, so that un-maximising has a place to return to.
    if (bounds.HasBounds) setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    startMaximized_ = bounds.Maximized;
    if (startMaximized_) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // Only a window that is not maximised gets here; the shift keeps a second instance from
    // covering the first one exactly.
    if (InstanceMode == InstanceSecond)
        setGeometry(geometry().translated(SecondInstanceShift, SecondInstanceShift));
}

void TMainForm::LoadToolbarLayout()
{
    const platform::TRegIniFile registry(RegistryFilePath());
    const std::string layout = registry.ReadString(ToolbarsSection, ToolbarsKey, "");
    // With nothing stored, the arrangement made by BuildToolbars stays.
    if (!layout.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(layout)));
}

void TMainForm::SaveToolbarLayout()
{
    platform::TRegIniFile registry(RegistryFilePath());
    registry.WriteString(ToolbarsSection, ToolbarsKey, saveState().toBase64().toStdString());
    registry.UpdateFile();
}

void TMainForm::FormShow()
{
    // A window can be shown many times, for instance after being hidden, but this setup must run
    // once: a repeat would add the instance number to the title again and reload the recent lists
    // over the current ones.
    if (shown_) return;
    shown_ = true;
    // Denormal results flushed to zero and no floating-point traps, here and
    // in every worker thread from now on.
    platform::SetFastFPUMode();
    platform::ResetFPUControl();
    platform::TaskbarProgressInit();
    SetIconsMode(GlobalOptions.Misc.IconsMode);
    SetButtonsMode(GlobalOptions.Misc.ButtonsMode);
    LoadMacros();
    UpdateMacroMenu();
    UpdateScriptMenu();
    if (TFormSplash* splash = FormSplash()) {
        splash->HasParameters = !ProgramParameters().empty();
        splash->TimerSplash.SetEnabled(true);
    }
    // The hook looks the wait window up at each call instead of keeping a pointer, so the window
    // may come and go during the run. With no wait window it answers true.
    SetImageProgressHook([](int32_t total, int32_t done, int32_t step, int32_t steps) {
        TFormWait* wait = FormWait();
        return wait == nullptr || wait->Progress(total, done, step, steps);
    });
    // The number shown is one above the count: an InstanceCount of 1 gives the suffix " - [2]".
    if (InstanceMode == InstanceSecond)
        SetText(Text() + QString::fromStdString(" - [" + std::to_string(InstanceCount + 1) + "]"));
    setAcceptDrops(true);
    RecentMng.LoadFromFile(GlobalOptions.ConfigDir(), RecentFilesFileName);
    RecentMasks.LoadFromFile(GlobalOptions.ConfigDir(), RecentMasksFileName);
    ShowStartupWarnings();
    if (GlobalOptions.Misc.FirstExecution && vcl::ScreenPixelsPerInch() == 96)
        ShowStatusMessage(Translate("Hint: see Edit/Options for icon's size and Windows scaling"), 1, true,
                          4000);
    SetDesktopBrightness(GlobalOptions.Misc.DesktopBrightness);
    ApplyRememberedTheme();
    LogSetup(GlobalOptions.LogDir(), GlobalOptions.Camera.WriteLog);
}

void TMainForm::ShowStartupWarnings()
{
    // At most one of the two warnings appears, and the SSE one goes first; the multithreading
    // warning would otherwise replace it in the same panel. The lock is set after the message is
    // shown, not before it.
    if (platform::SSESupported() && !GlobalOptions.Misc.PermitSSE) {
        ShowStatusMessage(Translate("Warning: SSE/AVX is disabled in Options"), 2, false, 4000);
        statusMessages_.HintLock = true;
        return;
    }
    if (!GlobalOptions.Misc.PermitMT) {
        ShowStatusMessage(Translate("Warning: Multithreading is disabled in Options"), 2, false, 4000);
        statusMessages_.HintLock = true;
    }
}

// The order matters: image windows and the camera question only ask, while the text windows really
// close. They come last so that a refusal from the earlier questions leaves them all open.
void TMainForm::FormCloseQuery(bool& canClose)
{
    // Every image window asks about its unsaved changes first; one refusal
    // keeps the program running.
    for (vcl::TMDIChildForm* child : vcl::MDIChildForms(MdiArea)) {
        if (!child->CloseQuery()) {
            canClose = false;
            return;
        }
    }
    IFormGUIMain* camera = FormGUIMain();
    // Any answer other than 1 counts as a refusal, including a message box that was dismissed.
    if (camera != nullptr && camera->CameraConnected() && GlobalOptions.Camera.ConfirmClosingOV &&
        vcl::AskOkCancel(Translate("Plugin"),
                         Translate("Camera is connected.\r\rDisconnect and close Orvetica ?")) != 1) {
        canClose = false;
        return;
    }
    // The text windows (editors, the MPC report, the photometry database)
    // close now, each asking about its unsaved text; one that stays keeps
    // the program running.
    for (TFormText* text : vcl::FormsOf<TFormText>()) {
        if (!text->close()) {
            canClose = false;
            return;
        }
    }
}

void TMainForm::FormClose(vcl::TCloseAction& action)
{
    // The plug-ins first, while everything they may ask for still stands.
    std::vector<int32_t> modules;
    // Items with a Tag of 0 carry no module and are left out.
    for (int32_t i = 0; i < Item("Plugin2").Count(); ++i)
        if (Item("Plugin2").Items(i)->Tag != 0) modules.push_back(Item("Plugin2").Items(i)->Tag);
    FinalizeImagePlugins(modules, static_cast<int64_t>(winId()));
    StoreThemeAtClose();
    if (IFormGUIMain* camera = FormGUIMain()) {
        // The camera window's options, binnings and positions have to be saved before Release,
        // after which the pointer is not used again.
        camera->SaveOptions();
        camera->SaveBinnings();
        camera->SaveWindowPositions();
        camera->Release();
    }
    TRegyData data;
    // The stored data is loaded first, so that the Save further down starts from the existing
    // values and not from an empty record.
    data.Load();
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen != nullptr ? screen->geometry().size() : QSize(1024, 768);
    // For a maximised window normalGeometry gives the rectangle it returns to; geometry would
    // store the maximised size as the normal one.
    const QRect bounds = isMaximized() ? normalGeometry() : geometry();
    StoreMainWindowBounds(data, bounds.x(), bounds.y(), bounds.width(), bounds.height(), isMaximized(),
                          screenSize.width(), screenSize.height());
    RecentMng.SaveToFile(GlobalOptions.ConfigDir(), RecentFilesFileName);
    RecentMasks.SaveToFile(GlobalOptions.ConfigDir(), RecentMasksFileName);
    SaveMacros();
    // With the special Tag the first-execution flag stays as it is; otherwise it is cleared. This
    // must come before SaveToIni, which writes the flag out.
    if (Tag != FirstExecutionAgainTag) GlobalOptions.Misc.FirstExecution = false;
    GlobalOptions.SaveToIni();
    GlobalAutosaver.SaveToConfig(ProductFolderName, AutosaverFileName);
    data.Save(GlobalOptions.ProgramFolder);
    if (IFormScript* script = FormScript()) script->SetClosing();
    platform::TaskbarProgressDone();
    // The window is only hidden here; its hooks and registrations stay in force until FormDestroy.
    // OnClosed runs last, when the settings have been written.
    action = vcl::caHide;
    if (OnClosed) OnClosed();
}

void TMainForm::FormDestroy()
{
    platform::TaskbarProgressDone();
    FreeMacroSlots();
    SaveToolbarLayout();
    // The script runner captured this window, so it must be gone before the window is, or a later
    // script request would call into a destroyed object.
    SetScriptFileRunner(nullptr);
    SetImageProgressHook(nullptr);
    // Each registration is withdrawn only if it still points to this window, so that one taken
    // over by another window is left alone.
    if (WaitMainWindow() == this) SetWaitMainWindow(nullptr);
    if (ApplicationMainForm() == this) SetApplicationMainForm(nullptr);
    if (ApplicationMDIFrame() == this) SetApplicationMDIFrame(nullptr);
    if (vcl::ApplicationMainWindow() == this) vcl::SetApplicationMainWindow(nullptr);
}

bool TMainForm::event(QEvent* event)
{
    // Menu and control hints go through the status rules instead of
    // replacing the status bar's panel.
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip().toStdString());
        return true;
    }
    return TMainWindowForm::event(event);
}

void TMainForm::ShowHint(const std::string& hint)
{
    // An empty hint leaves the last text standing, so the panel does not blank each time the mouse
    // leaves a menu item. A real hint goes to the left text, with the help reminder on the right.
    if (hint.empty()) return;
    ShowStatusMessage(hint, 1, false, 4000);
    ShowStatusMessage(Translate("Press F1 for help"), 2, false, 4000);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only listens: nothing is swallowed here, and each event goes on to the base class
    // at the end.
    if (watched == &StatPanel && event->type() == QEvent::Resize) StatPanelResize();
    if (watched == &TBTWVisu && event->type() == QEvent::Resize) TBTWVisuResize();
    // The grip's handlers get screen coordinates, which do not change when the grip itself moves
    // along with the panel being resized.
    if (watched == &PBDockResize) {
        if (event->type() == QEvent::MouseButtonPress)
            PBDockResizeMouseDown(static_cast<QMouseEvent*>(event)->globalPosition().toPoint().x());
        if (event->type() == QEvent::MouseMove)
            PBDockResizeMouseMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint().x());
        if (event->type() == QEvent::MouseButtonRelease) PBDockResizeMouseUp();
    }
    if (event->type() == QEvent::MouseMove && (watched == &StatPanel || watched == MdiArea.viewport()))
        FormMouseMove();
    // An image window opened or went.
    if (watched == MdiArea.viewport() &&
        (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved))
        ActiveFormChanged();
    if (watched == &LabInfo1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        LabInfo1Click();
    return TMainWindowForm::eventFilter(watched, event);
}

void TMainForm::moveEvent(QMoveEvent* event)
{
    // The docked tool windows keep their place relative to this window.
    if (!QCoreApplication::closingDown()) NotifyToolWindowsMoved();
    if (!dialogPlaceFixed_) CentreDialogPlace();
    TMainWindowForm::moveEvent(event);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    TMainWindowForm::resizeEvent(event);
    if (!QCoreApplication::closingDown()) FormResize();
    if (!dialogPlaceFixed_) CentreDialogPlace();
}

void TMainForm::mouseMoveEvent(QMouseEvent* event)
{
    FormMouseMove();
    TMainWindowForm::mouseMoveEvent(event);
}

void TMainForm::FormMouseMove()
{
    // Any move over the frame ends a side-panel resize the grip lost.
    if (dockResize_) PBDockResizeMouseUp();
    const uint64_t now = platform::TickCount64();
    // The time is empty until the first move, which therefore always passes. After a refresh at
    // 1000 ms, moves up to 1199 are dropped and one at 1200 refreshes again; dropped moves do not
    // restart the interval.
    if (lastMouseMove_ && now - *lastMouseMove_ < MouseMoveIntervalMs) return;
    lastMouseMove_ = now;
    UpdateClipboardMenus();
    if (IFormChart* chart = FormChart()) {
        chart->HideMark();
        chart->IdentifyCentreObject();
    }
    // The image window is the active form only while the frame is active;
    // any other window leaves the status bar with nothing to describe.
    IMainChild* child = QApplication::activeWindow() == this ? ActiveMDIChild() : nullptr;
    if (child != nullptr) {
        child->UpdateStatusLine();
        child->ClearSkyCursor();
    } else {
        ShowStatusMessage("", 1, false, 4000);
        ShowStatusMessage("", 2, false, 4000);
    }
}

void TMainForm::ClearImageStatus()
{
    // A window that is closing is still in the list, so it is not counted; otherwise the status of
    // the last image would remain after it went.
    for (vcl::TMDIChildForm* child : vcl::MDIChildForms(MdiArea))
        if (const auto* image = dynamic_cast<TMainChild*>(child); image != nullptr && !image->IsClosing())
            return;
    ShowStatusMessage("", 1, false, 4000);
    ShowStatusMessage("", 2, false, 4000);
}

void TMainForm::LabInfo1Click()
{
    // The click counts only while the active image window is maximised. The display range is
    // recomputed first, since the redraw and the caption that follow depend on the document's
    // current state.
    if (!ActiveChildMaximized()) return;
    TAstroDocument* document = ActiveMDIChild()->GetDocument();
    if (document == nullptr) return;
    document->AutoDisplayRangeCurrentMode();
    document->UpdateDisplay();
    document->UpdateCaption();
}

bool TMainForm::HelpHandler(uint16_t command, int64_t data)
{
    // The ov:: prefix is needed because this method hides the free function of the same name. The
    // position is passed as a callback, so the widget under the mouse is looked up only when it is
    // asked for.
    return ov::HelpHandler(command, data, [this] { return HelpContextUnderMouse(); });
}

int32_t TMainForm::HelpContextUnderMouse() const
{
    return HelpContextOf(QApplication::widgetAt(QCursor::pos()));
}

int32_t TMainForm::HelpContextOf(const QWidget* widget) const
{
    if (widget == nullptr) return -1;
    if (widget == &StatPanel || StatPanel.isAncestorOf(widget)) return StatusBarHelpContext;
    // Walks up from the widget until an image window or form is met. Image windows are tested
    // first, so they give 2042 whatever context they hold themselves. The first other form ends
    // the search: its own context counts, while 0 or the main window gives -1, meaning no topic.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (dynamic_cast<const TMainChild*>(w) != nullptr) return ImageWindowHelpContext;
        if (const auto* form = dynamic_cast<const vcl::TCustomForm*>(w))
            return form == this || form->HelpContext == 0 ? -1 : form->HelpContext;
    }
    return -1;
}

void TMainForm::StatPanelResize()
{
    // At 96 dpi, with the right text at x = 330, a panel 600 wide gives room 6 + 600 - 330 = 276
    // and a text width of 265. At 336 the room is 12, below the 13 needed, and both the text and
    // the divider are hidden.
    const int32_t room = ScaleByDpi(6) + StatPanel.width() - LabInfo2.x();
    const bool fits = room >= ScaleByDpi(13);
    LabInfo2.setVisible(fits);
    BevelSP->setVisible(fits);
    if (fits) LabInfo2.resize(room - ScaleByDpi(11), LabInfo2.height());
}

void TMainForm::changeEvent(QEvent* event)
{
    TMainWindowForm::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || isMaximized() || !restoreRect_) return;
    // The rectangle waits until the window is no longer maximised and is then used once. It is
    // copied and cleared before setGeometry, so that a further state change cannot apply it again.
    const TRect rect = *restoreRect_;
    restoreRect_.reset();
    setGeometry(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers the drop only if the drag was accepted here, so drags without file addresses
    // never reach dropEvent.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = vcl::DroppedFiles(*event->mimeData());
    event->acceptProposedAction();
    DropFiles(files);
}

void TMainForm::DropFiles(const std::vector<std::string>& files)
{
    // The flag is cleared for each drop and looked at after each file, so that a cancel during one
    // file skips the rest of this drop but not a later one.
    OpenCancelled = false;
    bool waited = false;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        if (IsStarListFile(file)) {
            // A star list goes to the active image, shown in its Stars
            // window; with no image open it is passed over.
            if (ActiveDocument() != nullptr) {
                TOVMasterTool::ShowStars();
                vcl::ProcessMessages();
                // The window may have closed the image meanwhile.
                if (TAstroDocument* document = ActiveDocument()) LoadStarFile(document, file);
            }
        } else if (OVMasterImage != nullptr) {
            if (!waited) {
                platform::SleepMs(FirstDropWaitMs);
                waited = true;
            }
            TAstroDocument* document = OVMasterImage->OpenFile(file, 0, false);
            if (document != nullptr) {
                // Only the first file of a drop enters the recent list, so a drop of many images
                // does not push the older entries out.
                if (i == 0) RecentMng.AddFile(file, {}, document->IconBitmap());
                OVMasterImage->OpenOtherFrames(document, file);
            }
        }
        if (OpenCancelled) break;
    }
}

void TMainForm::OpenImageFile(const std::string& path)
{
    if (OVMasterImage == nullptr) return;
    TAstroDocument* document = OVMasterImage->OpenFile(path, 0, false);
    // A file that did not open returns null and does not enter the recent list.
    if (document == nullptr) return;
    RecentMng.AddFile(path, {}, document->IconBitmap());
    OVMasterImage->OpenOtherFrames(document, path);
}

void TMainForm::CopyDataOpenFile(const std::string& path)
{
    // Unlike OpenImageFile, a file handed over this way is neither added to the recent list nor
    // followed by its other frames.
    if (OVMasterImage != nullptr) OVMasterImage->OpenFile(path, 0, false);
}

void TMainForm::OpenCommandLine(const std::vector<std::string>& parameters)
{
    if (OVMasterImage != nullptr) OVMasterImage->OpenCommandLine(parameters);
}

void TMainForm::ShowCameraControl()
{
    // The camera window comes first because the script window is opened through it. Messages are
    // handled after each step, so that what the step set off is done before the next check looks
    // for the window.
    if (FormGUIMain() == nullptr && FormGUIMainMaker()) {
        FormGUIMainMaker()();
        vcl::ProcessMessages();
    }
    if (FormScript() == nullptr && FormGUIMain() != nullptr) {
        FormGUIMain()->ClickScripts();
        vcl::ProcessMessages();
    }
    // Without a camera window the script window still opens, next to this one.
    if (FormScript() == nullptr) ShowScriptWindow(this, false);
}

void TMainForm::RunScriptFile(const std::string& name)
{
    ShowCameraControl();
    // The script window is looked up again after ShowCameraControl and may still be missing, in
    // which case the name is ignored.
    if (IFormScript* script = FormScript()) script->RunScriptByName(name);
}

void TMainForm::ScriptEnded()
{
    ShowStatusMessage(Translate("Script ended"), 2, false, 4000);
    if (IFormGUIMain* camera = FormGUIMain()) camera->SetStatus("Script ended", false);
}

void TMainForm::ShowStatusMessage(const std::string& text, int32_t kind, bool hold, int32_t ms)
{
    // Filled only while the active image window is maximised; the rules then get that window's own
    // status text to weigh against the new message.
    std::optional<std::string> maximizedStatus;
    if (const auto* child = dynamic_cast<TMainChild*>(vcl::ActiveMDIChildForm(MdiArea));
        child != nullptr && child->SubWindow().isMaximized())
        maximizedStatus = child->LabStat->Text().toStdString();
    const auto shown = statusMessages_.Decide(text, kind, hold, ms, maximizedStatus);
    if (!shown) return;
    // The rules may answer with another kind than the one asked for, so the label follows the
    // answer: 1 is the left text, anything else the right.
    vcl::TLabel& label = shown->Kind == 1 ? LabInfo1 : LabInfo2;
    label.SetText(QString::fromStdString(shown->Text));
    // Painted at once, because messages also come during long work, when the event loop would not
    // get to a queued repaint.
    label.repaint();
}

bool TMainForm::StatusPanelTooNarrow() const
{
    // With the right text at x = 330 the limit is 1.42 * 330 = 468.6, rounded to 469: a panel 468
    // wide is too narrow, one of 469 is not.
    return StatPanel.width() < std::lrint(1.42 * LabInfo2.x());
}

void TMainForm::GetMDIClientSize(int32_t& width, int32_t& height) const
{
    // The viewport is measured and not the whole area, so visible scroll bars are already taken
    // off.
    width = MdiArea.viewport()->width();
    height = MdiArea.viewport()->height();
}

bool TMainForm::ActiveChildMaximized() const
{
    const vcl::TMDIChildForm* active = vcl::ActiveMDIChildForm(MdiArea);
    return active != nullptr && active->SubWindow().isMaximized();
}

void TMainForm::BeginMDIUpdate()
{
    // Calls nest, and only the outermost pair touches the area. With two begins the count goes 0,
    // 1, 2; the first end brings it to 1 and changes nothing, the second to 0, which turns updates
    // on and repaints.
    if (mdiUpdates_++ == 0) MdiArea.setUpdatesEnabled(false);
}

void TMainForm::EndMDIUpdate()
{
    // An end without a begin is ignored, so the count cannot drop below zero.
    if (mdiUpdates_ == 0 || --mdiUpdates_ > 0) return;
    MdiArea.setUpdatesEnabled(true);
    MdiArea.update();
}

IMainChild* TMainForm::ActiveMDIChild() const
{
    // Null when no child is active or when the active one is not an image window; callers have to
    // check.
    return dynamic_cast<TMainChild*>(vcl::ActiveMDIChildForm(MdiArea));
}

int32_t TMainForm::MDIChildCount() const
{
    return static_cast<int32_t>(vcl::MDIChildForms(MdiArea).size());
}

IMainChild* TMainForm::MDIChild(int32_t index) const
{
    const std::vector<vcl::TMDIChildForm*> children = vcl::MDIChildForms(MdiArea);
    if (index < 0 || index >= static_cast<int32_t>(children.size())) return nullptr;
    // The index runs against the order of the list: of three children, index 0 is the last in the
    // list and index 2 the first. A child that is not an image window gives null, although
    // MDIChildCount counts it.
    return dynamic_cast<TMainChild*>(children[children.size() - 1 - static_cast<size_t>(index)]);
}

// The main window becomes the active window (a tool window that hid itself
// with the keys leaves them with nobody otherwise) and, as a frame of image
// windows does, passes them on to its active image window: kept by the main
// window itself, Esc and the image's other keys would reach nobody until
// the user clicked the image.
void TMainForm::SafeSetFocus()
{
    if (!isVisible()) return;
    if (!isActiveWindow()) activateWindow();
    if (QMdiSubWindow* child = MdiArea.activeSubWindow(); child != nullptr && child->widget() != nullptr)
        child->widget()->setFocus();
    else
        setFocus();
}

TRect TMainForm::Bounds() const
{
    return vcl::WindowRect(frameGeometry());
}

bool TMainForm::HasFocus() const
{
    // True also when a control or image window inside the frame holds the keyboard, since the
    // question is about the whole window.
    return isActiveWindow();
}

void TMainForm::EnableLostFocusTimer()
{
    TimerLostFocus.SetEnabled(true);
}

// The atlas, script and camera windows are the program's only top-level
// windows besides this one that ask for the focus back; a minimised one
// leaves the keyboard with nobody until the image window takes it.
void TMainForm::TimerLostFocusEvent()
{
    // Switched off first, so that each request gives a single check, whichever way the method
    // returns.
    TimerLostFocus.SetEnabled(false);
    if (!isVisible()) return;
    const QWidget* active = QApplication::activeWindow();
    // Nothing is done while another window is really in use; only a minimised active window makes
    // the image window take the keys.
    if (active == nullptr || active == this || !active->isMinimized()) return;
    if (QMdiSubWindow* child = MdiArea.activeSubWindow(); child != nullptr && child->widget() != nullptr)
        child->widget()->setFocus();
}

void TMainForm::SetMenuBarEnabled(bool enabled)
{
    if (QMenuBar* bar = MainMenu1.Bar()) bar->setEnabled(enabled);
}

bool TMainForm::MenuBarEnabled() const
{
    const QMenuBar* bar = MainMenu1.Bar();
    // Without a menu bar the answer is true, so a missing bar does not look like a locked one.
    return bar == nullptr || bar->isEnabled();
}

} // namespace ov
