/*
 * Runs a small fixed-size dialog whose OK button is enabled only while there is a name and at
 * least one checked box. The name edit and the three boxes share EdNameChange, which works this
 * out afresh on each change. The constructor registers the dialog in a slot that FormAtlasBookmark
 * reads, and the destructor clears it.
 */
#include "atlas/fAtlasBookmark.h"

#include "ui/Translate.h"

namespace ov {

namespace {

constexpr char16_t kBookmarkEscapeKey = 27;

TFormAtlasBookmark*& BookmarkDialogSlot()
{
    static TFormAtlasBookmark* dialog = nullptr;
    return dialog;
}

} // namespace

TFormAtlasBookmark* FormAtlasBookmark()
{
    return BookmarkDialogSlot();
}

TFormAtlasBookmark::TFormAtlasBookmark(QWidget* parent) : TForm(parent)
{
    setWindowTitle(QString::fromStdString(Translate("Add bookmark")));
    setFixedSize(360, 196);
    KeyPreview = true;
    GroupBox1.setGeometry(8, 4, 344, 142);
    LabName.SetText("Name");
    LabName.setGeometry(12, 22, 60, 20);
    EdName.setGeometry(76, 18, 256, 26);
    TMyChkBox* boxes[] = {&CBCoords, &CBField, &CBTime};
    for (int32_t i = 0; i < 3; ++i) {
        boxes[i]->Alignment = TMyChkBox::taLeftJustify;
        boxes[i]->setGeometry(12, 54 + 28 * i, 320, 22);
        boxes[i]->OnClick = [this](vcl::TComponent*) { EdNameChange(); };
    }
    CBCoords.SetChecked(true);
    CBField.SetChecked(true);
    ButOk.SetText("OK");
    ButOk.setGeometry(180, 156, 82, 30);
    ButOk.SetDefault(true);
    // The name starts empty, so OK starts disabled until EdNameChange finds otherwise.
    ButOk.SetEnabled(false);
    ButCa.SetText("Cancel");
    ButCa.setGeometry(270, 156, 82, 30);
    ButCa.ModalResult = vcl::mrCancel;

    EdName.OnChange = [this](vcl::TComponent*) { EdNameChange(); };
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    BookmarkDialogSlot() = this;
}

TFormAtlasBookmark::~TFormAtlasBookmark()
{
    // A later dialog may have taken the slot, and that entry must survive this one's end.
    if (BookmarkDialogSlot() == this) BookmarkDialogSlot() = nullptr;
}

void TFormAtlasBookmark::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook();
}

void TFormAtlasBookmark::FormKeyPress(char16_t& key)
{
    if (key != kBookmarkEscapeKey) return;
    // Zeroing the key consumes Escape; Cancel's click then ends the dialog with mrCancel.
    key = 0;
    ButCa.setFocus();
    ButCa.Click();
}

void TFormAtlasBookmark::EdNameChange()
{
    ButOk.SetEnabled(!EdName.Text().isEmpty() &&
                     (CBCoords.Checked() || CBField.Checked() || CBTime.Checked()));
}

void TFormAtlasBookmark::ButOkClick()
{
    SetModalResult(vcl::mrOk);
}

} // namespace ov
