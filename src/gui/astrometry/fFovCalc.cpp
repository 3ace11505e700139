/*
 * Computes the field of view from focal length and sensor width and refreshes the text whenever
 * either edit changes. The constructor starts from the remembered pair, and only the OK handler
 * writes a new pair back, so cancelling leaves it alone.
 */
#include "astrometry/fFovCalc.h"

#include "astrometry/FindCenterParameters.h"
#include "ui/Translate.h"

namespace ov {

namespace {

QString FovText(const char* text)
{
    return QString::fromStdString(Translate(text));
}

void SetupFovEdit(TNumEdit& edit, TFindCenterRange range, double step, int32_t decimals, double value)
{
    edit.MinValue = range.Min;
    edit.MaxValue = range.Max;
    edit.Increment = step;
    edit.SetDecimals(decimals);
    edit.SetValue(value);
}

} // namespace

double& TFormFovCalc::RememberedFocal()
{
    // A function static handed out by reference: the OK handler assigns through it, and each later
    // dialog starts from the same variable.
    static double focal = kStartFocal;
    return focal;
}

double& TFormFovCalc::RememberedWidth()
{
    static double width = kStartWidth;
    return width;
}

TFormFovCalc::TFormFovCalc(QWidget* parent) : TForm(parent)
{
    setWindowTitle(FovText("Field of view calculator"));
    setFixedSize(300, 150);
    LabFocal.SetText(FovText("Focal length (mm)"));
    LabFocal.setGeometry(12, 12, 150, 22);
    SetupFovEdit(EdFocal, kFocalRange, 10.0, 0, RememberedFocal());
    EdFocal.setGeometry(170, 10, 110, 24);
    LabWidth.SetText(FovText("Sensor width (mm)"));
    LabWidth.setGeometry(12, 44, 150, 22);
    SetupFovEdit(EdWidth, kSensorWidthRange, 0.05, 2, RememberedWidth());
    EdWidth.setGeometry(170, 42, 110, 24);
    LabFov.setGeometry(12, 78, 270, 22);
    ButOk.SetText("OK");
    ButOk.setGeometry(110, 112, 80, 28);
    ButOk.SetDefault(true);
    ButCancel.SetText(FovText("Cancel"));
    ButCancel.setGeometry(200, 112, 80, 28);
    ButCancel.ModalResult = vcl::mrCancel;
    ButCancel.Cancel = true;

    // Attached after the edits have their values, so FormShow has to produce the first text.
    EdFocal.OnChange = [this](vcl::TComponent*) { ShowField(); };
    EdWidth.OnChange = [this](vcl::TComponent*) { ShowField(); };
    ButOk.OnClick = [this](vcl::TComponent*) {
        RememberedFocal() = EdFocal.GetValue();
        RememberedWidth() = EdWidth.GetValue();
        SetModalResult(vcl::mrOk);
    };
}

double TFormFovCalc::FieldArcmin()
{
    // The namespace prefix is required, since the plain name would find this member, which takes
    // no arguments, and not compile.
    return ov::FieldArcmin(EdWidth.GetValue(), EdFocal.GetValue());
}

void TFormFovCalc::FormShow()
{
    ShowField();
}

void TFormFovCalc::ShowField()
{
    LabFov.SetText(QString::fromStdString(FieldArcminText(EdWidth.GetValue(), EdFocal.GetValue())));
}

} // namespace ov
