#pragma once

#include "astrometry/IFormText.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TMenus.h"
#include "vcl/TTextEditor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The program's text window in its four roles: a plain editor, the
// alignment log, the "MPC Report" (one per process, report lines coloured
// by kind, observation lines appended by the report dialogs) and the
// "Photometry database" (one per process, "Copy stars to the image"). It
// receives the timing reports while it lives and frees itself when closed.
class TFormText : public vcl::TForm, public IFormText
{
public:
    explicit TFormText(TTextKind kind, QWidget* parent = nullptr);
    ~TFormText() override;

    vcl::TTextEditor REdit{this};
    vcl::TLabel SBCoord{this};
    vcl::TPopupMenu PMMenu{this};
    vcl::TMenuItem AddStars1{this};
    vcl::TMenuItem N0{this};
    vcl::TMenuItem Open1{this};
    vcl::TMenuItem Save1{this};
    vcl::TMenuItem Print1{this};
    vcl::TMenuItem N1{this};
    vcl::TMenuItem Cut1{this};
    vcl::TMenuItem Copy1{this};
    vcl::TMenuItem Paste1{this};
    vcl::TMenuItem N2{this};
    vcl::TMenuItem FontP1{this};
    vcl::TMenuItem FontM1{this};
    vcl::TMenuItem Help1{this};

    // IFormText
    TTextKind Kind() const override { return kind_; }
    void SetCaption(const std::string& caption) override;
    std::vector<std::string> Lines() const override;
    void LoadLines(const std::vector<std::string>& lines) override;
    void AppendLine(const std::string& line) override;
    bool Modified() const override;
    void SetModified(bool modified) override;
    void MoveTo(int32_t left, int32_t top) override;
    bool IsVisible() const override { return isVisible(); }
    void Show() override;
    void NewMpcReport() override;
    std::string GetObservatoryCode() const override;
    void AddReportLine(const std::string& line, const std::string& header) override;

    void TrimTrailingEmptyLines();
    // The commands of the popup menu. Save answers whether the text was
    // written (false when the dialog was cancelled or the write failed).
    void Open1Click();
    bool Save1Click();
    void Print1Click();
    void AddStars1Click();
    void FontStep(int32_t step);
    // Replaces the text with a dropped file's; false (with a beep) for a
    // file of another kind or one that cannot be read.
    bool DropFile(const std::string& path);

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ApplyFont();
    void ShowCaret();
    void BuildMenu();

    TTextKind kind_;
};

// Installs the text windows' maker for the commands.
void InstallTextWindows();

} // namespace ov
