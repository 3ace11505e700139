/*
 * Runs the dialog that fits and edits the photometric calibration of one document. The calibration
 * object holds the state: a handler writes the user's change into it, has it recalculated, and
 * ShowState then copies the result back into the controls. The flag ready_ keeps those copies from
 * being taken for user input. SetDocument has to come first, since the edit handlers do nothing
 * until it has run. The flag closed_ records whether the changes were settled by OK or Cancel, and
 * FormClose undoes them if they were not.
 */
#include "astrometry/fPhotom.h"

#include "app/HelpTopics.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "tools/DialogControls.h"
#include "ui/Translate.h"
#include "vcl/UiServices.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kPhotometryHelpTopic = 422;
constexpr const char* kPhotometryFilter = "Photometric polynomials  *.ppo|*.ppo";

QString PhotomText(const char* text)
{
    return QString::fromStdString(Translate(text));
}

void SetupPhotomNumber(TNumEdit& edit, double minimum, double maximum, double step, int32_t decimals)
{
    edit.MinValue = minimum;
    edit.MaxValue = maximum;
    edit.Increment = step;
    edit.SetDecimals(decimals);
}

} // namespace

TFormPhotom::TFormPhotom(QWidget* parent) : TForm(parent)
{
    setWindowTitle(PhotomText("Photometry"));
    setFixedSize(420, 400);
    LabelOC.SetText("O-C");
    LabelOC.setGeometry(12, 10, 60, 20);
    // The label has no click handler of its own; the filter lets eventFilter see a Ctrl+click on
    // it.
    LabelOC.installEventFilter(this);
    LabelMax.SetText(PhotomText("Max :"));
    LabelMax.setGeometry(80, 10, 50, 20);
    SetupPhotomNumber(EdOC, 0, 1000, 0.05, 1);
    EdOC.setGeometry(130, 8, 80, 24);
    MemoOC.setGeometry(12, 40, 200, 200);
    MemoOC.setReadOnly(true);
    // Lies over the lowest 30 pixels of the residual list (which spans 40 to 240), so ButBVClick
    // shortens the list whenever this panel is shown.
    PanBV.setGeometry(12, 210, 200, 30);
    SetupPhotomNumber(EdBVMin, -5, 5, 0.01, 2);
    EdBVMin.setGeometry(0, 2, 96, 24);
    EdBVMin.SetValue(-5);
    SetupPhotomNumber(EdBVMax, -5, 5, 0.01, 2);
    EdBVMax.setGeometry(102, 2, 96, 24);
    EdBVMax.SetValue(5);
    PanBV.setVisible(false);
    ButBV.SetText("B-V");
    ButBV.setGeometry(218, 8, 60, 24);
    ButBV.setCheckable(true);
    ButBV.setVisible(false);
    Label1.setGeometry(220, 40, 190, 20);
    Label2.setGeometry(220, 62, 190, 20);
    CBLinear.SetText(PhotomText("Linear") + " ( k2 = -2.5 )");
    CBLinear.setGeometry(220, 88, 190, 22);
    LabelZ.SetText("Z =");
    LabelZ.setGeometry(220, 118, 30, 20);
    SetupPhotomNumber(EdPoly0, -1e6, 1e6, 0.01, 3);
    EdPoly0.setGeometry(256, 116, 150, 24);
    LabelS.SetText("s =");
    LabelS.setGeometry(220, 148, 30, 20);
    SetupPhotomNumber(EdPoly1, -1e6, 1e6, 0.01, 3);
    EdPoly1.setGeometry(256, 146, 150, 24);
    ButOpen.SetText(PhotomText("Open"));
    ButOpen.setGeometry(220, 180, 90, 26);
    ButSave.SetText(PhotomText("Save"));
    ButSave.setGeometry(316, 180, 90, 26);
    ButInstMag.SetText(PhotomText("Instrumental magnitude"));
    ButInstMag.setGeometry(220, 212, 186, 26);
    GroupConvert.setTitle("ADU <-> Mag ");
    GroupConvert.setGeometry(12, 250, 396, 60);
    SetupPhotomNumber(EdVal, 1, 1e20, 1, 0);
    EdVal.setGeometry(8, 24, 180, 24);
    SetupPhotomNumber(EdMag, -30, 30, 0.1, 3);
    EdMag.setGeometry(200, 24, 180, 24);
    ButOk.SetText("OK");
    ButOk.setGeometry(140, 360, 80, 28);
    ButOk.SetDefault(true);
    ButCancel.SetText(PhotomText("Cancel"));
    ButCancel.setGeometry(230, 360, 80, 28);
    // No handler is needed: the result ends the modal loop, and FormClose then does the undoing.
    ButCancel.ModalResult = vcl::mrCancel;
    ButCancel.Cancel = true;
    ButHe.SetText(PhotomText("Help"));
    ButHe.setGeometry(320, 360, 80, 28);

    // Handlers are attached after the starting values were set, so those values trigger nothing.
    // The focus test lets through the user's typing and drops changes made by code.
    EdOC.OnChange = [this](vcl::TComponent*) {
        if (!ready_ || !EdOC.hasFocus()) return;
        calibration_.MaxResidual = EdOC.GetValue();
        Refit();
    };
    // The pointer is captured by value because the loop variable is gone when the handler runs.
    // Both limits are copied whichever one changed, so the fit sees a matching pair.
    for (TNumEdit* edit : {&EdBVMin, &EdBVMax})
        edit->OnChange = [this, edit](vcl::TComponent*) {
            if (!ready_ || !edit->hasFocus()) return;
            calibration_.BVMin = EdBVMin.GetValue();
            calibration_.BVMax = EdBVMax.GetValue();
            Refit();
        };
    CBLinear.OnClick = [this](vcl::TComponent*) {
        if (!ready_ || !isVisible() || !CBLinear.hasFocus()) return;
        calibration_.Linear = CBLinear.Checked();
        Refit();
    };
    EdPoly0.OnChange = [this](vcl::TComponent*) {
        if (!ready_ || !EdPoly0.hasFocus() || EdPoly0.isReadOnly() || !isVisible()) return;
        // Keeps the other handlers quiet while the calibration changes; ShowState sets the flag
        // again at its end.
        ready_ = false;
        calibration_.SetZeroPoint(EdPoly0.GetValue());
        ShowState();
    };
    EdPoly1.OnChange = [this](vcl::TComponent*) {
        if (!ready_ || !EdPoly1.hasFocus() || EdPoly1.isReadOnly() || !isVisible()) return;
        ready_ = false;
        calibration_.SetScale(EdPoly1.GetValue());
        ShowState();
    };
    // Typing a flux fills in the magnitude, and the handler below does the reverse. ShowState
    // skips the focused field, so the number being typed is not rewritten under the caret.
    EdVal.OnChange = [this](vcl::TComponent*) {
        if (!ready_ || !EdVal.hasFocus()) return;
        calibration_.ConverterFlux = EdVal.GetValue();
        calibration_.ConvertFlux();
        ShowState();
    };
    EdMag.OnChange = [this](vcl::TComponent*) {
        if (!ready_ || !EdMag.hasFocus()) return;
        calibration_.ConverterMag = EdMag.GetValue();
        calibration_.ConvertMagnitude();
        ShowState();
    };
    ButBV.OnClick = [this](vcl::TComponent*) { ButBVClick(); };
    ButOpen.OnClick = [this](vcl::TComponent*) { ButOpenClick(); };
    ButSave.OnClick = [this](vcl::TComponent*) { ButSaveClick(); };
    ButInstMag.OnClick = [this](vcl::TComponent*) {
        calibration_.ApplyInstrumental();
        ShowState();
    };
    ButOk.OnClick = [this](vcl::TComponent*) {
        TakeZeroPoint();
        calibration_.Ok();
        // Has to be set before the dialog closes, or FormClose would take this for an abandoned
        // dialog and call PressCancel.
        closed_ = true;
        SetModalResult(vcl::mrOk);
    };
    ButHe.OnClick = [](vcl::TComponent*) { ShowHelpContext(kPhotometryHelpTopic); };
}

void TFormPhotom::SetDocument(TAstroDocument* document)
{
    ready_ = false;
    // From here until OK or Cancel, closing the window rolls the calibration back.
    closed_ = false;
    calibration_.SetDocument(document);
    ShowState();
}

void TFormPhotom::ShowState()
{
    ready_ = false;
    const TPhotometricCalibration& c = calibration_;
    EdOC.SetValue(c.MaxResidual);
    EdOC.SetEnabled(c.ResidualLimitEnabled);
    EdOC.SetEnabledLook(c.ResidualLimitActive);
    ButOk.SetEnabled(c.OkEnabled);
    Label1.SetText(QString::fromStdString(c.TotalLabel));
    Label2.SetText(QString::fromStdString(c.ReferenceLabel));
    CBLinear.SetChecked(c.Linear);
    QString residuals;
    for (const std::string& line : c.ResidualLines)
        residuals += QString::fromStdString(line) + "\n";
    MemoOC.setPlainText(residuals);
    // A focused field keeps the user's text: rewriting "1." as "1.000" in the middle of typing
    // would disturb the entry.
    if (!EdPoly0.hasFocus()) EdPoly0.SetValue(c.ShownZeroPoint);
    if (!EdPoly1.hasFocus()) EdPoly1.SetValue(c.ShownScale);
    EdPoly0.setReadOnly(!c.CoefficientsEditable);
    EdPoly1.setReadOnly(!c.CoefficientsEditable);
    // The null test comes first, as the dialog may hold no document and Image is reached through
    // it.
    const bool calibrated = c.Document() != nullptr && c.Document()->Image->HasPhotometry;
    EdVal.SetEnabledLook(calibrated);
    EdMag.SetEnabledLook(calibrated);
    if (!EdVal.hasFocus()) EdVal.SetValue(c.ConverterFlux);
    if (!EdMag.hasFocus()) EdMag.SetValue(c.ConverterMag);
    ready_ = true;
}

// For changes that affect the fit itself: residual limit, colour range and the linear switch.
// Typed coefficients and converter values go straight to ShowState without a new solution.
void TFormPhotom::Refit()
{
    calibration_.Solve();
    ShowState();
}

void TFormPhotom::TakeZeroPoint()
{
    // Hands over the number on screen, so that Ok and Cancel work with what the user sees.
    calibration_.ShownZeroPoint = EdPoly0.GetValue();
}

void TFormPhotom::FormShow()
{
    const TAstroDocument* document = calibration_.Document();
    if (document == nullptr) return;
    const auto stars = document->Stars.Items();
    // One star with a colour index below 10 is enough to offer the button; a star at 0.65 counts,
    // one at 10 or above does not.
    if (std::any_of(stars.begin(), stars.end(), [](const TStarItem& s) { return s.BV < 10.0f; }))
        ButBV.setVisible(true);
    if (document->Stars.CountPhotometricRefs() == 0) {
        ButCancel.setFocus();
        // Without reference stars the converter gets a sample flux, but just while both of its
        // values are 1.0. A pair already worked out, such as 5000 and 12.3, is left alone.
        if (document->Image->HasPhotometry && calibration_.ConverterFlux == 1.0 &&
            calibration_.ConverterMag == 1.0) {
            calibration_.ConverterFlux = GlobalOptions.Misc.ADUTestPhotometry;
            calibration_.ConvertFlux();
            ShowState();
        }
    }
}

void TFormPhotom::ButBVClick()
{
    const bool show = !PanBV.isVisible();
    PanBV.setVisible(show);
    // A click has already toggled the checkable button, while a Ctrl+click on the label has not;
    // setting the state outright brings both routes into step.
    ButBV.setChecked(show);
    // With the panel 30 high the list becomes 200 - 30 - 5 = 165 and ends at 205, five pixels
    // above the panel at 210.
    MemoOC.setFixedHeight(show ? 200 - PanBV.height() - 5 : 200);
    calibration_.ColorRangeShown = show;
    calibration_.BVMin = EdBVMin.GetValue();
    calibration_.BVMax = EdBVMax.GetValue();
    Refit();
}

bool TFormPhotom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &LabelOC && event->type() == QEvent::MouseButtonPress &&
        (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        // Ctrl+click reveals the button even when no star passed the colour test in FormShow.
        // Returning true ends the event here; other events go on to the base class.
        ButBV.setVisible(true);
        ButBVClick();
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TFormPhotom::ButOpenClick()
{
    vcl::TFileDialogParams dialog;
    dialog.Filter = kPhotometryFilter;
    GlobalOptions.SetDialogInitialDir(dialog, false);
    if (vcl::UiServices().OpenFileDialog(dialog)) calibration_.LoadCoefficients(dialog.FileName);
    // Runs after a cancelled dialog too, where it shows the unchanged state again.
    ShowState();
}

void TFormPhotom::ButSaveClick()
{
    vcl::TFileDialogParams dialog;
    dialog.Filter = kPhotometryFilter;
    dialog.DefaultExt = "ppo";
    dialog.OverwritePrompt = true;
    GlobalOptions.SetDialogInitialDir(dialog, true);
    if (vcl::UiServices().SaveFileDialog(dialog)) calibration_.SaveCoefficients(dialog.FileName);
}

// Does the work of the OK button without setting a modal result, for callers that drive the
// calibration through the interface.
void TFormPhotom::PressOk()
{
    TakeZeroPoint();
    calibration_.Ok();
    closed_ = true;
}

void TFormPhotom::PressCancel()
{
    TakeZeroPoint();
    calibration_.Cancel();
    closed_ = true;
}

void TFormPhotom::FormClose(vcl::TCloseAction& action)
{
    // Closing any way but OK gives the document back as it was.
    if (!closed_) PressCancel();
    // Hiding keeps the form and its calibration for the next SetDocument. Since closed_ starts as
    // true, closing a form that never had a document cancels nothing.
    action = vcl::caHide;
}

void InstallPhotometryDialog()
{
    InstallDialogFactory<IFormPhotom, TFormPhotom>();
}

} // namespace ov
