/*
 * Offers one opacity value to a TRemoveSpotEngine and sends Preview and OK directly to it. The
 * bound field supplies the number, and edits merely notify the engine. Wheel turns are handed to
 * DialogWheel with the engine's document.
 */
#include "dialogs/fRemoveSpot.h"

#include "dialogs/DialogWheel.h"
#include "vcl/QtInput.h"

#include <QWheelEvent>

namespace ov {

TFormRemoveSpot::TFormRemoveSpot(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Remove spot");
    AttachFrame(Engine);
    LabOpacity.SetText("Opacity");
    BindEdit(TRemoveSpotEngine::kOpacity, EdOpacity);
    // No preview is requested from here; a new opacity is only reported.
    EdOpacity.OnChange = [this](vcl::TComponent*) { Engine.OtherChanged(); };
    LabPercent.SetText("%");
    ButPreview.OnClick = [this](vcl::TComponent*) { Engine.PreviewClick(); };
    ButOK.OnClick = [this](vcl::TComponent*) { Engine.OkClick(); };
    FinishLayout(1);
    LabOpacity.setGeometry(10, 21, 100, 18);
    EdOpacity.setGeometry(116, 18, 80, 22);
    LabPercent.setGeometry(200, 21, 16, 18);
}

void TFormRemoveSpot::wheelEvent(QWheelEvent* event)
{
    // The last argument says whether the opacity field has the focus, so DialogWheel can take that
    // into account.
    DialogWheel(Engine.Document, event->angleDelta().y(),
                vcl::ShiftStateOf(event->modifiers(), event->buttons()), EdOpacity.hasFocus());
    event->accept();
}

} // namespace ov
