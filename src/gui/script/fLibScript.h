#pragma once

#include "vcl/TButton.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"

#include <array>

namespace ov {

// The editor of the eight script-library slots (name and file each), from
// the script window's library menu.
class TFormLibScript : public vcl::TForm
{
public:
    explicit TFormLibScript(QWidget* parent = nullptr);

    std::array<vcl::TEdit*, 8> EdName{};
    std::array<vcl::TEdit*, 8> EdFile{};
    std::array<vcl::TButton*, 8> ButOpen{};
    vcl::TButton ButOk{this};
    vcl::TButton ButCa{this};

    void ButOkClick();
    // Chooses the script file of slot N (1-8).
    void ButOpenClick(int32_t n);

protected:
    void FormCreate() override;
    void FormShow() override;
};

// Shows the library dialog (made once, kept for the program's life) modally.
vcl::TModalResult ShowLibScriptDialog();
void DestroyLibScriptDialog();

} // namespace ov
