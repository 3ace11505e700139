/*
 * Lays out the white balance dialog and acts as the window its engine works through. Edits and
 * radio buttons report changes to the engine, along with whether the focus is in the controls
 * concerned. The engine reads values and choices, and writes results and colours, through the
 * window interface implemented here. The computing itself is left to the engine.
 */
#include "dialogs/fWhiteBalance.h"

#include "app/HelpTopics.h"
#include "dialogs/KeptDialog.h"
#include "ui/RadioGroups.h"
#include "vcl/Application.h"
#include "vcl/ControlColors.h"
#include "vcl/FormFactory.h"

#include <initializer_list>

namespace ov {

namespace {

// Edits of the user-defined values are written in dark blue.
constexpr vcl::TColor kWhiteBalanceUserText = 0xA00000;

} // namespace

TFormWhiteBalance::TFormWhiteBalance(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("White balance");
    HelpContext = 932;
    GBCoef.SetText("RGB coefficients");
    GBCoef.setGeometry(8, 8, 360, 86);
    // Three edits 100 wide at a pitch of 112 start at 12, 124 and 236 and end at 336, inside the
    // group's 360. The bias row below uses the same columns.
    int32_t x = 12;
    for (TNumEdit* edit : {&EdR, &EdG, &EdB}) {
        edit->MinValue = 0.0;
        edit->MaxValue = 1000.0;
        edit->Increment = 0.01;
        edit->SetPrecision(5);
        edit->SetDecimals(3);
        edit->ErrValue = 1.0;
        edit->SetValue(1.0);
        // Connected after the first value is set, so the initial 1.0 does not reach the engine as
        // an edit.
        edit->OnChange = [this](vcl::TComponent*) { Engine.CoefficientEdited(CoefficientFocused()); };
        edit->setGeometry(x, 22, 100, 22);
        x += 112;
    }
    x = 12;
    for (TNumEdit* edit : {&EdBiasR, &EdBiasG, &EdBiasB}) {
        edit->MinValue = 0.0;
        edit->MaxValue = 1e15;
        edit->Increment = 10.0;
        edit->OnChange = [this](vcl::TComponent*) { Engine.BiasEdited(BiasEditFocused()); };
        edit->setGeometry(x, 52, 100, 22);
        x += 112;
    }
    GBAlg.SetText("Algorithm");
    GBAlg.setGeometry(8, 100, 176, 170);
    GBBias.SetText("Bias");
    GBBias.setGeometry(192, 100, 176, 170);
    int32_t tag = 1;
    for (auto [button, text] :
         std::initializer_list<std::pair<TMyRadButton*, const char*>>{{&RBA1, "Average"},
                                                                      {&RBA2, "Adaptive"},
                                                                      {&RBA3, "Histogram"},
                                                                      {&RBA4, "White point"},
                                                                      {&RBA5, "None"},
                                                                      {&RBA6, "User defined"}}) {
        button->SetText(text);
        // The tag follows the order of the list and also sets the row: tag 1 stands at 20, tag 6
        // at 20 + 24 * 5 = 140. Reordering the list therefore changes the tags as well as the
        // layout.
        button->Tag = tag;
        button->setGeometry(12, 20 + 24 * (tag - 1), 150, 20);
        button->OnClick = [this](vcl::TComponent*) {
            Engine.AlgorithmClicked(RadioGroupFocused(GBAlg), CoefficientFocused());
        };
        ++tag;
    }
    tag = 1;
    for (auto [button, text] :
         std::initializer_list<std::pair<TMyRadButton*, const char*>>{{&RBB1, "RGB"},
                                                                      {&RBB2, "Sky background"},
                                                                      {&RBB3, "Average"},
                                                                      {&RBB4, "Minimum"},
                                                                      {&RBB5, "None"},
                                                                      {&RBB6, "User defined"}}) {
        button->SetText(text);
        button->Tag = tag;
        button->setGeometry(12, 20 + 24 * (tag - 1), 150, 20);
        button->OnClick = [this](vcl::TComponent*) {
            Engine.BiasClicked(RadioGroupFocused(GBBias), BiasEditFocused());
        };
        ++tag;
    }
    // The first method of each group is the starting choice. The handlers are already connected
    // here, so a check that raises a click reaches the engine while the form is still being
    // constructed.
    RBA1.SetChecked(true);
    RBB1.SetChecked(true);
    constexpr int32_t kButtonTop = 280;
    ButHe.SetText("Help");
    ButHe.SetBitmapKind(TBitmapKind::bkHelp);
    ButHe.OnClick = [this](vcl::TComponent*) { ShowHelpContext(932); };
    ButHe.setGeometry(8, kButtonTop, 80, 26);
    ButCompare.SetText("Compare");
    ButCompare.SetIconName("03_Compare");
    ButCompare.OnClick = [this](vcl::TComponent*) { Engine.ButCompareClick(); };
    ButCompare.setGeometry(96, kButtonTop, 96, 26);
    ButOK.SetText("OK");
    // OK has no fixed modal result, unlike Cancel: the dialog ends with mrOk only while the engine
    // does not report itself lost; otherwise the click does nothing.
    ButOK.OnClick = [this](vcl::TComponent*) {
        if (!Engine.Lost()) SetModalResult(vcl::mrOk);
    };
    ButOK.setGeometry(200, kButtonTop, 80, 26);
    ButCa.SetText("Cancel");
    ButCa.Cancel = true;
    ButCa.ModalResult = vcl::mrCancel;
    ButCa.setGeometry(288, kButtonTop, 80, 26);
    // The buttons end at 280 + 26 = 306 and at 288 + 80 = 368, which leaves a margin of 8 below
    // and to the right.
    setFixedSize(376, kButtonTop + 34);
}

// Translation belongs here and not in the constructor's first lines, as the captions must be set
// before TranslateOwner() can work on them.
void TFormWhiteBalance::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook(true, true);
}

// The form is kept between calls, so centred_ is a member and lasts from one showing to the next.
vcl::TModalResult TFormWhiteBalance::ShowFor(TAstroDocument* document)
{
    return ShowKeptDialog(*this, Engine, document, centred_);
}

// Escape (27) cancels from whichever control has the focus; setting the key to 0 marks it as used.
// The focus moves to Cancel first, so it has left the edits, and the focus tests below no longer
// find it there, when the click runs.
void TFormWhiteBalance::FormKeyPress(char16_t& key)
{
    if (key != 27) return;
    key = 0;
    ButCa.setFocus();
    ButCa.Click();
}

bool TFormWhiteBalance::CoefficientFocused() const
{
    return EdR.hasFocus() || EdG.hasFocus() || EdB.hasFocus();
}

bool TFormWhiteBalance::BiasEditFocused() const
{
    return EdBiasR.hasFocus() || EdBiasG.hasFocus() || EdBiasB.hasFocus();
}

// Coefficients come first, then biases, each as red, green, blue; ShowCoefficients() and
// ShowBiases() take their arrays in that same order.
TWhiteBalanceEdits TFormWhiteBalance::EditValues()
{
    return {{EdR.Value(), EdG.Value(), EdB.Value()}, {EdBiasR.Value(), EdBiasG.Value(), EdBiasB.Value()}};
}

void TFormWhiteBalance::ShowCoefficients(const std::array<double, 3>& values)
{
    EdR.SetValue(values[0]);
    EdG.SetValue(values[1]);
    EdB.SetValue(values[2]);
}

void TFormWhiteBalance::ShowBiases(const std::array<double, 3>& values)
{
    EdBiasR.SetValue(values[0]);
    EdBiasG.SetValue(values[1]);
    EdBiasB.SetValue(values[2]);
}

int32_t TFormWhiteBalance::AlgorithmIndex()
{
    return GetRadioGroupValue(GBAlg, 1);
}

int32_t TFormWhiteBalance::BiasIndex()
{
    return GetRadioGroupValue(GBBias, 1);
}

// The two rows are coloured independently, and a false flag restores the normal window colour. A
// TColor keeps blue in its high byte, which is why 0xA00000 is a blue and not a red.
void TFormWhiteBalance::ShowUserColours(bool coefficients, bool biases)
{
    for (TNumEdit* edit : {&EdR, &EdG, &EdB})
        vcl::SetControlFontColor(*edit, coefficients ? kWhiteBalanceUserText : vcl::clWindowText);
    for (TNumEdit* edit : {&EdBiasR, &EdBiasG, &EdBiasB})
        vcl::SetControlFontColor(*edit, biases ? kWhiteBalanceUserText : vcl::clWindowText);
}

// Replaces the step of 10 set in the constructor, for all three channels alike.
void TFormWhiteBalance::SetBiasIncrement(double increment)
{
    for (TNumEdit* edit : {&EdBiasR, &EdBiasG, &EdBiasB})
        edit->Increment = increment;
}

// Registers a maker, not a form: nothing is built until the factory runs it. The caller then owns
// the form through its interface.
void InstallWhiteBalanceDialog()
{
    vcl::TFormFactory<IFormWhiteBalance>::Install(
        [] { return std::unique_ptr<IFormWhiteBalance>(vcl::CreateForm<TFormWhiteBalance>(nullptr)); });
}

} // namespace ov
