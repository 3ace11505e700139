#include "dialogs/fMultiLP.h"

namespace ov {

TFormMultiLowpass::TFormMultiLowpass(QWidget* parent) : TMultiLevelForm(parent)
{
    SetCaption("Multiscale Lowpass");
    HelpContext = 504;
    AttachFrame(Engine);
    LabFreq.setGeometry(10, 18, 300, 18);
    BindLevel(0, CBH1, TbC1, EdCoeff1);
    BindLevel(1, CBH2, TbC2, EdCoeff2);
    BindLevel(2, CBH3, TbC3, EdCoeff3);
    LabOpacity.SetText("Opacity");
    BindParameter(TMultiLowpassEngine::kOpacity, EdOpacity, TbOpacity);
    TbOpacity.OnChange = [this](vcl::TComponent*) { TbOpacityChange(); };
    EdOpacity.OnChange = [this](vcl::TComponent* sender) { EdOpacityChange(sender); };
    PlaceRow(TMultiLowpassEngine::kLevels + 1, &LabOpacity, TbOpacity, EdOpacity);
    FinishLayout(TMultiLowpassEngine::kLevels + 2);
}

void TFormMultiLowpass::FormCreate()
{
    TMultiLevelForm::FormCreate();
    ShowLevelsCaption(LabFreq);
}

} // namespace ov
