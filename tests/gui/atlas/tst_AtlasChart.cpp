// A whole chart rendered through the Qt canvas on a chart surface: ground,
// grids, ecliptic, constellations, symbols, a camera frame and a mosaic. The
// texts must leave the layer marks (the top byte) of the surface as the dot
// layers left them; the picture goes to the build folder for a look.

#include "gui/support/GuiTestMain.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/AtlasSymbols.h"
#include "atlas/CameraFrames.h"
#include "atlas/ChartOverlays.h"
#include "atlas/IAtlasCanvas.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasTarget.h"
#include "atlas/TQtAtlasCanvas.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"
#include "vcl/QtColors.h"
#include "vcl/TBitmap.h"
#include "vcl/TCanvas.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

#include <cmath>
#include <vector>

using namespace ov;

namespace {

// Texts are measured but not drawn: the dot layers alone.
class TSilentAtlasCanvas : public IAtlasCanvas
{
public:
    void SetPenColor(uint32_t) override {}
    void SetPenStyle(TAtlasPenStyle) override {}
    void SetBrushColor(uint32_t) override {}
    // Kept because drawing code can ask for the font colour again; the other settings have no
    // getter and can be dropped.
    void SetFontColor(uint32_t c) override { font_ = c; }
    uint32_t FontColor() const override { return font_; }
    void SetTransparentBackground() override {}
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}
    void Ellipse(int32_t, int32_t, int32_t, int32_t) override {}
    void Arc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void PolyBezier(const TPoint*, int32_t) override {}
    void TextOut(int32_t, int32_t, std::string_view) override {}
    // Layout code asks for text sizes, so they must be plausible even though nothing is drawn.
    // Each byte counts 7 wide and 12 high, so "M 42" measures 28 by 12.
    int32_t TextWidth(std::string_view t) override { return 7 * static_cast<int32_t>(t.size()); }
    int32_t TextHeight(std::string_view) override { return 12; }
    void TextOutHalo(int32_t, int32_t, std::string_view, bool) override {}

private:
    uint32_t font_ = 0;
};

// Both surfaces are made in this size, so they can be compared pixel by pixel.
constexpr int32_t kChartW = 800;
constexpr int32_t kChartH = 600;

// Orion low in the south-east from 46 degrees north on a March evening, with
// the horizon across the chart.
void SetUpChart(TAChart& chart)
{
    chart.SetSize(kChartW, kChartH);
    // A Julian day starts at noon, so the fraction .395833 is 9.5 hours later, at 21:30.
    chart.SetDate(2461120.395833333);
    chart.AltAzMode = true;
    chart.SetField(40.0);
    chart.SetCentre(0.0, 0.0);
    // The centre is 12 degrees up. Even the shorter side of a 40 degree field reaches at least 15
    // degrees down from it, so the horizon falls inside the picture.
    chart.SetCentreAltAz(235.0 * kRadPerDeg, 12.0 * kRadPerDeg);
}

// Draws the same layers in the same order for whichever canvas it is given. Called once with the
// silent canvas and once with the Qt one, it yields two surfaces that should differ only where
// texts were written.
void DrawWholeChart(TImg32& surface, IAtlasCanvas& canvas, const TAChart& chart)
{
    surface.Fill(0x000000);
    TAtlasTarget target;
    InitScreenTarget(target, &canvas, &surface, chart.Width, chart.Height);
    // The shading comes first, so that grids, lines and symbols lie on top of it.
    ShadeBelowHorizon(surface, chart);
    DrawEquatorialGrid(target, chart);
    DrawAltAzGrid(target, chart);
    DrawEcliptic(target, chart);
    DrawConstellationBoundaries(target, chart);
    DrawConstellationLines(target, chart);
    DrawConstellationNames(target, chart);
    DrawCompassLabels(target, chart);
    struct Object
    {
        double RA, Dec;
        int32_t Kind;
        const char* Name;
    };
    // One object for each of eight kinds of symbol. Positions are in degrees and are turned into
    // radians at the call.
    for (const Object& o : {Object{83.82, -5.39, kSkyKindDiffuseNebula, "M 42"},
                            {88.1, 32.55, kSkyKindOpenCluster, "M 37"},
                            {83.63, 22.01, kSkyKindPlanetaryNebula, "M 1"},
                            {78.63, 0.0, kSkyKindGalaxy, "NGC 1"},
                            {95.0, 10.0, kSkyKindGlobularCluster, "NGC 2"},
                            {70.0, 15.0, kSkyKindAsteroid, "Vesta"},
                            {100.0, -8.0, kSkyKindComet, "C/2026 A1"},
                            {88.79, 7.41, kSkyKindNamedStar, "Betelgeuse"}}) {
        double x, y;
        // Objects that do not fall on the chart are left out.
        if (!chart.RaDecToPixel(o.RA * kRadPerDeg, o.Dec * kRadPerDeg, x, y)) continue;
        // Chart y grows upwards and canvas y downwards, so the row is flipped: y = 0 lands on row
        // 599. Only the galaxy is given axes; the others pass zeros.
        DrawObjectSymbol(canvas, &surface, static_cast<int32_t>(x), kChartH - 1 - static_cast<int32_t>(y), 24,
                         12.0f, o.Kind == kSkyKindGalaxy ? 30.0f : 0.0f,
                         o.Kind == kSkyKindGalaxy ? 12.0f : 0.0f,
                         static_cast<float>(chart.NorthAngleAt(x, y)), chart.Mirror, o.Kind, o.Name, false,
                         false, canvas.TextHeight(o.Name));
    }
    DrawCameraFrame(target, chart, 0xC0C0FF, 120, 80, 20, true);
    DrawMosaicTiles(target, chart, 0x60FF60, 200, 140, 20, 0.1, 3, 2, nullptr);
}

} // namespace

class TestAtlasChart : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetGlobalOptions();
        // The horizon and the alt-azimuth centre depend on the observing site, so it is set before
        // any chart is.
        GlobalOptions.Observatory.Lon = 6.9;
        GlobalOptions.Observatory.Lat = 46.2;
        GlobalOptions.Atlas.FontOutline = true;
        GlobalOptions.Atlas.ShowVST = true;
    }
    void cleanup() { ResetGlobalOptions(); }

    void wholeChartRendersAndTextsKeepTheLayerMarks()
    {
        TAChart chart;
        SetUpChart(chart);

        TImg32 dots(true);
        dots.SetSize(kChartW, kChartH);
        // This first drawing is the reference: its top bytes are the marks as the dot layers leave
        // them.
        TSilentAtlasCanvas silent;
        DrawWholeChart(dots, silent, chart);

        TImg32 surface(true);
        surface.SetSize(kChartW, kChartH);
        // The image lies over the surface's own memory, so Qt's texts and the dot layers end up in
        // the same pixels. The surface must have its size before this, as a new size could move
        // that memory.
        QImage image = SurfaceImage(surface);
        QVERIFY(!image.isNull());
        vcl::TCanvas canvas(image);
        TQtAtlasCanvas atlasCanvas(canvas, true);
        DrawWholeChart(surface, atlasCanvas, chart);
        // A QImage that detaches goes on with a private copy, and the texts would then miss the
        // surface. constBits reads the address without causing a detach itself.
        QVERIFY(image.constBits() == reinterpret_cast<const uchar*>(surface.Bitmap->ScanLine(0)));

        int32_t ground = 0, texts = 0;
        for (int32_t y = 0; y < kChartH; ++y)
            for (int32_t x = 0; x < kChartW; ++x) {
                // The top byte must match at every pixel, while the lower three may differ where a
                // text was drawn, and those pixels are counted.
                const uint32_t a = dots.GetPixel(x, y), b = surface.GetPixel(x, y);
                if ((a >> 24) != (b >> 24)) QFAIL(qPrintable(QString("mark changed at %1,%2").arg(x).arg(y)));
                // Compares all 32 bits, so a pixel counts as ground only if its mark fits as well.
                if (b == kChartGroundColour) ++ground;
                if ((a & 0xFFFFFF) != (b & 0xFFFFFF)) ++texts;
            }
        // The bottom rows are ground, and the labels changed many pixels.
        QVERIFY(ground > kChartW * 50);
        // Row 0 of GetPixel is the bottom row here.
        QCOMPARE(surface.GetPixel(kChartW / 2, 0), kChartGroundColour);
        QVERIFY(texts > 2000);

        // A deep copy, so that changing the top bytes for the file leaves the surface alone.
        QImage shown = image.copy();
        for (int32_t y = 0; y < shown.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
            // The layer mark sits where an image file expects the opacity, so it is replaced by
            // 255 to make the picture fully opaque.
            for (int32_t x = 0; x < shown.width(); ++x)
                row[x] |= 0xFF000000u;
        }
        const QString file = QDir(QCoreApplication::applicationDirPath()).filePath("atlas-chart.png");
        QVERIFY(shown.save(file));
    }

    // Printed symbols go through the canvas's arcs and Bezier curves: a
    // globular of radius 20 and a galaxy whose half axes are 30 and 60.
    void printedSymbolsOutlineTheirSize()
    {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(0xFFFFFFFFu);
        vcl::TCanvas canvas(image);
        TQtAtlasCanvas atlasCanvas(canvas, false);
        atlasCanvas.SetPenColor(0x000000);
        // Labels would leave black pixels away from the outlines and be counted as stray.
        GlobalOptions.Atlas.ShowLabel = false;
        // Without a surface there are no dots to set, so the symbol must be drawn by the canvas.
        DrawObjectSymbol(atlasCanvas, nullptr, 50, 50, 20, 0, 0, 0, 0, false, kSkyKindGlobularCluster, "",
                         true, false, 12);
        DrawObjectSymbol(atlasCanvas, nullptr, 140, 100, 20, 0, 60, 30, 0, false, kSkyKindGalaxy, "", true,
                         false, 12);
        // Sorts the black pixels into circle, ellipse and stray. Row 50 and column 50 are exempt,
        // because the globular symbol has a cross through its centre.
        int32_t onCircle = 0, onEllipse = 0, stray = 0;
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 200; ++x) {
                if (canvas.Pixel(x, y) != 0x000000) continue;
                const double r = std::hypot(x - 50.0, y - 50.0);
                // A scaled distance that is 1 on the outline, as at (170, 100) and (140, 160). The
                // tolerance of 0.07 is about 2 pixels across the short axis and 4 along the long
                // one.
                const double e = std::hypot((x - 140.0) / 30.0, (y - 100.0) / 60.0);
                if (std::fabs(r - 20.0) <= 1.5)
                    ++onCircle;
                else if (std::fabs(e - 1.0) <= 0.07)
                    ++onEllipse;
                else if (!(x == 50 || y == 50))
                    ++stray;
            }
        // The circle is about 126 pixels round and the ellipse about 291, so each limit asks for
        // roughly half the outline.
        QVERIFY(onCircle > 60);
        QVERIFY(onEllipse > 150);
        QCOMPARE(stray, 0);
    }
};

ORVETICA_GUI_TEST_MAIN(TestAtlasChart)
#include "tst_AtlasChart.moc"
