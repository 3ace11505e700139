#pragma once

#include "dialogs/IFormBorder.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TPanel.h"

namespace ov {

// The "Image borders" dialog: four margins cut, added or overwritten, with
// the new size kept in step both ways, the fill value for overwriting and
// the choice of a new image. The run keeps the last values; the method also
// goes to the filter options.
class TFormBorder : public vcl::TForm, public IFormBorder
{
public:
    explicit TFormBorder(QWidget* parent = nullptr);

    vcl::TLabel LabU{this};
    TNumEdit EdU{this};
    vcl::TLabel LabD{this};
    TNumEdit EdD{this};
    vcl::TLabel LabL{this};
    TNumEdit EdL{this};
    vcl::TLabel LabR{this};
    TNumEdit EdR{this};
    vcl::TPanel PanelMethod{this};
    TMyRadButton RBMethodCut{&PanelMethod};
    TMyRadButton RBMethodAdd{&PanelMethod};
    TMyRadButton RBMethodOverwrite{&PanelMethod};
    vcl::TLabel LabSize{this};
    vcl::TLabel LabSizeX{this};
    TNumEdit EdSizeX{this};
    vcl::TLabel LabSizeY{this};
    TNumEdit EdSizeY{this};
    vcl::TLabel LabAdu{this};
    TNumEdit EdAdu{this};
    TMyChkBox CBCreate{this};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    TQKLang QKLang1{this};

    // The image's size (0 without a document) and right - left, top - bottom.
    int32_t BaseWidth = 0;
    int32_t BaseHeight = 0;
    int32_t MarginDiffX = 0;
    int32_t MarginDiffY = 0;

    // The run's last values.
    static TBorderParams& Last();

    // IFormBorder
    vcl::TModalResult Execute(TAstroDocument* document) override;
    TBorderParams GetBorders() const override { return Last(); }
    std::array<double, 6> GetParameters() const override { return GetBorderParameters(Last()); }
    void SetParameters(const std::array<double, 6>& values) override { SetBorderParameters(Last(), values); }

    int32_t GetMethod() const;
    void MethodClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;

private:
    void HorizontalMarginChange();
    void VerticalMarginChange();
    void SizeXChange();
    void SizeYChange();
};

void InstallFormBorder();

} // namespace ov
