/*
 * Keeps the dialog and its factory together in one static object, which owns the dialog until it
 * is released.
 */
#include "documents/forms/IFormFindStars.h"

namespace ov {

namespace {

struct TFindStarsDialog
{
    TFormFindStarsFactory Factory;
    std::unique_ptr<IFormFindStars> Form;
};

TFindStarsDialog& Dialog()
{
    static TFindStarsDialog dialog;
    return dialog;
}

} // namespace

void SetFormFindStarsFactory(TFormFindStarsFactory factory)
{
    Dialog().Factory = std::move(factory);
}

IFormFindStars* FormFindStars()
{
    return Dialog().Form.get();
}

IFormFindStars* EnsureFormFindStars()
{
    TFindStarsDialog& dialog = Dialog();
    // A factory that returns null leaves Form empty, so the next call tries again.
    if (!dialog.Form && dialog.Factory) dialog.Form = dialog.Factory();
    return dialog.Form.get();
}

void ReleaseFormFindStars()
{
    Dialog().Form.reset();
}

} // namespace ov
