/*
 * Provides the field table of the observatory settings, a readable text for the site, and the two
 * report header templates that a new options object starts with. Both templates take the observer
 * and measurer placeholders from the same constants, so changing one constant changes both
 * headers.
 */
#include "base/options/TObservatoryOptions.h"

#include "vcl/Format.h"

#include <cmath>

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TObservatoryOptions, OV_OBSERVATORY_OPTIONS_FIELDS)

namespace {

// Placeholders that the user replaces with the names of the observatory's
// people and its contact address.
constexpr std::string_view kObserverName = "[Observer name]";
constexpr std::string_view kMeasurerName = "[Measurer name]";

std::string Joined(std::string_view head, std::string_view tail)
{
    return std::string(head) + std::string(tail);
}

} // namespace

bool TObservatoryOptions::IsDefaultSite() const
{
    // The exact comparison works because -10 and 45 have exact double values; a site really at
    // these coordinates also counts as the default.
    return Lon == -10.0 && Lat == 45.0;
}

std::string TObservatoryOptions::SiteText() const
{
    if (!Origin.empty()) return Origin;
    // The letter carries the sign, so fabs keeps the minus out: Lat -33.5 gives "33.500 S".
    return vcl::Format("%6.3f %s  %6.3f %s",
                       {std::fabs(Lat), Lat >= 0 ? "N" : "S", std::fabs(Lon), Lon >= 0 ? "E" : "W"});
}

std::string TObservatoryOptions::DefaultMPCHeader()
{
    const std::string observers = Joined("OBS ", kObserverName) + ", " + std::string(kMeasurerName);
    const std::string measurer = Joined("MEA ", kMeasurerName);
    return EncodedLines({"COD XXX", "CON [Contact name], [Postal address]", "CON [name@example.org]",
                         observers, measurer, "TEL 0.35-m f/5.5 reflector", "NET GAIA DR2",
                         "ACK Report created on %DATE"});
}

std::string TObservatoryOptions::DefaultADESHeader()
{
    const std::string observer = Joined("! name ", kObserverName);
    const std::string measurer = Joined("! name ", kMeasurerName);
    // The measurer's line is used twice, under the measurers and again as the second observer.
    return EncodedLines({"# version=2022", "# observatory", "! mpcCode XXX", "# telescope", "! aperture 0.40",
                         "! design reflector", "! detector CCD", "# submitter", observer, "# measurers",
                         measurer, "# observers", observer, measurer, "# comment",
                         "! line Report created on %DATE"});
}

} // namespace ov
