#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// One APASS star: RA and Dec in microdegrees, the magnitude of the chosen
// band and its error in millimag (30000 = none), the position error in
// milliarcseconds, and the layout of its file (1 short, 0 long).
struct TApassItem
{
    int32_t RA = 0;
    int32_t Dec = 0;
    int16_t Mag = 30000;
    int16_t PosError = 0;
    int16_t MagError = 0;
    int16_t Layout = 0;
};

inline constexpr int16_t kApassShortLayout = 1;
inline constexpr int16_t kApassLongLayout = 0;

// Splits a CSV row into numbers: a token is a run of characters above code
// 32 other than "," (30 of them kept), converted by ParseCsvNumber with the
// default 30; commas and blanks separate, so empty fields give no number and
// later columns move forward; a control character ends the row. Fills
// Values from the start (the rest stay 0) and stops when they are full;
// answers how many it read.
int32_t SplitCsvNumbers(std::string_view line, std::span<double> values);

// An optional "-", an optional "+", then digits with at most one decimal
// point counted (a second one changes nothing); the first other character
// ends the number. More than 17 fraction digits give Default; no digits
// give 0.
double ParseCsvNumber(std::string_view text, double defaultValue);

// Every ".csv" file of an APASS folder in one list. Two layouts: a header
// holding "number_of_Obs," from its 11th character on marks the short one
// (15 columns: RA, its error, Dec, its error, number of observations, V, B,
// g', r', i' each with its error), any other the long one (25 columns, with
// u' and z').
class TApassCatalog
{
public:
    std::vector<TApassItem> Items;
    // The number of ".csv" files last loaded.
    int32_t FileCount = 0;

    // Loads every "*.csv" file of Folder (full names, no subfolders) in name
    // order, each row in Band (0 V, 1 B, 2 g', 3 r', 4 i', 5 u', 6 z'), but
    // only when their number differs from the last load: a replaced file or
    // another band needs a fresh catalogue. Unreadable files and malformed
    // rows are skipped. Answers the number of files.
    int32_t LoadFolder(const std::string& folder, int32_t band);
    // A row of a short-layout file (none above band 4, which it lacks).
    void AddShortRow(std::string_view line, int32_t band);
    // A row of a long-layout file (none above band 6).
    void AddLongRow(std::string_view line, int32_t band);

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    // The item at Position; RA 0, Dec 0 and no magnitude outside the list.
    TApassItem Item(int32_t position) const;

private:
    void LoadFile(const std::string& name, int32_t band);
    void AddRow(std::string_view line, int32_t band, std::span<const int32_t> columns, int32_t count,
                int16_t layout);
};

} // namespace ov
