/*
 * Turns three radio buttons into the single list index that the hot pixel engine works with.
 */
#include "dialogs/fMedian.h"

namespace ov {

TFormHot::TFormHot(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Hot pixels");
    AttachFrame(Engine);
    BindParameterRow(THotEngine::kStrength, 0, LabStre, "Strength", TbStre, EdStre);
    RBOne.SetText("One pixel defects");
    RBOne.SetChecked(true);
    RBGroup.SetText("Group of pixels");
    RBBayer.SetText("Bayer matrix");
    // The pointer is captured by value, as the loop variable is gone when a click arrives.
    for (TMyRadButton* button : {&RBOne, &RBGroup, &RBBayer})
        button->OnClick = [this, button](vcl::TComponent*) { RBClick(*button); };
    FinishLayout(3);
    RBOne.setGeometry(10, 50, 170, 18);
    RBGroup.setGeometry(190, 50, 160, 18);
    RBBayer.setGeometry(10, 72, 170, 18);
}

void TFormHot::SetDocument(const TLiveLaunch& launch)
{
    // Modes count from 1 but ListIndex from 0: mode 2 checks RBGroup, which ListIndex then reports
    // as 1.
    const int32_t mode = THotEngine::ShownMode();
    RBOne.SetChecked(mode == 1);
    RBGroup.SetChecked(mode == 2);
    RBBayer.SetChecked(mode == 3);
    // Runs last, so the base form finds the buttons already showing the mode.
    TLiveFilterForm::SetDocument(launch);
}

void TFormHot::RBClick(TMyRadButton& button)
{
    Engine.ModeClicked(button.hasFocus());
}

int32_t TFormHot::ListIndex(int32_t)
{
    return RBGroup.Checked() ? 1 : RBBayer.Checked() ? 2 : 0;
}

} // namespace ov
