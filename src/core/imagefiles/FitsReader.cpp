// Reading FITS images and headers from files.

#include "imagefiles/FitsFiles.h"

#include "base/FileNameHelpers.h"
#include "base/TextParsers.h"
#include "base/fits/TFitsStrings.h"
#include "base/image/TAImage.h"
#include "imagefiles/CFitsioHeaders.h"
#include "imagefiles/CompressedFits.h"
#include "imagefiles/FitsPlaneReader.h"
#include "imagefiles/FitsSamples.h"
#include "platform/FilePtr.h"
#include "platform/FileServices.h"
#include "vcl/EOrvetica.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ov {

std::atomic<int32_t> PendingFitsImageIndex{0};

namespace {

constexpr int32_t kMaxCubeIndex = 100000;
constexpr int64_t kReadBlockBytes = 2880;
// The most axes a FITS header may give.
constexpr int32_t kMaxReadAxes = 999;

using platform::TFilePtr;

bool HasFitsExtension(const std::string& fileName)
{
    const std::string ext = LowerCaseFileExt(fileName);
    return ext == ".fits" || ext == ".fit" || ext == ".fts" || ext == ".fz";
}

// The header of the file's image; false, silently, when there is none.
bool ReadHeader(std::FILE* file, TFitsStrings& header, int32_t imageIndex, int64_t& blocks, bool& compressed)
{
    try {
        return header.LoadFromFitsFile(file, imageIndex, blocks, compressed);
    } catch (const EOrvetica&) {
        return false;
    }
}

// The plane reader's sample type for a BITPIX code; -1 for codes no FITS
// file may have.
int32_t SampleTypeOf(int32_t code, bool unsigned16)
{
    switch (code) {
    case 8:
        return kSampleUInt8;
    case 16:
        return unsigned16 ? kSampleUInt16 : kSampleInt16;
    case 32:
        return kSampleInt32;
    case 33:
        return kSampleFloat32;
    case 64:
        return kSampleInt64;
    case 65:
        return kSampleFloat64;
    default:
        return -1;
    }
}

// The images a data unit holds one after the other: NAXIS3 when there is a
// third axis, else 1.
int64_t CubeDepth(const TFitsStrings& header)
{
    bool found = false;
    if (header.GetFloat("NAXIS", found) < 3) return 1;
    const double depth = header.GetFloat("NAXIS3", found);
    return found && depth >= 1 ? static_cast<int64_t>(std::fmin(depth, 1e15)) : 1;
}

// Every axis that NAXIS announces has its card; from the third on none is
// empty (an axis of length 0 leaves no pixels at all), and from the fourth on
// each has length 1, so that the data are one image or one cube. The axes of
// a compressed image beyond the third keep their ZNAXISn cards.
bool HasUsableAxes(const TFitsStrings& header, bool compressed)
{
    bool found = false;
    const double axes = header.GetFloat("NAXIS", found);
    if (!found || axes != std::floor(axes) || axes < 2 || axes > kMaxReadAxes) return false;
    for (int32_t n = 1; n <= static_cast<int32_t>(axes); ++n) {
        const std::string key = (compressed && n > 3 ? "ZNAXIS" : "NAXIS") + std::to_string(n);
        const double length = header.GetFloat(key, found);
        if (!found || (n >= 3 && length < 1) || (n >= 4 && length != 1)) return false;
    }
    return true;
}

int64_t FileSize(std::FILE* file)
{
    struct stat st;
    return fstat(fileno(file), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// The number of a scale card's value: blanks around it, an exponent after E
// or D in either case (astropy reads a lower-case d as FORTRAN writes it),
// and a magnitude below the smallest double read as 0, as CFITSIO reads it.
// False for any other text and for a magnitude beyond the largest double,
// which no reader can apply.
bool ScaleNumber(std::string_view text, double& value)
{
    if (!IsFitsNumberText(text)) return false;
    std::string number(TrimText(text));
    if (number.front() == '+') number.erase(0, 1);
    for (char& c : number)
        if (c == 'd' || c == 'D') c = 'E';
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, value);
    if (stop != end) return false;
    if (error == std::errc::result_out_of_range) {
        const size_t exponent = number.find_first_of("eE");
        if (exponent == std::string::npos || number.compare(exponent + 1, 1, "-") != 0) return false;
        value = 0.0;
        return true;
    }
    return error == std::errc() && std::isfinite(value);
}

// One scale card: absent (Value keeps its default), or a number that
// ScaleNumber reads; false for anything else (NAN, INF, 1E400, a text, no
// value), which no reader can apply. A keyword given twice counts by its
// first card, as every keyword of the header is looked up; the blank after
// "=" may be missing, as CFITSIO reads a header.
bool ReadScaleCard(const TFitsStrings& header, std::string_view keyword, double& value)
{
    const std::string name = FitsKeyword8(keyword);
    const std::vector<std::string>& lines = header.Lines();
    const auto card = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        const size_t equals = line.find('=');
        return equals != std::string::npos &&
               SameTextIgnoringCase(std::string_view(line).substr(0, equals), name);
    });
    if (card == lines.end()) return true;
    if (card->size() < 9 || (*card)[8] != '=') return false;
    const std::string_view text = std::string_view(*card).substr(9);
    return ScaleNumber(text.substr(0, text.find('/')), value);
}

// The scale of the samples, the same for a plain and a tile-compressed image:
// false for a BZERO or BSCALE card that holds no usable number and for a
// BSCALE of 0, which would make every pixel BZERO.
bool ReadSampleScale(const TFitsStrings& header, TSampleScale& scale)
{
    scale = {};
    return ReadScaleCard(header, "BSCALE", scale.A) && ReadScaleCard(header, "BZERO", scale.B) &&
           scale.A != 0.0;
}

} // namespace

void FitsLoadImage(TAImage& image, const std::string& fileName, int32_t imageIndex, bool allowUnsigned,
                   std::optional<TBWImage::TMinMax>* range)
{
    int32_t cubeIndex = PendingFitsImageIndex.exchange(0);
    if (cubeIndex < 0 || cubeIndex > kMaxCubeIndex) cubeIndex = 0;
    if (!HasFitsExtension(fileName)) return;
    const TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (!file) return;
    int64_t blocks = 0;
    bool compressed = false;
    TFitsStrings header;
    if (!ReadHeader(file.get(), header, imageIndex, blocks, compressed)) return;

    int32_t code = 0, naxis = 0, width = 0, height = 0;
    // The scale is read with a judgement of its own (ReadSampleScale).
    double bzero = 0.0, bscale = 1.0;
    header.GetImageFormat(code, naxis, width, height, bzero, bscale);
    // A file that is not this reader's leaves the image as it was.
    if (width <= 0 || height <= 0) return;
    image.Header = std::move(header);
    const bool colour = naxis == 3 && cubeIndex == 0;
    // With BZERO the 16-bit samples are signed and BZERO shifts them.
    const int32_t sampleType = SampleTypeOf(code, allowUnsigned && !image.Header.HasKey("BZERO"));
    TSampleScale scale;
    if ((naxis != 2 && naxis != 3) || sampleType < 0 || !HasUsableAxes(image.Header, compressed) ||
        !ReadSampleScale(image.Header, scale)) {
        image.AddLoadStatus(kFitsStatusBadFormat);
        return;
    }
    TScaleUnderflow underflow;
    scale.Underflow = &underflow;
    if (width > TAImage::kMaxSide || height > TAImage::kMaxSide) {
        image.AddLoadStatus(kFitsStatusTooLarge);
        return;
    }
    // Checked before the planes are sized: a cut or lying file must neither
    // load as success nor make the program allocate for data it lacks.
    if (cubeIndex > CubeDepth(image.Header)) {
        image.AddLoadStatus(kFitsStatusNotLoaded);
        return;
    }
    const int64_t planeBytes = static_cast<int64_t>(width) * height * SampleTypeBytes(sampleType);
    const int64_t dataStart = blocks * kReadBlockBytes + (cubeIndex > 0 ? planeBytes * (cubeIndex - 1) : 0);
    if (!compressed && FileSize(file.get()) < dataStart + planeBytes * (colour ? 3 : 1)) {
        image.AddLoadStatus(kFitsStatusNotLoaded);
        return;
    }

    const bool floatData = code == 33 || code == 65;
    if (compressed) {
        ReadCompressedFits(image, fileName, imageIndex, cubeIndex, {width, height, colour, code}, scale,
                           FileSize(file.get()));
        return;
    }

    // The planes in the file's order: red, green (main) and blue, or the
    // mono plane. The image takes them only once every sample was read and
    // judged, so a refused file leaves it as it was.
    std::unique_ptr<TBWImage> planes[3];
    const int32_t planeCount = colour ? 3 : 1;
    for (int32_t i = 0; i < planeCount; ++i)
        planes[i] = NewReaderPlane(image, width, height);
    const int fd = fileno(file.get());
    TBWImage::TMinMax extremes{1e25f, -1e25f};
    for (int32_t i = 0; i < planeCount; ++i) {
        TBWImage::TMinMax planeExtremes{1e25f, -1e25f};
        // Samples the scale carries where the planes would turn them into 0
        // are not opened as zeros: the file is refused.
        if (!FitsReadPlaneAt(fd, dataStart + i * planeBytes, *planes[i], sampleType, true, scale,
                             range ? &planeExtremes : nullptr)) {
            image.AddLoadStatus(kFitsStatusBadFormat);
            return;
        }
        extremes = {std::min(extremes.Min, planeExtremes.Min), std::max(extremes.Max, planeExtremes.Max)};
    }
    // Nor is an image whose every value the product turned into 0.
    if (underflow.ZeroedTheImage()) {
        image.AddLoadStatus(kFitsStatusBadFormat);
        return;
    }
    if (colour)
        image.AdoptPlanes(std::move(planes[1]), std::move(planes[0]), std::move(planes[2]));
    else
        image.AdoptPlanes(std::move(planes[0]), nullptr, nullptr);
    image.FloatData = floatData;
    if (range) *range = extremes;
    image.ReadAstrometry();
    image.AddLoadStatus(kFitsStatusLoaded);
}

bool FitsReadHeaderFile(TFitsStrings& header, const std::string& fileName, int32_t imageIndex)
{
    if (!HasFitsExtension(fileName)) return false;
    const TFilePtr file = platform::OpenRegularFileStream(fileName);
    int64_t blocks = 0;
    bool compressed = false;
    return file && ReadHeader(file.get(), header, imageIndex, blocks, compressed);
}

double FitsFileJD(const std::string& fileName)
{
    TFitsStrings header;
    if (!FitsReadHeaderFile(header, fileName, 0)) return 0.0;
    std::string date, time;
    header.GetDateTimeText(date, time);
    double jd = 0.0;
    return ParseDateTimeToJulian(date, time, jd) ? jd : 0.0;
}

} // namespace ov
