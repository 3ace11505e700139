#pragma once

#include "ui/TNumEdit.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TListBox.h"
#include "vcl/TMemo.h"

#include <string>

namespace ov {

// The editor fonts of the script window, one for the light and one for the
// dark theme, with a size and bold flags, over a sample script.
class TFormMonoFonts : public vcl::TForm
{
public:
    explicit TFormMonoFonts(QWidget* parent = nullptr);

    vcl::TListBox CBLight{this};
    vcl::TListBox CBDark{this};
    vcl::TButton ButBoldLight{this};
    vcl::TButton ButBoldDark{this};
    TNumEdit EdSize{this};
    vcl::TMemo Memo1{this};
    vcl::TButton ButOK{this};
    vcl::TButton ButCancel{this};
    bool PreviewDark = false;

    struct TChoice
    {
        std::string Light, Dark;
        double SizeDelta = 0;
        bool BoldLight = false, BoldDark = false;
    };
    void Preset(bool previewDark, const TChoice& choice);
    TChoice GetChoice() const;
    void ShowSample();

protected:
    void FormCreate() override;
    void FormShow() override { ShowSample(); }
};

// Presets the font dialog (made once) and shows it modally; Choice holds
// what was chosen on OK.
vcl::TModalResult ShowMonoFontsDialog(bool previewDark, TFormMonoFonts::TChoice& choice);
void DestroyMonoFontsDialog();

} // namespace ov
