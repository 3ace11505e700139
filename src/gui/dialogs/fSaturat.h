#pragma once

#include "dialogs/LiveFilterForm.h"
#include "dialogs/SaturationEngine.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// "Hue and Saturation": turns the hue and scales the saturation; the folding
// "Sky background" section holds the brightness range spared while "Don't
// process sky background" is ticked. Every change previews at once.
class TFormSaturation : public TLiveFilterForm, private IColourLiveControls
{
public:
    explicit TFormSaturation(QWidget* parent = nullptr);

    vcl::TLabel LabS{&GroupBox1};
    TMXTrack TbS{&GroupBox1};
    TNumEdit EdS{&GroupBox1};
    vcl::TLabel LabH{&GroupBox1};
    TMXTrack TbH{&GroupBox1};
    TNumEdit EdH{&GroupBox1};
    TMyChkBox CbBkg{&GroupBox1};
    TXMButton ButSkyBackground{&GroupBox1};
    vcl::TLabel LabRange{&GroupBox1};
    TMXTrack TbBkg{&GroupBox1};
    TNumEdit EdBMin{&GroupBox1};
    vcl::TLabel LabMinus{&GroupBox1};
    TNumEdit EdBMax{&GroupBox1};

    // Opens or folds the background section.
    void ButSkyBackgroundClick();
    void CbBkgClick();
    void TbBkgChange();
    void SetDocument(const TLiveLaunch& launch) override;

    TSaturationEngine Engine{this, *this, *this};

protected:
    void FormShow() override;
    void ShowValues(const TLiveLaunch& launch) override;
    void EditFollowUp(int32_t index) override { Engine.ParameterChanged(index); }
    bool BoxChecked(int32_t) override { return CbBkg.Checked(); }

private:
    void SetBoxChecked(int32_t, bool checked) override { CbBkg.SetChecked(checked); }
    // The range controls in the window colours while protection is on, grey
    // while it is off (they stay usable).
    void ApplyProtectLook();
};

} // namespace ov
