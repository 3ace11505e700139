#include "atlas/fChart.h"

#include "app/dialogs/fPrinter.h"
#include "atlas/AtlasPrintJob.h"
#include "vcl/UiServices.h"

#include <memory>

namespace ov {

namespace {

// The wait cursor while the chart prints; the default one again afterwards,
// also when the printer fails.
class TPrintWaitCursor
{
public:
    TPrintWaitCursor() { vcl::UiServices().SetCursor(vcl::TCursorKind::Wait); }
    ~TPrintWaitCursor() { vcl::UiServices().SetCursor(vcl::TCursorKind::Default); }
    TPrintWaitCursor(const TPrintWaitCursor&) = delete;
    TPrintWaitCursor& operator=(const TPrintWaitCursor&) = delete;
};

} // namespace

void TFormChart::Print1Click()
{
    if (EnsureFormPrinter().ShowModal() != vcl::mrOk) return;
    const TPrintWaitCursor cursor;
    const std::unique_ptr<IAtlasPrintJob> job = MakeAtlasPrintJob();
    Engine.PrintChart(*job);
}

} // namespace ov
