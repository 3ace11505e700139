#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;
class TFitsStrings;
namespace vcl {
class TBitmap;
}

// What opening the files chosen in the Open dialog does with each of them.
struct TOpenFilesHost
{
    // The file as a new image (frame counted from 0); null when it failed.
    std::function<TAstroDocument*(const std::string& file, int32_t frame)> OpenFile;
    // The first file that opened goes to the recent files.
    std::function<void(const std::string& file, TAstroDocument* document)> AddRecent;
    std::function<void(TAstroDocument* document, const std::string& file)> OpenOtherFrames;
    // Escape in an image window stops the list.
    std::function<bool()> Cancelled;
};

// The frame of a ".ser" file confirmed with Shift: "Frame" 1..9999, the
// answer less one (the reader counts from 0); none on Cancel.
std::optional<int32_t> AskSerFrame();
// Opens Files in their order: with Shift and a ".ser" first file the frame
// is asked first (Cancel opens nothing and gives false). A file that fails
// is passed over.
bool OpenChosenFiles(const std::vector<std::string>& files, bool shift, const TOpenFilesHost& host);

// What the Open dialog shows of the selected file.
struct TOpenPreview
{
    // A thumbnail was drawn: the file was read as an image.
    bool Shown = false;
    std::string Summary;
    std::vector<std::string> HeaderLines;
};
// Reads FileName with its thumbnail drawn into Thumbnail (sized by the
// caller); an unrecognised file shows nothing.
TOpenPreview ReadOpenPreview(const std::string& fileName, vcl::TBitmap* thumbnail);

// The preview's one-line summary of a header: "W x H x bits    date   exposure
// temperature", 32 and 64 for the float codes.
std::string OpenPreviewSummary(const TFitsStrings& header, const std::string& date);
// The file's modification time as "yyyy-mm-dd hh:nn" in local time; empty
// when it cannot be read.
std::string OpenPreviewFileDate(const std::string& fileName);

} // namespace ov
