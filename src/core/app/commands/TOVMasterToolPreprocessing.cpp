/*
 * Starts preprocessing runs and shows their results in report windows. RunPreprocessing hands the
 * shared session to an engine and returns its result; PreprocessingReport takes over a log and its
 * statistics, gives them a number, caption and place, and passes them on to a window.
 */
#include "app/commands/TOVMasterTool.h"

#include "base/FileNameHelpers.h"
#include "preprocessing/IFormPreReport.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/TPreprocessor.h"
#include "ui/IMainForm.h"
#include "ui/Translate.h"
#include "vcl/Format.h"

#include <random>

namespace ov {

namespace {

// Reports of one session fan out a little so that a new one never hides the
// last exactly.
int32_t ReportFanStep()
{
    // Seeded once, on the first call; later calls continue the same sequence.
    static std::minstd_rand generator{std::random_device{}()};
    return static_cast<int32_t>(std::uniform_int_distribution<int32_t>(0, 9)(generator));
}

} // namespace

int32_t TOVMasterTool::RunPreprocessing(bool interactive, std::string_view sessionText)
{
    // The engine lives on the stack: it is freed however the run ends.
    TPreprocessor run(PreprocSession());
    // The first argument is the mode: 0 here, 1 for the photometry run in BatchPhotometry.
    return run.Run(0, interactive, sessionText);
}

std::string TOVMasterTool::PreprocessingReportCaption(int32_t number, bool numbered,
                                                      const std::string& resultName)
{
    // At least two digits: 7 becomes "07", 123 stays "123".
    if (numbered || resultName.empty()) return Translate("Report") + " " + vcl::Format("%.2d", {number});
    return Translate("Report") + " - " + std::string(ExtractFileName(resultName));
}

void TOVMasterTool::PreprocessingReport(std::vector<std::string> log,
                                        std::unique_ptr<TPreprocStatistics> statistics, bool numbered,
                                        const std::string& resultName)
{
    // The log and statistics are moved from, so the parameters must not be used below this line.
    TPreprocReport report{std::move(log), std::move(statistics), numbered, resultName};
    report.Number = NextPreprocReportNumber();
    report.Caption = PreprocessingReportCaption(report.Number, numbered, resultName);
    IMainForm* main = ApplicationMainForm();
    const TRect bounds = main != nullptr ? main->Bounds() : TRect{};
    // A multiple of 6 from 0 to 54, the same on both axes: a draw of 4 gives 24, which places the
    // report at 154, 114 from the main window's corner.
    const int32_t step = 6 * ReportFanStep();
    report.Left = bounds.Left + step + 130;
    report.Top = bounds.Top + step + 90;
    ShowPreprocReport(std::move(report));
    if (main != nullptr) main->EnablePreprocessingReports();
}

void TOVMasterTool::PreprocessingReports()
{
    PreReportWindows().ForEach([](IFormPreReport& window) { window.Show(); });
}

} // namespace ov
