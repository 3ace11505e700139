#pragma once

#include "preprocessing/TPreprocStatistics.h"
#include "vcl/WindowFamily.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ov {

// What a preprocessing run hands to its report: the run log, the per-frame
// statistics (owned by the report from then on), whether it is numbered (batch
// photometry) and the result's name.
struct TPreprocReport
{
    TPreprocReport() = default;
    TPreprocReport(std::vector<std::string> log, std::unique_ptr<TPreprocStatistics> statistics,
                   bool numbered, std::string resultName)
        : Log(std::move(log)), Statistics(std::move(statistics)), Numbered(numbered),
          ResultName(std::move(resultName))
    {
    }

    std::vector<std::string> Log;
    std::unique_ptr<TPreprocStatistics> Statistics;
    bool Numbered = false;
    std::string ResultName;
    // Set by the command that opens the report: the window's running
    // number, its caption and its top-left corner on the screen.
    int32_t Number = 0;
    std::string Caption;
    int32_t Left = 0;
    int32_t Top = 0;
};

// An open report window as the command layer reaches it; the window adds
// itself to PreReportWindows while it exists (hidden ones included).
class IFormPreReport
{
public:
    virtual ~IFormPreReport() = default;
    virtual void Show() = 0;
};

inline vcl::TWindowFamily<IFormPreReport>& PreReportWindows()
{
    static vcl::TWindowFamily<IFormPreReport> windows;
    return windows;
}

// The running number of the report windows of this run: each new report
// takes the next one (1 for the first).
int32_t NextPreprocReportNumber();
// The number the newest report took (0 before any).
int32_t PreprocReportCounter();
void ResetPreprocReportNumbers();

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
