/*
 * Sets up the edge detection form: one width row and four radio buttons that stand for one
 * operator number. Operators() fixes the order of the buttons, and the captions, the layout,
 * SetDocument and ListIndex all count by it, so a change of order must be made in the captions
 * too.
 */
#include "dialogs/fEdgeDetection.h"

namespace ov {

TFormEdgeDetection::TFormEdgeDetection(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Edge detection");
    HelpContext = 516;
    AttachFrame(Engine);
    BindParameterRow(TEdgeDetectionEngine::kWidth, 0, LabWidth, "Width", TbWidth, EdWidth);
    EdWidth.SetDecimals(1);
    const std::array<const char*, 4> names{"Sobel", "Prewitt", "Freeman", "Kirsch"};
    const std::array<TMyRadButton*, 4> buttons = Operators();
    for (size_t i = 0; i < buttons.size(); ++i) {
        TMyRadButton& button = *buttons[i];
        button.SetText(names[i]);
        button.OnClick = [this, &button](vcl::TComponent*) { RBClick(button); };
    }
    RBSobel.SetChecked(true);
    FinishLayout(2);
    // The buttons stand 86 pixels apart in one row, at x 10, 96, 182 and 268.
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setGeometry(10 + static_cast<int32_t>(i) * 86, EdWidth.y() + 31, 82, 18);
}

std::array<TMyRadButton*, 4> TFormEdgeDetection::Operators()
{
    return {&RBSobel, &RBPrewitt, &RBFreeman, &RBKirsch};
}

void TFormEdgeDetection::SetDocument(const TLiveLaunch& launch)
{
    TLiveFilterForm::SetDocument(launch);
    const int32_t shown = TEdgeDetectionEngine::ShownOperator();
    // An operator number outside 0 to 3 falls back to the first button, so the array is not read
    // past its end.
    Operators()[static_cast<size_t>(shown >= 0 && shown < 4 ? shown : 0)]->SetChecked(true);
}

void TFormEdgeDetection::RBClick(TMyRadButton& button)
{
    Engine.OtherChanged();
    // A button set from code without having the focus counts as a change but starts no preview.
    if (button.hasFocus()) Engine.PreviewIfRealtime();
}

int32_t TFormEdgeDetection::ListIndex(int32_t)
{
    const std::array<TMyRadButton*, 4> buttons = Operators();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->Checked()) return static_cast<int32_t>(i);
    return 0;
}

} // namespace ov
