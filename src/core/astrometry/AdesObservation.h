#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// One observation of an ADES report in pipe-separated text, as the ADES
// dialog holds it.
struct TAdesValues
{
    bool Provisional = true; // provID, else permID
    std::string ProvID = "2024 AB123";
    std::string PermID = "123456";
    std::string Mode = "CCD";
    double ObsTime = 0.0; // Julian date (UT); 0 none
    double Ra = 0.0;      // degrees
    double Dec = 0.0;
    bool HasAstRms = false;
    double AstRms = 0.25; // arcseconds
    std::string CatAst = "Gaia2";
    bool Photometry = true;
    double Mag = 20.0;
    bool HasPhotRms = false;
    double PhotRms = 0.1;
    std::string Band = "V";
    bool HasPhotCat = false;
    std::string CatPhot = "Gaia2";
    bool HasPhotRadius = false;
    double Radius = 0.0; // arcseconds
    bool HasLogSN = false;
    double LogSN = 0.0;
};

// The bits of TAtlasOptions.MPCFlags for the check boxes.
enum TAdesFlag : int32_t
{
    kAdesAstRms = 1,
    kAdesPhotCat = 2,
    kAdesPhotRms = 4,
    kAdesPhotRadius = 8,
    kAdesLogSN = 16,
};
int32_t AdesFlags(const TAdesValues& values);
void SetAdesFlags(TAdesValues& values, int32_t flags);

// The observation line with the station code, and its column header: the
// header's columns follow the line's pieces one to one.
std::string AdesObservationLine(const TAdesValues& values, std::string_view station);
std::string AdesHeaderLine(const TAdesValues& values);

// The photometric uncertainty of a star of that S/N and peak S/N (dB):
// the largest of 2.5 log10(1 + 15 / 10^(p/20)) with p in 20..100,
// 2.5 log10((s + 1) / s) with s in 1..1e9, and 0.01; rounded to 0.01.
double AdesPhotometricRms(double snr, double psnr);
// log10 of the S/N clamped to 1..1e10.
double AdesLogSN(double snr);

// An observation time split as the dialog's edits hold it, to the nearest
// millisecond.
struct TAdesTimeFields
{
    int32_t Year = 0;
    int32_t Month = 0;
    int32_t Day = 0;
    int32_t Hour = 0;
    int32_t Minute = 0;
    double Second = 0.0; // whole milliseconds / 1000
};
TAdesTimeFields SplitAdesTime(double jd);
double AdesTimeToJulian(const TAdesTimeFields& fields);

// Whether the designation looks like the kind chosen: at least 7
// characters look provisional when the second is "/" and the seventh a
// blank (a comet), or when the first is "1" or "2" and the fifth a blank
// (a year and letters). An empty text passes.
bool AdesDesignationMatches(std::string_view text, bool provisional);

// The catalogue codes the dialog's menu offers, in its order.
inline constexpr const char* kAdesCatalogCodes[] = {"Gaia2", "Gaia3E", "Gaia3",  "UCAC4",
                                                    "UCAC5", "USNOA2", "USNOB1", "UNK"};
inline constexpr const char* kAdesCatalogNames[] = {"Gaia DR2", "Gaia EDR3", "Gaia DR3", "UCAC 4",
                                                    "UCAC 5",   "USNO A2",   "USNO B1",  "Unknown"};
// The Minor Planet Center's page of valid ADES values.
inline constexpr const char* kAdesValuesUrl =
    "https://www.minorplanetcenter.net/iau/info/ADESFieldValues.html";

} // namespace ov
