#include "app/commands/TOVMasterTool.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/forms/IFormChart.h"
#include "documents/uAstroDoc.h"
#include "ui/MessagePump.h"

namespace ov {

namespace {

// CentreOn keeps the chart's own field.
constexpr double kKeepField = 0.0;

} // namespace

IFormChart* TOVMasterTool::ShowOnChart(double ra, double dec)
{
    TAstroDocument* document = ActiveDocument();
    if (ra < 0 && document != nullptr && !document->GetTargetCoordinates(ra, dec)) {
        ra = -1;
        dec = -1;
    }
    if (IFormChart* chart = FormChart()) {
        const bool minimised = chart->IsMinimized();
        if (ra >= 0 && chart->IsVisible() && !minimised) {
            chart->CentreOn(ra, dec, kKeepField);
        } else {
            // A hidden or minimised atlas comes back on the image, not where
            // it was left.
            chart->SetOverlayImage(document, ra < 0);
            if (ra >= 0) chart->CentreOn(ra, dec, kKeepField);
        }
        chart->Show();
        if (!minimised) return chart;
        chart->RestoreNormal();
        return nullptr;
    }
    if (ra < 0) {
        ra = GlobalOptions.Atlas.LastRA;
        dec = GlobalOptions.Atlas.LastDe;
    }
    IFormChart* chart = MakeChartWindow();
    if (chart == nullptr) return nullptr;
    chart->SetOverlayImage(document, false);
    chart->CentreOn(ra, dec, kKeepField);
    chart->Show();
    PumpMessages();
    // The pump may have closed it.
    return FormChart();
}

} // namespace ov
