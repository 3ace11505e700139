/*
 * Drives a repair tool that can be applied several times before OK. The three radio buttons give
 * the engine its mode through ListIndex, the width field is usable only when the engine says so,
 * and Apply, Undo and OK are passed straight to engine calls. ApplyLooks has to follow each mode
 * change, since it copies the engine's answer to the width field. Wheel turns over the dialog go
 * to DialogWheel together with the document.
 */
#include "dialogs/fRemoveEdge.h"

#include "dialogs/DialogWheel.h"
#include "ui/Translate.h"
#include "vcl/QtInput.h"

#include <QWheelEvent>

namespace ov {

TFormRemoveEdge::TFormRemoveEdge(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Remove edge");
    AttachFrame(Engine);
    ButHor.SetText("Horizontal");
    ButHor.SetChecked(true);
    ButVert.SetText("Vertical");
    ButFree.SetText("Free");
    for (TMyRadButton* button : {&ButHor, &ButVert, &ButFree})
        button->OnClick = [this, button](vcl::TComponent*) { ModeClick(*button); };
    BindEdit(TRemoveEdgeEngine::kWidth, EdWidth);
    EdWidth.OnChange = [this](vcl::TComponent*) { Engine.OtherChanged(); };
    ButApply.SetText("Apply and continue");
    ButApply.OnClick = [this](vcl::TComponent*) {
        Engine.ApplyClick();
        // Undo starts disabled and is updated from the engine after each Apply, because whether
        // there is something to undo is the engine's knowledge.
        ButUndo.setEnabled(Engine.UndoEnabled());
    };
    ButUndo.SetIconName("11_Undo");
    ButUndo.setEnabled(false);
    ButUndo.OnClick = [this](vcl::TComponent*) { ButUndoClick(); };
    ButOK.OnClick = [this](vcl::TComponent*) { Engine.OkClick(); };
    FinishLayout(3);
    ButHor.setGeometry(10, 21, 100, 18);
    ButVert.setGeometry(116, 21, 100, 18);
    ButFree.setGeometry(222, 21, 100, 18);
    LabWidth.setGeometry(10, 49, 120, 18);
    EdWidth.setGeometry(134, 46, 80, 22);
    ButApply.setGeometry(10, 74, 160, 26);
    ButUndo.setGeometry(176, 74, 30, 26);
}

void TFormRemoveEdge::FormCreate()
{
    TLiveFilterForm::FormCreate();
    // Built after the base FormCreate from two translated words and then lowered as a whole:
    // "Width" and "Pixels" give "width [pixels]".
    LabWidth.SetText(QString::fromStdString(Translate("Width") + " [" + Translate("Pixels") + "]").toLower());
}

void TFormRemoveEdge::SetDocument(const TLiveLaunch& launch)
{
    // The radio buttons are set before the base call, so a ListIndex query during it returns the
    // restored mode. ApplyLooks comes last, when the engine has its document.
    const int32_t mode = TRemoveEdgeEngine::ShownMode();
    ButHor.SetChecked(mode == TRemoveEdgeEngine::kHorizontal);
    ButVert.SetChecked(mode == TRemoveEdgeEngine::kVertical);
    ButFree.SetChecked(mode == TRemoveEdgeEngine::kFree);
    TLiveFilterForm::SetDocument(launch);
    ApplyLooks();
}

void TFormRemoveEdge::ModeClick(TMyRadButton& button)
{
    // The engine is told whether the button holds the focus, which lets it tell a user's click
    // from a check set by code.
    Engine.ModeClicked(button.hasFocus());
    ApplyLooks();
}

void TFormRemoveEdge::ButUndoClick()
{
    Engine.UndoClick();
}

void TFormRemoveEdge::ApplyLooks()
{
    EdWidth.SetEnabledLook(Engine.WidthEnabled());
}

int32_t TFormRemoveEdge::ListIndex(int32_t)
{
    // The index is ignored because the dialog has a single list. Horizontal is the fallback, so
    // the result is valid even when no button is checked.
    return ButVert.Checked()   ? TRemoveEdgeEngine::kVertical
           : ButFree.Checked() ? TRemoveEdgeEngine::kFree
                               : TRemoveEdgeEngine::kHorizontal;
}

void TFormRemoveEdge::wheelEvent(QWheelEvent* event)
{
    DialogWheel(Engine.Document, event->angleDelta().y(),
                vcl::ShiftStateOf(event->modifiers(), event->buttons()), EdWidth.hasFocus());
    // Accepting the event keeps Qt from passing the same wheel turn on to the parent widget.
    event->accept();
}

} // namespace ov
