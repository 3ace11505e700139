#pragma once

// The atlas engine set up for its drawing and printing passes without its
// window: a chart of a given size, a bitmap, a recording view over a
// recording canvas, and a provider that answers every query with a fixed
// list of items.

#include "RecordingAtlasCanvas.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/IAtlasView.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasEngine.h"
#include "atlas/TChartMappedImage.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ov::test::atlas_pass {

// Hands out its items by their numbers; every query lists them all.
class TItemsProvider : public TSkyProvider
{
public:
    std::vector<std::pair<int32_t, TSkyItem>> Items;
    // Item numbers whose GetItem fails.
    std::set<int32_t> Failing;
    bool Names = true;
    bool LastFull = true;
    int32_t QueryCount = 0;

    void Clear() { Items.clear(); }
    // Numbers the item with its place in the list.
    void Add(const TSkyItem& item) { Items.emplace_back(static_cast<int32_t>(Items.size()), item); }

    bool Open() override { return true; }
    bool Close() override { return true; }
    int32_t Query(double, double, double, double, double, std::span<TSkyItemRef> refs, int32_t lastIndex,
                  int32_t start, int32_t maxCount) override
    {
        ++QueryCount;
        int32_t n = 0;
        for (const auto& [number, item] : Items) {
            if (n >= maxCount || start + n > lastIndex || start + n >= static_cast<int32_t>(refs.size()))
                break;
            refs[static_cast<size_t>(start + n)].Init(this, number);
            ++n;
        }
        return n;
    }
    bool GetItem(int32_t index, TSkyItem& item, bool full) override
    {
        LastFull = full;
        item.Clear();
        if (Failing.count(index) != 0) return false;
        for (const auto& [number, it] : Items)
            if (number == index) {
                item = it;
                return true;
            }
        return false;
    }
    bool NamesWhileDrawing() override { return Names; }
};

class TRecordingView : public IAtlasView
{
public:
    TRecordingAtlasCanvas Canvas;
    bool Blink = false;
    int Phase = 0;
    int Flash = 0;
    bool Hidden = false;
    std::string Status = "RA 05h35m  Dec -05 23'";
    std::vector<std::pair<double, double>> PositionInfos;

    IAtlasCanvas& ChartCanvas() override { return Canvas; }
    bool BlinkRunning() const override { return Blink; }
    int BlinkPhase() const override { return Phase; }
    int RotatorFlashPhase() const override { return Flash; }
    bool ImagesHidden() const override { return Hidden; }
    void ShowPositionInfo(double ra, double dec) override { PositionInfos.emplace_back(ra, dec); }
    std::string StatusText() const override { return Status; }
};

class TAtlasPassTest : public ::testing::Test
{
protected:
    TAtlasPassTest()
    {
        ResetGlobalOptions();
        TAtlasOptions& o = Options();
        o.ShowMilkyWay = o.ShowHorizon = o.ShowMeridian = o.ShowEquGrid = o.ShowEcliptic = false;
        o.ShowCameraFrame = o.ShowConstellations = o.ShowBounds = o.ShowTimePanel = false;
        o.ShowSolarSystem = false;
        o.FontOutline = false;
        vcl::SetUiServices(&Ui);
        platform::SetClock(&Clock);
        Engine.View = &View;
        if (!Engine.Chart) Engine.Chart = std::make_unique<TAChart>();
        // The lists as the window holds them.
        Engine.Refs.resize(TAtlasEngine::kRefCount);
        Engine.ObjectRefs.resize(TAtlasEngine::kObjectRefCount);
        Engine.StarRefs.resize(TAtlasEngine::kStarRefCount);
        Engine.Chart->SetDate(2460374.5);
        SetChart(400, 300, 10.0);
    }
    ~TAtlasPassTest() override
    {
        Engine.View = nullptr;
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    static TAtlasOptions& Options() { return GlobalOptions.Atlas; }

    // The chart W x H at Field degrees, centred on RA 83.8, Dec 0, and a
    // bitmap of that size.
    void SetChart(int32_t w, int32_t h, double field)
    {
        Engine.Chart->SetSize(w, h);
        Engine.Chart->SetField(field);
        Engine.Chart->SetCentre(83.8, 0.0);
        Engine.ChartBitmap = std::make_unique<vcl::TBitmap>(w, h, vcl::TPixelFormat::pf32bit);
        Engine.Layout.BoxWidth = w;
        Engine.Layout.BoxHeight = h;
    }
    double CentreRA() const
    {
        double ra = 0.0, dec = 0.0;
        Engine.Chart->GetCentre(ra, dec);
        return ra;
    }
    double CentreDec() const
    {
        double ra = 0.0, dec = 0.0;
        Engine.Chart->GetCentre(ra, dec);
        return dec;
    }

    static TSkyItem Star(double ra, double dec, double mag)
    {
        TSkyItem item;
        item.RA = ra;
        item.Dec = dec;
        item.Mag = static_cast<float>(mag);
        item.BV = 99.0f;
        item.Kind = kSkyKindStar;
        return item;
    }
    static TSkyItem Galaxy(double ra, double dec, double mag)
    {
        TSkyItem item = Star(ra, dec, mag);
        item.Kind = kSkyKindGalaxy;
        item.Info1 = 600;
        item.Info2 = 300;
        return item;
    }
    // A solar-system body with its item number; Info1 the distance in
    // millionths of an AU.
    TSkyItem Body(int32_t body, double ra, double dec, double distanceAU)
    {
        // The provider numbers items by their place: fill the places before.
        while (static_cast<int32_t>(Provider.Items.size()) < body) {
            TSkyItem none;
            none.Kind = kSkyKindGalaxyGroup;
            Provider.Add(none);
        }
        TSkyItem item = Star(ra, dec, -2.0);
        item.Kind = kSkyKindSolarSystem;
        item.Info1 = static_cast<int32_t>(std::lround(distanceAU * 1e6));
        return item;
    }

    // The query result as QueryProviders leaves it: the provider's
    // references, then null providers.
    void Load()
    {
        std::vector<TSkyItemRef>& refs = Engine.Refs;
        for (TSkyItemRef& r : refs)
            r = TSkyItemRef{};
        const int32_t n = Provider.Query(0, 0, 0, -99, 99, refs, TAtlasEngine::kRefCount - 1, 0,
                                         TAtlasEngine::kRefCount - 1);
        for (size_t i = static_cast<size_t>(n); i < refs.size(); ++i)
            refs[i].Provider = nullptr;
    }
    // A fresh query and one pass, the canvas record emptied first.
    void DrawAll()
    {
        Load();
        View.Canvas.Calls.clear();
        Engine.DrawChart();
    }

    // The chart's pixels as a surface (row 0 the bottom row).
    TImg32& Surface()
    {
        surface_ = std::make_unique<TImg32>(true);
        surface_->AttachBitmap(*Engine.ChartBitmap);
        return *surface_;
    }
    int32_t CountLit()
    {
        TImg32& s = Surface();
        int32_t n = 0;
        for (int32_t y = 0; y < s.Height; ++y)
            for (int32_t x = 0; x < s.Width; ++x)
                n += (s.GetPixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
        return n;
    }
    // Lit pixels farther than R from (X, Y) (surface rows).
    int32_t LitOutside(int32_t cx, int32_t cy, int32_t r)
    {
        TImg32& s = Surface();
        int32_t n = 0;
        for (int32_t y = 0; y < s.Height; ++y)
            for (int32_t x = 0; x < s.Width; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r && (s.GetPixel(x, y) & 0xFFFFFF) != 0)
                    ++n;
        return n;
    }
    void ExpectSurfaceEquals(const TImg32& expected)
    {
        TImg32& s = Surface();
        ASSERT_EQ(s.Width, expected.Width);
        ASSERT_EQ(s.Height, expected.Height);
        int32_t differ = 0;
        for (int32_t y = 0; y < s.Height; ++y)
            for (int32_t x = 0; x < s.Width; ++x)
                differ += s.GetPixel(x, y) != expected.GetPixel(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0);
    }
    // An image without a texture whose frame, Half degrees about the centre,
    // is its only trace on the chart.
    void AddImageFrame(double half)
    {
        auto image = std::make_unique<TChartMappedImage>();
        const double ra = CentreRA(), dec = CentreDec();
        image->RA = ra;
        image->Dec = dec;
        image->FieldDeg = 2.0 * half;
        const double corners[4][2] = {{ra + half, dec + half},
                                      {ra - half, dec + half},
                                      {ra - half, dec - half},
                                      {ra + half, dec - half}};
        for (size_t i = 0; i < 4; ++i)
            image->Corners[i] = {corners[i][0] * kRadPerDeg, corners[i][1] * kRadPerDeg};
        Engine.MappedImages.Add(std::move(image));
    }

    TAtlasEngine Engine;
    TRecordingView View;
    TItemsProvider Provider;
    vcl::TRecordingUiServices Ui;
    platform::TManualClock Clock{1000000};

private:
    std::unique_ptr<TImg32> surface_;
};

} // namespace ov::test::atlas_pass
