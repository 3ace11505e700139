/*
 * Builds the atlas window around the chart engine and passes events both ways. A click or menu
 * command reaches a handler here, which calls Engine; the result comes back as pixels in
 * Engine.ChartBitmap and as layout, message and button state that the methods here copy into the
 * widgets. Sizes take the same route: FormResize hands the window's size to the engine, and
 * ChartPlaced reads the paint box's place from Engine.Layout. FormCreate has to call Engine.Create
 * before anything reads Engine.Chart or Engine.ChartBitmap, and resizeEvent checks for the bitmap
 * because Qt may resize the form earlier. GlobalOptions.Atlas is shared state: it sets the buttons
 * at creation, and some handlers write back to it.
 */
#include "atlas/fChart.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "atlas/DeepSkyLookup.h"
#include "atlas/MissingCatalogNotes.h"
#include "atlas/TQtAtlasCanvas.h"
#include "atlas/fGoto.h"
#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/drawing/LibBitmapCanvas.h"
#include "platform/Clock.h"
#include "ui/IMainForm.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/Application.h"
#include "vcl/Cursors.h"
#include "vcl/KeyState.h"
#include "vcl/QtColors.h"
#include "vcl/ScreenCursors.h"
#include "vcl/TBitmap.h"

#include <QEvent>
#include <QFontDatabase>
#include <QResizeEvent>

#include <algorithm>
#include <utility>

namespace ov {

namespace {

constexpr int32_t kTopPanelHeight = 30;
constexpr int32_t kStatusBarHeight = 20;
constexpr int32_t kButtonSide = 26;
constexpr int32_t kCatalogButtonWidth = 46;
// In plain pixels, not scaled by the screen's DPI, because it is added to engine coordinates that
// already count bitmap pixels.
constexpr int32_t kSelStarHalf = 11;
constexpr int32_t kMarkSize = 5;
constexpr int32_t kChartCursor = vcl::crImage;
// FormCreate compares with "greater than", so a remembered side of exactly 300 is turned down too.
constexpr int32_t kMinRememberedSide = 300;
constexpr int32_t kMinErrorLabelWidth = 100;
// TColor ($00BBGGRR) values of the window.
constexpr vcl::TColor kErrorLabelColor = 0x2020F0;
// Red sits in the low byte: 0x4060F0 is red 240, green 96, blue 64.
constexpr vcl::TColor kSelStarColorGrid = 0x4060F0;
constexpr vcl::TColor kSelStarColor = 0x3050E0;

QString ChartTr(std::string_view text)
{
    return QString::fromStdString(Translate(text));
}

// A two-state button of the tool bar: it stays down until pressed again.
void MakeToggle(TSMyButton& button, int32_t& group)
{
    // Each button gets a group number of its own. As with a VCL speed button, group 0 would not
    // stay down at all, and two buttons sharing a number would release each other.
    button.SetGroupIndex(++group);
    // Without this the only button of a group could be pressed down but not released by a second
    // press.
    button.SetAllowAllUp(true);
}

} // namespace

// The controls must be built before the handlers are wired to them. The engine only learns its
// view here; its chart and bitmap come later, in FormCreate.
TFormChart::TFormChart(QWidget* parent) : TForm(parent)
{
    vcl::TForm::SetCaption("Star atlas");
    // Closing must leave the object alive, since FormClose only hides the window and the next
    // opening uses it again. ReleaseChartWindow deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Engine.View = this;
    BuildControls();
    WireHandlers();
    WireCommandHandlers();
    BuildPlanningPanels();
    // A starting size only; FormCreate replaces it when the options hold a large enough remembered
    // size.
    resize(ScaleByDpi(900), ScaleByDpi(600));
}

// Engine is a member and is destroyed after this body, so its View is cleared first to keep it
// from calling a form that is already half gone. The global reference is cleared only if it still
// points to this window, which also makes it harmless that FormDestroy may have done so before.
TFormChart::~TFormChart()
{
    EndChartDrag();
    Engine.View = nullptr;
    if (FormChart() == this) SetFormChart(nullptr);
}

// Sets up whatever depends on neither the options nor the engine. The texts are the plain English
// ones; FormCreate has them translated and only then adds to them.
void TFormChart::BuildControls()
{
    // Captions stand in for the glyphs of the tool bar.
    const std::pair<TSMyButton*, const char*> tools[] = {{&ButStarUp, "*+"},
                                                         {&ButStarDown, "*-"},
                                                         {&ButObjectsMore, "o+"},
                                                         {&ButObjectsLess, "o-"},
                                                         {&ButZin, "+"},
                                                         {&ButZout, "-"},
                                                         {&ButChartRotPlus, "<"},
                                                         {&ButChartRotMinus, ">"},
                                                         {&ButFlip, "M"},
                                                         {&ButManual, "R"},
                                                         {&ButAuto, "A"},
                                                         {&ButGotoScope, "T"},
                                                         {&ButCameraFrame, "[]"},
                                                         {&ButHelp, "?"},
                                                         {&ButImages, "I"},
                                                         {&ButPref, "..."},
                                                         {&ButViewTime, "t"},
                                                         {&ButFind, "F"},
                                                         {&ButDeep, "DS"},
                                                         {&ButSolarSystem, "SS"},
                                                         {&ButMP, "MP"},
                                                         {&ButLabels, "L"},
                                                         {&ButConstellations, "C"},
                                                         {&ButBounds, "B"},
                                                         {&ButEquGrid, "#"},
                                                         {&ButEcliptic, "E"},
                                                         {&ButMilkyWay, "MW"},
                                                         {&ButAltazMode, "AZ"},
                                                         {&ButHorizon, "H"},
                                                         {&ButMeridian, "|"},
                                                         {&ButTimeSet, ""},
                                                         {&ButTimeNow, ""},
                                                         {&ButMin1, ""},
                                                         {&ButMin2, ""},
                                                         {&ButMin3, ""},
                                                         {&ButHou1, ""},
                                                         {&ButHou2, ""},
                                                         {&ButHou3, ""},
                                                         {&ButDay1, ""},
                                                         {&ButDay2, ""},
                                                         {&ButDay3, ""}};
    for (const auto& [button, caption] : tools) {
        button->SetCaption(QString::fromLatin1(caption));
        // PaintTimeButtons draws its glyphs at the buttons' current size, so the size has to be
        // set before the first glyph is made.
        button->resize(ScaleByDpi(kButtonSide), ScaleByDpi(kButtonSide));
    }
    const std::pair<TSMyButton*, const char*> hints[] = {{&ButZin, "Zoom in"},
                                                         {&ButZout, "Zoom out"},
                                                         {&ButChartRotPlus, "Rotate"},
                                                         {&ButChartRotMinus, "Rotate"},
                                                         {&ButFlip, "Mirror"},
                                                         {&ButGotoScope, "Telescope Goto"},
                                                         {&ButCameraFrame, "Camera frame"},
                                                         {&ButFind, "Find"},
                                                         {&ButDeep, "Deep sky"},
                                                         {&ButSolarSystem, "Solar system"},
                                                         {&ButMP, "Minor planets"},
                                                         {&ButLabels, "Labels"},
                                                         {&ButConstellations, "Constellations"},
                                                         {&ButBounds, "Boundaries"},
                                                         {&ButEquGrid, "Grid"},
                                                         {&ButEcliptic, "Ecliptic"},
                                                         {&ButMilkyWay, "Milky Way"},
                                                         {&ButAltazMode, "Altazimuth"},
                                                         {&ButHorizon, "Horizon"},
                                                         {&ButMeridian, "Meridian"},
                                                         {&ButHelp, "Help"},
                                                         {&ButPref, "Options"},
                                                         {&ButImages, "Images"}};
    // ButManual and ButAuto are absent from the table because FormCreate composes their hints from
    // two translated parts.
    for (const auto& [button, hint] : hints)
        button->SetHint(QString::fromLatin1(hint));
    ButDisplay1.SetCaption("CAT1");
    ButDisplay2.SetCaption("CAT2");
    for (TSMyButton* b : {&ButDisplay1, &ButDisplay2})
        b->resize(ScaleByDpi(kCatalogButtonWidth), ScaleByDpi(kButtonSide));

    // MakeToggle takes this by reference and counts it up before use, so the 20 buttons below get
    // groups 1 to 20.
    int32_t group = 0;
    for (TSMyButton* b : {&ButDisplay1,    &ButDisplay2, &ButFlip,           &ButManual,  &ButAuto,
                          &ButCameraFrame, &ButImages,   &ButViewTime,       &ButDeep,    &ButSolarSystem,
                          &ButMP,          &ButLabels,   &ButConstellations, &ButBounds,  &ButEquGrid,
                          &ButEcliptic,    &ButMilkyWay, &ButAltazMode,      &ButHorizon, &ButMeridian})
        MakeToggle(*b, group);
    // Only a starting state: CatalogButtonsChanged later sets both catalogue buttons from the
    // engine's own state.
    ButDisplay1.SetDown(true);

    for (vcl::TPanel* p : {&PanelTop, &PanelButtons1, &PanelButtons2, &PanelButtonsTime})
        p->SetBevelOuter(vcl::bvNone);
    PanelMosaic.hide();
    PanelRotator.hide();
    PanelImages.hide();
    SBInfo.SetBevelOuter(vcl::bvLowered);

    LabError.hide();
    // A long message (a missing catalogue and its folder) wraps over the
    // chart rather than running off its edge.
    LabError.setWordWrap(true);
    // A child widget in Qt does not fill its background by default; without this the palette's
    // window colour would not show and the text would stand directly on the chart.
    LabError.setAutoFillBackground(true);
    QPalette palette = LabError.palette();
    palette.setColor(QPalette::Window, vcl::ToQColor(kErrorLabelColor));
    palette.setColor(QPalette::WindowText, Qt::white);
    LabError.setPalette(palette);
    QFont bold = LabError.font();
    bold.setBold(true);
    LabError.setFont(bold);

    // They must start stopped: BlinkRunning reports TimerBlink's state as it is, so a timer left
    // running would count as a blink in progress.
    for (vcl::TTimer* t : {&TimerRotation, &TimerMoveRotator, &TimerBlink})
        t->SetEnabled(false);

    PMenuChart.Items().Add(&ShowCursorImage1);
    PMenuChart.Items().Add(&TelescopeGoto1);
    PMenuChart.Items().Add(&Rotator1);
    PMenuChart.Items().Add(&AngleFromImage1);
    PMenuChart.Items().Add(&CameraFrame1);
    PMenuChart.Items().Add(&Print1);
    ShowCursorImage1.SetCaption("Show cursor on image");
    TelescopeGoto1.SetCaption("Telescope Goto");
    Rotator1.SetCaption("Rotator");
    AngleFromImage1.SetCaption("Angle from image");
    CameraFrame1.SetCaption("Camera frame");
    Print1.SetCaption("Print");
    for (vcl::TMenuItem* item : {&CenterImage1, &CenterTelescope1, &AladinWebSite1, &AladinWebSiteFov1})
        PMenuChart.Items().Add(item);
    CenterImage1.SetCaption("Center from image");
    CenterTelescope1.SetCaption("Center from telescope");
    AladinWebSite1.SetCaption("Aladin web site");
    AladinWebSiteFov1.SetCaption("Aladin web site");
    ButMosaMenu.SetCaption("...");
    ButMosaMenu.resize(ScaleByDpi(kButtonSide), ScaleByDpi(kButtonSide));
}

// Every handler captures this. The controls are members of the form, so no handler can outlive the
// object it points to.
void TFormChart::WireHandlers()
{
    PBoxCh.OnPaint = [this](vcl::TComponent* sender) { PBoxChPaint(sender); };
    PBoxCh.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift, int32_t x,
                                int32_t y) { PBoxChMouseDown(button, shift, x, y); };
    PBoxCh.OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState shift, int32_t x, int32_t y) {
        PBoxChMouseMove(shift, x, y);
    };
    ButAuto.OnClick = [this](vcl::TComponent*) { ButAutoClick(true); };
    PBoxCh.OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift, int32_t x,
                              int32_t y) { PBoxChMouseUp(button, shift, x, y); };
    // Both zoom buttons share one handler, which tells them apart by the sender; the rotation
    // buttons below work the same way.
    ButZin.OnClick = [this](vcl::TComponent* sender) { ButZinClick(sender); };
    ButZout.OnClick = [this](vcl::TComponent* sender) { ButZinClick(sender); };
    ButChartRotPlus.OnClick = [this](vcl::TComponent* sender) { ButChartRotPlusClick(sender); };
    ButChartRotMinus.OnClick = [this](vcl::TComponent* sender) { ButChartRotPlusClick(sender); };
    // The click handler is not told which mouse button was used, so a right press on either
    // rotation button is caught here instead.
    for (TSMyButton* b : {&ButChartRotPlus, &ButChartRotMinus})
        b->OnMouseDown = [this](vcl::TComponent* sender, vcl::TMouseButton button, vcl::TShiftState, int32_t,
                                int32_t) { ButChartRotMinusMouseDown(sender, button); };
    ButFlip.OnClick = [this](vcl::TComponent*) { ButFlipClick(); };
    ButFind.OnClick = [this](vcl::TComponent*) { ButFindClick(); };
    ButPref.OnClick = [this](vcl::TComponent*) { ButPrefClick(); };
    ButMosaMenu.OnClick = [this](vcl::TComponent* sender) { ButMosaMenuClick(sender); };
    // The press that closes the menu can arrive as a click on ButMosaMenu straight afterwards. The
    // closing is recorded here so that ButMosaMenuClick can recognise that click.
    PMMosaic.OnClose = [this] { mosaicMenuClosed_.Start(&ButMosaMenu); };
    ShowCursorImage1.OnClick = [this](vcl::TComponent*) { ShowCursorImage1Click(); };
    Print1.OnClick = [this](vcl::TComponent*) { Print1Click(); };
    const std::pair<TSMyButton*, TAtlasLayer> layers[] = {{&ButDeep, TAtlasLayer::Deep},
                                                          {&ButLabels, TAtlasLayer::Labels},
                                                          {&ButEcliptic, TAtlasLayer::Ecliptic},
                                                          {&ButMeridian, TAtlasLayer::Meridian},
                                                          {&ButHorizon, TAtlasLayer::Horizon},
                                                          {&ButCameraFrame, TAtlasLayer::CameraFrame},
                                                          {&ButConstellations, TAtlasLayer::Constellations},
                                                          {&ButBounds, TAtlasLayer::Bounds},
                                                          {&ButMilkyWay, TAtlasLayer::MilkyWay}};
    // The button pointer and the layer are captured by value because the table is local and is
    // gone once this function returns.
    for (const auto& [button, layer] : layers)
        button->OnClick = [this, button, layer](vcl::TComponent*) { LayerButtonClick(*button, layer); };
}

// Runs once the controls exist, and its order matters: texts are translated before they are
// extended, the engine is created before its chart is read, and the size is settled before the
// first layout.
void TFormChart::FormCreate()
{
    QKLang1.TranslateOwner();
    Engine.Create();
    ApplyLabelFont();
    const TAtlasOptions& atlas = GlobalOptions.Atlas;

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    // The palette passes down to the child widgets, but LabError keeps its own background and text
    // colours because it set those two itself. The change also reaches changeEvent, which repaints
    // the time buttons.
    setPalette(black);
    setAutoFillBackground(true);
    ApplyBlinkTime();
    PBoxCh.setCursor(vcl::ScreenCursor(kChartCursor));
    // Has to match the cursor just set on the paint box, so that the engine starts with a true
    // record of what is showing.
    Engine.LastCursor = static_cast<int16_t>(kChartCursor);

    const QString referenceStars = ChartTr("Reference stars").toLower() + QStringLiteral(": ");
    ButManual.SetHint(referenceStars + ChartTr("Manual"));
    ButAuto.SetHint(referenceStars + ChartTr("Automatic"));
    // The dots are added after TranslateOwner has run, so the text it finds is the bare one from
    // BuildControls. The menu captions below follow the same rule.
    ButGotoScope.SetHint(ButGotoScope.Hint() + QStringLiteral(" ..."));
    for (vcl::TMenuItem* item : {&TelescopeGoto1, &Rotator1, &AngleFromImage1})
        item->SetCaption(item->Caption() + QStringLiteral(" ..."));
    const QString blink = ChartTr("Blink") + QStringLiteral(", ");
    BlinkOpacity1.SetCaption(blink + ChartTr("Opacity"));
    BlinkColor1.SetCaption(blink + ChartTr("Color"));
    BlinkFrequency1.SetCaption(blink + ChartTr("Frequency"));
    CameraFrame1.SetVisible(false);

    // Without the time panel its buttons stay hidden; the option is kept.
    PanelButtonsTime.setVisible(atlas.ShowTimePanel);
    ButViewTime.SetDown(atlas.ShowTimePanel);
    // In altazimuth mode the horizon button is shown down whatever ShowHorizon says; in the other
    // mode the option decides. The option itself is not changed here.
    if (Engine.Chart->AltAzMode) {
        ButAltazMode.SetDown(true);
        ButHorizon.SetDown(true);
    } else {
        ButHorizon.SetDown(atlas.ShowHorizon);
    }
    const std::pair<TSMyButton*, bool> states[] = {{&ButMeridian, atlas.ShowMeridian},
                                                   {&ButDeep, atlas.ShowAllDeepsky},
                                                   {&ButLabels, atlas.ShowLabel},
                                                   {&ButEquGrid, atlas.ShowEquGrid},
                                                   {&ButEcliptic, atlas.ShowEcliptic},
                                                   {&ButConstellations, atlas.ShowConstellations},
                                                   {&ButCameraFrame, atlas.ShowCameraFrame},
                                                   {&ButBounds, atlas.ShowBounds},
                                                   {&ButMilkyWay, atlas.ShowMilkyWay},
                                                   {&ButSolarSystem, atlas.ShowSolarSystem},
                                                   {&ButMP, atlas.ShowAllMinorPlanets}};
    for (const auto& [button, down] : states)
        button->SetDown(down);
    ShowCursorImage1.SetChecked(atlas.ShowCursorToImage);

    QFont small = ButDisplay1.font();
    small.setPointSize(8);
    ButDisplay1.setFont(small);
    ButDisplay2.setFont(small);
    // Qt quietly substitutes another font for a family it does not know, so this one is asked for
    // only where it is installed; elsewhere the status bar keeps the font it has.
    if (QFontDatabase::families().contains(QStringLiteral("Segoe UI"))) SBInfo.setFont(QFont("Segoe UI", 9));
    PrepareLook();

    // Both sides must exceed the limit: 900 by 600 is restored, while 300 by 800 is ignored and
    // the constructor's size stays. No DPI scaling is applied, because FormResize stored the real
    // width and height.
    if (atlas.LastWidth > kMinRememberedSide && atlas.LastHeight > kMinRememberedSide)
        resize(atlas.LastWidth, atlas.LastHeight);
    SetFormChart(this);
    // Called directly because Qt holds back the resize event of a hidden window until it is shown,
    // and the engine needs its size now.
    FormResize();
    BuildBookmarkMenu();
    UpdateBookmarkMenu();
}

void TFormChart::FormShow()
{
    const double now = platform::MsClock();
    // One clock reading serves all the hints, so that they count from the same moment. The mode
    // hint is restarted only when the chart is in altazimuth mode.
    Engine.SiteHintTime = Engine.FrameHintTime = now;
    if (Engine.Chart->AltAzMode) Engine.ModeHintTime = now;
    PaintTimeButtons();
}

void TFormChart::FormClose(vcl::TCloseAction& action)
{
    // Hiding keeps the engine and its chart for the next opening. Since nothing is destroyed,
    // whatever could go on by itself has to be ended by hand below: a drag, a download, a rotator
    // move and the blinking.
    action = vcl::caHide;
    EndChartDrag();
    Engine.CancelDownload();
    // What the label said of a missing catalogue was said: the next opening
    // does not say it again.
    MissingCatalogNotes().EndAll();
    // The rotator panel closes through its toggle, which also ends a move.
    if (Engine.RotatorVisible) Rotator1Click();
    StopBlink();
    // There may be no main form, for instance while the program shuts down, hence the test.
    if (IMainForm* main = ApplicationMainForm()) main->SafeSetFocus();
}

void TFormChart::FormDestroy()
{
    // Takes the engine's contents down while the form and its widgets are still whole; the
    // destructor later only detaches the view.
    Engine.Destroy();
    if (FormChart() == this) SetFormChart(nullptr);
}

void TFormChart::resizeEvent(QResizeEvent* event)
{
    vcl::TForm::resizeEvent(event);
    // The engine exists from FormCreate on; Qt resizes the form before.
    if (Engine.ChartBitmap) FormResize();
}

void TFormChart::changeEvent(QEvent* event)
{
    vcl::TForm::changeEvent(event);
    // The glyphs are ready-made bitmaps and do not follow a palette change on their own, so they
    // are drawn again.
    if (event->type() == QEvent::PaletteChange) PaintTimeButtons();
    // Qt sends this event both when the window gains and when it loses activation; the second test
    // leaves only the loss.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) FormDeactivate();
    // A minimised atlas gives the image menus and, a moment later, the
    // keyboard back to the active image.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && OVMasterImage != nullptr) {
        OVMasterImage->ReenableImageControl();
        OVMasterImage->RefocusImageLater();
    }
}

// The top panel and the status bar are placed first because their heights go into Engine.Resize,
// which needs them to work out the room left for the chart.
void TFormChart::FormResize()
{
    const int32_t w = width();
    PanelTop.setGeometry(0, 0, w, ScaleByDpi(kTopPanelHeight));
    LayoutTopPanel();
    SBInfo.setGeometry(0, height() - ScaleByDpi(kStatusBarHeight), w, ScaleByDpi(kStatusBarHeight));
    // Scaling 1000 and dividing again keeps three decimals of the factor: at 125 %
    // ScaleByDpi(1000) gives 1250, so PixelScale is 1.25.
    Engine.Layout.PixelScale = ScaleByDpi(1000) / 1000.0;
    Engine.Resize(w, height(), SBInfo.height(), PanelTop.height());
    // A maximised size is not stored, so the next start returns to the last normal size rather
    // than to a screen-filling window.
    if (!isMaximized()) {
        GlobalOptions.Atlas.LastWidth = w;
        GlobalOptions.Atlas.LastHeight = height();
    }
}

void TFormChart::LayoutTopPanel()
{
    ArrangeTopPanel();
}

// Applies the layout the engine worked out. Lowering the paint box keeps the panels and the
// message label above the chart, and the label is placed again because the panels it must clear
// may have changed.
void TFormChart::ChartPlaced()
{
    const TChartLayout& layout = Engine.Layout;
    PBoxCh.setGeometry(layout.BoxLeft, layout.BoxTop, layout.BoxWidth, layout.BoxHeight);
    PBoxCh.lower();
    PlaceErrorLabel();
}

// With an unscaled screen and a top panel 30 high the label starts at 40, and lower by the image
// panel's height plus 5 when that panel is in use. A window 900 wide allows 880; one 110 wide
// would leave 90, so the minimum of 100 applies. MessageLabelChanged depends on this maximum.
void TFormChart::PlaceErrorLabel()
{
    int32_t top = PanelTop.height() + ScaleByDpi(10);
    if (ImagesVisibleAny()) top += PanelImages.height() + 5;
    LabError.move(ScaleByDpi(10), top);
    LabError.setMaximumWidth(std::max(ScaleByDpi(kMinErrorLabelWidth), width() - 2 * ScaleByDpi(10)));
}

bool TFormChart::ImagesVisibleAny() const
{
    return Engine.ImagesVisible || Engine.MosaicVisible || Engine.RotatorVisible;
}

// Hands out a cached canvas that draws straight into the engine's bitmap. Don't keep the
// reference: a later call destroys the canvas when the bitmap has changed.
IAtlasCanvas& TFormChart::ChartCanvas()
{
    vcl::TBitmap& bitmap = *Engine.ChartBitmap;
    // The address of the first row alone is not enough, since a new bitmap of another size may be
    // allocated at the same place; width and height are therefore compared as well.
    if (!atlasCanvas_ || chartBitmapPixels_ != bitmap.ScanLine(0) || chartImage_.width() != bitmap.Width() ||
        chartImage_.height() != bitmap.Height())
        RebuildChartCanvas();
    return *atlasCanvas_;
}

void TFormChart::RebuildChartCanvas()
{
    vcl::TBitmap& bitmap = *Engine.ChartBitmap;
    // Taken down in reverse order of construction: the atlas canvas refers to the VCL canvas,
    // which in turn draws on chartImage_. Replacing the image first would leave both pointing at
    // an image that is gone.
    atlasCanvas_.reset();
    chartCanvas_.reset();
    // This QImage constructor wraps the pixels without copying them. The bitmap stays the owner
    // and has to outlive the image, and its rows must follow one another from row 0 at BytesPerRow
    // intervals.
    chartImage_ = QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.BytesPerRow(),
                         QImage::Format_RGB32);
    chartBitmapPixels_ = bitmap.ScanLine(0);
    chartCanvas_ = std::make_unique<vcl::TCanvas>(chartImage_);
    atlasCanvas_ = std::make_unique<TQtAtlasCanvas>(*chartCanvas_, true);
    // The new canvas starts with a default font, so the label font from the options has to be set
    // again.
    ApplyLabelFont();
}

void TFormChart::ApplyLabelFont()
{
    // Nothing is lost by returning before a canvas exists, because RebuildChartCanvas calls this
    // again as soon as it has made one.
    if (!chartCanvas_) return;
    const TAtlasOptions& atlas = GlobalOptions.Atlas;
    vcl::TFont& font = chartCanvas_->Font;
    font.Name = QString::fromStdString(atlas.FontName);
    font.Size = atlas.FontSize;
    font.Bold = atlas.FontBold;
    font.Italic = atlas.FontItalic;
}

void TFormChart::PaintChart()
{
    // The null sender marks a direct call outside a paint event; PBoxChPaint then draws into the
    // paint box's buffer and asks for an update itself.
    PBoxChPaint(nullptr);
}

void TFormChart::InvalidateChart()
{
    PBoxCh.Invalidate();
}

void TFormChart::MessageLabelChanged()
{
    LabError.setText(QString::fromStdString(Engine.MessageText));
    // One line while it fits; a longer message takes the chart's width and
    // wraps there.
    const QFontMetrics metrics = LabError.fontMetrics();
    // The average character width is spare room, so that a text that just fits is not wrapped by a
    // rounding difference.
    const int32_t line =
        metrics.horizontalAdvance(LabError.text()) + 2 * LabError.frameWidth() + metrics.averageCharWidth();
    // With a maximum of 880, a line needing 300 gets 300, and one needing 1200 gets 880 and the
    // height its wrapped lines take at that width.
    const int32_t width = std::min(line, LabError.maximumWidth());
    LabError.resize(width, LabError.heightForWidth(width));
    LabError.setVisible(Engine.MessageVisible);
    if (Engine.MessageVisible) LabError.raise();
}

// Copies the engine's state to the two catalogue buttons. An empty caption leaves the old one in
// place, whereas visibility, hint and down state are taken over each time.
void TFormChart::CatalogButtonsChanged()
{
    const std::pair<TSMyButton*, const TCatalogButton*> buttons[] = {
        {&ButDisplay1, &Engine.CatalogButtons[0]}, {&ButDisplay2, &Engine.CatalogButtons[1]}};
    for (const auto& [button, state] : buttons) {
        button->setVisible(state->Visible);
        if (!state->Caption.empty()) button->SetCaption(QString::fromStdString(state->Caption));
        button->SetHint(QString::fromStdString(state->Hint));
        button->SetDown(state->Down);
    }
    // The deep-sky layer names the NGC-IC table in use when it is not the
    // one chosen in the options (the OpenNGC file is not installed).
    const std::string note = NGCTableInUseNote(GlobalOptions.Atlas.OrveticaNGC);
    std::string hint = Translate("Deep sky");
    if (!note.empty()) hint += " - " + Translate(note);
    ButDeep.SetHint(QString::fromStdString(hint));
    // Showing or hiding a button changes the row, so it is laid out again. Before the bitmap
    // exists this is skipped, as FormCreate ends up in FormResize, which does it.
    if (Engine.ChartBitmap) LayoutTopPanel();
}

void TFormChart::MinorPlanetButtonChanged()
{
    ButMP.SetDown(GlobalOptions.Atlas.ShowAllMinorPlanets);
}

void TFormChart::SolarSystemButtonChanged()
{
    ButSolarSystem.SetDown(GlobalOptions.Atlas.ShowSolarSystem);
}

bool TFormChart::BlinkRunning() const
{
    return TimerBlink.Running();
}

int TFormChart::BlinkPhase() const
{
    // The lowest bit alternates as the tag counts up: 6 gives phase 0, 7 gives phase 1.
    return TimerBlink.Tag & 1;
}

int TFormChart::RotatorFlashPhase() const
{
    return TimerMoveRotator.Tag & 1;
}

std::string TFormChart::StatusText() const
{
    return SBInfo.Text().toStdString();
}

// Serves two callers. With a sender it is a real paint and may add the selection mark; with null
// it comes from PaintChart and refreshes the buffer between paints.
void TFormChart::PBoxChPaint(vcl::TComponent* sender)
{
    // Must come before the chart is drawn. Were the chart copied over the mark while MarkX was
    // still set, the next HideMark would draw a mark instead of erasing one.
    HideMark();
    const vcl::TBitmap& bitmap = *Engine.ChartBitmap;
    const QImage chart(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.BytesPerRow(),
                       QImage::Format_RGB32);
    vcl::TCanvas& canvas = PBoxCh.Canvas();
    if (sender == nullptr && PBoxCh.Buffer().size() != PBoxCh.size()) {
        // The buffer takes the paint box's new size at its next real paint.
        PBoxCh.Invalidate();
    } else {
        canvas.Draw(0, 0, chart);
    }
    // The mark lasts for one real paint: the flag is cleared at once, so the next paint covers it
    // with the plain chart. A direct call leaves the flag for the real paint to come.
    if (sender != nullptr && Engine.ShowSelStarMark) {
        Engine.ShowSelStarMark = false;
        // A clear brush leaves the star visible inside the frame. It is set back to solid below
        // because the canvas is reused by later drawing.
        canvas.Brush.Style = vcl::bsClear;
        canvas.Pen.Color = GlobalOptions.Atlas.ShowEquGrid ? kSelStarColorGrid : kSelStarColor;
        canvas.Pen.Mode = vcl::pmCopy;
        // As in VCL, the right and bottom edges are exclusive, hence the + 1: for SelStarX = 100
        // the call gets 89 and 112, and the frame covers 89 to 111, centred on the star.
        canvas.Rectangle(Engine.SelStarX - kSelStarHalf, Engine.SelStarY - kSelStarHalf,
                         Engine.SelStarX + kSelStarHalf + 1, Engine.SelStarY + kSelStarHalf + 1);
        canvas.Brush.Style = vcl::bsSolid;
    }
    if (sender == nullptr) {
        // The label lies over the paint box. repaint() draws it at once, while update() waits for
        // the event loop.
        if (LabError.isVisible() && !LabError.text().isEmpty()) LabError.repaint();
        PBoxCh.update();
    }
}

void TFormChart::HideMark()
{
    // MarkX doubles as the flag that a mark is in the buffer. Erasing works only with the same
    // position and size as the drawing, so MarkX and MarkY must not change while a mark is shown.
    if (Engine.MarkX <= 0) return;
    // Drawn in XOR: the second drawing erases the first.
    CanvasXMarker(PBoxCh.Canvas(), Engine.MarkX, Engine.MarkY, kMarkSize);
    Engine.MarkX = 0;
    PBoxCh.update();
}

void TFormChart::ShowMarkAt(double ra, double dec)
{
    int32_t x = 0;
    int32_t y = 0;
    bool inside = false;
    // isVisible is tested first, so a hidden window does not work out a position. On failure the
    // old mark goes as well, since it would point to an outdated place.
    if (!isVisible() || !Engine.MarkPixel(ra, dec, x, y, inside)) {
        HideMark();
        return;
    }
    // The old mark has to be erased before MarkX and MarkY are overwritten, or its position would
    // be lost and it would stay on the chart. A position outside the chart ends here with no mark.
    HideMark();
    if (!inside) return;
    Engine.MarkX = x;
    Engine.MarkY = y;
    CanvasXMarker(PBoxCh.Canvas(), x, y, kMarkSize);
    PBoxCh.update();
}

void TFormChart::PostOverlayImage(TAstroDocument* document)
{
    if (!isVisible()) return;
    Engine.SetOverlayImage(document, false);
    // Queued like the window message the documents post: the redraw comes
    // after the image's change is complete.
    QMetaObject::invokeMethod(
        this, [this] { Engine.Redraw(); }, Qt::QueuedConnection);
}

void TFormChart::DocumentClosing(TAstroDocument* document)
{
    Engine.DocumentClosing(document, document);
}

void TFormChart::DocumentClosing(TAstroDocument* document, const void* object)
{
    Engine.DocumentClosing(document, object);
}

void TFormChart::IdentifyCentreObject()
{
    std::string text;
    // When the engine has no text for the centre, the status bar keeps what it says.
    if (Engine.CentreInfoText(text)) SBInfo.SetText(QString::fromStdString(text));
}

void TFormChart::Recentre()
{
    Engine.Recentre();
}

void TFormChart::CentreOn(double ra, double dec, double field)
{
    Engine.CentreOn(ra, dec, field);
}

void TFormChart::SetOverlayImage(TAstroDocument* document, bool rebuild)
{
    Engine.SetOverlayImage(document, rebuild);
}

void TFormChart::ZoomOutTo(double field)
{
    Engine.ZoomOutTo(field);
}

bool TFormChart::IsVisible() const
{
    return isVisible();
}

bool TFormChart::IsMinimized() const
{
    return isMinimized();
}

void TFormChart::Show()
{
    // Showing alone does not bring forward an atlas that is already open behind other windows; the
    // two calls below do.
    vcl::TForm::Show();
    raise();
    activateWindow();
}

void TFormChart::RestoreNormal()
{
    showNormal();
}

void TFormChart::ShowCursorImage1Click()
{
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    atlas.ShowCursorToImage = !atlas.ShowCursorToImage;
    ShowCursorImage1.SetChecked(atlas.ShowCursorToImage);
}

void TFormChart::ButZinClick(vcl::TComponent* sender)
{
    // Any sender other than ButZout counts as the zoom-in button. Ctrl is read at the moment of
    // the click.
    Engine.Zoom(sender == &ButZout, vcl::CtrlPressed());
}

void TFormChart::ButChartRotPlusClick(vcl::TComponent* sender)
{
    Engine.Turn(sender == &ButChartRotMinus, vcl::CtrlPressed(), vcl::ShiftPressed());
}

void TFormChart::ButChartRotMinusMouseDown(vcl::TComponent*, vcl::TMouseButton button)
{
    if (button == vcl::mbRight) Engine.FollowActiveDocument(ActiveDocument());
}

void TFormChart::ButFlipClick()
{
    // The press has already switched the button when the click handler runs, so Down() is the new
    // state. LayerButtonClick relies on the same order.
    Engine.SetMirror(ButFlip.Down());
}

// The dialog is modal, and its results are read from the form after it has closed, so there is
// nothing to pass on if that form no longer exists.
void TFormChart::ButFindClick()
{
    const vcl::TModalResult answer = ShowGotoDialog(this, Engine.Chart->GetDate(), LocalUTCOffset());
    const TFormGoto* dialog = FormGoto();
    if (dialog == nullptr) return;
    TFindOutcome outcome;
    outcome.Ok = answer == vcl::mrOk;
    outcome.JD = dialog->GetJulianDate();
    outcome.ComputeMinorPlanets = dialog->OrbitsLoaded;
    outcome.DeepSkyIndex = dialog->DeepSkyIndex;
    outcome.MinorPlanetIndex = dialog->MinorPlanetIndex;
    outcome.VariableStarIndex = dialog->VariableStarIndex;
    outcome.SolarSystemFound = dialog->SolarSystemFound;
    outcome.PlutoFound = dialog->PlutoFound;
    outcome.RA = dialog->ResultRA;
    outcome.Dec = dialog->ResultDec;
    // A cancelled search still goes to the engine if the dialog loaded orbits meanwhile, since the
    // minor planets then have to be computed; only a cancel without that ends here.
    if (!outcome.Ok && !outcome.ComputeMinorPlanets) return;
    // Lets the closed dialog disappear and the windows repaint before the engine starts work that
    // may hold up the event loop. The hourglass stays until this function returns.
    vcl::ProcessMessages();
    vcl::THourglass hourglass;
    Engine.FindDone(outcome);
}

void TFormChart::ButMosaMenuClick(vcl::TComponent* sender)
{
    // The press that closed the menu must not open it again.
    if (mosaicMenuClosed_.IsQuickRepeat(sender)) return;
    PopupUnder(PMMosaic, ButMosaMenu);
}

void TFormChart::LayerButtonClick(TSMyButton& button, TAtlasLayer layer)
{
    Engine.SetLayer(layer, button.Down());
}

void TFormChart::PaintTimeButtons()
{
    struct TBadge
    {
        TSMyButton* Button;
        const char* Caption;
        vcl::TColor Colour;
    };
    // The captions are bare numbers, and "1" occurs for both ButHou1 and ButDay1, so each row of
    // three has its own colour to tell it apart.
    const TBadge badges[] = {
        {&ButMin1, "2", 0xC0C8B6},      {&ButMin2, "5", 0xC0C8B6},     {&ButMin3, "15", 0xC0C8B6},
        {&ButHou1, "1", 0xB6C4C4},      {&ButHou2, "3", 0xB6C4C4},     {&ButHou3, "6", 0xB6C4C4},
        {&ButDay1, "1", 0xC4C2E4},      {&ButDay2, "7", 0xC4C2E4},     {&ButDay3, "30", 0xC4C2E4},
        {&ButTimeNow, "Now", 0xCAC6C4}, {&ButTimeSet, "...", 0xCAC6C4}};
    for (const TBadge& badge : badges) {
        vcl::TBitmap glyph;
        MakeChevronBitmap(badge.Button->width(), badge.Button->height(), glyph, badge.Colour,
                          QString::fromLatin1(badge.Caption));
        badge.Button->SetGlyph(glyph);
    }
}

void InstallChartWindow()
{
    // A new run of the program tells each missing catalogue afresh.
    MissingCatalogNotes().Reset();
    // Only registers how to make the window; none is created here. FormCreate stores the finished
    // window through SetFormChart.
    SetChartMaker([]() -> IFormChart* { return vcl::CreateForm<TFormChart>(nullptr); });
}

void ReleaseChartWindow()
{
    // The window has no parent to take it along; its destructor clears the
    // reference the program holds.
    delete dynamic_cast<TFormChart*>(FormChart());
}

void TFormChart::CreateParams(vcl::TCreateParams& params)
{
    GlobalOptions.Misc.ApplyTaskbarStyle(params);
}

} // namespace ov
