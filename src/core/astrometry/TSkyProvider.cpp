/*
 * Holds the name tables and the default behaviour that concrete catalogues inherit. Configure
 * copies the options into plain fields, and the optional hooks do nothing or return a fixed
 * answer, so a catalogue overrides just those it needs.
 */
#include "astrometry/TSkyProvider.h"

#include "base/options/TCatalogOptions.h"

namespace ov {

// The position is the kind's number, so the order must follow the kSkyKind constants; leaving an
// entry out would shift the later names and leave the last one empty.
std::array<std::string, kSkyKindCount> SkyItemKindNames = {
    "Galaxy", "Globular cluster", "Planetary nebula", "Open cluster", "Diffuse nebula",
    "Star",   "Unknown",          "Asteroid",         "Comet",        "Solar system",
    "Star",   "Variable star",    "Duplicate",        "Star",         "Galaxy group",
    "Unknown"};

std::array<std::string, kSolarSystemBodies> SolarSystemNames = {
    "Moon", "Mercury", "Venus", "Sun", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"};

const std::array<std::string, kSolarSystemBodies> SolarSystemNamesEnglish = {
    "Moon", "Mercury", "Venus", "Sun", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"};

std::string TSkyItem::GetCatalogDesignation() const
{
    const bool labelled =
        Catalog == kSkySourceUcac4 || Catalog == kSkySourceHipparcos || Catalog == kSkySourceGrappa3;
    return labelled && Name.size() >= 5 ? Name : std::string();
}

bool TSkyItem::IsMinorBody() const
{
    return Kind == kSkyKindAsteroid || Kind == kSkyKindComet;
}

void TSkyItem::Clear()
{
    // Saved first because the assignment below overwrites every field.
    const int32_t refIndex = RefIndex;
    *this = TSkyItem();
    RefIndex = refIndex;
}

void TSkyProvider::Configure(const TCatalogOptions& options)
{
    BandCode = options.BandCode;
    MinMag = options.MinMag;
    MaxMag = options.MaxMag;
    ProperMotionEpoch = options.ProperMotionEpoch;
    CatalogDir = options.FileDir;
    // An empty folder stays empty; adding the slash would turn it into the root directory.
    if (!CatalogDir.empty() && CatalogDir.back() != '/') CatalogDir += '/';
    ShowNonStars = options.ShowNonStars;
}

void TSkyProvider::Prepare() {}

void TSkyProvider::SetItemFlag(int32_t, bool) {}

std::string TSkyProvider::GetQueryText(double, double)
{
    return {};
}

bool TSkyProvider::NamesWhileDrawing()
{
    return true;
}

} // namespace ov
