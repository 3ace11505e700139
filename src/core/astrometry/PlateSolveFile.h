#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ov {

// The plate-solving star file "platesolve9.dat": the brightest stars of the
// whole sky, read whole into memory once per run and queried field by field
// by the star-field search.
//
// The file is a sequence of little-endian 32-bit words:
//
//   bits 25-31  code: 0..124 a star of magnitude code x 0.1 + 4.5,
//               125 end mark, 126 running RA set, 127 zone start
//   bits  0-9   star: RA increment, added to the running RA
//   bits 10-24  star: declination above the southern edge of its band
//   bits  0-22  codes 126 and 127: the new running RA
//
// RA is counted in units of 360/8,192,000 degree, declination in units of
// 1/32,000 degree. The sky is cut into 129,600 zones of half a degree of RA
// by one degree of declination, zone = Trunc(RA x 2) + 720 (band + 90), held
// in zone order, each opened by a code-127 word (one per zone even when it
// is empty); within a zone the stars follow in increasing RA. The last word
// has code 125. Files of this program also end every declination band with
// a code-125 word, so that no walk runs into the next band.

inline constexpr const char* kPlateSolveFileName = "platesolve9.dat";

inline constexpr int32_t kPlateSolveZones = 129600;
inline constexpr int32_t kPlateSolveZonesPerBand = 720;
inline constexpr int32_t kPlateSolveRAUnits = 8192000;
inline constexpr int32_t kPlateSolveDecUnits = 32000;
inline constexpr uint32_t kPlateSolveEndCode = 125;
inline constexpr uint32_t kPlateSolveRACode = 126;
inline constexpr uint32_t kPlateSolveZoneCode = 127;
// The largest RA increment a star word holds.
inline constexpr uint32_t kPlateSolveMaxIncrement = 1023;
// The largest magnitude code of a star.
inline constexpr uint32_t kPlateSolveMaxMagCode = 124;
// The most stars one query holds.
inline constexpr int32_t kPlateSolveMaxStars = 20001;

// clamp(13.3 - log2(Width x Height), 8, 19), sizes in degrees: 13.3 for one
// square degree, two magnitudes fainter for each quartering of the area.
double PlateSolveLimitMagnitude(double width, double height);
// The southern edge of Dec's 1-degree band: Trunc(clamp(Dec, -89.9999,
// 89.9999) + 90) - 90, -90..89.
int32_t PlateSolveDecZone(double dec);
// The zone of (RA, Dec) in degrees, RA clamped to 0..359.99.
int32_t PlateSolveZoneNumber(double ra, double dec);
// How many more catalogue stars a field wide in RA needs: 1 when Width /
// CosD <= 60, 3 from 180 on, linear in between.
double PlateSolveFieldFactor(double width, double cosD);

// A range of RA in degrees, From <= To.
struct TRARange
{
    double From = 0.0;
    double To = 0.0;
};

// The RA ranges a field of Width degrees about RA covers: the whole circle
// when Width / CosD exceeds 179.9 or near a pole, else RA -+ Width / CosD / 2
// split in two where it crosses 0 or 360. Returns the number of ranges (1
// or 2).
int32_t PlateSolveRaRanges(double ra, double width, double cosD, bool nearPole,
                           std::array<TRARange, 2>& ranges);

// The whole star file with its zone index; one shared instance per process
// (SharedPlateSolveFile). Written only by Load, before any query runs;
// read-only afterwards, so any number of threads query it at once.
class TPlateSolveFile
{
public:
    // Set while loading, and left set when the file is missing or loading
    // failed: such a file never loads again and gives no stars.
    bool Unavailable = false;
    int32_t Count = 0;
    std::vector<uint32_t> Words;
    // The word position of each zone's code-127 word.
    std::vector<int32_t> ZoneIndex;

    TPlateSolveFile();

    // Reads Folder + "platesolve9.dat" (the file name found without regard
    // to case; an empty Folder is the program's own folder). Nothing while
    // Unavailable is set or once a file is loaded. A missing file leaves
    // Unavailable set without a message; a broken one raises the index error
    // or "Plate solve file unreadable", Unavailable staying set.
    void Load(const std::string& folder);
    // Takes Words (the whole file) and builds the index; raises the errors
    // of BuildIndex.
    void LoadWords(std::vector<uint32_t> words);
    // Records the position of each code-127 word. Raises "Plate solve index
    // too high" for a 129,601st, "Plate solve index count" for fewer than
    // 129,600 and "Plate solve end of file" when the last word's code is not
    // 125.
    void BuildIndex();
    bool IsLoaded() const { return Count > 0 && !Unavailable; }
    // The word position where the zone of (RA, Dec) begins, RA clamped to
    // 0..359.99. Raises "Plate solve catalog index error" for a zone outside
    // 0..129,599 or a file without index.
    int32_t ZoneStart(double ra, double dec) const;
    // Where the walk through Band must stop: the first zone word of the next
    // band, or the end of the file after the last band.
    int32_t BandEnd(int32_t band) const;
};

// The process-wide file: created and loaded from the program's folder on
// first use (the calling thread loads it; callers use it from the GUI
// thread before starting workers). Load errors pass out of the first call;
// the file then stays unavailable.
TPlateSolveFile& SharedPlateSolveFile();
// Drops the shared file; the next SharedPlateSolveFile loads it again, from
// Folder (empty: the program's folder). For tests and for a changed folder;
// no query may be running.
void ResetSharedPlateSolveFile(const std::string& folder);

// One query of the star file; one per thread, never shared. Holds its
// result stars in place, so a query allocates nothing.
class TPlateSolveQueryNew
{
public:
    struct TResultStar
    {
        // RA in RA units.
        uint32_t RA;
        // Bits 0-22 the declination in 1/32,000 degree above -90, bits 24-30
        // the magnitude code.
        uint32_t Packed;
    };

    int32_t Len = 0;
    std::array<TResultStar, kPlateSolveMaxStars> Stars{};

    explicit TPlateSolveQueryNew(const TPlateSolveFile& file) : file_(file) {}

    // The stars of the field of Width x Height degrees centred on (RA, Dec),
    // brightest first, down to PlateSolveLimitMagnitude of the field, cut to
    // Round(N x the field factor). Nothing from a file that is not loaded.
    void Query(int32_t n, double ra, double dec, double width, double height);
    // RA and Dec in degrees and the magnitude of result star Index; false
    // outside 0 .. Len - 1.
    bool GetStar(int32_t index, double& ra, double& dec, double& mag) const;
    // Appends the stars of Band with RA units within RAMin..RAMax (degrees),
    // declinations within DecMin..DecMax and magnitudes up to MagLimit.
    void ScanZone(int32_t band, double raMin, double raMax, double decMin, double decMax, double magLimit);

private:
    void SortByPacked();

    const TPlateSolveFile& file_;
};

// A star of the catalogue a plate-solving file is written from.
struct TCatalogStar
{
    double RA = 0.0; // degrees
    double Dec = 0.0;
    double Mag = 0.0;
};

// The words of a plate-solving file holding Stars (in any order). RA is
// taken modulo 360, Dec clamped to -90..90, magnitudes below 4.5 take code
// 0 and those beyond 16.9 code 124. A code-126 word precedes every star
// whose RA increment would exceed 1023 units; every band ends with a
// code-125 word.
std::vector<uint32_t> PlateSolveFileWords(std::span<const TCatalogStar> stars);
// Writes those words to FileName (through a temporary file that then
// replaces it); false when the file cannot be written.
bool WritePlateSolveFile(std::span<const TCatalogStar> stars, const std::string& fileName);

} // namespace ov
