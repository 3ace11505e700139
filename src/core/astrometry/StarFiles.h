#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;
struct TStarItem;

// Star lists as text. The star file (".sta") holds the found stars of a
// document with their pixel positions and measurements; two more kinds are
// read into a document by coordinates, each star placed through the
// document's astrometric solution and measured there: the photometry star
// file (a target and its comparison stars) and the star database (named
// stars with optional magnitudes). Files are written as UTF-8 without a
// byte-order mark with CR LF line ends and "." as the decimal separator;
// reading honours a byte-order mark and takes bytes that are no UTF-8 as
// Latin-1.

// The first line of a star file of the current layout.
inline constexpr const char* kStarFileTitle = "Orvetica 9 star file";
// Its column header.
inline constexpr const char* kStarFileHeader =
    "Xc      Yc      ADU      Ra \u00b0       Dec \u00b0      Mag    E_pos   E_mag FWHM Round  S/N     A P   "
    "X     "
    "Y     D1 R2 R3  PSNR B-V      Ra            Dec            Name";
// The first line and the header of the older layout, which is only read.
inline constexpr const char* kOldStarFileTitle = "Orvetica4 star file";
inline constexpr const char* kOldStarFileHeader = "Xc      Yc      ADU      Ra \u00b0       Dec \u00b0      "
                                                  "Mag    E_pos   E_mag FwhmX FwhmY S/N     A P   X     "
                                                  "Y     R1 R2 R3   Ra            Dec";

// The flux as star lines write it: clamped to 0..99,999,999 and truncated.
int32_t StarLineAdu(const TStarItem& star);
// The line of Star in the current layout: the measurements, the rounded
// centroid and apertures, PSNR and B-V, then with coordinates their texts
// (26 characters), then with a name three blanks and the name in double
// quotes (after 26 blanks when there are no coordinates, so that names stand
// in one column). A double quote inside the name is written as an apostrophe.
std::string StarFileLine(const TStarItem& star);
// The line of the document's star Index; empty outside the list.
std::string StarFileLine(const TAstroDocument& document, int32_t index);
// Writes the document's found stars as a star file of the current layout
// (replacing an existing file only once it is complete); false on failure,
// after the box "ERROR" / "Cannot write file to disk" unless Quiet (a script
// reports the failure itself).
bool SaveStarFile(const TAstroDocument& document, const std::string& fileName, bool quiet = false);

// Reads Lines, or the file when none are given, and adds what they hold to
// the document: a star file's stars are appended to its found stars; a
// photometry star file or a star database replaces them. Nothing without a
// document. An unreadable file, a first line without "orvetica", or a star
// line with a count of numbers other than 18, 19, 20, 24, 25 or 26 (every
// number on the line counted), a number beyond single precision, or a
// centroid or peak pixel more than a pixel off the image shows "Error" /
// "Incompatible file format" (not when Quiet); the stars read before stay.
// True when everything was read; false without a document.
bool LoadStarFile(TAstroDocument* document, const std::string& fileName,
                  const std::vector<std::string>& lines = {}, bool quiet = false);
// The photometry star file: each line from the second on a target (RA h m
// s, Dec d m s) and any number of comparison stars (the same and a
// magnitude). True when every line was accepted; a line whose count of
// numbers is not 6 modulo 7 (at most 139), or one of whose positions is no
// place in the sky (minutes or seconds outside 0 to below 60, a negative
// hour, beyond 24 h or 90 degrees), rejects the file with "Error" /
// "Incompatible photometry format", a CR and the line.
bool LoadPhotometryStarFile(TAstroDocument& document, const std::vector<std::string>& lines,
                            bool quiet = false);
// The star database: each line from the second on one star (RA h m s, Dec d
// m s, an optional magnitude and an optional name in double quotes); empty
// lines and lines beginning with ";" are skipped. True when every line was
// accepted; a line of 1 to 5 numbers, or one whose position is no place in
// the sky, rejects the file as above.
bool LoadStarDatabaseFile(TAstroDocument& document, const std::vector<std::string>& lines,
                          bool quiet = false);
// Places a star given by coordinates (a Dec of minus zero degrees counts as
// negative): through the document's solution onto the image, where a star
// near the position is measured and added with the name and, for a
// magnitude above 0, as a photometric reference of that magnitude. Where no
// star is found TStarOptions::MissingKind decides: 0 a circle mark (red with
// a magnitude, else blue), 1 a star measured at the predicted position,
// otherwise nothing. Nothing without a solution or outside the image.
void MarkStarAtCoordinates(TAstroDocument& document, double hours, double minutes, double seconds,
                           double degrees, double arcMinutes, double arcSeconds, double mag,
                           const std::string& name);

} // namespace ov
