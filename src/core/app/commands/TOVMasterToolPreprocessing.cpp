#include "app/commands/TOVMasterTool.h"

#include "preprocessing/IFormPreReport.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/TPreprocessor.h"

namespace ov {

int32_t TOVMasterTool::RunPreprocessing(bool interactive, std::string_view sessionText)
{
    TPreprocessor run(PreprocSession());
    return run.Run(0, interactive, sessionText);
}

void TOVMasterTool::PreprocessingReport(std::vector<std::string> log,
                                        std::unique_ptr<TPreprocStatistics> statistics, bool numbered,
                                        const std::string& resultName)
{
    ShowPreprocReport({std::move(log), std::move(statistics), numbered, resultName});
}

} // namespace ov
