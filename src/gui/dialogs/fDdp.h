#pragma once

#include "dialogs/DdpEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The digital development dialog ("DDP"): background, white point and gamma,
// the high pass with its sigma and strength, and for colour images the white
// balance and the saturation. Live on a document, or modal without one to
// collect the parameters (AskDdpParameters).
class TFormDdp : public TLiveFilterForm
{
public:
    explicit TFormDdp(QWidget* parent = nullptr);

    vcl::TLabel LabBkg{&GroupBox1};
    TMXTrack TbBkg{&GroupBox1};
    TNumEdit EdBkg{&GroupBox1};
    vcl::TLabel LabSat{&GroupBox1};
    TMXTrack TbSat{&GroupBox1};
    TNumEdit EdSat{&GroupBox1};
    vcl::TLabel LabGamma{&GroupBox1};
    TMXTrack TbGamma{&GroupBox1};
    TNumEdit EdGamma{&GroupBox1};
    TMyChkBox CBHighPass{&GroupBox1};
    vcl::TLabel LabSigma{&GroupBox1};
    TMXTrack TbSigma{&GroupBox1};
    TNumEdit EdSigma{&GroupBox1};
    vcl::TLabel LabStre{&GroupBox1};
    TMXTrack TbStre{&GroupBox1};
    TNumEdit EdStre{&GroupBox1};
    vcl::TLabel LabWhiteBalance{&GroupBox1};
    TMXTrack TBWhiteBalance{&GroupBox1};
    TNumEdit EdWhiteBalance{&GroupBox1};
    vcl::TLabel LabColorStretch{&GroupBox1};
    TMXTrack TBColorStretch{&GroupBox1};
    TNumEdit EdColorStretch{&GroupBox1};
    TXMButton ButRestore{this};

    // Sigma, strength and their labels follow the box; with the focus on
    // the box (the user clicked it) the white point's handler runs, which
    // previews under Realtime.
    void CBHighPassClick();
    // Background, white point, gamma, saturation and white balance to their
    // defaults and the high pass off; sigma and strength stay.
    void ButRestoreClick();

    void SetDocument(const TLiveLaunch& launch) override;

    TDdpEngine Engine{this, *this};

protected:
    void ShowValues(const TLiveLaunch& launch) override;
    // Fine spin steps for small sigmas.
    void EditFollowUp(int32_t index) override;
    bool BoxChecked(int32_t index) override;
    void FocusFirstTrack() override { TbStre.setFocus(); }

private:
    void ApplyHighPass();
};

// Installs the modal parameter dialog AskDdpParameters shows.
void InstallDdpParameterDialog();

} // namespace ov
