/*
 * Turns a table of growth measurements into text lines and two charts in one pass over its rows
 * and apertures. PrepareGrowCurveChart creates all ten series up front, because GrowCurveView then
 * addresses them by star row; a series without a star stays empty. GrowCurveColour gives a star
 * the same colour in both charts.
 */
#include "tools/GrowCurveTable.h"

#include "base/Colors.h"
#include "base/image/TBWImage.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/Utf8.h"

#include <array>

namespace ov {

namespace {

constexpr std::array<vcl::TColor, kGrowCurveSeries> kGrowCurveColours = {
    0x706070, 0xA02000, 0x00A000, 0x0020A0, 0xA0A0A0, 0xC04000, 0x0040C0, 0xC0A0C0, 0xF0B060, 0x60B0F0};

void PrepareGrowCurveChart(vcl::TChartData& chart, const std::string& title, const std::string& bottom)
{
    chart.Title = {title};
    chart.BottomAxis.Title = bottom;
    for (int32_t i = 0; i < kGrowCurveSeries; ++i) {
        vcl::TChartSeries& s = chart.AddSeries(vcl::TChartSeriesKind::FastLine);
        s.PointsVisible = true;
        s.PointerSize = 3;
        s.PointerStyle = vcl::TPointerStyle::Diamond;
        s.ShowInLegend = false;
    }
}

} // namespace

vcl::TColor GrowCurveColour(int32_t row, bool darkSkin)
{
    // Row 10 takes the colour of row 0 again. Row must not be negative, as the remainder would
    // then index outside the table.
    const vcl::TColor c = kGrowCurveColours[static_cast<size_t>(row % kGrowCurveSeries)];
    return darkSkin ? ColorAdd(c, 0x707070) : c;
}

TGrowCurveView GrowCurveView(const TBWImage& table, bool darkSkin)
{
    TGrowCurveView view;
    // Columns 0 to 2 belong to aperture 0, so a width of 33 gives 10 apertures, the last in
    // columns 30 to 32.
    const int32_t apertures = (table.Width - 1) / 3;
    const int32_t stars = table.Height - 1;
    const std::string bottom = Translate("Aperture") + " " + Translate("[pixels]");
    PrepareGrowCurveChart(view.Magnitude, Translate("Magnitude"), bottom);
    view.Magnitude.LeftAxis.Inverted = true;
    view.Magnitude.LeftAxis.Increment = 0.1;
    PrepareGrowCurveChart(view.SignalToNoise, Translate("S/N Ratio"), bottom);

    // The label is cut or padded by bytes of UTF-8 text: cut only on a
    // character boundary.
    std::string label = Translate("Aperture");
    label = label.substr(0, Utf8Offset(label, 11)) + std::string(11, ' ');

    // With a single star the row of means would only repeat that star, so it is left out.
    const int32_t lastRow = stars == 1 ? 0 : stars;
    for (int32_t i = 0; i <= lastRow; ++i) {
        if (i > 0) view.Lines.emplace_back();
        const bool average = i == stars;
        view.Lines.push_back(average ? Translate("Average")
                                     : Translate("Star") + " " + std::to_string(i + 1));
        view.Lines.push_back(label + "ADU       MAG     S/N");
        // Apertures below 3 appear neither in the text nor in the charts.
        for (int32_t j = 3; j <= apertures; ++j) {
            const float flux = table.GetPixel(3 * j, i);
            const float mag = table.GetPixel(3 * j + 1, i);
            const float sn = table.GetPixel(3 * j + 2, i);
            view.Lines.push_back(vcl::Format("%-10s %-9g %4.3f   %-6.2f", {vcl::Format("%2d       ", {j}),
                                                                           RoundSingleSafe(flux), mag, sn}));
            // The average has to be excluded explicitly: with 5 stars it is row 5 and would
            // otherwise fill the sixth series.
            if (i < kGrowCurveSeries && !average) {
                const vcl::TColor colour = GrowCurveColour(i, darkSkin);
                view.Magnitude.Series(i).SeriesColor = colour;
                view.Magnitude.Series(i).AddXY(j, mag, colour);
                view.SignalToNoise.Series(i).SeriesColor = colour;
                view.SignalToNoise.Series(i).AddXY(j, sn, colour);
            }
        }
    }
    return view;
}

} // namespace ov
