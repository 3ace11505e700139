/*
 * Asks for the lower and upper limit of an image's visualization, given as ADU values, percentages
 * or sigmas, with an optional transfer function. AskVisualizationRange starts Engine, fills the
 * edits from the image and shows the form. Each user change ends in ControlChange, which refreshes
 * the dependent controls, marks Engine as changed and previews at once when the realtime button is
 * down. Values gathers the controls into one record, which Engine receives for a preview and for
 * OK.
 */
#include "tools/fEqualize.h"

#include "app/HelpTopics.h"
#include "base/image/TAImage.h"
#include "tools/DialogControls.h"
#include "tools/uHistogram.h"
#include "ui/Look.h"
#include "ui/ScreenScale.h"
#include "ui/TranslatedText.h"
#include "vcl/KeyCodes.h"
#include "vcl/LookControl.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

namespace ov {

namespace {

// AskVisualizationRange picks one of these two help pages by its equalize argument.
constexpr int32_t kEqualizeHelp = 325;
constexpr int32_t kSingleHelp = 322;

} // namespace

TFormEqualize::TFormEqualize(QWidget* parent) : vcl::TForm(parent)
{
    // Lets the form see keys before the focused control, which FormKeyDown relies on for Escape
    // and Return.
    KeyPreview = true;
    setFixedSize(ScaleByDpi(330), ScaleByDpi(190));
    const int32_t h = ScaleByDpi(22);
    // Sets up one method: a radio button and its two limits. The handlers keep references to the
    // controls passed in, so these must be members that live as long as the form.
    const auto row = [&](TMyRadButton& choice, const char* caption, TNumEdit& a, TNumEdit& b, int32_t y) {
        choice.SetCaption(TranslatedText(caption));
        choice.setGeometry(ScaleByDpi(10), y, ScaleByDpi(100), h);
        a.setGeometry(ScaleByDpi(115), y, ScaleByDpi(95), h);
        b.setGeometry(ScaleByDpi(220), y, ScaleByDpi(95), h);
        choice.OnClick = [this, &choice](vcl::TComponent*) {
            // The focus test lets through clicks of the user and drops those raised when code
            // checks the button.
            if (choice.hasFocus()) ControlChange(&choice);
        };
        a.OnChange = [this, &a](vcl::TComponent*) { ControlChange(&a); };
        b.OnChange = [this, &b](vcl::TComponent*) { ControlChange(&b); };
        a.OnConfirm = [this](vcl::TComponent*) { ButOkClick(); };
        b.OnConfirm = [this](vcl::TComponent*) { ButOkClick(); };
    };
    row(RBAdu, "ADU", EdAdu1, EdAdu2, ScaleByDpi(10));
    row(RBPerc, "Percentage", EdPerc1, EdPerc2, ScaleByDpi(38));
    row(RBSigma, "Sigma", EdSigma1, EdSigma2, ScaleByDpi(66));
    RBAdu.SetChecked(true);
    SetUpNumEdit(EdAdu1, 0, 0, 1, 0.0, false, 0);
    // The handlers are already attached, so these first values may run ControlChange; it returns
    // before marking a change because the form is not yet visible.
    EdAdu1.SetValue(0);
    SetUpNumEdit(EdAdu2, 0, 0, 1, 0.0, false, 0);
    EdAdu2.SetValue(255);
    SetUpNumEdit(EdPerc1, 0, 90, 0.5, 0.0, false, 0);
    EdPerc1.SetValue(5);
    SetUpNumEdit(EdPerc2, 20, 100, 0.1, 0.0, false, 0);
    EdPerc2.SetValue(99.5);
    SetUpNumEdit(EdSigma1, -10, 10, 0.1, 0.0, false, 0);
    EdSigma1.SetValue(-1.5);
    SetUpNumEdit(EdSigma2, 0, 0, 1, 0.0, false, 0);
    EdSigma2.SetValue(15);
    EdSigma2.SetDecimals(1);
    CBExp.SetCaption(TranslatedText("Transfer function"));
    CBExp.setGeometry(ScaleByDpi(10), ScaleByDpi(96), ScaleByDpi(140), h);
    CBExp.OnClick = [this](vcl::TComponent*) {
        if (CBExp.hasFocus()) ControlChange(&CBExp);
    };
    SetUpNumEdit(EdExp, -20, 20, 1, 0.0, false, 0);
    EdExp.SetValue(0);
    EdExp.AlwaysInteger = true;
    EdExp.setGeometry(ScaleByDpi(155), ScaleByDpi(96), ScaleByDpi(55), h);
    EdExp.OnChange = [this](vcl::TComponent*) { ControlChange(&EdExp); };
    EdExp.OnConfirm = [this](vcl::TComponent*) { ButOkClick(); };
    LabExp.setGeometry(ScaleByDpi(220), ScaleByDpi(96), ScaleByDpi(60), h);
    ButPreview.SetCaption(TranslatedText("Preview"));
    ButPreview.setGeometry(ScaleByDpi(10), ScaleByDpi(150), ScaleByDpi(70), ScaleByDpi(26));
    ButRealtime.setGeometry(ScaleByDpi(80), ScaleByDpi(150), ScaleByDpi(22), ScaleByDpi(26));
    JoinButtons(ButPreview, ButRealtime);
    ButPreview.OnClick = [this](vcl::TComponent*) { Preview(); };
    ButRealtime.OnClick = [this](vcl::TComponent*) { ButRealtimeClick(); };
    ButOk.SetCaption(TranslatedText("OK"));
    ButOk.setGeometry(ScaleByDpi(110), ScaleByDpi(150), ScaleByDpi(65), ScaleByDpi(26));
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    ButCancel.SetCaption(TranslatedText("Cancel"));
    ButCancel.setGeometry(ScaleByDpi(180), ScaleByDpi(150), ScaleByDpi(65), ScaleByDpi(26));
    ButCancel.OnClick = [this](vcl::TComponent*) { ButCancelClick(); };
    ButHelp.SetBitmapKind(TBitmapKind::bkHelp);
    ButHelp.setGeometry(ScaleByDpi(250), ScaleByDpi(150), ScaleByDpi(65), ScaleByDpi(26));
    ButHelp.OnClick = [this](vcl::TComponent*) { ShowHelpContext(HelpContext); };
    QKLang1.TranslateOwner();
}

vcl::TModalResult TFormEqualize::AskVisualizationRange(TAstroDocument* document, bool equalize,
                                                       TAImage& image, const std::function<void()>& callback,
                                                       bool selectAdu)
{
    SetCaption(TranslatedText(equalize ? "Equalize visualization" : "Min , Max  Visualization range ?"));
    HelpContext = equalize ? kEqualizeHelp : kSingleHelp;
    // Start comes before the edits are filled, since the Changed flag saved next must be the one
    // it leaves behind.
    Engine.Start(document, equalize, image, callback);
    // Filling the edits is no change of the user's.
    const bool changed = Engine.Changed;
    EdAdu1.SetValue(RoundSignificant(image.BlackLevel()));
    EdAdu2.SetValue(RoundSignificant(image.WhiteLevel()));
    EdExp.SetValue(TEqualizeEngine::StartExp(image.CurveKind()));
    // Written after EdExp, whose change can run UpdateExpLabel; the name of the curve the image
    // really uses thus has the last word.
    LabExp.setText(QString::fromStdString(UpperCaseAscii(TransferTypeName(image.CurveKind()))));
    Engine.Changed = changed;
    // When selectAdu is false, the method chosen before stays selected.
    if (selectAdu) RBAdu.SetChecked(true);
    // Needed here because checking a radio button from code does not get past the focus test to
    // ControlChange.
    UpdateLooks();
    UpdateIncrements();
    return ShowModal();
}

// Reads the edits of all three methods, whichever is chosen, and leaves the selection to Method.
// ADU is the fallback when neither of the other two buttons is checked.
TEqualizeEngine::TValues TFormEqualize::Values()
{
    TEqualizeEngine::TValues v;
    v.Method = RBPerc.Checked()    ? TEqualizeEngine::Percentage
               : RBSigma.Checked() ? TEqualizeEngine::Sigma
                                   : TEqualizeEngine::Adu;
    v.Adu1 = EdAdu1.Value();
    v.Adu2 = EdAdu2.Value();
    v.Perc1 = EdPerc1.Value();
    v.Perc2 = EdPerc2.Value();
    v.Sigma1 = EdSigma1.Value();
    v.Sigma2 = EdSigma2.Value();
    v.UseExp = CBExp.Checked();
    v.Exp = EdExp.GetIntValue();
    return v;
}

// Returns only the pair of the chosen method. With Percentage checked and 5 and 99.5 in its edits,
// low is 5 and high 99.5, whatever the ADU and sigma edits hold.
void TFormEqualize::GetValues(double& low, double& high, int32_t& method, int32_t& type)
{
    const TEqualizeEngine::TValues v = Values();
    method = v.Method;
    low = v.Method == TEqualizeEngine::Adu          ? v.Adu1
          : v.Method == TEqualizeEngine::Percentage ? v.Perc1
                                                    : v.Sigma1;
    high = v.Method == TEqualizeEngine::Adu          ? v.Adu2
           : v.Method == TEqualizeEngine::Percentage ? v.Perc2
                                                     : v.Sigma2;
    type = Engine.PreviewType(v);
}

void TFormEqualize::Preview()
{
    Engine.Preview(Values());
}

void TFormEqualize::ButOkClick()
{
    // The engine gets the final values before the modal result ends the dialog; ButCancelClick
    // keeps the same order.
    Engine.Ok(Values());
    SetModalResult(vcl::mrOk);
}

void TFormEqualize::ButCancelClick()
{
    Engine.Cancel();
    SetModalResult(vcl::mrCancel);
}

void TFormEqualize::ButRealtimeClick()
{
    // The button is switched by hand and ButPreview takes the same state, so the joined pair looks
    // like one. Switching on previews at once only if a change is waiting.
    ButRealtime.SetDown(!ButRealtime.Down());
    ButPreview.SetDown(ButRealtime.Down());
    if (ButRealtime.Down() && Engine.Changed) Preview();
}

void TFormEqualize::ControlChange(QWidget* sender)
{
    // These refreshes come before the visibility test, so they also run when code fills the edits
    // of the hidden form.
    if (sender == &EdExp) UpdateExpLabel();
    UpdateIncrements();
    UpdateLooks();
    if (!isVisible()) return;
    // An edit of a method that is not selected has no effect on the result. Typing in EdPerc1
    // while ADU is checked sets no change and starts no preview; radio buttons and the check box
    // are not TNumEdit and pass.
    if (dynamic_cast<const TNumEdit*>(sender) != nullptr && !EditLookEnabled(sender)) return;
    Engine.Changed = true;
    if (ButRealtime.Down()) Preview();
}

// Tells whether an edit counts in the present choice. The last line stands for EdExp, so a further
// edit needs a test of its own above it; the pairs must agree with UpdateLooks.
bool TFormEqualize::EditLookEnabled(const QWidget* edit) const
{
    if (edit == &EdAdu1 || edit == &EdAdu2) return RBAdu.Checked();
    if (edit == &EdPerc1 || edit == &EdPerc2) return RBPerc.Checked();
    if (edit == &EdSigma1 || edit == &EdSigma2) return RBSigma.Checked();
    return CBExp.Checked();
}

void TFormEqualize::UpdateLooks()
{
    vcl::SetControlEnabledLook(EdAdu1, RBAdu.Checked());
    vcl::SetControlEnabledLook(EdAdu2, RBAdu.Checked());
    vcl::SetControlEnabledLook(EdPerc1, RBPerc.Checked());
    vcl::SetControlEnabledLook(EdPerc2, RBPerc.Checked());
    vcl::SetControlEnabledLook(EdSigma1, RBSigma.Checked());
    vcl::SetControlEnabledLook(EdSigma2, RBSigma.Checked());
    vcl::SetControlEnabledLook(EdExp, CBExp.Checked());
}

void TFormEqualize::UpdateIncrements()
{
    // The steps depend on the current values, so they are worked out again after each change.
    // EdPerc1, EdSigma1 and EdExp keep the step set in the constructor.
    const TEqualizeEngine::TIncrements steps = TEqualizeEngine::Increments(Values());
    EdAdu1.Increment = steps.Adu1;
    EdAdu2.Increment = steps.Adu2;
    EdPerc2.Increment = steps.Perc2;
    EdSigma2.Increment = steps.Sigma2;
}

void TFormEqualize::UpdateExpLabel()
{
    // The sign is turned round: the edit holds the opposite of the curve number, so 3 in the edit
    // asks for the name of type -3.
    LabExp.setText(QString::fromStdString(UpperCaseAscii(TransferTypeName(-EdExp.GetIntValue()))));
}

void TFormEqualize::FormKeyDown(int32_t& key, vcl::TShiftState)
{
    if (key == vcl::VK_ESCAPE) {
        // A zero key counts as handled, so the focused control does not act on it as well.
        key = 0;
        ButCancelClick();
    } else if (key == vcl::VK_RETURN) {
        key = 0;
        ButOkClick();
    }
}

void InstallFormEqualize()
{
    // Registers how to make the form; the form itself is built when the factory runs the lambda,
    // and the caller then owns it.
    vcl::TFormFactory<IFormEqualize>::Install(
        [] { return std::unique_ptr<IFormEqualize>(vcl::CreateForm<TFormEqualize>(nullptr)); });
}

} // namespace ov
