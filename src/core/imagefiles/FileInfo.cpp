/*
 * Gathers a short text description of an image file from its headers or first bytes, and
 * recognises star lists by their title. FileInfoText picks a probe by the lower-cased extension,
 * or takes the caller's header. Header text goes into the list first, and the size, information
 * and date lines are then inserted at the top, so the text is built from the bottom up. The date
 * line comes last, unless a branch has already returned. ReadHead supplies the leading bytes that
 * the PNM, date and star list probes search, so these see nothing beyond their byte limits.
 */
#include "imagefiles/FileInfo.h"

#include "base/FileNameHelpers.h"
#include "base/TextParsers.h"
#include "base/fits/TFitsStrings.h"
#include "base/image/TAImage.h"
#include "imagefiles/FitsFiles.h"
#include "imagefiles/PictureLoaders.h"
#include "imagefiles/TPNGManager.h"
#include "imagefiles/TiffExif.h"
#include "platform/FileServices.h"
#include "platform/TextFileUTF8.h"
#include "vcl/Format.h"

#include <array>
#include <cmath>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <sys/stat.h>

namespace ov {

namespace {

constexpr size_t kPnmHeadBytes = 1023;
constexpr size_t kPnmSkipLimit = 800;
constexpr int32_t kPnmMaxComments = 10;
// The number text starts at byte 799 at the latest, so its 50 characters end before byte 849, well
// within the 1,023 bytes read.
constexpr size_t kPnmNumberText = 50;
constexpr size_t kDateSearchBytes = 8000;
constexpr size_t kDateTextLength = 19;
constexpr size_t kStarListHeadBytes = 30;

// Up to N bytes from the start of the file; nothing when it cannot be read.
std::optional<std::string> ReadHead(const std::string& fileName, size_t n)
{
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr) return std::nullopt;
    std::string bytes(n, '\0');
    const size_t got = std::fread(bytes.data(), 1, n, file.get());
    // A file shorter than N is no error; ferror tells a failed read from the end of the file.
    if (std::ferror(file.get()) != 0) return std::nullopt;
    bytes.resize(got);
    return bytes;
}

void InsertFirst(std::vector<std::string>& lines, std::string line)
{
    lines.insert(lines.begin(), std::move(line));
}

std::string SizeLine(int32_t width, int32_t height, int32_t bits)
{
    return " " + vcl::Format("%d x %d x %d", {width, height, bits});
}

// The file's last change as the computer's local time, "yyyy:mm:dd
// hh:nn:ss"; empty when it cannot be read.
std::string ModificationTimeText(const std::string& fileName)
{
    struct stat status
    {
    };
    if (stat(fileName.c_str(), &status) != 0) return {};
    std::tm local{};
    if (localtime_r(&status.st_mtime, &local) == nullptr) return {};
    // timegm reads the local clock fields as if they were UTC, which keeps local time in the day
    // count. Day 25569 is 1 January 1970 counted from 30 December 1899, so noon that day gives
    // 43200 / 86400 + 25569 = 25569.5.
    const double dateTime = static_cast<double>(timegm(&local)) / 86400.0 + 25569.0;
    return vcl::FormatDateTime("yyyy:mm:dd hh:nn:ss", dateTime);
}

// The FITS header of the file or the caller. True when the lines
// are complete without a date line.
bool AddFitsHeader(std::vector<std::string>& lines, const std::string& fileName, const TFitsStrings* given,
                   bool& result)
{
    TFitsStrings header;
    if (given != nullptr) {
        header = *given;
        result = true;
    } else {
        try {
            result = FitsReadHeaderFile(header, fileName, 1);
        } catch (...) {
            result = false;
        }
    }
    if (!result) return false;
    header.TrimHistoryItemCards();
    lines.insert(lines.end(), header.Lines().begin(), header.Lines().end());
    InsertFirst(lines, " " + header.FormatText());
    const std::string info = header.InfoText();
    if (!info.empty()) {
        InsertFirst(lines, " " + info);
        return true;
    }
    // Result tells whether a header was found, the return value whether the caller may stop. A
    // header read from a named file without information text gives false here, so FileInfoText
    // goes on to add a date.
    return given != nullptr || fileName.empty();
}

// Lines becomes the lines of the texts one after the other.
void ReplaceLines(std::vector<std::string>& lines, std::initializer_list<std::string_view> texts)
{
    lines.clear();
    for (const std::string_view text : texts) {
        const std::vector<std::string> more = platform::SplitLines(text);
        lines.insert(lines.end(), more.begin(), more.end());
    }
}

} // namespace

TPngInfo PngReadInfo(const std::string& fileName)
{
    TPngInfo info;
    TPNGManager png;
    if (!png.ReadInfoFile(fileName)) return info;
    info.Width = png.Width;
    info.Height = png.Height;
    info.BitDepth = png.BitDepth;
    info.Colour = png.IsColor || png.IsPalette;
    info.HeaderText = png.Text;
    return info;
}

TPnmSize PnmReadHeader(const std::string& fileName)
{
    const std::optional<std::string> head = ReadHead(fileName, kPnmHeadBytes);
    if (!head || head->empty() || (*head)[0] != 'P') return {};
    const std::string& bytes = *head;
    // Unsigned, so that bytes above 127 do not compare as negative and pass for blanks.
    const auto byteAt = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    size_t at = 2;
    int32_t comments = 0;
    while (at < bytes.size() && at < kPnmSkipLimit) {
        if (byteAt(at) <= 32) {
            ++at;
        } else if (bytes[at] == '#') {
            if (++comments > kPnmMaxComments) return {};
            // Stops on the line end itself, which the blank branch then skips.
            while (at < bytes.size() && at < kPnmSkipLimit && byteAt(at) > 13)
                ++at;
        } else {
            break;
        }
    }
    if (at >= bytes.size() || at >= kPnmSkipLimit) return {};

    std::array<double, 3> numbers{};
    const int32_t found =
        ParseNumbers(std::string_view(bytes).substr(at, kPnmNumberText), numbers, false, false);
    if (found < 2) return {};
    const double maxValue = found >= 3 ? numbers[2] : 255.0;
    // Checked before the casts, and written as a negated test so that a NaN is refused too. The
    // half on the upper bound matches the rounding: kMaxSide + 0.4 still becomes kMaxSide.
    if (!(numbers[0] >= 0.5 && numbers[0] < TAImage::kMaxSide + 0.5 && numbers[1] >= 0.5 &&
          numbers[1] < TAImage::kMaxSide + 0.5))
        return {};
    TPnmSize size;
    size.Width = static_cast<int32_t>(std::nearbyint(numbers[0]));
    size.Height = static_cast<int32_t>(std::nearbyint(numbers[1]));
    // A maximum of 255 gives 8 bits, 256 and 65535 give 16, and 65536 falls back to 8.
    size.Bits = maxValue > 255.0 && maxValue < 65536.0 ? 16 : 8;
    return size;
}

std::string ReadFileDate(const std::string& fileName)
{
    const std::optional<std::string> head = ReadHead(fileName, kDateSearchBytes);
    if (!head) return {};
    const std::string& b = *head;
    const auto colon = [&b](size_t i) { return b[i] == ':'; };
    // Here i is the colon after the year. In "2023:05:17 21:30:00" the colons stand at 4, 7, 13
    // and 16, which are i, i + 3, i + 9 and i + 12; a colon right behind one of them rules the
    // place out. Asking for 30 bytes from i keeps every access inside the text.
    for (size_t i = 4; i + 30 <= b.size(); ++i) {
        if (colon(i) && colon(i + 3) && colon(i + 9) && colon(i + 12) && !colon(i + 1) && !colon(i + 4) &&
            !colon(i + 10) && !colon(i + 13))
            return b.substr(i - 4, kDateTextLength);
    }
    return {};
}

bool IsStarListFile(const std::string& fileName)
{
    const std::string ext = LowerCaseFileExt(fileName);
    if (ext != ".sta" && ext != ".txt") return false;
    const std::optional<std::string> head = ReadHead(fileName, kStarListHeadBytes);
    if (!head) return false;
    const std::string_view text = std::string_view(*head).substr(0, head->find('\0'));
    const auto after8 = [text](std::string_view word) {
        const size_t at = text.find(word);
        // Positions count from 0, so a match at 7 fails (7 + 1 = 8) and one at 8 passes.
        return at != std::string_view::npos && at + 1 > 8;
    };
    return after8("star file") || text.find("Orvetica Photometry") != std::string_view::npos ||
           after8("stars database");
}

bool FileInfoText(std::vector<std::string>& lines, const std::string& fileName, const TFitsStrings* header)
{
    const std::string ext = LowerCaseFileExt(fileName);
    bool result = false;
    if (ext == ".fits" || ext == ".fit" || ext == ".fts" || ext == ".fz" || header != nullptr) {
        if (AddFitsHeader(lines, fileName, header, result)) return result;
    } else if (ext == ".jpeg" || ext == ".jpg" || ext == ".bmp") {
        const TPictureSize size = ext == ".bmp" ? BmpReadSize(fileName) : JpegReadSize(fileName);
        result = size.Width > 0 && size.Height > 0;
        if (result) lines.push_back(SizeLine(size.Width, size.Height, 8));
    } else if (ext == ".pgm" || ext == ".pbm" || ext == ".ppm") {
        const TPnmSize size = PnmReadHeader(fileName);
        result = size.Width > 0 && size.Height > 0;
        if (result) lines.push_back(SizeLine(size.Width, size.Height, size.Bits));
    } else if (ext == ".png") {
        const TPngInfo info = PngReadInfo(fileName);
        // Returns without a date line, unlike the JPEG, BMP and PNM branches, which go on to it
        // even when they found no size.
        if (info.Width <= 0 || info.Height <= 0) return false;
        result = true;
        if (!info.HeaderText.empty()) {
            std::string_view text = info.HeaderText;
            if (text.starts_with("FITS_HEADER")) text.remove_prefix(TPNGManager::kTextKey.size());
            ReplaceLines(lines, {text});
        }
        InsertFirst(lines, SizeLine(info.Width, info.Height, info.BitDepth));
    } else if (ext == ".tif" || ext == ".tiff") {
        const TTiffInfo info = TiffReadExif(fileName);
        if (info.Width <= 0 || info.Height <= 0) return false;
        result = true;
        ReplaceLines(lines, {info.InfoText, info.FitsText});
        // ReplaceLines clears the list, so the size line has to go in after it.
        InsertFirst(lines, SizeLine(info.Width, info.Height, info.Bits));
    }

    // Reached for unknown extensions too, which can get a date line while the result stays false.
    std::string date = ReadFileDate(fileName);
    if (date.empty()) {
        const std::string changed = ModificationTimeText(fileName);
        // The "?" marks a time taken from the file system rather than from the file's contents.
        if (!changed.empty()) date = "? " + changed;
    }
    if (!date.empty()) InsertFirst(lines, " " + date);
    return result;
}

} // namespace ov
