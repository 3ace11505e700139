#pragma once

#include "dialogs/KernelGridTools.h"
#include "ui/QKButton.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"

namespace ov {

class TAstroDocument;

// The deconvolution kernel dialog ("Deconvolution"): chooses the shared
// kernel in its grid, modally, before a deconvolution. OK stores the grid
// as the kernel; Cancel drops the grid's changes. Neither touches the image.
// It opens centred over the main window the first time, and where it was
// closed afterwards.
//
//   TFormConvDeconv& dialog = *vcl::CreateForm<TFormConvDeconv>(nullptr);
//   if (dialog.Execute(document) != vcl::mrOk) return;   // the form frees itself
class TFormConvDeconv : public vcl::TForm
{
public:
    explicit TFormConvDeconv(QWidget* parent = nullptr);

    // The document whose selection and stars Get PSF reads; not owned.
    TAstroDocument* Document = nullptr;
    TKernelGrid Grid;

    TKernelGridTools Tools{*this, this, Grid, [this] { return Document; }, nullptr};
    TXMButton ButHelp{this};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TQKLang QKLang1{this};

    // Binds Document and shows the form modally: mrOk or mrCancel.
    vcl::TModalResult Execute(TAstroDocument* document);

    void ButOkClick();

    // Where the dialog was when it last closed; -1 before.
    static int32_t LastTop;
    static int32_t LastLeft;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
};

// The open deconvolution kernel dialog, null while none is.
TFormConvDeconv* FormConvDeconv();

} // namespace ov
