// Writing an image as a FITS file.

#include "imagefiles/FitsFiles.h"

#include "base/fits/TFitsStrings.h"
#include "base/image/TAImage.h"
#include "imagefiles/CompressedFits.h"
#include "imagefiles/FitsSamples.h"
#include "platform/Processor.h"
#include "platform/ReplacingFile.h"
#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace ov {

namespace {

constexpr size_t kWriteBlockBytes = 2880;
constexpr size_t kWriteCardColumns = 80;
constexpr size_t kKeywordColumns = 8;
// Pixels encoded between two writes of the file. The encoding runs on the
// calling thread: it goes at memory speed, the write that follows costs as
// much again, and a parallel-for per chunk starts fresh workers each time,
// which cost more than they saved.
constexpr int64_t kFitsWriteChunkPixels = 1 << 21;

bool WritePlane(platform::TReplacingFile& out, const TBWImage& plane, int32_t code, uint8_t* buffer)
{
    const int32_t sampleBytes = SaveCodeBytes(code);
    for (int64_t first = 0; first < plane.Count; first += kFitsWriteChunkPixels) {
        const int64_t n = std::min<int64_t>(kFitsWriteChunkPixels, plane.Count - first);
        EncodeSamples(plane.Data + first, buffer, n, code, TSampleLayout::FitsFile);
        if (!out.Write(std::string_view(reinterpret_cast<const char*>(buffer), n * sampleBytes)))
            return false;
    }
    return true;
}

// Cards a primary header must not hold: those of extensions, and a second
// card of a structural keyword, which would contradict the first (a header
// read from a file may bring either).
bool IsLeftOutOfPrimary(const std::string& card, std::vector<std::string>& structuralSeen)
{
    const std::string_view key = TrimRightText(std::string_view(card).substr(0, 8));
    if (card[8] != '=') return false;
    if (key == "XTENSION" || key == "PCOUNT" || key == "GCOUNT") return true;
    const bool structural =
        key == "SIMPLE" || key == "BITPIX" || key == "BZERO" || key == "BSCALE" ||
        (key.starts_with("NAXIS") && key.find_first_not_of("0123456789", 5) == std::string_view::npos);
    if (!structural) return false;
    if (std::find(structuralSeen.begin(), structuralSeen.end(), key) != structuralSeen.end()) return true;
    structuralSeen.emplace_back(key);
    return false;
}

} // namespace

std::string FitsAsciiCard(std::string_view line)
{
    std::string card;
    card.reserve(kWriteCardColumns);
    for (size_t pos = 0; pos < line.size() && card.size() < kWriteCardColumns;) {
        const char32_t ch = Utf8Next(line, pos);
        card += ch >= 32 && ch <= 126 ? static_cast<char>(ch) : '?';
    }
    card.resize(kWriteCardColumns, ' ');
    // Keywords are upper case in a FITS file; the program finds them in any
    // case, so a card typed in lower case is written as other readers expect.
    card.replace(0, kKeywordColumns, UpperCaseAscii(std::string_view(card).substr(0, kKeywordColumns)));
    return card;
}

std::string FitsHeaderBytes(const TFitsStrings& header)
{
    std::string bytes;
    bool ended = false;
    std::vector<std::string> structuralSeen;
    for (const std::string& line : header.Lines()) {
        ended = FitsIsEndCard(line);
        // Whatever the list holds around it, the card is END in columns 1-3.
        const std::string card = FitsAsciiCard(ended ? "END" : line);
        if (!ended && IsLeftOutOfPrimary(card, structuralSeen)) continue;
        bytes += card;
        if (ended) break;
    }
    if (!ended) bytes += FitsAsciiCard("END");
    bytes.append((kWriteBlockBytes - bytes.size() % kWriteBlockBytes) % kWriteBlockBytes, ' ');
    return bytes;
}

TBWImage::TSampleRange TBWImage::SampleRangeKind()
{
    const TMinMax m = GetMinMax(platform::UseSSE());
    TSampleRange range{16, m.Min < 0.0f};
    if (std::isnan(m.Min) || std::isnan(m.Max)) return range;
    if (m.Min >= 0.0f && m.Max <= 255.0f)
        range.Kind = 1;
    else if (m.Min >= -32768.0f && m.Max <= 32767.0f)
        range.Kind = 2;
    else if (m.Min >= 0.0f && m.Max <= 65535.0f)
        range.Kind = 4;
    else if (m.Min >= -2147483648.0f && m.Max <= 2147483647.0f)
        range.Kind = 8;
    return range;
}

int32_t TAImage::FitsBitpixCode()
{
    if (FloatData) return kSaveCodeFloat;
    TBWImage::TSampleRange range = Main->SampleRangeKind();
    if (IsColor()) {
        for (TBWImage* plane : {Red.get(), Blue.get()}) {
            const TBWImage::TSampleRange r = plane->SampleRangeKind();
            range.Kind |= r.Kind;
            range.Negative = range.Negative || r.Negative;
        }
    }
    switch (range.Kind) {
    case 1:
        return kSaveCode8;
    case 2:
    case 3:
        return kSaveCode16;
    case 4:
    case 5:
        return kSaveCode17;
    case 6:
    case 7:
        return range.Negative ? kSaveCode32 : kSaveCode17;
    default:
        return range.Kind < 16 ? kSaveCode32 : kSaveCodeFloat;
    }
}

bool TAImage::SaveToFits(const std::string& fileName, bool compress)
{
    const int32_t code = FitsBitpixCode();
    Header.SetImageFormat(Width(), Height(), SaveCodeBitpix(code), IsColor());
    Header.SetBZero(code == kSaveCode17 ? 32768.0 : 0.0);
    // The structural cards stand in the first lines; the first must be SIMPLE
    // for the file to be FITS at all.
    if (!Header[0].starts_with("SIMPLE  =")) Header.Put(0, "SIMPLE  =                    T");
    if (compress) return WriteCompressedFits(*this, code, fileName);

    platform::TReplacingFile out(fileName);
    if (!out.Open() || !out.Write(FitsHeaderBytes(Header))) return false;
    const int32_t sampleBytes = SaveCodeBytes(code);
    const int64_t chunkPixels = std::min<int64_t>(kFitsWriteChunkPixels, PixelCount());
    const auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(chunkPixels * sampleBytes));
    const TBWImage* const planes[3] = {IsColor() ? Red.get() : Main.get(), Main.get(), Blue.get()};
    for (int32_t i = 0; i < (IsColor() ? 3 : 1); ++i)
        if (!WritePlane(out, *planes[i], code, buffer.get())) return false;
    const int64_t dataBytes = SampleCount() * sampleBytes;
    const std::string padding((kWriteBlockBytes - dataBytes % kWriteBlockBytes) % kWriteBlockBytes, '\0');
    return out.Write(padding) && out.Commit(false);
}

} // namespace ov
