#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace ov {

class TAstroDocument;
class TStarOptions;
class TStarTable;
struct TStarItem;

// The commands of the Stars window's menu on the window's table (its
// document, current row and marks). Each does nothing without a document;
// "the chosen stars" are TStarTable::ChosenStars. The window reloads its
// grid afterwards.

// Which items the menu enables when it opens.
struct TStarMenuState
{
    bool HasStars = false;      // Edit, Mark stars, Delete, Reset, Save, Copy, Statistics
    bool Separation = false;    // two stars, or exactly two marked
    bool CopyFrom = false;      // more than one image window
    bool AddToDatabase = false; // stars with coordinates and the database window open
    bool Simbad = false;        // some star with coordinates
};
TStarMenuState StarMenuState(const TStarTable& table, int32_t imageWindows, bool databaseWindowOpen);

// The field items of the menu: each shows and hides its fields together and
// keeps the choice in its option.
struct TStarFieldItem
{
    const char* Name;    // the menu item's name
    const char* Caption; // its caption
    bool TStarOptions::*Option;
    int32_t First;
    int32_t Second; // -1: a single field
};
std::span<const TStarFieldItem> StarFieldItems();
// Toggles Item's fields and stores the new state in its option; then every
// Stars window lays its columns out again.
void ToggleStarFieldItem(const TStarFieldItem& item);

// "Edit star": Edit (the star dialog) on the current star; after OK the
// image's star marks are redrawn. True after OK.
bool EditCurrentStar(TStarTable& table, const std::function<bool(TStarItem&)>& edit);

// "Delete": the chosen stars, from the highest index down; the image is
// redrawn. False when there was nothing to delete.
bool DeleteChosenStars(TStarTable& table);
// "To the last": keeps the stars before the current one.
bool DeleteToLast(TStarTable& table);
// "All": no marks, no found stars.
void DeleteAllStars(TStarTable& table);

// "Reset calibration": the chosen stars (or All) lose their coordinates,
// magnitude and reference flags.
void ResetStarCalibration(TStarTable& table, bool all);

// "Copy to clipboard": the chosen stars' lines, or all of them.
void CopyStarLines(const TStarTable& table, bool all);
// "Selected cell": the current star's text in Field as the table shows it
// ("True"/"False" in the reference columns); an empty cell only beeps.
void CopyStarCell(const TStarTable& table, int32_t field);
// "R.A. Dec Mag" of one star: the coordinate texts, else the centroid, two
// blanks, then the magnitude, or the flux when it has neither.
std::string RaDecMagText(const TStarItem& star);
void CopyRaDecMag(const TStarTable& table);

// "Simbad web site": the SIMBAD query round the current star (12"), only
// for a right ascension above 0; true when the browser was asked.
bool OpenStarInSimbad(const TStarTable& table);
// The query radius in degrees.
inline constexpr double kSimbadRadiusDeg = 0.0033333333333333335;

// "MPC Report" for the star selected in the window.
void StarMPCReport(const TStarTable& table);
// "Add to database": the stars with coordinates to the photometry database
// window.
void AddStarsToDatabase(const TStarTable& table);

// "Statistics": the box of the list's mean shape and position angle.
void ShowStarStatistics(const TStarTable& table);
// The title and text of that box.
std::string StarStatisticsTitle(int32_t count);
std::string StarStatisticsText(double fwhm, double roundness, double angle, double sn, double psnr);

// "Separation": the two marked stars, else the two stars of a list of two;
// false when there are no such two.
bool ShowStarSeparation(const TStarTable& table);
// The texts of that box: on the sky (degrees in) and in pixels.
std::string SkySeparationText(double ra1, double dec1, double ra2, double dec2);
std::string PixelSeparationText(double dx, double dy);

// "Open": the open dialog in the star-file folder, the chosen file read
// into the document (remembered for Ctrl+Shift+Enter). True when read.
bool OpenStarFileInto(TStarTable& table);
// Ctrl+Shift+Enter: the file chosen last read again.
bool ReopenStarFile(TStarTable& table);
// "Save": the save dialog, the list written as a star file.
bool SaveStarFileFrom(const TStarTable& table);
inline constexpr const char* kStarOpenFilter =
    "Star and Text files|*.sta;*.txt|Star files|*.sta|All files|*.*";
inline constexpr const char* kStarSaveFilter = "Star files|*.sta|All files|*.*";

// "Copy from other image": another image's stars carried onto this one
// through the alignment of the two images, each kept only where a star is
// found, with the reference data of its source. False when nothing was
// copied (no other image or stars, or the images could not be aligned).
bool CopyStarsFromOtherImage(TStarTable& table);
// The same from Other (the image chosen).
bool CopyStarsFrom(TAstroDocument& document, TAstroDocument& other);

} // namespace ov
