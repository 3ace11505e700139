#pragma once

#include "preprocessing/TPreprocStatistics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {

// What a preprocessing run hands to its report: the run log, the per-frame
// statistics (owned by the report from then on), whether it is numbered (batch
// photometry) and the result's name.
struct TPreprocReport
{
    std::vector<std::string> Log;
    std::unique_ptr<TPreprocStatistics> Statistics;
    bool Numbered = false;
    std::string ResultName;
};

// Opens a new report window with the report. The GUI installs its report
// window; without one the report is kept (LastPreprocReport), so a run
// without a screen still leaves its log and statistics to read.
using TPreprocReportShow = std::function<void(TPreprocReport report)>;
void SetPreprocReportShow(TPreprocReportShow show);
void ShowPreprocReport(TPreprocReport report);
// The last report kept while no window is installed; null before any.
const TPreprocReport* LastPreprocReport();
void ClearLastPreprocReport();

} // namespace ov
