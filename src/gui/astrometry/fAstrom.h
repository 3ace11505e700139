#pragma once

#include "astrometry/IFormAstrom.h"
#include "astrometry/TAstrometricCalibration.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/ModalResult.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"

namespace ov {

class TAstroDocument;

// "Astrometry": the astrometric solution of a document from its reference
// stars, with the O-C limit (typed or automatic), optional optical
// distortions, the residuals, the coefficients, ".apo" files and a
// pixel <-> RA/Dec converter. Its controls mirror the calibration it owns;
// Cancel gives the document back as it was.
class TFormAstrom : public vcl::TForm, public IFormAstrom
{
public:
    explicit TFormAstrom(QWidget* parent = nullptr);

    vcl::TLabel LabelTot{this};
    vcl::TLabel LabelRef{this};
    vcl::TLabel LabOC{this};
    TNumEdit EdOC{this};
    TMyChkBox CBAutoOC{this};
    TMyChkBox CBSIP{this};
    vcl::TMemo MemoOC{this};
    vcl::TGroupBox GroupCenter{this};
    TNumEdit EdCX{&GroupCenter};
    TNumEdit EdCY{&GroupCenter};
    vcl::TGroupBox GroupConvert{this};
    TNumEdit EdX{&GroupConvert};
    TNumEdit EdY{&GroupConvert};
    TNumEdit EdRA{&GroupConvert};
    TNumEdit EdDE{&GroupConvert};
    vcl::TMemo MemoPol{this};
    TXMButton ButOpen{this};
    TXMButton ButSave{this};
    TXMButton ButOk{this};
    TXMButton ButCancel{this};
    TXMButton ButHelp{this};
    TQKLang QKLang1{this};

    TAstrometricCalibration& Calibration() { return calibration_; }

    // IFormAstrom
    void SetDocument(TAstroDocument* document) override;

    void ButOpenClick();
    void ButSaveClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;

private:
    // The calibration's state into the controls (change handlers idle).
    void ShowState();
    void ShowConverter();
    void Solve();
    void EdOCChange();
    void CBAutoOCClick();
    void PixelChange(TNumEdit& edit);
    void SkyChange(TNumEdit& edit);

    TAstrometricCalibration calibration_;
    bool ready_ = false;
};

// Loads Document into the astrometry window (made on first use and kept)
// and shows it modally; the modal result (cancel when no window can be made).
vcl::TModalResult ShowAstrometryDialog(TAstroDocument* document);

// Has the main window, the batch star saving and scripts make the window.
void InstallAstrometryWindow();

} // namespace ov
