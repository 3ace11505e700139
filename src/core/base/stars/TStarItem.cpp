/*
 * Fills, names, moves, prints and filters one star record. Init resets the whole record before it
 * sets the position, so a name or measurement has to be stored after it. SetName and GetName
 * convert between UTF-8 outside and the zero-terminated Latin-1 bytes inside the record, and
 * ToText takes the name through GetName.
 */
#include "base/stars/TStarItem.h"

#include "base/NumericHelpers.h"
#include "base/SexagesimalTexts.h"
#include "vcl/Format.h"
#include "vcl/Utf8.h"

#include <cstring>

namespace ov {

namespace {

// Clamping comes before the cast, so 300 is stored as 255 instead of wrapping to 44.
uint8_t ByteOf(int32_t v)
{
    return static_cast<uint8_t>(ClampInt(v, 0, 255));
}

} // namespace

void TStarItem::Init(int32_t column, int32_t row, int32_t aperture, int32_t gap, int32_t ring,
                     double background)
{
    *this = TStarItem{};
    X = column;
    Y = row;
    Xc = static_cast<float>(column);
    Yc = static_cast<float>(row);
    Background = static_cast<float>(background);
    Aperture = ByteOf(aperture);
    Gap = ByteOf(gap);
    Ring = ByteOf(ring);
}

bool TStarItem::HasName() const
{
    // The bounded search for a terminator is what lets GetName call strlen without running past
    // the array.
    return Name[0] != 0 && std::memchr(Name, 0, sizeof(Name)) != nullptr;
}

std::string TStarItem::GetName() const
{
    if (!HasName()) return {};
    return Utf8FromLatin1(std::string_view(Name, std::strlen(Name)));
}

void TStarItem::SetName(std::string_view text)
{
    std::memset(Name, 0, sizeof(Name));
    size_t stored = 0;
    for (size_t pos = 0; pos < text.size() && stored < sizeof(Name) - 1;) {
        const char32_t ch = Utf8Next(text, pos);
        Name[stored++] = static_cast<char>(ch > 255 ? U'?' : ch);
    }
}

void TStarItem::Offset(double dx, double dy)
{
    Xc = static_cast<float>(Xc + dx);
    Yc = static_cast<float>(Yc + dy);
    X += RoundClamped(dx);
    Y += RoundClamped(dy);
}

std::string TStarItem::ToText() const
{
    if (!HasRADec) return {};
    std::string text = RAToText(RA) + "  " + DecToText(Dec);
    if (HasMag && PhotoRef) text += vcl::Format("  %5.3f", {Mag});
    const std::string name = GetName();
    if (!name.empty()) text += "   \"" + name + "\"";
    return text;
}

bool TStarItem::PassesLimits(double snMin, double snMax, double fluxMin, double fluxMax, double psnrMin,
                             double psnrMax) const
{
    // A comparison with NaN is false, so a NaN in a compared field rejects the star.
    return snMin <= SN && SN <= snMax && Flux > 0.0 && fluxMin <= Flux && Flux <= fluxMax && FWHM < 50.0f &&
           Roundness >= 0.1f && psnrMin <= PSNR && PSNR <= psnrMax;
}

} // namespace ov
