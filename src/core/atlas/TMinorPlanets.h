#pragma once

#include "base/geometry/TD3Vector.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class TParallelLineReader;

// One osculating orbit of an asteroid or a comet, angles referred to the
// ecliptic and equinox of J2000.0.
struct TMPItem
{
    // The epoch of the elements (asteroid) or the time of perihelion (comet).
    double Epoch = 0.0;
    // Semi-major axis (asteroid) or perihelion distance (comet), AU x 1e7.
    double Axis = 0.0;
    float SinI = 0.0f;
    float CosI = 0.0f;
    // Low 16 bits H x 100 + 16384 (a comet's g), high 16 bits unsigned
    // G x 100 (a comet's k).
    uint32_t MagParams = 0;
    // Mean anomaly at the epoch, degrees x 1e5; kCometMark for a comet.
    int32_t MeanAnomaly = 0;
    int32_t Eccentricity = 0; // x 1e7
    int32_t Perihelion = 0;   // argument of perihelion, degrees x 1e5
    int32_t Node = 0;         // longitude of the ascending node, degrees x 1e5
    // The position of the last computation: degrees x 1e6, magnitude x 10.
    int32_t RA = 0;
    int32_t Dec = 0;
    int16_t Mag = 0;
    // Bit 0: marked in the atlas.
    uint16_t Flags = 0;
    std::array<char, 8> Designation{};
    std::array<char, 24> Name{};

    static constexpr int32_t kCometMark = -1;
    bool IsComet() const { return MeanAnomaly == kCometMark; }
    // The fields as they are stored, blanks included.
    std::string_view DesignationField() const { return {Designation.data(), Designation.size()}; }
    std::string_view NameField() const { return {Name.data(), Name.size()}; }
};

// A computed position: degrees x 1e6 and magnitude x 10.
struct TMPPosition
{
    int32_t RA = 0;
    int32_t Dec = 0;
    int32_t Mag = 0;
};

// The orbits of the asteroids and comets of the orbit folder and their
// positions for one date. One instance lives for the whole run
// (GlobalMinorPlanets); loading, the date and the single positions belong to
// the GUI thread, CalculateAll spreads the table over worker threads.
//
//   planets.LoadFromFolder(GlobalOptions.Atlas.MPCOrbDir);
//   planets.SetDate(jd);
//   planets.CalculateAll();
//   const int32_t i = planets.FindByName("Eros", false);
class TMinorPlanets
{
public:
    static constexpr char kMpcOrbFileName[] = "MPCORB.DAT";
    static constexpr char kFallbackCometFileName[] = "COMET.DAT";
    static constexpr char kUserCometsFileName[] = "UserComets.txt";
    static constexpr double kNoDate = -1e12;

    int32_t Count = 0;
    // The universal date of the positions and its dynamical date.
    double Date = kNoDate;
    double DynamicalDate = kNoDate;
    // The Earth's heliocentric ecliptic J2000 position at the dynamical date
    // and its length.
    TD3Vector Earth;
    double EarthSunDistance = 1.0;
    // The site vector at the date (zero when geocentric).
    TD3Vector Site;
    // Count entries; the capacity only grows, by the loaders' steps.
    std::vector<TMPItem> Entries;
    // The sizes of the orbit files at the last load.
    int64_t OrbitFilesSizeAtLoad = 0;
    // The geocentric distance of the entry last computed alone.
    double LastDistance = 0.0;
    // The comet file named by the options was read at the last load.
    bool CometFileFound = false;
    // Orbit lines of the last load that were skipped because an element
    // field did not read whole (garbage in it, or the line cut short).
    int32_t SkippedLines = 0;

    // Clears the table and loads MPCORB.DAT, the comet file of the options
    // (COMET.DAT when it fails) and UserComets.txt of Folder; true when
    // asteroids or comets were read.
    bool LoadFromFolder(std::string folder);
    // Each appends the orbits of one file; false when it cannot be read.
    bool LoadMpcOrb(const std::string& file);
    // The same on up to Threads threads, the file read in the Reader's
    // blocks when more than one (the same orbits in the same order whatever
    // the threads and the blocks), line by line on one.
    bool LoadMpcOrb(const std::string& file, const TParallelLineReader& reader, int32_t threads);
    bool LoadComets(const std::string& file);
    bool LoadUserComets(const std::string& file);
    // The sizes of MPCORB.DAT and the options' comet file of Folder, each -1
    // when missing.
    static int64_t OrbitFilesSize(const std::string& folder);

    void Clear();
    bool IsEmpty() const { return Count <= 0; }
    // The entry at Index held inside the table; null when it is empty.
    TMPItem* GetEntry(int32_t index);
    const TMPItem* GetEntry(int32_t index) const;
    bool IsComet(int32_t index) const;
    // The designation trimmed, blank-padded on the left to 12 characters when
    // longer than 5; empty outside the table.
    std::string GetDesignation(int32_t index) const;
    // Designation (a comet's readable unless packed forms are shown), a blank,
    // the name.
    std::string GetFullName(int32_t index) const;
    std::string GetName(int32_t index) const;
    // The first entry whose designation or name matches Name (a number, a
    // name, a readable or packed designation), -1 when none.
    int32_t FindByName(std::string_view name, bool cometsOnly) const;
    // The same lookup by the name other windows call it with.
    int32_t PackedDesignation(std::string_view name, bool cometsOnly) const
    {
        return FindByName(name, cometsOnly);
    }

    // The date of the positions (universal); nothing when it is the current
    // one. Raises "Data file not initialized" without the planetary series,
    // the object left as it was.
    void SetDate(double jd);
    void SetDateYMD(int32_t year, int32_t month, double day);
    // Today at 0 h, geocentric.
    void SetDateToday();
    // The position of entry Index for the date; false outside the table. With
    // Tail a comet is moved outward along its radius vector.
    bool ComputeEntry(int32_t index, bool tail, TMPPosition& position);
    // Every entry's position for the date, on ThreadCount threads (or on
    // Threads).
    void CalculateAll();
    void CalculateAll(int32_t threads);
    // The position at another date; the date, the Earth and the site are
    // left exactly as they were.
    bool PositionAt(int32_t index, double jd, double& ra, double& dec, double& mag);
    // The direction of a comet's tail on the sky, radians; 0 for an asteroid.
    double TailPositionAngle(int32_t index);
    // Apparent motion over Minutes from JD: arcseconds per minute and the
    // position angle in [0, 360).
    bool MotionAt(int32_t index, double jd, double minutes, double& rate, double& angle);

private:
    // Makes room for Needed entries, growing the capacity by Step at least.
    void Reserve(int32_t needed, int32_t step);
    // Appends Item after the Count entries, growing the capacity by Step when full.
    void Add(const TMPItem& item, int32_t step);
    // Appends Items after the Count entries, growing the capacity by Step
    // at least when full.
    void Append(const std::vector<TMPItem>& items, int32_t step);
    // The position of one orbit at the object's date and its distance from
    // the site; reads the object only, so workers may call it together.
    TMPPosition ComputeItem(const TMPItem& item, bool tail, double& delta) const;
};

extern TMinorPlanets GlobalMinorPlanets;

// The apparent motion from (Ra1, Dec1) to (Ra2, Dec2) (degrees) in Minutes,
// measured on the plane tangent to the sky at the first place: arcseconds
// per minute and the position angle in [0, 360), 0 north, 90 east.
void ApparentMotion(double ra1, double dec1, double ra2, double dec2, double minutes, double& rate,
                    double& angle);

} // namespace ov
