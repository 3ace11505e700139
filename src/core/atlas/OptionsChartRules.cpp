/*
 * Holds the decisions behind the atlas options dialog: tables and small functions answer what a
 * catalogue choice offers, and a state object compares the choices at showing with those at OK.
 * Begin takes the starting choices, EditChanged marks what was touched, and ApplyOptionsChartOk
 * turns the difference into calls on the atlas window, from new providers down to a plain redraw.
 * A list number, 1 or 2, goes with each item number, because the same item means different
 * catalogues in the two lists. The choice each folder edit was last filled for is kept outside the
 * state object and outlives a showing.
 */
#include "atlas/OptionsChartRules.h"

#include "base/options/ProgramFolders.h"
#include "base/options/TObservatoryOptions.h"
#include "ui/OptionsTexts.h"
#include "vcl/TextHelpers.h"

namespace ov {

namespace {

// The position in the array is the item number, so the order must match TCatalog1Item. The length
// also bounds the items that RememberedFolder accepts.
constexpr std::string_view kCatalog1Texts[] = {"None",   "GSC / GSCACT",    "UCAC 2 / 3",
                                               "UCAC 4", "GAIA DR2 (comp)", "UCAC 5"};
constexpr std::string_view kCatalog2Texts[] = {"None",           "GAIA EDR3 (Grappa)", "USNO A 1-2",
                                               "USNO B 1 (www)", "GAIA DR2 (www)",     "GAIA DR3 (www)",
                                               "APASS (csv)"};

// One row of the band table: the list, its item, the entries from the first
// and the faint limit a user's choice presets.
struct TCatalogBandRow
{
    int32_t List;
    int32_t Item;
    // The entries from the first; the rest empty.
    std::array<std::string_view, kBandEntryCount> Entries;
    double MaxMagPreset;
};

// Choices without a row, such as "None" or GSC, get no bands and no preset. Entries must be filled
// without gaps, as copying stops at the first empty one.
const TCatalogBandRow kCatalogBandRows[] = {
    {1, kCat1Ucac4, {"Model", "Aperture", "ApassV", "ApassB", "ApassG", "ApassR", "ApassI"}, 0.0},
    {1, kCat1GaiaComp, {"G"}, 0.0},
    {1, kCat1Ucac5, {"Model", "GAIA G", "NOMAD R", "2MASS J", "2MASS H", "2MASS K"}, 0.0},
    {2, kCat2Grappa, {"G", "Rp", "Bb"}, 20.0},
    {2, kCat2UsnoA, {"R", "B"}, 22.0},
    {2, kCat2UsnoB, {"R", "B"}, 18.0},
    {2, kCat2GaiaDR2Web, {"G", "Rp", "Bb"}, 16.0},
    {2, kCat2GaiaDR3Web, {"G", "Rp", "Bb"}, 16.0},
    {2, kCat2Apass, {"V", "B", "SG", "SR", "SI", "SU", "SZ"}, 0.0},
};

// The slots last as long as the program and are shared by all callers; Begin does not clear them.
// Returning a reference lets callers write the slot as well.
int32_t& LastFolderSlot(int32_t list)
{
    static int32_t last[2] = {0, 0};
    return last[list == 2 ? 1 : 0];
}

int32_t ItemCount(int32_t list)
{
    return static_cast<int32_t>(CatalogItemTexts(list).size());
}

} // namespace

std::span<const std::string_view> CatalogItemTexts(int32_t list)
{
    if (list == 2) return kCatalog2Texts;
    return kCatalog1Texts;
}

// All entries start as "-" and the matching row overwrites the first ones: GAIA DR2 (comp) in list
// 1 gives "G" and seven dashes. The views point to string literals, so they stay valid after the
// call.
TCatalogBands CatalogBands(int32_t list, int32_t item)
{
    TCatalogBands bands;
    bands.Entries.fill("-");
    for (const TCatalogBandRow& row : kCatalogBandRows) {
        if (row.List != list || row.Item != item) continue;
        for (size_t i = 0; i < row.Entries.size() && !row.Entries[i].empty(); ++i)
            bands.Entries[i] = row.Entries[i];
        bands.MaxMagPreset = row.MaxMagPreset;
    }
    return bands;
}

bool ProperMotionEnabled(int32_t list, int32_t item)
{
    if (list == 2)
        return item == kCat2Grappa || item == kCat2UsnoB || item == kCat2GaiaDR2Web ||
               item == kCat2GaiaDR3Web;
    return item == kCat1Ucac23 || item == kCat1Ucac4;
}

bool IsWebCatalog2(int32_t item)
{
    return item == kCat2UsnoB || item == kCat2GaiaDR2Web || item == kCat2GaiaDR3Web;
}

// The online test applies to list 2 only: item 3 is an online catalogue there but UCAC 4, read
// from a folder, in list 1.
bool CatalogFolderEnabled(int32_t list, int32_t item)
{
    if (item == 0) return false;
    return list != 2 || !IsWebCatalog2(item);
}

// Item n uses slot n - 1. The range check against the list's length also guards this array: list 2
// reaches item 6 and so the last slot, and a longer list would need another folder field. The
// pointer leads into Options and lives no longer than it does.
std::string* RememberedFolder(TCatalogOptions& options, int32_t list, int32_t item)
{
    std::string* folders[] = {&options.CatDir1, &options.CatDir2, &options.CatDir3,
                              &options.CatDir4, &options.CatDir5, &options.CatDir6};
    if (item < 1 || item >= ItemCount(list)) return nullptr;
    return folders[item - 1];
}

const std::string* RememberedFolder(const TCatalogOptions& options, int32_t list, int32_t item)
{
    // The cast selects the other overload, without which this one would call itself forever.
    // Nothing is written, and the result is const again.
    return RememberedFolder(const_cast<TCatalogOptions&>(options), list, item);
}

std::optional<std::string> FolderForUserChoice(const TCatalogOptions& options, int32_t list, int32_t item)
{
    int32_t& last = LastFolderSlot(list);
    if (item == last) return std::nullopt;
    // The choice is noted even when no folder is found, so choosing the same item again leaves
    // alone whatever the user has typed since.
    last = item;
    const std::string* folder = RememberedFolder(options, list, item);
    if (folder == nullptr || folder->empty()) return std::nullopt;
    return *folder;
}

int32_t LastFolderCatalog(int32_t list)
{
    return LastFolderSlot(list);
}

void ResetLastFolderCatalogs()
{
    LastFolderSlot(1) = 0;
    LastFolderSlot(2) = 0;
}

std::string LoadedCatalogFolder(const std::string& stored)
{
    return stored.empty() ? ReadablePrivateTempFolder() : stored;
}

std::string MinorPlanetKey(std::string_view folder, bool soft00Cmt)
{
    std::string key(TrimText(folder));
    if (soft00Cmt) key += "&Soft00Cmt";
    return key;
}

std::string_view MinorPlanetCodeCaption(bool packed)
{
    return packed ? "CJ95O010" : "C/1995 O1";
}

std::string SiteLonLatText(const TObservatoryOptions& site)
{
    if (!site.UseCoordinatesParallax) return "+000.00000   +00.00000";
    return FormatSignedFloat(site.Lon, 5) + "   " + FormatSignedFloat(site.Lat, 5);
}

void SetOptionsTabDefaults(TOptionsChartValues& values)
{
    TAtlasOptions& atlas = values.Atlas;
    atlas.ShowVST = false;
    atlas.ShowBayerLabel = false;
    atlas.StarsColor = 1;
    atlas.StarsSaturation = 50;
    atlas.StarsHalo = 50;
    atlas.ImagesColor = 0xD0D0F0;
    atlas.ImagesOpacity = 90;
    atlas.ImagesBlinkColor = 0xFFFFFF;
    atlas.ImagesBlinkOpacity = 100;
    atlas.ImagesBlinkTime = 700;
    atlas.ImagesColorOnColor = false;
    atlas.FormatHMS = true;
}

void SetCatalogsTabDefaults(TOptionsChartValues& values)
{
    // Both catalogues get the same values, while the minor-planet settings exist once, in the
    // atlas options.
    for (TCatalogOptions* catalog : {&values.Catalog1, &values.Catalog2}) {
        catalog->ProperMotionEpoch = 2025.0;
        catalog->SwitchFOV = 3.0;
        catalog->ShowNonStars = false;
    }
    values.Atlas.MinorPlanetName = TMinorPlanetName::mpnName;
    values.Atlas.MPCPackedFormat = false;
    values.Atlas.MinorPlanetExtraMag = 3.5;
}

// Needed at each showing: a forced -1 or a flag left from the last one would otherwise make the
// next OK do needless work.
void TOptionsChartState::Begin(const TOptionsChartChoice& choice)
{
    InitialCatalog1 = choice.Catalog1;
    InitialCatalog2 = choice.Catalog2;
    InitialFolder1 = choice.Folder1;
    InitialFolder2 = choice.Folder2;
    InitialMinorPlanetKey = choice.MinorPlanetKey;
    CatalogsChanged = false;
    Catalog2LimitChanged = false;
    SiteChanged = false;
    PreviewShown = false;
}

void TOptionsChartState::EditChanged(TOptionsChartEdit edit)
{
    // Set for every edit, "Other" included, so that OK queries again instead of only redrawing.
    CatalogsChanged = true;
    switch (edit) {
    case TOptionsChartEdit::MagMax2:
        // Only noted here, since whether a new limit needs new providers depends on the second
        // catalogue chosen at OK.
        Catalog2LimitChanged = true;
        break;
    case TOptionsChartEdit::Catalog1Decoding:
        // Real choices start at 0, so -1 matches none and ProvidersNeedRecreating answers true.
        InitialCatalog1 = -1;
        break;
    case TOptionsChartEdit::Catalog2Decoding:
        InitialCatalog2 = -1;
        break;
    case TOptionsChartEdit::Other:
        break;
    }
}

// A folder counts only when the choice reads from it: a new Folder2 under GAIA DR2 (www) changes
// nothing, but under GAIA EDR3 (Grappa) it forces new providers.
bool TOptionsChartState::ProvidersNeedRecreating(const TOptionsChartChoice& choice) const
{
    const bool sameChoices = choice.Catalog1 == InitialCatalog1 && choice.Catalog2 == InitialCatalog2;
    const bool folder1Same = choice.Folder1 == InitialFolder1 || choice.Catalog1 == kCat1None;
    const bool folder2Same =
        choice.Folder2 == InitialFolder2 || choice.Catalog2 == kCat2None || IsWebCatalog2(choice.Catalog2);
    return !(sameChoices && folder1Same && folder2Same);
}

void ApplyOptionsChartOk(TOptionsChartState& state, const TOptionsChartChoice& choice,
                         TCatalogOptions& catalog1, TCatalogOptions& catalog2, IOptionsChartTarget& atlas)
{
    // A new faint limit of an online catalogue needs a new download.
    if (state.Catalog2LimitChanged && choice.Catalog2 >= kCat2UsnoB) state.InitialCatalog2 = -1;
    if (state.ProvidersNeedRecreating(choice)) {
        atlas.RecreateProviders();
        state.CatalogsChanged = true;
        // "None" has no slot and yields null, so its folder text is not stored.
        if (std::string* folder = RememberedFolder(catalog1, 1, choice.Catalog1)) *folder = choice.Folder1;
        if (std::string* folder = RememberedFolder(catalog2, 2, choice.Catalog2)) *folder = choice.Folder2;
    }
    if (choice.MinorPlanetKey != state.InitialMinorPlanetKey) {
        atlas.ClearMinorPlanets();
        state.CatalogsChanged = true;
    }
    // Runs on every OK and after any recreation, so that new providers are configured before the
    // query below.
    atlas.ConfigureProviders();
    if (state.SiteChanged) {
        atlas.UpdateEphemerides();
        atlas.StampSiteHint();
    }
    // CatalogsChanged may have been set by the steps above as well as by an edit, so this choice
    // has to come last.
    if (state.CatalogsChanged || state.SiteChanged)
        atlas.Recentre();
    else
        atlas.Redraw();
}

// A site change takes precedence, and the preview flag is then not looked at, so at most one of
// Recentre and Redraw is called.
void ApplyOptionsChartCancel(const TOptionsChartState& state, IOptionsChartTarget& atlas)
{
    if (state.SiteChanged) {
        atlas.StampSiteHint();
        atlas.Recentre();
    } else if (state.PreviewShown) {
        atlas.Redraw();
    }
}

} // namespace ov
