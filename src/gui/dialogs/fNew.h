#pragma once

#include "dialogs/GeometryParams.h"
#include "dialogs/IFormNew.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

namespace ov {

// The new-image dialog ("Image size ?"): width, height and colour, shown
// with the last values of the run and keeping what it shows on any close.
class TFormNew : public vcl::TForm, public IFormNew
{
public:
    explicit TFormNew(QWidget* parent = nullptr);

    vcl::TLabel LabX{this};
    TNumEdit EdX{this};
    vcl::TLabel LabY{this};
    TNumEdit EdY{this};
    TMyChkBox CBColor{this};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    TQKLang QKLang1{this};

    // The run's last values.
    static TNewImageParams& Last();

    // IFormNew
    bool HasDefaults() const override { return !Last().FirstUse; }
    void SetDefaults(int32_t width, int32_t height, bool colour) override;
    vcl::TModalResult ShowModal() override { return TForm::ShowModal(); }
    int32_t ImageWidth() const override { return Last().Width; }
    int32_t ImageHeight() const override { return Last().Height; }
    bool Colour() const override { return Last().Colour; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
};

void InstallFormNew();

} // namespace ov
