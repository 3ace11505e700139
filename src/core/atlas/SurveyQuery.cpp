/*
 * Turns the survey options into a SkyView query, starts its download and acts on the outcome.
 * StartSurveyDownload builds the URL first and hands SurveyDownloadDone to the download as its
 * completion, which then reads the status and the target file name from the sender. Separately,
 * the centre of the active image is written as text, with digits that depend on whether the image
 * is calibrated.
 */
#include "atlas/SurveyQuery.h"

#include "astrometry/IOVMasterImage.h"
#include "atlas/TBinaryDownload.h"
#include "base/SexagesimalTexts.h"
#include "base/TextParsers.h"
#include "base/options/TSurveyOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "ui/CommandSlot.h"
#include "ui/PreconditionBoxes.h"
#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"

namespace ov {

namespace {

constexpr double kSurveyArcminPerDegree = 60.0;

} // namespace

std::string SurveyQueryURL(const TSurveyOptions& values, std::string_view survey)
{
    double ra = 0.0;
    double dec = 0.0;
    if (!ParseRADecText(values.LastCoords, ra, dec, true)) return {};
    // The field is held in arcminutes and the query takes degrees, so 30 is passed as 0.5.
    return SkyViewURL(survey, ra, dec, values.Field / kSurveyArcminPerDegree, values.SizeX, values.SizeY,
                      values.Format == kSurveyGifFormat);
}

bool StartSurveyDownload(TBinaryDownload& download, const TSurveyOptions& values, std::string_view survey)
{
    const std::string url = SurveyQueryURL(values, survey);
    // An empty URL means the centre did not read; returning before Start leaves the download
    // object as it was.
    if (url.empty()) {
        vcl::ShowErrorBox(Translate("Survey download"),
                          Translate("Invalid coordinates") + ": " + values.LastCoords);
        return false;
    }
    download.Start(url, SurveyDownloadDone);
    return true;
}

void SurveyDownloadDone(TBinaryDownload& sender)
{
    switch (sender.Status) {
    case TBinaryDownload::TStatus::Finished:
        if (IOVMasterImage* image = CommandSlot<IOVMasterImage>()) image->OpenSurvey(sender.TargetFileName);
        break;
    case TBinaryDownload::TStatus::Failed:
        vcl::ShowErrorBox(Translate("Survey download"), Translate("Download failed"));
        break;
    case TBinaryDownload::TStatus::Stopped:
        // The user's own stop, or a new download replacing this one.
        break;
    }
}

std::string SurveyCentreText(double ra, double dec, bool calibrated)
{
    if (calibrated) return RAToText(ra) + " " + DecToText(dec);
    return RAToTextS1(ra) + " " + DecToTextS0(dec);
}

bool SurveyCentreFromActiveImage(const std::string& caption, std::string& text)
{
    const TAstroDocument* document = ActiveDocument();
    if (document == nullptr) {
        NeedOneImage(caption);
        return false;
    }
    double ra = 0.0;
    double dec = 0.0;
    // An image can have coordinates without a calibration, so HasAstrometry is asked separately to
    // choose the precision. The caller's text is written only on success.
    if (!document->GetTargetCoordinates(ra, dec)) {
        NeedCalibration(caption);
        return false;
    }
    text = SurveyCentreText(ra, dec, document->HasAstrometry());
    return true;
}

} // namespace ov
