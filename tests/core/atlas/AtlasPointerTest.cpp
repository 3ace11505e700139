// The atlas engine under the pointer without its window: the hit test over
// the query's references, presses, drags and releases on the chart, the
// manual identification, the selected-star square, the status texts and
// the chart's stars and objects handed to other windows.

#include "core/astrometry/SyntheticStars.h"
#include "core/atlas/AtlasPassSupport.h"
#include "core/atlas/EphemerisFixtures.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterTool.h"
#include "astrometry/IFormText.h"
#include "atlas/PlanetSeries.h"
#include "atlas/StarDesignations.h"
#include "atlas/TStarNamesProvider.h"
#include "base/SexagesimalTexts.h"
#include "base/image/TAImage.h"
#include "base/stars/TStarList.h"
#include "documents/uAstroDoc.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ov::test::atlas_pointer {

using atlas_pass::TItemsProvider;

// Most tests press this pixel. It is the middle of the 400 x 300 chart that the base fixture sets
// up, so offsets of up to 100 pixels stay on the chart.
constexpr int32_t kPx = 200;
constexpr int32_t kPy = 150;
// A slot number that stands for an entry without provider.
constexpr int32_t kNullEntry = -1;

// Records the marks the atlas hands back after the information window.
class TFlagProvider : public TItemsProvider
{
public:
    // The calls in their order, as item number and mark. Clear() empties Items but not this list,
    // so a test that counts marks has to empty it itself.
    std::vector<std::pair<int32_t, bool>> Flags;
    // The index is the provider's own item number, not the place of the reference in Engine.Refs.
    void SetItemFlag(int32_t index, bool flag) override { Flags.emplace_back(index, flag); }
};

// Builds an item at the centre of the chart. The sky position is independent of the pixel at which
// Place() puts its reference, so a test can tell which of the two the engine used. A BV of 99
// stands for a star without a colour.
TSkyItem ItemOfKind(int32_t kind, const std::string& name)
{
    TSkyItem item;
    item.RA = 83.8;
    item.Dec = 0.0;
    item.Mag = 9.0f;
    item.BV = 99.0f;
    item.Kind = kind;
    item.Name = name;
    return item;
}

// The kind a provider slot hands out.
int32_t KindOfSlot(int32_t slot)
{
    // Catalogue slots fall to the default and give a plain star. Several kinds can share a slot,
    // as comets do with asteroids; a test that needs such a kind builds its item itself and calls
    // the longer Place().
    switch (slot) {
    case TAtlasEngine::kSlotDeepSky:
        return kSkyKindGalaxy;
    case TAtlasEngine::kSlotMinorPlanets:
        return kSkyKindAsteroid;
    case TAtlasEngine::kSlotSolarSystem:
        return kSkyKindSolarSystem;
    case TAtlasEngine::kSlotStarNames:
        return kSkyKindNamedStar;
    case TAtlasEngine::kSlotVariableStars:
        return kSkyKindVariableStar;
    default:
        return kSkyKindStar;
    }
}

// Fills the engine's reference array by hand instead of running a query and a drawing pass. The
// pixel of an entry, its order in the array and its provider are then exactly what the test says,
// without any projection between them.
class TAtlasPointerTest : public atlas_pass::TAtlasPassTest
{
protected:
    // The base constructor has already reset the global options, so the switches set here start
    // from the defaults and the base destructor takes them back.
    TAtlasPointerTest()
    {
        // Slot() may be called for these six slots, since its cast relies on the provider type put
        // in here.
        for (int32_t slot :
             {TAtlasEngine::kSlotDeepSky, TAtlasEngine::kSlotCatalog1, TAtlasEngine::kSlotMinorPlanets,
              TAtlasEngine::kSlotSolarSystem, TAtlasEngine::kSlotStarNames, TAtlasEngine::kSlotVariableStars})
            Engine.Providers[static_cast<size_t>(slot)] = std::make_unique<TFlagProvider>();
        ClearRefs();
        // The hit test passes over kinds that are switched off, so these are switched on for the
        // tests that don't deal with hiding.
        Options().ShowAllDeepsky = true;
        Options().ShowVST = true;
        Options().ShowAllMinorPlanets = true;
    }

    // The cast is unchecked. It holds while the slot keeps the provider from the constructor; a
    // test that puts another provider type into a slot must not call this for it.
    TFlagProvider& Slot(int32_t slot)
    {
        return static_cast<TFlagProvider&>(*Engine.Providers[static_cast<size_t>(slot)]);
    }
    // Takes the fixture back to an empty sky. References and items go together, because a
    // reference holds an item number that means nothing once the provider's list is emptied.
    void ClearRefs()
    {
        // A fresh reference has no provider, and the engine's scan stops at the first such entry.
        // The entries after the placed ones therefore end the list.
        for (TSkyItemRef& r : Engine.Refs)
            r = TSkyItemRef{};
        // The next Place() has to start at entry 0 again. With a gap of empty entries before it
        // the hit test would stop before reaching the new one.
        used_ = 0;
        // The dynamic cast passes over empty slots and over providers of another type, such as the
        // real star names provider that one test installs.
        for (const std::unique_ptr<TSkyProvider>& provider : Engine.Providers)
            if (auto* items = dynamic_cast<TFlagProvider*>(provider.get())) items->Clear();
    }
    // Appends a reference to Item, drawn at (X, Y), in the slot's provider;
    // its index in Refs. kNullEntry leaves an entry without provider.
    int32_t Place(int32_t slot, const TSkyItem& item, int32_t x, int32_t y)
    {
        // There is no range check: used_ must stay below the size of Engine.Refs.
        TSkyItemRef& ref = Engine.Refs[static_cast<size_t>(used_)];
        if (slot != kNullEntry) {
            TFlagProvider& provider = Slot(slot);
            provider.Add(item);
            // Add() has just numbered the item with its place in the provider's list, so the last
            // place is its number. The first item in a provider is number 0 even if other slots
            // have already filled entries of Refs.
            ref.Init(&provider, static_cast<int32_t>(provider.Items.size()) - 1);
            // Coordinates are stored in 16 bits, so pixels given here must fit that range.
            ref.X = static_cast<int16_t>(x);
            ref.Y = static_cast<int16_t>(y);
        }
        // An entry without provider uses up a place too, so that a test can put one between two
        // others.
        return used_++;
    }
    // Takes the kind from the slot. The item gets the default sky position of ItemOfKind(),
    // whatever pixel is given.
    int32_t Place(int32_t slot, int32_t x, int32_t y, const std::string& name)
    {
        return Place(slot, ItemOfKind(KindOfSlot(slot), name), x, y);
    }
    // The sky position of a paint-box pixel.
    std::pair<double, double> Sky(int32_t x, int32_t y) const
    {
        // The answer holds for the chart as it stands. After a pan, a zoom or SetChart() the same
        // pixel has another sky position and must be asked for again.
        double ra = 0.0, dec = 0.0;
        Engine.ScreenToRaDec(x, y, ra, dec);
        return {ra, dec};
    }
    void Centre(double& ra, double& dec) const { Engine.Chart->GetCentre(ra, dec); }

    // The number of entries filled in Engine.Refs, and so the index of the next one. A test that
    // fills an entry directly has to advance it as well.
    int32_t used_ = 0;
};

// ---- Hit test ----

struct TEntry
{
    // A provider slot, or kNullEntry for an entry that ends the scan.
    int32_t Slot;
    // The offset in pixels from the pointer at (kPx, kPy).
    int32_t Dx;
    int32_t Dy;
};

// Entries are placed in the order given, and Expected is an index into that order. The three
// switches are the display options for deep-sky objects, variable stars and minor planets.
struct THitCase
{
    const char* Name;
    std::vector<TEntry> Entries;
    bool Deep;
    bool Variables;
    bool MinorPlanets;
    // The entry found, -1 for none.
    int32_t Expected;
};

// Runs the hit test over small hand-made arrays. Stars have a short reach and deep-sky objects a
// longer one, but a star within its reach wins over a deep-sky object that is farther away,
// whichever comes first in the array.
TEST_F(TAtlasPointerTest, HitTestWeighsDistancesByKind)
{
    constexpr int32_t deep = TAtlasEngine::kSlotDeepSky;
    constexpr int32_t star = TAtlasEngine::kSlotCatalog1;
    constexpr int32_t minor = TAtlasEngine::kSlotMinorPlanets;
    constexpr int32_t solar = TAtlasEngine::kSlotSolarSystem;
    constexpr int32_t names = TAtlasEngine::kSlotStarNames;
    constexpr int32_t variables = TAtlasEngine::kSlotVariableStars;
    // The offsets lie close to the limits. For a star (3, 1) is 3.16 pixels away and inside 3.2,
    // while (3, 2) is 3.61 and outside. For deep sky (6, 6) is 8.49 and inside 9, (7, 7) is 9.90
    // and outside though within the 8-pixel box, and (9, 0) fails by the box. At equal distance
    // the later entry wins.
    const THitCase cases[] = {
        {"two stars a pixel away: the later one", {{star, 1, 0}, {star, 0, -1}}, true, true, true, 1},
        {"the nearer star before a later one", {{star, 0, 1}, {star, 2, 0}}, true, true, true, 0},
        {"a star within 3.2 pixels", {{star, 3, 1}}, true, true, true, 0},
        {"a star beyond 3.2 pixels", {{star, 3, 2}}, true, true, true, -1},
        {"deep sky at 4 beats a star beyond reach", {{deep, 4, 0}, {star, 3, 2}}, true, true, true, 0},
        {"a star at 2 beats deep sky at 4", {{deep, 4, 0}, {star, 2, 0}}, true, true, true, 1},
        {"a star at 2 beats later deep sky at 4", {{star, 2, 0}, {deep, 4, 0}}, true, true, true, 0},
        {"deep sky at 8.5 pixels", {{deep, 6, 6}}, true, true, true, 0},
        {"deep sky beyond 9 pixels", {{deep, 7, 7}}, true, true, true, -1},
        {"deep sky outside the 8-pixel box", {{deep, 9, 0}}, true, true, true, -1},
        {"deep sky hidden", {{deep, 1, 0}}, false, true, true, -1},
        {"a variable star", {{variables, 5, 0}}, true, true, true, 0},
        {"variable stars hidden", {{variables, 0, 0}}, true, false, true, -1},
        {"an asteroid", {{minor, 1, 1}}, true, true, true, 0},
        {"minor planets hidden", {{minor, 0, 0}}, true, true, false, -1},
        {"a solar-system body", {{solar, 0, 3}}, true, true, true, 0},
        {"a star name alone is no object", {{names, 0, 0}}, true, true, true, -1},
        {"a star name is never the object", {{star, 2, 0}, {names, 0, 0}}, true, true, true, 0},
        {"the scan ends at an entry without provider",
         {{star, 5, 0}, {kNullEntry, 0, 0}, {star, 0, 0}},
         true,
         true,
         true,
         -1},
    };
    for (const THitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this the indices in Expected would not start at 0 for the next case.
        ClearRefs();
        Options().ShowAllDeepsky = c.Deep;
        Options().ShowVST = c.Variables;
        Options().ShowAllMinorPlanets = c.MinorPlanets;
        for (size_t i = 0; i < c.Entries.size(); ++i) {
            const TEntry& e = c.Entries[i];
            // The name carries the entry's index, so the item's content can be checked as well as
            // its place.
            Place(e.Slot, kPx + e.Dx, kPy + e.Dy, "entry " + std::to_string(i));
        }
        TSkyItem item;
        const bool hit = Engine.ObjectAt(kPx, kPy, item);
        EXPECT_EQ(hit, c.Expected >= 0);
        // The item is looked at only if one was both expected and found; a wrong hit or miss is
        // already reported by the line above.
        if (hit && c.Expected >= 0) {
            // RefIndex tells that the right entry was chosen, and the name that its item was read
            // from the right provider. The two can differ because items are numbered within their
            // provider.
            EXPECT_EQ(item.RefIndex, c.Expected);
            EXPECT_EQ(item.Name, "entry " + std::to_string(c.Expected));
        }
    }
}

// The mark for an entry that was not projected is stored in X and Y like a pixel, so the hit test
// has to leave such an entry out before it measures distances.
TEST_F(TAtlasPointerTest, HitTestSkipsEntriesNotProjected)
{
    Place(TAtlasEngine::kSlotCatalog1, TSkyItemRef::kNotProjected, TSkyItemRef::kNotProjected, "not drawn");
    TSkyItem item;
    EXPECT_FALSE(Engine.ObjectAt(-999, -999, item));
}

// An entry can lie right under the pointer and still give no item. The press, the move and the
// release must then behave as they do over empty sky.
TEST_F(TAtlasPointerTest, HitTestFindsNothingWhenTheProviderRefusesTheItem)
{
    const int32_t star = Place(TAtlasEngine::kSlotCatalog1, kPx, kPy, "unreadable");
    // Failing holds the provider's item numbers, so the number is taken from the reference and not
    // from its place in Refs.
    Slot(TAtlasEngine::kSlotCatalog1).Failing.insert(Engine.Refs[static_cast<size_t>(star)].Index);
    TSkyItem item;
    EXPECT_FALSE(Engine.ObjectAt(kPx, kPy, item));
    // The pointer over it shows the sky, and a click asks for no information.
    const TChartHover hover = Engine.ChartMouseMove(kPx, kPy);
    EXPECT_EQ(hover.Cursor, kCursorSky);
    EXPECT_EQ(hover.Text, Engine.PositionInfoText(kPx, kPy));
    Engine.ChartMouseDown(vcl::mbLeft, {}, kPx, kPy, nullptr);
    EXPECT_FALSE(Engine.ClickOnObject);
    EXPECT_EQ(Engine.ChartMouseUp(vcl::mbLeft, {}, kPx, kPy), TChartRelease::None);
    Slot(TAtlasEngine::kSlotCatalog1).Failing.clear();
}

TEST_F(TAtlasPointerTest, HitTestAppendsTheNameOfABrightStarBesideIt)
{
    // The real star names are read from the program's resources here. The base destructor resets
    // the global options and with them this folder.
    GlobalOptions.ProgramFolder = std::string(ORVETICA_TEST_DATA) + "/../../resources/atlas/";
    ResetStarDesignations();
    // This replaces the recording provider in the slot, so Slot() is not usable for it in this
    // test. ClearRefs() skips it by its type.
    Engine.Providers[TAtlasEngine::kSlotStarNames] = std::make_unique<TStarNamesProvider>();
    ASSERT_TRUE(Engine.Providers[TAtlasEngine::kSlotStarNames]->Open());
    const TStarDesignation* sirius = StarDesignationRecord(0);
    ASSERT_NE(sirius, nullptr);

    // Both references share a pixel, so only the distance on the sky decides. At 5 arcseconds,
    // 0.0014 degrees, the name belongs to the star; at 30 arcseconds, 0.0083 degrees, it doesn't.
    const std::pair<double, const char*> cases[] = {{5.0, "HIP 32349 - Alpha CMA - Sirius"},
                                                    {30.0, "HIP 32349"}};
    for (const auto& [arcseconds, expected] : cases) {
        SCOPED_TRACE(arcseconds);
        ClearRefs();
        TSkyItem star = ItemOfKind(kSkyKindStar, "HIP 32349");
        // The catalogue star is laid out from the position of the named star itself, shifted in
        // declination alone, so the separation is exactly the number of arcseconds.
        star.RA = sirius->RADeg();
        star.Dec = sirius->DecDeg() + arcseconds / 3600.0;
        // The name is drawn later, on the star.
        Place(TAtlasEngine::kSlotCatalog1, star, kPx + 1, kPy);
        // Place() would add an item to a recording provider, so this entry is filled by hand.
        // Advancing used_ keeps it directly behind the star without a gap.
        TSkyItemRef& name = Engine.Refs[static_cast<size_t>(used_++)];
        name.Init(Engine.Providers[TAtlasEngine::kSlotStarNames].get(), 0);
        name.X = kPx + 1;
        name.Y = kPy;
        TSkyItem item;
        ASSERT_TRUE(Engine.ObjectAt(kPx, kPy, item));
        EXPECT_EQ(item.Name, expected);
    }
    ResetStarDesignations();
}

// ---- Presses, drags and releases ----

TEST_F(TAtlasPointerTest, RightClickOpensThePopupWithinTwoPixels)
{
    struct TCase
    {
        int32_t Dx;
        int32_t Dy;
        bool Popup;
    };
    // The two axes are measured separately: (2, 2) is 2.83 pixels away and still a click, while 3
    // pixels along one axis make a drag.
    const TCase cases[] = {{0, 0, true}, {2, 0, true},  {0, -2, true},
                           {2, 2, true}, {3, 0, false}, {0, 3, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dx << "," << c.Dy);
        // The cases that drag move the centre, so the chart is set up afresh for each one.
        SetChart(400, 300, 10.0);
        double ra0 = 0.0, dec0 = 0.0;
        Centre(ra0, dec0);
        Engine.ChartMouseDown(vcl::mbRight, {}, kPx, kPy, nullptr);
        EXPECT_FALSE(Engine.ClickOnObject);
        // Panning happens in the move and not in the release, so the move has to come first, as it
        // does with a real pointer.
        Engine.ChartMouseMove(kPx + c.Dx, kPy + c.Dy);
        const TChartRelease release = Engine.ChartMouseUp(vcl::mbRight, {}, kPx + c.Dx, kPy + c.Dy);
        EXPECT_FALSE(Engine.Dragging);
        double ra = 0.0, dec = 0.0;
        Centre(ra, dec);
        if (c.Popup) {
            EXPECT_EQ(release, TChartRelease::Popup);
            // The target is the sky under the pixel where the button was released, which may be up
            // to 2 pixels from the press. The chart has not moved in this branch, so the
            // conversion still fits.
            const auto [skyRA, skyDec] = Sky(kPx + c.Dx, kPy + c.Dy);
            EXPECT_DOUBLE_EQ(Engine.TargetRA, skyRA);
            EXPECT_DOUBLE_EQ(Engine.TargetDec, skyDec);
            EXPECT_EQ(Engine.TargetName, "");
            EXPECT_DOUBLE_EQ(ra, ra0);
            EXPECT_DOUBLE_EQ(dec, dec0);
        } else {
            EXPECT_EQ(release, TChartRelease::None);
            // A drag along one axis may change only one of the coordinates, so it is enough that
            // one of them differs.
            EXPECT_FALSE(ra == ra0 && dec == dec0) << "the chart was dragged";
        }
    }
}

TEST_F(TAtlasPointerTest, RightClickOnAnObjectTargetsIt)
{
    TSkyItem galaxy = ItemOfKind(kSkyKindGalaxy, "NGC 1976");
    // The position differs from the sky under the pointer, which lies near Dec 0. The target can
    // then be seen to come from the object and not from the pixel.
    galaxy.RA = 83.82;
    galaxy.Dec = -5.39;
    Place(TAtlasEngine::kSlotDeepSky, galaxy, kPx + 1, kPy);
    // A leftover name shows that the click replaces it.
    Engine.TargetName = "old";
    Engine.ChartMouseDown(vcl::mbRight, {}, kPx, kPy, nullptr);
    EXPECT_FALSE(Engine.ClickOnObject) << "only the left button clicks an object";
    ASSERT_EQ(Engine.ChartMouseUp(vcl::mbRight, {}, kPx, kPy), TChartRelease::Popup);
    EXPECT_EQ(Engine.TargetName, "NGC 1976");
    EXPECT_DOUBLE_EQ(Engine.TargetRA, 83.82);
    EXPECT_DOUBLE_EQ(Engine.TargetDec, -5.39);
}

TEST_F(TAtlasPointerTest, LeftClickOnAnObjectAsksForItsInformation)
{
    // Placed once for all cases: SetChart() changes the chart but not the references, so the
    // object stays at this pixel.
    Place(TAtlasEngine::kSlotDeepSky, kPx, kPy, "M 42");
    struct TCase
    {
        const char* Name;
        vcl::TShiftState Shift;
        int32_t Move;
        TChartRelease Expected;
    };
    // A move of up to 2 pixels still counts as a click. Ctrl is kept for adding stars to an image
    // on the chart, so a click with it opens no information even if there is no such image; Shift
    // alone changes nothing.
    const TCase cases[] = {
        {"a click", {}, 0, TChartRelease::ObjectInfo},
        {"a click that moved 2 pixels", {}, 2, TChartRelease::ObjectInfo},
        {"a drag of 3 pixels", {}, 3, TChartRelease::None},
        {"Ctrl without a field image", {vcl::ssCtrl}, 0, TChartRelease::None},
        {"Shift", {vcl::ssShift}, 0, TChartRelease::ObjectInfo},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetChart(400, 300, 10.0);
        Engine.ChartMouseDown(vcl::mbLeft, c.Shift, kPx, kPy, nullptr);
        // The press already fixes the object and keeps it in DownItem. Whether it becomes a click
        // is decided at the release, so this is true for the drag as well.
        EXPECT_TRUE(Engine.ClickOnObject);
        EXPECT_EQ(Engine.DownItem.Name, "M 42");
        Engine.ChartMouseMove(kPx + c.Move, kPy);
        EXPECT_EQ(Engine.ChartMouseUp(vcl::mbLeft, c.Shift, kPx + c.Move, kPy), c.Expected);
    }
    // Empty sky is no click on an object.
    Engine.ChartMouseDown(vcl::mbLeft, {}, kPx + 40, kPy, nullptr);
    EXPECT_FALSE(Engine.ClickOnObject);
    EXPECT_EQ(Engine.ChartMouseUp(vcl::mbLeft, {}, kPx + 40, kPy), TChartRelease::None);
    // A release without a press does nothing.
    EXPECT_EQ(Engine.ChartMouseUp(vcl::mbLeft, {}, kPx, kPy), TChartRelease::None);
}

// After the information window closes, the mark goes back to a provider chosen by the kind of the
// clicked item, under the provider's item number. The test covers accepting, cancelling, a kind
// that keeps no mark and an index outside the array.
TEST_F(TAtlasPointerTest, TheInformationWindowsMarkGoesToTheProviderOfTheKind)
{
    // The solar system is computed again after the window.
    ResetPlanetSeries(ephemerides::SeriesFolder());
    struct TCase
    {
        int32_t Kind;
        int32_t Slot;
    };
    // Comets share the minor planets' provider. Named stars and open clusters go to the deep-sky
    // provider, as galaxies do.
    const TCase cases[] = {{kSkyKindAsteroid, TAtlasEngine::kSlotMinorPlanets},
                           {kSkyKindComet, TAtlasEngine::kSlotMinorPlanets},
                           {kSkyKindSolarSystem, TAtlasEngine::kSlotSolarSystem},
                           {kSkyKindVariableStar, TAtlasEngine::kSlotVariableStars},
                           {kSkyKindGalaxy, TAtlasEngine::kSlotDeepSky},
                           {kSkyKindNamedStar, TAtlasEngine::kSlotDeepSky},
                           {kSkyKindOpenCluster, TAtlasEngine::kSlotDeepSky}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        ClearRefs();
        // ClearRefs() leaves the recorded marks alone, and several cases use the same slot, so the
        // marks are emptied here.
        for (int32_t slot : {TAtlasEngine::kSlotDeepSky, TAtlasEngine::kSlotMinorPlanets,
                             TAtlasEngine::kSlotSolarSystem, TAtlasEngine::kSlotVariableStars})
            Slot(slot).Flags.clear();
        // Two entries before it, so that its item number (1) is not its
        // place in Refs (2).
        Place(TAtlasEngine::kSlotCatalog1, kPx + 50, kPy, "other");
        // Far enough from the pointer not to be hit. It takes item number 0 in the slot, so the
        // clicked one gets number 1.
        Place(c.Slot, kPx + 60, kPy, "other");
        Place(c.Slot, ItemOfKind(c.Kind, "it"), kPx, kPy);
        Engine.ChartMouseDown(vcl::mbLeft, {}, kPx, kPy, nullptr);
        ASSERT_EQ(Engine.ChartMouseUp(vcl::mbLeft, {}, kPx, kPy), TChartRelease::ObjectInfo);
        // Refs holds the catalogue star at 0, the other item of the slot at 1 and the clicked one
        // at 2.
        EXPECT_EQ(Engine.DownItem.RefIndex, 2);
        EXPECT_EQ(Engine.DownItemNumber(), 1);
        // The information window would set this; here the test stands in for it.
        Engine.DownItem.Marked = true;
        Engine.ObjectInfoClosed(false, Engine.DownItemNumber());
        EXPECT_TRUE(Slot(c.Slot).Flags.empty()) << "Cancel keeps the marks";
        Engine.ObjectInfoClosed(true, Engine.DownItemNumber());
        // Exactly one mark: the cancelled call before it must not have left one behind.
        ASSERT_EQ(Slot(c.Slot).Flags.size(), 1u);
        EXPECT_EQ(Slot(c.Slot).Flags[0], std::make_pair(1, true));
    }
    // A star keeps no mark.
    ClearRefs();
    // The last case of the loop left a mark in the deep-sky provider.
    Slot(TAtlasEngine::kSlotDeepSky).Flags.clear();
    Place(TAtlasEngine::kSlotCatalog1, kPx, kPy, "star");
    Engine.ChartMouseDown(vcl::mbLeft, {}, kPx, kPy, nullptr);
    ASSERT_EQ(Engine.ChartMouseUp(vcl::mbLeft, {}, kPx, kPy), TChartRelease::ObjectInfo);
    Engine.ObjectInfoClosed(true, Engine.DownItemNumber());
    EXPECT_TRUE(Slot(TAtlasEngine::kSlotDeepSky).Flags.empty());
    // An entry beyond the array gives the window no item number.
    Engine.DownItem.RefIndex = TAtlasEngine::kRefCount;
    // The array has kRefCount entries, so this index is the first one past its end.
    EXPECT_EQ(Engine.DownItemNumber(), -1);
    // A galaxy's mark would go to the deep-sky provider, so this shows that an item number of -1
    // stops it.
    Engine.DownItem.Kind = kSkyKindGalaxy;
    Engine.ObjectInfoClosed(true, Engine.DownItemNumber());
    EXPECT_TRUE(Slot(TAtlasEngine::kSlotDeepSky).Flags.empty());
    ResetPlanetSeries();
}

TEST_F(TAtlasPointerTest, MiddleDragZoomsUpToThreeTimesAndDownToAThird)
{
    // A tall chart leaves room for the long vertical drags below.
    SetChart(400, 1600, 10.0);
    struct TCase
    {
        int32_t Y;
        double Field;
    };
    // Pressed at the top: 1500 pixels down double the field, 3000 triple it
    // and more changes nothing; the pointer counts within twice the height.
    const TCase down[] = {{2, 10.0}, {1500, 20.0}, {750, 15.0}, {3000, 30.0}, {5000, 30.0}};
    Engine.ChartMouseDown(vcl::mbMiddle, {}, kPx, 0, nullptr);
    EXPECT_TRUE(Engine.DragZooms);
    for (const TCase& c : down) {
        SCOPED_TRACE(c.Y);
        const TChartHover hover = Engine.ChartMouseMove(kPx, c.Y);
        EXPECT_TRUE(hover.Dragging);
        EXPECT_NEAR(Engine.Chart->Field, c.Field, 1e-9);
    }
    // A second press during the drag is ignored.
    Engine.ChartMouseDown(vcl::mbLeft, {}, 10, 10, nullptr);
    // Had the second press been taken, DownY would be 10 and the zoom would turn into a pan.
    EXPECT_EQ(Engine.DownY, 0);
    EXPECT_TRUE(Engine.DragZooms);
    EXPECT_EQ(Engine.ChartMouseUp(vcl::mbMiddle, {}, kPx, 5000), TChartRelease::None);

    // Gives the upward drag a round starting value, whatever the first drag left.
    Engine.Chart->SetField(30.0);
    Engine.ChartMouseDown(vcl::mbMiddle, {}, kPx, 1600, nullptr);
    // 750 pixels up from the press give a factor of 1 - 750 / 1500 = 0.5, so 30 degrees become 15.
    Engine.ChartMouseMove(kPx, 850);
    EXPECT_NEAR(Engine.Chart->Field, 15.0, 1e-9);
    Engine.ChartMouseMove(kPx, -5000);
    // The lower limit is 0.33 and not an exact third: 9.9 degrees, not 10.
    EXPECT_NEAR(Engine.Chart->Field, 30.0 * 0.33, 1e-9);
    Engine.ChartMouseUp(vcl::mbMiddle, {}, kPx, -5000);
    EXPECT_FALSE(Engine.Dragging);
}

TEST_F(TAtlasPointerTest, LeftDragPansTheChart)
{
    // Taken before the press, because the pan changes what lies under a pixel.
    const auto [ra0, dec0] = Sky(kPx, kPy);
    Engine.ChartMouseDown(vcl::mbLeft, {}, kPx, kPy, nullptr);
    EXPECT_FALSE(Engine.DragZooms);
    const TChartHover still = Engine.ChartMouseMove(kPx + 2, kPy - 2);
    EXPECT_TRUE(still.Dragging);
    // Within 2 pixels the drag is under way but has not moved the chart yet, so a release here
    // could still be a click.
    EXPECT_FALSE(still.Moved);
    const TChartHover moved = Engine.ChartMouseMove(kPx + 60, kPy + 20);
    EXPECT_TRUE(moved.Moved);
    // The sky point pressed follows the pointer.
    const auto [ra, dec] = Sky(kPx + 60, kPy + 20);
    // At 10 degrees over 300 rows a pixel is 0.033 degrees, so the tolerance is one and a half
    // pixels.
    EXPECT_NEAR(ra, ra0, 0.05);
    EXPECT_NEAR(dec, dec0, 0.05);
    // A pan must leave the scale alone.
    EXPECT_NEAR(Engine.Chart->Field, 10.0, 1e-12);
    Engine.ChartMouseUp(vcl::mbLeft, {}, kPx + 60, kPy + 20);
}

TEST_F(TAtlasPointerTest, MovesTellWhatLiesUnderThePointer)
{
    TSkyItem star = ItemOfKind(kSkyKindStar, "TYC 1-2-3");
    Place(TAtlasEngine::kSlotCatalog1, star, kPx, kPy);
    TSkyItem galaxy = ItemOfKind(kSkyKindGalaxy, "M 31");
    Place(TAtlasEngine::kSlotDeepSky, galaxy, kPx + 100, kPy);

    // Cleared by hand to show that the move sets it.
    Engine.CentreInfoPending = false;
    TChartHover hover = Engine.ChartMouseMove(kPx + 1, kPy);
    EXPECT_TRUE(Engine.CentreInfoPending);
    EXPECT_FALSE(hover.Dragging);
    EXPECT_EQ(hover.Cursor, kCursorStar);
    TSkyItem under;
    ASSERT_TRUE(Engine.ObjectAt(kPx + 1, kPy, under));
    // The hover text must be that of the object the hit test finds at the same pixel.
    EXPECT_EQ(hover.Text, Engine.ObjectInfoText(under));
    EXPECT_NE(hover.Text.find("TYC 1-2-3"), std::string::npos);

    // Four pixels from the galaxy: within a deep-sky object's reach, but more than a star's.
    hover = Engine.ChartMouseMove(kPx + 104, kPy);
    EXPECT_EQ(hover.Cursor, kCursorObject);
    EXPECT_NE(hover.Text.find("M 31"), std::string::npos);

    // Far from both objects, so the text falls back to the position under the pointer.
    hover = Engine.ChartMouseMove(kPx + 50, kPy + 50);
    EXPECT_EQ(hover.Cursor, kCursorSky);
    EXPECT_EQ(hover.Text, Engine.PositionInfoText(kPx + 50, kPy + 50));
}

// The photometry database window: the lines it was given.
class TDatabaseLines : public IFormText
{
public:
    // Registers itself as the program's photometry database window and takes itself out again in
    // the destructor. There is one such place, so no two of these may exist at the same time.
    TDatabaseLines() { PhotometryDatabaseText() = this; }
    ~TDatabaseLines() override { PhotometryDatabaseText() = nullptr; }
    std::vector<std::string> Text;
    bool Visible = false;
    TTextKind Kind() const override { return TTextKind::PhotometryDatabase; }
    void SetCaption(const std::string&) override {}
    std::vector<std::string> Lines() const override { return Text; }
    // Replaces the whole text, while AppendLine() adds to it. Either way the test sees the lines
    // in Text.
    void LoadLines(const std::vector<std::string>& lines) override { Text = lines; }
    void AppendLine(const std::string& line) override { Text.push_back(line); }
    bool Modified() const override { return false; }
    void SetModified(bool) override {}
    void MoveTo(int32_t, int32_t) override {}
    bool IsVisible() const override { return Visible; }
    void Show() override { Visible = true; }
    void NewMpcReport() override {}
    std::string GetObservatoryCode() const override { return {}; }
    void AddReportLine(const std::string&, const std::string&) override {}
};

// A click with both keys writes the star as a line into the photometry database window and shows
// that window. The release reports nothing further to do.
TEST_F(TAtlasPointerTest, CtrlAndShiftSendAClickedStarToTheStarDatabase)
{
    TOVMasterTool tool;
    // The global pointer refers to a local object, so it is set back to null at the end of the
    // test.
    OVMasterTool = &tool;
    TDatabaseLines database;
    TSkyItem star = ItemOfKind(kSkyKindStar, "3UC 180-012345");
    star.Catalog = kSkySourceUcac4;
    // This value is exact in a float, so its three decimals come out as 11.250 without a rounding
    // error.
    star.Mag = 11.25f;
    Place(TAtlasEngine::kSlotCatalog1, star, kPx, kPy);
    Place(TAtlasEngine::kSlotDeepSky, kPx + 100, kPy, "M 42");

    const vcl::TShiftState both{vcl::ssCtrl, vcl::ssShift};
    Engine.ChartMouseDown(vcl::mbLeft, both, kPx, kPy, nullptr);
    EXPECT_EQ(Engine.ChartMouseUp(vcl::mbLeft, both, kPx, kPy), TChartRelease::None);
    ASSERT_EQ(database.Text.size(), 1u);
    EXPECT_TRUE(database.Visible);
    EXPECT_EQ(database.Text[0], RAToText(83.8) + "  " + DecToText(0.0) + "  11.250   \"3UC 180-012345\"");

    // Only a star goes there; a dragged one neither.
    Engine.ChartMouseDown(vcl::mbLeft, both, kPx + 100, kPy, nullptr);
    EXPECT_EQ(Engine.ChartMouseUp(vcl::mbLeft, both, kPx + 100, kPy), TChartRelease::None);
    Engine.ChartMouseDown(vcl::mbLeft, both, kPx, kPy, nullptr);
    // Five pixels are beyond the click limit of 2, so the release ends a drag and sends nothing.
    Engine.ChartMouseMove(kPx + 5, kPy);
    Engine.ChartMouseUp(vcl::mbLeft, both, kPx + 5, kPy);
    EXPECT_EQ(database.Text.size(), 1u);
    OVMasterTool = nullptr;
}

// The clicked catalogue star is turned into a pixel through the image's calibration, the image
// star there is measured, and the catalogue's data is attached to it.
TEST_F(TAtlasPointerTest, CtrlAddsAClickedStarToTheImageOnTheChart)
{
    // A calibrated image, 2" a pixel, with one star.
    std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(100, 100, false, true);
    TAImage& image = *document->Image;
    // The calibration works in radians: 2 arcseconds are 0.000556 degrees or about 9.7e-6 radians.
    const double scale = 2.0 / 3600.0 * kRadPerDeg;
    image.Wcs.CRVAL1 = 83.8 * kRadPerDeg;
    image.Wcs.CRVAL2 = 0.0;
    // Halfway between pixels 0 and 99, so the reference position lies in the middle of the image.
    image.Wcs.CRPIX1 = 49.5;
    image.Wcs.CRPIX2 = 49.5;
    // Negative, so that right ascension grows towards smaller X.
    image.Wcs.CD11 = -scale;
    image.Wcs.CD22 = scale;
    // Called once the calibration's fields are set, since it works out further values from them.
    image.Wcs.UpdateDerived();
    image.HasWcs = true;
    image.Main->Fill(0.0f);
    AddStar(*image.Main, {50.3, 40.7, 40000.0, 1.5});
    AddSkyAndNoise(*image.Main, NoisySky(100.0, 3.0, 4));
    // The range is taken after the last change to the pixels, star and noise included.
    image.UpdateMinMax();
    document->ComputeImageRange();

    TSkyItem star = ItemOfKind(kSkyKindStar, "3UC 180-012345");
    star.Catalog = kSkySourceUcac4;
    // Gives the catalogue star the sky position of the drawn image star. The calibration has to be
    // complete before this, and the star must be filled in before Place() copies it.
    image.PixelToSkyDeg(50.3, 40.7, star.RA, star.Dec);
    star.Mag = 11.25f;
    star.BV = 0.65f;
    Place(TAtlasEngine::kSlotCatalog1, star, kPx, kPy);
    Place(TAtlasEngine::kSlotDeepSky, kPx + 100, kPy, "M 42");

    // Without the image on the chart Ctrl does nothing.
    const vcl::TShiftState ctrl{vcl::ssCtrl};
    Engine.ChartMouseDown(vcl::mbLeft, ctrl, kPx, kPy, nullptr);
    EXPECT_EQ(Engine.ChartMouseUp(vcl::mbLeft, ctrl, kPx, kPy), TChartRelease::None);
    EXPECT_EQ(document->Stars.Count(), 0);

    // This makes it the image on the chart. The engine holds a plain pointer, which is set back to
    // null at the end because the document goes before the engine does.
    Engine.FieldDocument = document.get();
    Engine.ChartMouseDown(vcl::mbLeft, ctrl, kPx + 100, kPy, nullptr);
    EXPECT_EQ(Engine.ChartMouseUp(vcl::mbLeft, ctrl, kPx + 100, kPy), TChartRelease::None);
    EXPECT_EQ(document->Stars.Count(), 0) << "only stars";
    Engine.ChartMouseDown(vcl::mbLeft, ctrl, kPx, kPy, nullptr);
    EXPECT_EQ(Engine.ChartMouseUp(vcl::mbLeft, ctrl, kPx, kPy), TChartRelease::None);
    ASSERT_EQ(document->Stars.Count(), 1);
    const TStarItem& added = document->Stars.Items()[0];
    // The pixel position is measured on the noisy image, hence the wide tolerance. The sky
    // position below is compared exactly, as it is the catalogue's own.
    EXPECT_NEAR(added.Xc, 50.3, 0.2);
    EXPECT_NEAR(added.Yc, 40.7, 0.2);
    EXPECT_DOUBLE_EQ(added.RA, star.RA);
    EXPECT_DOUBLE_EQ(added.Dec, star.Dec);
    EXPECT_NEAR(added.Mag, 11.25, 1e-9);
    // The colour passes through a float, and 0.65 has no exact value there.
    EXPECT_NEAR(added.BV, 0.65, 1e-4);
    EXPECT_EQ(added.GetName(), "3UC 180-012345");
    EXPECT_TRUE(added.AstroRef);
    EXPECT_TRUE(added.Highlighted);
    Engine.FieldDocument = nullptr;
}

// ---- Identification by hand ----

class TManualIdentificationTest : public TAtlasPointerTest
{
protected:
    // Three image stars without coordinates at X = 20, 60 and 100, and one catalogue star in the
    // middle of the chart. The differing X values tell which image star is left after one is
    // deleted.
    TManualIdentificationTest()
    {
        Document = TAstroDocument::CreateBlank(200, 100, false, true);
        for (int32_t i = 0; i < 3; ++i)
            Document->Stars.AddPixelStar(20 + 40 * i, 50, 6, 1, 6, 0.0);
        TSkyItem star = ItemOfKind(kSkyKindStar, "3UC 180-012345");
        star.Catalog = kSkySourceUcac4;
        star.RA = 83.81;
        star.Dec = 0.02;
        star.Mag = 11.25f;
        Place(TAtlasEngine::kSlotCatalog1, star, kPx, kPy);
    }
    // Reads the list by place, so after a deletion the same number means another star. It hides
    // the base fixture's Star(), which builds a catalogue item.
    const TStarItem& Star(int32_t i) const { return Document->Stars.Items()[static_cast<size_t>(i)]; }

    std::unique_ptr<TAstroDocument> Document;
};

// The press itself makes the assignment, while the release has nothing left to do. Data from the
// catalogue star goes to the image star at PendingIndex, which then moves on.
TEST_F(TManualIdentificationTest, AClickedStarGoesToThePendingImageStarAndTheNextOneWaits)
{
    // The image star that waits for a catalogue star; -1 means that none does.
    Document->Stars.PendingIndex = 0;
    Engine.ManualRefDocument = Document.get();
    Engine.ChartMouseDown(vcl::mbLeft, {}, kPx + 1, kPy, Document.get());
    // Without this the release would also open the information window for the star just assigned.
    EXPECT_FALSE(Engine.ClickOnObject) << "an assigned star opens no information";
    EXPECT_EQ(Engine.RefStarsDocument, Document.get());
    EXPECT_TRUE(Star(0).AstroRef);
    EXPECT_TRUE(Star(0).PhotoRef);
    EXPECT_DOUBLE_EQ(Star(0).RA, 83.81);
    EXPECT_DOUBLE_EQ(Star(0).Dec, 0.02);
    EXPECT_DOUBLE_EQ(Star(0).Mag, 11.25);
    EXPECT_EQ(Star(0).GetName(), "3UC 180-012345");
    EXPECT_EQ(Document->Stars.PendingIndex, 1) << "the next star waits";
    EXPECT_EQ(Engine.ChartMouseUp(vcl::mbLeft, {}, kPx + 1, kPy), TChartRelease::None);

    // Escape skips the waiting star: it goes, and the one after it waits.
    Engine.ChartMouseDown(vcl::mbLeft, {}, -999, -999, Document.get());
    EXPECT_EQ(Engine.ChartMouseUp(vcl::mbLeft, {}, -999, -999), TChartRelease::None);
    ASSERT_EQ(Document->Stars.Count(), 2);
    // The star at X = 60 is gone and the one at 100 has moved up to its place. PendingIndex
    // therefore stays 1 but now means the next star.
    EXPECT_EQ(Star(1).X, 100);
    EXPECT_EQ(Document->Stars.PendingIndex, 1);
}

TEST_F(TManualIdentificationTest, NothingIsAssignedWithCtrlOrWithoutAPendingStar)
{
    Document->Stars.PendingIndex = 0;
    Engine.ChartMouseDown(vcl::mbLeft, {vcl::ssCtrl}, kPx, kPy, Document.get());
    EXPECT_TRUE(Engine.ClickOnObject);
    EXPECT_FALSE(Star(0).AstroRef);
    // The press has to be ended, because a further press during a drag is ignored.
    Engine.ChartMouseUp(vcl::mbLeft, {vcl::ssCtrl}, kPx, kPy);

    Document->Stars.PendingIndex = -1;
    Engine.ChartMouseDown(vcl::mbLeft, {}, kPx, kPy, Document.get());
    EXPECT_TRUE(Engine.ClickOnObject);
    // No document was given new reference stars, so none is reported.
    EXPECT_EQ(Engine.RefStarsDocument, nullptr);
    EXPECT_EQ(Engine.ChartMouseUp(vcl::mbLeft, {}, kPx, kPy), TChartRelease::ObjectInfo);

    // Escape outside the manual identification deletes nothing.
    Engine.ChartMouseDown(vcl::mbLeft, {}, -999, -999, Document.get());
    Engine.ChartMouseUp(vcl::mbLeft, {}, -999, -999);
    EXPECT_EQ(Document->Stars.Count(), 3);
}

// Covers the ways to find the square's place: the star's own coordinates if it has them, otherwise
// an estimate from two stars that have. The square goes to a star that is not yet a reference.
TEST_F(TManualIdentificationTest, TheSquareMarksTheStarWaitingForItsCatalogueStar)
{
    // A star with coordinates sits at its own position.
    TStarItem& first = Document->Stars.Items()[0];
    const auto [ra, dec] = Sky(120, 80);
    first.RA = ra;
    first.Dec = dec;
    first.HasRADec = true;
    Engine.MarkSelectedStar(Document.get());
    ASSERT_TRUE(Engine.ShowSelStarMark);
    EXPECT_NEAR(Engine.SelStarX, 120, 1);
    EXPECT_NEAR(Engine.SelStarY, 80, 1);
    // Cleared by hand so that the next check depends on the next call alone.
    Engine.ShowSelStarMark = false;

    // Unplaced stars are placed by the two first stars with coordinates.
    Document->Stars.Clear();
    struct TPlaced
    {
        float Xc, Yc;
        int32_t Px, Py;
    };
    // Image positions and the chart pixels they belong to. The two pairs fix a shift, a scale and
    // a rotation.
    const TPlaced placed[] = {{10, 20, 100, 100}, {30, 40, 300, 200}};
    for (const TPlaced& p : placed) {
        TStarItem s;
        s.Init(RoundClamped(p.Xc), RoundClamped(p.Yc), 6, 1, 6, 0.0);
        std::tie(s.RA, s.Dec) = Sky(p.Px, p.Py);
        s.HasRADec = true;
        // As references these two no longer wait, which leaves no star to mark.
        s.AstroRef = true;
        Document->Stars.Add(s);
    }
    Engine.MarkSelectedStar(Document.get());
    EXPECT_FALSE(Engine.ShowSelStarMark) << "every star is a reference";

    // It has no coordinates, so its place must be worked out. As complex numbers the similarity
    // multiplies by (200 - 100i) / (20 + 20i) = 2.5 - 7.5i. The offset of 20i from the first star
    // becomes 150 + 50i.
    TStarItem waiting;
    waiting.Init(10, 40, 6, 1, 6, 0.0);
    Document->Stars.Add(waiting);
    Engine.MarkSelectedStar(Document.get());
    ASSERT_TRUE(Engine.ShowSelStarMark);
    // The similarity takes (10, 20) to (100, -100) and (30, 40) to
    // (300, -200), so (10, 40) to (250, -50).
    EXPECT_NEAR(Engine.SelStarX, 250, 1);
    // Rows grow downwards on the chart, so the height -50 is row 50.
    EXPECT_NEAR(Engine.SelStarY, 50, 1);

    // A waiting star with coordinates sits at them.
    Engine.ShowSelStarMark = false;
    // Index 2 is the waiting star behind the two references. The reference is taken after the last
    // Add(), as a growing list may move its items.
    TStarItem& last = Document->Stars.Items()[2];
    std::tie(last.RA, last.Dec) = Sky(40, 260);
    last.HasRADec = true;
    Engine.MarkSelectedStar(Document.get());
    ASSERT_TRUE(Engine.ShowSelStarMark);
    EXPECT_NEAR(Engine.SelStarX, 40, 1);
    EXPECT_NEAR(Engine.SelStarY, 260, 1);

    // Far off the chart it is not marked.
    Engine.ShowSelStarMark = false;
    std::tie(last.RA, last.Dec) = Sky(kPx, kPy);
    // On the equator this is 90 degrees away, far outside a field 10 degrees high.
    last.RA += 90.0;
    Engine.MarkSelectedStar(Document.get());
    EXPECT_FALSE(Engine.ShowSelStarMark);
    // Without a document there is nothing to mark, and the call must leave the square off.
    Engine.MarkSelectedStar(nullptr);
    EXPECT_FALSE(Engine.ShowSelStarMark);
}

// ---- Status texts ----

TEST_F(TAtlasPointerTest, PositionTexts)
{
    Options().FormatHMS = true;
    // 83.8 degrees are 5.58667 hours, which gives 05 35 12; -5.4 degrees are 5 degrees 24 minutes
    // south.
    EXPECT_EQ(Engine.RaDecText(83.8, -5.4), " RA DEC  =  05 35 12.000 -05 24 00.00");
    Options().FormatHMS = false;
    EXPECT_EQ(Engine.RaDecText(83.8, -5.4), " RA DEC  =  83.800000  -5.400000 ");
    Options().FormatHMS = true;

    struct TFieldCase
    {
        int32_t W, H;
        double Field;
        const char* Expected;
    };
    // The field given is the chart's height, and the width follows from the pixels: 0.5 degrees at
    // 400 x 300 give 30' by 0.5 * 400 / 300 = 40'. With 0.8 the width is 1.07, so both sides are
    // shown in degrees though the height is below one.
    const TFieldCase fields[] = {{300, 300, 0.5, "30' x 30'"},   {400, 300, 0.5, "40' x 30'"},
                                 {300, 300, 2.0, "2.0° x 2.0°"}, {400, 300, 0.8, "1.1° x 0.8°"},
                                 {300, 300, 1.0, "1.0° x 1.0°"}, {800, 400, 20.0, "40.0° x 20.0°"},
                                 {300, 400, 0.2, "9' x 12'"}};
    for (const TFieldCase& c : fields) {
        SCOPED_TRACE(c.Expected);
        SetChart(c.W, c.H, c.Field);
        EXPECT_EQ(Engine.FieldSizeText(), c.Expected);
    }
    // A wide field on a wide chart shows a smaller ratio: towards a field of
    // 100 degrees, the ratio to the power 0.6785.
    SetChart(800, 400, 60.0);
    const double w = Engine.Chart->TrueFieldWidth();
    // The correction below applies to fields wider than 30 degrees; with less the expected text
    // would be the plain ratio.
    ASSERT_GT(w, 30.0);
    // The plain ratio is 800 / 400 = 2 and the one at 100 degrees is 2 to the power 0.6785, about
    // 1.60. Between 30 and 100 degrees the value runs linearly from one to the other, so a field
    // of 65 would give about 1.80.
    const double r = 2.0 + (std::pow(2.0, 0.6785) - 2.0) * (w - 30.0) / 70.0;
    EXPECT_EQ(Engine.FieldSizeText(), vcl::Format("%-3.1f° x %-3.1f°", {w * r, w}));

    SetChart(300, 300, 0.5);
    double ra = 0.0, dec = 0.0;
    Centre(ra, dec);
    const std::string plain = Engine.RaDecText(ra, dec) + "  Field  =  30' x 30'";
    // Both coordinates below zero mean that the pointer is off the chart, and the text describes
    // the centre.
    EXPECT_EQ(Engine.PositionInfoText(-1, -5), plain);
    EXPECT_EQ(Engine.PositionInfoTextAt(ra, dec), plain);
    const auto [skyRA, skyDec] = Sky(10, 20);
    EXPECT_EQ(Engine.PositionInfoText(10, 20), Engine.PositionInfoTextAt(skyRA, skyDec));
    // One negative coordinate is not enough for that: the sky at the pixel itself is used.
    EXPECT_EQ(Engine.PositionInfoText(-1, 20),
              Engine.PositionInfoTextAt(Sky(-1, 20).first, Sky(-1, 20).second));

    Engine.Chart->Mirror = true;
    Engine.Chart->SetRotation(30.0 * std::numbers::pi / 180.0);
    // The angle shown is the rotation with its sign turned, in whole degrees.
    EXPECT_EQ(Engine.PositionInfoText(-1, -1), plain + "  Flipped  Angle  =  -30°");
    Engine.Chart->Mirror = false;
    Engine.Chart->SetRotation(-12.6 * std::numbers::pi / 180.0);
    // Here -12.6 turns into 12.6 and is rounded to 13. Without mirroring the word for it is left
    // out.
    EXPECT_EQ(Engine.PositionInfoText(-1, -1), plain + "  Angle  =  13°");
}

TEST_F(TAtlasPointerTest, ObjectTexts)
{
    struct TCase
    {
        const char* Name;
        int32_t Catalog;
        int32_t Info1;
        float AuxA, AuxB, BV, Mag;
        // The part between the position and the kind; the rest of the line is the same for all
        // cases.
        const char* Middle;
    };
    // Each catalogue has its own form. AuxA is shown as the position's error for APASS, and AuxB
    // as the magnitude's error with three decimals. Info1 picks the band's letter: 1 gives B and 0
    // gives R for the USNO cases. A BV of 99 is left out, and UCAC5, APASS and Gaia online show
    // none even when one is given.
    const TCase cases[] = {
        {"APASS, band 9 and 7 = 1", kSkySourceApass, 9, 0.24f, 0.0123f, 0.5f, 12.3456f,
         " ± 0.2   MagB = 12.346 ± 0.012"},
        {"APASS, band 7", kSkySourceApass, 7, 0.1f, 0.5f, 99.0f, 10.0f, " ± 0.1   Mag! = 10 ± 0.500"},
        {"UCAC4 with a colour", kSkySourceUcac4, 2, 0.0f, 0.05f, 0.65f, 11.5f,
         "   MagV = 11.5 ± 0.050   BV = 0.65"},
        {"UCAC4 without a colour", kSkySourceUcac4, 0, 0.0f, 0.05f, 99.0f, 11.5f, "   Mag = 11.5 ± 0.050"},
        {"UCAC5", kSkySourceUcac5, 1, 0.0f, 0.0f, 0.4f, 13.25f, "   MagG = 13.25"},
        {"USNO-A blue", kSkySourceUsnoA, 1, 0.0f, 0.0f, 99.0f, 15.0f, "   Mag = 15 B"},
        {"USNO-B red", kSkySourceUsnoBOnline, 0, 0.0f, 0.0f, 99.0f, 15.0f, "   Mag = 15 R"},
        {"Gaia online", kSkySourceGaiaOnline, 8, 0.0f, 0.0f, 1.2f, 16.125f, "   Mag = 16.125 G"},
        {"Grappa3", kSkySourceGrappa3, 2, 0.0f, 0.0f, 1.2f, 16.0f, "   Mag = 16 B   BV = 1.20"},
        {"Hipparcos", kSkySourceHipparcos, 0, 0.0f, 0.0f, -0.03f, 5.5f, "   Mag = 5.5   BV = -0.03"},
        {"Gaia cells", kSkySourceGaiaCompressed, 0, 0.0f, 0.0f, 0.8f, 14.0f, "   Mag = 14   BV = 0.80"},
        {"a deep-sky object", kSkySourceNone, 600, 0.0f, 0.0f, 0.9f, 4.0f, "   Mag = 4"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSkyItem item = ItemOfKind(kSkyKindStar, "name");
        item.Catalog = c.Catalog;
        item.Info1 = c.Info1;
        item.AuxA = c.AuxA;
        item.AuxB = c.AuxB;
        item.BV = c.BV;
        item.Mag = c.Mag;
        EXPECT_EQ(Engine.ObjectInfoText(item), Engine.RaDecText(item.RA, item.Dec) + c.Middle + "   " +
                                                   SkyItemKindNames[kSkyKindStar] + " name");
    }
    // GSC adds its three numbers in brackets. The last one is not printed: 1 appends a D and 0
    // leaves it out. The error is written as 0.25 here, not padded to three decimals.
    TSkyItem gsc = ItemOfKind(kSkyKindStar, "GSC 1");
    gsc.Catalog = kSkySourceGSC;
    gsc.AuxA = 0.3f;
    gsc.AuxB = 0.25f;
    gsc.Mag = 11.5f;
    gsc.Info1 = 3;
    gsc.Info2 = 12345;
    gsc.Info3 = 1;
    const std::string tail = "   " + SkyItemKindNames[kSkyKindStar] + " GSC 1";
    EXPECT_EQ(Engine.ObjectInfoText(gsc),
              Engine.RaDecText(gsc.RA, gsc.Dec) + " ± 0.3   Mag = 11.5 ± 0.25  [3,12345,D]" + tail);
    gsc.Info3 = 0;
    EXPECT_EQ(Engine.ObjectInfoText(gsc),
              Engine.RaDecText(gsc.RA, gsc.Dec) + " ± 0.3   Mag = 11.5 ± 0.25  [3,12345]" + tail);
    TSkyItem galaxy = ItemOfKind(kSkyKindGalaxy, "M 31");
    EXPECT_EQ(Engine.ObjectInfoText(galaxy), Engine.RaDecText(galaxy.RA, galaxy.Dec) + "   Mag = 9   " +
                                                 SkyItemKindNames[kSkyKindGalaxy] + " M 31");
}

// ---- The chart's stars and objects for other windows ----

TEST_F(TAtlasPointerTest, CatalogueStarsScaleToTheImage)
{
    struct TStar
    {
        double RA, Dec;
        float Mag, BV;
        int32_t Catalog;
        const char* Name;
    };
    // All five lie within the chart around RA 83.8, Dec 0. They are added before the two rejected
    // items, so the index in the result equals the index here.
    const TStar stars[] = {{83.8, 0.0, 8.5f, 0.4f, kSkySourceUcac4, "3UC 180-000001"},
                           {82.0, 1.0, 10.0f, 0.7f, kSkySourceGaiaCompressed, "Gaia 123456"},
                           {85.0, -2.0, 12.0f, 1.1f, kSkySourceUsnoA, "USNO 0900-1"},
                           {84.5, 2.5, 9.0f, 0.1f, kSkySourceHipparcos, "HIP 1"},
                           {83.0, -1.0, 11.0f, 0.5f, kSkySourceUcac4, "abc"}};
    for (const TStar& s : stars) {
        TSkyItem item = ItemOfKind(kSkyKindStar, s.Name);
        item.RA = s.RA;
        item.Dec = s.Dec;
        item.Mag = s.Mag;
        item.BV = s.BV;
        item.Catalog = s.Catalog;
        Provider.Add(item);
    }
    Provider.Add(Galaxy(83.9, 0.1, 8.0));
    Provider.Add(Star(160.0, 40.0, 9.0)); // off the chart
    // The positions come from the drawn references, so the chart must be queried and drawn before
    // the stars are asked for.
    DrawAll();

    TStarList list;
    // An old entry shows that the list is emptied first: it would make the count 6.
    list.AddPixelStar(1, 1, 1, 1, 1, 0.0);
    Engine.CatalogStarsForImage(list, 1000.0);
    ASSERT_EQ(list.Count(), 5) << "the galaxy and the star off the chart are left out";
    // 500 is the diagonal of the 400 x 300 chart and 1000 the size asked for, so pixel positions
    // are doubled.
    const double f = 1000.0 / 500.0;
    for (int32_t i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        const TStar& s = stars[i];
        const TStarItem& r = list.Items()[static_cast<size_t>(i)];
        double px = 0.0, py = 0.0;
        // The projection takes radians, while the items hold degrees.
        ASSERT_TRUE(Engine.Chart->RaDecToPixel(s.RA * kRadPerDeg, s.Dec * kRadPerDeg, px, py));
        EXPECT_FLOAT_EQ(r.Xc, static_cast<float>(px * f));
        EXPECT_FLOAT_EQ(r.Yc, static_cast<float>(py * f));
        EXPECT_EQ(r.X, RoundClamped(r.Xc));
        EXPECT_EQ(r.Y, RoundClamped(r.Yc));
        EXPECT_DOUBLE_EQ(r.RA, s.RA);
        EXPECT_DOUBLE_EQ(r.Dec, s.Dec);
        EXPECT_DOUBLE_EQ(r.Mag, s.Mag);
        // The brightness figures are made up from the magnitude so that brighter stars come out
        // larger. For the first star, 8.5, the flux is 2000 - 72.25 = 1927.75, the gross sum
        // 19277.5, SN 91.5 and PSNR 46.6.
        EXPECT_DOUBLE_EQ(r.Flux, 2000.0 - static_cast<double>(s.Mag * s.Mag));
        EXPECT_DOUBLE_EQ(r.GrossSum, 10.0 * r.Flux);
        EXPECT_FLOAT_EQ(r.SN, 100.0f - s.Mag);
        EXPECT_FLOAT_EQ(r.PSNR, static_cast<float>(50.0 - 0.4 * s.Mag));
        // From here to EMag the values are the same for all stars, as nothing is measured on an
        // image.
        EXPECT_EQ(r.Aperture, 5);
        EXPECT_EQ(r.Gap, 1);
        EXPECT_EQ(r.Ring, 6);
        EXPECT_FLOAT_EQ(r.Background, 100.0f);
        EXPECT_FLOAT_EQ(r.FWHM, 2.0f);
        EXPECT_FLOAT_EQ(r.Roundness, 1.0f);
        EXPECT_FLOAT_EQ(r.EPos, -1.0f);
        EXPECT_FLOAT_EQ(r.EMag, -1.0f);
        EXPECT_TRUE(r.HasRADec);
        EXPECT_TRUE(r.HasMag);
        // The stars are handed over as candidates, not as chosen reference stars.
        EXPECT_FALSE(r.AstroRef);
        EXPECT_FALSE(r.PhotoRef);
    }
    const auto at = [&](int32_t i) -> const TStarItem& { return list.Items()[static_cast<size_t>(i)]; };
    EXPECT_FLOAT_EQ(at(0).BV, 0.4f);
    EXPECT_EQ(at(0).GetName(), "3UC 180-000001");
    EXPECT_FLOAT_EQ(at(1).BV, 0.7f) << "Gaia cells give their colour";
    EXPECT_EQ(at(1).GetName(), "") << "but no name";
    // The USNO star had a colour of 1.1, but it is handed over as having none.
    EXPECT_FLOAT_EQ(at(2).BV, 99.0f);
    EXPECT_EQ(at(2).GetName(), "");
    EXPECT_EQ(at(3).GetName(), "HIP 1");
    EXPECT_EQ(at(4).GetName(), "") << "too short for a designation";
}

TEST_F(TAtlasPointerTest, DrawnObjectsAreCopiedByKind)
{
    // One object of most kinds, in the order in which the results are expected. The last is a
    // second galaxy, to be marked as not drawn.
    const std::pair<int32_t, const char*> objects[] = {
        {kSkyKindGalaxy, "galaxy"},        {kSkyKindStar, "star"},       {kSkyKindAsteroid, "asteroid"},
        {kSkyKindComet, "comet"},          {kSkyKindNamedStar, "name"},  {kSkyKindVariableStar, "variable"},
        {kSkyKindDiffuseNebula, "nebula"}, {kSkyKindUnknown, "unknown"}, {kSkyKindGalaxy, "not drawn"},
    };
    TItemsProvider& provider = Slot(TAtlasEngine::kSlotDeepSky);
    Engine.ObjectCount = 0;
    for (const auto& [kind, name] : objects) {
        provider.Add(ItemOfKind(kind, name));
        // The list of drawn objects is separate from Refs, so Place() is not used here.
        TSkyItemRef& ref = Engine.ObjectRefs[static_cast<size_t>(Engine.ObjectCount++)];
        ref.Init(&provider, static_cast<int32_t>(provider.Items.size()) - 1);
        ref.X = 10;
        ref.Y = 10;
    }
    // The entry keeps its provider, so it is skipped but does not end the list.
    Engine.ObjectRefs[static_cast<size_t>(Engine.ObjectCount - 1)].X = TSkyItemRef::kNotProjected;

    struct TCase
    {
        bool Asteroids, Comets, DeepSky;
        std::vector<std::string> Expected;
    };
    // The switches govern asteroids, comets and deep-sky objects such as the galaxy and the
    // nebula. Named stars, variable stars and the unknown kind are copied whatever they say, and
    // the plain star is not copied at all.
    const TCase cases[] = {
        {true, true, true, {"galaxy", "asteroid", "comet", "name", "variable", "nebula", "unknown"}},
        {false, false, false, {"name", "variable", "unknown"}},
        {true, false, false, {"asteroid", "name", "variable", "unknown"}},
        {false, true, true, {"galaxy", "comet", "name", "variable", "nebula", "unknown"}},
    };
    // Larger than the nine entries, so that the array does not limit the loop's results.
    std::array<TSkyItem, 12> dest;
    for (const TCase& c : cases) {
        const int32_t n = Engine.CollectObjects(dest, 1000, c.Asteroids, c.Comets, c.DeepSky);
        std::vector<std::string> names;
        for (int32_t i = 0; i < n; ++i)
            names.push_back(dest[static_cast<size_t>(i)].Name);
        EXPECT_EQ(names, c.Expected);
        // LastFull holds the setting of the last item read.
        EXPECT_TRUE(provider.LastFull) << "copied with the full designation";
    }
    // Never more than MaxCount, nor beyond the array.
    EXPECT_EQ(Engine.CollectObjects(dest, 2, true, true, true), 2);
    EXPECT_EQ(dest[1].Name, "asteroid");
    // The length of the destination limits the copy even when the count allows far more.
    EXPECT_EQ(Engine.CollectObjects(std::span<TSkyItem>(dest).first(3), 1000, true, true, true), 3);
    // An entry without provider ends the list.
    Engine.ObjectRefs[2].Provider = nullptr;
    // The galaxy and the star stand before the ended entry, and the star is not copied, which
    // leaves one.
    EXPECT_EQ(Engine.CollectObjects(dest, 1000, true, true, true), 1);
}

} // namespace ov::test::atlas_pointer
