#pragma once

#include "dialogs/LiveFilterForm.h"

#include <cstdint>
#include <vector>

namespace ov {

class TMyChkBox;

namespace vcl {
class TLabel;
}

// What the two multiscale dialogs share: one row per level under one label,
// each level with a check box in front of its track bar. A level whose box
// is off counts as 0 and its edit and bar look disabled. One handler serves
// all the levels' bars, one all their edits and one all their boxes; each
// finds its level from the sender.
class TMultiLevelForm : public TLiveFilterForm
{
protected:
    using TLiveFilterForm::TLiveFilterForm;

    // Level I is parameter I of the engine: Box, Track and Edit in row I + 1
    // under the levels' label.
    void BindLevel(int32_t level, TMyChkBox& box, TMXTrack& track, TNumEdit& edit);
    // Translate("Frequency") + " (" + Translate("High, Mid, Low") + ")".
    static void ShowLevelsCaption(vcl::TLabel& label);

    void LevelTrackChange(vcl::TComponent* sender);
    void LevelEditChange(vcl::TComponent* sender);
    void LevelBoxClick(vcl::TComponent* sender);

    bool BoxChecked(int32_t index) override;

private:
    // The level Sender belongs to; -1 for none.
    int32_t LevelOf(const vcl::TComponent* sender) const;

    struct TLevel
    {
        TMyChkBox* Box;
        TMXTrack* Track;
        TNumEdit* Edit;
    };
    std::vector<TLevel> levels_;
};

} // namespace ov
