#pragma once

#include "dialogs/HotEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The hot pixel dialog ("Hot pixels"): the strength and the kind of
// defects (single pixels, groups, a Bayer matrix).
class TFormHot : public TLiveFilterForm
{
public:
    explicit TFormHot(QWidget* parent = nullptr);

    vcl::TLabel LabStre{&GroupBox1};
    TMXTrack TbStre{&GroupBox1};
    TNumEdit EdStre{&GroupBox1};
    TMyRadButton RBOne{&GroupBox1};
    TMyRadButton RBGroup{&GroupBox1};
    TMyRadButton RBBayer{&GroupBox1};

    void RBClick(TMyRadButton& button);
    void SetDocument(const TLiveLaunch& launch) override;

    THotEngine Engine{this, *this};

protected:
    int32_t ListIndex(int32_t index) override;
};

} // namespace ov
