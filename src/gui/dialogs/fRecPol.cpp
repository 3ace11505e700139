/*
 * Asks for the origin, radius and angular scale of a polar conversion and hands them back as a
 * TPolarParams. SetDocument must run before the dialog is shown: it takes proposals from
 * PolarParamsFor, limits the origin to the image and fills the fields. OK reads the fields back
 * into params_, which GetParameters returns. The scale also goes into a static shared by all
 * instances, so the next dialog starts from it.
 */
#include "dialogs/fRecPol.h"

#include "documents/uAstroDoc.h"
#include "tools/DialogControls.h"
#include "ui/Translate.h"

namespace ov {

namespace {

constexpr int32_t kRecPolHelpContext = 416;

} // namespace

void InstallFormRecPol()
{
    InstallDialogFactory<IFormRecPol, TFormRecPol>();
}

double& TFormRecPol::LastPixelsPerDegree()
{
    // Initialised on the first call and alive until the program ends. It is returned by reference
    // so that ButOkClick can assign through the call.
    static double last = 2.0;
    return last;
}

TFormRecPol::TFormRecPol(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("Rectangular to polar");
    HelpContext = kRecPolHelpContext;
    const std::pair<vcl::TLabel*, TNumEdit*> rows[] = {
        {&LabX, &EdX}, {&LabY, &EdY}, {&LabRadius, &EdRadius}, {&LabPixDeg, &EdPixDeg}};
    int32_t top = 12;
    for (const auto& [label, edit] : rows) {
        label->setGeometry(12, top + 4, 110, 18);
        edit->setGeometry(126, top, 90, 24);
        top += 30;
    }
    LabX.SetText("X origin");
    LabY.SetText("Y origin");
    LabRadius.SetText("Radius");
    SetUpNumEdit(EdX, 0, 30000, 1, 0, true, 0);
    SetUpNumEdit(EdY, 0, 30000, 1, 0, true, 0);
    SetUpNumEdit(EdRadius, 5, 10000, 1, 5, true, 0);
    SetUpNumEdit(EdPixDeg, 0.1, 10, 0.1, 2, false, 1);
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    // Wide enough for Help, OK and Cancel side by side.
    PlaceDialogButtons(*this, ButOk, ButCa, ButHe, top + 8, 252);
}

void TFormRecPol::FormCreate()
{
    QKLang1.TranslateOwner();
    // Composed after TranslateOwner has run, so that pass cannot overwrite it.
    LabPixDeg.SetText(QString::fromStdString(Translate("Pixel") + " / \u00b0"));
    PrepareLook(true, true);
}

void TFormRecPol::SetDocument(TAstroDocument& document)
{
    int32_t px = 0, py = 0;
    // GetPointPixel is asked only when points exist. If either test fails, hasPoint is false and
    // PolarParamsFor is told not to count on px and py.
    const bool hasPoint = document.HasPoints() && document.GetPointPixel(0, px, py);
    const TPolarParams& p = params_ =
        PolarParamsFor(document.Width(), document.Height(), hasPoint, px, py, LastPixelsPerDegree());
    // The limits come before the values, so a proposal is held against this image and not against
    // the 30000 set at construction. A width of 4000 allows X from 0 to 3999.
    EdX.MaxValue = document.Width() - 1;
    EdY.MaxValue = document.Height() - 1;
    EdX.SetValue(p.X);
    EdY.SetValue(p.Y);
    EdRadius.SetValue(p.Radius);
    EdPixDeg.SetValue(p.PixelsPerDegree);
}

void TFormRecPol::ButOkClick()
{
    // Only these four members are overwritten; anything else PolarParamsFor put into params_
    // stays.
    params_.X = EdX.GetIntValue();
    params_.Y = EdY.GetIntValue();
    params_.Radius = EdRadius.GetIntValue();
    params_.PixelsPerDegree = EdPixDeg.GetValue();
    // Remembered on OK only, so a cancelled dialog leaves the old scale in place.
    LastPixelsPerDegree() = params_.PixelsPerDegree;
    SetModalResult(vcl::mrOk);
}

} // namespace ov
