#pragma once

#include "dialogs/BloomEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

namespace ov {

// The deblooming dialog ("Deblooming"): full correction along columns or
// rows, or the overall attenuation, at a saturation level or an automatic
// one. Previews on demand.
class TFormBlooming : public TLiveFilterForm
{
public:
    explicit TFormBlooming(QWidget* parent = nullptr);

    vcl::TGroupBox GroupAlgorithm{&GroupBox1};
    TMyRadButton RBStars{&GroupAlgorithm};
    TMyRadButton RBAttenuate{&GroupAlgorithm};
    vcl::TGroupBox GroupOptions{&GroupBox1};
    TMyRadButton RBVert{&GroupOptions};
    TMyRadButton RBHori{&GroupOptions};
    vcl::TLabel LabSatu{&GroupOptions};
    TNumEdit EdSatu{&GroupOptions};
    TMyChkBox CBAuto{&GroupOptions};

    void OptionClick();
    void SetDocument(const TLiveLaunch& launch) override;

    TBloomEngine Engine{this, *this};

protected:
    bool BoxChecked(int32_t index) override;

private:
    void ApplyLooks();
};

} // namespace ov
