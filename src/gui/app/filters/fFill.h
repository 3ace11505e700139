#pragma once

#include "dialogs/IFormFill.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

namespace ov {

// The "Fill" question of a recorded fill operation: value, noise, mode, the
// rectangle (or, on a masked image, the mask) and "Fill outside". Made for
// one question; what the user chose last is kept for the run (FillMemory).
class TFormFill : public vcl::TForm, public IFormFill
{
public:
    explicit TFormFill(QWidget* parent = nullptr);

    vcl::TGroupBox GBFill{this};
    vcl::TLabel LabV{&GBFill};
    TNumEdit EdV{&GBFill};
    vcl::TLabel LabNoise{&GBFill};
    TNumEdit EdNoise{&GBFill};
    vcl::TLabel LabMode{&GBFill};
    vcl::TComboBox CBMode{&GBFill};
    vcl::TGroupBox GBRec{this};
    vcl::TLabel LabXY1{&GBRec};
    TNumEdit EdX1{&GBRec};
    TNumEdit EdY1{&GBRec};
    vcl::TLabel LabXY2{&GBRec};
    TNumEdit EdX2{&GBRec};
    TNumEdit EdY2{&GBRec};
    TMyChkBox CBOutside{&GBRec};
    vcl::TGroupBox GBMask{this};
    TMyChkBox CBMaskOutside{&GBMask};
    TXMButton ButHe{this};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TQKLang QKLang1{this};

    // The fields were filled from a stored step.
    bool Preset = false;

    // IFormFill
    void SetParameters(const std::array<double, 8>& values) override { SetValues(values); }
    vcl::TModalResult Execute(TAstroDocument* document) override;
    std::array<double, 8> GetParameters() const override { return GetValues(); }

    void SetValues(const std::array<double, 8>& values);
    // The answer as the dialog closed.
    std::array<double, 8> GetValues() const { return values_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;

private:
    bool OutsideChecked() const;

    std::array<double, 8> values_{};
};

// The filter manager's fill question is answered by TFormFill.
void InstallFormFill();

} // namespace ov
