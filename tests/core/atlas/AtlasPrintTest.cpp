// The star atlas's printout on a recorded page: the page layout, the order
// of the job's calls, the printed symbols, the caption, and a printer error
// in the middle of the page.

#include "AtlasPassSupport.h"
#include "RecordingAtlasCanvas.h"

#include "atlas/AtlasDrawPass.h"
#include "atlas/AtlasPrint.h"
#include "atlas/AtlasSymbols.h"
#include "atlas/IAtlasPrintJob.h"
#include "base/geometry/AngleUnits.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ov::test::atlas_print {

using namespace ov::test::atlas_pass;
using TCall = TAtlasCanvasCall;

// A printer that fails on the first filled shape when told to.
class TFailingCanvas : public TRecordingAtlasCanvas
{
public:
    bool Fail = false;
    void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override
    {
        if (Fail) throw EOrvetica("Printer: out of paper");
        TRecordingAtlasCanvas::Ellipse(l, t, r, b);
    }
};

// The job's calls as texts, each with the number of canvas calls made before
// it ("Pen 2 @0").
class TRecordingPrintJob : public IAtlasPrintJob
{
public:
    TRecordingPrintJob(int32_t w, int32_t h) : w_(w), h_(h) {}

    TFailingCanvas Page;
    std::vector<std::string> Log;
    bool FailBegin = false;

    int32_t PageWidth() const override { return w_; }
    int32_t PageHeight() const override { return h_; }
    void BeginDoc() override
    {
        Note("BeginDoc");
        if (FailBegin) throw EOrvetica("Printer: the printout cannot be started");
    }
    void EndDoc() override { Note("EndDoc"); }
    void Abort() override { Note("Abort"); }
    IAtlasCanvas& Canvas() override { return Page; }
    void SetFont(const std::string& name, int32_t points) override
    {
        Note("Font " + name + " " + std::to_string(points));
    }
    void SetPenWidth(int32_t width) override { Note("Pen " + std::to_string(width)); }
    void SetOpaqueBackground() override { Note("Opaque"); }
    void SetClipRect(const TRect& r) override
    {
        Note("Clip " + std::to_string(r.Left) + " " + std::to_string(r.Top) + " " + std::to_string(r.Right) +
             " " + std::to_string(r.Bottom));
    }
    void ClearClip() override { Note("NoClip"); }

    // The entries without their call counts.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const std::string& s : Log)
            out.push_back(s.substr(0, s.find(" @")));
        return out;
    }
    bool Has(const std::string& name) const
    {
        const std::vector<std::string> n = Names();
        return std::find(n.begin(), n.end(), name) != n.end();
    }

private:
    void Note(const std::string& s) { Log.push_back(s + " @" + std::to_string(Page.Calls.size())); }

    int32_t w_, h_;
};

TEST(AtlasPrintLayout, BoxChartUnitAndPen)
{
    const struct
    {
        int32_t PageW, PageH, ChartW, ChartH;
        int32_t Pen, Left, Top, Right, Bottom, Unit;
    } cases[] = {
        // A tall page: the chart fills the box's width, centred vertically.
        {5000, 7000, 800, 400, 2, 250, 2375, 4750, 4625, 7},
        // The same aspect: the box's height, the width that goes with it.
        {4000, 3000, 800, 600, 1, 200, 150, 3800, 2850, 5},
        // A wide page: the box's height, centred horizontally.
        {4600, 1000, 400, 400, 2, 1850, 50, 2750, 950, 6},
        {700, 500, 996, 498, 1, 35, 92, 665, 407, 1},
    };
    for (const auto& c : cases) {
        const TChartPrintLayout l = ChartPrintLayout(c.PageW, c.PageH, c.ChartW, c.ChartH);
        EXPECT_EQ(l.PenWidth, c.Pen) << c.PageW;
        EXPECT_EQ(l.Chart.Left, c.Left) << c.PageW;
        EXPECT_EQ(l.Chart.Top, c.Top) << c.PageW;
        EXPECT_EQ(l.Chart.Right, c.Right) << c.PageW;
        EXPECT_EQ(l.Chart.Bottom, c.Bottom) << c.PageW;
        EXPECT_EQ(l.Unit, c.Unit) << c.PageW;
        EXPECT_FLOAT_EQ(l.ScaleX, static_cast<float>(c.Right - c.Left) / c.ChartW);
        EXPECT_FLOAT_EQ(l.ScaleY, static_cast<float>(c.Bottom - c.Top) / c.ChartH);
    }
}

class AtlasPrint : public TAtlasPassTest
{
protected:
    AtlasPrint()
    {
        SetChart(800, 400, 10.0);
        Options().FontName = "Tahoma";
        Options().FontSize = 11;
    }

    // The page point of a screen pixel on the 5000 x 7000 page.
    static TPoint PagePoint(int32_t x, int32_t y)
    {
        return {250 + static_cast<int32_t>(std::trunc(5.625f * static_cast<float>(x))),
                2375 + static_cast<int32_t>(std::trunc(5.625f * static_cast<float>(y)))};
    }

    TRecordingPrintJob Job{5000, 7000};
};

TEST_F(AtlasPrint, ARecordedPage)
{
    Options().ShowTimePanel = true;
    Engine.Layout.ClientHeight = 500;
    Provider.Add(Star(CentreRA(), CentreDec(), 3.3));
    DrawAll();
    ASSERT_FALSE(Engine.TimeLabelText.empty());
    Engine.PrintChart(Job);

    const std::vector<std::string> names = Job.Names();
    ASSERT_GE(names.size(), 8u);
    EXPECT_EQ(names.front(), "BeginDoc");
    EXPECT_EQ(names.back(), "EndDoc");
    EXPECT_FALSE(Job.Has("Abort"));
    // The chart's font one point smaller, the border in the page's pen, the
    // layers in a thin one, the items in the page's pen again.
    EXPECT_EQ(Job.Log[1], "Font Tahoma 10 @0");
    EXPECT_EQ(Job.Log[2], "Pen 2 @0");
    EXPECT_EQ(Job.Log[3], "Clip 250 2375 4750 4625 @0");
    EXPECT_EQ(Job.Log[4], "Pen 1 @5");
    EXPECT_EQ(names[5], "Pen 2");
    const std::vector<TCall>& calls = Job.Page.Calls;
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0].Args, (std::vector<int32_t>{250, 2375}));
    EXPECT_EQ(calls[1].Args, (std::vector<int32_t>{4749, 2375}));
    EXPECT_EQ(calls[2].Args, (std::vector<int32_t>{4749, 4624}));
    EXPECT_EQ(calls[4].Args, (std::vector<int32_t>{250, 2375}));
    EXPECT_EQ(calls[0].Colour, 0u);

    // The star as DrawPrintedStar draws it with the page's unit of 7.
    const TSkyItemRef& ref = Engine.Refs[0];
    const TPoint p = PagePoint(ref.X, ref.Y);
    TRecordingAtlasCanvas expected;
    DrawPrintedStar(expected, p.x, p.y, RoundClamped((3.3f + Engine.Chart->StarMagOffset) / 0.55) - 2 * 1, 7);
    const std::vector<TCall> ellipses = Job.Page.Of(TCall::Ellipse);
    ASSERT_EQ(ellipses.size(), expected.Of(TCall::Ellipse).size());
    ASSERT_FALSE(ellipses.empty());
    EXPECT_EQ(ellipses[0].Args, expected.Of(TCall::Ellipse)[0].Args);
    EXPECT_EQ(ellipses[0].Colour, 0xFFFFFFu);

    // The caption: the status text and the date line, 8 points, black on
    // white, centred, two text heights above the chart.
    const auto font = std::find(names.rbegin(), names.rend(), "Font Tahoma 8");
    ASSERT_NE(font, names.rend());
    EXPECT_TRUE(Job.Has("Opaque"));
    EXPECT_TRUE(Job.Has("NoClip"));
    const std::vector<TCall> texts = Job.Page.Texts();
    ASSERT_FALSE(texts.empty());
    const std::string caption = View.Status + "      " + Engine.TimeLabelText;
    EXPECT_EQ(texts.back().Text, caption);
    EXPECT_EQ(texts.back().Kind, TCall::PlainText);
    const int32_t width = TRecordingAtlasCanvas::kCharWidth * static_cast<int32_t>(caption.size());
    EXPECT_EQ(texts.back().Args,
              (std::vector<int32_t>{(5000 - width) / 2, 2375 - 2 * TRecordingAtlasCanvas::kTextHeight}));
    EXPECT_EQ(texts.back().Colour, 0u);
    EXPECT_EQ(Job.Page.BrushColor, 0xFFFFFFu);
}

TEST_F(AtlasPrint, CaptionWithoutTheDateLineAndNotAboveTheTop)
{
    Options().ShowTimePanel = false;
    DrawAll();
    TRecordingPrintJob flat(3000, 300);
    Engine.PrintChart(flat);
    const std::vector<TCall> texts = flat.Page.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, View.Status);
    // The chart starts 15 pixels down the page: the caption keeps to 4.
    EXPECT_EQ(texts[0].Args[1], 4);
}

TEST_F(AtlasPrint, BodiesAndObjectsOnThePage)
{
    Options().ShowSolarSystem = true;
    Options().ShowLabel = true;
    Engine.Chart->SetPlanetLabels("MO,ME,VE,SU,MA,JU,SA,UR,NE,PL");
    Provider.Add(Body(4, CentreRA() + 1.0, CentreDec(), 1.0));
    DrawAll();
    Engine.PrintChart(Job);
    const TSkyItemRef& ref = Engine.Refs[4];
    const TPoint p = PagePoint(ref.X, ref.Y);
    TRecordingAtlasCanvas expected;
    const double s = BodyRadiusPixels(Engine.Chart->PixelsPerDegree(), 4, 1.0);
    DrawPrintedDisc(expected, p.x, p.y, RoundClamped(s * 5.625f), 7 * 4);
    const std::vector<TCall> ellipses = Job.Page.Of(TCall::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].Args, expected.Of(TCall::Ellipse).at(0).Args);
    const std::vector<TCall> texts = Job.Page.Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, "MA");
    EXPECT_EQ(texts[0].Args, (std::vector<int32_t>{p.x + 28, p.y + 28}));
}

// On the page too, a symbol of a chart in the horizon orientation turns with
// the north at the item's own chart pixel.
TEST_F(AtlasPrint, SymbolsTakeTheNorthOfTheirOwnChartPixel)
{
    Options().ShowLabel = false;
    SetChart(600, 400, 40.0);
    Engine.Chart->AltAzMode = true;
    Engine.Chart->SetCentreAltAz(1.0, 0.6);
    double ra = 0.0, dec = 0.0;
    Engine.ScreenToRaDec(300, 30, ra, dec);
    TSkyItem galaxy = Galaxy(ra, dec, 9.0);
    galaxy.Info1 = 3000;
    galaxy.Info2 = 1000;
    galaxy.Info3 = 25;
    Provider.Add(galaxy);
    DrawAll();
    TRecordingPrintJob job(5000, 7000);
    Engine.PrintChart(job);

    const TChartPrintLayout l = ChartPrintLayout(5000, 7000, 600, 400);
    const int32_t rectH = l.Chart.Bottom - l.Chart.Top;
    const int32_t x = Engine.Refs[0].X, y = Engine.Refs[0].Y;
    const int32_t px = l.Chart.Left + static_cast<int32_t>(std::trunc(l.ScaleX * static_cast<float>(x)));
    const int32_t py = l.Chart.Top + static_cast<int32_t>(std::trunc(l.ScaleY * static_cast<float>(y)));
    const TAChart& chart = *Engine.Chart;
    const int32_t size = RoundClamped(TAtlasEngine::ObjectSymbolScale(9.0) * 14 /
                                      ((chart.Field * 20 + 1) * 300 / (rectH + 1)));
    const double k = (rectH + 1) / 4000.0 / (chart.Field + 0.000001);
    const double angle = chart.NorthAngleAt(x, chart.Height - 1 - y) + 25 * kRadPerDeg;
    TRecordingAtlasCanvas expected;
    DrawObjectSymbol(expected, nullptr, px, py, size, 0.0f, static_cast<float>(3000 * k),
                     static_cast<float>(1000 * k), static_cast<float>(angle), false, kSkyKindGalaxy, "", true,
                     false, TRecordingAtlasCanvas::kTextHeight);
    const std::vector<TCall> want = expected.Of(TCall::PolyBezier);
    const std::vector<TCall> got = job.Page.Of(TCall::PolyBezier);
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i].Args, want[i].Args);
}

TEST_F(AtlasPrint, APrinterErrorAbortsTheJob)
{
    Provider.Add(Star(CentreRA(), CentreDec(), 3.0));
    DrawAll();
    Job.Page.Fail = true;
    EXPECT_THROW(Engine.PrintChart(Job), EOrvetica);
    const std::vector<std::string> names = Job.Names();
    EXPECT_FALSE(Job.Has("EndDoc"));
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "NoClip");
    EXPECT_EQ(names.back(), "Abort");

    // A printer that does not start leaves nothing to abort.
    TRecordingPrintJob refusing(5000, 7000);
    refusing.FailBegin = true;
    EXPECT_THROW(Engine.PrintChart(refusing), EOrvetica);
    EXPECT_EQ(refusing.Names(), std::vector<std::string>{"BeginDoc"});
}

TEST_F(AtlasPrint, PrintingAsksForFullItemsAndKeepsTheScreenLists)
{
    Provider.Add(Star(CentreRA(), CentreDec(), 3.0));
    Provider.Add(Galaxy(CentreRA() + 0.5, CentreDec(), 9.0));
    Provider.Names = false;
    DrawAll();
    ASSERT_FALSE(Provider.LastFull);
    const TSkyItemRef star = Engine.StarRefs[0];
    Engine.PrintChart(Job);
    EXPECT_TRUE(Provider.LastFull);
    EXPECT_EQ(Engine.StarCount, 1);
    EXPECT_EQ(Engine.ObjectCount, 1);
    EXPECT_EQ(Engine.StarRefs[0].X, star.X);
}

} // namespace ov::test::atlas_print
