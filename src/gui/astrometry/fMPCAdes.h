/*
 * Dialog and calling interface in one class. The setters take measured values into the form,
 * ShowModal runs it, and the const methods hand back the aperture range and the text of the report
 * lines. The controls are plain members of the form, so they live and die with it. Their order of
 * declaration matters, because a group box has to exist before the controls that name it as
 * parent.
 */
#pragma once

#include "astrometry/AdesObservation.h"
#include "astrometry/IFormMPCAdes.h"
#include "ui/TNumEdit.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TMenus.h"

#include <QElapsedTimer>
#include <QRadioButton>

#include <memory>
#include <vector>

namespace ov {

// "MPC ADES": one observation of an ADES report completed by the user; it
// builds the pipe-separated line and its column header. Made once and kept.
class TFormMPCAdes : public vcl::TForm, public IFormMPCAdes
{
public:
    explicit TFormMPCAdes(QWidget* parent = nullptr);

    // Members are built from top to bottom and destroyed from bottom to top. The controls inside a
    // group therefore leave it before the group goes; a group destroyed first would delete
    // children that are not on the heap.
    vcl::TGroupBox GroupDate{this};
    TNumEdit EdYear{&GroupDate};
    TNumEdit EdMonth{&GroupDate};
    TNumEdit EdDay{&GroupDate};
    TNumEdit EdH{&GroupDate};
    TNumEdit EdM{&GroupDate};
    TNumEdit EdS{&GroupDate};
    vcl::TGroupBox GroupAstrometry{this};
    TNumEdit EdRa{&GroupAstrometry};
    vcl::TEdit EdRaSex{&GroupAstrometry};
    TNumEdit EdDec{&GroupAstrometry};
    vcl::TEdit EdDecSex{&GroupAstrometry};
    vcl::TEdit EdCatAst{&GroupAstrometry};
    vcl::TButton ButCatAst{&GroupAstrometry};
    vcl::TEdit EdInst{&GroupAstrometry};
    vcl::TCheckBox CBAstRms{&GroupAstrometry};
    TNumEdit EdAstRms{&GroupAstrometry};
    vcl::TGroupBox GroupName{this};
    // Radio buttons with the same parent exclude each other in Qt, so sharing GroupName is what
    // makes this pair a choice of one.
    QRadioButton ButProv{&GroupName};
    QRadioButton ButPerm{&GroupName};
    vcl::TEdit EdProv{&GroupName};
    vcl::TEdit EdPerm{&GroupName};
    vcl::TGroupBox GroupPhotometry{this};
    vcl::TCheckBox CBPhotometry{&GroupPhotometry};
    TNumEdit EdMag{&GroupPhotometry};
    vcl::TEdit EdBand{&GroupPhotometry};
    vcl::TCheckBox CBPhotCat{&GroupPhotometry};
    vcl::TEdit EdCatPhot{&GroupPhotometry};
    vcl::TButton ButCatPhot{&GroupPhotometry};
    vcl::TCheckBox CBPhotRms{&GroupPhotometry};
    TNumEdit EdPhotRms{&GroupPhotometry};
    vcl::TCheckBox CBPhotRadius{&GroupPhotometry};
    TNumEdit EdRadius{&GroupPhotometry};
    vcl::TCheckBox CBPhotSN{&GroupPhotometry};
    TNumEdit EdLogSN{&GroupPhotometry};
    vcl::TGroupBox GroupVarApe{this};
    TNumEdit EdApeMin{&GroupVarApe};
    TNumEdit EdApeMax{&GroupVarApe};
    TNumEdit EdApeStep{&GroupVarApe};
    vcl::TButton ButVarApe{this};
    vcl::TButton ButHelp{this};
    vcl::TButton ButOK{this};
    vcl::TButton ButCa{this};
    vcl::TPopupMenu MenuCat{this};

    // IFormMPCAdes
    void SetAstrometry(const TAdesAstrometry& astrometry) override;
    void SetMagnitude(bool hasMagnitude, double magnitude) override;
    void SetObservationTime(double date) override;
    void SetAstrometricRms(double rms) override;
    // Meets the interface's pure call with the form's own modal loop.
    vcl::TModalResult ShowModal() override { return TForm::ShowModal(); }
    bool Expanded() const override;
    int32_t ApertureMinimum() const override;
    int32_t ApertureMaximum() const override;
    int32_t ApertureStep() const override;
    // Const, and the controls are members by value, so building a line can read them but not
    // change them.
    std::string BuildObservationLine(const std::string& code) const override;
    std::string BuildHeaderLine() const override;

    // The values of the controls.
    TAdesValues Values() const;
    // OK: the designation is tested once per showing.
    void ButOKClick();
    void ButVarApeClick();

protected:
    void FormShow() override;

private:
    void UpdateEnabled();
    void UpdateMagColour();
    void OpenCatalogMenu(vcl::TEdit& target, vcl::TButton& button);

    int32_t compactHeight_ = 0;
    double measuredMag_ = 0.0;
    bool designationTested_ = false;
    // Null until a target is chosen; it points to an edit and does not own it.
    vcl::TEdit* catalogTarget_ = nullptr;
    // Not valid until started, so its elapsed time means nothing before that.
    QElapsedTimer menuClosed_;
    // The menu items made from tables, freed with the form.
    std::vector<std::unique_ptr<vcl::TMenuItem>> madeItems_;
};

} // namespace ov
