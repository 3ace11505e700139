/*
 * Runs one form as either the low-pass or the high-pass dialog, chosen by the HighPass flag of
 * each launch. Every parameter is an edit and a bar bound to the same engine index, and their
 * handlers pass changes on through TrackChange and EditChange. The adaptive box is read through
 * BoxChecked.
 */
#include "dialogs/fLHPass.h"

#include "ui/Translate.h"
#include "vcl/ControlColors.h"

namespace ov {

TFormLowPass::TFormLowPass(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Low pass");
    HelpContext = 504;
    AttachFrame(Engine);
    BindParameter(TLowPassEngine::kStrength, EdStre, TBStre);
    TBStre.OnChange = [this](vcl::TComponent*) { TBStreChange(); };
    EdStre.OnChange = [this](vcl::TComponent* sender) { EdStreChange(sender); };
    LabAdaptive.SetText("Adaptive");
    BindParameter(TLowPassEngine::kAdaptive, EdAdaptive, TbAdaptive);
    TbAdaptive.OnChange = [this](vcl::TComponent*) { TbAdaptiveChange(); };
    EdAdaptive.OnChange = [this](vcl::TComponent* sender) { EdAdaptiveChange(sender); };
    CBAdaptive.SetText("Enabled");
    CBAdaptive.OnClick = [this](vcl::TComponent*) { CBAdaptiveClick(); };
    LabTransp.SetText("Opacity");
    BindParameter(TLowPassEngine::kOpacity, EdTransp, TbTransp);
    TbTransp.OnChange = [this](vcl::TComponent*) { TbTranspChange(); };
    EdTransp.OnChange = [this](vcl::TComponent* sender) { EdTranspChange(sender); };
    PlaceRow(0, &LabStre, TBStre, EdStre);
    PlaceRow(1, &LabAdaptive, TbAdaptive, EdAdaptive);
    PlaceRow(2, &LabTransp, TbTransp, EdTransp);
    FinishLayout(3);
    // Lined up with ButCompare, so it is placed after FinishLayout.
    CBAdaptive.setGeometry(250, ButCompare.y() + 4, 100, 18);
}

void TFormLowPass::FormCreate()
{
    TLiveFilterForm::FormCreate();
    // Run once by hand so that the adaptive edit and bar have the colour matching the box from the
    // start.
    CBAdaptiveClick();
}

void TFormLowPass::CBAdaptiveClick()
{
    const vcl::TColor color = CBAdaptive.Checked() ? vcl::clWindow : vcl::clBtnFace;
    vcl::SetControlColor(EdAdaptive, color);
    TbAdaptive.SetBarColor(color);
    // The box changes the result although the number stays the same, so the edit's handler is run
    // with a null sender.
    EdAdaptiveChange(nullptr);
}

void TFormLowPass::ShowValues(const TLiveLaunch& launch)
{
    Engine.SetMode(launch.HighPass);
    SetCaption(QString::fromStdString(Translate(launch.HighPass ? "High pass" : "Low pass")));
    const std::string frequency = Translate("Frequency");
    // Only the word is translated; low pass puts "1 / " in front of it, giving "1 / Frequency"
    // where high pass shows "Frequency".
    LabStre.SetText(QString::fromStdString(launch.HighPass ? frequency : "1 / " + frequency));
    HelpContext = launch.HighPass ? 542 : 504;
    TLiveFilterForm::ShowValues(launch);
    CBAdaptive.SetChecked(Engine.ShownAdaptiveOn());
}

bool TFormLowPass::BoxChecked(int32_t index)
{
    return index == TLowPassEngine::kAdaptiveBox && CBAdaptive.Checked();
}

} // namespace ov
