#pragma once

#include "dialogs/IFormAlign.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

namespace ov {

class TAlignEngine;

// The alignment dialog ("Align"), modal and made once for the run: it edits
// the settings of the program's one alignment engine (GlobalAlign) and, with
// a pair set, aligns it on OK. The engine does all the measuring; the form
// shows its settings and forwards the clicks.
//
//   IFormAlign* form = vcl::TFormFactory<IFormAlign>::Ensure();
//   form->SetPair(document, reference);
//   if (form->ShowModal() == vcl::mrOk) form->ApplyAlignment(*document);
class TFormAlign : public vcl::TForm, public IFormAlign
{
public:
    explicit TFormAlign(QWidget* parent = nullptr);

    vcl::TGroupBox GBAlignMethod{this};
    TMyRadButton RBMet1{&GBAlignMethod};
    TMyRadButton RBMet2{&GBAlignMethod};
    TMyRadButton RBMet3{&GBAlignMethod};
    TMyRadButton RBMet4{&GBAlignMethod};
    TMyRadButton RBMet5{&GBAlignMethod};
    TMyRadButton RBMet6{&GBAlignMethod};
    TMyRadButton RBMet7{&GBAlignMethod};

    vcl::TGroupBox GBOpt1{this};
    vcl::TLabel LabRef1{&GBOpt1};
    TNumEdit EdX1{&GBOpt1};
    TNumEdit EdY1{&GBOpt1};
    vcl::TLabel LabR1{&GBOpt1};
    TNumEdit EdR1{&GBOpt1};
    vcl::TLabel LabRef2{&GBOpt1};
    TNumEdit EdX2{&GBOpt1};
    TNumEdit EdY2{&GBOpt1};
    vcl::TLabel LabR2{&GBOpt1};
    TNumEdit EdR2{&GBOpt1};
    TMyChkBox CBStarShape{&GBOpt1};
    TXMButton ButFromImage{&GBOpt1};

    vcl::TGroupBox GBOpt2{this};
    TMyChkBox CBDistort{&GBOpt2};
    vcl::TComboBox CBOrder{&GBOpt2};
    TMyChkBox CBCustom{&GBOpt2};
    vcl::TLabel LabStars{&GBOpt2};
    TNumEdit EdStars{&GBOpt2};
    vcl::TLabel LabRo{&GBOpt2};
    TNumEdit EdRotation{&GBOpt2};
    TNumEdit EdScale{&GBOpt2};
    vcl::TLabel LabScale{&GBOpt2};
    vcl::TLabel LabAdu{&GBOpt2};
    TNumEdit EdAdu{&GBOpt2};
    vcl::TLabel LabFW{&GBOpt2};
    TNumEdit EdFWMin{&GBOpt2};
    TNumEdit EdFWMax{&GBOpt2};
    TMyChkBox CBLandscape{&GBOpt2};

    TMyChkBox CBLog{this};
    TXMButton ButOK{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    TQKLang QKLang1{this};

    // IFormAlign
    void ForgetDocuments() override;
    void SetBatchMode(bool on, const std::string& caption) override;
    vcl::TModalResult ShowModal() override { return TForm::ShowModal(); }
    bool CreateLogFile() const override { return CBLog.Checked(); }
    void SetPair(TAstroDocument* document, TAstroDocument* reference) override;
    bool AlignDocumentPair() override;
    void ApplyAlignment(TAstroDocument& document) override;
    int32_t Method() const override;
    std::array<double, 8> Parameters() const override;
    std::string ResultText(int32_t width, int32_t height) const override;

    // The checked method's index (0..6).
    int32_t GetMethodIndex() const;
    // The controls that depend on the method; run by every method click.
    void RGMethodClick();
    void ButOKClick();
    void ButFromImageClick();

    // The engine's settings into the controls and back.
    void SettingsToControls();
    void ControlsToSettings();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;

private:
    TMyRadButton* MethodButton(int32_t index);
    // The personalized edits' look follows "Personalized settings".
    void PersonalizedLook();
    void OrderLook();
};

// Makes the alignment dialog the image commands reach through
// vcl::TFormFactory<IFormAlign>.
void InstallFormAlign();

} // namespace ov
