/*
 * Adds an opacity row to the shared level rows, with its own change handlers.
 */
#include "dialogs/fMultiLP.h"

namespace ov {

TFormMultiLowpass::TFormMultiLowpass(QWidget* parent) : TMultiLevelForm(parent)
{
    SetCaption("Multiscale Lowpass");
    HelpContext = 504;
    AttachFrame(Engine);
    BindFirstLevels();
    LabOpacity.SetText("Opacity");
    BindParameter(TMultiLowpassEngine::kOpacity, EdOpacity, TbOpacity);
    // Assigned after BindParameter, so these handlers are the ones in force.
    TbOpacity.OnChange = [this](vcl::TComponent*) { TbOpacityChange(); };
    EdOpacity.OnChange = [this](vcl::TComponent* sender) { EdOpacityChange(sender); };
    PlaceRow(TMultiLowpassEngine::kLevels + 1, &LabOpacity, TbOpacity, EdOpacity);
    FinishLayout(TMultiLowpassEngine::kLevels + 2);
}

} // namespace ov
