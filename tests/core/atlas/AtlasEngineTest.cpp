// The atlas window's engine without its window: the catalogue slots and
// their limits through recording providers, the message label, the online
// download against a local server, the sizing, zoom, turn and pan
// arithmetic, the date kept in the options and the documents it forgets.

#include "core/atlas/CatalogFixtures.h"
#include "core/atlas/EphemerisFixtures.h"
#include "core/atlas/FakeHttpServer.h"
#include "core/atlas/RecordingAtlasCanvas.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/IAtlasView.h"
#include "atlas/MissingCatalogNotes.h"
#include "atlas/OptionsChartRules.h"
#include "atlas/PlanetSeries.h"
#include "atlas/TAtlasEngine.h"
#include "atlas/THttpText.h"
#include "atlas/TUcac23Provider.h"
#include "atlas/TUcac4Provider.h"
#include "atlas/TWebFieldProvider.h"
#include "atlas/VizierAnswer.h"
#include "base/TimeUTC.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "base/wcs/TWcsSolution.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "vcl/TBitmap.h"
#include "vcl/ThreadQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace ov::test::atlas_engine {

using catalogs::TTempFolder;

// Radians in one degree. The chart's rotation and the WCS terms are in radians, while centres,
// fields and the angles in the case tables are in degrees, so the tests convert with this factor.
constexpr double kDeg = std::numbers::pi / 180.0;

// Stands in for the window: it hands the engine a recording canvas and counts the engine's calls.
// The fixture holds it as a member, so it outlives each engine that points at it.
class TRecordingView : public IAtlasView
{
public:
    TRecordingAtlasCanvas Canvas;
    // The counters run on through the whole test, across MakeEngine too. A test either notes a
    // value before the step and compares the difference, or expects an absolute count where
    // nothing before the step raises it.
    int32_t Paints = 0;
    int32_t Invalidations = 0;
    int32_t LabelChanges = 0;
    int32_t ButtonChanges = 0;
    int32_t Placements = 0;

    IAtlasCanvas& ChartCanvas() override { return Canvas; }
    void PaintChart() override { ++Paints; }
    void InvalidateChart() override { ++Invalidations; }
    void MessageLabelChanged() override { ++LabelChanges; }
    void CatalogButtonsChanged() override { ++ButtonChanges; }
    void ChartPlaced() override { ++Placements; }
};

// The arguments of one provider query as the engine passed them. Recording providers fill it by
// position in a braced list, so the order of the fields has to match that push_back.
struct TQueryCall
{
    int32_t Slot = 0;
    double RA = 0.0;
    double Dec = 0.0;
    double Field = 0.0;
    double Bright = 0.0;
    double Faint = 0.0;
    int32_t LastIndex = 0;
    int32_t Start = 0;
    int32_t MaxCount = 0;
};

// A provider of any class that records each query and answers Answer
// references (never more than it may), with a fixed status text. The online
// one asks for a download until an answer waits in WebCatalogAnswer.
template <class TBase> class TRecordingProvider : public TBase
{
public:
    // Borrowed from the fixture, not owned; while it is null, queries are answered but not
    // recorded.
    std::vector<TQueryCall>* Log = nullptr;
    int32_t Slot = 0;
    // How many references the provider would like to give; Query cuts it down to the room it was
    // offered.
    int32_t Answer = 10;
    std::string Status;
    bool Online = false;
    std::string Url;
    // A copy of the answer the last successful online query took, kept because the query empties
    // the global one at once.
    TWebCatalogAnswer Received;

    bool Open() override { return true; }
    bool Close() override { return true; }
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override
    {
        // Recorded before any early return, so a query that ends in a request for a download still
        // shows up in the log.
        if (Log != nullptr)
            Log->push_back({Slot, ra, dec, field, magBright, magFaint, lastIndex, start, maxCount});
        this->StatusText = Status;
        // Two passes make one online query. The first finds no text waiting, reports NEED_DOWNLOAD
        // with no references; the second, after the engine has filled WebCatalogAnswer, takes the
        // text and answers like any other provider.
        if (Online) {
            if (WebCatalogAnswer.Text.empty()) {
                this->StatusText = "NEED_DOWNLOAD";
                return 0;
            }
            // Copied before the Clear, which would otherwise lose the text and the centre the
            // tests check. Emptying the global makes the next online query ask for a download
            // again.
            Received = WebCatalogAnswer;
            WebCatalogAnswer.Clear();
            this->StatusText.clear();
        }
        // The smallest of what it wants, what it may give and what still fits up to lastIndex
        // inclusive. With Answer 1000000, maxCount 41998, start 0 and lastIndex 69999 this gives
        // 41998.
        const int32_t n = std::min({Answer, maxCount, lastIndex - start + 1});
        // The index stored in a reference counts from 0 within this provider, while its place in
        // the shared array starts at start.
        for (int32_t i = 0; i < n; ++i)
            refs[static_cast<size_t>(start + i)].Init(this, i);
        return n;
    }
    bool GetItem(int32_t index, TSkyItem& item, bool) override
    {
        // Every index is accepted and gives a star whose magnitude runs from 5 to 11 and repeats:
        // index 0 gives 5, index 6 gives 11, index 7 gives 5 again.
        item.Clear();
        item.Kind = kSkyKindStar;
        item.Mag = 5.0f + static_cast<float>(index % 7);
        return true;
    }
    std::string GetQueryText(double, double) override { return Url; }
};

using TPlainProvider = TRecordingProvider<TSkyProvider>;
using TOldUcacProvider = TRecordingProvider<TUcac23Provider>;

// Gives each test a fresh engine on a 600 x 400 chart with the global options, notes and web
// answer reset. A typical test puts recording providers in the slots, sets buttons and field,
// calls Query, then reads the calls, the references and the view's counters.
class AtlasEngine : public ::testing::Test
{
protected:
    TRecordingView view;
    std::unique_ptr<TAtlasEngine> engine;
    std::vector<TQueryCall> calls;

    void SetUp() override
    {
        // The globals are put in order before the engine is made, because the engine takes its
        // providers, buttons and layers from them.
        ResetGlobalOptions();
        ResetPlanetSeries(ephemerides::SeriesFolder());
        MissingCatalogNotes().Reset();
        WebCatalogAnswer.Clear();
        // Format 0 makes no provider for either catalogue, so a test starts without one and puts
        // in its own, or sets a format and calls MakeEngine again.
        GlobalOptions.Catalog1.FormatID = 0;
        GlobalOptions.Catalog2.FormatID = 0;
        MakeEngine();
    }
    void TearDown() override
    {
        // The engine goes first, while the view and the global state it was made with still stand;
        // then the globals are reset so that nothing leaks into the next test.
        engine.reset();
        MissingCatalogNotes().Reset();
        WebCatalogAnswer.Clear();
        ResetGlobalOptions();
        ResetPlanetSeries();
    }

    void MakeEngine()
    {
        // Also used in the middle of a test to make the atlas again. The assignment destroys the
        // previous engine with its providers, so pointers and references into it end here, while
        // the globals and the view carry on.
        engine = std::make_unique<TAtlasEngine>();
        engine->View = &view;
        engine->Create();
        // Without a program folder the bright and variable stars have no
        // tables; these tests follow what the catalogues themselves tell.
        engine->OpenFailureText.clear();
        engine->Chart->SetSize(600, 400);
    }

    // Recording providers in every slot; slot 2 of the UCAC2/UCAC3 class
    // when OldUcac.
    void RecordAllSlots(bool oldUcac = false)
    {
        // Replaces each provider with a new one, which puts Answer, Status and Online back to
        // their defaults. References got earlier from Slot end here, so the settings have to be
        // made after this call.
        for (int32_t slot = 0; slot < TAtlasEngine::kProviderSlots; ++slot) {
            if (slot == TAtlasEngine::kSlotCatalog1 && oldUcac) {
                auto p = std::make_unique<TOldUcacProvider>();
                p->Log = &calls;
                p->Slot = slot;
                engine->Providers[slot] = std::move(p);
            } else {
                engine->Providers[slot] = Recording(slot);
            }
        }
    }
    std::unique_ptr<TPlainProvider> Recording(int32_t slot)
    {
        auto p = std::make_unique<TPlainProvider>();
        p->Log = &calls;
        p->Slot = slot;
        return p;
    }
    // Needs a provider in the slot, and one of class T: a cast to the wrong class throws
    // std::bad_cast. After RecordAllSlots(true) slot 2 is a TOldUcacProvider and has to be asked
    // for as such.
    template <class T = TPlainProvider> T& Slot(int32_t slot)
    {
        return dynamic_cast<T&>(*engine->Providers[slot]);
    }

    // Runs one query pass for the chart's present centre and field. The log is emptied first, so
    // calls holds this pass alone.
    void Query()
    {
        calls.clear();
        double ra = 0;
        double dec = 0;
        engine->Chart->GetCentre(ra, dec);
        engine->QueryProviders(ra, dec, engine->Chart->TrueFieldWidth());
    }
    // The slots in the order they were asked, which the tests compare as strictly as the set
    // itself.
    std::vector<int32_t> QueriedSlots() const
    {
        std::vector<int32_t> slots;
        for (const TQueryCall& c : calls)
            slots.push_back(c.Slot);
        return slots;
    }
    // Counts references up to the first one without a provider, which marks the end of a result.
    // The bound on kRefCount stops the walk when the array is full and has no such mark.
    int32_t ResultCount() const
    {
        int32_t n = 0;
        while (n < TAtlasEngine::kRefCount && engine->Refs[static_cast<size_t>(n)].Provider != nullptr)
            ++n;
        return n;
    }
};

// Which slots a field asks, and to which faint limit.
struct TSlotCase
{
    const char* Name;
    bool OldUcac;
    bool Show1;
    bool Show2;
    double Field;
    // The slots expected in exactly this order.
    std::vector<int32_t> Slots;
};

// A catalogue is asked when its button is down and the field is strictly below its switch field.
// With switches 5 and 1, a field of 2 asks catalogue 1 (slot 2) in place of the bright stars (slot
// 1), but not catalogue 2 (slot 3); a field of exactly 5 no longer asks catalogue 1. Slots 0 and 4
// to 7 are asked in each case.
TEST_F(AtlasEngine, QueriesTheSlotsTheFieldAndTheShownCataloguesCallFor)
{
    GlobalOptions.Catalog1.SwitchFOV = 5.0;
    GlobalOptions.Catalog2.SwitchFOV = 1.0;
    const TSlotCase cases[] = {
        {"nothing shown: bright stars", false, false, false, 2.0, {0, 1, 4, 5, 6, 7}},
        {"catalogue 1 below its switch replaces the bright stars",
         false,
         true,
         false,
         2.0,
         {0, 2, 4, 5, 6, 7}},
        {"catalogue 1 at its switch field is skipped", false, true, false, 5.0, {0, 1, 4, 5, 6, 7}},
        {"catalogue 2 above its switch: bright stars", false, false, true, 2.0, {0, 1, 4, 5, 6, 7}},
        {"both below their switches", false, true, true, 0.5, {0, 2, 3, 4, 5, 6, 7}},
        {"catalogue 2 alone below its switch", false, false, true, 0.5, {0, 3, 4, 5, 6, 7}},
        {"UCAC2/3 always keeps the bright stars", true, true, false, 2.0, {0, 1, 2, 4, 5, 6, 7}},
    };
    for (const TSlotCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RecordAllSlots(c.OldUcac);
        // The buttons are set directly rather than through SetCatalogShown, which would query and
        // store the choice in the options.
        engine->CatalogButtons[0].Down = c.Show1;
        engine->CatalogButtons[1].Down = c.Show2;
        engine->Chart->SetField(c.Field);
        Query();
        EXPECT_EQ(QueriedSlots(), c.Slots);
    }
}

// The faint limit is the chart's LimitMag with two exceptions: slots 0, 4 and 7 get MagOffset on
// top, and the bright stars stop at 8.5 while the field is below 3. The fields 2.9 and 3.0 sit on
// both sides of that step.
TEST_F(AtlasEngine, FaintLimitsFollowTheChartAndTheSlot)
{
    GlobalOptions.Catalog1.SwitchFOV = 5.0;
    for (const double field : {1.0, 2.9, 3.0, 20.0}) {
        SCOPED_TRACE(field);
        // The old UCAC class in slot 2 keeps the bright stars in the query next to the catalogue,
        // so slot 1 is checked below the switch field as well.
        RecordAllSlots(true);
        engine->CatalogButtons[0].Down = true;
        engine->Chart->SetField(field);
        Query();
        // The expected values are read from the chart itself after the query. The test therefore
        // holds the relation between chart and slot and does not fix the magnitudes.
        const TAChart& chart = *engine->Chart;
        for (const TQueryCall& c : calls) {
            SCOPED_TRACE(c.Slot);
            double expected = chart.LimitMag;
            if (c.Slot == 1 && field < 3.0) expected = 8.5;
            if (c.Slot == 0 || c.Slot == 4 || c.Slot == 7) expected += chart.MagOffset;
            EXPECT_DOUBLE_EQ(c.Faint, expected);
            EXPECT_DOUBLE_EQ(c.Bright, -99.0);
            EXPECT_DOUBLE_EQ(c.Field, chart.TrueFieldWidth());
        }
    }
}

// Each slot may take three fifths of what is left, so a greedy early provider cannot crowd out the
// later ones. With these answers the starts run 0, 41998, 42498, 44498, 46998 and 49998, and the
// result ends at 53498.
TEST_F(AtlasEngine, EachSlotGetsThreeFifthsOfTheRoomLeft)
{
    RecordAllSlots();
    // The first provider takes all it may; the others a few each.
    Slot(0).Answer = 1000000;
    for (int32_t slot = 1; slot < TAtlasEngine::kProviderSlots; ++slot)
        Slot(slot).Answer = 500 * slot;
    // A field this wide leaves both catalogues out, and the sums below rest on the six slots
    // asserted after the query.
    engine->Chart->SetField(20.0);
    Query();
    ASSERT_EQ(QueriedSlots(), (std::vector<int32_t>{0, 1, 4, 5, 6, 7}));
    int32_t start = 0;
    for (const TQueryCall& c : calls) {
        SCOPED_TRACE(c.Slot);
        EXPECT_EQ(c.LastIndex, 69999);
        EXPECT_EQ(c.Start, start);
        // Integer arithmetic, multiplied before dividing: the second slot has 69998 - 41998 =
        // 28000 left and may take 16800.
        EXPECT_EQ(c.MaxCount, (69998 - start) * 3 / 5);
        // Follows the provider's own cut. Its third bound, the room up to lastIndex, can be left
        // out here because three fifths of the room is the smaller number.
        start += std::min(Slot(c.Slot).Answer, c.MaxCount);
    }
    // 69998 * 3 = 209994, and divided by 5 this is 41998 with the remainder dropped. Slot 0 thus
    // fills the references 0 to 41997.
    EXPECT_EQ(calls[0].MaxCount, 41998);
    EXPECT_EQ(ResultCount(), start);
    // The slots' references follow each other without a gap.
    EXPECT_EQ(engine->Refs[41997].Provider, engine->Providers[0].get());
    EXPECT_EQ(engine->Refs[41998].Provider, engine->Providers[1].get());
}

// A long result followed by a short one: 18000 references, then 12. What the first query left
// behind must not be read as part of the second, so places just after the new end and far beyond
// it are looked at.
TEST_F(AtlasEngine, ANullProviderEndsTheResultOfEveryQuery)
{
    RecordAllSlots();
    for (int32_t slot = 0; slot < TAtlasEngine::kProviderSlots; ++slot)
        Slot(slot).Answer = 3000;
    Query();
    // Makes sure the array really was filled well past the short result; otherwise the empty
    // places below would prove nothing.
    ASSERT_EQ(ResultCount(), 6 * 3000);
    for (int32_t slot = 0; slot < TAtlasEngine::kProviderSlots; ++slot)
        Slot(slot).Answer = 2;
    Query();
    EXPECT_EQ(ResultCount(), 12);
    for (const int32_t i : {12, 13, 5999, 17999, 69999})
        EXPECT_EQ(engine->Refs[static_cast<size_t>(i)].Provider, nullptr) << i;
    // Six slots with two references each fill the places 0 to 11, so the last one belongs to slot
    // 7, the last slot asked.
    EXPECT_EQ(engine->Refs[11].Provider, engine->Providers[7].get());
}

// The status texts of the two catalogues, which of them are shown, and the label that should come
// of it.
struct TLabelCase
{
    const char* Name;
    std::string Status1;
    std::string Status2;
    bool Show1;
    bool Show2;
    bool Visible;
    std::string Text;
};

// The label is built from the status texts of the catalogues whose buttons are down, catalogue 1
// first, joined with nothing between them and wrapped once in the words and the closing blank. An
// empty status adds nothing, and with no text at all the label is hidden and empty.
TEST_F(AtlasEngine, TheMessageLabelShowsTheShownCataloguesErrors)
{
    const TLabelCase cases[] = {
        {"no error", "", "", true, true, false, ""},
        {"catalogue 1", "u4b missing", "", true, true, true, " Not found - u4b missing "},
        {"catalogue 2", "", "no Grappa3", true, true, true, " Not found - no Grappa3 "},
        {"both", "u4b missing", "no Grappa3", true, true, true, " Not found - u4b missingno Grappa3 "},
        {"a hidden catalogue says nothing", "u4b missing", "no Grappa3", false, true, true,
         " Not found - no Grappa3 "},
        {"both hidden", "u4b missing", "no Grappa3", false, false, false, ""},
    };
    for (const TLabelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RecordAllSlots();
        Slot(2).Status = c.Status1;
        Slot(3).Status = c.Status2;
        engine->CatalogButtons[0].Down = c.Show1;
        engine->CatalogButtons[1].Down = c.Show2;
        // Emptied so that a text left by the case before cannot pass for this one's.
        engine->MessageText.clear();
        const int32_t changes = view.LabelChanges;
        Query();
        EXPECT_EQ(engine->MessageVisible, c.Visible);
        EXPECT_EQ(engine->MessageText, c.Text);
        // The view is told once per query, also when there is no error to show, so a label that
        // has to disappear is redrawn too.
        EXPECT_EQ(view.LabelChanges, changes + 1);
    }
}

// A catalogue that has no stars for the field (its folder missing, say)
// does not leave the chart empty: the bright stars are asked after it. One
// that answers, even only in part, or an online one still to download keeps
// its place.
struct TStandInCase
{
    // Answer and Status together tell the cases apart: no stars with a status means files are
    // missing, no stars with an empty status means the field really is empty.
    const char* Name;
    bool Show2;
    int32_t Answer1;
    std::string Status1;
    int32_t Answer2;
    std::string Status2;
    bool Online2;
    std::vector<int32_t> Slots;
};

TEST_F(AtlasEngine, BrightStarsStandInForACatalogueWithNoStarsHere)
{
    GlobalOptions.Catalog1.SwitchFOV = 5.0;
    GlobalOptions.Catalog2.SwitchFOV = 5.0;
    const TStandInCase cases[] = {
        {"catalogue 1 has no files", false, 0, "UCAC4 ", 0, "", false, {0, 2, 1, 4, 5, 6, 7}},
        {"catalogue 1 lacks one zone", false, 10, "UCAC4 /cat/", 0, "", false, {0, 2, 4, 5, 6, 7}},
        {"catalogue 1 has no star in an empty field", false, 0, "", 0, "", false, {0, 2, 4, 5, 6, 7}},
        {"only one of two is missing", true, 0, "UCAC4 ", 10, "", false, {0, 2, 3, 4, 5, 6, 7}},
        {"both are missing", true, 0, "UCAC4 ", 0, "USNO-A /x/", false, {0, 2, 3, 1, 4, 5, 6, 7}},
        {"the online field is downloading", true, 0, "UCAC4 ", 0, "", true, {0, 2, 3, 4, 5, 6, 7}},
    };
    for (const TStandInCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RecordAllSlots();
        Slot(2).Answer = c.Answer1;
        Slot(2).Status = c.Status1;
        Slot(3).Answer = c.Answer2;
        Slot(3).Status = c.Status2;
        Slot(3).Online = c.Online2;
        engine->CatalogButtons[0].Down = true;
        engine->CatalogButtons[1].Down = c.Show2;
        // As while the first answer of the field is on its way.
        engine->Downloading = c.Online2;
        engine->Chart->SetField(2.0);
        Query();
        EXPECT_EQ(QueriedSlots(), c.Slots);
    }
    // A shown catalogue without a provider leaves the field to the bright stars.
    RecordAllSlots();
    // With no provider there is nothing to ask first, so the bright stars come in their usual
    // place after slot 0. Catalogue 1's button is still down and the field still 2 from the loop.
    engine->Providers[2].reset();
    engine->CatalogButtons[1].Down = false;
    Query();
    EXPECT_EQ(QueriedSlots(), (std::vector<int32_t>{0, 1, 4, 5, 6, 7}));
}

// A catalogue without files is told once in a run of the program, in
// words that name the folder it is looked for in. The words stand while
// the chart keeps asking it (the window's own redraws just after), for a
// while at most; a field beyond the catalogue's switch field, where it is
// not asked (and what it met elsewhere is no news), ends them, and neither
// they nor the catalogue's own "Not found" come back at a later zoom, nor
// in the atlas made again. Other settings (another folder) are told again.
TEST_F(AtlasEngine, AMissingCatalogueIsToldOnceInARun)
{
    // The clock moves only when a step advances it, which makes the time the words stand exact
    // instead of depending on how fast the test runs.
    platform::TManualClock clock{50000};
    platform::SetClock(&clock);
    GlobalOptions.Catalog1.SwitchFOV = 3.0;
    GlobalOptions.Catalog1.FileDir = "/nowhere/ucac4";
    // Puts in new providers that behave like a catalogue whose folder is missing.
    // ConfigureProviders has to run before the status is put together, since the status quotes
    // CatalogDir, the folder taken from the options.
    const auto missingEverywhere = [this] {
        RecordAllSlots();
        engine->ConfigureProviders();
        engine->CatalogButtons[0].Caption = "UCAC4";
        engine->CatalogButtons[0].Down = true;
        Slot(2).Answer = 0;
        Slot(2).Status = "UCAC4 " + Slot(2).CatalogDir;
    };
    // Takes the folder as the provider holds it, with a closing slash: "/nowhere/ucac4" in the
    // options is named as "/nowhere/ucac4/", and "/elsewhere/" stays as it is.
    const auto words = [](const std::string& folder) {
        return " UCAC4 not found in " + folder +
               ". The bright stars are shown instead; its folder is set in Edit > Options, star atlas > "
               "Catalogs. ";
    };
    // The steps are one story and depend on their order: what an earlier step has told decides
    // whether a later one is silent.
    struct TStep
    {
        const char* Name;
        // Time that passes before the step's query. The words still stand after 3000 ms and are
        // gone after a further 11000 ms, so their time lies between the two.
        uint32_t AfterMs;
        double Field;
        bool NewWindow;
        std::string Folder;
        // An empty text means that the label must be hidden.
        std::string Text;
    };
    const TStep steps[] = {
        {"the first chart", 0, 2.0, false, "/nowhere/ucac4", words("/nowhere/ucac4/")},
        {"the window's redraws just after", 3000, 2.0, false, "/nowhere/ucac4", words("/nowhere/ucac4/")},
        {"zoomed out beyond the switch field", 0, 8.0, false, "/nowhere/ucac4", ""},
        {"zoomed in again", 0, 2.0, false, "/nowhere/ucac4", ""},
        {"the atlas made again", 0, 2.0, true, "/nowhere/ucac4", ""},
        {"another folder", 0, 2.0, false, "/elsewhere/", words("/elsewhere/")},
        {"a while later", 11000, 2.0, false, "/elsewhere/", ""},
        {"the atlas made again, zoomed out", 0, 8.0, true, "/elsewhere/", ""},
    };
    // What has been told is remembered outside the engine, in the notes that SetUp and TearDown
    // reset, so a new engine in the middle of the steps does not tell it again.
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        clock.AdvanceMs(step.AfterMs);
        if (step.NewWindow) MakeEngine();
        // Set before the providers are configured, because that is when the folder reaches them.
        GlobalOptions.Catalog1.FileDir = step.Folder;
        missingEverywhere();
        engine->Chart->SetField(step.Field);
        Query();
        EXPECT_EQ(engine->MessageVisible, !step.Text.empty()) << engine->MessageText;
        if (!step.Text.empty()) {
            EXPECT_EQ(engine->MessageText, step.Text);
        }
        // At field 2 the catalogue gives nothing and the bright stars are asked after it; at field
        // 8 it is not asked and they come in their usual place. Either way six slots give 10
        // references each.
        EXPECT_EQ(ResultCount(), 6 * 10) << "the bright stars stand in, or are asked at this field";
    }
    // The clock is a local of this test, so the platform must let go of it before it ends. An
    // ASSERT added above would return early and leave a dangling pointer behind.
    platform::SetClock(nullptr);
}

// A fresh install stores no folder for its catalogue; the options page
// shows (and with OK stores) the program's Temp folder for it, and that is
// where the atlas looks and what it names.
TEST_F(AtlasEngine, ACatalogueWithoutAFolderIsLookedForInTheOneTheOptionsShow)
{
    // Uses the real UCAC4 provider, which format 3 makes for catalogue 1, so the folder comes by
    // the engine's own path and not from a recording provider.
    GlobalOptions.Catalog1.FileDir.clear();
    GlobalOptions.Catalog1.FormatID = 3;
    engine->CreateProviders();
    engine->OpenFailureText.clear();
    const TSkyProvider* ucac4 = engine->Providers[TAtlasEngine::kSlotCatalog1].get();
    // Ends the test here if no provider was made, before the pointer is followed.
    ASSERT_NE(ucac4, nullptr);
    EXPECT_EQ(ucac4->CatalogDir, LoadedCatalogFolder(""));
    engine->CatalogButtons[0].Down = true;
    engine->Chart->SetField(2.0);
    Query();
    EXPECT_TRUE(engine->MessageVisible);
    // Position 0 means that the label begins with these words. The folder is taken from the same
    // function the options use, so the test does not depend on where the program's folder lies.
    EXPECT_EQ(engine->MessageText.find(" UCAC4 not found in " + LoadedCatalogFolder("") + ". "), 0u)
        << engine->MessageText;
}

// Adds a local server and makes catalogue 2 (slot 3) an online one, shown and below its switch
// field, so that a query in these tests asks for a download. The base TearDown drops the engine
// while the server is still alive.
class AtlasEngineDownload : public AtlasEngine
{
protected:
    TFakeHttpServer server;

    void SetUp() override
    {
        // Comes before the engine is made, so no download of these tests can leave the machine.
        KeepDownloadsOnLoopback();
        AtlasEngine::SetUp();
        RecordAllSlots();
        Slot(3).Online = true;
        engine->CatalogButtons[1].Down = true;
        GlobalOptions.Catalog2.SwitchFOV = 5.0;
        engine->Chart->SetField(1.0);
    }
};

// Follows the whole round: the query reports NEED_DOWNLOAD, the engine fetches the provider's
// address, the completion puts the text into WebCatalogAnswer and queries again, and the provider
// takes it. A field of 0 in CentreOn keeps the present one.
TEST_F(AtlasEngineDownload, AFieldIsDownloadedOnceAndQueriedAgainWithTheAnswer)
{
    server.Answer = "field answer";
    Slot(3).Url = server.Url("/answer");
    engine->CentreOn(120.0, 30.0, 0);
    // The transfer is started before CentreOn returns, but its result is handled only when this
    // thread runs the queued completions, so the waiting state can be checked here without a race.
    EXPECT_TRUE(engine->Downloading);
    EXPECT_TRUE(engine->MessageVisible);
    EXPECT_EQ(engine->MessageText, " Download ... ");
    const int32_t changes = view.LabelChanges;

    // While the field downloads the label is left alone and nothing else
    // is fetched.
    engine->CentreOn(121.0, 30.0, 0);
    EXPECT_EQ(view.LabelChanges, changes);
    // Runs the completions on this thread until the engine stops waiting. As an ASSERT it ends the
    // test if the answer does not come.
    ASSERT_TRUE(PumpCompletionsUntil([&] { return !engine->Downloading; }));
    EXPECT_EQ(server.Hits.load(), 1);

    // The answer is filed under the centre it was asked for, and the second
    // query found it.
    EXPECT_EQ(Slot(3).Received.Text, "field answer");
    // The chart has moved on to 121 while the field was loading, so 120 shows that the centre was
    // kept from the moment of the request.
    EXPECT_NEAR(Slot(3).Received.RA, 120.0, 1e-6);
    EXPECT_NEAR(Slot(3).Received.Dec, 30.0, 1e-6);
    EXPECT_FALSE(engine->MessageVisible);
    // Emptied by the provider when it took the answer; a text still lying here would be taken by
    // the next query for another field.
    EXPECT_TRUE(WebCatalogAnswer.Text.empty());
}

// Nobody listens on the chosen port, so the connection is refused at once and the failure needs
// neither a time limit nor a network.
TEST_F(AtlasEngineDownload, AFailedDownloadSaysSo)
{
    Slot(3).Url = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/x";
    engine->Recentre();
    ASSERT_TRUE(engine->Downloading);
    ASSERT_TRUE(PumpCompletionsUntil([&] { return !engine->Downloading; }));
    EXPECT_EQ(engine->MessageText, " No internet connection ");
    EXPECT_TRUE(engine->MessageVisible);
    EXPECT_TRUE(WebCatalogAnswer.Text.empty());
}

// Giving up is immediate for the engine, though the transfer itself ends later. Its late
// completion must change neither the label nor the waiting answer.
TEST_F(AtlasEngineDownload, ClosingGivesUpTheDownloadQuietly)
{
    Slot(3).Url = server.Url("/slow");
    engine->Recentre();
    ASSERT_TRUE(engine->Downloading);
    // An answer put in by hand, to show that cancelling also drops one that has arrived but has
    // not been taken yet.
    WebCatalogAnswer.Text = "stale";
    engine->CancelDownload();
    EXPECT_FALSE(engine->Downloading);
    EXPECT_TRUE(WebCatalogAnswer.Text.empty());
    // The stopped transfer still completes, as failed, without a word.
    ASSERT_TRUE(PumpCompletionsUntil([&] { return !engine->Downloader->Running(); }));
    // Still the text from the start of the download: cancelling leaves the label as it is, and the
    // failure of the stopped transfer does not replace it.
    EXPECT_EQ(engine->MessageText, " Download ... ");
    EXPECT_TRUE(WebCatalogAnswer.Text.empty());
}

// Off and on again while the first download still runs: the new request is
// fetched, and the stopped one, ending as failed, is not taken for its
// failure.
TEST_F(AtlasEngineDownload, SwitchingTheCatalogueOffAndOnFetchesTheFieldAgain)
{
    Slot(3).Url = server.Url("/slow");
    engine->Recentre();
    ASSERT_TRUE(engine->Downloading);
    // Button 1 belongs to catalogue 2, which is slot 3. Switching it off gives up the first
    // transfer, and switching it on asks for the field anew at the address set in between.
    engine->SetCatalogShown(1, false);
    server.Answer = "field answer";
    Slot(3).Url = server.Url("/answer");
    engine->SetCatalogShown(1, true);
    ASSERT_TRUE(engine->Downloading);
    EXPECT_EQ(engine->MessageText, " Download ... ");
    ASSERT_TRUE(PumpCompletionsUntil([&] { return !engine->Downloading; }));
    EXPECT_EQ(Slot(3).Received.Text, "field answer");
    // Time for the stopped transfer to end and queue its completion.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The engine is no longer waiting, so pumping until Downloading falls would return without
    // running anything. The completions queued meanwhile are run explicitly, which gives the
    // stopped transfer its chance to do harm.
    vcl::CheckSynchronize();
    EXPECT_NE(engine->MessageText, " No internet connection ");
    EXPECT_FALSE(engine->MessageVisible);
}

TEST_F(AtlasEngineDownload, SwitchingTheCatalogueOffDuringADownloadShowsNothingAfterIt)
{
    server.Answer = "late answer";
    Slot(3).Url = server.Url("/slow");
    engine->Recentre();
    ASSERT_TRUE(engine->Downloading);
    engine->SetCatalogShown(1, false);
    EXPECT_FALSE(engine->Downloading);
    EXPECT_FALSE(engine->MessageVisible);
    // Taken after the switch, which may itself change the label; from here on the ending transfer
    // must not.
    const int32_t changes = view.LabelChanges;
    // The stopped transfer ends as failed; the window no longer waits for it.
    ASSERT_TRUE(PumpCompletionsUntil([&] { return !engine->Downloader->Running(); }));
    EXPECT_FALSE(engine->MessageVisible);
    EXPECT_EQ(view.LabelChanges, changes);
    EXPECT_TRUE(WebCatalogAnswer.Text.empty());
}

TEST_F(AtlasEngine, LayerSwitchesRedrawWithoutQuerying)
{
    RecordAllSlots();
    // Making the engine may already have painted, so only the difference counts: one paint for
    // each of the three switches.
    const int32_t paints = view.Paints;
    calls.clear();
    engine->SetLayer(TAtlasLayer::Labels, false);
    engine->SetLayer(TAtlasLayer::Constellations, true);
    engine->SetLayer(TAtlasLayer::CameraFrame, true);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(view.Paints, paints + 3);
    EXPECT_FALSE(GlobalOptions.Atlas.ShowLabel);
    EXPECT_TRUE(GlobalOptions.Atlas.ShowConstellations);
    EXPECT_TRUE(GlobalOptions.Atlas.ShowCameraFrame);
    // The flag is set by hand to show that choosing the horizon layer explicitly ends its
    // automatic state.
    engine->HorizonAutoOn = true;
    engine->SetLayer(TAtlasLayer::Horizon, true);
    EXPECT_FALSE(engine->HorizonAutoOn);
    EXPECT_TRUE(calls.empty());
}

// The format numbers are read per catalogue: 3 is UCAC4 for catalogue 1 but the online USNOB for
// catalogue 2, and 0 makes no provider and hides the button.
TEST_F(AtlasEngine, ProvidersAndButtonsFollowTheCatalogueFormats)
{
    GlobalOptions.Catalog1.FormatID = 0;
    GlobalOptions.Catalog2.FormatID = 3;
    GlobalOptions.Atlas.Cat2Active = true;
    // Set to on in the options, so that the button found up below is the engine's decision about
    // online catalogues and not just the stored state.
    MakeEngine();
    EXPECT_EQ(engine->Providers[2], nullptr);
    EXPECT_FALSE(engine->CatalogButtons[0].Visible);
    EXPECT_NE(dynamic_cast<TWebUProvider*>(engine->Providers[3].get()), nullptr);
    EXPECT_EQ(engine->CatalogButtons[1].Caption, "USNOB");
    EXPECT_EQ(engine->CatalogButtons[1].Hint, "Catalog 2");
    // An online catalogue never starts switched on.
    EXPECT_FALSE(engine->CatalogButtons[1].Down);
    for (const int32_t slot : {0, 1, 4, 5, 6, 7})
        EXPECT_NE(engine->Providers[static_cast<size_t>(slot)], nullptr);

    GlobalOptions.Catalog1.FormatID = 2;
    GlobalOptions.Catalog2.FormatID = 1;
    MakeEngine();
    EXPECT_NE(dynamic_cast<TUcac23Provider*>(engine->Providers[2].get()), nullptr);
    EXPECT_EQ(engine->CatalogButtons[0].Caption, "UCAC");
    EXPECT_EQ(engine->CatalogButtons[1].Caption, "GAIA3");
    // The same stored state as before, but with a local catalogue, so this time the button starts
    // down.
    EXPECT_TRUE(engine->CatalogButtons[1].Down);

    GlobalOptions.Catalog2.FormatID = 4;
    // A text no format would give, so the caption seen next must have been written by
    // CreateProviders.
    engine->CatalogButtons[1].Caption = "kept";
    engine->CreateProviders();
    EXPECT_EQ(engine->CatalogButtons[1].Caption, "GAIA2");
    // A number without a catalogue removes the provider but leaves the caption of the one before.
    GlobalOptions.Catalog2.FormatID = 9;
    engine->CreateProviders();
    EXPECT_EQ(engine->Providers[3], nullptr);
    EXPECT_EQ(engine->CatalogButtons[1].Caption, "GAIA2");
}

// The waiting state and the hint times are set by hand, without a transfer running. Configuring
// takes over catalogue 1's faint limit for the bright stars as well, ends the waiting and gives
// both hints the same new time.
TEST_F(AtlasEngine, ConfiguringTheProvidersStopsWaitingForADownload)
{
    GlobalOptions.Catalog1.MaxMag = 12.5;
    engine->Downloading = true;
    engine->SiteHintTime = engine->FrameHintTime = -1.0;
    engine->ConfigureProviders();
    EXPECT_EQ(engine->Providers[TAtlasEngine::kSlotBrightStars]->MaxMag, 12.5);
    EXPECT_FALSE(engine->Downloading);
    EXPECT_GE(engine->SiteHintTime, 0.0);
    EXPECT_EQ(engine->FrameHintTime, engine->SiteHintTime);
}

// SetCatalogShown hides the old message, queries at once and stores the choice, except for an
// online catalogue such as format 5. The format is read from the options at the call, so changing
// it there is enough and the recording providers stay in place.
TEST_F(AtlasEngine, CatalogueButtonsQueryAgainAndRememberOnlyLocalCatalogues)
{
    RecordAllSlots();
    GlobalOptions.Catalog2.FormatID = 5;
    GlobalOptions.Catalog2.SwitchFOV = 5.0;
    engine->Chart->SetField(1.0);
    engine->MessageVisible = true;
    calls.clear();
    engine->SetCatalogShown(1, true);
    EXPECT_FALSE(engine->MessageVisible);
    // Catalogue 1 is shown from the options, below its switch too.
    EXPECT_EQ(QueriedSlots(), (std::vector<int32_t>{0, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(GlobalOptions.Atlas.Cat2Active);
    GlobalOptions.Catalog2.FormatID = 1;
    engine->SetCatalogShown(1, true);
    EXPECT_TRUE(GlobalOptions.Atlas.Cat2Active);
    engine->SetCatalogShown(0, false);
    EXPECT_FALSE(GlobalOptions.Atlas.Cat1Active);
    EXPECT_FALSE(engine->CatalogButtons[0].Down);
}

TEST_F(AtlasEngine, ClearingTheMinorPlanetsSwitchesTheirLayerOff)
{
    // A view that also counts the button update, which the plain recording view leaves to the
    // interface's default.
    struct TMinorPlanetView : TRecordingView
    {
        int32_t ButtonUpdates = 0;
        void MinorPlanetButtonChanged() override { ++ButtonUpdates; }
    } mpView;
    engine->View = &mpView;
    GlobalOptions.Atlas.ShowAllMinorPlanets = true;
    engine->ClearMinorPlanets();
    EXPECT_FALSE(GlobalOptions.Atlas.ShowAllMinorPlanets);
    EXPECT_EQ(mpView.ButtonUpdates, 1);
    // Points the engine back at the fixture's view, since the local one ends with this test while
    // the engine lives on until TearDown.
    engine->View = &view;
}

// The chart is centred on RA 0, so it lies across the step from 360 to 0 degrees, and a field of
// 2.9 is just below the switch at 3. A search that lost one side of the step would leave the
// quarters on that side empty.
TEST_F(AtlasEngine, Ucac4StarsFillEveryQuarterOfAWideChartBelowTheSwitch)
{
    TTempFolder folder;
    catalogs::WriteUcacCatalog(folder.Path(), catalogs::TUcacFormat::Ucac4, catalogs::RealStars());
    GlobalOptions.Catalog1.FormatID = 3;
    GlobalOptions.Catalog1.FileDir = folder.Path();
    GlobalOptions.Catalog1.SwitchFOV = 3.0;
    // Opened wide in both directions so that no star is dropped for its magnitude.
    GlobalOptions.Catalog1.MaxMag = 99.0;
    GlobalOptions.Catalog1.MinMag = -99.0;
    GlobalOptions.Atlas.Cat1Active = true;
    MakeEngine();
    ASSERT_NE(dynamic_cast<TUcac4Provider*>(engine->Providers[2].get()), nullptr);
    // Resize is not called here, so chart and bitmap are given the same size separately.
    engine->Chart->SetSize(800, 400);
    engine->ChartBitmap->SetSize(800, 400);
    engine->CentreOn(0.0, 20.0, 2.9);
    int32_t quarters[2][2] = {};
    TSkyItem item;
    // Ends at the first reference without a provider, as ResultCount does.
    for (int32_t i = 0; i < TAtlasEngine::kRefCount && engine->Refs[static_cast<size_t>(i)].Provider; ++i) {
        const TSkyItemRef& ref = engine->Refs[static_cast<size_t>(i)];
        // Other slots may have references in the result too; they would hide a gap in the
        // catalogue if they were counted.
        if (ref.Provider != engine->Providers[2].get()) continue;
        ASSERT_TRUE(ref.Provider->GetItem(ref.Index, item, false));
        int32_t x = 0;
        int32_t y = 0;
        if (!engine->RaDecToScreen(static_cast<float>(item.RA), static_cast<float>(item.Dec), 0, x, y))
            continue;
        // Keeps the indices below within 0 and 1: a point at x 650, y 120 goes to quarters[1][0].
        if (x < 0 || y < 0 || x >= 800 || y >= 400) continue;
        ++quarters[x / 400][y / 200];
    }
    EXPECT_GT(quarters[0][0], 0);
    EXPECT_GT(quarters[0][1], 0);
    EXPECT_GT(quarters[1][0], 0);
    EXPECT_GT(quarters[1][1], 0);
}

// The chart is kept no flatter than two to one. A room of 997 x 300 gives a width of 996, the next
// even number down, and a height of 498 instead of 300; the surplus is shared above and below.
TEST_F(AtlasEngine, AVeryWideRoomGivesAChartOfTwoToOneCentredOnIt)
{
    const int32_t status = 20;
    const int32_t panel = 30;
    // Room for 997 x 300 pixels.
    engine->Resize(997 + 3, 300 + status + panel + 4, status, panel);
    EXPECT_EQ(engine->Layout.BoxWidth, 996);
    EXPECT_EQ(engine->Layout.BoxHeight, 498);
    // The offset is (300 - 498) / 2 = -99, counted from the top of the room at panel + 2. The top
    // is therefore negative and the chart reaches beyond the room on both sides equally.
    EXPECT_EQ(engine->Layout.BoxTop, panel + 2 - 99);
    EXPECT_EQ(engine->Layout.BoxLeft, 2);
    EXPECT_EQ(engine->Chart->Width, 996);
    EXPECT_EQ(engine->Chart->Height, 498);
    EXPECT_EQ(engine->ChartBitmap->Width(), 996);
    EXPECT_EQ(engine->ChartBitmap->Height(), 498);
    // One resize places the chart once, however many of its measures change.
    EXPECT_EQ(view.Placements, 1);

    // Odd sides become even, tiny and huge rooms are clamped.
    engine->Resize(604, 401 + status + panel + 4, status, panel);
    // The room is 601 x 401, so both sides lose one pixel. The height is already more than half
    // the width and is left alone, which also leaves no offset at the top.
    EXPECT_EQ(engine->Layout.BoxWidth, 600);
    EXPECT_EQ(engine->Layout.BoxHeight, 400);
    EXPECT_EQ(engine->Layout.BoxTop, panel + 2);
    // Smaller than the bars themselves, so the room would be negative in height; the lower limit
    // of 80 holds for both sides.
    engine->Resize(10, 10, status, panel);
    EXPECT_EQ(engine->Layout.BoxWidth, 80);
    EXPECT_EQ(engine->Layout.BoxHeight, 80);
    engine->Resize(5000, 3000, status, panel);
    EXPECT_EQ(engine->Layout.BoxWidth, 2000);
    EXPECT_EQ(engine->Layout.BoxHeight, 2000);
}

struct TZoomCase
{
    bool Out;
    bool Ctrl;
    double ZoomStep;
    // What the field is multiplied by: below 1 the chart zooms in, above 1 it zooms out.
    double Factor;
};

// The factor is 0.707 raised to the zoom step, and its inverse for zooming out. From a field of 10
// a plain step in gives 7.07 and one out about 14.14; a step of 2 gives about 5. Ctrl takes the
// fine exponent 0.2 instead of a step of 1.
TEST_F(AtlasEngine, ZoomStepsByTheFactorOfTheButtonAndTheKeys)
{
    const TZoomCase cases[] = {
        {false, false, 1.0, 0.707},
        {true, false, 1.0, 1.0 / 0.707},
        {false, true, 1.0, std::pow(0.707, 0.2)},
        {true, true, 1.0, 1.0 / std::pow(0.707, 0.2)},
        {false, false, 2.0, 0.707 * 0.707},
        // A small step is its own fine step.
        {false, true, 0.4, std::pow(0.707, 0.4)},
    };
    for (const TZoomCase& c : cases) {
        // Back to 10 for each case, so the factors do not pile up.
        engine->Chart->SetField(10.0);
        engine->ZoomStep = c.ZoomStep;
        engine->Zoom(c.Out, c.Ctrl);
        EXPECT_NEAR(engine->Chart->Field, 10.0 * c.Factor, 1e-3) << c.Out << c.Ctrl << c.ZoomStep;
        // Each zoom also stores the new field in the options, and the chart's own value is the one
        // stored.
        EXPECT_NEAR(GlobalOptions.Atlas.LastFOV, engine->Chart->Field, 1e-12);
    }
    EXPECT_NEAR(std::pow(0.707, 0.2), 0.933, 0.0005);
}

// A target narrower than the present field is ignored, a wider one is taken as it is.
TEST_F(AtlasEngine, ZoomOutToNeverNarrowsTheField)
{
    engine->Chart->SetField(10.0);
    engine->ZoomOutTo(4.0);
    EXPECT_DOUBLE_EQ(engine->Chart->Field, 10.0);
    engine->ZoomOutTo(12.5);
    EXPECT_NEAR(engine->Chart->Field, 12.5, 1e-9);
}

struct TTurnCase
{
    bool Minus;
    bool Ctrl;
    bool Shift;
    double Degrees;
};

// Ctrl or Shift alone gives 2 degrees, both together 1, neither 10, and minus turns the sign. The
// rotation starts from 20 degrees in each case, so the steps do not add up.
TEST_F(AtlasEngine, TurnButtonsStepTenTwoOrOneDegrees)
{
    const TTurnCase cases[] = {
        {false, false, false, 10.0}, {true, false, false, -10.0}, {false, true, false, 2.0},
        {false, false, true, 2.0},   {false, true, true, 1.0},    {true, true, true, -1.0},
    };
    for (const TTurnCase& c : cases) {
        engine->Chart->SetRotation(20.0 * kDeg);
        engine->Turn(c.Minus, c.Ctrl, c.Shift);
        EXPECT_NEAR(engine->Chart->Rotation, 20.0 * kDeg + c.Degrees * kDeg, 1e-7)
            << c.Minus << c.Ctrl << c.Shift;
    }
}

// A 200 x 100 image at one arcsecond a pixel, turned by 30 degrees.
std::unique_ptr<TAstroDocument> CalibratedDocument()
{
    // The caller owns the document. The engine keeps plain pointers to it, so it has to outlive
    // its use there.
    std::unique_ptr<TAstroDocument> image = TAstroDocument::CreateBlank(200, 100, false, true);
    const double scale = kDeg / 3600.0;
    TWcsSolution& wcs = image->Image->Wcs;
    wcs.CRVAL1 = 80.0 * kDeg;
    wcs.CRVAL2 = 10.0 * kDeg;
    // The middle of the image when pixels count from 0: columns 0 to 199 give 99.5 and rows 0 to
    // 99 give 49.5.
    wcs.CRPIX1 = 99.5;
    wcs.CRPIX2 = 49.5;
    wcs.CD11 = -scale * std::cos(30.0 * kDeg);
    wcs.CD12 = scale * std::sin(30.0 * kDeg);
    wcs.CD21 = scale * std::sin(30.0 * kDeg);
    wcs.CD22 = scale * std::cos(30.0 * kDeg);
    // Has to follow the last change of the matrix, since it works out the values that depend on
    // it.
    wcs.UpdateDerived();
    image->Image->HasWcs = true;
    return image;
}

TEST_F(AtlasEngine, AnImageOutlineNeedsACalibration)
{
    std::unique_ptr<TAstroDocument> image = CalibratedDocument();
    // Not zero, so that the reset caused by a new image can be seen; choosing the same image again
    // must leave a later value standing.
    engine->RotatorDelta = 12.0;
    engine->SetOverlayImage(image.get(), true);
    EXPECT_EQ(engine->FieldDocument, image.get());
    EXPECT_EQ(engine->RotatorDelta, 0.0);
    EXPECT_EQ(view.Invalidations, 1);
    // The same image again changes nothing.
    engine->RotatorDelta = 5.0;
    engine->SetOverlayImage(image.get(), true);
    EXPECT_EQ(engine->RotatorDelta, 5.0);
    EXPECT_EQ(view.Invalidations, 1);
    // With the calibration gone the same document no longer counts as a field. It is let go, and
    // this call asks for no redraw.
    image->Image->HasWcs = false;
    engine->SetOverlayImage(image.get(), false);
    EXPECT_EQ(engine->FieldDocument, nullptr);
    EXPECT_EQ(view.Invalidations, 1);
}

// The call works as a switch: the first one turns the chart to the image's north, a second with
// the same document lets go, and a third follows it again.
TEST_F(AtlasEngine, TheRightButtonFollowsTheActiveImagesNorthAndLetsGo)
{
    std::unique_ptr<TAstroDocument> image = CalibratedDocument();
    const double north = image->Image->NorthAngle();
    // With north nearly up already, following and letting go would give the same rotation and the
    // test would prove nothing.
    ASSERT_GT(std::fabs(north), 1.0);

    engine->FollowActiveDocument(image.get());
    EXPECT_NEAR(engine->Chart->Rotation, north * kDeg, 1e-9);
    EXPECT_TRUE(engine->Chart->Rotated);
    // The same image again: the chart lets go and turns north up.
    engine->FollowActiveDocument(image.get());
    EXPECT_DOUBLE_EQ(engine->Chart->Rotation, 0.0);
    EXPECT_EQ(engine->FollowedDocument, nullptr);
    engine->FollowActiveDocument(image.get());
    EXPECT_NEAR(engine->Chart->Rotation, north * kDeg, 1e-9);
}

TEST_F(AtlasEngine, FollowingADocumentWithoutCalibrationUnturnsTheChart)
{
    // A blank document has no solution, so there is no north to follow. The chart is turned
    // beforehand to show that it goes back to north up; null is accepted in the same way.
    std::unique_ptr<TAstroDocument> plain = TAstroDocument::CreateBlank(20, 20, false, true);
    engine->Chart->SetRotation(30.0 * kDeg);
    engine->FollowActiveDocument(plain.get());
    EXPECT_FALSE(engine->Chart->Rotated);
    EXPECT_DOUBLE_EQ(engine->Chart->Rotation, 0.0);
    engine->FollowActiveDocument(nullptr);
    EXPECT_DOUBLE_EQ(engine->Chart->Rotation, 0.0);
}

struct TMoveCase
{
    const char* Name;
    // Steps up and to the left in the window, not on the sky; left is east on a chart that is
    // neither mirrored nor turned.
    double Up;
    double Left;
    bool Mirror;
    double RotationDeg;
    // Makes the step ignore the chart's rotation, so up is north even when the chart is turned.
    bool Unrotated;
    double DRA;
    double DDec;
};

// A step is the field times ZoomStep / 8, and its RA part is divided by the cosine of the
// declination plus 0.09. Mirroring reverses the RA step; on a chart turned by 90 degrees, up moves
// the centre in RA instead of Dec.
TEST_F(AtlasEngine, MoveMapStepsAnEighthOfTheFieldAlongRAAndDec)
{
    // Field 8 at Dec 0: a step of 1 degree in Dec, 1 / (1 + 0.08 + 0.01) in RA.
    const double ra1 = 1.0 / 1.09;
    const TMoveCase cases[] = {
        {"north", 1, 0, false, 0, false, 0, 1},
        {"east", 0, 1, false, 0, false, ra1, 0},
        {"mirrored east", 0, 1, true, 0, false, -ra1, 0},
        {"turned a quarter", 1, 0, false, 90, false, 1.0 / 1.09, 0},
        {"turned but unrotated", 1, 0, false, 90, true, 0, 1},
    };
    for (const TMoveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        engine->Chart->Mirror = c.Mirror;
        engine->Chart->SetRotation(c.RotationDeg * kDeg);
        engine->Chart->SetField(8.0);
        // Each case starts again from RA 100, Dec 0 and keeps the field of 8 set just before.
        engine->CentreOn(100.0, 0.0, 0);
        engine->MoveMap(c.Up, c.Left, c.Unrotated);
        double ra = 0;
        double dec = 0;
        engine->Chart->GetCentre(ra, dec);
        EXPECT_NEAR(ra, 100.0 + c.DRA, 2e-4);
        EXPECT_NEAR(dec, c.DDec, 2e-4);
    }
    // The last case leaves the chart turned by 90 degrees, which would send the next step into the
    // declination.
    engine->Chart->Mirror = false;
    engine->Chart->SetRotation(0);
    engine->ZoomStep = 0.5;
    engine->CentreOn(100.0, 60.0, 8.0);
    engine->MoveMap(0, 1, false);
    double ra = 0;
    double dec = 0;
    engine->Chart->GetCentre(ra, dec);
    // Half a zoom step makes the step 8 * 0.5 / 8 = 0.5, and the cosine of 60 degrees is 0.5, so
    // RA moves by 0.5 / 0.59, about 0.847 degrees.
    EXPECT_NEAR(ra, 100.0 + 0.5 / (0.5 + 0.09), 2e-4);
}

// A chart date less than an hour from now, before or after, is stored as 0, which stands for now;
// others are stored as they are. The cases stay a minute clear of the hour, so the time between
// setting and storing the date does not matter.
TEST_F(AtlasEngine, AChartWithinAnHourOfNowReopensAtNow)
{
    for (const auto& [minutes, stored] :
         {std::pair{59.0, false}, {61.0, true}, {-61.0, true}, {-59.0, false}}) {
        const double jd = NowUTCJulian() + minutes / 1440.0;
        engine->Chart->SetDate(jd);
        // Neither 0 nor the chart's date, so both outcomes have to be written to be seen.
        GlobalOptions.Atlas.LastJD = 123.0;
        engine->StoreDateInOptions();
        if (stored)
            EXPECT_DOUBLE_EQ(GlobalOptions.Atlas.LastJD, engine->Chart->GetDate()) << minutes;
        else
            EXPECT_EQ(GlobalOptions.Atlas.LastJD, 0.0) << minutes;
    }
}

TEST_F(AtlasEngine, ACancelledFindChangesNothing)
{
    RecordAllSlots();
    const double jd = engine->Chart->GetDate();
    GlobalOptions.Atlas.LastJD = 42.0;
    calls.clear();
    const int32_t paints = view.Paints;
    // Ok is left at its default, which is a cancelled dialog. The date and centre are filled in
    // all the same, so that any use of them would show.
    TFindOutcome cancelled;
    cancelled.JD = jd + 3.0;
    cancelled.RA = 10.0;
    engine->FindDone(cancelled);
    EXPECT_DOUBLE_EQ(engine->Chart->GetDate(), jd);
    EXPECT_EQ(GlobalOptions.Atlas.LastJD, 42.0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(view.Paints, paints);
}

TEST_F(AtlasEngine, AFindTakesTheDialogsDateAndCentre)
{
    RecordAllSlots();
    // Ten days ahead, well beyond the hour within which a date is stored as 0, so the options must
    // receive the date itself.
    const double jd = NowUTCJulian() + 10.0;
    TFindOutcome found;
    found.Ok = true;
    found.JD = jd;
    found.RA = 83.8;
    found.Dec = -5.4;
    engine->Chart->SetField(6.0);
    engine->FindDone(found);
    EXPECT_NEAR(engine->Chart->GetDate(), jd, 1.0 / 1440.0);
    double ra = 0;
    double dec = 0;
    engine->Chart->GetCentre(ra, dec);
    EXPECT_NEAR(ra, 83.8, 1e-4);
    EXPECT_NEAR(dec, -5.4, 1e-4);
    // The outcome moves the centre and the date, and the field set before the find is kept.
    EXPECT_NEAR(engine->Chart->Field, 6.0, 1e-9);
    EXPECT_DOUBLE_EQ(GlobalOptions.Atlas.LastJD, engine->Chart->GetDate());
}

// A planet found is drawn: its layer comes on with its button; other
// objects leave the layer as it was.
TEST_F(AtlasEngine, AFoundPlanetShowsTheSolarSystemLayer)
{
    // Counts the updates of the solar system button, which the plain recording view does not.
    struct TLayerView : TRecordingView
    {
        int32_t ButtonUpdates = 0;
        void SolarSystemButtonChanged() override { ++ButtonUpdates; }
    } layerView;
    engine->View = &layerView;
    GlobalOptions.Atlas.ShowSolarSystem = false;
    TFindOutcome star;
    star.Ok = true;
    star.JD = engine->Chart->GetDate();
    star.RA = 279.2;
    star.Dec = 38.8;
    engine->FindDone(star);
    EXPECT_FALSE(GlobalOptions.Atlas.ShowSolarSystem);
    // The same outcome with the flag alone changed, so the flag is what switches the layer on.
    TFindOutcome planet = star;
    planet.SolarSystemFound = true;
    engine->FindDone(planet);
    EXPECT_TRUE(GlobalOptions.Atlas.ShowSolarSystem);
    EXPECT_EQ(layerView.ButtonUpdates, 1);
    // The layer is already on, so a second planet brings no further button update.
    engine->FindDone(planet);
    EXPECT_EQ(layerView.ButtonUpdates, 1);
    engine->View = &view;
}

// Goes from pixel to sky and back at the centre and near two opposite corners. The way back takes
// floats and ends in whole pixels, hence the tolerance of one pixel.
TEST_F(AtlasEngine, ScreenPixelsAndSkyPositionsAgree)
{
    engine->CentreOn(350.0, 40.0, 10.0);
    for (const auto& [x, y] : {std::pair{300, 200}, {10, 390}, {590, 5}}) {
        double ra = 0;
        double dec = 0;
        engine->ScreenToRaDec(x, y, ra, dec);
        // Right ascension comes back normalised, with 0 included and 360 excluded.
        EXPECT_GE(ra, 0.0);
        EXPECT_LT(ra, 360.0);
        int32_t sx = 0;
        int32_t sy = 0;
        EXPECT_TRUE(engine->RaDecToScreen(static_cast<float>(ra), static_cast<float>(dec), 0, sx, sy));
        EXPECT_NEAR(sx, x, 1);
        EXPECT_NEAR(sy, y, 1);
    }
    // The centre pixel's y counts downward from the top.
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_TRUE(engine->RaDecToScreen(350.0f, 42.0f, 0, x, y));
    // The centre is at Dec 40 and y 200, so a point two degrees further north lies higher in the
    // window, at a smaller y.
    EXPECT_LT(y, 200);
    // Outside the margin: false, with the pixel still written.
    EXPECT_FALSE(engine->RaDecToScreen(350.0f, 30.0f, 0, x, y));
    EXPECT_GT(y, 400);
    // The fourth argument widens the accepted area in pixels: the point refused with 0 is taken
    // with a margin of 400.
    EXPECT_TRUE(engine->RaDecToScreen(350.0f, 30.0f, 400, x, y));
    // The far side of the sky does not project.
    x = y = 777;
    EXPECT_FALSE(engine->RaDecToScreen(170.0f, -40.0f, 100000, x, y));
    // This point is exactly opposite the centre, so no margin, however large, helps. Unlike a
    // point that is just outside, it leaves the coordinates unwritten.
    EXPECT_EQ(x, 777);
}

// The engine holds plain pointers to documents it does not own, so each has to be dropped when its
// document closes. A document the engine does not know causes no redraw.
TEST_F(AtlasEngine, AClosingDocumentIsForgottenAndRedrawnOnce)
{
    std::unique_ptr<TAstroDocument> field = TAstroDocument::CreateBlank(20, 20, false, true);
    std::unique_ptr<TAstroDocument> refs = TAstroDocument::CreateBlank(20, 20, false, true);
    std::unique_ptr<TAstroDocument> other = TAstroDocument::CreateBlank(20, 20, false, true);
    engine->FieldDocument = field.get();
    // One document in two roles: closing it has to clear both pointers while asking for a single
    // redraw.
    engine->RefStarsDocument = refs.get();
    engine->ManualRefDocument = refs.get();

    engine->DocumentClosing(other.get(), other.get());
    EXPECT_EQ(view.Invalidations, 0);

    engine->DocumentClosing(field.get(), field.get());
    EXPECT_EQ(engine->FieldDocument, nullptr);
    EXPECT_EQ(engine->RefStarsDocument, refs.get());
    EXPECT_EQ(view.Invalidations, 1);

    engine->DocumentClosing(refs.get(), nullptr);
    EXPECT_EQ(engine->RefStarsDocument, nullptr);
    EXPECT_EQ(engine->ManualRefDocument, nullptr);
    EXPECT_EQ(view.Invalidations, 2);
}

} // namespace ov::test::atlas_engine
