#pragma once

#include "dialogs/IsophEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

namespace ov {

// The isophote dialog ("Isophotes"): minimum, maximum and step of the
// contour levels, white or at their level, an offset bar, proposed levels
// (Calculate) and the band mode ("Area ...") with its pixel count and sum.
// No Compare. Opened without a document it only collects its parameters.
class TFormIsoph : public TLiveFilterForm
{
public:
    explicit TFormIsoph(QWidget* parent = nullptr);

    vcl::TLabel LabMin{&GroupBox1};
    TNumEdit EdMin{&GroupBox1};
    vcl::TLabel LabMax{&GroupBox1};
    TNumEdit EdMax{&GroupBox1};
    vcl::TLabel LabStep{&GroupBox1};
    TNumEdit EdStep{&GroupBox1};
    TMyChkBox CBMonoChrome{&GroupBox1};
    vcl::TLabel LabOffset{&GroupBox1};
    TMXTrack TbOffset{&GroupBox1};
    TXMButton ButArea{&GroupBox1};
    TXMButton ButCalcu{&GroupBox1};
    vcl::TGroupBox GroupResult{this};
    vcl::TLabel LabPixels{&GroupResult};
    vcl::TLabel LabSum{&GroupResult};

    void EdMinChange();
    void EdMaxChange();
    void EdStepChange();
    void TbOffsetChange();
    void CBMonoChromeClick();
    void ButCalcuClick();
    void ButAreaClick();

    // Null: the parameters only (Area, Preview, Realtime and Calculate
    // disabled).
    void SetDocument(const TLiveLaunch& launch) override;

    TIsophEngine Engine{this, *this};

protected:
    void ShowValues(const TLiveLaunch& launch) override;
    bool BoxChecked(int32_t index) override;
    void RealtimeClicked() override;

private:
    void ShowBandResults();
    void ShowBandMode();

    int32_t normalHeight_ = 0;
};

// Installs the modal parameter dialog AskIsophotesParameters shows.
void InstallIsophParameterDialog();

} // namespace ov
