/*
 * Turns coordinates into LX200 command texts and LX200 replies back into numbers. For sending,
 * each value is raised by half of the last unit shown and then cut into whole fields by
 * truncation, which together amounts to rounding. For reading, characters are checked at fixed
 * 1-based positions, and one telling position decides between the short and the long form. The
 * parsers clear their outputs first and fill them step by step, so the values count only when the
 * result is true. Nothing is kept between calls.
 */
#include "devices/Lx200Texts.h"

#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace ov {

namespace {

// The whole units of Value, its whole sixtieths, and the rest of it counted
// in 1/Parts2 of a unit (600: tenths of a minute, 3600: seconds), each
// truncated.
struct TLx200Fields
{
    int32_t Whole = 0;
    int32_t Sub1 = 0;
    int32_t Sub2 = 0;
};

TLx200Fields SplitLx200(double value, double parts2)
{
    // Declinations arrive here without their sign. With 5.5125 and 600 the fields are 5, 30 and 7,
    // since 0.5125 h is 30.75 minutes.
    TLx200Fields f;
    f.Whole = TruncSafe(value);
    f.Sub1 = TruncSafe((value - f.Whole) * 60.0);
    f.Sub2 = TruncSafe((value - f.Whole - f.Sub1 / 60.0) * parts2);
    return f;
}

// RA plus half the last unit, wrapped below 24 h: 23:59:59.5 must not read 24.
double Lx200RoundedRa(double ra, double halfUnit)
{
    // Only one turn is taken off, so RA is expected below 24 h on entry.
    double r = ra + halfUnit;
    if (r >= 24.0) r -= 24.0;
    return r;
}

// The sign, then |Dec| plus half the last unit, capped at 90: an exact
// negative value must not come out one unit short.
double Lx200RoundedDec(double dec, double halfUnit, const char*& sign)
{
    // The sign travels as text because only the magnitude is split: -0.5 becomes "-" with 0
    // degrees and 30 minutes, where a whole part of 0 could not carry the minus.
    sign = dec < 0.0 ? "-" : "+";
    return std::min(std::fabs(dec) + halfUnit, 90.0);
}

// The decimal digits at 1-based Pos, Count of them, all inside Reply.
bool Lx200Field(std::string_view reply, size_t pos, size_t count, int32_t& value)
{
    value = 0;
    // Pos is tested first because Pos - 1 is unsigned and would wrap for 0.
    if (pos < 1 || pos - 1 + count > reply.size()) return false;
    for (size_t i = pos - 1; i < pos - 1 + count; ++i) {
        if (reply[i] < '0' || reply[i] > '9') return false;
        value = value * 10 + (reply[i] - '0');
    }
    return true;
}

bool Lx200Digit(std::string_view reply, size_t pos)
{
    // A position past the end is simply no digit, so callers may probe a short reply without
    // checking its length.
    return pos >= 1 && pos <= reply.size() && reply[pos - 1] >= '0' && reply[pos - 1] <= '9';
}

bool Lx200Char(std::string_view reply, size_t pos, char c)
{
    return pos >= 1 && pos <= reply.size() && reply[pos - 1] == c;
}

// Every 1-based position in Positions holds C.
bool Lx200Chars(std::string_view reply, std::initializer_list<size_t> positions, char c)
{
    return std::all_of(positions.begin(), positions.end(),
                       [&](size_t pos) { return Lx200Char(reply, pos, c); });
}

// The sign of a declination: '+' or '-'.
bool Lx200Sign(std::string_view reply, size_t pos)
{
    return Lx200Char(reply, pos, '+') || Lx200Char(reply, pos, '-');
}

// A position the sky can have; anything else is garbage from the port.
bool Lx200InRange(double& ra, double& dec)
{
    if (ra >= 0.0 && ra < 24.0 && std::fabs(dec) <= 90.0) return true;
    ra = 0.0;
    dec = 0.0;
    return false;
}

} // namespace

std::string FormatLx200Goto(double ra, double dec, bool high)
{
    return high ? FormatLx200GotoHigh(ra, dec) : FormatLx200GotoLow(ra, dec);
}

std::string FormatLx200GotoLow(double ra, double dec)
{
    // Half of a tenth of a minute is 1/1200 h, and half an arcminute is 1/120 degree. A
    // declination of -12.5 becomes 12.5083 and is sent as -12*30; its third field is not used.
    const TLx200Fields r = SplitLx200(Lx200RoundedRa(ra, 1.0 / 1200.0), 600.0);
    const char* sign = "+";
    const TLx200Fields d = SplitLx200(Lx200RoundedDec(dec, 1.0 / 120.0, sign), 3600.0);
    return vcl::Format(":Sr %.2d:%.2d.%.1d#:Sd %s%.2d*%.2d#",
                       {r.Whole, r.Sub1, r.Sub2, sign, d.Whole, d.Sub1});
}

std::string FormatLx200GotoHigh(double ra, double dec)
{
    const TLx200Fields r = SplitLx200(Lx200RoundedRa(ra, 1.0 / 7200.0), 3600.0);
    const char* sign = "+";
    const TLx200Fields d = SplitLx200(Lx200RoundedDec(dec, 1.0 / 7200.0, sign), 3600.0);
    return vcl::Format(":Sr %.2d:%.2d:%.2d#:Sd %s%.2d*%.2d:%.2d#",
                       {r.Whole, r.Sub1, r.Sub2, sign, d.Whole, d.Sub1, d.Sub2});
}

bool ParseLx200RaDec(std::string_view reply, double& ra, double& dec)
{
    ra = 0.0;
    dec = 0.0;
    if (reply.size() <= 13) return false;
    // The 8th character is the "#" after the RA in the short form, but the second digit of the
    // seconds in the long one.
    return Lx200Digit(reply, 8) ? ParseLx200RaDecHigh(reply, ra, dec) : ParseLx200RaDecLow(reply, ra, dec);
}

bool ParseLx200RaDecLow(std::string_view reply, double& ra, double& dec)
{
    ra = 0.0;
    dec = 0.0;
    if (reply.size() < 15) return false;
    int32_t h, m, t, dd, dm;
    if (!Lx200Field(reply, 1, 2, h) || !Lx200Field(reply, 4, 2, m) || !Lx200Field(reply, 7, 1, t) ||
        !Lx200Char(reply, 3, ':') || !Lx200Char(reply, 6, '.') || !Lx200Char(reply, 8, '#') || m >= 60)
        return false;
    ra = h + m / 60.0 + t / 600.0;
    // RA is already stored here, so a false from this check leaves it set. Position 12 may hold
    // any byte except a digit, as the degree sign differs between mounts.
    if (!Lx200Field(reply, 10, 2, dd) || !Lx200Field(reply, 13, 2, dm) || !Lx200Sign(reply, 9) ||
        Lx200Digit(reply, 12) || !Lx200Char(reply, 15, '#') || dm >= 60)
        return false;
    dec = dd + dm / 60.0;
    // The sign is taken from its character, not from the degrees, so "-00*30" gives -0.5.
    if (Lx200Char(reply, 9, '-')) dec = -dec;
    return Lx200InRange(ra, dec);
}

bool ParseLx200RaDecHigh(std::string_view reply, double& ra, double& dec)
{
    ra = 0.0;
    dec = 0.0;
    if (reply.size() < 15) return false;
    int32_t h, m, s, dd, dm, ds;
    if (!Lx200Field(reply, 1, 2, h) || !Lx200Field(reply, 4, 2, m) || !Lx200Field(reply, 7, 2, s) ||
        !Lx200Chars(reply, {3, 6}, ':') || !Lx200Char(reply, 9, '#') || m >= 60 || s >= 60)
        return false;
    ra = h + m / 60.0 + s / 3600.0;
    // The "#" required at position 19 means that a long reply needs 19 characters, whatever the
    // length test above let through.
    if (!Lx200Field(reply, 11, 2, dd) || !Lx200Field(reply, 14, 2, dm) || !Lx200Field(reply, 17, 2, ds) ||
        !Lx200Sign(reply, 10) || Lx200Digit(reply, 13) || !Lx200Char(reply, 16, ':') ||
        !Lx200Char(reply, 19, '#') || dm >= 60 || ds >= 60)
        return false;
    dec = dd + dm / 60.0 + ds / 3600.0;
    if (Lx200Char(reply, 10, '-')) dec = -dec;
    return Lx200InRange(ra, dec);
}

bool ParseLx200AltAz(std::string_view reply, double& az, double& alt)
{
    az = 0.0;
    alt = 0.0;
    if (reply.size() < 14) return false;
    int32_t ad, am, zd, zm;
    if (!Lx200Field(reply, 2, 2, ad) || !Lx200Field(reply, 5, 2, am)) return false;
    alt = ad + am / 60.0;
    if (Lx200Char(reply, 1, '-')) alt = -alt;
    // In "+45*30#123*15#" position 10 is the last digit of the azimuth degrees, giving 45.5 and
    // 123.25. In the long form it is the "#" after the altitude, and the azimuth starts at 11. The
    // seconds of the long form are not read.
    const bool shortForm = Lx200Digit(reply, 10);
    if (!Lx200Field(reply, shortForm ? 8 : 11, 3, zd) || !Lx200Field(reply, shortForm ? 12 : 15, 2, zm))
        return false;
    az = zd + zm / 60.0;
    return true;
}

} // namespace ov
