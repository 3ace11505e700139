/*
 * Builds the three-row adaptive saturation dialog and passes each edit on to the engine. A change
 * of the saturation also recolours the two rows that depend on it.
 */
#include "dialogs/fSatuAdapt.h"

#include "vcl/ControlColors.h"

namespace ov {

TFormSatuAdapt::TFormSatuAdapt(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Saturation");
    HelpContext = 905;
    AttachFrame(Engine);
    BindParameterRow(TSatuAdaptEngine::kSaturation, 0, LabSat, "Saturation", TbSat, EdSat);
    BindParameterRow(TSatuAdaptEngine::kHighlights, 1, LabHig, "Highlights", TbHig, EdHig);
    BindParameterRow(TSatuAdaptEngine::kBackground, 2, LabBkg, "Background", TbBkg, EdBkg);
    ButOK.OnClick = [this](vcl::TComponent*) { Engine.OkClick(); };
    FinishLayout(3);
}

void TFormSatuAdapt::EditFollowUp(int32_t index)
{
    // Only the saturation decides whether the other two rows take part, so editing those never
    // needs a recolouring.
    if (index == TSatuAdaptEngine::kSaturation) {
        const vcl::TColor colour = Engine.Saturating() ? vcl::clWindow : vcl::clBtnFace;
        TbHig.SetBarColor(colour);
        TbBkg.SetBarColor(colour);
        vcl::SetControlColor(EdHig, colour);
        vcl::SetControlColor(EdBkg, colour);
    }
    Engine.ParameterChanged(index);
}

} // namespace ov
