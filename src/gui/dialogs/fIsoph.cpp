/*
 * Connects the isophote level controls to TIsophEngine: each change is reported to Engine, and the
 * levels it works out are written back into the edits. The edits and the offset bar can set each
 * other off through OnChange, so keyboard focus decides which one leads: a focused edit resets the
 * bar, and a focused bar rewrites the edits. Band mode disables the step, opens a result group and
 * makes the form taller.
 */
#include "dialogs/fIsoph.h"

#include <QCoreApplication>
#include <QPointer>

#include <initializer_list>

namespace ov {

TFormIsoph::TFormIsoph(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Isophotes");
    HelpContext = 312;
    AttachFrame(Engine);
    BindEdit(TIsophEngine::kMin, EdMin);
    BindEdit(TIsophEngine::kMax, EdMax);
    BindEdit(TIsophEngine::kStep, EdStep);
    LabMin.SetText("Min");
    LabMax.SetText("Max");
    LabStep.SetText("Step");
    EdMin.OnChange = [this](vcl::TComponent*) { EdMinChange(); };
    EdMax.OnChange = [this](vcl::TComponent*) { EdMaxChange(); };
    EdStep.OnChange = [this](vcl::TComponent*) { EdStepChange(); };
    CBMonoChrome.SetText("Monochrome");
    CBMonoChrome.OnClick = [this](vcl::TComponent*) { CBMonoChromeClick(); };
    LabOffset.SetText("Offset");
    TbOffset.SetMinValue(-100);
    TbOffset.SetMaxValue(100);
    TbOffset.SetMarks(10);
    TbOffset.Increment = 1;
    TbOffset.OnChange = [this](vcl::TComponent*) { TbOffsetChange(); };
    ButArea.SetText("Area ...");
    ButArea.OnClick = [this](vcl::TComponent*) { ButAreaClick(); };
    ButCalcu.SetText("Calculate");
    ButCalcu.OnClick = [this](vcl::TComponent*) { ButCalcuClick(); };
    Engine.BandShown = [this] { ShowBandResults(); };
    FinishLayout(4);
    LabMin.setGeometry(10, 21, 40, 18);
    EdMin.setGeometry(52, 18, 90, 22);
    LabMax.setGeometry(160, 21, 40, 18);
    EdMax.setGeometry(202, 18, 90, 22);
    LabStep.setGeometry(10, 49, 40, 18);
    EdStep.setGeometry(52, 46, 90, 22);
    CBMonoChrome.setGeometry(160, 49, 140, 18);
    LabOffset.setGeometry(10, 77, 40, 18);
    TbOffset.setGeometry(52, 74, 240, 24);
    ButArea.setGeometry(10, 104, 90, 24);
    ButCalcu.setGeometry(106, 104, 90, 24);
    // Taken before the result group is placed: this is the height ShowBandMode goes back to when
    // band mode ends.
    normalHeight_ = height();
    GroupResult.setGeometry(6, GroupBox1.y() + GroupBox1.height() + 4, GroupBox1.width(), 48);
    LabPixels.setGeometry(10, 6, 300, 18);
    LabSum.setGeometry(10, 26, 300, 18);
    GroupResult.setVisible(false);
}

void TFormIsoph::ShowValues(const TLiveLaunch& launch)
{
    TLiveFilterForm::ShowValues(launch);
    CBMonoChrome.SetChecked(TIsophEngine::ShownMono());
}

void TFormIsoph::SetDocument(const TLiveLaunch& launch)
{
    TLiveFilterForm::SetDocument(launch);
    const bool bound = launch.Document != nullptr;
    for (QWidget* control : std::initializer_list<QWidget*>{&ButArea, &ButPreview, &ButRealtime, &ButCalcu})
        control->setEnabled(bound);
    // The level edits are filled here only when TakeFirstUse returns true; otherwise they keep
    // what the base class left in them.
    if (!Engine.TakeFirstUse()) return;
    EdMin.SetValue(Engine.ShownValue(TIsophEngine::kMin));
    EdMax.SetValue(Engine.ShownValue(TIsophEngine::kMax));
    EdStep.SetValue(Engine.ShownValue(TIsophEngine::kStep));
}

void TFormIsoph::EdMinChange()
{
    Engine.OtherChanged();
    Engine.EditPreviewIfRealtime(TIsophEngine::kMin);
    // While the bar is being moved, its own writes to EdMin arrive here too. BaseMin must not
    // follow them, or the level from before the move would be lost.
    if (!TbOffset.hasFocus()) Engine.BaseMin = EdMin.Value();
    if (EdMin.hasFocus()) TbOffset.SetValue(0);
}

void TFormIsoph::EdMaxChange()
{
    Engine.OtherChanged();
    Engine.EditPreviewIfRealtime(TIsophEngine::kMax);
    if (!TbOffset.hasFocus()) Engine.BaseMax = EdMax.Value();
    // Outside band mode the bar leaves the maximum alone, so typing a new maximum does not reset
    // it.
    if (EdMax.hasFocus() && Engine.BandMode) TbOffset.SetValue(0);
}

void TFormIsoph::EdStepChange()
{
    Engine.OtherChanged();
    Engine.EditPreviewIfRealtime(TIsophEngine::kStep);
    if (EdStep.hasFocus()) TbOffset.SetValue(0);
}

void TFormIsoph::TbOffsetChange()
{
    // Ignores values set from code, such as the reset to 0 after typing in an edit, which would
    // otherwise overwrite the number just typed.
    if (!TbOffset.hasFocus()) return;
    const TIsophEngine::TLevels levels = Engine.OffsetLevels(TbOffset.Value());
    EdMin.SetValue(levels.Min);
    if (Engine.BandMode) EdMax.SetValue(levels.Max);
}

void TFormIsoph::CBMonoChromeClick()
{
    Engine.OtherChanged();
    Engine.PreviewIfRealtime();
}

void TFormIsoph::ButCalcuClick()
{
    if (Engine.Document == nullptr) return;
    const TIsophEngine::TLevels levels = Engine.CalculatedLevels();
    // Filling stays set around the four writes, and one preview request follows when all the
    // levels are in place.
    Engine.Filling = true;
    TbOffset.SetValue(0);
    EdMin.SetValue(levels.Min);
    EdMax.SetValue(levels.Max);
    EdStep.SetValue(levels.Step);
    Engine.Filling = false;
    Engine.PreviewIfRealtime();
}

void TFormIsoph::ShowBandResults()
{
    LabPixels.SetText(QString::fromStdString(Engine.PixelsText()));
    LabSum.SetText(QString::fromStdString(Engine.SumText()));
}

void TFormIsoph::ShowBandMode()
{
    const bool band = Engine.BandMode;
    // The step plays no part in band mode.
    LabStep.setEnabled(!band);
    EdStep.setEnabled(!band);
    GroupResult.setVisible(band);
    if (band) {
        // Cleared before the labels are written, so a newly opened group does not show the count
        // and sum of an earlier band.
        Engine.BandCount = 0;
        Engine.BandSum = 0.0;
        ShowBandResults();
        // The group is 48 high, so the form grows by 48 + 6 = 54. The buttons move from 6 below
        // GroupBox1 to 4 + 48 + 6 = 58 below it.
        setFixedHeight(normalHeight_ + GroupResult.height() + 6);
        const int32_t buttons = GroupResult.y() + GroupResult.height() + 6;
        for (QWidget* button : std::initializer_list<QWidget*>{&ButHe, &ButOK, &ButCa})
            button->move(button->x(), buttons);
    } else {
        const int32_t buttons = GroupBox1.y() + GroupBox1.height() + 6;
        for (QWidget* button : std::initializer_list<QWidget*>{&ButHe, &ButOK, &ButCa})
            button->move(button->x(), buttons);
        setFixedHeight(normalHeight_);
    }
}

void TFormIsoph::ButAreaClick()
{
    Engine.BandMode = !Engine.BandMode;
    ShowBandMode();
    ButArea.SetDown(Engine.BandMode);
    Engine.OtherChanged();
    // The pump may close the dialog (its document closing).
    const QPointer<TFormIsoph> self(this);
    QCoreApplication::processEvents();
    // The form is tested before Engine, which is a member and is gone when the form is.
    if (self.isNull() || Engine.Closed()) return;
    Engine.PreviewIfRealtime();
}

void TFormIsoph::RealtimeClicked()
{
    const bool down = Engine.RealtimeDown();
    LabOffset.setVisible(down);
    TbOffset.setVisible(down);
    // The offset bar may hold the focus when it is hidden, so the focus moves to OK.
    if (!down) ButOK.setFocus();
}

bool TFormIsoph::BoxChecked(int32_t index)
{
    return index == TIsophEngine::kMonoBox && CBMonoChrome.Checked();
}

void InstallIsophParameterDialog()
{
    SetIsophParameterDialog([] { ShowParameterDialog<TFormIsoph>(TLiveDialog::Isoph); });
}

} // namespace ov
