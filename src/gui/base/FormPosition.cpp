/*
 * Copies a dialog's corner to the options and back; SetFormPos takes the top first, move the left.
 */
#include "base/FormPosition.h"

#include "base/options/TOVOptions.h"
#include "vcl/TForm.h"

namespace ov {

void SaveFormPos(TOVOptions& options, const vcl::TForm& form)
{
    options.SetFormPos(form.Top(), form.Left());
}

void RestoreFormPos(const TOVOptions& options, vcl::TForm& form)
{
    form.move(options.DialogLeft, options.DialogTop);
}

} // namespace ov
