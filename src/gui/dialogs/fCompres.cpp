/*
 * Ties the star compression controls to the TCompressEngine the form owns. SetDocument loads the
 * three boxes from the engine's shown state, then gives the launch to the engine and after it to
 * the base form. The elongation and adaptive boxes report a change and ask for a realtime preview,
 * while the mark box has a handler of its own in the engine.
 */
#include "dialogs/fCompres.h"

#include <cmath>

namespace ov {

TFormCompress::TFormCompress(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Compress stars");
    AttachFrame(Engine);
    BindParameterRow(TCompressEngine::kStrength, 0, LabStre, "Strength", TBStre, EdStre);
    BindParameterRow(TCompressEngine::kAngle, 1, LabAngleName, "Angle", TBAngle, EdAngle);
    LabAngle.SetText(QString::fromUtf8("\u00b0"));
    ButAngle.SetText("Calculate");
    ButAngle.OnClick = [this](vcl::TComponent*) { ButAngleClick(); };
    CBMark.SetText("Mark stars");
    CBMark.OnClick = [this](vcl::TComponent*) { Engine.MarkClicked(); };
    CBElongation.SetText("Correct elongation");
    CBElongation.OnClick = [this](vcl::TComponent*) {
        // The angle controls are brought in line with the box before the engine is told.
        ApplyElongationLook();
        Engine.OtherChanged();
        Engine.PreviewIfRealtime();
    };
    CBAdaptive.SetText("Adaptive");
    CBAdaptive.OnClick = [this](vcl::TComponent*) {
        Engine.OtherChanged();
        Engine.PreviewIfRealtime();
    };
    FinishLayout(4);
    LabAngle.setGeometry(351, 49, 9, 18);
    ButAngle.setGeometry(272, 74, 78, 24);
    CBMark.setGeometry(10, 78, 120, 18);
    CBElongation.setGeometry(130, 78, 140, 18);
    CBAdaptive.setGeometry(10, 100, 120, 18);
    LabRoun.setGeometry(130, 100, 140, 18);
}

void TFormCompress::SetDocument(const TLiveLaunch& launch)
{
    CBMark.SetChecked(TCompressEngine::ShownBox(TCompressEngine::kMarkBox));
    CBElongation.SetChecked(TCompressEngine::ShownBox(TCompressEngine::kElongationBox));
    CBAdaptive.SetChecked(TCompressEngine::ShownBox(TCompressEngine::kAdaptiveBox));
    // The angle controls depend on the elongation box, so this follows its loading.
    ApplyElongationLook();
    Engine.SetRecord(launch);
    TLiveFilterForm::SetDocument(launch);
}

void TFormCompress::ApplyElongationLook()
{
    const bool on = CBElongation.Checked();
    TBAngle.setEnabled(on);
    EdAngle.SetEnabledLook(on);
    LabAngle.setEnabled(on);
    ButAngle.setEnabled(on);
}

void TFormCompress::ButAngleClick()
{
    // The angle is rounded to whole degrees. In the default rounding mode halves go to the even
    // neighbour: 12.5 becomes 12 and 13.5 becomes 14.
    EdAngle.SetValue(std::nearbyint(Engine.CalculateAngle()));
    EdAngle.setFocus();
}

bool TFormCompress::BoxChecked(int32_t index)
{
    switch (index) {
    case TCompressEngine::kMarkBox:
        return CBMark.Checked();
    case TCompressEngine::kElongationBox:
        return CBElongation.Checked();
    // Any index besides the two above answers with the adaptive box.
    default:
        return CBAdaptive.Checked();
    }
}

} // namespace ov
