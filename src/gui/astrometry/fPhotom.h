#pragma once

#include "astrometry/IFormPhotom.h"
#include "astrometry/TPhotometricCalibration.h"
#include "ui/TNumEdit.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"
#include "vcl/TPanel.h"

namespace ov {

// "Photometry": the photometric calibration of a document from its
// reference stars, with the residuals, the colour range, the coefficients,
// ".ppo" files, the instrumental calibration and the ADU <-> magnitude
// converter. Its controls mirror the calibration it owns.
class TFormPhotom : public vcl::TForm, public IFormPhotom
{
public:
    explicit TFormPhotom(QWidget* parent = nullptr);

    vcl::TLabel LabelMax{this};
    TNumEdit EdOC{this};
    vcl::TLabel LabelOC{this};
    vcl::TMemo MemoOC{this};
    vcl::TPanel PanBV{this};
    TNumEdit EdBVMin{&PanBV};
    TNumEdit EdBVMax{&PanBV};
    vcl::TButton ButBV{this};
    vcl::TLabel Label1{this};
    vcl::TLabel Label2{this};
    vcl::TCheckBox CBLinear{this};
    vcl::TLabel LabelZ{this};
    TNumEdit EdPoly0{this};
    vcl::TLabel LabelS{this};
    TNumEdit EdPoly1{this};
    vcl::TButton ButOpen{this};
    vcl::TButton ButSave{this};
    vcl::TButton ButInstMag{this};
    vcl::TGroupBox GroupConvert{this};
    TNumEdit EdVal{&GroupConvert};
    TNumEdit EdMag{&GroupConvert};
    vcl::TButton ButOk{this};
    vcl::TButton ButCancel{this};
    vcl::TButton ButHe{this};

    // IFormPhotom
    TPhotometricCalibration& Calibration() override { return calibration_; }
    void SetDocument(TAstroDocument* document) override;
    void PressOk() override;
    void PressCancel() override;
    vcl::TModalResult ShowModal() override { return TForm::ShowModal(); }

    void ButBVClick();
    void ButOpenClick();
    void ButSaveClick();

protected:
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The calibration's state into the controls (change handlers idle).
    void ShowState();
    void Refit();
    void TakeZeroPoint();

    TPhotometricCalibration calibration_;
    bool ready_ = false;
    bool closed_ = true;
};

// Installs the photometry dialog for the main window and scripts.
void InstallPhotometryDialog();

} // namespace ov
