/*
 * Builds the deblooming dialog and reports its choices to the TBloomEngine it owns. The
 * constructor captions, wires and places the controls, and SetDocument then loads the engine's
 * shown choices into them before the base form takes the launch. Clicks on the options go through
 * OptionClick, which refreshes the enabled looks before telling the engine, while BoxChecked gives
 * the state of a box by index.
 */
#include "dialogs/fBloom.h"

#include <algorithm>

namespace ov {

TFormBlooming::TFormBlooming(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Deblooming");
    HelpContext = TBloomEngine::kHelpTopic;
    AttachFrame(Engine);
    GroupAlgorithm.SetText("Algorithm");
    RBStars.SetText("Full correction");
    RBAttenuate.SetText("Attenuate");
    GroupOptions.SetText("Options");
    RBVert.SetText("Vertical");
    RBHori.SetText("Horizontal");
    LabSatu.SetText("Saturation");
    BindEdit(TBloomEngine::kSaturation, EdSatu);
    // SaturationStep works out the whole new value from the current one and the direction, so the
    // step is not a fixed increment.
    EdSatu.OnIncDecClick = [this](vcl::TComponent*) {
        EdSatu.SetValue(TBloomEngine::SaturationStep(EdSatu.Value(), EdSatu.StepIsUp()));
    };
    EdSatu.OnChange = [this](vcl::TComponent*) { Engine.OtherChanged(); };
    CBAuto.SetText("Automatic");
    ButOK.OnClick = [this](vcl::TComponent*) { Engine.OkClick(); };
    for (TMyToggleControl* control :
         std::initializer_list<TMyToggleControl*>{&RBStars, &RBAttenuate, &RBVert, &RBHori, &CBAuto})
        control->OnClick = [this](vcl::TComponent*) { OptionClick(); };
    FinishLayout(4);
    GroupAlgorithm.setGeometry(6, 14, 160, 70);
    RBStars.setGeometry(8, 20, 145, 18);
    RBAttenuate.setGeometry(8, 44, 145, 18);
    GroupOptions.setGeometry(172, 14, 180, 110);
    RBVert.setGeometry(8, 20, 80, 18);
    RBHori.setGeometry(90, 20, 88, 18);
    LabSatu.setGeometry(8, 46, 80, 18);
    // "Automatic" keeps the width its caption needs at the group's right;
    // the edit takes the rest of the row.
    CBAuto.resize(CBAuto.width(), 18);
    // With a hint of up to 74 the box starts at 180 - 2 - 74 = 104 and the edit is 90 wide. A hint
    // of 100 moves the box to 78 and narrows the edit to 64, which keeps a gap of 6 between them.
    const int32_t autoWidth = std::max(74, CBAuto.sizeHint().width());
    CBAuto.setGeometry(GroupOptions.width() - 2 - autoWidth, 66, autoWidth, 18);
    EdSatu.setGeometry(8, 64, std::min(90, CBAuto.x() - 14), 22);
}

void TFormBlooming::SetDocument(const TLiveLaunch& launch)
{
    const bool full = TBloomEngine::ShownBox(TBloomEngine::kFullBox);
    RBStars.SetChecked(full);
    RBAttenuate.SetChecked(!full);
    const bool vertical = TBloomEngine::ShownBox(TBloomEngine::kVerticalBox);
    RBVert.SetChecked(vertical);
    RBHori.SetChecked(!vertical);
    CBAuto.SetChecked(TBloomEngine::ShownBox(TBloomEngine::kAutoBox));
    // The looks are derived from the boxes, so this must follow the calls that set them.
    ApplyLooks();
    TLiveFilterForm::SetDocument(launch);
}

void TFormBlooming::OptionClick()
{
    ApplyLooks();
    Engine.OtherChanged();
}

void TFormBlooming::ApplyLooks()
{
    const bool manual = !CBAuto.Checked();
    EdSatu.SetEnabledLook(manual);
    LabSatu.setEnabled(manual);
    // The direction can be chosen for the full correction only.
    RBVert.setEnabled(RBStars.Checked());
    RBHori.setEnabled(RBStars.Checked());
}

bool TFormBlooming::BoxChecked(int32_t index)
{
    switch (index) {
    case TBloomEngine::kFullBox:
        return RBStars.Checked();
    case TBloomEngine::kVerticalBox:
        return RBVert.Checked();
    // Any index other than the two above answers with the automatic box.
    default:
        return CBAuto.Checked();
    }
}

} // namespace ov
