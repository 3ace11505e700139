/*
 * Connects an autoguide engine to a window with an image panel and four pages: guiding, options,
 * dark frame and stats. FormCreate lays out the controls, registers the engine as the autoguider
 * other windows reach, and hands it callbacks for the timer, deferred messages, telescope, log,
 * frames and errors. Button handlers pass orders to the engine; its results come back through
 * those callbacks and are drawn by the Show methods. Settings travel between the controls and
 * GlobalOptions, and loading_ keeps changes made by the program from being taken for the user's.
 * Frames are drawn into frameBitmap_ first, and the panel's paint handler shows that bitmap.
 */
#include "devicewindows/fGUIAutoguide.h"

#include "devicewindows/GUIFormOptGuide.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUITelescope.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "base/Colors.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/GuideTexts.h"
#include "documents/DocumentResolution.h"
#include "documents/drawing/TImg32.h"
#include "documents/uAstroDoc.h"
#include "documents/view/Dragger.h"
#include "documents/view/ZoomTable.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "tools/DialogControls.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/BitmapDraw.h"
#include "vcl/Format.h"
#include "vcl/KeyCodes.h"
#include "vcl/KeyState.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"
#include "vcl/Rounding.h"
#include "vcl/TCanvas.h"
#include "vcl/UiServices.h"

#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>

namespace ov {

namespace {

constexpr int32_t kAutoguideHelpContext = 1106;
// Height of one layout row in pixels. Controls placed without PlaceGuideRow use 8 + row * 26 to
// stay on the same grid, so the exposure gauge on row 7 starts at 8 + 182 = 190.
constexpr int32_t kAutoguideRow = 26;
constexpr int32_t kAutoguidePageWidth = 300;
// The reference marks: blue once after a dither, else green; the stars by
// their PSNR.
constexpr uint32_t kReferenceColor = 0x00FF00;
// These colours are written 0xRRGGBB, the form SetBitmapColor gets. Canvas font colours need
// SwapRB first, as in ShowFrame.
constexpr uint32_t kDitherColor = 0x4080FF;
constexpr uint32_t kWeakStarColor = 0xFF4500;
constexpr uint32_t kFairStarColor = 0xFFFF00;
constexpr uint32_t kGoodStarColor = 0x87CEFA;
constexpr uint32_t kExcludedColor = 0xFFA500;

// Set in FormCreate and cleared in FormDestroy. The installed callbacks reach the window through
// it, so they have to expect null.
TFormGUIAutoguide* gAutoguideWindow = nullptr;

// Reads the engine's text as UTF-8, which is how fromStdString takes a std::string.
QString GuideText(const std::string& text)
{
    return QString::fromStdString(text);
}

void PlaceGuideRow(QWidget& widget, int32_t left, int32_t row, int32_t width)
{
    PlaceRowControl(widget, left, row, kAutoguideRow, width);
}

// A cross of arms from A to 2A pixels round (X, Y) of a bitmap whose rows
// count from the bottom.
void DrawCrossArms(vcl::TBitmap& bitmap, int32_t x, int32_t y, int32_t a, uint32_t color)
{
    // Starting at distance a rather than 0 leaves the middle open, so the star under the mark
    // stays visible. With a = 5 each arm covers the pixels 5 to 10 away from the centre.
    for (int32_t d = a; d <= 2 * a; ++d) {
        for (const auto& [px, py] : {std::pair{x + d, y}, {x - d, y}, {x, y + d}, {x, y - d}}) {
            // A mark near the border is clipped pixel by pixel, so a star at the edge still shows
            // the part of its cross that fits.
            if (px < 0 || py < 0 || px >= bitmap.Width() || py >= bitmap.Height()) continue;
            // Star coordinates count rows from the bottom and the bitmap from the top: in a bitmap
            // 600 high, y = 0 lands in row 599.
            vcl::SetBitmapColor(bitmap, px, bitmap.Height() - 1 - py, color);
        }
    }
}

// Two crossing diagonals of 2a + 1 pixels each, drawn through the centre. With a = 8 the mark
// spans 17 x 17 pixels, clipped and flipped as in DrawCrossArms.
void DrawDiagonalCross(vcl::TBitmap& bitmap, int32_t x, int32_t y, int32_t a, uint32_t color)
{
    for (int32_t d = -a; d <= a; ++d) {
        for (const auto& [px, py] : {std::pair{x + d, y + d}, {x + d, y - d}}) {
            if (px < 0 || py < 0 || px >= bitmap.Width() || py >= bitmap.Height()) continue;
            vcl::SetBitmapColor(bitmap, px, bitmap.Height() - 1 - py, color);
        }
    }
}

// The outline of a square 13 pixels wide, from -6 to +6 round the star. The four points of each
// step are one pixel on each side, so one loop draws the whole frame.
void DrawStarBox(vcl::TBitmap& bitmap, int32_t x, int32_t y, uint32_t color)
{
    constexpr int32_t r = 6;
    for (int32_t d = -r; d <= r; ++d) {
        for (const auto& [px, py] :
             {std::pair{x + d, y - r}, {x + d, y + r}, {x - r, y + d}, {x + r, y + d}}) {
            if (px < 0 || py < 0 || px >= bitmap.Width() || py >= bitmap.Height()) continue;
            vcl::SetBitmapColor(bitmap, px, bitmap.Height() - 1 - py, color);
        }
    }
}

// The camera window's cameras, when it has them.
void TakeCameras(TAutoguideEngine& engine)
{
    // The engine gets the addresses of cameras that belong to the camera window. This is repeated
    // on show and before guiding, calibrating or taking darks, so a camera window opened in the
    // meantime is picked up.
    if (TFormGUIMain* camera = FormGUIMainWindow()) {
        engine.MainCamera = &camera->MainCamera();
        engine.GuideCamera = &camera->GuideCamera();
    }
}

} // namespace

TFormGUIAutoguide* FormGUIAutoguideWindow()
{
    return gAutoguideWindow;
}

void InstallFormGUIAutoguide()
{
    // The first function makes the window but returns its engine, since the engine is what
    // implements the interface. The second one is handed that interface and therefore finds the
    // window again through the global pointer.
    ToolWindowMaker<IFormGUIAutoguide>() = {[]() -> IFormGUIAutoguide* {
                                                auto* form = vcl::CreateForm<TFormGUIAutoguide>();
                                                return &form->Engine();
                                            },
                                            [](IFormGUIAutoguide&) {
                                                TFormGUIAutoguide* form = FormGUIAutoguideWindow();
                                                if (form) form->ShowRestored();
                                            }};
    // "Calibrate Bumps" of the telescope window: the autoguider calibrates
    // when it is the guide window shown.
    TFormGUITelescope::CalibrateBumpsSlot() = [] {
        TFormGUIAutoguide* form = FormGUIAutoguideWindow();
        // The request is dropped unless the autoguide window is open and the other guide window is
        // not, so that two guiders do not both answer one click.
        if (!form || !AutoguideWindowOpen() || GuideWindowOpen()) return;
        TAutoguideEngine& engine = form->Engine();
        if (engine.State != IFormGUIAutoguide::RunStopped) return;
        TakeCameras(engine);
        engine.Calibrate(false);
    };
}

TFormGUIAutoguide::TFormGUIAutoguide(QWidget* parent) : TForm(parent), engine_(platform::Clock())
{
    vcl::TForm::SetCaption("FullFrame autoguide");
}

TFormGUIAutoguide::~TFormGUIAutoguide() = default;

// Sets captions, limits and positions, and connects no handlers. FormCreate calls it first, so the
// number fields have their limits before LoadSettings puts values into them.
void TFormGUIAutoguide::BuildLayout()
{
    Splitter.addWidget(&ImPanel);
    Splitter.addWidget(&PageControl);
    Splitter.setGeometry(4, 4, 900, 560);
    PageControl.addTab(&TSGuide, "Guide");
    PageControl.addTab(&TSOptions, "Options");
    PageControl.addTab(&TSDark, "Dark frame");
    PageControl.addTab(&TSStats, "Stats");
    PageControl.setMinimumWidth(kAutoguidePageWidth);
    LabStatus.setGeometry(8, 568, 880, 20);
    LabStatus.SetText("Ready");

    // --- Guide ---
    const std::pair<vcl::TButton*, const char*> buttons[] = {{&ButStart, "Start Guide"},
                                                             {&ButStop, "Stop"},
                                                             {&ButTest, "Test exposure"},
                                                             {&ButClose, "Close"},
                                                             {&ButHelp, "Help"}};
    int32_t row = 0;
    for (const auto& [button, caption] : buttons) {
        button->SetText(caption);
        PlaceGuideRow(*button, 8, row++, 120);
    }
    LabExpo.SetText("Exposure (s)");
    PlaceGuideRow(LabExpo, 140, 0, 100);
    const std::tuple<vcl::TLabel*, TNumEdit*, const char*> expos[] = {{&LabExpoInit, &EdExpo, "Initial"},
                                                                      {&LabExpoMin, &EdExpoMin, "Min"},
                                                                      {&LabExpoMax, &EdExpoMax, "Max"}};
    // Row 0 of this column holds the "Exposure (s)" heading. The three fields take rows 1 to 3 and
    // the binning list follows on row 4; a further field here would collide with it.
    row = 1;
    for (const auto& [label, edit, caption] : expos) {
        label->SetText(caption);
        PlaceGuideRow(*label, 140, row, 50);
        SetUpNumEdit(*edit, 0.0, 20.0, 0.1, 0.0, false, 1);
        PlaceGuideRow(*edit, 190, row++, 70);
    }
    PlaceGuideRow(CBBinning, 140, 4, 120);
    CBBinSoft.SetText("Software 2 x 2");
    PlaceGuideRow(CBBinSoft, 8, 5, 140);
    CBSaveImages.SetText("Save images");
    PlaceGuideRow(CBSaveImages, 150, 5, 120);
    PanSave.setGeometry(8, 8 + 6 * kAutoguideRow, kAutoguidePageWidth - 16, kAutoguideRow);
    EdSaveFolder.setGeometry(0, 0, 150, kAutoguideRow - 4);
    ButSaveBrowse.SetText("...");
    ButSaveBrowse.setGeometry(154, 0, 24, kAutoguideRow - 4);
    ButSaveOK.SetText("OK");
    ButSaveOK.setGeometry(182, 0, 40, kAutoguideRow - 4);
    ButSaveCancel.SetText("Cancel");
    ButSaveCancel.setGeometry(226, 0, 50, kAutoguideRow - 4);
    PanSave.hide();
    GaugeExpo.setGeometry(8, 8 + 7 * kAutoguideRow, kAutoguidePageWidth - 16, 14);
    // The engine's gauge values are shown on a scale up to 1000, so 500 is half way. GaugeDark
    // uses the same scale.
    GaugeExpo.SetMaxValue(1000);
    PlaceGuideRow(LabRA, 8, 8, 90);
    PlaceGuideRow(LabDE, 8, 9, 90);
    PlaceGuideRow(LabAvg, 8, 10, 150);
    TargetBox.setGeometry(200, 8 + 8 * kAutoguideRow, TAutoguideEngine::kTargetSize,
                          TAutoguideEngine::kTargetSize);
    MemoLog.setReadOnly(true);
    MemoLog.setGeometry(8, 8 + 11 * kAutoguideRow, kAutoguidePageWidth - 16, 8 * kAutoguideRow);

    // --- Options ---
    MemoSettings.setReadOnly(true);
    MemoSettings.setGeometry(8, 8, kAutoguidePageWidth - 16, 6 * kAutoguideRow);
    CBFlipX.SetText("Flip image X");
    PlaceGuideRow(CBFlipX, 8, 6, 120);
    CBFlipY.SetText("Flip image Y");
    PlaceGuideRow(CBFlipY, 140, 6, 120);
    ButAOCenter.SetText("AO Center");
    PlaceGuideRow(ButAOCenter, 8, 7, 100);
    CBSlit.SetText("Guide on slit");
    PlaceGuideRow(CBSlit, 140, 7, 120);
    ButConfigure.SetText("Configure ...");
    PlaceGuideRow(ButConfigure, 8, 15, 120);
    GBPSNR.SetText("Stars PSNR");
    GBPSNR.setGeometry(8, 8 + 8 * kAutoguideRow, kAutoguidePageWidth - 16, 3 * kAutoguideRow + 8);
    const std::tuple<vcl::TLabel*, TNumEdit*, const char*, double, double> psnr[] = {
        {&LabSNMin, &EdSNMin, "Minimum", 32.0, 50.0},
        {&LabSNOpt, &EdSNOpt, "Optimal", 32.0, 50.0},
        {&LabSNMax, &EdSNMax, "Maximum", 35.0, 60.0}};
    // Here row counts columns: the three label and field pairs stand side by side at x = 8, 98 and
    // 188.
    row = 0;
    for (const auto& [label, edit, caption, lo, hi] : psnr) {
        label->SetText(caption);
        label->setGeometry(8 + row * 90, 18, 80, 20);
        SetUpNumEdit(*edit, lo, hi, 1.0, 0.0, false, 0);
        edit->setGeometry(8 + row * 90, 40, 60, 22);
        ++row;
    }
    ButSNDefault.SetText("Default values");
    ButSNDefault.setGeometry(8, 66, 120, 22);
    PanSlit.setGeometry(8, 8 + 12 * kAutoguideRow, kAutoguidePageWidth - 16, 3 * kAutoguideRow);
    const std::pair<vcl::TButton*, const char*> slit[] = {
        {&ButSlitLeft, "<"}, {&ButSlitRight, ">"}, {&ButSlitUp, "^"}, {&ButSlitDown, "v"}};
    row = 0;
    for (const auto& [button, caption] : slit) {
        button->SetText(caption);
        button->setGeometry(row++ * 34, 0, 30, 22);
    }
    LabSlitX.setGeometry(140, 0, 60, 22);
    LabSlitY.setGeometry(204, 0, 60, 22);
    PanSlit.hide();

    // The action is kept because ImPanelRightClick shows or hides it each time the menu opens.
    MenuExclude = ImageMenu.addAction("Exclude this star", [this] { ExcludeStarClick(); });
    // The percentage is captured by value, since the click comes long after the loop variable is
    // gone.
    for (const int32_t percent : {800, 400, 200, 100, 66, 50, 33})
        ImageMenu.addAction(QString("Zoom %1%").arg(percent), [this, percent] { ZoomPercentClick(percent); });

    // --- Dark frame ---
    CBDarkMemory.SetText("From Memory");
    PlaceGuideRow(CBDarkMemory, 8, 0, 120);
    CBDarkDisk.SetText("From Disk");
    PlaceGuideRow(CBDarkDisk, 140, 0, 120);
    PlaceGuideRow(EdDarkFile, 8, 1, 220);
    ButDarkBrowse.SetText("...");
    PlaceGuideRow(ButDarkBrowse, 232, 1, 30);
    ButSelectImage.SetText("Select image ...");
    PlaceGuideRow(ButSelectImage, 8, 2, 140);
    ButShowDark.SetText("Show current dark frame");
    PlaceGuideRow(ButShowDark, 8, 3, 180);
    CBHotPixels.SetText("Hot pixels");
    PlaceGuideRow(CBHotPixels, 8, 4, 100);
    SetUpNumEdit(EdHotPixels, 0.0, 100.0, 1.0, 0.0, false, 0);
    PlaceGuideRow(EdHotPixels, 120, 4, 60);
    RGUsage.SetText("Usage");
    // The position in this list is what is stored as DarkMethodIndex. Reordering the items or
    // inserting one would change the meaning of settings already saved.
    for (const char* item : {"Scaled dark frame", "Constant dark frame", "Defect map", "Disabled"})
        RGUsage.AddItem(item);
    RGUsage.setGeometry(8, 8 + 5 * kAutoguideRow, 200, 4 * kAutoguideRow + 8);

    // The calibration beside the error labels; the master dark below the
    // dark frame's usage.
    ButCalibration.SetText("Calibration");
    // Fits in the gap on row 8 between the error label, which ends at 98, and the target picture,
    // which starts at 200: the button covers 100 to 195.
    PlaceGuideRow(ButCalibration, 100, 8, 95);
    ButDarkCreate.SetText("Create");
    PlaceGuideRow(ButDarkCreate, 8, 10, 80);
    LabDarkExpo.SetText("Exposure");
    PlaceGuideRow(LabDarkExpo, 96, 10, 60);
    SetUpNumEdit(EdDarkExpo, 0.0, 20.0, 0.1, 0.0, false, 1);
    PlaceGuideRow(EdDarkExpo, 156, 10, 60);
    LabDarkCount.SetText("N#");
    PlaceGuideRow(LabDarkCount, 222, 10, 24);
    SetUpNumEdit(EdDarkCount, 1.0, 30.0, 1.0, 0.0, false, 0);
    PlaceGuideRow(EdDarkCount, 246, 10, 46);
    GaugeDark.setGeometry(8, 8 + 11 * kAutoguideRow, kAutoguidePageWidth - 16, 14);
    GaugeDark.SetMaxValue(1000);

    resize(908, 592);
}

// The order matters: the controls get their layout, then the engine its callbacks, then the
// controls their handlers, and only then are the settings loaded and the engine prepared. What
// Prepare reports can thus already be shown.
void TFormGUIAutoguide::FormCreate()
{
    BuildLayout();
    gAutoguideWindow = this;
    SetFormGUIAutoguide(&engine_);
    TimerExpo.SetInterval(TAutoguideEngine::kTimerMs);
    // The timer stays off until the engine asks for it through OnTimer.
    TimerExpo.SetEnabled(false);
    TimerExpo.OnTimer = [this](vcl::TComponent*) { TimerExpoTimer(); };

    // The telescope window is looked up on every call instead of being remembered, so opening or
    // closing it between calls needs no notice to the engine. Without the window the result is
    // null, which the button handlers check.
    engine_.Telescope = [] {
        auto* window = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
        return window ? &window->Engine() : nullptr;
    };
    // While the engine calls this, clicks and timers are handled in the middle of its work. That
    // is why the start, calibration and dark handlers first check that the engine is stopped.
    engine_.ProcessMessages = [] { QCoreApplication::processEvents(); };
    engine_.OnCloseRequest = [this] { Close(); };
    engine_.ClearGuideChipPending = [] {
        IFormGUIMain* camera = FormGUIMain();
        return camera && camera->ClearGuideChipPending();
    };
    engine_.ClearGuideChip = [] {
        if (IFormGUIMain* camera = FormGUIMain()) camera->ClearGuideChip();
    };
    // Posts are gathered: however many arrive before the event loop turns, one pass of
    // RunPostedMessages is scheduled. The flag is cleared before that pass, so a message posted
    // during it schedules another one. Giving this as the context drops the call if the window is
    // destroyed first.
    engine_.OnPost = [this] {
        if (postPending_) return;
        postPending_ = true;
        QTimer::singleShot(0, this, [this] {
            postPending_ = false;
            engine_.RunPostedMessages();
        });
    };
    engine_.OnTimer = [this](bool on) { TimerExpo.SetEnabled(on); };
    engine_.OnLog = [this] { ShowLog(); };
    engine_.OnFrame = [this] { ShowFrame(); };
    engine_.OnErrors = [this](double ra, double dec, bool lost) { ShowErrors(ra, dec, lost); };
    // A blank arrow keeps the last direction for ShowFrame to draw. An empty status clears the
    // label only when it still shows a pulse, so that a zoom text or log line written since then
    // is left standing.
    engine_.OnPulse = [this](const std::string& status, char arrow) {
        if (arrow != ' ') arrow_ = arrow;
        if (!status.empty())
            LabStatus.SetText(GuideText(status));
        else if (LabStatus.Text().startsWith("Pulse"))
            LabStatus.SetText("");
    };
    engine_.OnGauge = [this](int32_t value) { GaugeExpo.SetProgress(value); };
    engine_.OnAverages = [this](const std::string& text) {
        LabAvg.SetText(GuideText(text));
        // A frame was recorded.
        if (PageControl.currentWidget() == &TSStats) TSStats.Redraw();
    };
    // The engine sees a blank frame requested while Ctrl and Shift are held down together.
    engine_.BlankFrameHeld = [] { return vcl::CtrlPressed() && vcl::ShiftPressed(); };
    // The receiver captures this, so its number is kept and FormDestroy must remove it; a message
    // arriving later would otherwise call into a destroyed window.
    genericReceiver_ = platform::AddMessageAnswerer("OV_GENERIC", [this](int32_t wParam, int32_t lParam) {
        return engine_.GenericMessage(wParam, lParam);
    });

    // Painting uses the finished bitmap alone. ShowFrame fills it and asks for the repaint, so
    // scrolling or uncovering the panel does not render the frame again.
    ImPanel.OnPBoxPaint = [this](vcl::TComponent*) { ImPanel.PaintBitmap(frameBitmap_, nullptr, 0); };
    ButStart.OnClick = [this](vcl::TComponent*) { ButStartClick(); };
    ButStop.OnClick = [this](vcl::TComponent*) { ButStopClick(); };
    ButTest.OnClick = [this](vcl::TComponent*) { ButTestClick(); };
    ButClose.OnClick = [this](vcl::TComponent*) { Close(); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ButHelpClick(); };
    for (TNumEdit* edit : {&EdExpo, &EdExpoMin, &EdExpoMax, &EdSNMin, &EdSNOpt, &EdSNMax})
        edit->OnChange = [this](vcl::TComponent*) { EdExpoChange(); };
    // The engine gets the new binning at once, whereas EdExpoChange stores it in the options only
    // if Storing allows it. The software binning box below works the same way.
    CBBinning.OnChange = [this](vcl::TComponent*) {
        engine_.BinningIndex = CBBinning.ItemIndex();
        EdExpoChange();
    };
    CBBinSoft.OnClick = [this](vcl::TComponent*) {
        engine_.SoftBinning = CBBinSoft.Checked();
        EdExpoChange();
    };
    CBSaveImages.OnClick = [this](vcl::TComponent*) { CBSaveImagesClick(); };
    ButSaveOK.OnClick = [this](vcl::TComponent*) { ButSaveOKClick(); };
    ButSaveCancel.OnClick = [this](vcl::TComponent*) { ButSaveCancelClick(); };
    ButSaveBrowse.OnClick = [this](vcl::TComponent*) { ButSaveBrowseClick(); };
    CBFlipX.OnClick = [this](vcl::TComponent*) { CBFlipClick(); };
    CBFlipY.OnClick = [this](vcl::TComponent*) { CBFlipClick(); };
    ButAOCenter.OnClick = [this](vcl::TComponent*) { ButAOCenterClick(); };
    ButConfigure.OnClick = [this](vcl::TComponent*) { ButConfigureClick(); };
    // The stats page borrows the history the engine owns, so both look at the same entries and a
    // Redraw is enough to show new ones.
    TSStats.History = engine_.History.get();
    TSStats.ZoomNeedsEntries = true;
    TSStats.OnClear = [this] { engine_.ClearGraph(); };
    engine_.OnGraphCleared = [this] { TSStats.Redraw(); };
    TSStats.OnCopied = [this] { engine_.AddLog("Copied to Clipboard"); };
    TSStats.OnDeadBandChanged = [this] { ShowSettingsSummary(); };
    CBSlit.OnClick = [this](vcl::TComponent*) { CBSlitClick(); };
    ButSNDefault.OnClick = [this](vcl::TComponent*) { ButSNDefaultClick(); };
    ButSlitLeft.OnClick = [this](vcl::TComponent*) { SlitMove(-1.0, 0.0); };
    ButSlitRight.OnClick = [this](vcl::TComponent*) { SlitMove(1.0, 0.0); };
    ButSlitUp.OnClick = [this](vcl::TComponent*) { SlitMove(0.0, 1.0); };
    ButSlitDown.OnClick = [this](vcl::TComponent*) { SlitMove(0.0, -1.0); };
    // Pan and zoom by dragging; a right click that panned nothing opens the
    // image menu.
    ImPanel.OnPBoxMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                     int32_t y) { DragController().BeginDrag(button, &ImPanel, x, y); };
    ImPanel.OnPBoxMouseMove = [](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t y) {
        DragController().DragMove(x, y);
    };
    ImPanel.OnPBoxMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                   int32_t y) {
        // Whether this click may open the menu is asked after the drag has ended but before Cancel
        // resets the controller. The menu opens last, when no drag is active any more.
        DragController().EndDrag(button, x, y, true);
        const bool menu = DragController().PanFinished(button);
        DragController().Cancel();
        if (menu) ImPanelRightClick(x, y);
    };
    // The two labels have no click handler here, so eventFilter watches their mouse presses.
    LabExpoMin.installEventFilter(this);
    LabExpoMax.installEventFilter(this);
    // Lets the form see keys before the focused control does, which FormKeyDown relies on for
    // stretch and zoom.
    KeyPreview = true;
    // The two boxes act as a pair of radio buttons. Each passes on whether the disk is now chosen,
    // so unticking "From Memory" selects the disk and unticking "From Disk" selects memory.
    CBDarkMemory.OnClick = [this](vcl::TComponent*) { DarkSourceClick(!CBDarkMemory.Checked()); };
    CBDarkDisk.OnClick = [this](vcl::TComponent*) { DarkSourceClick(CBDarkDisk.Checked()); };
    ButDarkBrowse.OnClick = [this](vcl::TComponent*) { ButDarkBrowseClick(); };
    ButSelectImage.OnClick = [this](vcl::TComponent*) { ButSelectImageClick(); };
    ButShowDark.OnClick = [this](vcl::TComponent*) { ButShowDarkClick(); };
    CBHotPixels.OnClick = [this](vcl::TComponent*) { DarkSettingsChange(); };
    EdHotPixels.OnChange = [this](vcl::TComponent*) { DarkSettingsChange(); };
    EdDarkFile.OnChange = [this](vcl::TComponent*) { DarkSettingsChange(); };
    ButCalibration.OnClick = [this](vcl::TComponent*) { ButCalibrationClick(); };
    ButDarkCreate.OnClick = [this](vcl::TComponent*) { ButDarkCreateClick(); };
    EdDarkExpo.OnChange = [this](vcl::TComponent*) { DarkSettingsChange(); };
    EdDarkCount.OnChange = [this](vcl::TComponent*) { DarkSettingsChange(); };
    engine_.OnCalibrationEnd = [this](bool automatic) { CalibrationEnded(automatic); };
    engine_.OnDarkGauge = [this](int32_t value) { GaugeDark.SetProgress(value); };
    engine_.OnAdaptiveFactors = [this](const std::string& text) { ButCalibration.SetText(GuideText(text)); };
    for (QRadioButton* button : RGUsage.findChildren<QRadioButton*>())
        QObject::connect(button, &QRadioButton::toggled, this, [this](bool on) {
            // A change of choice toggles two buttons, one off and one on. Acting on the one
            // switched on stores the setting once, after the new choice is in place.
            if (on) DarkSettingsChange();
        });

    LoadSettings();
    ImPanel.SetZoom(GlobalOptions.GuideFF.Zoom);
    engine_.Prepare();
    ShowSlitOffsets();
    // Draws the target with a centred point, so the picture is there before the first measurement.
    ShowErrors(0.0, 0.0, false);
    PrepareLook();
}

void TFormGUIAutoguide::FormShow()
{
    engine_.FormShow();
    ShowSettingsSummary();
    TakeCameras(engine_);
    // The camera window may have handed its binnings to the engine.
    CopyBinnings(engine_.Binnings, engine_.BinningIndex);
    if (ImPanel.GetZoom() != 0) LabStatus.SetText(QString("Zoom = %1 %").arg(ImPanel.GetZoomPercent()));
}

void TFormGUIAutoguide::FormClose(vcl::TCloseAction& action)
{
    (void)action;
    // The timer is stopped before the engine is told to close, so no tick comes between the two.
    TimerExpo.SetEnabled(false);
    engine_.FormClose();
    // The stored zoom index is limited to -5 to 0: an index of 2 is saved as 0, and one of -7 as
    // -5.
    GlobalOptions.GuideFF.Zoom = std::clamp(ImPanel.GetZoom(), -5, 0);
}

void TFormGUIAutoguide::FormDestroy()
{
    platform::RemoveMessageReceiver(genericReceiver_);
    // The registration is withdrawn only if it still names this engine. If another one has been
    // registered since, it stays; the window pointer is treated likewise.
    if (FormGUIAutoguide() == &engine_) SetFormGUIAutoguide(nullptr);
    if (gAutoguideWindow == this) gAutoguideWindow = nullptr;
}

void TFormGUIAutoguide::CopyBinnings(const std::vector<std::string>& names, int32_t index)
{
    // The engine takes the list first because the index shown below is read back from it, not from
    // the argument. FormShow passes the engine's own list, so names may refer to engine_.Binnings
    // itself.
    engine_.CopyBinnings(names, index);
    const bool was = loading_;
    loading_ = true;
    CBBinning.clear();
    for (const std::string& name : names)
        CBBinning.AddItem(GuideText(name));
    CBBinning.SetItemIndex(engine_.BinningIndex);
    // Puts back the former value instead of false, so that a call made during loading does not end
    // the loading early.
    loading_ = was;
}

// --- Settings ---

bool TFormGUIAutoguide::Storing() const
{
    // A control's change counts as the user's when the window is visible and no code is filling
    // the controls. The change handlers test this before writing to GlobalOptions; without it,
    // loading the first field would write the still unfilled others back over the saved settings.
    return isVisible() && !loading_;
}

void TFormGUIAutoguide::LoadSettings()
{
    loading_ = true;
    const TGuideFFOptions& ff = GlobalOptions.GuideFF;
    const TGuideOptions& guide = GlobalOptions.Guide;
    EdExpo.SetValue(ff.ExpoInit);
    EdExpoMin.SetValue(ff.ExpoMin);
    EdExpoMax.SetValue(ff.ExpoMax);
    EdSNMin.SetValue(ff.PSNRMin);
    EdSNOpt.SetValue(ff.PSNROpt);
    EdSNMax.SetValue(ff.PSNRMax);
    CBBinSoft.SetChecked(ff.ExtraBinning);
    engine_.SoftBinning = ff.ExtraBinning;
    // The saved binning goes to the engine and not to the list, which has no entries yet.
    // CopyBinnings selects it once the names are known.
    engine_.BinningIndex = ff.BinningIndex;
    CBFlipX.SetChecked(guide.FlipH);
    CBFlipY.SetChecked(guide.FlipV);
    CBSlit.SetChecked(ff.SlitMode);
    PanSlit.setVisible(ff.SlitMode);
    EdSaveFolder.SetText(GuideText(guide.SaveFolder));
    CBDarkMemory.SetChecked(ff.DarkInMemory);
    CBDarkDisk.SetChecked(!ff.DarkInMemory);
    EdDarkFile.SetText(GuideText(ff.DarkFilename));
    CBHotPixels.SetChecked(ff.DarkHotPixelsEnabled);
    EdHotPixels.SetValue(ff.DarkHotPixelsValue);
    RGUsage.SetItemIndex(ff.DarkMethodIndex);
    EdDarkExpo.SetValue(ff.DarkExpo);
    EdDarkCount.SetValue(ff.DarkCount);
    UpdateDarkButtons();
    loading_ = false;
}

// One handler serves all exposure, PSNR and binning controls and stores the whole group each time,
// so it does not matter which of them changed.
void TFormGUIAutoguide::EdExpoChange()
{
    if (!Storing()) return;
    TGuideFFOptions& ff = GlobalOptions.GuideFF;
    ff.ExpoInit = EdExpo.GetValue();
    ff.ExpoMin = EdExpoMin.GetValue();
    ff.ExpoMax = EdExpoMax.GetValue();
    ff.PSNRMin = EdSNMin.GetValue();
    ff.PSNROpt = EdSNOpt.GetValue();
    ff.PSNRMax = EdSNMax.GetValue();
    ff.ExtraBinning = CBBinSoft.Checked();
    // An empty list reports no selection as a negative index; the saved binning is then kept.
    if (CBBinning.ItemIndex() >= 0) ff.BinningIndex = CBBinning.ItemIndex();
}

void TFormGUIAutoguide::DarkSettingsChange()
{
    if (!Storing()) return;
    TGuideFFOptions& ff = GlobalOptions.GuideFF;
    ff.DarkInMemory = CBDarkMemory.Checked();
    ff.DarkFilename = EdDarkFile.Text().toStdString();
    ff.DarkHotPixelsEnabled = CBHotPixels.Checked();
    ff.DarkHotPixelsValue = EdHotPixels.GetValue();
    // Without a selected item the index is -1, which is stored as 0, the first usage in the list.
    ff.DarkMethodIndex = std::max(RGUsage.ItemIndex(), 0);
    ff.DarkExpo = EdDarkExpo.GetValue();
    ff.DarkCount = RoundClamped(EdDarkCount.GetValue());
    UpdateDarkButtons();
}

// Has to follow whatever may change the dark source or give the engine a dark: browsing needs the
// disk source, and showing needs a dark that is present.
void TFormGUIAutoguide::UpdateDarkButtons()
{
    ButDarkBrowse.setEnabled(CBDarkDisk.Checked());
    ButShowDark.setEnabled(engine_.HasDark());
}

// --- Guide page ---

void TFormGUIAutoguide::ButStartClick()
{
    if (engine_.State != IFormGUIAutoguide::RunStopped) return;
    // The callback itself may be unset, and calling an empty std::function throws, so it is tested
    // before the telescope it returns.
    TTelescopeControl* scope = engine_.Telescope ? engine_.Telescope() : nullptr;
    if (!scope || !scope->IsConnected()) {
        vcl::ShowInfoBox("Telescope", "Telescope is not connected");
        return;
    }
    TakeCameras(engine_);
    engine_.StartGuide();
}

void TFormGUIAutoguide::ButCalibrationClick()
{
    if (engine_.State != IFormGUIAutoguide::RunStopped) return;
    TTelescopeControl* scope = engine_.Telescope ? engine_.Telescope() : nullptr;
    if (!scope || !scope->IsConnected()) {
        vcl::ShowInfoBox("Telescope", "Telescope is not connected");
        return;
    }
    TakeCameras(engine_);
    engine_.Calibrate(false);
}

// The engine calls this when a calibration ends. The summary is rebuilt first because it is made
// from the guide options, and a calibration run for the bumps then brings up the bump options of
// the telescope window.
void TFormGUIAutoguide::CalibrationEnded(bool automatic)
{
    ShowSettingsSummary();
    auto* telescope = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
    if (telescope && telescope->Engine().BumpCalibrating) telescope->ShowBumpOptions();
    // Asked for by a script, the calibration does not go on to guide. A
    // window closed during it has told the script already.
    if (automatic && isVisible()) Close();
}

void TFormGUIAutoguide::ButStopClick()
{
    engine_.Stop();
}

void TFormGUIAutoguide::ButTestClick()
{
    engine_.TestExposure();
}

void TFormGUIAutoguide::ButHelpClick()
{
    ShowHelpContext(kAutoguideHelpContext);
}

void TFormGUIAutoguide::CBSaveImagesClick()
{
    if (loading_) return;
    // Ticking the box does not yet start saving: it opens the folder panel, and ButSaveOKClick
    // switches saving on once the folder is accepted. Unticking takes effect at once.
    if (CBSaveImages.Checked() && !engine_.SaveImages) {
        PanSave.show();
        return;
    }
    engine_.SaveImages = CBSaveImages.Checked();
}

void TFormGUIAutoguide::ButSaveOKClick()
{
    std::string folder = EdSaveFolder.Text().toStdString();
    std::error_code error;
    // The error code overload does not throw, so a path that cannot be examined ends in the same
    // message as one that does not exist.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        vcl::ShowErrorBox("Save images", "Folder not found");
        EdSaveFolder.setFocus();
        return;
    }
    // The folder is stored with a closing slash: "/data/guide" becomes "/data/guide/".
    if (folder.back() != '/') folder += '/';
    GlobalOptions.Guide.SaveFolder = folder;
    engine_.SaveImages = true;
    // While loading_ is set, CBSaveImagesClick ignores the tick made here by the program.
    loading_ = true;
    CBSaveImages.SetChecked(true);
    loading_ = false;
    PanSave.hide();
}

void TFormGUIAutoguide::ButSaveCancelClick()
{
    // Cancel brings back the stored folder and switches saving off, whatever was typed into the
    // field.
    EdSaveFolder.SetText(GuideText(GlobalOptions.Guide.SaveFolder));
    engine_.SaveImages = false;
    loading_ = true;
    CBSaveImages.SetChecked(false);
    loading_ = false;
    PanSave.hide();
}

void TFormGUIAutoguide::ButSaveBrowseClick()
{
    std::string folder = EdSaveFolder.Text().toStdString();
    std::error_code error;
    // The variable is both the starting folder and the result of the dialog; a folder that does
    // not exist is cleared first. The choice goes into the field alone and reaches the options
    // with OK.
    if (!std::filesystem::is_directory(folder, error)) folder.clear();
    if (!vcl::UiServices().FolderDialog("Select folder for Autosave", folder)) return;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    EdSaveFolder.SetText(GuideText(folder));
}

void TFormGUIAutoguide::TimerExpoTimer()
{
    engine_.TimerExpoTimer();
}

// --- Options page ---

void TFormGUIAutoguide::CBFlipClick()
{
    if (!Storing()) return;
    GlobalOptions.Guide.FlipH = CBFlipX.Checked();
    GlobalOptions.Guide.FlipV = CBFlipY.Checked();
}

void TFormGUIAutoguide::ButConfigureClick()
{
    ShowGuideOptionsDialog();
    ShowSettingsSummary();
}

void TFormGUIAutoguide::ButAOCenterClick()
{
    TTelescopeControl* scope = engine_.Telescope ? engine_.Telescope() : nullptr;
    if (!scope || !scope->HasAO()) {
        vcl::UiServices().Beep();
        return;
    }
    scope->CenterAO();
}

void TFormGUIAutoguide::CBSlitClick()
{
    // The slit panel follows the box in any case, while the option is written only when the change
    // counts as the user's.
    PanSlit.setVisible(CBSlit.Checked());
    if (Storing()) GlobalOptions.GuideFF.SlitMode = CBSlit.Checked();
}

void TFormGUIAutoguide::ButSNDefaultClick()
{
    // The three defaults lie inside the limits BuildLayout gives these fields: 32 to 50, 32 to 50
    // and 35 to 60.
    EdSNMin.SetValue(36.0);
    EdSNOpt.SetValue(40.0);
    EdSNMax.SetValue(48.0);
}

void TFormGUIAutoguide::SlitMove(double dx, double dy)
{
    // The step is 1 without Ctrl, 0.5 with Ctrl and 0.1 with Ctrl and Shift; Shift alone changes
    // nothing. The left button with Ctrl held therefore shifts the reference by (-0.5, 0).
    double step = 1.0;
    if (vcl::CtrlPressed()) step = vcl::ShiftPressed() ? 0.1 : 0.5;
    engine_.ShiftReference(dx * step, dy * step);
    ShowSlitOffsets();
}

void TFormGUIAutoguide::ImPanelRightClick(int32_t x, int32_t y)
{
    // The position is kept in the engine because popup returns at once, and ExcludeStarClick needs
    // it when the item is chosen later. By then the mouse is over the menu, not over the star.
    engine_.ClickX = x;
    engine_.ClickY = y;
    MenuExclude->setVisible(GlobalOptions.GuideFF.SlitMode);
    ImageMenu.popup(QCursor::pos());
}

void TFormGUIAutoguide::ExcludeStarClick()
{
    engine_.ExcludeStar(engine_.ClickX, engine_.ClickY);
}

void TFormGUIAutoguide::ZoomPercentClick(int32_t percent)
{
    ImPanel.SetZoom(PercentToZoomIndex(percent));
    // Shows the percentage the panel reports after the change, not the one asked for.
    LabStatus.SetText(GuideText(vcl::Format("Zoom = %d %%", {ImPanel.GetZoomPercent()})));
}

void TFormGUIAutoguide::LabExpoMinClick()
{
    engine_.RefreshSoon();
    LabAvg.SetText("MIN");
}

void TFormGUIAutoguide::LabExpoMaxClick()
{
    engine_.RefreshNow();
    LabAvg.SetText("MAX");
}

bool TFormGUIAutoguide::eventFilter(QObject* watched, QEvent* event)
{
    // The labels react to a press with both Ctrl and Shift held. The event still goes on to the
    // base class, so the labels' usual handling is unaffected.
    if (event->type() == QEvent::MouseButtonPress && vcl::CtrlPressed() && vcl::ShiftPressed()) {
        if (watched == &LabExpoMin) LabExpoMinClick();
        if (watched == &LabExpoMax) LabExpoMaxClick();
    }
    return vcl::TForm::eventFilter(watched, event);
}

void TFormGUIAutoguide::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    // While an edit field has the focus, its keys are left alone, so Page Up or Page Down there
    // does not change the stretch.
    if (!ImPanel.isVisible() || ActiveIsEdit()) return;
    if (key == vcl::VK_PRIOR || key == vcl::VK_NEXT) {
        engine_.ChangeStretch(key == vcl::VK_PRIOR ? 1 : -1);
        // Setting the key to 0 marks it as used, so the focused control does not act on it as
        // well.
        key = 0;
    } else if (key == vcl::VK_F1 + 10) {
        // VK_F1 + 10 is F11, which switches between the maximized and the normal window. F12 with
        // Ctrl, below, switches the zoom.
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        key = 0;
    } else if (key == vcl::VK_F1 + 11 && shift.Contains(vcl::ssCtrl)) {
        ImPanel.ZoomFitOrActual();
        key = 0;
    } else if (ImPanel.ZoomByKey(key, !shift.Contains(vcl::ssShift))) {
        key = 0;
    }
}

void TFormGUIAutoguide::wheelEvent(QWheelEvent* event)
{
    const int32_t delta = event->angleDelta().y();
    // Only the direction counts: a delta of 120 and one of 15 both give one step.
    const int32_t steps = delta > 0 ? 1 : (delta < 0 ? -1 : 0);
    if (steps == 0) return;
    // On the stats page the wheel changes the scale of the graph. Elsewhere the options decide,
    // from the modifier keys held, whether it zooms the image or changes the stretch.
    if (PageControl.currentWidget() == &TSStats) {
        TSStats.StepScale(steps);
        event->accept();
        return;
    }
    if (GlobalOptions.WheelZooms(vcl::ShiftStateOf(event->modifiers()))) {
        if (steps > 0)
            ImPanel.ZoomIn(true);
        else
            ImPanel.ZoomOut(true);
    } else {
        engine_.ChangeStretch(steps);
    }
    event->accept();
}

void TFormGUIAutoguide::ShowSlitOffsets()
{
    LabSlitX.SetText(GuideText(SlitOffsetText(engine_.SlitOffsetX)));
    LabSlitY.SetText(GuideText(SlitOffsetText(engine_.SlitOffsetY)));
}

void TFormGUIAutoguide::ShowSettingsSummary()
{
    std::vector<std::string> lines;
    GuideSettingsText(GlobalOptions.Guide, lines);
    QString text;
    for (const std::string& line : lines)
        text += GuideText(line) + "\n";
    MemoSettings.SetText(text);
}

// --- Dark frame page ---

void TFormGUIAutoguide::DarkSourceClick(bool fromDisk)
{
    // Setting the two boxes below can call this handler again; loading_ stops that. It is reset
    // before DarkSettingsChange, which would otherwise store nothing.
    if (loading_) return;
    loading_ = true;
    CBDarkDisk.SetChecked(fromDisk);
    CBDarkMemory.SetChecked(!fromDisk);
    loading_ = false;
    DarkSettingsChange();
}

void TFormGUIAutoguide::ButDarkBrowseClick()
{
    vcl::TFileDialogParams params;
    params.Title = "Dark frame";
    if (!vcl::UiServices().OpenFileDialog(params) || params.FileName.empty()) return;
    // The file name appears in the field only after the engine has loaded the file, so a failed
    // load leaves the former name in place.
    if (engine_.LoadDarkFile(params.FileName)) EdDarkFile.SetText(GuideText(params.FileName));
    UpdateDarkButtons();
}

void TFormGUIAutoguide::ButSelectImageClick()
{
    if (CountImageWindows() == 0 || !OVMasterImages) {
        vcl::ShowInfoBox("Dark frame", "No images opened in Orvetica");
        return;
    }
    TAstroDocument* document = OVMasterImages->ChooseAnyImage();
    // Null when no image was chosen; the dark in use then stays.
    if (!document || !document->Image) return;
    engine_.SetDark(*document->Image);
    UpdateDarkButtons();
}

void TFormGUIAutoguide::ButDarkCreateClick()
{
    if (engine_.State != IFormGUIAutoguide::RunStopped) return;
    TakeCameras(engine_);
    // The source is read before the exposures are taken, so the switch to memory afterwards rests
    // on the choice made when the button was pressed.
    const bool fromDisk = CBDarkDisk.Checked();
    engine_.TakeDarks();
    // The new dark is in memory: it is the one to use.
    if (fromDisk) DarkSourceClick(false);
    UpdateDarkButtons();
}

void TFormGUIAutoguide::ButShowDarkClick()
{
    if (!engine_.HasDark()) return;
    // The document gets a copy, so levels set here or changes made in the image window do not
    // touch the dark the engine subtracts with.
    auto copy = std::make_unique<TAImage>();
    engine_.Dark->CopyTo(*copy);
    std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateFromImage(std::move(copy));
    if (!document) return;
    document->SetFilePath("DarkFrameGuider.fit");
    document->Image->UpdateMinMax();
    document->Image->AutoLevels();
    // Kept as a plain pointer for the call after release. If no view can be made, the function
    // returns while the unique_ptr still owns the document and frees it.
    TAstroDocument* shown = document.get();
    if (!shown->CreateView(0, GlobalOptions.Files.Autozoom)) return;
    // The window owns the document from here.
    document.release();
    shown->ShowView();
}

// --- Display ---

void TFormGUIAutoguide::ShowLog()
{
    // The memo is rebuilt from the engine's whole log at each change, so a shortened log is shown
    // correctly too. The last line doubles as the status text.
    QString text;
    for (const std::string& line : engine_.Log)
        text += GuideText(line) + "\n";
    MemoLog.SetText(text);
    LabStatus.SetText(engine_.Log.empty() ? QString("Ready") : GuideText(engine_.Log.back()));
}

void TFormGUIAutoguide::ShowErrors(double ra, double dec, bool lost)
{
    LabRA.SetText(lost ? QString("RA ---") : "RA " + GuideText(FormatSignedError(ra)));
    LabDE.SetText(lost ? QString("DE ---") : "DE " + GuideText(FormatSignedError(dec)));
    const int32_t size = TAutoguideEngine::kTargetSize;
    int32_t x = 0;
    int32_t y = 0;
    GuideTargetPoint(GlobalOptions.Guide, ra, dec, size, x, y);
    TImg32 target(false);
    target.SetSize(size, size);
    // Both errors must be under their dead band, and strictly: with a limit of 0.3, an error of
    // 0.3 already counts as outside.
    const bool inside = std::fabs(ra) < GlobalOptions.Guide.DontGuideRAMin &&
                        std::fabs(dec) < GlobalOptions.Guide.DontGuideDEMin;
    target.DrawCrossTarget(size / 2, size / 2, x - size / 2, y - size / 2, size, inside, lost);
    // This QImage uses the target's pixels without copying them, at 4 bytes each. The copy below
    // gives the pixmap data that does not depend on the local target.
    QImage image(reinterpret_cast<const uchar*>(target.PixelPtr(0, 0)), size, size, size * 4,
                 QImage::Format_RGB32);
    TargetBox.setPixmap(QPixmap::fromImage(image.copy()));
}

void TFormGUIAutoguide::ShowFrame()
{
    TAImage& frame = *engine_.Frame;
    const int32_t w = frame.Width();
    const int32_t h = frame.Height();
    // The size must be settled before the QImage below is laid over the rows, since that image
    // keeps the address of the pixel memory.
    frameBitmap_.SetSize(w, h);
    frame.SetLevels(static_cast<float>(engine_.Levels.Black), static_cast<float>(engine_.Levels.White), 0);
    frame.DrawBitmap32(frameBitmap_);
    const TGuideFFOptions& ff = GlobalOptions.GuideFF;
    // The labels are drawn straight into the bitmap's rows.
    QImage surface(frameBitmap_.ScanLine(0), w, h, frameBitmap_.BytesPerRow(), QImage::Format_RGB32);
    vcl::TCanvas canvas(surface);
    canvas.Brush.Style = vcl::bsClear;
    for (const TStarItem& star : engine_.Current.Items()) {
        // With a minimum of 36 and an optimum of 40, a star of PSNR 35 is marked orange-red, one
        // of 38 yellow and one of 40 light blue.
        const uint32_t color = star.SN < ff.PSNRMin   ? kWeakStarColor
                               : star.SN < ff.PSNROpt ? kFairStarColor
                                                      : kGoodStarColor;
        DrawStarBox(frameBitmap_, star.X, star.Y, color);
        canvas.Font.Color = SwapRB(color);
        // The text starts 8 pixels to the right of the star, just outside the box, which reaches 6
        // pixels. The canvas counts rows from the top, hence h - 1 - Y.
        canvas.TextOut(star.X + 8, h - 1 - star.Y - 8, QString::number(std::lround(star.SN)));
    }
    if (engine_.GuideRun.Step > 1000 || engine_.State == IFormGUIAutoguide::RunCalibrating) {
        const int32_t zoom = ImPanel.GetZoomPercent();
        // The arm length in image pixels grows with the zoom by whole division: 33 % gives 5, 100
        // % gives 7 and 800 % gives 21.
        const int32_t a = zoom < 50 ? 5 : zoom / 50 + 5;
        const uint32_t color = engine_.DitherMark ? kDitherColor : kReferenceColor;
        // The flag is used up by the frame that draws the marks. Frames that skip this block leave
        // it set, so the dither colour is not lost.
        engine_.DitherMark = false;
        for (const TStarItem& star : engine_.Reference.Items())
            DrawCrossArms(frameBitmap_, static_cast<int32_t>(std::lround(star.Xc)),
                          static_cast<int32_t>(std::lround(star.Yc)), a, color);
    }
    if (engine_.GuideRun.Step > 1001 && arrow_ != ' ') {
        // The pulse arrow in the lower left corner.
        constexpr int32_t side = 80;
        TImg32 arrow(false);
        arrow.SetSize(side, side);
        arrow.Fill(0);
        arrow.DrawDirectionArrow(std::string(1, arrow_));
        // The arrow is copied over the frame pixel by pixel, and pixels of value 0 are skipped so
        // the image shows through. In a frame 600 high the 80 rows land in rows 520 to 599.
        for (int32_t py = 0; py < side && py < h; ++py)
            for (int32_t px = 0; px < side && px < w; ++px)
                if (const uint32_t c = arrow.GetPixel(px, py); c != 0)
                    vcl::SetBitmapColor(frameBitmap_, px, h - side + py < 0 ? py : h - side + py, c);
    }
    TTelescopeControl* scope = engine_.Telescope ? engine_.Telescope() : nullptr;
    double aoX = 0.0;
    double aoY = 0.0;
    // The position is written only if the telescope delivers the AO offsets, so without them the
    // corner stays free.
    if (scope && scope->ReadAOOffsets(aoX, aoY)) {
        canvas.Font.Color = SwapRB(kGoodStarColor);
        canvas.TextOut(4, 4,
                       GuideText("AO Pos = " + FormatPercentSigned(aoX) + " " + FormatPercentSigned(aoY)));
    }
    // The pair (0, 0) stands for no excluded star, so a cross is drawn as soon as one coordinate
    // differs from 0.
    if (ff.SlitMode && (engine_.ExcludedX != 0 || engine_.ExcludedY != 0))
        DrawDiagonalCross(frameBitmap_, engine_.ExcludedX, engine_.ExcludedY, 8, kExcludedColor);
    // The zoom is fitted anew when the frame size changes, for example after a change of binning.
    // Frames of the same size keep the zoom and position the user has chosen.
    if (w != frameWidth_ || h != frameHeight_) {
        frameWidth_ = w;
        frameHeight_ = h;
        ImPanel.SetImageSizeAndZoom(w, h, ImPanel.GetZoom());
        ImPanel.ZoomToFit();
    }
    ImPanel.update();
}

void TFormGUIAutoguide::CreateParams(vcl::TCreateParams& params)
{
    GlobalOptions.Misc.ApplyTaskbarStyle(params);
}

} // namespace ov
