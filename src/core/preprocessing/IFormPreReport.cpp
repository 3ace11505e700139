/*
 * Keeps one show handler, one kept report and one window counter, each in a function-local static
 * that is built on first use.
 */
#include "preprocessing/IFormPreReport.h"

namespace ov {

namespace {

TPreprocReportShow& ReportShowSlot()
{
    static TPreprocReportShow show;
    return show;
}

std::unique_ptr<TPreprocReport>& LastReportSlot()
{
    static std::unique_ptr<TPreprocReport> report;
    return report;
}

int32_t& ReportCounter()
{
    static int32_t counter = 0;
    return counter;
}

} // namespace

int32_t NextPreprocReportNumber()
{
    return ++ReportCounter();
}

int32_t PreprocReportCounter()
{
    return ReportCounter();
}

void ResetPreprocReportNumbers()
{
    ReportCounter() = 0;
}

void SetPreprocReportShow(TPreprocReportShow show)
{
    ReportShowSlot() = std::move(show);
}

void ShowPreprocReport(TPreprocReport report)
{
    if (ReportShowSlot()) {
        // The handler takes ownership of the report, statistics included. The early return leaves
        // an earlier kept report in its slot.
        ReportShowSlot()(std::move(report));
        return;
    }
    LastReportSlot() = std::make_unique<TPreprocReport>(std::move(report));
}

const TPreprocReport* LastPreprocReport()
{
    return LastReportSlot().get();
}

void ClearLastPreprocReport()
{
    LastReportSlot().reset();
}

} // namespace ov
