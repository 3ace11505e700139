#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

class TBinaryDownload;
class TSurveyOptions;

// The survey image download: the SkyView query of the survey window's
// values, the centre its "Current image" button takes, and the completion
// that opens the downloaded picture.
//
//   SaveToOptions();
//   StartSurveyDownload(download, GlobalOptions.Survey, "DSS2R");

// The surveys of the window's list and the list index of the GIF format
// (the two FITS entries give the same query).
inline constexpr std::array<std::string_view, 3> kSurveyNames = {"DSS", "DSS2R", "DSS2B"};
inline constexpr int32_t kSurveyGifFormat = 2;

// The query of Values (centre text, field in arcminutes, size in pixels,
// format) for Survey; empty when the centre text does not read as a right
// ascension and declination within range.
std::string SurveyQueryURL(const TSurveyOptions& values, std::string_view survey);
// Starts the download of that query; a centre that does not read starts
// nothing and is reported in the "Survey download" box (false).
bool StartSurveyDownload(TBinaryDownload& download, const TSurveyOptions& values, std::string_view survey);
// The completion of the survey download: a finished download opens as a
// new image, a failed one is reported, a stopped one does nothing.
void SurveyDownloadDone(TBinaryDownload& sender);

// The centre text for an image centre (degrees): to the millisecond of time
// and the hundredth of an arcsecond with an astrometric calibration, else
// to a tenth of a second of time and the whole arcsecond.
std::string SurveyCentreText(double ra, double dec, bool calibrated);
// That text for the active image into Text; without an active image, or
// without coordinates for it, the message of the command named Caption and
// false.
bool SurveyCentreFromActiveImage(const std::string& caption, std::string& text);

} // namespace ov
