/*
 * Turns pixel counts into bar heights, colours and axis labels for a histogram plot, and exchanges
 * display stretches and pixel counts with text files. The count scale and the height factor are
 * worked out first and passed into HistogramLogHeight, so nothing is remembered between calls.
 * Loading goes line by line through helpers that consume what they read, and builds the stretch in
 * a local that reaches the caller only after the last check. Both writers compose their whole text
 * in memory before a replacing file takes it.
 */
#include "tools/uHistogram.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "platform/FileServices.h"
#include "platform/ReplacingFile.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace ov {

namespace {

// A transfer-function file holds under a hundred bytes; reading no more than
// this keeps a wrong file of any size cheap to refuse.
constexpr size_t kTransferFileReadLimit = 4096;
// The user curve's text: four points of two three-digit numbers.
constexpr size_t kCurveTextDigits = 24;
// Values of the histogram text: ADU 0 .. 1,000,000.
constexpr int32_t kHistogramTextLastAdu = 1000000;

// Total must be at least 1, which HistogramBarColour ensures. The division is integral: half of
// the pixels give 210, all of them 240, and the limit holds when C exceeds Total.
vcl::TColor HistogramBarChannel(int64_t c, int64_t total)
{
    if (c < 0) return 140;
    return static_cast<vcl::TColor>(std::min<int64_t>(180 + 60 * c / total, 240));
}

// The next line of Text from Pos (without its CR LF or LF); false at the end.
bool NextTransferLine(std::string_view text, size_t& pos, std::string_view& line)
{
    if (pos >= text.size()) return false;
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // After a last line without a line feed this lies past the end, so the next call returns
    // false. Blank lines are still delivered, as empty ones.
    pos = end + 1;
    return true;
}

// The next blank-separated number of Line; false when none can be read.
bool NextTransferNumber(std::string_view& line, double& value)
{
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    line.remove_prefix(start);
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is removed first.
    if (!line.empty() && line.front() == '+') line.remove_prefix(1);
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (ec != std::errc()) return false;
    line.remove_prefix(static_cast<size_t>(end - line.data()));
    // The number must end at a blank or at the line's end, so "12x" is refused although 12 was
    // read. Value is already set by then; callers must go by the result.
    return line.empty() || line.front() == ' ' || line.front() == '\t';
}

// A level that single precision holds: a larger one would become infinite.
bool IsSingleLevel(double v)
{
    // The finite test matters because std::from_chars also reads "inf" and "nan".
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool IsCurveText(std::string_view text)
{
    return text.size() == kCurveTextDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsStorableTransferType(int32_t type)
{
    return (type >= -20 && type <= 20) || (type >= 1000 && type <= 1004);
}

} // namespace

const char* TransferTypeName(int32_t type)
{
    if (type < 0) return "Log";
    if (type >= 1 && type <= 998) return "Exp";
    if (type == 1000 || type == 1003) return "Equ";
    if (type == 1001 || type == 1004) return "Gau";
    if (type == kUserCurveKind) return "Crv";
    // Besides 0, this takes 999 and everything above 1004.
    return "Lin";
}

int32_t HistogramLogHeight(int64_t count, float k, float m, bool compact)
{
    // The 4 added decides what an empty bin looks like: with K = 1 it gives ln 4 - 1.5, below
    // zero, so no bar, while one pixel gives ln 5 - 1.5 = 0.109, one pixel high at M = 9.7. The
    // lower limit of 1 keeps the logarithm defined when a small K rounds the count to 0.
    const float scaled = static_cast<float>(count + 4) * k;
    const float v = std::clamp(std::nearbyint(std::clamp(scaled, 0.0f, 1e9f)), 1.0f, 29999.0f);
    int32_t h = TruncSafe(static_cast<double>(m) * (std::log(static_cast<double>(v)) - 1.5));
    if (h < 0) h = 0;
    if (compact) h = (h + 1) / 3;
    return h;
}

float HistogramCountScale(int64_t total)
{
    // Four million pixels give 0.25; up to a million the counts stay as they are.
    return static_cast<float>(std::min(1e6 / static_cast<double>(std::max<int64_t>(total, 1)), 1.0));
}

float HistogramHeightFactor(int32_t height)
{
    return static_cast<float>((height - 1) / std::log(30000.0));
}

vcl::TColor HistogramBarColour(int64_t r, int64_t g, int64_t b, int64_t total)
{
    total = std::max<int64_t>(total, 1);
    return HistogramBarChannel(r, total) | (HistogramBarChannel(g, total) << 8) |
           (HistogramBarChannel(b, total) << 16);
}

double NiceAxisStep(double x)
{
    // X must be positive. Rounding the exponent down, not towards zero, keeps the fraction within
    // 0..1 below 1 too: 300 gives 2 + 0.477 and so 200, 0.03 gives -2 + 0.477 and so 0.02.
    const double a = std::log10(x);
    const double e = std::floor(a);
    const double f = a - e;
    const double step = static_cast<float>(std::pow(10.0, e));
    if (f > 0.66) return 5 * step;
    if (f > 0.33) return 2 * step;
    return step;
}

std::string FormatAxisValue(double v)
{
    if (v < 1) return v > 0 ? vcl::Format("%3.1f", {v}) : std::string("0");
    // Strictly above, so 1000 itself stays "1000".
    while (std::fabs(v) > 1000)
        v /= 1000;
    return vcl::Format("%.5g", {v});
}

int32_t HistogramColumnBin(int32_t i, int32_t width, int32_t bins, int32_t size)
{
    // With a width of 258 and 1024 bins, column 128 gives 128 / 256 * 1024 = bin 512.
    const int32_t j = RoundClamped(static_cast<double>(i) / (width - 2) * bins);
    // The inner maximum keeps the limits in order for an empty array, where the answer is 0.
    return std::clamp(j, 0, std::max(size - 1, 0));
}

void ClearHistogramArrays(std::span<uint32_t> main, std::span<uint32_t> red, std::span<uint32_t> blue)
{
    std::fill(main.begin(), main.end(), 0u);
    std::fill(red.begin(), red.end(), 0u);
    std::fill(blue.begin(), blue.end(), 0u);
}

bool LoadTransferFunction(const std::string& fileName, TTransferFunction& result)
{
    // Only a regular file: a pipe or a device named like one would block.
    const platform::TFilePtr in = platform::OpenRegularFileStream(fileName);
    if (in == nullptr) throw EOrvetica("Cannot open file " + fileName);
    std::string text(kTransferFileReadLimit, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), in.get()));

    size_t pos = 0;
    std::string_view line;
    if (!NextTransferLine(text, pos, line)) return false;
    if (!NextTransferLine(text, pos, line)) return false;
    double low = 0, high = 0, type = 0;
    if (!NextTransferNumber(line, low) || !NextTransferNumber(line, high) || !NextTransferNumber(line, type))
        return false;
    // Checked before the casts below, since converting a double beyond the range of float is
    // undefined.
    if (!IsSingleLevel(low) || !IsSingleLevel(high) || !IsSingleLevel(type)) return false;
    TTransferFunction read;
    read.Low = static_cast<float>(low);
    read.High = static_cast<float>(high);
    read.Type = static_cast<float>(type);
    if (!IsStorableTransferType(RoundClamped(read.Type))) return false;
    if (read.Type == static_cast<float>(kUserCurveKind)) {
        // A curve of another shape would silently become the default one.
        if (!NextTransferLine(text, pos, line) || !IsCurveText(line)) return false;
        read.Curve = std::string(line);
    }
    result = std::move(read);
    return true;
}

bool SaveTransferFunction(const std::string& fileName, float low, float high, float type,
                          const std::string& curveText)
{
    const int32_t kind = RoundClamped(type);
    std::string text = std::string(kTransferFunctionTitle) + "\r\n";
    text += vcl::Format("%.7g %.7g %d", {static_cast<double>(low), static_cast<double>(high), kind}) + "\r\n";
    // The curve text is written unchecked; LoadTransferFunction refuses the file unless it is
    // exactly 24 digits.
    if (kind == kUserCurveKind) text += curveText + "\r\n";
    platform::TReplacingFile out(fileName);
    return out.Open() && out.Write(text) && out.Commit(false);
}

bool SaveHistogramText(const TAImage& image, const std::string& fileName)
{
    std::vector<uint32_t> counts(static_cast<size_t>(kHistogramTextLastAdu) + 2, 0u);
    const TBWImage& plane = *image.Main;
    const float* p = plane.Data;
    for (int32_t i = 0; i < plane.Count; ++i) {
        const float v = p[i];
        // The test comes before the conversion to an index, which a negative or huge value would
        // break; a NaN fails it as well. 2.5 counts under 2 and 3.5 under 4.
        if (v > -0.5f && v < 1000000.5f) ++counts[static_cast<size_t>(std::nearbyint(v))];
    }
    std::string text = "ADU - Count\r\n";
    for (int32_t adu = 0; adu <= kHistogramTextLastAdu; ++adu) {
        if (counts[static_cast<size_t>(adu)] == 0) continue;
        text += std::to_string(adu);
        text += ' ';
        text += std::to_string(counts[static_cast<size_t>(adu)]);
        text += "\r\n";
    }
    platform::TReplacingFile out(fileName);
    return out.Open() && out.Write(text) && out.Commit(false);
}

} // namespace ov
