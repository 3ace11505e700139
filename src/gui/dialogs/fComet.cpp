/*
 * Connects the controls of the comet model dialog to the TCometEngine it owns. SetDocument lets
 * the engine detect the centre, loads the shown choices, and passes the launch to the base form
 * before it reads the centre labels. After that, edits and clicks are reported to the engine,
 * which is then asked for a preview in realtime mode. In the other direction the form supplies its
 * state through BoxChecked and ListIndex.
 */
#include "dialogs/fComet.h"

namespace ov {

TFormComet::TFormComet(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Model");
    HelpContext = TCometEngine::kHelpTopic;
    AttachFrame(Engine);
    BindParameterRow(TCometEngine::kRadius, 0, LabRadius, "Radius", TbRadius, EdRadius);
    const std::array<const char*, 6> names{"Divide by 1/r",    "Divide by 1/r^e",  "Divide by Average",
                                           "Divide by Median", "Subtract Average", "Subtract Median"};
    // The captions are paired with the buttons by position, so both arrays must keep the same
    // order.
    const std::array<TMyRadButton*, 6> types = Types();
    for (size_t i = 0; i < types.size(); ++i) {
        types[i]->SetText(names[i]);
        types[i]->OnClick = [this](vcl::TComponent*) { TypeClick(); };
        // Fills two columns row by row: button 3 lands in column 1 of row 1, at 180, 70.
        types[i]->setGeometry(10 + static_cast<int32_t>(i % 2) * 170, 48 + static_cast<int32_t>(i / 2) * 22,
                              160, 18);
    }
    RBRadius.SetChecked(true);
    for (auto [index, edit] : {std::pair{TCometEngine::kExponent, &EdExpo}, std::pair{TCometEngine::kX, &EdX},
                               std::pair{TCometEngine::kY, &EdY}}) {
        BindEdit(index, *edit);
        edit->OnChange = [this, index](vcl::TComponent* sender) { EdXChange(index, sender); };
    }
    EdExpo.SetDecimals(2);
    EdX.SetDecimals(1);
    EdY.SetDecimals(1);
    CBSmooth.SetText("Fade out border");
    CBVisualize.SetText("Adjust visualization");
    for (TMyChkBox* box : {&CBSmooth, &CBVisualize})
        box->OnClick = [this](vcl::TComponent*) {
            Engine.OtherChanged();
            Engine.PreviewIfRealtime();
        };
    LabCentreX.SetText(" X ");
    LabCentreY.SetText(" Y ");
    FinishLayout(7);
    EdExpo.setGeometry(272, 70, 78, 22);
    CBSmooth.setGeometry(10, 118, 160, 18);
    CBVisualize.setGeometry(180, 118, 170, 18);
    LabCentreX.setGeometry(10, 147, 20, 18);
    EdX.setGeometry(32, 144, 78, 22);
    LabX.setGeometry(114, 147, 60, 18);
    LabCentreY.setGeometry(180, 147, 20, 18);
    EdY.setGeometry(202, 144, 78, 22);
    LabY.setGeometry(284, 147, 60, 18);
    LabX.setVisible(false);
    LabY.setVisible(false);
}

std::array<TMyRadButton*, 6> TFormComet::Types()
{
    // The position in this array is the type number used by both SetDocument and ListIndex.
    // Reordering it changes which model the engine is told about.
    return {&RBRadius, &RBRadiusExpo, &RBAverage, &RBMedian, &RBAverageSub, &RBMedianSub};
}

void TFormComet::SetDocument(const TLiveLaunch& launch)
{
    // Detection needs an image, so it is skipped without a document. It comes before the base
    // SetDocument so that the centre is known when the launch is handled there.
    if (launch.Document != nullptr) Engine.DetectCentre(*launch.Document);
    CBSmooth.SetChecked(TCometEngine::ShownFade());
    CBVisualize.SetChecked(TCometEngine::ShownVisualize());
    // The clamp keeps the index inside the six buttons: 9 selects the last one and -1 the first.
    Types()[static_cast<size_t>(std::clamp(TCometEngine::ShownType(), 0, 5))]->SetChecked(true);
    // The exponent belongs to the 1/r^e type alone and is hidden for the other five.
    EdExpo.setVisible(RBRadiusExpo.Checked());
    TLiveFilterForm::SetDocument(launch);
    LabX.SetText(QString::fromStdString(Engine.LabelX()));
    LabY.SetText(QString::fromStdString(Engine.LabelY()));
    ShowLabels();
}

void TFormComet::EditFollowUp(int32_t index)
{
    // Step and precision follow the size of the radius, so they are worked out again whenever it
    // changes; the other edits keep their fixed decimals.
    if (index != TCometEngine::kRadius) return;
    const double radius = EdRadius.Value();
    EdRadius.Increment = TCometEngine::RadiusIncrement(radius);
    EdRadius.SetPrecision(TCometEngine::RadiusPrecision(radius));
}

void TFormComet::EdXChange(int32_t index, vcl::TComponent* sender)
{
    // The engine gets the new value before the centre and label state is asked for, since the
    // labels' visibility is read back from it. The last argument tells it whether the change came
    // with a sender.
    Engine.EditChanged(index, Edit(index).Value(), false, sender != nullptr);
    Engine.CentreChanged(isVisible());
    ShowLabels();
    Engine.PreviewIfRealtime();
}

void TFormComet::TypeClick()
{
    EdExpo.setVisible(RBRadiusExpo.Checked());
    Engine.OtherChanged();
    Engine.PreviewIfRealtime();
}

void TFormComet::ShowLabels()
{
    LabX.setVisible(Engine.LabelXVisible());
    LabY.setVisible(Engine.LabelYVisible());
}

bool TFormComet::BoxChecked(int32_t index)
{
    return index == TCometEngine::kFadeBox ? CBSmooth.Checked() : CBVisualize.Checked();
}

// The index is ignored because the form has a single list, the six types. With no button checked
// the answer is 0, the first type.
int32_t TFormComet::ListIndex(int32_t)
{
    const std::array<TMyRadButton*, 6> types = Types();
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i]->Checked()) return static_cast<int32_t>(i);
    return 0;
}

} // namespace ov
