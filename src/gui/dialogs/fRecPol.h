#pragma once

#include "dialogs/IFormRecPol.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

namespace ov {

// The "Rectangular to polar" dialog: the centre, the radius and the angular
// scale of the polar view; the scale is kept for the rest of the run.
class TFormRecPol : public vcl::TForm, public IFormRecPol
{
public:
    explicit TFormRecPol(QWidget* parent = nullptr);

    vcl::TLabel LabX{this};
    TNumEdit EdX{this};
    vcl::TLabel LabY{this};
    TNumEdit EdY{this};
    vcl::TLabel LabRadius{this};
    TNumEdit EdRadius{this};
    vcl::TLabel LabPixDeg{this};
    TNumEdit EdPixDeg{this};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    TQKLang QKLang1{this};

    static double& LastPixelsPerDegree();

    // IFormRecPol
    void SetDocument(TAstroDocument& document) override;
    vcl::TModalResult ShowModal() override { return TForm::ShowModal(); }
    // As confirmed by OK.
    TPolarParams GetParameters() const override { return params_; }

protected:
    void FormCreate() override;

private:
    void ButOkClick();

    TPolarParams params_;
};

void InstallFormRecPol();

} // namespace ov
