#pragma once

#include "base/options/TAtlasOptions.h"
#include "base/options/TCatalogOptions.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ov {

class TObservatoryOptions;

// What the atlas options dialog ("Star atlas") decides, apart from its
// controls: the band lists of the two catalogue choices, which controls a
// choice enables, the folders remembered per choice, whether OK must make
// the catalogue providers again, and the default values of each tab. The
// dialog edits copies of the options (TOptionsChartValues) and runs these
// rules on them; the atlas window is reached through IOptionsChartTarget.
//
//   TOptionsChartState state;
//   state.Begin(dialog.Choice());                 // at each showing
//   state.EditChanged(TOptionsChartEdit::Band2);  // a control changed
//   ApplyOptionsChartOk(state, dialog.Choice(), GlobalOptions.Catalog1, GlobalOptions.Catalog2, atlas);

// The items of the first catalogue list ("None" .. "UCAC 5").
enum TCatalog1Item : int32_t
{
    kCat1None = 0,
    kCat1Gsc = 1,
    kCat1Ucac23 = 2,
    kCat1Ucac4 = 3,
    kCat1GaiaComp = 4,
    kCat1Ucac5 = 5
};
// The items of the second catalogue list ("None" .. "APASS (csv)").
enum TCatalog2Item : int32_t
{
    kCat2None = 0,
    kCat2Grappa = 1,
    kCat2UsnoA = 2,
    kCat2UsnoB = 3,
    kCat2GaiaDR2Web = 4,
    kCat2GaiaDR3Web = 5,
    kCat2Apass = 6
};

// The texts of the catalogue list List (1 or 2), in item order.
std::span<const std::string_view> CatalogItemTexts(int32_t list);

inline constexpr int32_t kBandEntryCount = 8;

// The band entries of a catalogue choice and the faint limit its choice by
// the user presets (0: none).
struct TCatalogBands
{
    std::array<std::string_view, kBandEntryCount> Entries;
    double MaxMagPreset = 0.0;
};
// "-" for every entry a choice has no band for.
TCatalogBands CatalogBands(int32_t list, int32_t item);

// The proper-motion epoch applies to the choice.
bool ProperMotionEnabled(int32_t list, int32_t item);
// The choice reads its stars from a folder (not "None", not an online one).
bool CatalogFolderEnabled(int32_t list, int32_t item);
// The second catalogue's online choices: their folder does not count.
bool IsWebCatalog2(int32_t item);

// The folder remembered for a choice (CatDir1 .. CatDir5 of the first
// catalogue, CatDir1 .. CatDir6 of the second); null for "None" or an item
// outside the list.
std::string* RememberedFolder(TCatalogOptions& options, int32_t list, int32_t item);
const std::string* RememberedFolder(const TCatalogOptions& options, int32_t list, int32_t item);

// The user chose Item in list List while the dialog is shown: the folder
// that goes into the folder edit, when one is remembered and the choice
// differs from the one the edit was last filled for (which it becomes).
std::optional<std::string> FolderForUserChoice(const TCatalogOptions& options, int32_t list, int32_t item);
// The choice each folder edit was last filled for; 0 at start.
int32_t LastFolderCatalog(int32_t list);
void ResetLastFolderCatalogs();

// The folder edit for a stored folder: an empty one becomes the program's
// private temporary folder ("Temp/" in the user-files folder, made for this
// user alone), never a folder others may write into or may have written into
// (then the user-files folder).
std::string LoadedCatalogFolder(const std::string& stored);

// The key that tells whether the minor-planet files changed: the trimmed
// folder, followed by "&Soft00Cmt" when that comet file is chosen.
std::string MinorPlanetKey(std::string_view folder, bool soft00Cmt);

// The code-format caption of the minor-planet names: "CJ95O010" packed,
// else "C/1995 O1".
std::string_view MinorPlanetCodeCaption(bool packed);

// The site line of the dialog: "+000.00000   +00.00000" while positions are
// geocentric, else the longitude and latitude with five decimals and a
// sign, three blanks apart.
std::string SiteLonLatText(const TObservatoryOptions& site);

// The values the dialog edits, copied from the options.
struct TOptionsChartValues
{
    TAtlasOptions Atlas;
    TCatalogOptions Catalog1;
    TCatalogOptions Catalog2;
};

// "Default values" on the "Options" tab and on the "Catalogs" tab: only
// what that tab shows changes.
void SetOptionsTabDefaults(TOptionsChartValues& values);
void SetCatalogsTabDefaults(TOptionsChartValues& values);

// The catalogue choices and folders as the dialog shows them.
struct TOptionsChartChoice
{
    int32_t Catalog1 = 0;
    int32_t Catalog2 = 0;
    std::string Folder1;
    std::string Folder2;
    std::string MinorPlanetKey;
};

// The controls whose change marks more than "the catalogues changed".
enum class TOptionsChartEdit : uint8_t
{
    Other,
    // The second catalogue's faint limit.
    MagMax2,
    // A band list, or an "Uncertain objects" box: the providers decode
    // their plates by both, so either forces new providers.
    Catalog1Decoding,
    Catalog2Decoding
};

// The state of one showing of the dialog.
class TOptionsChartState
{
public:
    // The choices at the showing; -1 forces new providers.
    int32_t InitialCatalog1 = 0;
    int32_t InitialCatalog2 = 0;
    std::string InitialFolder1;
    std::string InitialFolder2;
    std::string InitialMinorPlanetKey;
    bool CatalogsChanged = false;
    bool Catalog2LimitChanged = false;
    bool SiteChanged = false;
    bool PreviewShown = false;

    // The dialog is shown with Choice: remembered, flags cleared.
    void Begin(const TOptionsChartChoice& choice);
    // A catalogue control changed while the dialog is shown.
    void EditChanged(TOptionsChartEdit edit);
    // OK must free and make the providers again for Choice: a choice
    // differs from the one shown (or was forced), or a folder that counts
    // changed.
    bool ProvidersNeedRecreating(const TOptionsChartChoice& choice) const;
};

// The atlas window's services the dialog uses.
class IOptionsChartTarget
{
public:
    virtual ~IOptionsChartTarget() = default;
    // The window is shown (a preview can be seen).
    virtual bool IsVisible() const = 0;
    // Frees the catalogue providers and makes them again from the options.
    virtual void RecreateProviders() = 0;
    virtual void ConfigureProviders() = 0;
    virtual void ClearMinorPlanets() = 0;
    virtual void UpdateEphemerides() = 0;
    virtual void StampSiteHint() = 0;
    virtual void Recentre() = 0;
    virtual void Redraw() = 0;
};

// OK with an atlas window, after the controls went into the options: the
// providers made again, the minor planets cleared, the site's bodies
// recomputed as needed, then a query again or only a redraw. New
// providers also store each catalogue's folder as the one remembered for
// its choice.
void ApplyOptionsChartOk(TOptionsChartState& state, const TOptionsChartChoice& choice,
                         TCatalogOptions& catalog1, TCatalogOptions& catalog2, IOptionsChartTarget& atlas);
// Cancel with an atlas window: a site change (already in the options)
// queries again, a preview redraws with the options as they were.
void ApplyOptionsChartCancel(const TOptionsChartState& state, IOptionsChartTarget& atlas);

} // namespace ov
