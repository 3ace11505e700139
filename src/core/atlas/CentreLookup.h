#pragma once

#include <string>
#include <string_view>

namespace ov {

// Where the centre typed into the plate-solve dialog lies: coordinates, or a
// name looked up in the catalogues.

// A typed centre once looked up.
struct TCentreLookup
{
    bool Found = false;
    double RA = 0.0;
    double Dec = 0.0;
    // What the text named: "Star", "Constellation", "Variable star", a
    // deep-sky kind; empty for coordinates.
    std::string Kind;
};

// The text upper-cased and trimmed, then read (from 2 characters on) as
// coordinates when it starts with "+", "-", a digit or "°" (RA in hours
// unless the degree sign comes first), else in turn as a deep-sky
// designation, a bright-star name, a constellation (its label point), a
// Flamsteed or Bayer designation, an HD number and a variable star.
TCentreLookup ResolveCentreText(std::string_view text);
// RA "hh mm ss.s", two blanks, Dec "+dd mm ss", three blanks and the kind.
std::string CentreLabelText(const TCentreLookup& lookup);

} // namespace ov
