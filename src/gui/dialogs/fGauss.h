#pragma once

#include "dialogs/GaussEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The Gaussian blur dialog ("Gauss"): sigma on an exponential bar, opacity in
// whole percent. The model of the live dialogs' layout.
class TFormGauss : public TLiveFilterForm
{
public:
    explicit TFormGauss(QWidget* parent = nullptr);

    vcl::TLabel LabSigma{&GroupBox1};
    TMXTrack TbSigma{&GroupBox1};
    TNumEdit EdSigma{&GroupBox1};
    vcl::TLabel LabTransp{&GroupBox1};
    TMXTrack TbTransp{&GroupBox1};
    TNumEdit EdTransp{&GroupBox1};

    void TbSigmaChange() { TrackChange(TGaussEngine::kSigma); }
    void EdSigmaChange(vcl::TComponent* sender) { EditChange(TGaussEngine::kSigma, sender); }
    void TbTranspChange() { TrackChange(TGaussEngine::kOpacity); }
    void EdTranspChange(vcl::TComponent* sender) { EditChange(TGaussEngine::kOpacity, sender); }

    TGaussEngine Engine{this, *this};

protected:
    // Fine spin steps for small sigmas.
    void EditFollowUp(int32_t index) override;
};

} // namespace ov
