#pragma once

#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

#include <cstdint>
#include <vector>

namespace ov {

// What the two multiscale dialogs share: one row per level under one label
// (the first three levels are here), each level with a check box in front of
// its track bar. A level whose box is off counts as 0 and its edit and bar
// look disabled. One handler serves all the levels' bars, one all their edits
// and one all their boxes; each finds its level from the sender.
class TMultiLevelForm : public TLiveFilterForm
{
public:
    vcl::TLabel LabFreq{&GroupBox1};
    TMyChkBox CBH1{&GroupBox1};
    TMXTrack TbC1{&GroupBox1};
    TNumEdit EdCoeff1{&GroupBox1};
    TMyChkBox CBH2{&GroupBox1};
    TMXTrack TbC2{&GroupBox1};
    TNumEdit EdCoeff2{&GroupBox1};
    TMyChkBox CBH3{&GroupBox1};
    TMXTrack TbC3{&GroupBox1};
    TNumEdit EdCoeff3{&GroupBox1};

    void TbCChange(vcl::TComponent* sender);
    void EdCoeffChange(vcl::TComponent* sender);
    void CBHClick(vcl::TComponent* sender);

protected:
    using TLiveFilterForm::TLiveFilterForm;

    // Once the engine is attached: the levels' label and the first three
    // levels (parameters 0 .. 2 of the engine).
    void BindFirstLevels();
    // Level I is parameter I of the engine: Box, Track and Edit in row I + 1
    // under the levels' label.
    void BindLevel(int32_t level, TMyChkBox& box, TMXTrack& track, TNumEdit& edit);

    // The levels' label: Translate("Frequency") + " (" + Translate("High,
    // Mid, Low") + ")".
    void FormCreate() override;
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
