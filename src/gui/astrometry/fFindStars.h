#pragma once

#include "astrometry/FindStarsLimits.h"
#include "documents/drawing/TImg32.h"
#include "documents/forms/IFormFindStars.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TPaintBox.h"
#include "vcl/TPanel.h"

namespace ov {

// "Find stars": how many stars a search keeps, the limits a found star must
// meet, the photometric aperture with its gap and background ring, and
// whether the kept stars are the brightest or spread over the image. Made
// once and kept; the document's search and scripts read it.
class TFormFindStars : public vcl::TForm, public IFormFindStars
{
public:
    explicit TFormFindStars(QWidget* parent = nullptr);

    vcl::TLabel LabN{this};
    TNumEdit EdN{this};
    vcl::TLabel LabSn{this};
    TNumEdit EdSn1{this};
    TNumEdit EdSn2{this};
    vcl::TLabel LabAdu{this};
    TNumEdit EdAdu1{this};
    TNumEdit EdAdu2{this};
    vcl::TLabel LabFwhm{this};
    TNumEdit EdFwhm1{this};
    TNumEdit EdFwhm2{this};
    vcl::TLabel LabPsnr{this};
    TNumEdit EdPsnr1{this};
    TNumEdit EdPsnr2{this};
    vcl::TLabel LabAGB{this};
    TNumEdit EdDiameter1{this};
    TNumEdit EdRadius2{this};
    TNumEdit EdRadius3{this};
    vcl::TPaintBox PBRing{this};
    vcl::TPanel PanelKeep{this};
    TMyRadButton RBDistributed{&PanelKeep};
    TMyRadButton RBBrightest{&PanelKeep};
    TXMButton ButOk{this};
    TXMButton ButCancel{this};
    TXMButton ButCurrent{this};
    TXMButton ButHelp{this};
    TQKLang QKLang1{this};

    // IFormFindStars
    TFindStarsSettings Settings() const override;
    bool KeepCurrentStars() const override { return usePrevious_; }
    void ShowCurrentButton(bool allowed, int32_t count) override;
    void SetCount(int32_t count) override { EdN.SetValue(count); }
    vcl::TModalResult ShowModal() override { return TForm::ShowModal(); }

    // The nine limits, in the record's order.
    void SetLimits(const TFindStarsLimits& limits);
    TFindStarsLimits GetLimitsRecord() const;

    // Draws the aperture preview; with a control as Sender also repaints it.
    void EdDiameter1Change(vcl::TComponent* sender);
    void EdNChange();
    void ButOkClick();
    void ButCurrentClick();

    // The preview as last drawn.
    const TImg32& Preview() const { return preview_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;

private:
    TImg32 preview_{true};
    bool usePrevious_ = false;
    QString currentCaption_;
};

// Has the document's search and scripts make this dialog.
void InstallFindStarsDialog();

} // namespace ov
