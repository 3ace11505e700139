/*
 * Evaluates planet positions from a table of cosine terms kept in a scrambled file, and writes
 * such files. A load reads the bytes, unscrambles the values and indexes where each planet begins;
 * PlanetPosition starts that load itself if none was attempted, then sums the terms of one planet.
 * The table is a single process-wide object without a lock, so loading and resetting must not
 * overlap with evaluation on other threads. A failed load leaves it marked as loaded but empty,
 * which PlanetPosition reports by an exception.
 */
#include "atlas/PlanetSeries.h"

#include "base/options/ProgramFolders.h"
#include "base/options/TOVOptions.h"
#include "platform/FileServices.h"
#include "platform/FolderListing.h"
#include "platform/ReplacingFile.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace ov {

namespace {

struct TPlanetSeriesState
{
    TPlanetSeriesTable Table;
    std::string Folder;
};

// The state is built on first use, so it does not depend on the order in which other globals are
// initialized.
TPlanetSeriesState& SeriesState()
{
    static TPlanetSeriesState state;
    return state;
}

// The key of the scrambling: each value's bits are mixed with one of these
// words and a multiple of the golden-ratio constant by its position, then
// rotated by an amount that also follows the position.
constexpr std::array<uint64_t, 16> kSeriesKey = {
    0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull, 0xa54ff53a5f1d36f1ull,
    0x510e527fade682d1ull, 0x9b05688c2b3e6c1full, 0x1f83d9abfb41bd6bull, 0x5be0cd19137e2179ull,
    0xcbbb9d5dc1059ed8ull, 0x629a292a367cd507ull, 0x9159015a3070dd17ull, 0x152fecd8f70e5939ull,
    0x67332667ffc00b31ull, 0x8eb44a8768581511ull, 0xdb0c2e0d64f98fa7ull, 0x47b5481dbefa4fa4ull};

// The key words repeat every 16 positions, but the multiple of the constant does not: position 17
// takes word 1 and 17 times the constant. The product wraps modulo 2^64 as unsigned arithmetic
// defines.
uint64_t SeriesMask(size_t i)
{
    return kSeriesKey[i & 15] ^ (static_cast<uint64_t>(i) * 0x9e3779b97f4a7c15ull);
}

// Stays within 1 to 63, so the bits always move: position 62 gives 63 and position 63 gives 1
// again.
int SeriesRotation(size_t i)
{
    return static_cast<int>(i % 63) + 1;
}

int32_t RoundedSeriesMark(double v)
{
    return RoundClamped(v);
}

// Marks share the place of a term's phase B, so a term whose B rounds to 98 or 99 would be taken
// for a mark.
bool IsSeriesHeader(double b)
{
    return RoundedSeriesMark(b) == static_cast<int32_t>(kPlanetSeriesHeaderMark);
}

bool IsSeriesEnd(double b)
{
    return RoundedSeriesMark(b) == static_cast<int32_t>(kPlanetSeriesEndMark);
}

// The file's values, unscrambled; nothing when it cannot be read.
bool ReadSeriesFile(const std::string& folder, std::vector<double>& values)
{
    const std::string name = platform::FindFolderFile(folder, kPlanetSeriesFileName);
    if (name.empty()) return false;
    const platform::TFilePtr file = platform::OpenRegularFileStream(name);
    if (file == nullptr) return false;
    const int64_t size = platform::FileSizeByName(name);
    if (size < 0) return false;
    // Only whole values count, so 8005 bytes give 1000 values and the last 5 bytes are ignored.
    // The cap applies before the buffer is allocated.
    const size_t count = static_cast<size_t>(std::min<int64_t>(size / 8, kPlanetSeriesMaxValues));
    std::vector<unsigned char> bytes(count * 8);
    // A short read fails the whole load. An empty file passes with no values, and PlanetPosition
    // then raises "Data file not initialized".
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
    values.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint64_t bits = 0;
        // Starting from the highest byte assembles a little-endian value whatever the byte order
        // of the machine.
        for (int k = 7; k >= 0; --k)
            bits = bits << 8 | bytes[8 * i + static_cast<size_t>(k)];
        values[i] = std::bit_cast<double>(bits);
    }
    UnscramblePlanetValues(values);
    return true;
}

void FindPlanetStarts(TPlanetSeriesTable& table)
{
    // A planet whose start is never found (a table cut short) starts beyond
    // the values and so fails the header test.
    const size_t n = table.Values.size();
    table.PlanetStarts.fill(static_cast<int32_t>(n));
    table.PlanetStarts[0] = 0;
    int32_t next = 1;
    // Here j walks over the B values. An end triple at 30 to 32 has its B at 31, so the next
    // planet starts at 31 + 2 = 33.
    for (size_t j = 1; j < n && next < kPlanetSeriesPlanets; j += 3)
        if (IsSeriesEnd(table.Values[j]))
            table.PlanetStarts[static_cast<size_t>(next++)] = static_cast<int32_t>(j + 2);
}

} // namespace

const TPlanetSeriesTable& PlanetSeriesTable()
{
    return SeriesState().Table;
}

bool LoadPlanetSeries()
{
    TPlanetSeriesState& state = SeriesState();
    if (state.Table.Loaded) return true;
    state.Table.Loaded = true;
    // The folder given to ResetPlanetSeries comes first, then the program folder of the options,
    // then that of the executable.
    std::string folder = state.Folder;
    if (folder.empty()) folder = GlobalOptions.ProgramFolder;
    if (folder.empty()) folder = ExecutableFolder();
    // The values are read into a local vector and moved in only on success, so a failed read
    // leaves the table empty.
    std::vector<double> values;
    if (!ReadSeriesFile(folder, values)) return false;
    state.Table.Values = std::move(values);
    FindPlanetStarts(state.Table);
    return true;
}

void ResetPlanetSeries(const std::string& folder)
{
    SeriesState() = TPlanetSeriesState{TPlanetSeriesTable{}, folder};
}

TD3Vector PlanetPosition(int32_t index, double jd)
{
    if (!PlanetSeriesTable().Loaded) LoadPlanetSeries();
    if (index < 1 || index > kPlanetSeriesPlanets) throw EOrvetica("Wrong planet index");
    const TPlanetSeriesTable& table = PlanetSeriesTable();
    const std::vector<double>& v = table.Values;
    if (v.empty()) throw EOrvetica("Data file not initialized");
    const size_t start = static_cast<size_t>(table.PlanetStarts[static_cast<size_t>(index - 1)]);
    // The size test must come first: it keeps the header test inside the values when a start was
    // never found.
    if (start + 2 >= v.size() || !IsSeriesHeader(v[start + 1])) throw EOrvetica("Wrong planets format");

    // JD 2488070 lies 36525 days after J2000.0 and gives t = 0.1.
    const double t = (jd - 2451545.0) / 365250.0;
    double sums[3][6] = {};
    // The first triple was just checked to be a header, so both indices are set before a term is
    // added.
    size_t c = 0, p = 0;
    // A table without its end triple stops at the end of the values.
    for (size_t j = start; j + 2 < v.size() && !IsSeriesEnd(v[j + 1]); j += 3) {
        if (IsSeriesHeader(v[j + 1])) {
            // Headers out of range (a damaged table) are clamped onto the sums.
            c = static_cast<size_t>(std::clamp(RoundClamped(v[j]), 1, 3) - 1);
            p = static_cast<size_t>(std::clamp(RoundClamped(v[j + 2]), 0, 5));
        } else {
            sums[c][p] += v[j] * std::cos(v[j + 1] + v[j + 2] * t);
        }
    }
    double xyz[3];
    for (size_t k = 0; k < 3; ++k) {
        double s = 0.0;
        // Horner's scheme from power 5 down to 0; the decrement inside the test lets the unsigned
        // index reach 0 and stop. With sums of 2 at power 0 and 3 at power 1, t = 0.1 gives 3 *
        // 0.1 + 2 = 2.3.
        for (size_t q = 6; q-- > 0;)
            s = s * t + sums[k][q];
        xyz[k] = s;
    }
    return {xyz[0], xyz[1], xyz[2]};
}

bool WritePlanetSeriesFile(std::span<const double> values, const std::string& name)
{
    // Scrambling works in place, so it is done on a copy and the caller's values stay as they
    // were.
    std::vector<double> scrambled(values.begin(), values.end());
    ScramblePlanetValues(scrambled);
    std::string bytes(scrambled.size() * 8, '\0');
    for (size_t i = 0; i < scrambled.size(); ++i) {
        const uint64_t bits = std::bit_cast<uint64_t>(scrambled[i]);
        for (size_t k = 0; k < 8; ++k)
            bytes[8 * i + k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
    }
    platform::TReplacingFile out(name);
    // Commit is reached only after a successful open and write.
    return out.Open() && out.Write(bytes) && out.Commit(false);
}

void ScramblePlanetValues(std::span<double> values)
{
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::bit_cast<double>(
            std::rotl(std::bit_cast<uint64_t>(values[i]) ^ SeriesMask(i), SeriesRotation(i)));
}

// Undoes the two steps in reverse order, rotating back before removing the mask. Position i must
// count from the start of the file, as it did when scrambling.
void UnscramblePlanetValues(std::span<double> values)
{
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::bit_cast<double>(std::rotr(std::bit_cast<uint64_t>(values[i]), SeriesRotation(i)) ^
                                          SeriesMask(i));
}

} // namespace ov
