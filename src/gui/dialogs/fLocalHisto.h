#pragma once

#include "dialogs/LiveFilterForm.h"
#include "dialogs/LocalHistoEngine.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The local histogram equalization dialog ("Local histogram equalization"):
// radius, strength, opacity and the fast approximation, without which
// Realtime is disabled. Disabled while its operation runs.
class TFormLocalHisto : public TLiveFilterForm
{
public:
    explicit TFormLocalHisto(QWidget* parent = nullptr);

    vcl::TLabel LabRadius{&GroupBox1};
    TMXTrack TBRadius{&GroupBox1};
    TNumEdit EdRadius{&GroupBox1};
    vcl::TLabel LabStrength{&GroupBox1};
    TMXTrack TbStrength{&GroupBox1};
    TNumEdit EdStrength{&GroupBox1};
    vcl::TLabel LabOpacity{&GroupBox1};
    TMXTrack TbOpacity{&GroupBox1};
    TNumEdit EdOpacity{&GroupBox1};
    TMyChkBox CBApprox{&GroupBox1};

    void CBApproxClick();

    TLocalHistoEngine Engine{this, *this};

protected:
    void ShowValues(const TLiveLaunch& launch) override;
    bool BoxChecked(int32_t index) override;
    bool OkFocused() override { return ButOK.hasFocus(); }
    bool PreviewFocused() override { return ButPreview.hasFocus(); }
};

} // namespace ov
