/*
 * Adds a fourth level to the shared multiscale rows.
 */
#include "dialogs/fMultiScale.h"

namespace ov {

TFormMultiScaleHP::TFormMultiScaleHP(QWidget* parent) : TMultiLevelForm(parent)
{
    SetCaption("Multiscale Highpass");
    HelpContext = 542;
    AttachFrame(Engine);
    BindFirstLevels();
    // Levels count from 0, so 3 is the fourth.
    BindLevel(3, CBH4, TbC4, EdCoeff4);
    FinishLayout(TMultiScaleHPEngine::kLevels + 1);
}

void TFormMultiScaleHP::EditFollowUp(int32_t index)
{
    // repaint draws immediately, where update would wait for the event loop.
    Edit(index).repaint();
}

} // namespace ov
