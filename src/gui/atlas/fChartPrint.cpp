#include "atlas/fChart.h"

#include "atlas/AtlasPrintJob.h"
#include "tools/fPrinter.h"
#include "vcl/Cursors.h"

#include <memory>

namespace ov {

void TFormChart::Print1Click()
{
    if (EnsureFormPrinter().ShowModal() != vcl::mrOk) return;
    // The default cursor comes back also when the printer fails.
    const vcl::THourglass cursor;
    const std::unique_ptr<IAtlasPrintJob> job = MakeAtlasPrintJob();
    Engine.PrintChart(*job);
}

} // namespace ov
