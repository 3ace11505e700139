// The atlas window's overlaid-images panel: calibrated images mapped onto the
// chart, stepped through by RA, coloured, made transparent and blinked.

#include "atlas/fChart.h"

#include "atlas/AtlasPanelTimers.h"
#include "atlas/OverlaidImages.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "tools/TAsk1f.h"
#include "ui/PreconditionBoxes.h"
#include "ui/Translate.h"
#include "vcl/Rounding.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <utility>

namespace ov {

namespace {

// Both blink limits are in seconds, while the option is kept in milliseconds, so
// ImagBlinkFrequency1Click converts by 1000 on the way in and out.
constexpr double kBlinkPeriodMin = 0.1;
constexpr double kBlinkPeriodMax = 2.0;
constexpr int32_t kOpacityMin = 10;

} // namespace

// Must run before BuildPlanningPanels lines up the strips, and does so as one of the calls at its
// top. The handlers capture this, so the form has to outlive its buttons, menu items and timer.
void TFormChart::BuildImagesPanel()
{
    const std::pair<TSMyButton*, const char*> buttons[] = {
        {&ButImagesLeft, "<"},  {&ButImagesRight, ">"},   {&ButImagMenu, "..."},
        {&ButImagesAdd, "Add"}, {&ButImagesHide, "Hide"}, {&ButImageBlink, "Blink"}};
    for (const auto& [button, caption] : buttons)
        button->SetCaption(QString::fromLatin1(caption));
    ButImagesLeft.SetHint(QStringLiteral("Previous"));
    ButImagesRight.SetHint(QStringLiteral("Next"));
    // Hide and Blink: pressing one releases the other, and both may be up.
    for (TSMyButton* b : {&ButImagesHide, &ButImageBlink}) {
        // Belonging to a group is also what makes these buttons stay down after a click. Their
        // Down() state is read later by ButImageBlinkClick and ImagesHidden, so no separate flags
        // are kept.
        b->SetGroupIndex(100);
        b->SetAllowAllUp(true);
    }
    ButImages.OnClick = [this](vcl::TComponent*) { ButImagesClick(); };
    // Both arrows share one handler, which tells the direction from the sender. The sender must
    // therefore be passed on, unlike for the other buttons.
    ButImagesLeft.OnClick = [this](vcl::TComponent* sender) { ButImagesLeftClick(sender); };
    ButImagesRight.OnClick = [this](vcl::TComponent* sender) { ButImagesLeftClick(sender); };
    ButImagMenu.OnClick = [this](vcl::TComponent* sender) { ButImagMenuClick(sender); };
    ButImagesAdd.OnClick = [this](vcl::TComponent*) { ButImagesAddClick(); };
    ButImagesHide.OnClick = [this](vcl::TComponent*) { ButImagesHideClick(); };
    ButImageBlink.OnClick = [this](vcl::TComponent*) { ButImageBlinkClick(); };
    TimerBlink.OnTimer = [this](vcl::TComponent*) { TimerBlinkTimer(); };

    for (vcl::TMenuItem* item : {&ImagDelete1, &ImagDeleteAll1, &ImagOpacity1, &ImagColor1, &BlinkOpacity1,
                                 &BlinkColor1, &BlinkFrequency1, &ImagHelp1, &ImagClose1})
        PMImages.Items().Add(item);
    ImagDelete1.SetCaption("Delete");
    ImagDeleteAll1.SetCaption("Delete all");
    ImagOpacity1.SetCaption("Opacity");
    ImagColor1.SetCaption("Color");
    ImagHelp1.SetCaption("Help");
    ImagClose1.SetCaption("Close");
    ImagDelete1.OnClick = [this](vcl::TComponent*) { ImagDelete1Click(); };
    ImagDeleteAll1.OnClick = [this](vcl::TComponent*) { ImagDeleteAll1Click(); };
    ImagOpacity1.OnClick = [this](vcl::TComponent*) { ImagOpacity1Click(); };
    ImagColor1.OnClick = [this](vcl::TComponent*) { ImagColor1Click(); };
    BlinkOpacity1.OnClick = [this](vcl::TComponent*) { ImagBlinkOpacity1Click(); };
    BlinkColor1.OnClick = [this](vcl::TComponent*) { ImagBlinkColor1Click(); };
    BlinkFrequency1.OnClick = [this](vcl::TComponent*) { ImagBlinkFrequency1Click(); };
    ImagHelp1.OnClick = [this](vcl::TComponent*) { ButHelpClick(); };
    ImagClose1.OnClick = [this](vcl::TComponent*) { ImagClose1Click(); };
    // Notes that the menu has just closed, so that ButImagMenuClick can recognise the same press
    // arriving as a click on the button.
    PMImages.OnClose = [this] { imagesMenuClosed_.Start(&ButImagMenu); };
}

// The one toggle for this panel: the button, both menu entries and the opening of another planning
// panel end here.
void TFormChart::Images1Click()
{
    TogglePlanningPanel(Engine.ImagesVisible, Images1, PanelImages);
    // Read after the toggle has flipped the flag. The button must be set from code because the
    // panel can also open or close without a click on it.
    ButImages.SetDown(Engine.ImagesVisible);
}

void TFormChart::ButImagesClick()
{
    Images1Click();
}

void TFormChart::ImagClose1Click()
{
    Images1Click();
}

void TFormChart::ButImagMenuClick(vcl::TComponent* sender)
{
    // The press that closed the menu must not open it again.
    if (imagesMenuClosed_.IsQuickRepeat(sender)) return;
    // ImagDelete1Click and ImagDeleteAll1Click need at least one mapped image. The state is
    // refreshed at each opening, since images come and go between two openings.
    const bool any = Engine.MappedImages.Count() > 0;
    ImagDelete1.SetEnabled(any);
    ImagDeleteAll1.SetEnabled(any);
    PopupUnder(PMImages, ButImagMenu);
}

// Does not redraw by itself: the caller does, as ButImagesAddClick shows. A null document goes on
// with a null bitmap, and the result decides which message the user gets.
void TFormChart::AddImageToChart(TAstroDocument* document)
{
    vcl::TBitmap* display = document != nullptr ? document->DisplayBitmap() : nullptr;
    // The ov:: prefix is needed: inside this method the bare name would find the member function
    // of the same name, not the free function.
    switch (
        ov::AddImageToChart(Engine.MappedImages, document, display, GlobalOptions.Atlas.ImagesColorOnColor)) {
    case TAddImageResult::NoDocument:
        NeedOneImage(Translate("Image"));
        break;
    case TAddImageResult::NotCalibrated:
        NeedCalibration(Translate("Image"));
        break;
    case TAddImageResult::Added:
        break;
    }
}

void TFormChart::ButImagesAddClick()
{
    AddImageToChart(ActiveDocument());
    Redraw();
}

// The step starts from the chart's present centre, not from a remembered index. After CentreOn,
// the next press therefore goes on from the image just reached, and panning the chart by hand
// changes where the stepping resumes.
void TFormChart::ButImagesLeftClick(vcl::TComponent* sender)
{
    double ra = 0.0, dec = 0.0;
    Engine.Chart->GetCentre(ra, dec);
    const int32_t index = SteppedMappedImage(Engine.MappedImages, ra, dec, sender == &ButImagesRight);
    // A negative index means there is no image to step to, and the chart stays where it is.
    if (index < 0) return;
    const TChartMappedImage& image = Engine.MappedImages.Items(index);
    CentreOn(image.RA, image.Dec, 0.0);
}

// Deletes the image nearest to the chart's centre, not one under the pointer. Stepping to an image
// with the arrows first is thus the way to choose which one goes.
void TFormChart::ImagDelete1Click()
{
    double ra = 0.0, dec = 0.0;
    Engine.Chart->GetCentre(ra, dec);
    const int32_t index = Engine.MappedImages.NearestTo(ra, dec);
    if (index >= 0) Engine.MappedImages.Delete(index);
    Redraw();
}

void TFormChart::ImagDeleteAll1Click()
{
    Engine.MappedImages.Clear();
    Redraw();
}

// Edits the caller's option in place and returns true only when the dialog was accepted. On cancel
// the option is untouched, so callers skip the redraw. The swap is its own inverse: 0x102030 is
// shown as 0x302010 and comes back as 0x102030.
bool TFormChart::PickOverlayColor(int32_t& colour)
{
    // The options hold RGB order, the dialog the system's BGR.
    vcl::TColor chosen = SwapRB(static_cast<vcl::TColor>(colour));
    if (!vcl::UiServices().ColorDialog(chosen)) return false;
    colour = static_cast<int32_t>(SwapRB(chosen));
    return true;
}

void TFormChart::ImagColor1Click()
{
    if (PickOverlayColor(GlobalOptions.Atlas.ImagesColor)) Redraw();
}

void TFormChart::ImagBlinkColor1Click()
{
    if (PickOverlayColor(GlobalOptions.Atlas.ImagesBlinkColor)) Redraw();
}

void TFormChart::ImagOpacity1Click()
{
    if (AskStarPercent(Translate("Opacity"), kOpacityMin, GlobalOptions.Atlas.ImagesOpacity)) Redraw();
}

void TFormChart::ImagBlinkOpacity1Click()
{
    if (AskStarPercent(Translate("Blink") + ", " + Translate("Opacity"), kOpacityMin,
                       GlobalOptions.Atlas.ImagesBlinkOpacity))
        Redraw();
}

// Asks for a period in seconds, although the caption speaks of a frequency. A stored 500 is shown
// as 0.5, and an answer of 0.75 is stored as 750.
void TFormChart::ImagBlinkFrequency1Click()
{
    TAsk1f* ask = Ask1f();
    if (ask == nullptr) return;
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    ask->Setup(Translate("Frequency"), "s", kBlinkPeriodMin, kBlinkPeriodMax, atlas.ImagesBlinkTime / 1000.0,
               0.1, true, true, 0);
    if (ask->ShowModal() != vcl::mrOk) return;
    atlas.ImagesBlinkTime = RoundClamped(ask->Value * 1000.0);
    // Passes the new period to the timer at once, so a blink already running need not be
    // restarted.
    ApplyBlinkTime();
    Redraw();
}

// The lower bound of zero comes before the cast because a negative option would wrap: -1 would
// become 4294967295 ms, about 49 days.
void TFormChart::ApplyBlinkTime()
{
    TimerBlink.SetInterval(static_cast<uint32_t>(std::max(0, GlobalOptions.Atlas.ImagesBlinkTime)));
}

void TFormChart::StartBlink()
{
    // The options dialog may have changed the period since the last blink.
    ApplyBlinkTime();
    // The tag is set before the timer starts, so that every blink counts its ticks from the same
    // value. TimerBlinkTimer then adds one per tick and redraws.
    TimerBlink.Tag = kBlinkStartTag;
    TimerBlink.SetEnabled(true);
}

// Releases the Blink button as well, because ButImagesHideClick can end a blink without a click on
// it. Does not redraw; both callers do that afterwards.
void TFormChart::StopBlink()
{
    TimerBlink.SetEnabled(false);
    ButImageBlink.SetDown(false);
}

void TFormChart::ButImageBlinkClick()
{
    // The button has already changed state when the click arrives, so Down() here is the new
    // state: down starts the blink, up ends it.
    if (ButImageBlink.Down())
        StartBlink();
    else
        StopBlink();
    Redraw();
}

void TFormChart::TimerBlinkTimer()
{
    ++TimerBlink.Tag;
    Redraw();
}

// The timer, not the Blink button, tells whether a blink was on: the two buttons share a group, so
// pressing Hide has already released Blink by now. Without a running blink, Hide simply keeps the
// state the click gave it.
void TFormChart::ButImagesHideClick()
{
    // Hide pressed while blinking ends the blinking and leaves both buttons
    // up: the images show again.
    if (TimerBlink.Running()) {
        StopBlink();
        ButImagesHide.SetDown(false);
    }
    Redraw();
}

bool TFormChart::ImagesHidden() const
{
    return ButImagesHide.Down();
}

} // namespace ov
