/*
 * A dialog that turns the objects drawn by the atlas into annotations on an image document. The
 * constructor builds and wires the controls, FormCreate fills the lists and loads the stored
 * parameters, and Execute saves the document's annotations and runs the dialog. Each preview reads
 * the controls, collects objects through ObjectSource and hands them to ov::ApplyAnnotations
 * together with the saved list. Changed marks settings not yet applied, and Ready lets the change
 * handlers act only during Execute. Closing with anything but OK puts the saved list back.
 */
#include "atlas/fAnnoFromChart.h"
#include "ui/ScreenFonts.h"

#include "app/HelpTopics.h"
#include "astrometry/TSkyProvider.h"
#include "atlas/AnnoFromChart.h"
#include "atlas/fChart.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentWatch.h"
#include "documents/annotations/AnnotationTextCanvas.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/forms/IFormChart.h"
#include "documents/uAstroDoc.h"
#include "tools/DialogControls.h"
#include "ui/ListPainters.h"
#include "ui/Look.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/QtUiServices.h"
#include "vcl/Rounding.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kAnnoHelpTopic = 232;
// The wait between showing the form and the first real-time run.
constexpr int32_t kRealtimeDelayMs = 200;
constexpr int32_t kSwatchWidth = 40;
constexpr int32_t kSwatchHeight = 22;
// The swatches before the parameters are loaded ($00RRGGBB).
constexpr uint32_t kStartText = 0xD8D8B8;
constexpr uint32_t kStartFigure = 0xD8D8B8;
constexpr uint32_t kStartDeep = 0xF8CCB4;
constexpr uint32_t kStartAsteroid = 0xA0D4E0;
constexpr uint32_t kStartComet = 0xD0D0FF;

// The position in this list is what AtlFigureKind stores, so reordering would change the meaning
// of saved parameters. The English names are the keys passed to Translate.
constexpr const char* kAnnoFigureNames[kAnnoFigureCount] = {
    "Circle",     "Arrow",      "Square",     "Corners",    "Cross", "Cross - V", "Cross - H",
    "Cross - NE", "Cross - SE", "Cross - SW", "Cross - NW", "Point", "None"};
// The position is stored in AtlTextPos and compared with the atp constants in DrawPositionGlyph,
// so the order must match them.
constexpr const char* kAnnoTextPositions[kAnnoTextPosCount] = {"Top",   "Down",   "Left",
                                                               "Right", "Center", "None"};

QString AnnoText(std::string_view text)
{
    return QString::fromStdString(Translate(text));
}

// The entry of the figure list: the crosses as the translation of "Cross"
// and the rest of the entry.
QString FigureCaption(std::string_view name)
{
    // "Cross - NE" becomes the translated "Cross" followed by " - NE", so the compass letters stay
    // as they are. The plain "Cross" has five characters and is translated whole.
    if (!name.starts_with("Cross") || name.size() <= 5) return AnnoText(name);
    return AnnoText("Cross") + QString::fromStdString(std::string(name.substr(5)));
}

void SetupEdit(TNumEdit& edit, double minimum, double maximum, double value, double increment)
{
    // The limits are set before SetValue, so the value is written under the new range.
    edit.MinValue = minimum;
    edit.MaxValue = maximum;
    edit.ErrValue = value;
    edit.Increment = increment;
    edit.AlwaysInteger = true;
    edit.SetValue(value);
}

uint32_t SwatchColour(const TImg32& surface)
{
    // The swatch surface is where a chosen colour is kept: it is read back from the centre pixel,
    // without the top byte. SetSwatch must have painted the surface first.
    return surface.CenterPixel() & 0xFFFFFFu;
}

// The objects the atlas window draws; none without one.
int32_t AtlasObjects(std::span<TSkyItem> dest, int32_t maxCount, bool asteroids, bool comets, bool deepSky)
{
    // The cast gives null both when there is no chart window and when FormChart() is some other
    // implementation; either way no objects are reported.
    auto* chart = dynamic_cast<TFormChart*>(FormChart());
    return chart != nullptr ? chart->Engine.CollectObjects(dest, maxCount, asteroids, comets, deepSky) : 0;
}

} // namespace

// The buffer has one slot more than the maximum given to ObjectSource, so a count one above that
// maximum still reaches ov::ApplyAnnotations.
TFormAnnoFromChart::TFormAnnoFromChart(QWidget* parent)
    : TForm(parent), SavedAnnotations(std::make_unique<TAnnotationList>()), ObjectSource(AtlasObjects),
      objects_(kAnnoFromChartMaxObjects + 1)
{
    SetCaption("Annotations");
    HelpContext = kAnnoHelpTopic;
    // The form sees keys before the focused control, which FormKeyPress needs to catch Escape
    // anywhere in the dialog.
    KeyPreview = true;
    // The controls get their first values before any handler is attached, so building the form
    // triggers no change handling.
    BuildControls();
    WireHandlers();
}

TFormAnnoFromChart::~TFormAnnoFromChart() = default;

void TFormAnnoFromChart::BuildControls()
{
    const int32_t h = ScaleByDpi(22);
    // Position and width are scaled here, but height is used as passed, which is why h is already
    // scaled.
    const auto at = [](QWidget& w, int32_t x, int32_t y, int32_t width, int32_t height) {
        w.setGeometry(ScaleByDpi(x), ScaleByDpi(y), ScaleByDpi(width), height);
    };
    GBText.SetText("Text");
    at(GBText, 8, 8, 400, ScaleByDpi(58));
    at(CBFonts, 8, 24, 150, h);
    at(EdFontSize, 162, 24, 50, h);
    int32_t x = 218;
    // The buttons are 24 wide and 24 apart, at 218, 242 and 266, so they touch and can be joined
    // into one row in FormCreate.
    for (auto [button, caption] : {std::pair{&ButB, "B"}, std::pair{&ButI, "I"}, std::pair{&ButO, "O"}}) {
        button->SetCaption(QString::fromLatin1(caption));
        at(*button, x, 24, 24, h);
        x += 24;
    }
    at(CBTextPos, 296, 24, 60, h);
    at(PBColText, 360, 24, kSwatchWidth, kSwatchHeight);

    GBFigure.SetText("Figure");
    at(GBFigure, 8, 72, 400, ScaleByDpi(58));
    at(CBKind, 8, 24, 110, h);
    LabWidth.SetText("Width");
    at(LabWidth, 124, 27, 40, h);
    at(EdWidth, 164, 24, 50, h);
    LabTransparency.SetText("Transparency");
    at(LabTransparency, 218, 27, 80, h);
    at(EdTransparency, 296, 24, 50, h);
    LabColFigure.SetText("Color");
    at(LabColFigure, 350, 8, 50, ScaleByDpi(16));
    at(PBColFigure, 360, 24, kSwatchWidth, kSwatchHeight);

    GBOptions.SetText("Options");
    at(GBOptions, 8, 136, 400, ScaleByDpi(86));
    LabSize.SetText("Size");
    at(LabSize, 8, 27, 40, h);
    at(EdSize, 48, 24, 60, h);
    at(LabMagPerc, 116, 27, 90, h);
    at(EdMagPerc, 206, 24, 60, h);
    ButPreview.SetCaption("Preview");
    at(ButPreview, 280, 22, 80, ScaleByDpi(26));
    ButRealtime.SetCaption(QStringLiteral("\u25CB"));
    at(ButRealtime, 360, 22, 30, ScaleByDpi(26));
    CBDelete.SetText("Delete previous annotations");
    at(CBDelete, 8, 56, 180, h);
    CBAsteroids.SetText("Asteroids");
    at(CBAsteroids, 190, 56, 70, h);
    CBComets.SetText("Comets");
    at(CBComets, 262, 56, 64, h);
    CBDeepSky.SetText("Deep sky");
    at(CBDeepSky, 328, 56, 70, h);
    for (TMyChkBox* box : {&CBDelete, &CBAsteroids, &CBComets, &CBDeepSky})
        box->SetChecked(true);

    GBIndividual.SetText("Individual colors");
    at(GBIndividual, 8, 228, 400, ScaleByDpi(58));
    CBIndivText.SetText("Text");
    at(CBIndivText, 8, 18, 80, h);
    CBIndivFigure.SetText("Figure");
    at(CBIndivFigure, 8, 36, 80, h);
    // Three columns 96 apart, at 100, 196 and 292, each with a label above its swatch.
    x = 100;
    for (auto [label, box, caption] :
         {std::tuple{&LabColDeep, &PBColDeep, "Deep sky"}, std::tuple{&LabColAster, &PBColAster, "Asteroids"},
          std::tuple{&LabColComet, &PBColComet, "Comets"}}) {
        label->SetText(caption);
        at(*label, x, 14, 90, ScaleByDpi(16));
        at(*box, x, 30, kSwatchWidth, kSwatchHeight);
        x += 96;
    }

    ButSaveParams.SetCaption("Save parameters");
    at(ButSaveParams, 8, 296, 120, ScaleByDpi(28));
    // There is nothing to save until EdWidthChange sees a change and enables the button.
    ButSaveParams.setEnabled(false);
    ButOK.SetCaption("OK");
    at(ButOK, 152, 296, 80, ScaleByDpi(28));
    ButCa.SetCaption("Cancel");
    at(ButCa, 240, 296, 80, ScaleByDpi(28));
    ButHe.SetCaption("Help");
    at(ButHe, 328, 296, 80, ScaleByDpi(28));
    setFixedSize(ScaleByDpi(416), ScaleByDpi(332));

    // The arguments after the edit are minimum, maximum, starting value and step, so the font size
    // starts at 11 and moves by 1.
    SetupEdit(EdFontSize, kAnnTextSizeMin, kAnnTextSizeMax, 11, 1);
    SetupEdit(EdWidth, kAnnFigureWidthMin, kAnnFigureWidthMax, 2, 1);
    SetupEdit(EdTransparency, 0, 100, 0, 5);
    SetupEdit(EdSize, 8, 5000, 30, 2);
    SetupEdit(EdMagPerc, 0, 200, 0, 5);
    // The entries are added in English here, and FormCreate replaces their texts one by one, so
    // the number and order must stay the same.
    for (const char* name : kAnnoFigureNames)
        CBKind.AddItem(QString::fromLatin1(name));
    for (const char* position : kAnnoTextPositions)
        CBTextPos.AddItem(QString::fromLatin1(position));
    CBKind.SetItemIndex(0);
    CBTextPos.SetItemIndex(0);
    // The program paints the rows of these lists through the OnDrawItem handlers set in
    // WireHandlers.
    for (vcl::TComboBox* list : {&CBFonts, &CBKind, &CBTextPos})
        list->SetOwnerDraw(true);
    // The timer stays off until FormShow finds the real-time button down.
    Timer1.SetEnabled(false);
    Timer1.SetInterval(kRealtimeDelayMs);
}

void TFormAnnoFromChart::WireHandlers()
{
    // One handler serves every edit, list and check box, since each of them changes the result in
    // the same way.
    const vcl::TNotifyEvent change = [this](vcl::TComponent*) { EdWidthChange(); };
    for (TNumEdit* edit : {&EdFontSize, &EdWidth, &EdTransparency, &EdSize, &EdMagPerc})
        edit->OnChange = change;
    for (vcl::TComboBox* list : {&CBFonts, &CBKind, &CBTextPos})
        list->OnChange = change;
    for (TMyChkBox* box : {&CBDelete, &CBAsteroids, &CBComets, &CBDeepSky, &CBIndivText, &CBIndivFigure})
        box->OnClick = change;
    for (TXMButton* button : {&ButB, &ButI, &ButO})
        button->OnClick = [this, button](vcl::TComponent*) { ButBClick(*button); };
    // A face too tall for its row shows its name in a plain one.
    CBFonts.OnDrawItem = [this](vcl::TComponent*, int32_t index, const TRect& rect,
                                vcl::TOwnerDrawState state) {
        DrawFontListItem(CBFonts, index, rect, state, QStringLiteral("Courier New"), false);
    };
    for (vcl::TComboBox* list : {&CBKind, &CBTextPos})
        list->OnDrawItem = [this, list](vcl::TComponent*, int32_t index, const TRect& rect,
                                        vcl::TOwnerDrawState state) {
            DrawListItem(*list, index, rect, state);
        };
    // Painting only copies the prepared surface to the box. A surface without a bitmap, before its
    // first SetSwatch, draws nothing.
    for (vcl::TPaintBox* box : {&PBColText, &PBColFigure, &PBColDeep, &PBColAster, &PBColComet})
        box->OnPaint = [this, box](vcl::TComponent*) {
            TImg32& surface = SurfaceOf(*box);
            if (surface.Bitmap) box->Canvas().Draw(0, 0, vcl::ImageOfBitmap(*surface.Bitmap));
        };
    PBColText.OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t,
                                 int32_t) { PBColTextMouseUp(button); };
    PBColFigure.OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t,
                                   int32_t) { PBColFigureMouseUp(button); };
    // These three swatches ignore which mouse button was used, unlike the text and figure
    // swatches, where it selects the action.
    for (vcl::TPaintBox* box : {&PBColDeep, &PBColAster, &PBColComet})
        box->OnMouseUp = [this, box](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t,
                                     int32_t) { PBColDeepMouseUp(*box); };
    // Preview applies every time, even when Changed is false.
    ButPreview.OnClick = [this](vcl::TComponent*) { ApplyAnnotations(); };
    ButRealtime.OnClick = [this](vcl::TComponent*) { ButRealtimeClick(); };
    ButSaveParams.OnClick = [this](vcl::TComponent*) { ButSaveParamsClick(); };
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    ButCa.OnClick = [this](vcl::TComponent*) { ButCaClick(); };
    ButHe.OnClick = [](vcl::TComponent*) { ShowHelpContext(kAnnoHelpTopic); };
    Timer1.OnTimer = [this](vcl::TComponent*) { Timer1Timer(); };
}

void TFormAnnoFromChart::FormCreate()
{
    QKLang1.TranslateOwner();
    // Only the word is translated; the percent sign is added afterwards.
    LabMagPerc.SetText(AnnoText("Magnitude") + QStringLiteral(" %"));
    for (int32_t i = 0; i < kAnnoFigureCount; ++i)
        CBKind.SetItem(i, FigureCaption(kAnnoFigureNames[i]));
    for (int32_t i = 0; i < kAnnoTextPosCount; ++i)
        CBTextPos.SetItem(i, AnnoText(kAnnoTextPositions[i]));
    for (const std::string& family : vcl::UiServices().FontFamilies())
        CBFonts.AddItem(QString::fromStdString(family));
    const int32_t calibri = CBFonts.findText(ScreenFace("Calibri"));
    const int32_t arial = CBFonts.findText(ScreenFace("Arial"));
    // Calibri is preferred, then Arial, then the first font, and -1 selects nothing in an empty
    // list. LoadParams below chooses again from the stored name.
    CBFonts.SetItemIndex(calibri >= 0 ? calibri : arial >= 0 ? arial : (CBFonts.ItemCount() > 0 ? 0 : -1));
    for (vcl::TComboBox* list : {&CBFonts, &CBKind, &CBTextPos})
        list->SetItemHeight(ScaleByDpi(17));
    QPalette palette = ButB.palette();
    palette.setColor(QPalette::ButtonText, vcl::ToQColor(TextFaceBlend60()));
    ButB.setPalette(palette);
    // Each surface gets its size and a first colour here, so SwatchColour has a pixel to read.
    SetSwatch(PBColText, ColText, kStartText);
    SetSwatch(PBColFigure, ColFigure, kStartFigure);
    SetSwatch(PBColDeep, ColDeep, kStartDeep);
    SetSwatch(PBColAster, ColAster, kStartAsteroid);
    SetSwatch(PBColComet, ColComet, kStartComet);
    JoinButtonRow({&ButB, &ButI, &ButO});
    JoinButtonRow({&ButPreview, &ButRealtime});
    // LoadParams moves the controls, which can fire their change handlers. With Ready false these
    // neither enable the save button nor apply anything.
    Ready = false;
    LoadParams();
    PrepareLook();
}

void TFormAnnoFromChart::Execute(TAstroDocument* document)
{
    if (document == nullptr) return;
    Document = document;
    // The watch lets OpenDocument notice a document that is closed while the dialog is still up.
    watch_ = std::make_unique<TDocumentWatch>(document);
    // The copy is taken before anything is applied. It is both the starting list for every preview
    // and what a cancel gives back.
    CopyAnnotationList(*document->Annotations, *SavedAnnotations);
    savedModified_ = document->Annotations->Modified;
    // Starting as changed makes OK apply the annotations even if the user touches no control.
    Changed = true;
    Ready = true;
    ShowModal();
    // The clean-up waits until ShowModal has returned, because FormClose still needs Document and
    // the watch to restore the annotations. The timer may still be pending if the dialog was
    // closed quickly.
    Timer1.SetEnabled(false);
    Ready = false;
    Document = nullptr;
    watch_.reset();
}

TAstroDocument* TFormAnnoFromChart::OpenDocument() const
{
    // Gives null outside Execute and after the document was closed, so callers test the result
    // instead of using Document directly.
    return Document != nullptr && watch_ && watch_->StillOpen() ? Document : nullptr;
}

void TFormAnnoFromChart::ParamsFromControls(TAnnotationOptions& p)
{
    // Only the Atl fields are written, so any others in p keep their values. SaveParams relies on
    // this when it passes the global options.
    p.AtlFigureKind = CBKind.ItemIndex();
    p.AtlFigureWidth = EdWidth.GetIntValue();
    p.AtlFigureTransparency = EdTransparency.GetIntValue();
    p.AtlFigureColor = static_cast<int32_t>(SwatchColour(ColFigure));
    p.AtlDeepSkyColor = static_cast<int32_t>(SwatchColour(ColDeep));
    p.AtlCometColor = static_cast<int32_t>(SwatchColour(ColComet));
    p.AtlAsteroidColor = static_cast<int32_t>(SwatchColour(ColAster));
    p.AtlTextName = CBFonts.Text().toStdString();
    p.AtlTextSize = EdFontSize.GetIntValue();
    p.AtlTextStyle = (ButB.Down() ? 1 : 0) + (ButI.Down() ? 2 : 0) + (ButO.Down() ? 4 : 0);
    p.AtlTextPos = CBTextPos.ItemIndex();
    p.AtlTextColor = static_cast<int32_t>(SwatchColour(ColText));
    p.AtlSizePix = EdSize.GetIntValue();
    p.AtlSizeMag = EdMagPerc.GetValue();
    p.AtlDeletePrevious = CBDelete.Checked();
    p.AtlAsteroids = CBAsteroids.Checked();
    p.AtlComets = CBComets.Checked();
    p.AtlDeepSky = CBDeepSky.Checked();
    p.AtlIndividualColorText = CBIndivText.Checked();
    p.AtlIndividualColorFigure = CBIndivFigure.Checked();
}

void TFormAnnoFromChart::LoadParams()
{
    const TAnnotationOptions& p = GlobalOptions.Annotation;
    CBKind.SetIndexClamped(p.AtlFigureKind);
    EdWidth.SetValue(p.AtlFigureWidth);
    EdTransparency.SetValue(p.AtlFigureTransparency);
    SetSwatch(PBColFigure, ColFigure, static_cast<uint32_t>(p.AtlFigureColor));
    // An empty stored name counts as Calibri. If the face is not in the list, Tahoma is tried,
    // then the first font, and -1 is set when there are no fonts.
    const int32_t found =
        CBFonts.findText(ScreenFace(p.AtlTextName.empty() ? std::string("Calibri") : p.AtlTextName));
    const int32_t tahoma = CBFonts.findText(ScreenFace("Tahoma"));
    CBFonts.SetItemIndex(found >= 0 ? found : tahoma >= 0 ? tahoma : (CBFonts.ItemCount() > 0 ? 0 : -1));
    EdFontSize.SetValue(p.AtlTextSize);
    ButB.SetDown((p.AtlTextStyle & 1) != 0);
    ButI.SetDown((p.AtlTextStyle & 2) != 0);
    ButO.SetDown((p.AtlTextStyle & 4) != 0);
    CBTextPos.SetIndexClamped(p.AtlTextPos);
    SetSwatch(PBColText, ColText, static_cast<uint32_t>(p.AtlTextColor));
    EdSize.SetValue(p.AtlSizePix);
    EdMagPerc.SetValue(p.AtlSizeMag);
    CBDelete.SetChecked(p.AtlDeletePrevious);
    CBAsteroids.SetChecked(p.AtlAsteroids);
    CBComets.SetChecked(p.AtlComets);
    CBDeepSky.SetChecked(p.AtlDeepSky);
    CBIndivText.SetChecked(p.AtlIndividualColorText);
    CBIndivFigure.SetChecked(p.AtlIndividualColorFigure);
    SetSwatch(PBColDeep, ColDeep, static_cast<uint32_t>(p.AtlDeepSkyColor));
    SetSwatch(PBColAster, ColAster, static_cast<uint32_t>(p.AtlAsteroidColor));
    SetSwatch(PBColComet, ColComet, static_cast<uint32_t>(p.AtlCometColor));
}

void TFormAnnoFromChart::SaveParams()
{
    ParamsFromControls(GlobalOptions.Annotation);
}

void TFormAnnoFromChart::ApplyAnnotations()
{
    TAstroDocument* document = OpenDocument();
    if (document == nullptr) return;
    // A preview works on its own options, so the global ones change only through SaveParams.
    TAnnotationOptions params;
    ParamsFromControls(params);
    // Without an ObjectSource the count is 0. A negative count is also taken as 0 below, and one
    // beyond the buffer is cut to its size.
    const int32_t n = ObjectSource ? ObjectSource(objects_, kAnnoFromChartMaxObjects, params.AtlAsteroids,
                                                  params.AtlComets, params.AtlDeepSky)
                                   : 0;
    // Only within the buffer here; the object limit is ApplyAnnotations' own.
    const auto count = std::min(static_cast<size_t>(std::max(n, 0)), objects_.size());
    const std::unique_ptr<IAnnotationTextCanvas> canvas = DocumentTextCanvas(*document);
    // The ov:: prefix is needed because the method of the same name hides the free function. Each
    // run gets the list saved by Execute, not the result of the previous preview.
    ov::ApplyAnnotations(*document, *SavedAnnotations, std::span<const TSkyItem>(objects_).first(count),
                         params, canvas.get());
    // With the settings now applied, OK and switching on real time do not repeat the work.
    Changed = false;
}

void TFormAnnoFromChart::EdWidthChange()
{
    // Set before the test below, so a change made while the form is hidden or loading still counts
    // as not applied.
    Changed = true;
    if (!isVisible() || !Ready) return;
    ButSaveParams.setEnabled(true);
    if (ButRealtime.Down()) ApplyAnnotations();
}

void TFormAnnoFromChart::ButBClick(TXMButton& button)
{
    // The button does not latch by itself here: the click flips its state, and only then is the
    // change handled, so a real-time run reads the new style.
    button.SetDown(!button.Down());
    EdWidthChange();
}

bool TFormAnnoFromChart::PickColour(uint32_t& colour)
{
    // Swatches hold $00RRGGBB while a TColor has red in the low byte, so the ends are swapped on
    // the way in and back on the way out: 0xF8CCB4 goes to the dialog as 0xB4CCF8. If the dialog
    // is cancelled, colour keeps its value.
    vcl::TColor chosen = static_cast<vcl::TColor>(SwapRB(static_cast<vcl::TColor>(colour)));
    if (!vcl::UiServices().ColorDialog(chosen)) return false;
    colour = static_cast<uint32_t>(SwapRB(chosen)) & 0xFFFFFFu;
    return true;
}

void TFormAnnoFromChart::PBColTextMouseUp(vcl::TMouseButton button)
{
    // The middle button copies the figure colour without a dialog, the right one sets the picked
    // colour for both text and figure, and any other sets the text alone.
    if (button == vcl::mbMiddle) {
        SetSwatch(PBColText, ColText, SwatchColour(ColFigure));
    } else {
        uint32_t colour = SwatchColour(ColText);
        // A cancelled dialog leaves before EdWidthChange, so it does not count as a change.
        if (!PickColour(colour)) return;
        SetSwatch(PBColText, ColText, colour);
        if (button == vcl::mbRight) SetSwatch(PBColFigure, ColFigure, colour);
    }
    EdWidthChange();
}

void TFormAnnoFromChart::PBColFigureMouseUp(vcl::TMouseButton button)
{
    // The mirror of PBColTextMouseUp: middle copies the text colour, right sets both.
    if (button == vcl::mbMiddle) {
        SetSwatch(PBColFigure, ColFigure, SwatchColour(ColText));
    } else {
        uint32_t colour = SwatchColour(ColFigure);
        if (!PickColour(colour)) return;
        SetSwatch(PBColFigure, ColFigure, colour);
        if (button == vcl::mbRight) SetSwatch(PBColText, ColText, colour);
    }
    EdWidthChange();
}

void TFormAnnoFromChart::PBColDeepMouseUp(vcl::TPaintBox& box)
{
    TImg32& surface = SurfaceOf(box);
    uint32_t colour = SwatchColour(surface);
    if (!PickColour(colour)) return;
    SetSwatch(box, surface, colour);
    EdWidthChange();
}

void TFormAnnoFromChart::ButRealtimeClick()
{
    const bool on = !ButRealtime.Down();
    ButRealtime.SetDown(on);
    // Preview is shown pressed together with the real-time button, so the pair shows one state.
    ButPreview.SetDown(on);
    if (!on) {
        ButOK.setFocus();
    } else if (Changed) {
        ApplyAnnotations();
    }
}

void TFormAnnoFromChart::FormShow()
{
    // The button can still be down from an earlier showing. The first run is left to the timer,
    // because EdWidthChange applies nothing until the form is visible.
    if (ButRealtime.Down()) Timer1.SetEnabled(true);
}

void TFormAnnoFromChart::Timer1Timer()
{
    // While the form is not yet visible the timer keeps running and tries again at the next
    // interval; after that it fires once per showing.
    if (!isVisible()) return;
    Timer1.SetEnabled(false);
    EdWidthChange();
}

void TFormAnnoFromChart::ButSaveParamsClick()
{
    SaveParams();
    ButSaveParams.setEnabled(false);
}

void TFormAnnoFromChart::ButOKClick()
{
    // Settings already applied by a preview are not applied a second time.
    if (Changed) ApplyAnnotations();
    SetModalResult(vcl::mrOk);
}

void TFormAnnoFromChart::RestoreSavedAnnotations()
{
    // A document closed in the meantime has nothing to restore and is skipped.
    if (TAstroDocument* document = OpenDocument()) {
        CopyAnnotationList(*SavedAnnotations, *document->Annotations);
        // The flag saved by Execute is set after the list is copied, so a cancelled dialog does
        // not leave the annotations marked as modified.
        document->Annotations->Modified = savedModified_;
        document->UpdateDisplay();
        document->NotifyAnnotationWindow();
    }
}

void TFormAnnoFromChart::ButCaClick()
{
    // A modal dialog restores as it closes; see FormClose.
    SetModalResult(vcl::mrCancel);
    if (!Modal()) RestoreSavedAnnotations();
}

void TFormAnnoFromChart::FormClose(vcl::TCloseAction& /*action*/)
{
    // Every way out but OK (Cancel, Escape, the title bar, the application
    // quitting) gives the image back the annotations it had.
    if (ModalResult() != vcl::mrOk) RestoreSavedAnnotations();
}

void TFormAnnoFromChart::FormKeyPress(char16_t& key)
{
    // 27 is Escape. Zeroing the key uses it up, and the click then takes the same path as Cancel.
    if (key != 27) return;
    key = 0;
    ButCa.setFocus();
    ButCa.Click();
}

void TFormAnnoFromChart::SetSwatch(vcl::TPaintBox& box, TImg32& surface, uint32_t colour)
{
    // The surface is resized only when the box has changed size, and never below one pixel, so
    // there is always a centre pixel to read.
    if (surface.Width != box.width() || surface.Height != box.height())
        surface.SetSize(std::max(1, box.width()), std::max(1, box.height()));
    // The colour has to reach the centre of the panel, where SwatchColour reads it back.
    surface.DrawPanelBackground(colour & 0xFFFFFFu, vcl::COLOR_BTNFACE, true);
    box.update();
}

TImg32& TFormAnnoFromChart::SurfaceOf(const vcl::TPaintBox& box)
{
    // The boxes are matched by address. PBColDeep has no test of its own and is served by the last
    // return.
    if (&box == &PBColText) return ColText;
    if (&box == &PBColFigure) return ColFigure;
    if (&box == &PBColAster) return ColAster;
    if (&box == &PBColComet) return ColComet;
    return ColDeep;
}

namespace {

// The glyph of a figure-list entry in the square Box: the figure it draws.
void DrawFigureGlyph(vcl::TCanvas& canvas, uint8_t kind, const TRect& box)
{
    // The figure is inset from the box: a box from 0 to 17 gives l = 2, r = 14 and the centre 8.
    const int32_t l = box.Left + 2, t = box.Top + 2, r = box.Right - 3, b = box.Bottom - 3;
    const int32_t cx = (l + r) / 2, cy = (t + b) / 2;
    const auto line = [&canvas](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    canvas.Brush.Style = vcl::bsClear;
    switch (kind) {
    case akCircle:
        // The right and bottom edges are exclusive, so 1 is added to reach r and b.
        canvas.Ellipse(l, t, r + 1, b + 1);
        break;
    case akArrow:
        line(l, b, r, t);
        line(r, t, r - 4, t);
        line(r, t, r, t + 4);
        break;
    case akSquare:
        canvas.Rectangle(l, t, r + 1, b + 1);
        break;
    case akCorners:
        // Each entry is a corner and the directions in which its two arms run: the top right one
        // has -1, 1, so its arms go left and down.
        for (const auto [x, y, dx, dy] : {std::array{l, t, 1, 1}, std::array{r, t, -1, 1},
                                          std::array{l, b, 1, -1}, std::array{r, b, -1, -1}}) {
            line(x, y, x + 4 * dx, y);
            line(x, y, x, y + 4 * dy);
        }
        break;
    case akPoint:
        canvas.Brush.Style = vcl::bsSolid;
        // The point is a small disc filled in the pen colour, while the other figures are
        // outlines.
        canvas.Brush.Color = canvas.Pen.Color;
        canvas.Ellipse(cx - 2, cy - 2, cx + 3, cy + 3);
        break;
    case akNone:
        break;
    default: {
        // The crosses: arms with a gap at the centre, all four or some.
        const bool all = kind == akCross;
        const bool v = all || kind == akCrossV, h = all || kind == akCrossH;
        if (v) {
            // The upper arm stops at cy - 2 and the lower one starts at cy + 3, which leaves the
            // centre open. The horizontal arms do the same around cx.
            line(cx, t, cx, cy - 2);
            line(cx, cy + 3, cx, b + 1);
        }
        if (h) {
            line(l, cy, cx - 2, cy);
            line(cx + 3, cy, r + 1, cy);
        }
        if (kind == akCrossNE) line(cx + 2, cy - 2, r, t);
        if (kind == akCrossSE) line(cx + 2, cy + 2, r, b);
        if (kind == akCrossSW) line(cx - 2, cy + 2, l, b);
        if (kind == akCrossNW) line(cx - 2, cy - 2, l, t);
        break;
    }
    }
    // The brush is left solid for whatever is drawn next, whichever figure was chosen.
    canvas.Brush.Style = vcl::bsSolid;
}

// The glyph of a text-position entry: a small circle and a bar where the
// text goes.
void DrawPositionGlyph(vcl::TCanvas& canvas, int32_t position, const TRect& box)
{
    const int32_t cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2;
    canvas.Brush.Style = vcl::bsClear;
    canvas.Ellipse(cx - 3, cy - 3, cx + 4, cy + 4);
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = canvas.Pen.Color;
    // Half the width of the bar and an addition to its height. With the centre at (10, 10) the top
    // bar is the rectangle 6, 3, 15, 5, so 9 wide and 2 high, clear of the circle that starts at
    // 7.
    const int32_t w = 4, h = 1;
    switch (position) {
    case atpTop:
        canvas.FillRect({cx - w, cy - 7, cx + w + 1, cy - 6 + h});
        break;
    case atpDown:
        canvas.FillRect({cx - w, cy + 6, cx + w + 1, cy + 7 + h});
        break;
    case atpLeft:
        canvas.FillRect({cx - 9 - w, cy, cx - 6, cy + 1 + h});
        break;
    case atpRight:
        canvas.FillRect({cx + 7, cy, cx + 10 + w, cy + 1 + h});
        break;
    case atpCenter:
        canvas.FillRect({cx - 1, cy - 1, cx + 2, cy + 2});
        break;
    // "None" leaves the circle without a bar.
    default:
        break;
    }
}

} // namespace

void TFormAnnoFromChart::DrawListItem(vcl::TComboBox& list, int32_t index, const TRect& rect,
                                      vcl::TOwnerDrawState state)
{
    vcl::TCanvas& canvas = list.Canvas();
    const bool marked = (state & (vcl::odSelected | vcl::odFocused)) != 0;
    canvas.Brush.Color = marked ? PaleBlueColor3() : vcl::clWindow;
    canvas.FillRect(rect);
    canvas.Font.Color = vcl::clWindowText;
    canvas.Pen.Color = vcl::clWindowText;
    const int32_t height = rect.Bottom - rect.Top;
    // A narrow list shows the glyph alone, centred.
    const bool glyphOnly = rect.Right - rect.Left < 4 * height;
    // With a row 17 high, anything narrower than 68 shows the glyph alone: at a width of 60 it
    // starts at (60 - 17) / 2 = 21.
    const int32_t left = glyphOnly ? (rect.Left + rect.Right - height) / 2 : rect.Left + 2;
    const TRect box{left, rect.Top, left + height, rect.Bottom};
    // The figure list needs its index turned into an annotation kind first, while text positions
    // use the index as it is.
    if (&list == &CBKind)
        DrawFigureGlyph(canvas, AnnotationKindOfFigure(index), box);
    else
        DrawPositionGlyph(canvas, index, box);
    if (glyphOnly) return;
    const QString text = list.itemText(index);
    // A clear brush keeps the text from painting a background over the row colour; the solid style
    // is put back afterwards.
    canvas.Brush.Style = vcl::bsClear;
    canvas.TextOut(rect.Left + ScaleByDpi(24), rect.Top + (height - canvas.TextHeight(text)) / 2, text);
    canvas.Brush.Style = vcl::bsSolid;
}

void InstallFormAnnoFromChart()
{
    // Registers the form under its interface, so callers can reach the dialog through
    // IFormAnnoFromChart without knowing this class.
    InstallDialogFactory<IFormAnnoFromChart, TFormAnnoFromChart>();
}

} // namespace ov
