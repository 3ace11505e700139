/*
 * Sets up the Gauss form, where each value has a bar and an edit whose changes go to the base's
 * TrackChange and EditChange under the engine's index for that value.
 */
#include "dialogs/fGauss.h"

namespace ov {

TFormGauss::TFormGauss(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Gauss");
    HelpContext = 538;
    AttachFrame(Engine);
    LabSigma.SetText("Sigma");
    BindParameter(TGaussEngine::kSigma, EdSigma, TbSigma);
    TbSigma.OnChange = [this](vcl::TComponent*) { TbSigmaChange(); };
    EdSigma.OnChange = [this](vcl::TComponent* sender) { EdSigmaChange(sender); };
    LabTransp.SetText("Opacity");
    BindParameter(TGaussEngine::kOpacity, EdTransp, TbTransp);
    TbTransp.SetValue(1000);
    EdTransp.SetValue(100.0);
    TbTransp.OnChange = [this](vcl::TComponent*) { TbTranspChange(); };
    EdTransp.OnChange = [this](vcl::TComponent* sender) { EdTranspChange(sender); };
    PlaceRow(0, &LabSigma, TbSigma, EdSigma);
    PlaceRow(1, &LabTransp, TbTransp, EdTransp);
    FinishLayout(2);
}

void TFormGauss::EditFollowUp(int32_t index)
{
    // The spin step follows the value: 99.9 still steps by 0.1, while 100 steps by 1.
    if (index == TGaussEngine::kSigma) EdSigma.Increment = EdSigma.Value() < 100.0 ? 0.1 : 1.0;
}

} // namespace ov
