#pragma once

#include "dialogs/MultiDenEngine.h"
#include "dialogs/MultiLevelForm.h"

namespace ov {

// The multiscale denoise dialog ("Multiscale denoise"): three sigmas, each
// with its box, and opacity. The levels' controls are those of the shared
// multiscale form, under this dialog's names too.
class TFormMultiDenoise : public TMultiLevelForm
{
public:
    explicit TFormMultiDenoise(QWidget* parent = nullptr);

    TMXTrack& TbS1 = TbC1;
    TMXTrack& TbS2 = TbC2;
    TMXTrack& TbS3 = TbC3;
    TNumEdit& EdSigma1 = EdCoeff1;
    TNumEdit& EdSigma2 = EdCoeff2;
    TNumEdit& EdSigma3 = EdCoeff3;
    vcl::TLabel LabOpacity{&GroupBox1};
    TMXTrack TbOpacity{&GroupBox1};
    TNumEdit EdOpacity{&GroupBox1};

    TMultiDenoiseEngine Engine{this, *this};

protected:
    // The levels' label: Translate("Sigma") + " (" + Translate("High, Mid,
    // Low") + ")".
    void FormCreate() override;
};

} // namespace ov
