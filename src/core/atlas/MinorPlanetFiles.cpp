#include "atlas/FixedColumns.h"
#include "atlas/MinorPlanetDesignations.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TTextReader.h"
#include "base/TextParsers.h"
#include "base/geometry/AngleUnits.h"
#include "platform/SystemMemory.h"
#include "platform/TextFileUTF8.h"
#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace ov {

namespace {

constexpr int32_t kMpcOrbMinCapacity = 300000;
constexpr int32_t kMpcOrbMaxCapacity = 3000000;
constexpr int32_t kCometMinCapacity = 10000;
constexpr int32_t kCometGrowth = 100000;
// The length of an MPCORB line with its line end, to guess the entries of a
// file from its size.
constexpr double kMpcOrbBytesPerLine = 203.0;

void SetInclination(TMPItem& item, double degrees)
{
    item.SinI = static_cast<float>(std::sin(degrees * kRadPerDeg));
    item.CosI = static_cast<float>(std::cos(degrees * kRadPerDeg));
}

// Copies up to N characters of Text from Start (0-based) into Field,
// blank-padded.
template <size_t N> void SetField(std::array<char, N>& field, std::string_view text, size_t start = 0)
{
    field.fill(' ');
    for (size_t i = 0; i < N && start + i < text.size(); ++i)
        field[i] = text[start + i];
}

template <size_t N> void SetFieldFromColumns(std::array<char, N>& field, std::string_view line, int32_t first)
{
    for (size_t i = 0; i < N; ++i)
        field[i] = FixedColumn(line, first + static_cast<int32_t>(i));
}

// The number in the readable designation "(123456)" that ends at column
// 174: its digits up to ")", wherever the parenthesis opens.
void SetNumberFromReadable(std::array<char, 8>& designation, std::string_view line)
{
    int32_t column = 168;
    while (column > 160 && IsAsciiDigit(FixedColumn(line, column - 1)))
        --column;
    designation.fill(' ');
    for (size_t i = 0; i < 7 && IsAsciiDigit(FixedColumn(line, column)); ++i, ++column)
        designation[i] = FixedColumn(line, column);
}

// What a line of an orbit file is: no orbit (a header), an orbit, or an
// orbit line whose elements cannot be read whole.
enum class TOrbitLineKind
{
    None,
    Orbit,
    Malformed
};

struct TFixedField
{
    int32_t First, Width;
};

bool AreWholeFixedNumbers(std::string_view line, std::initializer_list<TFixedField> fields)
{
    return std::all_of(fields.begin(), fields.end(),
                       [line](const TFixedField& f) { return IsWholeFixedNumber(line, f.First, f.Width); });
}

// The packed epoch of columns 21 to 25: packed digits 0-9 and A-Z only.
bool IsPackedEpoch(std::string_view line)
{
    for (int32_t column = 21; column <= 25; ++column) {
        const char c = FixedColumn(line, column);
        if (!IsAsciiDigit(c) && (c < 'A' || c > 'Z')) return false;
    }
    return true;
}

// The epoch of the last line: the lines of a file share a few epochs, each
// read once.
struct TPackedEpochCache
{
    std::array<char, 5> Packed{};
    double Epoch = 0.0;
    bool Valid = false;
};

double CachedPackedEpoch(std::string_view line, TPackedEpochCache& cache)
{
    // IsPackedEpoch has seen columns 21 to 25 inside the line.
    const std::string_view packed = line.substr(20, 5);
    if (!cache.Valid || !std::equal(packed.begin(), packed.end(), cache.Packed.begin())) {
        std::copy(packed.begin(), packed.end(), cache.Packed.begin());
        cache.Epoch = ParsePackedDate(packed);
        cache.Valid = true;
    }
    return cache.Epoch;
}

TOrbitLineKind ParseMpcOrbLine(std::string_view line, TMPItem& item, TPackedEpochCache& epochs)
{
    if (FixedColumn(line, 30) != '.' || FixedColumn(line, 41) != '.' || FixedColumn(line, 52) != '.')
        return TOrbitLineKind::None;
    // Mean anomaly, perihelion, node, inclination, eccentricity, axis.
    int32_t meanAnomaly = 0, perihelion = 0, node = 0, inclination = 0, eccentricity = 0;
    double axis = 0.0;
    if (!IsPackedEpoch(line) || !ReadPointedFixedInt<9, 3>(line, 27, meanAnomaly) ||
        !ReadPointedFixedInt<9, 3>(line, 38, perihelion) || !ReadPointedFixedInt<9, 3>(line, 49, node) ||
        !ReadPointedFixedInt<9, 3>(line, 60, inclination) ||
        !ReadPointedFixedInt<9, 1>(line, 71, eccentricity) || !ReadPointedFixedNumber<11, 3>(line, 93, axis))
        return TOrbitLineKind::Malformed;
    item = TMPItem();
    const char first = FixedColumn(line, 1);
    if (FixedColumn(line, 174) == ')' || first <= '9') {
        if (first == '0') {
            SetFieldFromColumns(item.Designation, line, 2);
            item.Designation[6] = ' ';
        } else if (first > '9') {
            SetNumberFromReadable(item.Designation, line);
        } else {
            SetFieldFromColumns(item.Designation, line, 1);
            item.Designation[6] = ' ';
        }
    } else {
        SetFieldFromColumns(item.Designation, line, 1);
    }
    item.Designation[7] = ' ';
    item.Name.fill(' ');
    constexpr size_t kNameColumns = 18, kNameStart = 175;
    if (line.size() >= kNameStart + kNameColumns) {
        std::copy_n(line.begin() + kNameStart, kNameColumns, item.Name.begin());
    } else {
        for (int32_t i = 0; i < 18; ++i)
            item.Name[static_cast<size_t>(i)] = FixedColumn(line, 176 + i);
    }

    int32_t h = ParsePointedFixedInt<5, 2>(line, 9);
    if (h == 0) h = 2000;
    const int32_t g = std::max(ParsePointedFixedInt<5, 2>(line, 15), 0);
    item.MagParams = static_cast<uint32_t>(h) + (static_cast<uint32_t>(g) << 16) + 16384u;
    item.Epoch = CachedPackedEpoch(line, epochs);
    item.MeanAnomaly = meanAnomaly;
    item.Perihelion = perihelion;
    item.Node = node;
    SetInclination(item, inclination * 1e-5);
    item.Eccentricity = eccentricity;
    item.Axis = axis;
    return TOrbitLineKind::Orbit;
}

TOrbitLineKind ParseCometLine(std::string_view line, TMPItem& item)
{
    if (FixedColumn(line, 25) != '.' || FixedColumn(line, 33) != '.' || FixedColumn(line, 43) != '.')
        return TOrbitLineKind::None;
    // Perihelion year, month and day, q, e, perihelion, node, inclination.
    if (!AreWholeFixedNumbers(line, {{15, 4}, {20, 2}, {23, 7}, {31, 9}, {42, 8}, {52, 8}, {62, 8}, {72, 8}}))
        return TOrbitLineKind::Malformed;
    item = TMPItem();
    const bool provisional = FixedColumn(line, 1) == ' ';
    int32_t start = 1;
    if (provisional)
        while (start < 14 && FixedColumn(line, start) == ' ')
            ++start;
    else
        while (start < 14 && FixedColumn(line, start) == '0')
            ++start;
    SetFieldFromColumns(item.Designation, line, start);

    int32_t nameStart;
    bool parenthesised = false;
    if (provisional) {
        nameStart = 110;
        for (int32_t c = 110; c <= 119; ++c)
            if (FixedColumn(line, c) == ' ') {
                nameStart = c + 1;
                break;
            }
        parenthesised = FixedColumn(line, nameStart) == '(';
        if (parenthesised) ++nameStart;
    } else {
        nameStart = 103;
        for (int32_t c = 103; c <= 112; ++c)
            if (FixedColumn(line, c) == '/') {
                nameStart = c + 1;
                break;
            }
    }
    SetFieldFromColumns(item.Name, line, nameStart);
    if (parenthesised) {
        const auto close = std::find(item.Name.begin(), item.Name.end(), ')');
        if (close != item.Name.end()) *close = ' ';
    }

    item.Epoch = JulianDate(ParseFixedInt(line, 15, 4), ParseFixedInt(line, 20, 2),
                            ParseFixedInt(line, 23, 7) / 10000.0);
    item.MeanAnomaly = TMPItem::kCometMark;
    item.Axis = ParseFixedNumber(line, 31, 9) * 10.0;
    item.Eccentricity = ParseFixedInt(line, 42, 8) * 10;
    item.Perihelion = ParseFixedInt(line, 52, 8) * 10;
    item.Node = ParseFixedInt(line, 62, 8) * 10;
    SetInclination(item, ParseFixedInt(line, 72, 8) * 1e-4);
    item.MagParams = (static_cast<uint32_t>(ParseFixedInt(line, 97, 5)) << 16) +
                     static_cast<uint32_t>(ParseFixedSignedInt(line, 92, 4) * 10 + 16384);
    return TOrbitLineKind::Orbit;
}

// A line of UserComets.txt: "Name (designation)" or "text", then day, month,
// year, -, q, e, i, omega, node, equinox, H and slope.
bool ParseUserCometLine(std::string_view line, TMPItem& item)
{
    if (line.empty() || line[0] != '"') return false;
    const size_t close = line.find('"', 1);
    // The quoted text has at least 10 characters.
    if (close == std::string_view::npos || close < 11) return false;
    const std::string_view quoted = line.substr(1, close - 1);
    std::string_view name = quoted, designation = quoted;
    const size_t paren = quoted.find('(');
    if (paren != std::string_view::npos) {
        name = quoted.substr(0, paren);
        designation = quoted.substr(paren + 1);
    }
    std::array<double, 12> v{};
    ParseNumbers(line.substr(close + 1), v, false, false);
    if (v[9] != 2000.0) return false;

    item = TMPItem();
    item.Name.fill(' ');
    size_t n = 0;
    for (size_t pos = 0; pos < name.size() && n < item.Name.size();)
        item.Name[n++] = static_cast<char>(Utf8Next(name, pos) & 0xFF);
    SetField(item.Designation, PackProvisionalDesignation(designation));
    item.Epoch = JulianDate(RoundClamped(v[2]), RoundClamped(v[1]), v[0]);
    item.MeanAnomaly = TMPItem::kCometMark;
    item.Axis = RoundClamped(v[4] * 1e7);
    item.Eccentricity = RoundClamped(v[5] * 1e7);
    SetInclination(item, v[6]);
    item.Perihelion = RoundClamped(v[7] * 1e5);
    item.Node = RoundClamped(v[8] * 1e5);
    item.MagParams = (static_cast<uint32_t>(RoundClamped(v[11] * 100.0)) << 16) +
                     static_cast<uint32_t>(RoundClamped(v[10] * 100.0) + 16384);
    return true;
}

} // namespace

void TMinorPlanets::Reserve(int32_t needed, int32_t step)
{
    // Room only: an entry is made when an orbit is read, so a large guess
    // costs no memory that is not used.
    const int64_t capacity = static_cast<int64_t>(Entries.capacity());
    if (capacity >= needed) return;
    Entries.reserve(static_cast<size_t>(std::max<int64_t>(needed, capacity + step)));
    platform::AdviseHugePages(Entries.data(), Entries.capacity() * sizeof(TMPItem));
}

void TMinorPlanets::Add(const TMPItem& item, int32_t step)
{
    Reserve(Count + 1, step);
    Entries.resize(static_cast<size_t>(Count));
    Entries.push_back(item);
    ++Count;
}

bool TMinorPlanets::LoadMpcOrb(const std::string& file)
{
    TTextReader reader;
    if (!reader.Open(file)) return false;
    const size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    const double guess = static_cast<double>(OrbitFilesSize(folder)) / kMpcOrbBytesPerLine * 1.1;
    Reserve(std::clamp(RoundClamped(guess), kMpcOrbMinCapacity, kMpcOrbMaxCapacity), 0);
    std::string_view line;
    TMPItem item;
    TPackedEpochCache epochs;
    while (reader.NextLine(line)) {
        const TOrbitLineKind kind = ParseMpcOrbLine(line, item, epochs);
        if (kind == TOrbitLineKind::Malformed) ++SkippedLines;
        if (kind == TOrbitLineKind::Orbit) Add(item, kMpcOrbMinCapacity);
    }
    return true;
}

bool TMinorPlanets::LoadComets(const std::string& file)
{
    TTextReader reader;
    if (!reader.Open(file)) return false;
    Reserve(kCometMinCapacity, 0);
    std::string_view line;
    TMPItem item;
    while (reader.NextLine(line)) {
        const TOrbitLineKind kind = ParseCometLine(line, item);
        if (kind == TOrbitLineKind::Malformed) ++SkippedLines;
        if (kind == TOrbitLineKind::Orbit) Add(item, kCometGrowth);
    }
    return true;
}

bool TMinorPlanets::LoadUserComets(const std::string& file)
{
    const auto lines = platform::LoadStringListUTF8(file);
    if (!lines) return false;
    Reserve(kCometMinCapacity, 0);
    TMPItem item;
    for (const std::string& line : *lines) {
        if (!ParseUserCometLine(line, item)) continue;
        Add(item, kCometGrowth);
    }
    return true;
}

} // namespace ov
