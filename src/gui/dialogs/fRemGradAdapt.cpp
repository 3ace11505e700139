#include "dialogs/fRemGradAdapt.h"

namespace ov {

TFormRemGradAdapt::TFormRemGradAdapt(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Remove gradient adaptive");
    AttachFrame(Engine);
    BindParameterRow(TRemGradAdaptEngine::kLowPass, 0, LabLowPass, "Low pass", TbLowPass, EdLowPass);
    RBSubtract.SetText("Subtract");
    RBSubtract.SetChecked(true);
    RBDivide.SetText("Divide");
    RBSubtract.OnClick = [this](vcl::TComponent*) { ModeClick(); };
    RBDivide.OnClick = [this](vcl::TComponent*) { ModeClick(); };
    FinishLayout(2);
    RBSubtract.setGeometry(10, EdLowPass.y() + 31, 90, 18);
    RBDivide.setGeometry(104, EdLowPass.y() + 31, 80, 18);
}

void TFormRemGradAdapt::SetDocument(const TLiveLaunch& launch)
{
    TLiveFilterForm::SetDocument(launch);
    RBDivide.SetChecked(TRemGradAdaptEngine::ShownDivide());
    RBSubtract.SetChecked(!TRemGradAdaptEngine::ShownDivide());
}

void TFormRemGradAdapt::ModeClick()
{
    Engine.OtherChanged();
}

bool TFormRemGradAdapt::BoxChecked(int32_t index)
{
    return index == TRemGradAdaptEngine::kDivideBox && RBDivide.Checked();
}

} // namespace ov
