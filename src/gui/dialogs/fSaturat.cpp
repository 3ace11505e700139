/*
 * Lays out the hue and saturation dialog and links its sliders, edits and tick box to the engine.
 * The brightness range can be set by one slider or by two edits; the slider writes both edits
 * before the engine hears of the move. A button folds the range section by hiding its controls and
 * laying the form out for fewer rows.
 */
#include "dialogs/fSaturat.h"

#include "vcl/ControlColors.h"

#include <algorithm>
#include <initializer_list>

namespace ov {

namespace {

// The rows of the group: the section below row 2 folds away.
constexpr int32_t kSaturatFoldedRows = 3;
// Adds the slider row and the row of two edits to the three rows that stay visible.
constexpr int32_t kSaturatOpenRows = 5;

} // namespace

TFormSaturation::TFormSaturation(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Hue and Saturation");
    HelpContext = 905;
    AttachFrame(Engine);
    BindParameterRow(TSaturationEngine::kSaturation, 0, LabS, "Saturation", TbS, EdS);
    BindParameterRow(TSaturationEngine::kHue, 1, LabH, "Hue", TbH, EdH);
    BindEdit(TSaturationEngine::kBackgroundMin, EdBMin);
    BindEdit(TSaturationEngine::kBackgroundMax, EdBMax);
    // The engine gets the focus state along with the edge, so it can tell typing from a value set
    // by code.
    EdBMin.OnChange = [this](vcl::TComponent*) {
        Engine.EdgeChanged(TSaturationEngine::kBackgroundMin, EdBMin.hasFocus());
    };
    EdBMax.OnChange = [this](vcl::TComponent*) {
        Engine.EdgeChanged(TSaturationEngine::kBackgroundMax, EdBMax.hasFocus());
    };
    CbBkg.SetText("Don't process sky background");
    CbBkg.OnClick = [this](vcl::TComponent*) { CbBkgClick(); };
    ButSkyBackground.SetText("Sky background ...");
    ButSkyBackground.OnClick = [this](vcl::TComponent*) { ButSkyBackgroundClick(); };
    LabRange.SetText("Range");
    TbBkg.SetMinValue(-100);
    TbBkg.SetMaxValue(200);
    TbBkg.SetMarks(15);
    TbBkg.OnChange = [this](vcl::TComponent*) { TbBkgChange(); };
    LabMinus.SetText("-");
    ButOK.OnClick = [this](vcl::TComponent*) { Engine.OkClick(); };

    const int32_t row2 = EdH.y() + 28;
    CbBkg.setGeometry(10, row2 + 3, 200, 18);
    // A translated caption may need more than 200 pixels.
    CbBkg.resize(std::max(CbBkg.width(), CbBkg.sizeHint().width()), CbBkg.height());
    ButSkyBackground.setGeometry(230, row2, 120, 24);
    LabRange.setGeometry(10, row2 + 31, 64, 18);
    TbBkg.setGeometry(76, row2 + 28, 274, 24);
    EdBMin.setGeometry(76, row2 + 56, 120, 22);
    LabMinus.setGeometry(206, row2 + 59, 10, 18);
    EdBMax.setGeometry(222, row2 + 56, 120, 22);
    FinishLayout(kSaturatOpenRows);
}

void TFormSaturation::ShowValues(const TLiveLaunch& launch)
{
    TLiveFilterForm::ShowValues(launch);
    CbBkg.SetChecked(TSaturationEngine::ShownProtect());
    // Reads the tick box, so it has to follow SetChecked.
    ApplyProtectLook();
}

void TFormSaturation::SetDocument(const TLiveLaunch& launch)
{
    TLiveFilterForm::SetDocument(launch);
    EdBMin.SetValue(Engine.BaseLow());
    EdBMax.SetValue(Engine.BaseHigh());
}

void TFormSaturation::FormShow()
{
    // The click handler inverts the button, so it is first set to the opposite of the wanted
    // state: with protection ticked it goes up here, and the call then puts it down and opens the
    // section.
    ButSkyBackground.SetDown(!CbBkg.Checked());
    ButSkyBackgroundClick();
    Engine.FormShow();
}

void TFormSaturation::ButSkyBackgroundClick()
{
    const bool open = !ButSkyBackground.Down();
    ButSkyBackground.SetDown(open);
    for (QWidget* control : std::initializer_list<QWidget*>{&LabRange, &TbBkg, &EdBMin, &LabMinus, &EdBMax})
        control->setVisible(open);
    FinishLayout(open ? kSaturatOpenRows : kSaturatFoldedRows);
}

void TFormSaturation::CbBkgClick()
{
    ApplyProtectLook();
    Engine.ControlClicked(CbBkg.hasFocus());
}

void TFormSaturation::TbBkgChange()
{
    // Without focus the slider was moved by code, and the edits must keep their values.
    if (!TbBkg.hasFocus()) return;
    const auto [low, high] = Engine.BackgroundRange(TbBkg.Value());
    EdBMin.SetValue(low);
    EdBMax.SetValue(high);
    Engine.RangeMoved();
}

void TFormSaturation::ApplyProtectLook()
{
    const bool on = CbBkg.Checked();
    TbBkg.SetBarColor(on ? vcl::clWindow : vcl::clBtnFace);
    for (TNumEdit* edit : {&EdBMin, &EdBMax}) {
        vcl::SetControlColor(*edit, on ? vcl::clWindow : vcl::clBtnFace);
        vcl::SetControlFontColor(*edit, on ? vcl::clWindowText : vcl::clGrayText);
        edit->SetArrowsGrey(!on);
    }
    vcl::SetControlFontColor(LabMinus, on ? vcl::clWindowText : vcl::clGrayText);
}

} // namespace ov
