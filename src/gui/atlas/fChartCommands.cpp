// The atlas window's keys, wheel, command buttons, popup items and the
// services it gives other windows and the scripts.

#include "atlas/fChart.h"

#include "app/HelpTopics.h"
#include "atlas/AtlasCommands.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/fSetTime.h"
#include "base/Colors.h"
#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "devices/IFormGUITelescope.h"
#include "documents/DocumentResolution.h"
#include "documents/forms/IFormGUIMain.h"
#include "documents/uAstroDoc.h"
#include "tools/TAsk1f.h"
#include "ui/CaptionGlyphs.h"
#include "ui/FormHelpers.h"
#include "ui/IMainForm.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/KeyState.h"
#include "vcl/QtInput.h"
#include "vcl/TBitmap.h"
#include "vcl/UiServices.h"

#include <QWheelEvent>

#include <utility>

namespace ov {

namespace {

constexpr int32_t kAtlasHelpContext = 714;
constexpr int32_t kStatusHoldMs = 200;
constexpr int32_t kShownFieldWidth = 900;
constexpr int32_t kShownFieldHeight = 700;
constexpr int32_t kShownFieldLumStars = 2;
constexpr int32_t kRowHeight = 30;
constexpr int32_t kRowButtonTop = 2;
// The pixel that hits nothing: the chart's mouse skips the manual star.
constexpr int32_t kNoPixel = -999;
constexpr vcl::TColor kCaptionStripAdd = 0x040404;

// Runs the button's own handler with the button as sender, so handlers that compare the sender
// work as for a mouse click. It does not change the Down state, and a button without a handler is
// skipped.
void ClickButton(TSMyButton& button)
{
    if (button.OnClick) button.OnClick(&button);
}

// A button row: its buttons side by side from the left, Top pixels down;
// the row's width.
int32_t LineUpRow(vcl::TPanel& row, int32_t top)
{
    int32_t x = 0;
    // Qt lists children in the order they were made, so the declaration order in the header is the
    // order on screen. Hidden buttons keep their room. Widths of 24, 24 and 30 give left edges 0,
    // 24 and 48 and the result 78.
    for (QObject* child : row.children()) {
        auto* button = qobject_cast<QWidget*>(child);
        if (button == nullptr) continue;
        button->move(x, top);
        x += button->width();
    }
    return x;
}

} // namespace

void TFormChart::WireCommandHandlers()
{
    // With KeyPreview the form gets the keys before the focused control does, which lets the
    // chart's shortcuts work after a button was clicked.
    KeyPreview = true;
    // The nine step buttons carry minutes in their Tag, which ButMin1MouseDown reads back. The
    // last two share a marker value instead, because that method recognises them by address.
    const std::pair<TSMyButton*, int32_t> steps[] = {
        {&ButMin1, kTimeStepMinutes[0]}, {&ButMin2, kTimeStepMinutes[1]}, {&ButMin3, kTimeStepMinutes[2]},
        {&ButHou1, kTimeStepMinutes[3]}, {&ButHou2, kTimeStepMinutes[4]}, {&ButHou3, kTimeStepMinutes[5]},
        {&ButDay1, kTimeStepMinutes[6]}, {&ButDay2, kTimeStepMinutes[7]}, {&ButDay3, kTimeStepMinutes[8]},
        {&ButTimeNow, kTimeButtonTag},   {&ButTimeSet, kTimeButtonTag}};
    for (const auto& [button, tag] : steps) {
        button->Tag = tag;
        // The set button acts on its click, wired below. With a press handler as well, one click
        // would ask for the time twice.
        if (button == &ButTimeSet) continue;
        // The press is used because it brings the x position, which OnClick does not pass and the
        // size of the step depends on.
        button->OnMouseDown = [this](vcl::TComponent* sender, vcl::TMouseButton, vcl::TShiftState, int32_t x,
                                     int32_t) { ButMin1MouseDown(sender, x); };
    }
    ButTimeSet.OnClick = [this](vcl::TComponent*) { ButTimeSetClick(); };
    // This hint is more than a tooltip: ButStarUpClick also hands its text to the engine, so
    // changing it changes that argument too.
    ButStarUp.SetHint(QStringLiteral("Stars brightness +"));
    ButStarDown.SetHint(QStringLiteral("Stars brightness -"));
    ButObjectsMore.SetHint(QStringLiteral("More objects"));
    ButObjectsLess.SetHint(QStringLiteral("Less objects"));
    ButViewTime.SetHint(QStringLiteral("Time"));
    for (TSMyButton* b : {&ButStarUp, &ButStarDown})
        b->OnClick = [this](vcl::TComponent* sender) { ButStarUpClick(sender); };
    for (TSMyButton* b : {&ButObjectsMore, &ButObjectsLess})
        b->OnClick = [this](vcl::TComponent* sender) { ButObjectsMoreClick(sender); };
    ButViewTime.OnClick = [this](vcl::TComponent* sender) { ButViewTimeClick(sender); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ButHelpClick(); };
    ButDisplay1.OnClick = [this](vcl::TComponent*) { ButDisplay1Click(); };
    ButDisplay2.OnClick = [this](vcl::TComponent*) { ButDisplay2Click(); };
    ButEquGrid.OnClick = [this](vcl::TComponent*) { ButEquGridClick(); };
    ButSolarSystem.OnClick = [this](vcl::TComponent*) { ButSolarSystemClick(); };
    ButMP.OnClick = [this](vcl::TComponent* sender) { ButMPClick(sender); };
    ButAltazMode.OnClick = [this](vcl::TComponent*) { ButAltazModeClick(); };
    ButGotoScope.OnClick = [this](vcl::TComponent*) { ButGotoScopeClick(); };

    for (vcl::TMenuItem* item : {&CenterHere1, &SimbadWebSite1, &Help1})
        PMenuChart.Items().Add(item);
    CenterHere1.SetCaption("Center here");
    SimbadWebSite1.SetCaption("SIMBAD web site");
    Help1.SetCaption("Help");
    CenterHere1.OnClick = [this](vcl::TComponent*) { CenterHere1Click(); };
    TelescopeGoto1.OnClick = [this](vcl::TComponent*) { TelescopeGoto1Click(); };
    CenterImage1.OnClick = [this](vcl::TComponent*) { CenterImage1Click(); };
    CenterTelescope1.OnClick = [this](vcl::TComponent*) { CenterTelescope1Click(); };
    for (vcl::TMenuItem* item : {&AladinWebSite1, &AladinWebSiteFov1})
        item->OnClick = [this](vcl::TComponent* sender) { AladinWebSite1Click(sender); };
    ButManual.OnClick = [this](vcl::TComponent*) { ButManualClick(); };
    SimbadWebSite1.OnClick = [this](vcl::TComponent*) { SimbadWebSite1Click(); };
    Help1.OnClick = [this](vcl::TComponent*) { ButHelpClick(); };
}

// ChartKeyAction turns the key into a command, which two switches then carry out. The first holds
// the pan, zoom, turn and star brightness commands that run while the key's zoom step is set, the
// second the rest. A command belongs in one of them and falls through the default of the other.
// The wheel arrives here too, as a made-up key.
void TFormChart::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    const bool shiftHeld = shift.Contains(vcl::ssShift);
    const TChartKeyAction action = ChartKeyAction(key, shiftHeld, shift.Contains(vcl::ssCtrl));
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    // The button handlers take only a sender, so the step travels through the engine. It goes back
    // to 1.0 after the switch; a return in between would leave the key's step in force for later
    // tool bar clicks.
    Engine.ZoomStep = action.ZoomStep;
    switch (action.Command) {
    case TChartKeyCommand::Pan:
        Engine.MoveMap(action.PanUp, action.PanLeft, action.Unrotated);
        break;
    case TChartKeyCommand::ZoomOut:
        ClickButton(ButZout);
        break;
    case TChartKeyCommand::ZoomIn:
        ClickButton(ButZin);
        break;
    case TChartKeyCommand::TurnMinus:
        ClickButton(ButChartRotMinus);
        break;
    case TChartKeyCommand::TurnPlus:
        ClickButton(ButChartRotPlus);
        break;
    case TChartKeyCommand::StarUp:
        ClickButton(ButStarUp);
        break;
    case TChartKeyCommand::StarDown:
        ClickButton(ButStarDown);
        break;
    default:
        break;
    }
    Engine.ZoomStep = 1.0;

    switch (action.Command) {
    case TChartKeyCommand::CopyWindow:
        CopyFormToClipboard(*this, ColorAdd(CaptionBackColor(true), kCaptionStripAdd), windowTitle());
        if (IMainForm* main = ApplicationMainForm()) main->UpdateClipboardMenus();
        SBInfo.SetText(QString::fromStdString(Translate("Copy to the clipboard")));
        break;
    case TChartKeyCommand::CopyChart:
        vcl::UiServices().SetClipboardPicture(*Engine.ChartBitmap);
        SBInfo.SetText(QString::fromStdString(Translate("Copy image to the clipboard")));
        break;
    case TChartKeyCommand::StarsColor:
        // Flips the lowest bit, so 0 becomes 1 and 1 becomes 0.
        atlas.StarsColor ^= 1;
        Redraw();
        break;
    case TChartKeyCommand::BayerLabels:
        atlas.ShowBayerLabel = !atlas.ShowBayerLabel;
        Redraw();
        break;
    case TChartKeyCommand::VariableStars:
        atlas.ShowVST = !atlas.ShowVST;
        Redraw();
        break;
    case TChartKeyCommand::Saturation:
        // Saturation cannot go below 10 percent, while the halo may go down to 0. Cancelling
        // leaves the option alone and saves the redraw.
        if (AskStarPercent(Translate("Saturation"), 10, atlas.StarsSaturation)) Redraw();
        break;
    case TChartKeyCommand::Halo:
        if (AskStarPercent(Translate("Halo"), 0, atlas.StarsHalo)) Redraw();
        break;
    case TChartKeyCommand::FrameDirection:
        atlas.ShowFrameDirection = !atlas.ShowFrameDirection;
        Redraw();
        break;
    case TChartKeyCommand::FollowDocument:
        Engine.FollowActiveDocument(ActiveDocument());
        break;
    case TChartKeyCommand::ImagesPanel:
        // ClickButton leaves Down as it is, so the state is flipped first, as a mouse click on the
        // button would do.
        ButImages.SetDown(!ButImages.Down());
        ClickButton(ButImages);
        break;
    case TChartKeyCommand::Options:
        ClickButton(ButPref);
        break;
    case TChartKeyCommand::Find:
        ButFindClick();
        break;
    case TChartKeyCommand::EndManualStar:
        // Without an identification and without an open document both pointers are null and would
        // compare equal, so null is ruled out first. The key also does nothing while another
        // document than the one being identified is active.
        if (Engine.ManualRefDocument != nullptr && Engine.ManualRefDocument == ActiveDocument()) {
            if (PBoxCh.OnMouseDown) PBoxCh.OnMouseDown(&PBoxCh, vcl::mbLeft, {}, kNoPixel, kNoPixel);
            if (PBoxCh.OnMouseUp) PBoxCh.OnMouseUp(&PBoxCh, vcl::mbLeft, {}, kNoPixel, kNoPixel);
        }
        break;
    default:
        break;
    }
}

void TFormChart::FormKeyUp(int32_t& key, vcl::TShiftState shift)
{
    if (ChartKeyUpOpensFind(key, shift.Contains(vcl::ssShift), shift.Contains(vcl::ssCtrl))) ButFindClick();
}

// Turns the wheel into a key press for FormKeyDown. Shift is set whatever the user holds, and Ctrl
// only when ChartWheelKey asks for it, so the user's own modifiers count only through that
// function. The result is true in every case.
bool TFormChart::FormMouseWheel(int32_t delta, vcl::TShiftState shift)
{
    const TChartWheelKey wheel =
        ChartWheelKey(delta, shift.Contains(vcl::ssShift), shift.Contains(vcl::ssCtrl));
    int32_t key = wheel.Key;
    vcl::TShiftState keyShift{vcl::ssShift};
    if (wheel.Ctrl) keyShift.Include(vcl::ssCtrl);
    FormKeyDown(key, keyShift);
    return true;
}

// Only the vertical part of the scroll is used; a purely sideways one arrives as delta 0 and is
// still accepted, so it does not travel on to a parent widget.
void TFormChart::wheelEvent(QWheelEvent* event)
{
    if (FormMouseWheel(event->angleDelta().y(), vcl::ShiftStateOf(event->modifiers())))
        event->accept();
    else
        vcl::TForm::wheelEvent(event);
}

// Leaving the window drops the document of the manual identification. The key that skips a star
// then has no effect, since FormKeyDown wants a document that is not null.
void TFormChart::FormDeactivate()
{
    Engine.ManualRefDocument = nullptr;
}

// Value is both the number first offered and the result. It is written only after OK, so a missing
// or cancelled dialog leaves the option untouched.
bool TFormChart::AskStarPercent(const std::string& caption, int32_t minimum, int32_t& value)
{
    TAsk1f* ask = Ask1f();
    if (ask == nullptr) return false;
    ask->SetupInt(caption, "%", minimum, 100, value, 5, true, 0);
    if (ask->ShowModal() != vcl::mrOk) return false;
    value = ask->IntValue;
    return true;
}

void TFormChart::ShowCommandStatus(const std::string& text)
{
    SBInfo.SetText(QString::fromStdString(text));
    if (IMainForm* main = ApplicationMainForm()) main->ShowStatusMessage(text, 1, true, kStatusHoldMs);
}

void TFormChart::ButHelpClick()
{
    ShowHelpContext(kAtlasHelpContext);
}

// Serves both brightness buttons: ButStarUp as sender means brighter, and any other sender means
// fainter.
void TFormChart::ButStarUpClick(vcl::TComponent* sender)
{
    ShowCommandStatus(Engine.StepStarBrightness(sender == &ButStarUp, ButStarUp.Hint().toStdString()));
}

void TFormChart::ButObjectsMoreClick(vcl::TComponent* sender)
{
    ShowCommandStatus(Engine.StepObjectDepth(sender == &ButObjectsMore));
}

void TFormChart::ButViewTimeClick(vcl::TComponent* sender)
{
    const int32_t rowTop = PanelButtonsTime.y();
    // The time row is never hidden; it is cut off when the top panel ends above it. Whether it
    // shows is therefore read from the panel's height, and must be read before the resize below
    // changes that height.
    const bool wasShown = TimeRowShown(rowTop, PanelTop.height());
    PanelTop.resize(PanelTop.width(),
                    ToggledTopPanelHeight(rowTop, PanelButtonsTime.height(), PanelTop.height()));
    // A null sender changes the height only. The option is not stored and the chart is not placed
    // again.
    if (sender == nullptr) return;
    GlobalOptions.Atlas.ShowTimePanel = !wasShown;
    FormResize();
}

// Lines up the buttons inside each row, lets the free function of the same name work out where the
// rows go, then applies its answer. The row widths must be known first, because they are part of
// the input.
void TFormChart::ArrangeTopPanel()
{
    const int32_t gap = ScaleByDpi(2);
    const int32_t top = ScaleByDpi(kRowButtonTop);
    const int32_t rowHeight = ScaleByDpi(kRowHeight);
    int32_t x = gap;
    for (TSMyButton* b : {&ButDisplay1, &ButDisplay2}) {
        // isHidden tells only about the button itself, whereas isVisible is also false while the
        // window is not shown yet, which would drop both buttons from a layout made that early.
        // With a gap of 2 and two buttons 40 wide, they stand at 2 and 44 and the first row starts
        // at 86.
        if (b->isHidden()) continue;
        b->move(x, top);
        x += b->width() + gap;
    }
    PanelButtons1.setGeometry(x, 0, LineUpRow(PanelButtons1, top), rowHeight);
    const int32_t row2Width = LineUpRow(PanelButtons2, top);
    const int32_t timeWidth = LineUpRow(PanelButtonsTime, top);
    // The row is shown even when the option is off; the panel's height decides whether it can be
    // seen, which is what ButViewTimeClick relies on.
    PanelButtonsTime.show();

    TTopPanelInput input;
    input.PanelWidth = PanelTop.width();
    input.Display1Width = ButDisplay1.width();
    input.Row1Left = PanelButtons1.x();
    input.Row1Width = PanelButtons1.width();
    input.RowHeight = rowHeight;
    input.TimeRowHeight = rowHeight;
    input.StarUpWidth = ButStarUp.width();
    input.ShowTimePanel = GlobalOptions.Atlas.ShowTimePanel;
    input.Row2Top = PanelButtons2.y();
    // The ov:: is needed, because inside this class the plain name finds the member function.
    const TTopPanelLayout layout = ov::ArrangeTopPanel(input);
    // The rows are placed again even where the layout kept them: the panel's
    // height follows the time row's option.
    PanelButtons2.setGeometry(std::max(0, layout.Row2Left), layout.Row2Top, row2Width, rowHeight);
    PanelButtonsTime.setGeometry(gap, layout.TimeRowTop, timeWidth, rowHeight);
    // The planning strips hang on the lower edge of this panel, so they are moved along whenever
    // its height changes.
    if (PanelTop.height() != layout.PanelHeight) {
        PanelTop.resize(PanelTop.width(), layout.PanelHeight);
        PanelTopResize();
    }
}

void TFormChart::PanelTopResize()
{
    for (vcl::TPanel* panel : {&PanelMosaic, &PanelRotator, &PanelImages})
        panel->move(panel->x(), PanelTop.height());
}

void TFormChart::ButTimeSetClick()
{
    ButMin1MouseDown(&ButTimeSet, 0);
}

// Works out the new date for the time buttons and passes it to the engine. A date of 0.0 from the
// set dialog or from a step means no change and ends the call. For ButLabels the 0.0 goes through
// on purpose and stands for the chart's own date; SetDate and the bookmarks use this path.
void TFormChart::ButMin1MouseDown(vcl::TComponent* sender, int32_t x)
{
    const double date = Engine.Chart->GetDate();
    double t = 0.0;
    if (sender == &ButTimeNow) {
        t = TimeNowDate(NowUTCJulian(), vcl::CtrlPressed());
    } else if (sender == &ButTimeSet) {
        t = ExecuteSetTime(this, date, LocalUTCOffset());
        if (t == 0.0) return;
    } else if (sender != &ButLabels) {
        // The cast is unchecked, so a sender that gets this far must be a TSMyButton and not null.
        // Its Tag, its width and the place of the press together determine the step.
        const auto* button = static_cast<TSMyButton*>(sender);
        t = TimeStepDate(date, button->Tag, x, button->width());
        if (t == 0.0) return;
    }
    Engine.StepTime(t);
}

void TFormChart::ButDisplay1Click()
{
    Engine.SetCatalogShown(0, ButDisplay1.Down());
}

void TFormChart::ButDisplay2Click()
{
    Engine.SetCatalogShown(1, ButDisplay2.Down());
}

void TFormChart::ButEquGridClick()
{
    LayerButtonClick(ButEquGrid, TAtlasLayer::EquGrid);
}

void TFormChart::ButSolarSystemClick()
{
    LayerButtonClick(ButSolarSystem, TAtlasLayer::SolarSystem);
}

void TFormChart::ButMPClick(vcl::TComponent* sender)
{
    // The second argument tells a click by the user from a call by a service, which comes with a
    // null sender.
    Engine.MinorPlanetsClick(ButMP.Down(), sender != nullptr);
}

void TFormChart::ButAltazModeClick()
{
    Engine.SetAltAzMode(ButAltazMode.Down());
    const TAtlasOptions& atlas = GlobalOptions.Atlas;
    // Both buttons are set from the options after the mode change, so they show what the engine
    // left there rather than their earlier state.
    ButHorizon.SetDown(atlas.ShowHorizon);
    ButMeridian.SetDown(atlas.ShowMeridian);
}

void TFormChart::CenterHere1Click()
{
    // Passing the chart's present field moves the view without changing its zoom.
    Engine.CentreOn(Engine.TargetRA, Engine.TargetDec, Engine.Chart->Field);
}

void TFormChart::CenterImage1Click()
{
    const TAstroDocument* document = ActiveDocument();
    double ra = 0.0;
    double dec = 0.0;
    if (document != nullptr && document->GetTargetCoordinates(ra, dec))
        Engine.CentreOn(ra, dec, Engine.Chart->Field);
}

void TFormChart::CenterTelescope1Click()
{
    IFormGUITelescope* telescope = FormGUITelescope();
    double raHours = 0.0;
    double dec = 0.0;
    // The mount reports right ascension in hours and the chart works in degrees: 5.5 hours become
    // 82.5 degrees. If there is no telescope window or the reading fails, the view stays where it
    // is.
    if (telescope != nullptr && telescope->ReadRaDecJ2000(raHours, dec))
        Engine.CentreOn(raHours * 15.0, dec, Engine.Chart->Field);
}

void TFormChart::ButGotoScopeClick()
{
    // The target becomes the centre of the chart. The name is cleared because it belongs to the
    // object picked before and would otherwise go out with the new coordinates. The earlier target
    // is lost, for the popup menu's items too.
    Engine.TargetName.clear();
    Engine.Chart->GetCentre(Engine.TargetRA, Engine.TargetDec);
    TelescopeGoto1Click();
}

void TFormChart::TelescopeGoto1Click()
{
    IFormGUITelescope* telescope = FormGUITelescope();
    if (telescope != nullptr && telescope->IsConnected()) {
        // The target is kept in degrees and the telescope window takes hours, hence the division:
        // 82.5 degrees are sent as 5.5 hours.
        telescope->ShowGoto(Engine.TargetName, Engine.TargetRA / 15.0, Engine.TargetDec);
        return;
    }
    // Without a mount the camera window, whose button opens the telescope
    // window.
    if (FormGUIMain() == nullptr && FormGUIMainMaker()) FormGUIMainMaker()();
    if (auto* camera = dynamic_cast<QWidget*>(FormGUIMain())) {
        // show() alone leaves a minimised window minimised, so it is restored first.
        if (camera->isMinimized()) camera->showNormal();
        camera->show();
        camera->raise();
    }
}

void TFormChart::AladinWebSite1Click(vcl::TComponent* sender)
{
    Engine.OpenAladin(sender == &AladinWebSiteFov1);
}

void TFormChart::ButManualClick()
{
    Engine.StartManualIdentification(ActiveDocument());
}

void TFormChart::SimbadWebSite1Click()
{
    Engine.OpenSimbad();
}

void TFormChart::UpdateEphemerides()
{
    Engine.UpdateEphemerides();
}

void TFormChart::SetTelescopePosition(double ra, double dec, bool forced)
{
    Engine.SetTelescopePosition(ra, dec, forced, false, isVisible());
}

void TFormChart::SetSecondPosition(double ra, double dec)
{
    Engine.SetSecondPosition(ra, dec, isVisible());
}

void TFormChart::ShowField(double ra, double dec, double size, double angle, bool resize)
{
    if (resize) {
        // The parameter hides QWidget's method of the same name, so this-> is required.
        this->resize(kShownFieldWidth, kShownFieldHeight);
        // This writes the global atlas option, so the star setting stays changed after this field
        // has been shown.
        GlobalOptions.Atlas.LumStars = kShownFieldLumStars;
    }
    Engine.ShowField(ra, dec, size, angle);
}

int32_t TFormChart::GetStarCount() const
{
    return Engine.StarCount;
}

bool TFormChart::GetStarItem(int32_t index, TSkyItem& item) const
{
    return Engine.GetStarItem(index, item);
}

int32_t TFormChart::GetObjectCount() const
{
    return Engine.ObjectCount;
}

bool TFormChart::GetObjectItem(int32_t index, TSkyItem& item) const
{
    return Engine.GetObjectItem(index, item);
}

bool TFormChart::GetObjectMotion(int32_t index, double jd, double& rate, double& angle,
                                 double& distance) const
{
    return Engine.GetObjectMotion(index, jd, rate, angle, distance);
}

double TFormChart::GetDate() const
{
    return Engine.Chart->GetDate();
}

void TFormChart::SetDate(double jd)
{
    // The date must be set first, because the call below recomputes for whatever date the chart
    // holds.
    Engine.Chart->SetDate(jd);
    ButMin1MouseDown(&ButLabels, 0);
}

bool TFormChart::ShowMinorPlanets()
{
    // ButMPClick reads the button's state, so it is pressed before the call. The result tells
    // whether there are any minor planets to show, not whether the button was already down.
    ButMP.SetDown(true);
    ButMPClick(nullptr);
    return !GlobalMinorPlanets.IsEmpty();
}

} // namespace ov
