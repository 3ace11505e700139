// The key groups that save the program's own state with an image: display
// stretch, astrometric solution and photometric calibration.

#include "base/fits/TFitsStrings.h"
#include "vcl/TextHelpers.h"

namespace ov {

namespace {

// Matrix terms are listed in both spellings, such as CD001001 and CD1_1, so that DeleteWcsKeys
// leaves no half of an older solution behind.
constexpr const char* kWcsKeys[] = {
    "APOLY0", "APOLY1", "APOLY2",   "APOLY3",   "APOLY4",   "APOLY5",   "APOLY6", "APOLY7",
    "CDELT1", "CDELT2", "CRVAL1",   "CRVAL2",   "CRPIX1",   "CRPIX2",   "CROTA1", "CROTA2",
    "CTYPE1", "CTYPE2", "CD001001", "CD001002", "CD002001", "CD002002", "CD1_1",  "CD1_2",
    "CD2_1",  "CD2_2",  "PC001001", "PC001002", "PC002001", "PC002002", "PC1_1",  "PC1_2",
    "PC2_1",  "PC2_2",  "CUNIT1",   "CUNIT2",   "LONPOLE",  "LATPOLE"};

// A_i_j, B_i_j, AP_i_j or BP_i_j with one-digit i and j, "=" in column 9.
bool IsSipCoefficientCard(std::string_view card)
{
    // This test guarantees at least nine characters, so the fixed positions read below exist even
    // after one character is erased.
    if (card.size() <= 8 || card.find('=') != 8) return false;
    std::string tested(card);
    // Without its "P", "AP_0_2" becomes "A_0_2" and one pattern fits all four families. A_ORDER
    // does not fit, as "O" is no digit.
    if (tested.starts_with("AP_") || tested.starts_with("BP_")) tested.erase(1, 1);
    return (tested[0] == 'A' || tested[0] == 'B') && tested[1] == '_' && IsAsciiDigit(tested[2]) &&
           tested[3] == '_' && IsAsciiDigit(tested[4]) && tested[5] == ' ';
}

} // namespace

void TFitsStrings::SetDisplayLevels(float black, float white, float type)
{
    SetFloat("AVISUMIN", black, true);
    SetFloat("AVISUMAX", white, true);
    SetFloat("AVISUTYP", type, true);
}

void TFitsStrings::DeleteDisplayLevels()
{
    for (const char* key : {"AVISUMIN", "AVISUMAX", "AVISUTYP", "AVISUCRV"})
        DeleteKey(key);
}

bool TFitsStrings::GetDisplayLevels(double& black, double& white, int32_t& type, std::string& curve) const
{
    bool hasBlack = false;
    bool hasWhite = false;
    bool found = false;
    black = GetFloat("AVISUMIN", hasBlack);
    white = GetFloat("AVISUMAX", hasWhite);
    // The type is stored as a float and cut back to an integer here. Neither it nor the curve
    // affects the result, which asks for black and white alone.
    type = TruncClamped(GetFloat("AVISUTYP", found));
    curve = GetString("AVISUCRV", found);
    return hasBlack && hasWhite;
}

bool TFitsStrings::HasSipSolution() const
{
    int32_t score = 0;
    bool found = false;
    if (GetString("CTYPE1", found) == "RA---TAN-SIP") ++score;
    const double order = GetFloat("A_ORDER", found);
    // An order above 4.9 also wipes out the point for CTYPE1: even with A_2_0 the score ends at 0.
    // Order 3 with a matching CTYPE1 gives 2, which is enough.
    if (found) score = order > 4.9 ? -1 : score + 1;
    if (HasKey("A_2_0")) ++score;
    return score >= 2;
}

void TFitsStrings::DeleteWcsKeys()
{
    for (const char* key : kWcsKeys)
        DeleteKey(key);
    DeleteSipKeys();
}

void TFitsStrings::DeleteSipKeys()
{
    // Counting down, because a deletion moves the later lines up by one and a rising index would
    // skip the next card.
    for (int32_t i = Count(); i-- > 0;)
        if (IsSipCoefficientCard(Get(i))) Delete(i);
    for (const char* key : {"A_ORDER", "B_ORDER", "AP_ORDER", "BP_ORDER"})
        DeleteKey(key);
}

void TFitsStrings::DeletePhotometryPoly()
{
    DeleteKey("PPOLY0");
    DeleteKey("PPOLY1");
}

} // namespace ov
