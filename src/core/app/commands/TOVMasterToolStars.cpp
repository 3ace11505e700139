#include "app/commands/TOVMasterTool.h"

#include "app/PreconditionBoxes.h"
#include "app/commands/DocumentResolution.h"
#include "astrometry/IFormBatchPhotometry.h"
#include "astrometry/TBatchPhotometry.h"
#include "atlas/IFormSurvey.h"
#include "atlas/TBinaryDownload.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/TPreprocessor.h"
#include "ui/ListHelpers.h"
#include "ui/Translate.h"

#include <memory>

namespace ov {

namespace {

// The first and the last light frame of the preprocessing set-up (session
// separators skipped); empty when the list holds none.
std::pair<std::string, std::string> FirstAndLastLight()
{
    std::pair<std::string, std::string> names;
    for (const std::string& entry : PreprocSession().Lists[kListImages]) {
        if (IsListSeparator(entry)) continue;
        if (names.first.empty()) names.first = entry;
        names.second = entry;
    }
    return names;
}

} // namespace

void TOVMasterTool::BatchPhotometry()
{
    TAstroDocument* document = ActiveDocument();
    if (document == nullptr) return;
    if (document->Stars.Count() == 0) {
        NeedStars(Translate("Photometry"));
        return;
    }
    // The first star is the target; the others its comparisons.
    document->Stars.SelectOnly(0);
    document->DrawStarMarks();
    TStarList templateStars;
    document->Stars.CopyTo(templateStars);
    auto batch = std::make_unique<TBatchPhotometry>();
    document->Stars.CopyTo(batch->Template);
    int32_t result = 0;
    {
        TPreprocessor run(PreprocSession());
        run.Photometry = batch.get();
        run.PhotometryStars = &templateStars;
        result = run.Run(1, true, {});
    }
    std::tie(batch->FirstImageName, batch->LastImageName) = FirstAndLastLight();
    if (result == 0 || !FormBatchPhotometryMaker()) return;
    IFormBatchPhotometry* window = FormBatchPhotometryMaker()();
    if (window == nullptr) return;
    window->SetBatch(std::move(batch));
    window->FillFluxTable();
    window->Show();
}

void TOVMasterTool::SurveyDownload(TBinaryDownload& download)
{
    download.TargetFolder = GlobalOptions.TempDir();
    if (FormSurvey() == nullptr && FormSurveyMaker()) FormSurveyMaker()();
    if (IFormSurvey* survey = FormSurvey()) survey->Show();
}

} // namespace ov
