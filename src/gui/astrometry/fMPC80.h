#pragma once

#include "astrometry/IFormMPC80.h"
#include "ui/TNumEdit.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

namespace ov {

// "MPC  80-COL": one observation line of an 80-column report completed by
// the user (designation, notes, time, position, magnitude and band). Made
// once and kept.
class TFormMPC80 : public vcl::TForm, public IFormMPC80
{
public:
    explicit TFormMPC80(QWidget* parent = nullptr);

    vcl::TGroupBox GroupDate{this};
    TNumEdit EdYear{&GroupDate};
    TNumEdit EdMonth{&GroupDate};
    TNumEdit EdDay{&GroupDate};
    TNumEdit EdH{&GroupDate};
    TNumEdit EdM{&GroupDate};
    TNumEdit EdS{&GroupDate};
    vcl::TGroupBox GroupObject{this};
    vcl::TEdit EdName{&GroupObject};
    vcl::TEdit EdMCode{&GroupObject};
    vcl::TEdit EdBand{&GroupObject};
    TNumEdit EdMag{&GroupObject};
    vcl::TCheckBox CBMag{&GroupObject};
    vcl::TGroupBox GroupRa{this};
    TNumEdit EdRa{&GroupRa};
    vcl::TEdit EdRaSex{&GroupRa};
    vcl::TGroupBox GroupDec{this};
    TNumEdit EdDec{&GroupDec};
    vcl::TEdit EdDecSex{&GroupDec};
    vcl::TButton ButOK{this};
    vcl::TButton ButCa{this};
    vcl::TButton ButHelp{this};

    // IFormMPC80
    void SetRaDec(double ra, double dec) override;
    void SetDate(double date) override;
    void SetMagnitude(bool hasMagnitude, double magnitude) override;
    void SetDocument(TAstroDocument* document, bool combined) override;
    vcl::TModalResult ShowModal() override { return TForm::ShowModal(); }
    std::string ObjectName() const override { return EdName.Text().toStdString(); }
    std::string NoteCode() const override { return EdMCode.Text().toStdString(); }
    std::string Band() const override { return EdBand.Text().toStdString(); }
    double Ra() const override;
    double Dec() const override;
    bool MagnitudeChecked() const override { return CBMag.Checked(); }
    double Magnitude() const override;
    double Date() const override;

    // Leaving the name: the designation normalised.
    void EdNameExit();

protected:
    void FormShow() override;

private:
    void CBMagClick();

    const TAstroDocument* lastDocument_ = nullptr;
};

// Installs the 80-column and ADES report dialogs for the report commands.
void InstallReportDialogs();

} // namespace ov
