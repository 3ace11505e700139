#pragma once

#include "dialogs/CorrectChannelEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TComboBox.h"
#include "vcl/TLabel.h"

namespace ov {

// "Attenuate one color": weakens one colour (or fills in its complement)
// with a coarse and a fine strength in a band of brightness; "Show processed
// area" marks what would change. Every change previews at once.
class TFormCorrectChannel : public TLiveFilterForm, private IColourLiveControls
{
public:
    explicit TFormCorrectChannel(QWidget* parent = nullptr);

    vcl::TComboBox CBChannel{&GroupBox1};
    vcl::TLabel LabStre{&GroupBox1};
    TMXTrack TbStre{&GroupBox1};
    TNumEdit EdStre{&GroupBox1};
    vcl::TLabel LabDenoise{&GroupBox1};
    TMXTrack TBDenoise{&GroupBox1};
    TNumEdit EdDenoise{&GroupBox1};
    vcl::TLabel LabBkg{&GroupBox1};
    TMXTrack TbBkg{&GroupBox1};
    TNumEdit EdBkg{&GroupBox1};
    vcl::TLabel LabRange{&GroupBox1};
    TMXTrack TbRange{&GroupBox1};
    TNumEdit EdRange{&GroupBox1};
    TMyChkBox CBShowLayer{&GroupBox1};

    void CBShowLayerClick();

    TCorrectChannelEngine Engine{this, *this, *this};

protected:
    void FormShow() override { Engine.FormShow(); }
    void ShowValues(const TLiveLaunch& launch) override;
    void EditFollowUp(int32_t index) override { Engine.ParameterChanged(index); }
    bool BoxChecked(int32_t) override { return CBShowLayer.Checked(); }
    int32_t ListIndex(int32_t) override { return CBChannel.ItemIndex(); }

private:
    void SetBoxChecked(int32_t, bool checked) override { CBShowLayer.SetChecked(checked); }
};

} // namespace ov
