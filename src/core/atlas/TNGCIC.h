#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// One object of the OpenNGC catalogue as the atlas keeps it.
struct TNGCRecord
{
    // As in the file ("IC0001", "NGC0224", "NGC0224 NED01"), zero-padded.
    std::array<char, 16> Name{};
    // Hundredths of a second of time (h x 360000 + m x 6000 + s x 100).
    int32_t RA = 0;
    // Tenths of an arcsecond (d x 36000 + m x 600 + s x 10), signed.
    int32_t Dec = 0;
    uint8_t Mag = 0;
    // Size codes: Round(sqrt(2.4 x axis in hundredths of an arcminute)), at
    // most 255; the outline is 0.24 c^2 in 1/4000 degree.
    uint8_t Major = 0;
    uint8_t Minor = 0;
    uint8_t Kind = 0;
    // Degrees, 90 when the file gives none.
    uint8_t PA = 0;
    // Set by the atlas.
    uint8_t Mark = 0;
    // The deep-sky provider's cache: 0 not looked up, 255 none, else 1..110.
    uint8_t Messier = 0;

    double RADeg() const { return RA / 24000.0; }
    double DecDeg() const { return Dec / 36000.0; }
};

// The OpenNGC catalogue "Catalog/OpenNGC/NGC.csv", read once per run when
// TAtlasOptions::OrveticaNGC is off: one semicolon-separated line per object
// (name; type; RA hh:mm:ss.ss; Dec +dd:mm:ss.s; constellation; major and
// minor axis in arcminutes; position angle; B and V magnitudes; ...), the
// IC objects first.
//
//   TNGCIC& ngc = NGCInstance();
//   ngc.LoadCsv();
//   const int32_t i = ngc.FindByNumber(false, 224, "");   // M31
class TNGCIC
{
public:
    // The most records filled.
    static constexpr int32_t kMaxRecords = 15999;

    int32_t Count = 0;
    std::vector<TNGCRecord> Records;
    // The first record whose name begins with "N"; -1 before loading.
    int32_t FirstNGCIndex = -1;
    bool LoadAttempted = false;
    // Lines that could not be read are skipped: how many, and the error of
    // the first ("NGC RA", "NGC kind ? Xy", ...).
    int32_t SkippedLines = 0;
    std::string FirstError;
    // Why a file that was read gave no catalogue ("12 records, too few for
    // the catalogue"); empty otherwise.
    std::string Status;

    // Loads File (the catalogue folder's "OpenNGC/NGC.csv" when empty) on
    // the first call only: false when it is missing or unreadable, and false
    // with Status when what it holds is no catalogue (IsLoaded false: an
    // empty, cut or foreign file); else true. Raises EOrvetica with the
    // first error when lines were there but none could be read. Later calls
    // answer IsLoaded.
    bool LoadCsv(const std::string& file = {});
    // Reads the lines of a whole file after its header line; a line that
    // starts within 50 bytes of the end is not read.
    void Parse(std::string_view buffer);
    // True when the NGC objects begin after the 1000th record, as in the
    // published catalogue.
    bool IsLoaded() const { return FirstNGCIndex > 1000; }
    // The first record whose name begins with Name (3 to 15 characters,
    // case-sensitive): among the IC records for a name beginning with "I",
    // else among the NGC records; -1 when none.
    int32_t FindByName(std::string_view name) const;
    // NGC or IC Number (1 to 7840) with a Suffix of at most 7 characters
    // ("A", "NED01"): FindByName of "NGC0224A", "NGC0224 NED01".
    int32_t FindByNumber(bool ic, int32_t number, std::string_view suffix) const;
};

// The process's catalogue, made on first use.
TNGCIC& NGCInstance();
// A fresh catalogue that has not been loaded, for tests.
void ResetNGCInstance();

// The name as the user reads it: NGC0224 -> "NGC 224", IC0001 -> "IC 1",
// NGC1976 -> "NGC 1976", NGC0224 NED01 -> "NGC 224 NED01".
std::string NGCDisplayName(const std::array<char, 16>& name);
// The kind of an OpenNGC type by its first two characters (a one-character
// type followed by the ";"): "G;" 0, "OC" 3, "PN" 2, "*;" 13, ...; -1 when
// unknown.
int32_t NGCObjectKindIndex(char first, char second);

} // namespace ov
