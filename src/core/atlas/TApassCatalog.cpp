/*
 * Loads star rows from the CSV files of a folder into compact integer items for one chosen
 * magnitude band. LoadFolder lists and sorts the files, LoadFile cuts each into lines and lets the
 * header choose the short or long layout, and AddRow turns a line's numbers into an item or drops
 * it. The parsing is forgiving about single fields but strict about the column count, so
 * incomplete rows do not get in.
 */
#include "atlas/TApassCatalog.h"

#include "base/NumericHelpers.h"
#include "platform/FileDescriptor.h"
#include "platform/FileServices.h"
#include "platform/FolderListing.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace ov {

namespace {

constexpr size_t kApassTokenChars = 30;
constexpr int32_t kApassShortColumns = 15;
constexpr int32_t kApassLongColumns = 25;
constexpr size_t kApassReadBlock = 1 << 22;

// The last entry is 1e17, which is why ParseCsvNumber turns away more than 17 decimals before
// indexing here.
constexpr double kApassPowersOfTen[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                        1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

int16_t ApassInt16(double x)
{
    // Clamped before narrowing, so 40000 is stored as 32767 and does not wrap to a negative
    // number.
    return static_cast<int16_t>(
        ClampInt(RoundClamped(x), std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The header decides: "number_of_Obs," first found at character 11 or later
// (counting from 1) is the short layout.
bool IsShortApassHeader(std::string_view header)
{
    const size_t at = header.find("number_of_Obs,");
    return at != std::string_view::npos && at >= 10;
}

} // namespace

double ParseCsvNumber(std::string_view text, double defaultValue)
{
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    uint64_t value = 0;
    // Digits beyond what 64 bits hold go on in floating point.
    double wide = -1.0;
    int32_t fractionDigits = 0;
    bool inFraction = false;
    // Digits gather as one integer and the decimals are counted: "-12.345" becomes 12345 with 3
    // decimals, then -12.345. Any other character ends the number, so text such as "NA" reads as
    // 0, not as the default.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            const uint32_t digit = static_cast<uint32_t>(c - '0');
            if (wide >= 0.0)
                wide = wide * 10.0 + digit;
            else if (value > (std::numeric_limits<uint64_t>::max() - 9) / 10)
                wide = static_cast<double>(value) * 10.0 + digit;
            else
                value = value * 10 + digit;
            if (inFraction) ++fractionDigits;
        } else if (c == '.') {
            inFraction = true;
        } else {
            break;
        }
    }
    if (fractionDigits > 17) return defaultValue;
    const double whole = wide >= 0.0 ? wide : static_cast<double>(value);
    const double result = whole / kApassPowersOfTen[fractionDigits];
    return negative ? -result : result;
}

int32_t SplitCsvNumbers(std::string_view line, std::span<double> values)
{
    std::fill(values.begin(), values.end(), 0.0);
    const size_t count = values.size();
    size_t n = 0;
    std::array<char, kApassTokenChars> token;
    size_t length = 0;
    bool inToken = false;
    // One step past the end closes a last token that has no separator after it.
    for (size_t i = 0; i <= line.size() && n < count; ++i) {
        // The end of the text counts as a control character.
        const unsigned char c = i < line.size() ? static_cast<unsigned char>(line[i]) : 0;
        if (c > 32 && c != ',') {
            if (length < kApassTokenChars) token[length++] = static_cast<char>(c);
            inToken = true;
            continue;
        }
        // Separators in a row make no column, so "1,,2" yields two values. A row of just the
        // layout's columns with an empty field therefore comes up short, and AddRow drops it.
        if (inToken) {
            values[n++] = ParseCsvNumber(std::string_view(token.data(), length), 30.0);
            length = 0;
            inToken = false;
        }
        if (c < 32) break;
    }
    return static_cast<int32_t>(n);
}

void TApassCatalog::AddShortRow(std::string_view line, int32_t band)
{
    static constexpr int32_t kColumns[] = {5, 7, 9, 11, 13};
    AddRow(line, band, kColumns, kApassShortColumns, kApassShortLayout);
}

void TApassCatalog::AddLongRow(std::string_view line, int32_t band)
{
    static constexpr int32_t kColumns[] = {4, 7, 13, 16, 19, 10, 22};
    AddRow(line, band, kColumns, kApassLongColumns, kApassLongLayout);
}

// Columns holds the magnitude column of each band the layout has (the
// first for a negative band); its error follows it.
void TApassCatalog::AddRow(std::string_view line, int32_t band, std::span<const int32_t> columns,
                           int32_t count, int16_t layout)
{
    // A band the layout lacks adds nothing: band 5 exists in the long layout but not in the short
    // one.
    if (band >= static_cast<int32_t>(columns.size())) return;
    std::array<double, kApassLongColumns> v;
    const std::span<double> values(v.data(), static_cast<size_t>(count));
    // Splitting stops at the layout's count, so a longer line passes with its extra columns
    // ignored, while a shorter one is dropped.
    if (SplitCsvNumbers(line, values) != count) return;
    const size_t column = static_cast<size_t>(band >= 0 ? columns[static_cast<size_t>(band)] : columns[0]);
    const double mag = v[column];
    // Zero stands for no measurement, which includes a field without digits.
    if (mag == 0.0) return;
    // Columns 0 and 2 are kept in millionths and the magnitudes and errors in thousandths, so
    // 12.345 is stored as 12345. The errors in columns 1 and 3 are combined into one.
    Items.push_back({RoundClamped(v[0] * 1000000.0), RoundClamped(v[2] * 1000000.0), ApassInt16(mag * 1000.0),
                     ApassInt16(HypotFloat(v[1], v[3]) * 1000.0), ApassInt16(v[column + 1] * 1000.0),
                     layout});
}

TApassItem TApassCatalog::Item(int32_t position) const
{
    if (position < 0 || position >= Count()) return {};
    return Items[static_cast<size_t>(position)];
}

int32_t TApassCatalog::LoadFolder(const std::string& folder, int32_t band)
{
    std::vector<std::string> files;
    platform::ListFolderFiles(folder, "*.csv", files, false);
    if (static_cast<int32_t>(files.size()) == FileCount) return FileCount;
    Items.clear();
    FileCount = static_cast<int32_t>(files.size());
    // Sorting makes the item positions independent of the order in which the folder is listed.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files)
        LoadFile(file, band);
    return FileCount;
}

// Reads the file in blocks and hands each complete line on; a line may be
// as long as the file. A file that fails part way adds none of its rows.
void TApassCatalog::LoadFile(const std::string& name, int32_t band)
{
    const platform::TFd fd(platform::OpenRegularFileForReading(name));
    if (fd.Get() < 0) return;
    const size_t itemsBefore = Items.size();
    std::vector<char> buffer(kApassReadBlock);
    size_t filled = 0;
    bool header = true, shortLayout = false, atEnd = false;
    while (!atEnd) {
        // The buffer is full here only when one unfinished line fills it. It must grow before the
        // read, since a request for zero bytes would return 0 and look like the end of the file.
        if (filled == buffer.size()) buffer.resize(buffer.size() * 2);
        const ssize_t n = ::read(fd.Get(), buffer.data() + filled, buffer.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Items.resize(itemsBefore);
            return;
        }
        // At the end the inner loop still runs once, to hand on a last line without a line break.
        atEnd = n == 0;
        filled += static_cast<size_t>(n);
        size_t from = 0;
        while (from < filled) {
            const char* start = buffer.data() + from;
            // Lines end at CR or LF; CR is looked for only before the next LF.
            const auto* lf = static_cast<const char*>(std::memchr(start, '\n', filled - from));
            // With CR LF endings the line stops at the CR, and the LF then yields an empty line,
            // which AddRow drops for having no columns.
            const auto* cr = static_cast<const char*>(
                std::memchr(start, '\r', lf != nullptr ? static_cast<size_t>(lf - start) : filled - from));
            const char* end = cr != nullptr ? cr : lf;
            // An unfinished line waits in the buffer for the next block.
            if (end == nullptr && !atEnd) break;
            if (end == nullptr) end = buffer.data() + filled;
            std::string_view line(start, static_cast<size_t>(end - start));
            from = static_cast<size_t>(end - buffer.data()) + 1;
            if (header) {
                // The byte order mark would shift the header by three characters, and the layout
                // test depends on a position in it.
                if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
                shortLayout = IsShortApassHeader(line);
                header = false;
            } else if (shortLayout) {
                AddShortRow(line, band);
            } else {
                AddLongRow(line, band);
            }
        }
        // After a last line without a break, the start lies one past the data, and the subtraction
        // below would wrap around.
        from = std::min(from, filled);
        std::memmove(buffer.data(), buffer.data() + from, filled - from);
        filled -= from;
    }
}

} // namespace ov
