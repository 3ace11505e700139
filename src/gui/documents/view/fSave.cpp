/*
 * Asks whether a modified document is to be saved and hands back the answer as a modal result. The
 * constructor lays out the fixed-size box and ties each button to its result. The two saving
 * buttons share mrOk, so their click handlers set SaveInPlace to tell them apart. The key handlers
 * click the same buttons, so keyboard and mouse answers take one path.
 */
#include "documents/view/fSave.h"

#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtColors.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace ov {

TFormSave* FormSave()
{
    return vcl::FindForm<TFormSave>();
}

TFormSave::TFormSave(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    Position = vcl::poMainFormCenter;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, vcl::ToQColor(vcl::clWindow));
    setPalette(palette);
    setAutoFillBackground(true);
    Image1.setGeometry(16, 16, 32, 32);
    Image1.setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    LabMsg.setGeometry(64, 16, 300, 32);
    LabMsg.SetText("Save changes to disk ?");
    BotPanel.setGeometry(0, 64, 380, 44);
    const std::pair<vcl::TButton*, const char*> buttons[] = {
        {&ButSaveAs, "Save as .."}, {&ButSave, "Save"}, {&ButCancel, "Cancel"}, {&ButDontSave, "Don't save"}};
    // Buttons are 84 wide with a gap of 8, so they start at 8, 100, 192 and 284, and the last ends
    // at 368 within the 380-wide panel.
    int32_t left = 8;
    for (const auto& [button, text] : buttons) {
        button->setGeometry(left, 8, 84, 26);
        button->SetText(text);
        left += 92;
    }
    ButSave.SetDefault(true);
    ButSave.ModalResult = vcl::mrOk;
    ButSave.OnClick = [this](vcl::TComponent*) { SaveInPlace = true; };
    ButSaveAs.ModalResult = vcl::mrOk;
    ButSaveAs.OnClick = [this](vcl::TComponent*) { SaveInPlace = false; };
    ButDontSave.ModalResult = vcl::mrNo;
    ButCancel.ModalResult = vcl::mrCancel;
    ButCancel.Cancel = true;
    setFixedSize(380, 108);
}

void TFormSave::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook();
}

void TFormSave::FormShow()
{
    // The form is reused, so a "Save" answer from an earlier showing must not carry over.
    SaveInPlace = false;
}

void TFormSave::FormKeyDown(int32_t& key, vcl::TShiftState)
{
    if (key != vcl::VK_ESCAPE) return;
    key = 0;
    ButCancel.Click();
}

void TFormSave::FormKeyPress(char16_t& key)
{
    switch (key) {
    case u'N':
    case u'n':
        key = 0;
        ButDontSave.Click();
        return;
    case u'S':
    case u's':
        key = 0;
        (ButSave.isEnabled() ? ButSave : ButSaveAs).Click();
        return;
    default:
        return;
    }
}

} // namespace ov
