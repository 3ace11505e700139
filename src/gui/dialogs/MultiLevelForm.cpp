/*
 * Lets one set of handlers serve a column of levels, each a check box, a track bar and an edit.
 * Binding records the three controls under the level's number, which is also the engine's
 * parameter index. A handler looks its sender up in that table and passes the index to the base
 * class, while the engine reads the boxes through BoxChecked.
 */
#include "dialogs/MultiLevelForm.h"

#include "ui/Translate.h"
#include "vcl/LookControl.h"

namespace ov {

void TMultiLevelForm::BindFirstLevels()
{
    LabFreq.setGeometry(10, 18, 300, 18);
    BindLevel(0, CBH1, TbC1, EdCoeff1);
    BindLevel(1, CBH2, TbC2, EdCoeff2);
    BindLevel(2, CBH3, TbC3, EdCoeff3);
}

void TMultiLevelForm::BindLevel(int32_t level, TMyChkBox& box, TMXTrack& track, TNumEdit& edit)
{
    BindParameter(level, edit, track);
    // Levels may be bound in any order, but a skipped one holds null pointers until it is bound,
    // and BoxChecked would dereference them.
    if (static_cast<int32_t>(levels_.size()) <= level) levels_.resize(static_cast<size_t>(level) + 1);
    levels_[static_cast<size_t>(level)] = {&box, &track, &edit};
    // Checked before OnClick is set, so this does not run CBHClick.
    box.SetChecked(true);
    track.OnChange = [this](vcl::TComponent* sender) { TbCChange(sender); };
    edit.OnChange = [this](vcl::TComponent* sender) { EdCoeffChange(sender); };
    box.OnClick = [this](vcl::TComponent* sender) { CBHClick(sender); };
    PlaceRow(level + 1, nullptr, track, edit, &box);
}

void TMultiLevelForm::FormCreate()
{
    TLiveFilterForm::FormCreate();
    // Set after the base has translated the form, so that the composed text is the last one
    // written.
    LabFreq.SetText(
        QString::fromStdString(Translate("Frequency") + " (" + Translate("High, Mid, Low") + ")"));
}

int32_t TMultiLevelForm::LevelOf(const vcl::TComponent* sender) const
{
    for (size_t i = 0; i < levels_.size(); ++i) {
        const TLevel& l = levels_[i];
        if (sender == l.Box || sender == l.Track || sender == l.Edit) return static_cast<int32_t>(i);
    }
    return -1;
}

void TMultiLevelForm::TbCChange(vcl::TComponent* sender)
{
    if (const int32_t level = LevelOf(sender); level >= 0) TrackChange(level);
}

void TMultiLevelForm::EdCoeffChange(vcl::TComponent* sender)
{
    if (const int32_t level = LevelOf(sender); level >= 0) EditChange(level, sender);
}

void TMultiLevelForm::CBHClick(vcl::TComponent* sender)
{
    const int32_t level = LevelOf(sender);
    if (level < 0) return;
    const TLevel& l = levels_[static_cast<size_t>(level)];
    vcl::SetControlsEnabledLook({l.Edit, l.Track}, l.Box->Checked());
    // Toggling a box changes what the level counts for but not the edit's number, so the edit's
    // handler is run by hand to refresh the preview. The focus test limits this to the user's own
    // click.
    if (l.Box->hasFocus()) EdCoeffChange(l.Edit);
}

bool TMultiLevelForm::BoxChecked(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(levels_.size()) &&
           levels_[static_cast<size_t>(index)].Box->Checked();
}

} // namespace ov
