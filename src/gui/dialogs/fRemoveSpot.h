#pragma once

#include "dialogs/LiveFilterForm.h"
#include "dialogs/RemoveSpotEngine.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The spot repair dialog ("Remove spot"): the opacity of the repair of the
// spot in the rectangle selection or the mask.
class TFormRemoveSpot : public TLiveFilterForm
{
public:
    explicit TFormRemoveSpot(QWidget* parent = nullptr);

    vcl::TLabel LabOpacity{&GroupBox1};
    TNumEdit EdOpacity{&GroupBox1};
    vcl::TLabel LabPercent{&GroupBox1};

    TRemoveSpotEngine Engine{this, *this};

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace ov
