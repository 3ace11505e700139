// The atlas options dialog's decisions: band lists and presets, enabling,
// the folders remembered per choice, the private folder of an empty edit,
// the OK paths on the atlas window, Cancel, and the defaults of each tab.

#include "atlas/OptionsChartRules.h"

#include "base/options/TObservatoryOptions.h"
#include "core/base/options/OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ov {
namespace optionschartrulestest {

using test::TScopedEnv;

// The atlas window's services as calls in order.
class TRecordingTarget : public IOptionsChartTarget
{
public:
    // Each overridden service but IsVisible appends its name, so comparing the whole vector checks
    // the order of the calls and that no further call was made. Nothing empties it here: a test
    // that uses one target for several steps has to clear it in between.
    std::vector<std::string> Calls;
    // Answered without an entry in Calls, so the expected lists hold however often the rules ask.
    bool IsVisible() const override { return true; }
    void RecreateProviders() override { Calls.emplace_back("Recreate"); }
    void ConfigureProviders() override { Calls.emplace_back("Configure"); }
    void ClearMinorPlanets() override { Calls.emplace_back("ClearMinorPlanets"); }
    void UpdateEphemerides() override { Calls.emplace_back("UpdateEphemerides"); }
    void StampSiteHint() override { Calls.emplace_back("StampSiteHint"); }
    void Recentre() override { Calls.emplace_back("Recentre"); }
    void Redraw() override { Calls.emplace_back("Redraw"); }
};

TEST(OptionsChartRules, BandListsAndPresets)
{
    struct TCase
    {
        // List is 1 or 2, the catalogue list of the dialog; Item is the choice within that list,
        // so the same number means another catalogue in the other list.
        int32_t List, Item;
        // Only the leading entries that name a band; the loop below expects "-" for the rest.
        std::vector<std::string_view> Bands;
        double Preset;
    };
    const TCase cases[] = {
        {1, kCat1None, {}, 0},
        {1, kCat1Gsc, {}, 0},
        {1, kCat1Ucac23, {}, 0},
        {1, kCat1Ucac4, {"Model", "Aperture", "ApassV", "ApassB", "ApassG", "ApassR", "ApassI"}, 0},
        {1, kCat1GaiaComp, {"G"}, 0},
        {1, kCat1Ucac5, {"Model", "GAIA G", "NOMAD R", "2MASS J", "2MASS H", "2MASS K"}, 0},
        {2, kCat2None, {}, 0},
        {2, kCat2Grappa, {"G", "Rp", "Bb"}, 20},
        {2, kCat2UsnoA, {"R", "B"}, 22},
        {2, kCat2UsnoB, {"R", "B"}, 18},
        {2, kCat2GaiaDR2Web, {"G", "Rp", "Bb"}, 16},
        {2, kCat2GaiaDR3Web, {"G", "Rp", "Bb"}, 16},
        {2, kCat2Apass, {"V", "B", "SG", "SR", "SI", "SU", "SZ"}, 0},
    };
    for (const TCase& c : cases) {
        const TCatalogBands bands = CatalogBands(c.List, c.Item);
        // Walks all kBandEntryCount entries and not just the named ones, so a leftover band behind
        // the last real one fails too. For kCat2UsnoA entries 0 and 1 must be "R" and "B", and
        // each from 2 on must be "-".
        for (size_t i = 0; i < kBandEntryCount; ++i) {
            const std::string_view expected = i < c.Bands.size() ? c.Bands[i] : "-";
            EXPECT_EQ(bands.Entries[i], expected) << c.List << "/" << c.Item << " entry " << i;
        }
        // No row of the first list has a preset; in the second, None and Apass expect 0 as well.
        EXPECT_EQ(bands.MaxMagPreset, c.Preset) << c.List << "/" << c.Item;
    }
    EXPECT_EQ(CatalogItemTexts(1).size(), 6u);
    EXPECT_EQ(CatalogItemTexts(2)[kCat2GaiaDR3Web], "GAIA DR3 (www)");
}

TEST(OptionsChartRules, EnablingOfProperMotionAndFolder)
{
    // Item by item: proper motion, folder.
    const bool list1[][2] = {{false, false}, {false, true}, {true, true},
                             {true, true},   {false, true}, {false, true}};
    // The item is the row number, so the rows have to keep the order of the choices. Row 1,
    // {false, true}, is a catalogue with a folder but no proper motion.
    for (int32_t item = 0; item < 6; ++item) {
        EXPECT_EQ(ProperMotionEnabled(1, item), list1[item][0]) << item;
        EXPECT_EQ(CatalogFolderEnabled(1, item), list1[item][1]) << item;
    }
    const bool list2[][2] = {{false, false}, {true, true},  {false, true}, {true, false},
                             {true, false},  {true, false}, {false, true}};
    // The two answers are independent: row 2 has only the folder, row 3 only proper motion, row 1
    // both.
    for (int32_t item = 0; item < 7; ++item) {
        EXPECT_EQ(ProperMotionEnabled(2, item), list2[item][0]) << item;
        EXPECT_EQ(CatalogFolderEnabled(2, item), list2[item][1]) << item;
    }
}

TEST(OptionsChartRules, AFolderIsRememberedPerChoiceAndFilledOnceByTheUser)
{
    // The last choice of each list is kept outside this test's variables. Were UCAC 4 still noted
    // from earlier, the first choice below would count as a repeat and give no folder.
    ResetLastFolderCatalogs();
    TCatalogOptions first;
    first.CatDir3 = "/data/ucac4/";
    first.CatDir5 = "";
    TCatalogOptions second;
    second.CatDir6 = "/data/apass/";
    EXPECT_EQ(RememberedFolder(first, 1, kCat1None), nullptr);
    // Compares addresses, not texts: the result points at the field inside the options passed in,
    // so it is valid only as long as they are.
    EXPECT_EQ(RememberedFolder(first, 1, kCat1Ucac4), &first.CatDir3);
    // The first list has six items, 0 to 5, so 6 is one past its end and gives null like "None".
    EXPECT_EQ(RememberedFolder(first, 1, 6), nullptr);
    EXPECT_EQ(RememberedFolder(second, 2, kCat2Apass), &second.CatDir6);

    // "UCAC 4" by hand fills CatDir3; choosing it again at once changes nothing.
    EXPECT_EQ(FolderForUserChoice(first, 1, kCat1Ucac4), std::optional<std::string>("/data/ucac4/"));
    EXPECT_EQ(LastFolderCatalog(1), kCat1Ucac4);
    EXPECT_EQ(FolderForUserChoice(first, 1, kCat1Ucac4), std::nullopt);
    // An empty remembered folder leaves the edit as it is, but the choice is noted.
    EXPECT_EQ(FolderForUserChoice(first, 1, kCat1Ucac5), std::nullopt);
    EXPECT_EQ(LastFolderCatalog(1), kCat1Ucac5);
    // UCAC 5 was noted in between although it filled nothing, so UCAC 4 is a new choice again and
    // its folder is offered a second time.
    EXPECT_EQ(FolderForUserChoice(first, 1, kCat1Ucac4), std::optional<std::string>("/data/ucac4/"));
    // The two lists remember apart.
    EXPECT_EQ(LastFolderCatalog(2), 0);
    EXPECT_EQ(FolderForUserChoice(second, 2, kCat2Apass), std::optional<std::string>("/data/apass/"));
    ResetLastFolderCatalogs();
    EXPECT_EQ(LastFolderCatalog(1), 0);
}

TEST(OptionsChartRules, TextsOfTheMinorPlanetsAndTheSite)
{
    EXPECT_EQ(MinorPlanetKey("  /data/mpc/ ", false), "/data/mpc/");
    // The flag adds a suffix to the same folder, so switching it alone already gives a different
    // key.
    EXPECT_EQ(MinorPlanetKey("/data/mpc/", true), "/data/mpc/&Soft00Cmt");
    EXPECT_EQ(MinorPlanetCodeCaption(true), "CJ95O010");
    EXPECT_EQ(MinorPlanetCodeCaption(false), "C/1995 O1");
    TObservatoryOptions site;
    site.Lon = 7.25;
    site.Lat = -33.5;
    // Without UseCoordinatesParallax the text shows zeros even though Lon and Lat are set. The
    // zeros are padded to three and two digits before the point, while real values, as in
    // "+7.25000", are not.
    EXPECT_EQ(SiteLonLatText(site), "+000.00000   +00.00000");
    site.UseCoordinatesParallax = true;
    EXPECT_EQ(SiteLonLatText(site), "+7.25000   -33.50000");
}

// OK with the atlas window: which calls each change makes.
TEST(OptionsChartRules, OkPaths)
{
    // What the dialog showed when it opened. Each case hands this to Begin and its own Choice to
    // the OK, so a case that repeats it differs by its edits or the site alone.
    const TOptionsChartChoice shown{kCat1Ucac4, kCat2UsnoB, "/cat1/", "/cat2/", "/mpc/"};
    struct TCase
    {
        const char* Name;
        TOptionsChartChoice Choice;
        std::vector<TOptionsChartEdit> Edits;
        bool SiteChanged;
        std::vector<std::string> Calls;
    };
    // Even an OK without a change configures and redraws; it does not recentre.
    const std::vector<std::string> reconfigure = {"Configure", "Redraw"};
    const std::vector<std::string> recreate = {"Recreate", "Configure", "Recentre"};
    // A changed folder counts only where the chosen catalogue uses one: "/other/" for UCAC 4 makes
    // new providers, "/x/" for USNO B does not. A changed orbit folder drops the loaded minor
    // planets but keeps the providers.
    const TCase cases[] = {
        {"nothing", shown, {}, false, reconfigure},
        {"a magnitude of the first", shown, {TOptionsChartEdit::Other}, false, {"Configure", "Recentre"}},
        {"band of the second", shown, {TOptionsChartEdit::Catalog2Decoding}, false, recreate},
        {"band of the first", shown, {TOptionsChartEdit::Catalog1Decoding}, false, recreate},
        {"limit of USNO B", shown, {TOptionsChartEdit::MagMax2}, false, recreate},
        {"another first catalogue",
         {kCat1Ucac5, kCat2UsnoB, "/cat1/", "/cat2/", "/mpc/"},
         {},
         false,
         recreate},
        {"first folder", {kCat1Ucac4, kCat2UsnoB, "/other/", "/cat2/", "/mpc/"}, {}, false, recreate},
        {"a folder of a web catalogue",
         {kCat1Ucac4, kCat2UsnoB, "/cat1/", "/x/", "/mpc/"},
         {},
         false,
         reconfigure},
        {"orbit folder",
         {kCat1Ucac4, kCat2UsnoB, "/cat1/", "/cat2/", "/mpc2/"},
         {},
         false,
         {"ClearMinorPlanets", "Configure", "Recentre"}},
        {"site", shown, {}, true, {"Configure", "UpdateEphemerides", "StampSiteHint", "Recentre"}},
    };
    for (const TCase& c : cases) {
        TOptionsChartState state;
        state.Begin(shown);
        for (TOptionsChartEdit edit : c.Edits)
            state.EditChanged(edit);
        // Has to come after Begin, which clears SiteChanged.
        state.SiteChanged = c.SiteChanged;
        TCatalogOptions cat1, cat2;
        TRecordingTarget atlas;
        ApplyOptionsChartOk(state, c.Choice, cat1, cat2, atlas);
        EXPECT_EQ(atlas.Calls, c.Calls) << c.Name;
    }
}

TEST(OptionsChartRules, OkPathsOfTheLimitAndTheFoldersOfTheSecondCatalogue)
{
    // The faint limit forces new providers only for an online catalogue.
    TOptionsChartState state;
    const TOptionsChartChoice usnoA{kCat1Ucac4, kCat2UsnoA, "/cat1/", "/cat2/", ""};
    state.Begin(usnoA);
    state.EditChanged(TOptionsChartEdit::MagMax2);
    // The flag is set for USNO A too, yet the calls below hold no "Recreate": the chosen catalogue
    // decides whether a new limit needs new providers.
    EXPECT_TRUE(state.Catalog2LimitChanged);
    TCatalogOptions cat1, cat2;
    TRecordingTarget atlas;
    ApplyOptionsChartOk(state, usnoA, cat1, cat2, atlas);
    EXPECT_EQ(atlas.Calls, (std::vector<std::string>{"Configure", "Recentre"}));

    // "GAIA DR3 (www)" with another folder text is no folder change; a
    // chosen "None" neither.
    for (int32_t item : {kCat2GaiaDR3Web, kCat2GaiaDR2Web, kCat2None}) {
        const TOptionsChartChoice choice{kCat1Ucac4, item, "/cat1/", "/cat2/", ""};
        // Begin takes the same item that is edited below, so Folder2 is the only difference the
        // rules can see.
        state.Begin(choice);
        TOptionsChartChoice edited = choice;
        edited.Folder2 = "/elsewhere/";
        EXPECT_FALSE(state.ProvidersNeedRecreating(edited)) << item;
    }
    // ... but for Grappa it is, and new providers remember both folders.
    const TOptionsChartChoice grappa{kCat1Ucac4, kCat2Grappa, "/cat1/", "/cat2/", ""};
    state.Begin(grappa);
    TOptionsChartChoice edited = grappa;
    edited.Folder2 = "/grappa/";
    // Otherwise the two calls of the first OK would stand in front of the three expected here.
    atlas.Calls.clear();
    ApplyOptionsChartOk(state, edited, cat1, cat2, atlas);
    EXPECT_EQ(atlas.Calls, (std::vector<std::string>{"Recreate", "Configure", "Recentre"}));
    // The first folder did not change, but it is stored as well. Each goes to the field of its
    // chosen item: UCAC 4 to CatDir3, Grappa to CatDir1.
    EXPECT_EQ(cat1.CatDir3, "/cat1/");
    EXPECT_EQ(cat2.CatDir1, "/grappa/");
    EXPECT_TRUE(state.CatalogsChanged);
}

TEST(OptionsChartRules, CancelRedrawsAfterAPreviewAndRecentresAfterASiteChange)
{
    TOptionsChartState state;
    state.Begin({});
    TRecordingTarget atlas;
    ApplyOptionsChartCancel(state, atlas);
    EXPECT_TRUE(atlas.Calls.empty());
    state.PreviewShown = true;
    ApplyOptionsChartCancel(state, atlas);
    EXPECT_EQ(atlas.Calls, (std::vector<std::string>{"Redraw"}));
    atlas.Calls.clear();
    // PreviewShown was set above and this test has not reset it, yet no "Redraw" is expected:
    // after a site change the recentring takes its place.
    state.SiteChanged = true;
    ApplyOptionsChartCancel(state, atlas);
    EXPECT_EQ(atlas.Calls, (std::vector<std::string>{"StampSiteHint", "Recentre"}));
    // A new showing forgets both.
    state.Begin({});
    EXPECT_FALSE(state.SiteChanged);
    EXPECT_FALSE(state.PreviewShown);
}

TEST(OptionsChartRules, DefaultsChangeOnlyTheirTab)
{
    // Apart from MaxMag, which has no default, each value set here differs from the default
    // expected below, so a reset that misses a field shows up.
    TOptionsChartValues values;
    values.Atlas.ShowVST = true;
    values.Atlas.StarsColor = 0;
    values.Atlas.StarsHalo = 10;
    values.Atlas.ImagesColor = 0x123456;
    values.Atlas.ImagesBlinkTime = 300;
    values.Atlas.FormatHMS = false;
    values.Atlas.MPCPackedFormat = true;
    values.Atlas.MinorPlanetExtraMag = 1.0;
    values.Atlas.MinorPlanetName = TMinorPlanetName::mpnCode;
    values.Catalog1.SwitchFOV = 9.0;
    values.Catalog2.ProperMotionEpoch = 2000.0;
    values.Catalog2.ShowNonStars = true;
    values.Catalog1.MaxMag = 13.0;

    // Each tab's reset works on its own copy, so the second starts from the same values and not
    // from what the first left.
    TOptionsChartValues options = values;
    SetOptionsTabDefaults(options);
    EXPECT_FALSE(options.Atlas.ShowVST);
    EXPECT_EQ(options.Atlas.StarsColor, 1);
    EXPECT_EQ(options.Atlas.StarsHalo, 50);
    EXPECT_EQ(options.Atlas.ImagesColor, 0xD0D0F0);
    EXPECT_EQ(options.Atlas.ImagesBlinkTime, 700);
    EXPECT_TRUE(options.Atlas.FormatHMS);
    // The catalogues' tab is left alone.
    EXPECT_TRUE(options.Atlas.MPCPackedFormat);
    EXPECT_EQ(options.Catalog1.SwitchFOV, 9.0);
    EXPECT_TRUE(options.Catalog2.ShowNonStars);

    TOptionsChartValues catalogs = values;
    SetCatalogsTabDefaults(catalogs);
    EXPECT_EQ(catalogs.Catalog1.SwitchFOV, 3.0);
    EXPECT_EQ(catalogs.Catalog2.ProperMotionEpoch, 2025.0);
    EXPECT_FALSE(catalogs.Catalog2.ShowNonStars);
    // The catalogues' tab also owns some fields of Atlas, while the others belong to the options'
    // tab. A reset therefore has to set field by field; assigning a fresh Atlas would wipe the
    // other tab's values.
    EXPECT_FALSE(catalogs.Atlas.MPCPackedFormat);
    EXPECT_EQ(catalogs.Atlas.MinorPlanetExtraMag, 3.5);
    EXPECT_EQ(catalogs.Atlas.MinorPlanetName, TMinorPlanetName::mpnName);
    // Magnitudes are no default; the options' tab is left alone.
    EXPECT_EQ(catalogs.Catalog1.MaxMag, 13.0);
    EXPECT_TRUE(catalogs.Atlas.ShowVST);
    EXPECT_EQ(catalogs.Atlas.ImagesBlinkTime, 300);
}

TEST(OptionsChartRules, AnEmptyFolderLoadsThePrivateFolderOfThisUser)
{
    test::TTempFolder root;
    TScopedEnv user("ORVETICA_USER_DIR", root / "user");
    EXPECT_EQ(LoadedCatalogFolder("/data/gaia/"), "/data/gaia/");

    EXPECT_EQ(LoadedCatalogFolder(""), root / "user/Temp/");
    struct stat st;
    // lstat describes a link itself and not its target, so S_ISDIR holds only for a real folder
    // made by the call above.
    ASSERT_EQ(lstat((root / "user/Temp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder open to others is refused, as its files may have been put
    // there by someone else; it is left as it is.
    for (const mode_t mode : {0777, 0750, 0705}) {
        // 0750 opens the folder to the group alone and 0705 to others alone, so a check of just
        // one of the two would let a case through. chmod sets the mode exactly, without the umask.
        ASSERT_EQ(chmod((root / "user/Temp").c_str(), mode), 0);
        EXPECT_EQ(LoadedCatalogFolder(""), root / "user/") << std::oct << mode;
        ASSERT_EQ(stat((root / "user/Temp").c_str(), &st), 0);
        // The mode must not be tightened in passing, as that would make the next call accept the
        // folder.
        EXPECT_EQ(st.st_mode & 0777, mode);
    }
    // With the mode back at 0700 the same folder is accepted again, so a refusal is not
    // remembered.
    ASSERT_EQ(chmod((root / "user/Temp").c_str(), 0700), 0);
    EXPECT_EQ(LoadedCatalogFolder(""), root / "user/Temp/");

    // A link in its place is refused: never the folder it points to.
    std::filesystem::remove(root / "user/Temp");
    std::filesystem::create_directories(root / "elsewhere");
    // The first argument is the target, the second the new link. symlink fails if that name
    // exists, hence the removal before it.
    ASSERT_EQ(symlink((root / "elsewhere").c_str(), (root / "user/Temp").c_str()), 0);
    const std::string folder = LoadedCatalogFolder("");
    EXPECT_NE(folder, root / "user/Temp/");
    EXPECT_FALSE(folder.starts_with(root / "elsewhere"));
    EXPECT_EQ(folder, root / "user/");
}

} // namespace optionschartrulestest
} // namespace ov
