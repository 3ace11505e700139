#pragma once

#include "dialogs/LiveFilterForm.h"
#include "dialogs/SatuAdaptEngine.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// "Saturation": raises the saturation adaptively by brightness; highlights
// and background take effect (and their controls the window colour) only
// while the saturation is above 0. Every change previews at once.
class TFormSatuAdapt : public TLiveFilterForm, private IColourLiveControls
{
public:
    explicit TFormSatuAdapt(QWidget* parent = nullptr);

    vcl::TLabel LabSat{&GroupBox1};
    TMXTrack TbSat{&GroupBox1};
    TNumEdit EdSat{&GroupBox1};
    vcl::TLabel LabHig{&GroupBox1};
    TMXTrack TbHig{&GroupBox1};
    TNumEdit EdHig{&GroupBox1};
    vcl::TLabel LabBkg{&GroupBox1};
    TMXTrack TbBkg{&GroupBox1};
    TNumEdit EdBkg{&GroupBox1};

    TSatuAdaptEngine Engine{this, *this, *this};

protected:
    void FormShow() override { Engine.FormShow(); }
    void EditFollowUp(int32_t index) override;

private:
    void SetBoxChecked(int32_t, bool) override {}
};

} // namespace ov
