#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace ov {

class TCatalogOptions;
class TSkyProvider;

// Kinds of sky objects (TSkyItem::Kind), the index into SkyItemKindNames.
// Every star of a star catalogue is kSkyKindStar; the star-name provider
// gives kSkyKindNamedStar, the variable-star provider kSkyKindVariableStar.
// Kinds 13 ("Star") and 15 ("Unknown") have names but no provider.
inline constexpr int32_t kSkyKindGalaxy = 0;
inline constexpr int32_t kSkyKindGlobularCluster = 1;
inline constexpr int32_t kSkyKindPlanetaryNebula = 2;
inline constexpr int32_t kSkyKindOpenCluster = 3;
inline constexpr int32_t kSkyKindDiffuseNebula = 4;
inline constexpr int32_t kSkyKindStar = 5;
inline constexpr int32_t kSkyKindUnknown = 6;
inline constexpr int32_t kSkyKindAsteroid = 7;
inline constexpr int32_t kSkyKindComet = 8;
inline constexpr int32_t kSkyKindSolarSystem = 9;
inline constexpr int32_t kSkyKindNamedStar = 10;
inline constexpr int32_t kSkyKindVariableStar = 11;
inline constexpr int32_t kSkyKindDuplicate = 12;
inline constexpr int32_t kSkyKindGalaxyGroup = 14;
inline constexpr int32_t kSkyKindCount = 16;

// The name of each kind, translated in place when the atlas window is made.
extern std::array<std::string, kSkyKindCount> SkyItemKindNames;

// Source codes (TSkyItem::Catalog): which catalogue an item comes from. 0 for
// the object providers (deep sky, solar system, star names, variable stars,
// minor planets); 9 is not assigned.
inline constexpr int32_t kSkySourceNone = 0;
inline constexpr int32_t kSkySourceGSC = 1;
inline constexpr int32_t kSkySourceUsnoA = 2;
inline constexpr int32_t kSkySourceUcac23 = 3;
inline constexpr int32_t kSkySourceUsnoBOnline = 4;
inline constexpr int32_t kSkySourceUcac4 = 5;
inline constexpr int32_t kSkySourceApass = 6;
inline constexpr int32_t kSkySourceGaiaOnline = 7;
inline constexpr int32_t kSkySourceUcac4Compressed = 8;
inline constexpr int32_t kSkySourceHipparcos = 10;
inline constexpr int32_t kSkySourceGaiaCompressed = 11;
inline constexpr int32_t kSkySourceUcac5 = 12;
inline constexpr int32_t kSkySourceGrappa3 = 13;

// The catalogues whose stars carry a colour index (TSkyItem::BV).
constexpr bool SkySourceHasColourIndex(int32_t catalog)
{
    return catalog == kSkySourceUcac4 || catalog == kSkySourceHipparcos ||
           catalog == kSkySourceGaiaCompressed || catalog == kSkySourceGrappa3;
}

// The bodies of the solar-system provider by item number ("Moon", "Mercury",
// "Venus", "Sun", "Mars", ... "Pluto"). SolarSystemNames is translated with the
// atlas; SolarSystemNamesEnglish stays as it is for name lookups.
inline constexpr int32_t kSolarSystemBodies = 10;
extern std::array<std::string, kSolarSystemBodies> SolarSystemNames;
extern const std::array<std::string, kSolarSystemBodies> SolarSystemNamesEnglish;

// One catalogue object as a provider hands it out (GetItem). Positions are
// J2000 degrees; magnitudes 99 when unknown.
struct TSkyItem
{
    double RA = 0.0;
    double Dec = 0.0;
    float Mag = 0.0f;
    // Further values of the provider's own (second magnitudes, errors).
    float AuxA = 0.0f;
    float AuxB = 0.0f;
    // Colour index; 99 means none.
    float BV = 0.0f;
    int32_t Kind = 0;
    int32_t Catalog = 0;
    // Provider-specific: outline axes and position angle for deep-sky
    // objects, the band code for several star catalogues.
    int32_t Info1 = 0;
    int32_t Info2 = 0;
    int32_t Info3 = 0;
    // Filled by the atlas's hit test, never by a provider.
    int32_t RefIndex = 0;
    std::string Name;
    bool Marked = false;

    // Name for a UCAC4, Hipparcos or Grappa3 item whose name has at least 5
    // characters, else empty: the atlas labels such stars with it.
    std::string GetCatalogDesignation() const;
    // Asteroids and comets.
    bool IsMinorBody() const;
    // Every field back to its initial value but RefIndex, which belongs to
    // the atlas: providers start GetItem with it, so nothing of the item
    // asked for before stays behind.
    void Clear();
};

// One entry of a query's result: the screen position once projected (-9999
// before), the provider's own item number and the provider (not owned).
struct TSkyItemRef
{
    static constexpr int16_t kNotProjected = -9999;

    int16_t X = kNotProjected;
    int16_t Y = kNotProjected;
    int32_t Index = 0;
    TSkyProvider* Provider = nullptr;

    // Inline: queries write thousands of these per field.
    void Init(TSkyProvider* provider, int32_t index)
    {
        X = kNotProjected;
        Y = kNotProjected;
        Index = index;
        Provider = provider;
    }
};

// The one interface of every star and object catalogue, on disk or online.
// A provider is made with its plain constructor, then Open; Configure and
// Prepare whenever the catalogue options change; Query per field; GetItem
// per reference the last query wrote; Close before it is destroyed. Used on
// one thread at a time.
//
//   provider->Open();
//   provider->Configure(GlobalOptions.Catalog1);
//   provider->Prepare();
//   const int32_t n = provider->Query(ra, dec, field, -99, 16, refs, refs.size() - 1, 0, maxCount);
//   for (int32_t i = 0; i < n; ++i) provider->GetItem(refs[i].Index, item, true);
class TSkyProvider
{
public:
    virtual ~TSkyProvider() = default;

    // Empty after a successful query, else why it failed for the user;
    // "NEED_DOWNLOAD" from a web provider whose field must first be fetched.
    std::string StatusText;
    // Which magnitude band the provider reports.
    int32_t BandCode = 0;
    // The provider's own magnitude window, narrowed further by each query's.
    double MinMag = 0.0;
    double MaxMag = 0.0;
    // Year to which providers with proper motions move their stars.
    double ProperMotionEpoch = 0.0;
    // The catalogue folder with its trailing "/", or empty.
    std::string CatalogDir;
    bool ShowNonStars = false;
    // Records of the catalogue's files whose position lies outside the sky
    // (RA outside 0 to below 360 degrees, Dec beyond a pole), counted as the
    // files are read: a damaged file's records are dropped, never handed out.
    int32_t DroppedRecords = 0;

    // Copies the option values above. The atlas calls Prepare after it.
    virtual void Configure(const TCatalogOptions& options);
    // A provider may check or reload its files here; the base does nothing.
    virtual void Prepare();
    // Called once after construction; false when the catalogue cannot be used.
    virtual bool Open() = 0;
    // Called once before the provider is destroyed.
    virtual bool Close() = 0;
    // Appends a reference for each item of the field centred at RA, Dec
    // (degrees) within the magnitude window MagBright..MagFaint. For the
    // star catalogues Field is the half-size of a box: an item is in it when
    // |dDec| <= Field and |dRA| x cos(min(|Dec| + Field, 90)) <= Field.
    // Writes at Refs[Start + n], at most MaxCount references, never beyond
    // LastIndex nor the end of Refs; answers how many it wrote.
    virtual int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                          std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                          int32_t maxCount) = 0;
    // Fills Item for an item number of the last query; false for an unknown
    // one. Without Full a provider may give only its catalogue's short name.
    virtual bool GetItem(int32_t index, TSkyItem& item, bool full) = 0;
    // Sets or clears the mark that comes back in TSkyItem::Marked; the base
    // keeps none.
    virtual void SetItemFlag(int32_t index, bool flag);
    // The download address of the field at RA, Dec for the web providers;
    // empty in the base.
    virtual std::string GetQueryText(double ra, double dec);
    // What the atlas's drawing pass passes as Full to GetItem; true in the base.
    virtual bool NamesWhileDrawing();
};

} // namespace ov
