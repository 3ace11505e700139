/*
 * Builds a live filter window with three parameters. Each pairs a track bar with an edit under one
 * engine index, and both controls hand their changes to the base class with that index. The engine
 * is attached before any parameter is bound, and the rows are placed last.
 */
#include "dialogs/fUMask.h"

namespace ov {

TFormUMask::TFormUMask(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Unsharp mask");
    HelpContext = 514;
    AttachFrame(Engine);
    LabSigma.SetText("Sigma");
    BindParameter(TUMaskEngine::kSigma, EdSigma, TbSigma);
    TbSigma.OnChange = [this](vcl::TComponent*) { TbSigmaChange(); };
    EdSigma.OnChange = [this](vcl::TComponent* sender) { EdSigmaChange(sender); };
    LabCoeff.SetText("Coefficient");
    BindParameter(TUMaskEngine::kCoefficient, EdCoeff, TbC);
    TbC.OnChange = [this](vcl::TComponent*) { TbCChange(); };
    EdCoeff.OnChange = [this](vcl::TComponent* sender) { EdCoeffChange(sender); };
    LabAdapt.SetText("Adaptive");
    BindParameter(TUMaskEngine::kAdaptive, EdAdapt, TbAdapt);
    TbAdapt.OnChange = [this](vcl::TComponent*) { TbAdaptChange(); };
    EdAdapt.OnChange = [this](vcl::TComponent* sender) { EdAdaptChange(sender); };
    PlaceRow(0, &LabSigma, TbSigma, EdSigma);
    PlaceRow(1, &LabCoeff, TbC, EdCoeff);
    PlaceRow(2, &LabAdapt, TbAdapt, EdAdapt);
    FinishLayout(3);
}

void TFormUMask::EditFollowUp(int32_t index)
{
    // An edit at 99.9 steps by 0.2, one at 100 by 1.0; the other parameters' increments are left
    // alone.
    if (index == TUMaskEngine::kSigma) EdSigma.Increment = EdSigma.Value() < 100.0 ? 0.2 : 1.0;
}

} // namespace ov
