/*
 * Opens the files chosen in the Open dialog and builds the preview the dialog shows for a selected
 * file. OpenChosenFiles settles the frame number first, then hands the files one by one to the
 * host's callbacks; OpenFile must be set, while the other three may be empty. ReadOpenPreview
 * loads the file once, draws the thumbnail during that load, and takes both the header lines and
 * the summary from the resulting header.
 */
#include "app/mainwindow/OpenCommand.h"

#include "base/FileNameHelpers.h"
#include "base/fits/TFitsStrings.h"
#include "base/image/TAImage.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"
#include "ui/AskPrompts.h"
#include "ui/Translate.h"

#include <sys/stat.h>

#include <cmath>
#include <ctime>
#include <filesystem>

namespace ov {

namespace {

std::string PreviewTwoDigits(int32_t v)
{
    return (v < 10 ? "0" : "") + std::to_string(v);
}

} // namespace

std::optional<int32_t> AskSerFrame()
{
    TAskOneSetup setup;
    setup.Caption = Translate("Frame");
    setup.Minimum = 1;
    setup.Maximum = 9999;
    setup.Start = 1;
    double value = 1;
    if (!AskPrompts().AskOne(setup, value)) return std::nullopt;
    // The prompt works in doubles, so the answer is rounded to the nearest integer before it is
    // shifted to count from 0: an answer of 1 gives frame 0.
    return static_cast<int32_t>(std::lrint(value)) - 1;
}

bool OpenChosenFiles(const std::vector<std::string>& files, bool shift, const TOpenFilesHost& host)
{
    int32_t frame = 0;
    // Only the first file's extension decides whether to ask, and the one answer is then used for
    // every file in the list.
    if (shift && !files.empty() && LowerCaseFileExt(files.front()) == ".ser") {
        const std::optional<int32_t> asked = AskSerFrame();
        if (!asked) return false;
        frame = *asked;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        TAstroDocument* document = host.OpenFile(files[i], frame);
        if (document != nullptr) {
            if (i == 0 && host.AddRecent) host.AddRecent(files[i], document);
            if (host.OpenOtherFrames) host.OpenOtherFrames(document, files[i]);
        }
        // Tested after each file, so the first one is always attempted. Stopping here still
        // returns true; false is kept for a cancelled frame prompt.
        if (host.Cancelled && host.Cancelled()) break;
    }
    return true;
}

TOpenPreview ReadOpenPreview(const std::string& fileName, vcl::TBitmap* thumbnail)
{
    TOpenPreview preview;
    std::error_code error;
    // The overload with an error code returns false for a missing or unreadable path instead of
    // throwing, so the preview just stays empty.
    if (!std::filesystem::is_regular_file(fileName, error)) return preview;
    TAImage image;
    const int32_t status = OpenImageFile(fileName, 0, thumbnail, image);
    // The status is a set of bits, and this one means there is no image, so it is tested before
    // the header is used.
    if ((status & kStatusNotLoaded) != 0) return preview;
    preview.Shown = true;
    image.Header.ListUserCards(preview.HeaderLines);
    preview.Summary = OpenPreviewSummary(image.Header, OpenPreviewFileDate(fileName));
    return preview;
}

std::string OpenPreviewSummary(const TFitsStrings& header, const std::string& date)
{
    int32_t code = 0, naxis = 0, width = 0, height = 0;
    double bzero = 0, bscale = 1;
    header.GetImageFormat(code, naxis, width, height, bzero, bscale);
    // The codes 33 and 65 are shown as 32 and 64 bits; any other code, such as 16, is shown
    // unchanged.
    const int32_t bits = code == 33 ? 32 : code == 65 ? 64 : code;
    return std::to_string(width) + " x " + std::to_string(height) + " x " + std::to_string(bits) + "    " +
           date + "   " + header.ExposureText(0) + "   " + header.TemperatureText(0);
}

std::string OpenPreviewFileDate(const std::string& fileName)
{
    struct stat info
    {
    };
    if (::stat(fileName.c_str(), &info) != 0) return {};
    std::tm local{};
    if (::localtime_r(&info.st_mtime, &local) == nullptr) return {};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 come out as "2024-03".
    return std::to_string(local.tm_year + 1900) + "-" + PreviewTwoDigits(local.tm_mon + 1) + "-" +
           PreviewTwoDigits(local.tm_mday) + " " + PreviewTwoDigits(local.tm_hour) + ":" +
           PreviewTwoDigits(local.tm_min);
}

} // namespace ov
