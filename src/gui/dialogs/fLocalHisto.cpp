/*
 * Binds radius, strength and opacity to TLocalHistoEngine through the base class's rows, and adds
 * a check box for the fast approximation that also governs the Realtime button.
 */
#include "dialogs/fLocalHisto.h"

namespace ov {

TFormLocalHisto::TFormLocalHisto(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Local histogram equalization");
    HelpContext = 533;
    AttachFrame(Engine);
    BindParameterRow(TLocalHistoEngine::kRadius, 0, LabRadius, "Radius", TBRadius, EdRadius);
    BindParameterRow(TLocalHistoEngine::kStrength, 1, LabStrength, "Strength", TbStrength, EdStrength);
    BindParameterRow(TLocalHistoEngine::kOpacity, 2, LabOpacity, "Opacity", TbOpacity, EdOpacity);
    CBApprox.SetText("Fast approximation");
    CBApprox.SetChecked(true);
    CBApprox.OnClick = [this](vcl::TComponent*) { CBApproxClick(); };
    FinishLayout(3);
    CBApprox.setGeometry(220, ButCompare.y() + 4, 140, 18);
}

void TFormLocalHisto::ShowValues(const TLiveLaunch& launch)
{
    TLiveFilterForm::ShowValues(launch);
    // Set after the base class has shown its values, from the setting the engine holds for the
    // box.
    CBApprox.SetChecked(TLocalHistoEngine::ShownApprox());
}

void TFormLocalHisto::CBApproxClick()
{
    // The engine learns of the new state before the Realtime button is enabled or disabled to
    // match.
    Engine.ApproxClicked(CBApprox.Checked());
    ButRealtime.setEnabled(CBApprox.Checked());
}

bool TFormLocalHisto::BoxChecked(int32_t index)
{
    // An index other than kApproxBox gives false, since this dialog has no other box.
    return index == TLocalHistoEngine::kApproxBox && CBApprox.Checked();
}

} // namespace ov
