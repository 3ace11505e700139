#pragma once

#include "documents/forms/IFormHeader.h"
#include "tools/ToolWindowForm.h"
#include "vcl/TMenus.h"
#include "vcl/TTextEditor.h"

#include <QElapsedTimer>

#include <cstdint>

namespace ov {

// The FITS header of a document as editable text, one 80-column card per
// line, coloured by kind. Nothing is checked: the lines go back into the
// image header when the window closes, when an unpinned window switches to
// another document, and before a FITS save. The first five cards can be
// protected against typing.
class TFormHeader : public TToolWindowOf<IFormHeader>
{
public:
    explicit TFormHeader(QWidget* parent = nullptr);

    static TToolWindowSizes& Sizes();

    QWidget* PanMemo;
    vcl::TTextEditor* MemoHeader;
    vcl::TPopupMenu PMMenu{this};
    vcl::TMenuItem Undo1{this};
    vcl::TMenuItem Sep1{this};
    vcl::TMenuItem Protect1{this};
    vcl::TMenuItem Sep2{this};
    vcl::TMenuItem Cut1{this};
    vcl::TMenuItem Copy1{this};
    vcl::TMenuItem Paste1{this};
    vcl::TMenuItem Export1{this};
    vcl::TMenuItem Sep3{this};
    vcl::TMenuItem FontP1{this};
    vcl::TMenuItem FontM1{this};
    vcl::TMenuItem Sep4{this};
    vcl::TMenuItem Help1{this};

    // IFormHeader
    void SetDocument(TAstroDocument* document, bool force) override;
    bool IsModified() const override;
    void SetModified(bool flag) override;
    void SaveHeaderLines() override;
    // After the image window's comment edit: the caret stays on its row.
    void LoadHeaderLines() override { LoadHeaderLines(true); }
    void LoadHeaderLines(bool keepRow);

    void Undo1Click() { LoadHeaderLines(false); }
    void Protect1Click() { Protect1.SetChecked(!Protect1.Checked()); }
    void Export1Click();
    void FontStep(bool up);
    // Sets the menu's enabling as the popup shows it.
    void PMMenuPopup();
    // The strip under the editor scrolls it sideways.
    void StripMouseDown(int32_t x);
    void StripMouseMove(int32_t x);
    void StripMouseUp(int32_t x);

protected:
    void FormCreate() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void ClearContent() override;
    void TakeActiveDocument(TAstroDocument* active) override { SetDocument(active, true); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyFont();
    void LayoutMemo();
    // A typed key on a protected row: refused with the beep.
    bool RefuseKey(const QKeyEvent& event);

    bool stripPressed_ = false;
    int32_t stripX_ = 0;
    int32_t stripColumn_ = 0;
    QElapsedTimer stripClock_;
};

// Installs the header window's maker for the show command.
void InstallHeaderWindow();

} // namespace ov
