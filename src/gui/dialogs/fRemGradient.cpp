/*
 * Feeds the gradient engine from two sliders, a mode pair, a flat field box and a sample point
 * grid. The sliders are bound to engine parameters by index, the boxes are read back through
 * BoxChecked, and the points per row are pushed into Engine.PointsPerRow. OK is tied to
 * Engine.OkEnabled and is evaluated again whenever the window becomes active. The timer starts
 * disabled and runs only while Realtime is down.
 */
#include "dialogs/fRemGradient.h"

#include "documents/uAstroDoc.h"

#include <QEvent>

#include <string>

namespace ov {

TFormRemoveGradient::TFormRemoveGradient(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Remove gradient");
    HelpContext = 534;
    AttachFrame(Engine);
    BindParameterRow(TRemGradientEngine::kSmooth, 0, LabSmooth, "Smooth", TbSmooth, EdSmooth);
    BindParameterRow(TRemGradientEngine::kOpacity, 1, LabTransp, "Opacity", TbTransp, EdTransp);
    RBSubtract.SetText("Subtract");
    RBSubtract.SetChecked(true);
    RBDivide.SetText("Divide");
    RBSubtract.OnClick = [this](vcl::TComponent*) { ModeClick(); };
    RBDivide.OnClick = [this](vcl::TComponent*) { ModeClick(); };
    CBShowFlat.SetText("Create flat field");
    CBShowFlat.OnClick = [this](vcl::TComponent*) { ModeClick(); };
    // The limits and the fallback come from the engine, so the field and the grid code share one
    // range.
    EdPoints.MinValue = TRemGradientEngine::kMinPointsPerRow;
    EdPoints.MaxValue = TRemGradientEngine::kMaxPointsPerRow;
    EdPoints.ErrValue = TRemGradientEngine::kPointsPerRowErr;
    EdPoints.AlwaysInteger = true;
    EdPoints.OnChange = [this](vcl::TComponent*) { EdPointsChange(); };
    ButPoints.SetText("Add points");
    ButPoints.OnClick = [this](vcl::TComponent*) { ButPointsClick(); };
    CBPointsVisible.SetText("Visible");
    CBPointsVisible.SetChecked(true);
    CBPointsVisible.OnClick = [this](vcl::TComponent*) { CBPointsVisibleClick(); };
    TimerPoints.SetInterval(TRemGradientEngine::kTimerMs);
    TimerPoints.SetEnabled(false);
    TimerPoints.OnTimer = [this](vcl::TComponent*) { TimerPointsTimer(); };
    FinishLayout(4);
    RBSubtract.setGeometry(10, EdTransp.y() + 31, 90, 18);
    RBDivide.setGeometry(104, EdTransp.y() + 31, 80, 18);
    CBShowFlat.setGeometry(200, EdTransp.y() + 31, 150, 18);
    // All controls of the grid row hang on this one offset, 58 pixels under the opacity field; the
    // small additions centre controls of different height.
    const int32_t pointsRow = EdTransp.y() + 58;
    ButPoints.setGeometry(10, pointsRow, 90, 24);
    EdPoints.setGeometry(106, pointsRow + 1, 50, 22);
    LabYPoints.setGeometry(162, pointsRow + 4, 50, 18);
    CBPointsVisible.setGeometry(230, pointsRow + 3, 110, 18);
}

void TFormRemoveGradient::SetDocument(const TLiveLaunch& launch)
{
    // The base class attaches the launch first; the later lines, OkEnabled above all, then ask
    // about the document now in use.
    TLiveFilterForm::SetDocument(launch);
    RBDivide.SetChecked(TRemGradientEngine::ShownDivide());
    RBSubtract.SetChecked(!TRemGradientEngine::ShownDivide());
    EdPoints.SetValue(TRemGradientEngine::ShownPointsPerRow());
    ButOK.setEnabled(Engine.OkEnabled());
}

void TFormRemoveGradient::EdPointsChange()
{
    // Stored before the null test, so a count entered while no document is attached still reaches
    // the engine. Only the label needs the image size.
    Engine.PointsPerRow = EdPoints.GetIntValue();
    if (Engine.Document == nullptr) return;
    // The user chooses the columns and the engine derives the rows from the image's proportions,
    // so the label completes the grid size, for instance "x 8" behind a 12.
    LabYPoints.SetText(QString::fromStdString(
        "x " + std::to_string(TRemGradientEngine::GridRows(Engine.Document->Width(),
                                                           Engine.Document->Height(), Engine.PointsPerRow))));
}

void TFormRemoveGradient::ButPointsClick()
{
    // Read again from the field, so AddPoints works with the number on screen even if no change
    // event came before the click.
    Engine.PointsPerRow = EdPoints.GetIntValue();
    Engine.AddPoints();
    // Points have just been requested, so OK opens at once without waiting for the next
    // activation.
    ButOK.setEnabled(true);
}

void TFormRemoveGradient::ModeClick()
{
    // Shared by both radio buttons and the flat field box. The engine hears of the change first,
    // then a preview follows if Realtime is on.
    Engine.OtherChanged();
    Engine.PreviewIfRealtime();
}

void TFormRemoveGradient::CBPointsVisibleClick()
{
    Engine.SetPointsVisible(CBPointsVisible.Checked());
}

void TFormRemoveGradient::TimerPointsTimer()
{
    Engine.TimerPointsTick();
}

void TFormRemoveGradient::RealtimeClicked()
{
    // The timer follows the button in both directions: releasing Realtime stops the ticks.
    TimerPoints.SetEnabled(Engine.RealtimeDown());
}

bool TFormRemoveGradient::BoxChecked(int32_t index)
{
    // The engine knows two boxes here, Divide and the flat field. An index that is neither gives
    // false.
    if (index == TRemGradientEngine::kDivideBox) return RBDivide.Checked();
    return index == TRemGradientEngine::kFlatBox && CBShowFlat.Checked();
}

void TFormRemoveGradient::changeEvent(QEvent* event)
{
    TLiveFilterForm::changeEvent(event);
    // ActivationChange arrives on losing the focus as well as on gaining it; isActiveWindow keeps
    // only the gain, when the user returns from the image window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) ButOK.setEnabled(Engine.OkEnabled());
}

} // namespace ov
