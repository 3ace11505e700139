#include "atlas/FixedColumns.h"
#include "atlas/MinorPlanetDesignations.h"
#include "atlas/ParallelLineReader.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TTextReader.h"
#include "base/ParallelFor.h"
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
#include <cstring>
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

template <size_t N>
[[gnu::always_inline]] inline void SetFieldFromColumns(std::array<char, N>& field, std::string_view line,
                                                       int32_t first)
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

// The packed epoch of columns 21 to 25: a century letter I to L (1800 to
// 2199), two digits of the year, a month 1-9 or A-C and a day 1-9 or A-V.
bool IsPackedEpoch(std::string_view line)
{
    const char century = FixedColumn(line, 21);
    const char month = FixedColumn(line, 24);
    const char day = FixedColumn(line, 25);
    return century >= 'I' && century <= 'L' && IsAsciiDigit(FixedColumn(line, 22)) &&
           IsAsciiDigit(FixedColumn(line, 23)) &&
           ((month >= '1' && month <= '9') || (month >= 'A' && month <= 'C')) &&
           ((day >= '1' && day <= '9') || (day >= 'A' && day <= 'V'));
}

// A magnitude field as the orbit files write it, Width columns with the
// point at Point of them and a digit on each side ("10.38", " 5.5"), a
// "-" before the digits where Signed; its value in units of its last
// decimal. A blank field reads as Blank.
bool ReadMagnitudeField(std::string_view line, int32_t first, int32_t width, int32_t point, bool isSigned,
                        int32_t blank, int32_t& value)
{
    bool allBlank = true;
    for (int32_t i = 0; i < width; ++i)
        allBlank = allBlank && FixedColumn(line, first + i) == ' ';
    if (allBlank) {
        value = blank;
        return true;
    }
    if (FixedColumn(line, first + point) != '.' || !IsAsciiDigit(FixedColumn(line, first + point - 1)) ||
        !IsAsciiDigit(FixedColumn(line, first + point + 1)))
        return false;
    int32_t v = 0;
    bool negative = false;
    bool digits = false;
    for (int32_t i = 0; i < width; ++i) {
        const char c = FixedColumn(line, first + i);
        if (i == point) continue;
        if (IsAsciiDigit(c)) {
            v = v * 10 + (c - '0');
            digits = true;
        } else if (i < point - 1 && !digits && !negative && (c == ' ' || (isSigned && c == '-'))) {
            negative = c == '-';
        } else {
            return false;
        }
    }
    value = negative ? -v : v;
    return true;
}

// H or G of an MPCORB line at P (5 columns inside the line): "dd.dd" with
// a blank or, where Signed, a "-" for the first digit, or all blank (0); in
// hundredths. Read straight from the bytes: every line of the file has them.
[[gnu::always_inline]] inline bool ReadMpcOrbMagnitude(const char* p, bool isSigned, int32_t& value)
{
    const auto digit = [](char c) { return static_cast<unsigned>(c - '0'); };
    const unsigned d1 = digit(p[1]), d3 = digit(p[3]), d4 = digit(p[4]);
    if (p[2] == '.' && d1 <= 9 && d3 <= 9 && d4 <= 9) {
        const auto v = static_cast<int32_t>(d1 * 100 + d3 * 10 + d4);
        const unsigned d0 = digit(p[0]);
        if (d0 <= 9) {
            value = static_cast<int32_t>(d0 * 1000) + v;
            return true;
        }
        if (p[0] != ' ' && !(isSigned && p[0] == '-')) return false;
        value = p[0] == '-' ? -v : v;
        return true;
    }
    value = 0;
    return p[0] == ' ' && p[1] == ' ' && p[2] == ' ' && p[3] == ' ' && p[4] == ' ';
}

// An orbit line cut or garbled where its dots should be: two of the three
// and the length of an orbit line (header lines are short or dotless).
[[gnu::noinline]] bool IsGarbledOrbitLine(std::string_view line, std::initializer_list<int32_t> dotColumns,
                                          size_t length)
{
    int32_t dots = 0;
    for (const int32_t column : dotColumns)
        dots += FixedColumn(line, column) == '.' ? 1 : 0;
    return dots == 2 && line.size() >= length;
}

// Angles of the elements in units of 1e-5 degree (1e-4 for a comet's):
// 0 to 360 degrees, an inclination to 180.
bool AreOrbitAngles(int32_t perihelion, int32_t node, int32_t inclination, int32_t unitsPerDegree)
{
    return perihelion <= 360 * unitsPerDegree && node <= 360 * unitsPerDegree &&
           inclination <= 180 * unitsPerDegree;
}

// Perihelion distances and axes below 0.001 AU lie deep inside the Sun (a
// fifth of its radius): no catalogued body comes so close, every sungrazer
// passes well outside, and such an orbit would show a body brighter than the
// Sun. The same distance in the units of the files' fields: 1e-7 AU for an
// MPCORB axis, 1e-6 AU for a comet's q.
constexpr double kLeastSolarDistance = 0.001;
constexpr double kLeastMpcOrbAxis = 10000.0;
constexpr double kLeastCometPerihelion = 1000.0;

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
    if (!cache.Valid || std::memcmp(packed.data(), cache.Packed.data(), 4) != 0 ||
        packed[4] != cache.Packed[4]) {
        std::copy(packed.begin(), packed.end(), cache.Packed.begin());
        cache.Epoch = ParsePackedDate(packed);
        cache.Valid = true;
    }
    return cache.Epoch;
}

// The length of an MPCORB orbit line up to its semi-major axis.
constexpr size_t kMpcOrbAxisEnd = 103;
// e below 1 in units of 1e-7: an asteroid's orbit is an ellipse.
constexpr int32_t kEccentricityOne = 10000000;
// H up to 40.00: fainter than any asteroid the files list.
constexpr int32_t kMpcOrbHighestH = 4000;

// The checks of an orbit line whose elements were read whole (so that it
// reaches column 103): each element's point where the file writes it, the
// elements within their ranges, H and G of their shape (H and G in
// hundredths). Kept out of the line's reading, whose code stays as small as
// the compiler needs to keep its steps inline.
[[gnu::noinline]] bool AreMpcOrbElementsSound(std::string_view line, int32_t meanAnomaly, int32_t perihelion,
                                              int32_t node, int32_t inclination, int32_t eccentricity,
                                              double axis, int32_t& h, int32_t& g)
{
    const char* const c = line.data();
    return c[62] == '.' && c[71] == '.' && c[95] == '.' && meanAnomaly <= 36000000 &&
           AreOrbitAngles(perihelion, node, inclination, 100000) && eccentricity < kEccentricityOne &&
           axis >= kLeastMpcOrbAxis && ReadMpcOrbMagnitude(c + 8, false, h) && h <= kMpcOrbHighestH &&
           ReadMpcOrbMagnitude(c + 14, true, g);
}

// Inlined in the loop of the one-thread load, where the compiler keeps the
// line's fields in registers across its steps.
[[gnu::always_inline]] inline TOrbitLineKind ParseMpcOrbLine(std::string_view line, TMPItem& item,
                                                             TPackedEpochCache& epochs)
{
    if (FixedColumn(line, 30) != '.' || FixedColumn(line, 41) != '.' || FixedColumn(line, 52) != '.')
        return IsGarbledOrbitLine(line, {30, 41, 52}, kMpcOrbAxisEnd) ? TOrbitLineKind::Malformed
                                                                      : TOrbitLineKind::None;
    // Mean anomaly, perihelion, node, inclination, eccentricity, axis, each
    // with its point where the file writes it, within its range.
    int32_t meanAnomaly = 0, perihelion = 0, node = 0, inclination = 0, eccentricity = 0;
    double axis = 0.0;
    if (!IsPackedEpoch(line) || !ReadPointedFixedInt<9, 3>(line, 27, meanAnomaly) ||
        !ReadPointedFixedInt<9, 3>(line, 38, perihelion) || !ReadPointedFixedInt<9, 3>(line, 49, node) ||
        !ReadPointedFixedInt<9, 3>(line, 60, inclination) ||
        !ReadPointedFixedInt<9, 1>(line, 71, eccentricity) || !ReadPointedFixedNumber<11, 3>(line, 93, axis))
        return TOrbitLineKind::Malformed;
    int32_t h = 0, g = 0;
    if (!AreMpcOrbElementsSound(line, meanAnomaly, perihelion, node, inclination, eccentricity, axis, h, g))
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

    if (h == 0) h = 2000;
    g = std::max(g, 0);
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

// ParseMpcOrbLine for the slices of the threads, called rather than inlined
// in the loop over a slice, which runs faster so.
[[gnu::noinline]] TOrbitLineKind ParseMpcOrbSliceLine(std::string_view line, TMPItem& item,
                                                      TPackedEpochCache& epochs)
{
    return ParseMpcOrbLine(line, item, epochs);
}

// A comet line reaches past its slope field (the name follows it).
constexpr size_t kCometSlopeEnd = 101;
// Comet magnitudes in tenths: H from -9.9 to 30.0, the slope k to 40.0.
constexpr int32_t kCometHighestH = 300;
constexpr int32_t kCometHighestSlope = 400;

TOrbitLineKind ParseCometLine(std::string_view line, TMPItem& item)
{
    if (FixedColumn(line, 25) != '.' || FixedColumn(line, 33) != '.' || FixedColumn(line, 43) != '.')
        return IsGarbledOrbitLine(line, {25, 33, 43}, kCometSlopeEnd) ? TOrbitLineKind::Malformed
                                                                      : TOrbitLineKind::None;
    // Perihelion year, month and day, q, e, perihelion, node, inclination;
    // H and the slope whole, within their ranges, and q outside the Sun.
    int32_t h = 0, k = 0;
    if (!AreWholeFixedNumbers(line,
                              {{15, 4}, {20, 2}, {23, 7}, {31, 9}, {42, 8}, {52, 8}, {62, 8}, {72, 8}}) ||
        line.size() < kCometSlopeEnd || !ReadMagnitudeField(line, 92, 4, 2, true, 0, h) ||
        h > kCometHighestH || !ReadMagnitudeField(line, 97, 4, 2, false, 0, k) || k > kCometHighestSlope ||
        (FixedColumn(line, 101) != ' ' && !IsAsciiDigit(FixedColumn(line, 101))) ||
        !(ParseFixedNumber(line, 31, 9) >= kLeastCometPerihelion) ||
        !AreOrbitAngles(ParseFixedInt(line, 52, 8), ParseFixedInt(line, 62, 8), ParseFixedInt(line, 72, 8),
                        10000))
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

// The orbits of a slice of MPCORB.DAT and the lines skipped in it. Threads
// fill neighbouring slices at once: each sits alone with two cache lines.
struct alignas(128) TMpcOrbSlice
{
    std::vector<TMPItem> Items;
    int32_t Skipped = 0;
};

// Room for the orbits of MPCORB.DAT File and the comets beside it at once,
// guessed from the files' sizes.
int32_t MpcOrbCapacity(const std::string& file)
{
    const size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    const double guess =
        static_cast<double>(TMinorPlanets::OrbitFilesSize(folder)) / kMpcOrbBytesPerLine * 1.1;
    return std::clamp(RoundClamped(guess), kMpcOrbMinCapacity, kMpcOrbMaxCapacity);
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
    // q outside the Sun and magnitudes within a comet's ranges, as in the
    // comet files.
    if (!(v[4] >= kLeastSolarDistance && v[10] >= -9.9 && v[10] <= kCometHighestH / 10.0 && v[11] >= 0.0 &&
          v[11] <= kCometHighestSlope / 10.0))
        return false;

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

void TMinorPlanets::Append(const std::vector<TMPItem>& items, int32_t step)
{
    const auto n = static_cast<int32_t>(items.size());
    Reserve(Count + n, step);
    Entries.resize(static_cast<size_t>(Count));
    Entries.insert(Entries.end(), items.begin(), items.end());
    Count += n;
}

bool TMinorPlanets::LoadMpcOrb(const std::string& file)
{
    return LoadMpcOrb(file, TParallelLineReader(), ThreadCount());
}

bool TMinorPlanets::LoadMpcOrb(const std::string& file, const TParallelLineReader& reader, int32_t threads)
{
    if (threads <= 1) {
        // On one thread each orbit goes straight into the table, without the
        // slices' copy.
        TTextReader lines;
        if (!lines.Open(file)) return false;
        Reserve(MpcOrbCapacity(file), 0);
        std::string_view line;
        TMPItem item;
        TPackedEpochCache epochs;
        while (lines.NextLine(line)) {
            const TOrbitLineKind kind = ParseMpcOrbLine(line, item, epochs);
            if (kind == TOrbitLineKind::Malformed) ++SkippedLines;
            if (kind == TOrbitLineKind::Orbit) Add(item, kMpcOrbMinCapacity);
        }
        return true;
    }
    std::vector<TMpcOrbSlice> slices(static_cast<size_t>(reader.SlotCount()));
    const auto parse = [&slices](int32_t slot, std::string_view lines) {
        TMpcOrbSlice& slice = slices[static_cast<size_t>(slot)];
        slice.Items.clear();
        slice.Skipped = 0;
        TMPItem item;
        TPackedEpochCache epochs;
        return ForEachTextLine(lines, [&](std::string_view line) {
            const TOrbitLineKind kind = ParseMpcOrbSliceLine(line, item, epochs);
            if (kind == TOrbitLineKind::Malformed) ++slice.Skipped;
            if (kind == TOrbitLineKind::Orbit) slice.Items.push_back(item);
        });
    };
    bool reserved = false;
    const auto take = [&](int32_t slot) {
        if (!reserved) Reserve(MpcOrbCapacity(file), 0);
        reserved = true;
        const TMpcOrbSlice& slice = slices[static_cast<size_t>(slot)];
        Append(slice.Items, kMpcOrbMinCapacity);
        SkippedLines += slice.Skipped;
    };
    return reader.Read(file, threads, parse, take);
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
        // Only quoted lines are orbits; the others are the user's notes.
        if (ParseUserCometLine(line, item))
            Add(item, kCometGrowth);
        else if (!line.empty() && line[0] == '"')
            ++SkippedLines;
    }
    return true;
}

} // namespace ov
