#include "dialogs/fMultiScale.h"

namespace ov {

TFormMultiScaleHP::TFormMultiScaleHP(QWidget* parent) : TMultiLevelForm(parent)
{
    SetCaption("Multiscale Highpass");
    HelpContext = 542;
    AttachFrame(Engine);
    LabFreq.setGeometry(10, 18, 300, 18);
    BindLevel(0, CBH1, TbC1, EdCoeff1);
    BindLevel(1, CBH2, TbC2, EdCoeff2);
    BindLevel(2, CBH3, TbC3, EdCoeff3);
    BindLevel(3, CBH4, TbC4, EdCoeff4);
    FinishLayout(TMultiScaleHPEngine::kLevels + 1);
}

void TFormMultiScaleHP::FormCreate()
{
    TMultiLevelForm::FormCreate();
    ShowLevelsCaption(LabFreq);
}

void TFormMultiScaleHP::EditFollowUp(int32_t index)
{
    Edit(index).repaint();
}

} // namespace ov
