#pragma once

#include "dialogs/LHPassEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The low-pass and high-pass dialog ("Low pass" or "High pass", the mode
// given with the document): strength, an adaptive value switched by
// CBAdaptive, and opacity.
class TFormLowPass : public TLiveFilterForm
{
public:
    explicit TFormLowPass(QWidget* parent = nullptr);

    vcl::TLabel LabStre{&GroupBox1};
    TMXTrack TBStre{&GroupBox1};
    TNumEdit EdStre{&GroupBox1};
    vcl::TLabel LabAdaptive{&GroupBox1};
    TMXTrack TbAdaptive{&GroupBox1};
    TNumEdit EdAdaptive{&GroupBox1};
    TMyChkBox CBAdaptive{&GroupBox1};
    vcl::TLabel LabTransp{&GroupBox1};
    TMXTrack TbTransp{&GroupBox1};
    TNumEdit EdTransp{&GroupBox1};

    void TBStreChange() { TrackChange(TLowPassEngine::kStrength); }
    void EdStreChange(vcl::TComponent* sender) { EditChange(TLowPassEngine::kStrength, sender); }
    void TbAdaptiveChange() { TrackChange(TLowPassEngine::kAdaptive); }
    void EdAdaptiveChange(vcl::TComponent* sender) { EditChange(TLowPassEngine::kAdaptive, sender); }
    void TbTranspChange() { TrackChange(TLowPassEngine::kOpacity); }
    void EdTranspChange(vcl::TComponent* sender) { EditChange(TLowPassEngine::kOpacity, sender); }
    // The adaptive edit and bar in the window colour while the box is on,
    // in the button face while it is off; then the edit's handler runs.
    void CBAdaptiveClick();

    TLowPassEngine Engine{this, *this};

protected:
    void FormCreate() override;
    // The mode first: caption, strength label, help topic and the mode's
    // last-used values, the box included.
    void ShowValues(const TLiveLaunch& launch) override;
    bool BoxChecked(int32_t index) override;
};

} // namespace ov
