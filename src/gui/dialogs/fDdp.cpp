/*
 * Lays out the DDP parameters in the live-filter frame and keeps dependent controls in step with
 * the high-pass box and the document. SetDocument settles what the document allows, and ShowValues
 * fills in the values and the box state. An empty launch turns the same form into a modal
 * parameter dialog without preview buttons.
 */
#include "dialogs/fDdp.h"

#include "ui/Translate.h"

#include <initializer_list>

namespace ov {

TFormDdp::TFormDdp(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("DDP");
    HelpContext = 515;
    AttachFrame(Engine);
    BindParameterRow(TDdpEngine::kBackground, 0, LabBkg, "Background", TbBkg, EdBkg);
    BindParameterRow(TDdpEngine::kWhitePoint, 1, LabSat, "White point", TbSat, EdSat);
    BindParameterRow(TDdpEngine::kGamma, 2, LabGamma, "Gamma", TbGamma, EdGamma);
    // Row 3 holds the high-pass box above its parameters.
    BindParameterRow(TDdpEngine::kSigma, 4, LabSigma, "Sigma", TbSigma, EdSigma);
    BindParameterRow(TDdpEngine::kStrength, 5, LabStre, "Strength", TbStre, EdStre);
    BindParameterRow(TDdpEngine::kWhiteBalance, 6, LabWhiteBalance, "White balance", TBWhiteBalance,
                     EdWhiteBalance);
    BindParameterRow(TDdpEngine::kColorStretch, 7, LabColorStretch, "", TBColorStretch, EdColorStretch);
    CBHighPass.SetText("High pass");
    CBHighPass.OnClick = [this](vcl::TComponent*) { CBHighPassClick(); };
    FinishLayout(8);
    // This falls into row 3, which the jump from row 2 to row 4 leaves free. The restore button
    // below takes its place from ButHe, so both are set after FinishLayout.
    CBHighPass.setGeometry(10, EdGamma.y() + 31, 150, 18);
    ButRestore.SetText("Default values");
    ButRestore.OnClick = [this](vcl::TComponent*) { ButRestoreClick(); };
    ButRestore.setGeometry(ButHe.x() + ButHe.width() + 4, ButHe.y(), 100, ButHe.height());
}

void TFormDdp::ShowValues(const TLiveLaunch& launch)
{
    LabColorStretch.SetText(
        QString::fromStdString(Translate("Saturation") + " (" + Translate("ASinH") + ")"));
    TLiveFilterForm::ShowValues(launch);
    CBHighPass.SetChecked(TDdpEngine::ShownHighPass());
    // Called directly so that the sigma and strength rows match the box even when SetChecked
    // leaves its state as it was.
    ApplyHighPass();
}

void TFormDdp::SetDocument(const TLiveLaunch& launch)
{
    TLiveFilterForm::SetDocument(launch);
    // Asked after the base class has taken the launch, because the answer depends on the engine's
    // document.
    const bool colour = Engine.ColourControlsEnabled();
    for (QWidget* control :
         std::initializer_list<QWidget*>{&LabWhiteBalance, &TBWhiteBalance, &EdWhiteBalance, &LabColorStretch,
                                         &TBColorStretch, &EdColorStretch})
        control->setEnabled(colour);
    ButPreview.SetVisible(launch.Document != nullptr);
    ButRealtime.SetVisible(launch.Document != nullptr);
}

void TFormDdp::ApplyHighPass()
{
    const bool on = CBHighPass.Checked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{&LabSigma, &TbSigma, &EdSigma, &LabStre, &TbStre, &EdStre})
        control->setEnabled(on);
}

void TFormDdp::CBHighPassClick()
{
    ApplyHighPass();
    // Without the visibility and focus tests, setting the box from code could count as an edit by
    // the user.
    if (isVisible() && CBHighPass.hasFocus()) EditChange(TDdpEngine::kWhitePoint, &EdSat);
}

void TFormDdp::ButRestoreClick()
{
    CBHighPass.SetChecked(false);
    // HasDefault is asked before DefaultValue, so parameters without a default keep their current
    // value.
    for (int32_t i = 0; i < static_cast<int32_t>(TDdpEngine::kParameters.size()); ++i)
        if (TDdpEngine::HasDefault(i)) Edit(i).SetValue(TDdpEngine::DefaultValue(i));
}

void TFormDdp::EditFollowUp(int32_t index)
{
    // From 9.8 a step of 0.2 reaches 10.0, where the step becomes 1.0; one step down from there
    // gives 9.0 and the fine step returns.
    if (index == TDdpEngine::kSigma) EdSigma.Increment = EdSigma.Value() < 10.0 ? 0.2 : 1.0;
}

bool TFormDdp::BoxChecked(int32_t index)
{
    return index == TDdpEngine::kHighPassBox && CBHighPass.Checked();
}

void InstallDdpParameterDialog()
{
    SetDdpParameterDialog([] {
        TFormDdp* form = vcl::CreateForm<TFormDdp>(nullptr);
        LiveDialog(TLiveDialog::Ddp) = form;
        // The empty launch has no document, which hides Preview and Realtime before the form is
        // shown.
        form->SetDocument(TLiveLaunch{});
        form->Position = vcl::poMainFormCenter;
        form->ShowModal();
    });
}

} // namespace ov
