/*
 * Lets the user set sky model, star size and marking for a TRemoveStarsEngine, which reads the
 * boxes through BoxChecked. Apart from Mark, which has its own engine call, changes go to
 * OtherChanged and then to PreviewIfRealtime. Adaptive and the size field exclude each other:
 * ticking the box greys the field, and typing a size can clear the box. SetDocument restores the
 * boxes before the engine gets its record.
 */
#include "dialogs/fRemov.h"

namespace ov {

TFormRemove::TFormRemove(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Remove stars");
    AttachFrame(Engine);
    LabSky.SetText("Sky background");
    RBConstant.SetText("Constant");
    RBConstant.SetChecked(true);
    RBGradient.SetText("Gradient");
    for (TMyRadButton* button : {&RBConstant, &RBGradient})
        button->OnClick = [this](vcl::TComponent*) {
            Engine.OtherChanged();
            Engine.PreviewIfRealtime();
        };
    LabStarSize.SetText("Star size");
    BindEdit(TRemoveStarsEngine::kSize, EdSize);
    // Assigned after BindEdit, so this handler is the one that stays on the field.
    EdSize.OnChange = [this](vcl::TComponent* sender) { EdSizeChange(sender); };
    LabSize.SetText("%");
    CBSizeAuto.SetText("Adaptive");
    CBSizeAuto.OnClick = [this](vcl::TComponent*) { CBSizeAutoClick(); };
    CBMark.SetText("Mark stars");
    CBMark.OnClick = [this](vcl::TComponent*) { Engine.MarkClicked(); };
    FinishLayout(3);
    LabSky.setGeometry(10, 21, 110, 18);
    RBConstant.setGeometry(124, 21, 100, 18);
    RBGradient.setGeometry(230, 21, 100, 18);
    LabStarSize.setGeometry(10, 49, 110, 18);
    EdSize.setGeometry(124, 46, 70, 22);
    LabSize.setGeometry(198, 49, 16, 18);
    CBSizeAuto.setGeometry(230, 49, 110, 18);
    CBMark.setGeometry(10, 77, 140, 18);
}

void TFormRemove::SetDocument(const TLiveLaunch& launch)
{
    // The boxes come first because SetRecord and the base SetDocument may ask BoxChecked, which
    // reads these controls directly. Called earlier, they would see the state from construction.
    CBMark.SetChecked(TRemoveStarsEngine::ShownBox(TRemoveStarsEngine::kMarkBox));
    CBSizeAuto.SetChecked(TRemoveStarsEngine::ShownBox(TRemoveStarsEngine::kAdaptiveBox));
    RBGradient.SetChecked(TRemoveStarsEngine::ShownBox(TRemoveStarsEngine::kGradientBox));
    // Constant is derived from Gradient, so exactly one of the two ends up checked.
    RBConstant.SetChecked(!RBGradient.Checked());
    Engine.SetRecord(launch);
    TLiveFilterForm::SetDocument(launch);
}

void TFormRemove::EdSizeChange(vcl::TComponent*)
{
    Engine.OtherChanged();
    // Typing a size asks for that size: "Adaptive" goes off, which previews.
    if (EdSize.hasFocus() && Engine.SizeTypingClearsAdaptive()) {
        CBSizeAuto.SetChecked(false);
        // Clearing the box has already run CBSizeAutoClick with its own preview; going on would
        // ask for a second one.
        return;
    }
    Engine.PreviewIfRealtime();
}

void TFormRemove::CBSizeAutoClick()
{
    const bool adaptive = CBSizeAuto.Checked();
    // With Adaptive on, the size is not the user's to give, so the field and its percent sign are
    // greyed together.
    EdSize.SetEnabledLook(!adaptive);
    LabSize.setEnabled(!adaptive);
    Engine.OtherChanged();
    Engine.PreviewIfRealtime();
}

bool TFormRemove::BoxChecked(int32_t index)
{
    switch (index) {
    case TRemoveStarsEngine::kMarkBox:
        return CBMark.Checked();
    case TRemoveStarsEngine::kAdaptiveBox:
        return CBSizeAuto.Checked();
    // Every index other than the two above is answered with the gradient choice, so a new box in
    // the engine needs its own case here.
    default:
        return RBGradient.Checked();
    }
}

} // namespace ov
