/*
 * Connects the low pass row and the Subtract/Divide pair to a TRemGradAdaptEngine, which does the
 * work and reads the choice back through BoxChecked. SetDocument restores the mode the engine last
 * showed. A mode click only notifies the engine, while Preview runs the operation and then has to
 * check that the dialog still exists.
 */
#include "dialogs/fRemGradAdapt.h"

#include <QCoreApplication>
#include <QPointer>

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
    ButPreview.OnClick = [this](vcl::TComponent*) { ButPreviewAdaptClick(); };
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

void TFormRemGradAdapt::ButPreviewAdaptClick()
{
    // A click that arrives while cancelling is barred is dropped before a preview can start.
    if (!Engine.CancelAllowed()) return;
    ButPreviewClick();
    // The wait window had the focus; what it left pending may close the
    // dialog.
    const QPointer<TFormRemGradAdapt> self(this);
    // Delivering the pending events here may delete this object. The QPointer then reads null, and
    // because it is tested first, Engine is not touched on a destroyed dialog.
    QCoreApplication::processEvents();
    if (self.isNull() || Engine.Closed()) return;
    activateWindow();
}

void TFormRemGradAdapt::ModeClick()
{
    Engine.OtherChanged();
}

bool TFormRemGradAdapt::BoxChecked(int32_t index)
{
    // Divide is the one box reported; another index gives false. Subtract needs no entry because
    // it is the opposite.
    return index == TRemGradAdaptEngine::kDivideBox && RBDivide.Checked();
}

} // namespace ov
