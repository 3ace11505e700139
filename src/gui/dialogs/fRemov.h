#pragma once

#include "dialogs/LiveFilterForm.h"
#include "dialogs/RemoveStarsEngine.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The star removal dialog ("Remove stars"): constant or gradient sky, the
// star size or its adaptive measure, and whether the stars stay marked.
// Every change previews; Compare is there from the start.
class TFormRemove : public TLiveFilterForm
{
public:
    explicit TFormRemove(QWidget* parent = nullptr);

    vcl::TLabel LabSky{&GroupBox1};
    TMyRadButton RBConstant{&GroupBox1};
    TMyRadButton RBGradient{&GroupBox1};
    vcl::TLabel LabStarSize{&GroupBox1};
    TNumEdit EdSize{&GroupBox1};
    vcl::TLabel LabSize{&GroupBox1};
    TMyChkBox CBSizeAuto{&GroupBox1};
    TMyChkBox CBMark{&GroupBox1};

    void EdSizeChange(vcl::TComponent* sender);
    void CBSizeAutoClick();
    void SetDocument(const TLiveLaunch& launch) override;

    TRemoveStarsEngine Engine{this, *this};

protected:
    bool BoxChecked(int32_t index) override;
};

} // namespace ov
