/*
 * Asks for the size and colour of a new image and keeps them in one record shared by all
 * instances. FormShow copies the record to the controls and FormClose copies it back; the getters
 * read the record, so they give the user's entries only after closing.
 */
#include "dialogs/fNew.h"

#include "tools/DialogControls.h"

namespace ov {

namespace {

constexpr int32_t kNewHelpContext = 102;
constexpr int32_t kNewMaxSide = 24000;

} // namespace

void InstallFormNew()
{
    InstallDialogFactory<IFormNew, TFormNew>();
}

TNewImageParams& TFormNew::Last()
{
    // Created on the first call and kept until the program ends, so values outlive each dialog.
    static TNewImageParams last;
    return last;
}

TFormNew::TFormNew(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("Image size ?");
    HelpContext = kNewHelpContext;
    LabX.SetText("X");
    LabX.setGeometry(12, 16, 20, 18);
    EdX.setGeometry(34, 12, 80, 24);
    LabY.SetText("Y");
    LabY.setGeometry(126, 16, 20, 18);
    EdY.setGeometry(148, 12, 80, 24);
    for (TNumEdit* edit : {&EdX, &EdY}) {
        SetUpNumEdit(*edit, 1, kNewMaxSide, 1, 1, true, 0);
        // Five digits are enough for the largest side, 24000.
        edit->setMaxLength(5);
    }
    CBColor.SetText("Color");
    CBColor.setGeometry(12, 46, 120, 20);
    ButOk.ModalResult = vcl::mrOk;
    PlaceDialogButtons(*this, ButOk, ButCa, ButHe, 76, 250);
}

void TFormNew::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook(true, true);
}

void TFormNew::SetDefaults(int32_t width, int32_t height, bool colour)
{
    // Must run before the dialog is shown, because FormShow reads the record.
    Last().InitFromImage(width, height, colour);
}

void TFormNew::FormShow()
{
    const TNewImageParams& last = Last();
    EdX.SetValue(last.Width);
    EdY.SetValue(last.Height);
    CBColor.SetChecked(last.Colour);
    EdX.setFocus();
}

void TFormNew::FormClose(vcl::TCloseAction&)
{
    TNewImageParams& last = Last();
    last.Width = EdX.GetIntValue();
    last.Height = EdY.GetIntValue();
    last.Colour = CBColor.Checked();
}

} // namespace ov
