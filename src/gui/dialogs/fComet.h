#pragma once

#include "dialogs/CometEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

#include <array>

namespace ov {

// The comet model dialog ("Model"): the radius, the six model types with
// the exponent of "Divide by 1/r^e", fading, adjusted display and the
// centre with the detected one in labels shown while it differs.
class TFormComet : public TLiveFilterForm
{
public:
    explicit TFormComet(QWidget* parent = nullptr);

    vcl::TLabel LabRadius{&GroupBox1};
    TMXTrack TbRadius{&GroupBox1};
    TNumEdit EdRadius{&GroupBox1};
    TMyRadButton RBRadius{&GroupBox1};
    TMyRadButton RBRadiusExpo{&GroupBox1};
    TMyRadButton RBAverage{&GroupBox1};
    TMyRadButton RBMedian{&GroupBox1};
    TMyRadButton RBAverageSub{&GroupBox1};
    TMyRadButton RBMedianSub{&GroupBox1};
    TNumEdit EdExpo{&GroupBox1};
    TMyChkBox CBSmooth{&GroupBox1};
    TMyChkBox CBVisualize{&GroupBox1};
    vcl::TLabel LabCentreX{&GroupBox1};
    vcl::TLabel LabCentreY{&GroupBox1};
    TNumEdit EdX{&GroupBox1};
    TNumEdit EdY{&GroupBox1};
    vcl::TLabel LabX{&GroupBox1};
    vcl::TLabel LabY{&GroupBox1};

    // The centre edits and the exponent share it.
    void EdXChange(int32_t index, vcl::TComponent* sender);
    void TypeClick();
    void SetDocument(const TLiveLaunch& launch) override;

    TCometEngine Engine{this, *this};

protected:
    bool BoxChecked(int32_t index) override;
    int32_t ListIndex(int32_t index) override;
    void EditFollowUp(int32_t index) override;

private:
    std::array<TMyRadButton*, 6> Types();
    void ShowLabels();
};

} // namespace ov
