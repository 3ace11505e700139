/*
 * Carries stars between documents and the photometry database, turns the atlas picture into an
 * image, runs batch photometry and opens the survey window. The database window is the meeting
 * point of the star methods: two append lines to it, and StarsFromDatabase reads it back, falling
 * back on the file when no window exists. The appending methods never create that window.
 */
#include "app/commands/TOVMasterTool.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "astrometry/IFormBatchPhotometry.h"
#include "astrometry/IFormText.h"
#include "astrometry/StarFiles.h"
#include "astrometry/TBatchPhotometry.h"
#include "atlas/IFormChartMatch.h"
#include "atlas/IFormSurvey.h"
#include "atlas/TBinaryDownload.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/ImaFiles.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/TPreprocessor.h"
#include "ui/IMainForm.h"
#include "ui/ListHelpers.h"
#include "ui/PreconditionBoxes.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <memory>
#include <span>

namespace ov {

namespace {

// The first and the last light frame of the preprocessing set-up (session
// separators skipped); empty when the list holds none.
std::pair<std::string, std::string> FirstAndLastLight()
{
    // A separator, a, b, a separator and c give a and c; a single light frame fills both names.
    std::pair<std::string, std::string> names;
    for (const std::string& entry : PreprocSession().Lists[kListImages]) {
        if (IsListSeparator(entry)) continue;
        if (names.first.empty()) names.first = entry;
        names.second = entry;
    }
    return names;
}

// The photometry database window, shown when hidden; null without one.
IFormText* ShownDatabaseWindow()
{
    IFormText* window = PhotometryDatabaseText();
    if (window != nullptr && !window->IsVisible()) window->Show();
    return window;
}

bool IsBlankLine(const std::string& line)
{
    // A line left with its carriage return still counts as blank, as does an empty one.
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

} // namespace

void TOVMasterTool::StarsToTextEditor(TAstroDocument* document)
{
    if (document == nullptr || PhotometryDatabaseText() == nullptr) return;
    const std::span<const TStarItem> stars = document->Stars.Items();
    // Checked before the window is fetched, so a hidden one is not brought up when there is
    // nothing to append.
    if (std::none_of(stars.begin(), stars.end(), [](const TStarItem& s) { return s.HasRADec; })) return;
    IFormText* window = ShownDatabaseWindow();
    const std::vector<std::string> lines = window->Lines();
    // Adds the separating blank line only after text: an empty window gets none at its top, and an
    // existing blank line is not doubled.
    if (!lines.empty() && !IsBlankLine(lines.back())) window->AppendLine({});
    for (const TStarItem& star : stars)
        if (star.HasRADec) window->AppendLine(star.ToText());
    window->SetModified(true);
}

// Builds a temporary star, so that the line gets the same ToText form as those from
// StarsToTextEditor.
void TOVMasterTool::StarToTextEditor(double ra, double dec, double magnitude, const std::string& name)
{
    if (PhotometryDatabaseText() == nullptr) return;
    IFormText* window = ShownDatabaseWindow();
    TStarItem star;
    star.RA = ra;
    star.Dec = dec;
    star.Mag = magnitude;
    star.HasRADec = true;
    star.HasMag = true;
    star.AstroRef = true;
    star.PhotoRef = true;
    star.SetName(name);
    window->AppendLine(star.ToText());
    window->SetModified(true);
}

// The window goes before the file, so edits not yet saved are used. The count reported at the end
// covers the document's whole star list.
void TOVMasterTool::StarsFromDatabase(TAstroDocument* document)
{
    if (document == nullptr) document = ActiveCalibratedDocument();
    if (document == nullptr) return;
    if (const IFormText* window = PhotometryDatabaseText()) {
        // An empty window is read as one empty line: the file format check
        // then speaks, where an empty list would read the file instead.
        std::vector<std::string> lines = window->Lines();
        if (lines.empty()) lines.emplace_back();
        LoadStarFile(document, {}, lines);
    } else {
        LoadStarFile(document, GlobalOptions.StarDatabaseFile());
    }
    if (IMainForm* main = ApplicationMainForm())
        main->ShowStatusMessage(Translate("Stars found from database") + ": " +
                                    std::to_string(document->Stars.Count()),
                                2, false, 3000);
}

// Hands the atlas bitmap to OpenFile through PendingPictureBitmap, with PendingPictureFileName in
// place of a real file. The bitmap must be stored before the call and cleared after it.
TAstroDocument* TOVMasterTool::ChartToImage()
{
    if (FormChart() == nullptr) throw EOrvetica("Atlas not opened");
    IFormChartMatch* chart = FormChartMatch();
    vcl::TBitmap* picture = chart != nullptr ? chart->GetBitmap() : nullptr;
    if (picture == nullptr || OVMasterImage == nullptr) return nullptr;
    PendingPictureBitmap.store(picture);
    TAstroDocument* document = OVMasterImage->OpenFile(std::string(PendingPictureFileName), 0, false);
    // An open that failed before taking the picture must not leave the
    // atlas's bitmap for a later open to find.
    PendingPictureBitmap.store(nullptr);
    return document;
}

// Measures the document's stars over the light frames and shows the fluxes. Template stars are
// copied from the document before the run, so the measurement does not depend on its list from
// then on.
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
    // Two separate copies: this one serves the run and ends with this method, the one in the batch
    // goes on to the result window.
    TStarList templateStars;
    document->Stars.CopyTo(templateStars);
    auto batch = std::make_unique<TBatchPhotometry>();
    document->Stars.CopyTo(batch->Template);
    int32_t result = 0;
    {
        // The engine gets plain pointers to the batch and the star list. The inner block ends it
        // before the batch is moved away, and both are declared outside so that they outlive it.
        TPreprocessor run(PreprocSession());
        run.Photometry = batch.get();
        run.PhotometryStars = &templateStars;
        result = run.Run(1, true, {});
    }
    // Read after the run, so the names come from the list as the interactive run left it.
    std::tie(batch->FirstImageName, batch->LastImageName) = FirstAndLastLight();
    // A result of 0 means that nothing ran; the batch is then freed on return. The maker is tested
    // because calling an empty one would fail.
    if (result == 0 || !FormBatchPhotometryMaker()) return;
    IFormBatchPhotometry* window = FormBatchPhotometryMaker()();
    if (window == nullptr) return;
    // The window owns the batch from here on, and the table can be filled only once it has it.
    window->SetBatch(std::move(batch));
    window->FillFluxTable();
    window->Show();
}

void TOVMasterTool::SurveyDownload(TBinaryDownload& download)
{
    // Set first, so the folder is in place before the user can start a download.
    download.TargetFolder = GlobalOptions.TempDir();
    // The maker's result is not used: the window is looked up again below, and without one nothing
    // is shown.
    if (FormSurvey() == nullptr && FormSurveyMaker()) FormSurveyMaker()();
    if (IFormSurvey* survey = FormSurvey()) survey->Show();
}

} // namespace ov
