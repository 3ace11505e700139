/*
 * Lets the user weight two images against each other, with percentages that add up to 100. A
 * change in the track bar or either edit updates the other two controls, tells the engine and
 * recomputes. SetDocument has to bind the documents before FormShow, which takes their names from
 * the engine and computes the first result.
 */
#include "dialogs/fAverage.h"

#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"

namespace ov {

TFormAverage::TFormAverage(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Weighted average");
    HelpContext = 616;
    AttachFrame(Engine);
    BindEdit(TAverageEngine::kFirst, EdSorg);
    BindEdit(TAverageEngine::kSecond, EdSel);
    TbAvg.SetMinValue(0);
    TbAvg.SetMaxValue(100);
    TbAvg.SetMarks(10);
    TbAvg.Increment = 2;
    CBMask.SetText("Mask");
    EdSorg.OnChange = [this](vcl::TComponent*) { EdSorgChange(); };
    EdSel.OnChange = [this](vcl::TComponent*) { EdSelChange(); };
    TbAvg.OnChange = [this](vcl::TComponent*) { TbAvgChange(); };
    CBMask.OnClick = [this](vcl::TComponent*) { CBMaskClick(); };
    LabSorg.setGeometry(10, 21, 250, 18);
    EdSorg.setGeometry(272, 18, 78, 22);
    trackWidth_ = 340;
    TbAvg.setGeometry(10, 46, trackWidth_, 24);
    CBMask.setGeometry(280, 49, 70, 18);
    LabDest.setGeometry(10, 77, 250, 18);
    EdSel.setGeometry(272, 74, 78, 22);
    FinishLayout(3);
}

void TFormAverage::SetDocument(const TLiveLaunch& launch)
{
    ShowValues(launch);
    TbAvg.SetValue(TAverageEngine::ShownTrackPosition());
    const bool masked = launch.Document != nullptr && launch.Document->Image->HasActiveMask();
    CBMask.SetVisible(masked);
    // With the 70 wide box shown, the bar gets 340 - 70 - 8 = 262, so it ends at 272, just before
    // the box at 280.
    TbAvg.setFixedWidth(masked ? trackWidth_ - CBMask.width() - 8 : trackWidth_);
    Engine.Bind(launch.Document, launch.Second);
}

void TFormAverage::FormShow()
{
    const auto name = [](const TAstroDocument* document) {
        return document != nullptr ? QString::fromStdString(document->GetDisplayName()) : QString();
    };
    LabSorg.SetText(name(Engine.Document));
    LabSorg.SetHint(LabSorg.text());
    LabDest.SetText(name(Engine.SecondDocument));
    LabDest.SetHint(LabDest.text());
    Engine.Accepted = false;
    Engine.Compute();
}

void TFormAverage::ComputeIfVisible()
{
    // Changes made before the dialog is visible are left to FormShow, which computes once for
    // them.
    if (isVisible()) Engine.Compute();
}

void TFormAverage::TbAvgChange()
{
    // The focus test stops a loop: setting the edits below could otherwise run their handlers,
    // which set the bar again. A bar at 30 gives the second image 30 and the first 70.
    if (!TbAvg.hasFocus()) return;
    EdSel.SetValue(TbAvg.Value());
    EdSorg.SetValue(100 - TbAvg.Value());
    Engine.OtherChanged();
    ComputeIfVisible();
}

void TFormAverage::EdSorgChange()
{
    if (!EdSorg.hasFocus()) return;
    TbAvg.SetValue(100 - EdSorg.GetIntValue());
    EdSel.SetValue(100.0 - EdSorg.Value());
    Engine.OtherChanged();
    ComputeIfVisible();
}

void TFormAverage::EdSelChange()
{
    if (!EdSel.hasFocus()) return;
    TbAvg.SetValue(EdSel.GetIntValue());
    EdSorg.SetValue(100.0 - EdSel.Value());
    Engine.OtherChanged();
    ComputeIfVisible();
}

void TFormAverage::CBMaskClick()
{
    Engine.OtherChanged();
    ComputeIfVisible();
}

bool TFormAverage::BoxChecked(int32_t)
{
    // A hidden box counts as unchecked even if its tick is still set. isVisibleTo also gives the
    // right answer before the form itself is on screen.
    return CBMask.isVisibleTo(this) && CBMask.Checked();
}

} // namespace ov
