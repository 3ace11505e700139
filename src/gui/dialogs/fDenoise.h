#pragma once

#include "dialogs/DenoiseEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TComboBox.h"
#include "vcl/TLabel.h"

namespace ov {

// The denoise dialog ("Denoise"): sigma on a quadratic bar, opacity and the
// kernel size. Disabled while its operation runs.
class TFormDenoise : public TLiveFilterForm
{
public:
    explicit TFormDenoise(QWidget* parent = nullptr);

    vcl::TLabel LabSigma{&GroupBox1};
    TMXTrack TbSigma{&GroupBox1};
    TNumEdit EdSigma{&GroupBox1};
    vcl::TLabel LabOpacity{&GroupBox1};
    TMXTrack TbOpacity{&GroupBox1};
    TNumEdit EdOpacity{&GroupBox1};
    vcl::TLabel LabKernel{&GroupBox1};
    vcl::TComboBox CBKernel{&GroupBox1};

    // Another kernel counts as a change and previews under Realtime.
    void CBKernelChange();

    TDenoiseEngine Engine{this, *this};

protected:
    void ShowValues(const TLiveLaunch& launch) override;
    int32_t ListIndex(int32_t index) override;
    bool OkFocused() override { return ButOK.hasFocus(); }
};

} // namespace ov
