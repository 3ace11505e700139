#pragma once

#include "dialogs/IFormRect.h"
#include "tools/IFormRectangle.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace ov {

class TAstroDocument;
class TFormProfile;

// "Rectangle ?" / "Profile ?": two corner points by coordinates, or a
// centre and a size, shown live on the document while the dialog is open.
// In profile mode the points are a profile line's ends and the profile
// window given follows every change.
class TFormRect : public vcl::TForm, public IFormRect, public IFormRectangle
{
public:
    explicit TFormRect(QWidget* parent = nullptr);

    // The commands' seam.
    void SetupRectangleMode(TAstroDocument* document, const TRect& start) override;
    void SetupProfileMode(TAstroDocument* document, const TRect& start) override;
    vcl::TModalResult ShowModal() override { return vcl::TForm::ShowModal(); }
    TRect Values() const override;
    // The recorded operations' seam.
    vcl::TModalResult Execute(const std::string& caption, TRect& rect) override;

    void SetupRectangleModeLook();
    void SetupProfileModeLook();
    // Rectangle mode on Document (limits from its image, Rect the start).
    void SetDocument(TAstroDocument* document, const TRect& rect);
    // Profile mode on Document; Window (or null) follows the line.
    void SetProfileDocument(TAstroDocument* document, TFormProfile* window, const TRect& rect);

    TAstroDocument* RectDoc = nullptr;
    TAstroDocument* ProfileDoc = nullptr;
    TFormProfile* ProfileWindow = nullptr;
    bool Updating = false;

    QGroupBox GBPoints{this};
    TNumEdit EdX1{&GBPoints};
    TNumEdit EdY1{&GBPoints};
    TNumEdit EdX2{&GBPoints};
    TNumEdit EdY2{&GBPoints};
    QGroupBox GBRect{this};
    TNumEdit EdW{&GBRect};
    TNumEdit EdH{&GBRect};
    TNumEdit EdX{&GBRect};
    TNumEdit EdY{&GBRect};
    QLabel LabCX{&GBRect};
    QLabel LabCY{&GBRect};
    QGroupBox GBRecent{this};
    QComboBox CBRecent{&GBRecent};
    TXMButton ButPaste{&GBRecent};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TXMButton ButHelp{this};
    TQKLang QKLang1{this};

    // The handlers of the edits (Sender-less runs come from the setup).
    void CornerChanged();
    void SizeChanged();
    void CBRecentChange();
    void ButPasteClick();

protected:
    void FormCreate() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyPress(char16_t& key) override;

private:
    TRect Corners();
    void SetCorners(const TRect& c);
    void ShowCorners();
    void SetLimits(TAstroDocument* document);
    void UpdateSizeFromCorners();

    bool profileMode_ = false;
    int32_t helpContext_ = 212;
    TRect sizeDirection_{};
};

void InstallFormRect();

} // namespace ov
