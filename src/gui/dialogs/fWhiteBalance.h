#pragma once

#include "dialogs/WhiteBalanceEngine.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"

#include <array>

namespace ov {

// "White balance": a bias subtracted from each channel, the result scaled
// by a coefficient, both found by one of six methods each ("User defined"
// takes the edits). Every choice recomputes the image from its undo image.
// Made once and kept for the run; without a document it only collects the
// parameters of a recorded operation.
class TFormWhiteBalance : public vcl::TForm, public IFormWhiteBalance, private IWhiteBalanceWindow
{
public:
    explicit TFormWhiteBalance(QWidget* parent = nullptr);

    vcl::TGroupBox GBCoef{this};
    TNumEdit EdR{&GBCoef};
    TNumEdit EdG{&GBCoef};
    TNumEdit EdB{&GBCoef};
    TNumEdit EdBiasR{&GBCoef};
    TNumEdit EdBiasG{&GBCoef};
    TNumEdit EdBiasB{&GBCoef};
    vcl::TGroupBox GBAlg{this};
    TMyRadButton RBA1{&GBAlg};
    TMyRadButton RBA2{&GBAlg};
    TMyRadButton RBA3{&GBAlg};
    TMyRadButton RBA4{&GBAlg};
    TMyRadButton RBA5{&GBAlg};
    TMyRadButton RBA6{&GBAlg};
    vcl::TGroupBox GBBias{this};
    TMyRadButton RBB1{&GBBias};
    TMyRadButton RBB2{&GBBias};
    TMyRadButton RBB3{&GBBias};
    TMyRadButton RBB4{&GBBias};
    TMyRadButton RBB5{&GBBias};
    TMyRadButton RBB6{&GBBias};
    TXMButton ButOK{this};
    TXMButton ButCa{this};
    TXMButton ButCompare{this};
    TXMButton ButHe{this};
    TQKLang QKLang1{this};

    TWhiteBalanceEngine Engine{*this};

    // IFormWhiteBalance
    vcl::TModalResult ShowFor(TAstroDocument* document) override;
    std::array<double, 8> GetParameters() override { return Engine.GetParameters(); }

protected:
    void FormCreate() override;
    void FormShow() override { Engine.FormShow(); }
    void FormKeyPress(char16_t& key) override;

private:
    bool CoefficientFocused() const;
    bool BiasEditFocused() const;

    // IWhiteBalanceWindow
    TWhiteBalanceEdits EditValues() override;
    void ShowCoefficients(const std::array<double, 3>& values) override;
    void ShowBiases(const std::array<double, 3>& values) override;
    int32_t AlgorithmIndex() override;
    int32_t BiasIndex() override;
    void CheckUserAlgorithm() override { RBA6.SetChecked(true); }
    void CheckUserBias() override { RBB6.SetChecked(true); }
    void ShowUserColours(bool coefficients, bool biases) override;
    void ShowCompareButton(bool visible) override { ButCompare.SetVisible(visible); }
    void SetBiasIncrement(double increment) override;
    void EndAsCancel() override { SetModalResult(vcl::mrCancel); }

    bool centred_ = false;
};

// Installs the dialog ShowWhiteBalance and AskWhiteBalanceParameters show.
void InstallWhiteBalanceDialog();

} // namespace ov
