#pragma once

#include "dialogs/CompressEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The star compression dialog ("Compress stars"): strength, the elongation
// angle with its calculation, adaptive, and whether the stars stay marked.
// Every change previews; Compare is there from the start.
class TFormCompress : public TLiveFilterForm
{
public:
    explicit TFormCompress(QWidget* parent = nullptr);

    vcl::TLabel LabStre{&GroupBox1};
    TMXTrack TBStre{&GroupBox1};
    TNumEdit EdStre{&GroupBox1};
    vcl::TLabel LabAngleName{&GroupBox1};
    TMXTrack TBAngle{&GroupBox1};
    TNumEdit EdAngle{&GroupBox1};
    vcl::TLabel LabAngle{&GroupBox1};
    TXMButton ButAngle{&GroupBox1};
    TMyChkBox CBMark{&GroupBox1};
    TMyChkBox CBElongation{&GroupBox1};
    TMyChkBox CBAdaptive{&GroupBox1};
    vcl::TLabel LabRoun{&GroupBox1};

    void ButAngleClick();
    void SetDocument(const TLiveLaunch& launch) override;

    TCompressEngine Engine{this, *this};

protected:
    bool BoxChecked(int32_t index) override;

private:
    void ApplyElongationLook();
};

} // namespace ov
