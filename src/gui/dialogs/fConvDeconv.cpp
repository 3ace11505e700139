/*
 * Shows the deconvolution dialog, in which a kernel is edited in a grid. FormShow copies the
 * stored kernel into the grid and ButOkClick copies it back, so Cancel leaves the kernel as it
 * was. The window position is kept in statics and gFormConvDeconv points to the open form, because
 * the form is freed on closing.
 */
#include "dialogs/fConvDeconv.h"

#include "app/HelpTopics.h"
#include "vcl/Application.h"

namespace ov {

namespace {

TFormConvDeconv* gFormConvDeconv = nullptr;

} // namespace

int32_t TFormConvDeconv::LastTop = -1;
int32_t TFormConvDeconv::LastLeft = -1;

TFormConvDeconv::TFormConvDeconv(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("Deconvolution");
    HelpContext = 512;
    const int32_t bottom = Tools.Place(8, 8) + 10;
    constexpr int32_t kWidth = 574;
    constexpr int32_t kButtonHeight = 26;
    ButHelp.SetText("Help");
    ButHelp.SetBitmapKind(TBitmapKind::bkHelp);
    ButHelp.OnClick = [this](vcl::TComponent*) { ShowHelpContext(HelpContext); };
    ButHelp.setGeometry(8, bottom, 80, kButtonHeight);
    ButOk.SetText("OK");
    ButOk.SetDefault(true);
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    ButOk.setGeometry(kWidth - 182, bottom, 80, kButtonHeight);
    ButCa.SetText("Cancel");
    ButCa.Cancel = true;
    ButCa.ModalResult = vcl::mrCancel;
    ButCa.setGeometry(kWidth - 94, bottom, 88, kButtonHeight);
    setFixedSize(kWidth, bottom + kButtonHeight + 8);
}

vcl::TModalResult TFormConvDeconv::Execute(TAstroDocument* document)
{
    Document = document;
    return ShowModal();
}

void TFormConvDeconv::ButOkClick()
{
    // The kernel is written before the modal result is set, so it is ready when Execute returns.
    GridToKernel(Grid);
    SetModalResult(vcl::mrOk);
}

void TFormConvDeconv::FormCreate()
{
    gFormConvDeconv = this;
    QKLang1.TranslateOwner();
    TKernelStore& store = KernelStore();
    // The flag lives in the store and not in the form, so a dialog opened later keeps the kernel
    // in place of resetting it.
    if (!store.KernelGridReady) ResetKernel(Grid);
    store.KernelGridReady = true;
    PrepareLook(true, true);
}

void TFormConvDeconv::FormShow()
{
    KernelToGrid(Grid);
    Tools.ShowGrid();
    Tools.ValGrid.setFocus();
    // The initial -1 means that no position is remembered, and the form is then centred on the
    // main window.
    if (LastTop > 0) {
        move(LastLeft, LastTop);
        return;
    }
    if (const QWidget* main = vcl::ApplicationMainWindow())
        move(main->x() + (main->width() - width()) / 2, main->y() + (main->height() - height()) / 2);
}

void TFormConvDeconv::FormClose(vcl::TCloseAction& action)
{
    LastTop = y();
    LastLeft = x();
    // The check leaves the pointer alone if another form has registered itself since.
    if (gFormConvDeconv == this) gFormConvDeconv = nullptr;
    action = vcl::caFree;
}

void TFormConvDeconv::FormDestroy()
{
    // Covers a form destroyed without being closed, which would leave the pointer dangling.
    if (gFormConvDeconv == this) gFormConvDeconv = nullptr;
}

// Gives null while no dialog is open, so callers must check the result.
TFormConvDeconv* FormConvDeconv()
{
    return gFormConvDeconv;
}

} // namespace ov
