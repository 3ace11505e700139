// Annotations from the atlas on an image calibrated from a published header:
// figures centred where wcslib puts the objects, the 5-pixel margin, the
// figure codes and size factors, colours by kind, repeated applications
// starting from the saved list, and labels kept inside the image.

#include "atlas/AnnoFromChart.h"

#include "astrometry/TSkyProvider.h"
#include "base/image/TAImage.h"
#include "base/options/TAnnotationOptions.h"
#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcslibSolution.h"
#include "documents/annotations/AnnotationTextCanvas.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/uAstroDoc.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ov {
namespace annofromcharttest {

// Pixels run from 0 to 191; the positions in the tests below are chosen against these edges.
constexpr int32_t kSide = 192;

// Texts 7 pixels a character and 14 pixels high.
class TFixedTextCanvas : public IAnnotationTextCanvas
{
public:
    // Ignoring the font makes label sizes depend on the text alone, so the results are the same
    // whatever fonts the machine has.
    void SetFont(const TAnnFont&) override {}
    // Counts bytes, which equals characters for the plain ASCII names used here: "IC 4662" is 49
    // pixels wide.
    int32_t TextWidth(std::string_view text) override { return static_cast<int32_t>(7 * text.size()); }
    int32_t TextHeight(std::string_view) override { return 14; }
    void TextOutAligned(int32_t, int32_t, TAnnTextAlign, std::string_view, bool) override {}
    int32_t WrappedTextHeight(const TRect&, std::string_view) override { return 14; }
    void DrawWrappedText(const TRect&, TAnnBoxAlign, std::string_view, bool) override {}
};

// A document of 192 x 192 pixels solved by the header 1904-66_TAN.hdr.
std::unique_ptr<TAstroDocument> SolvedDocument()
{
    auto image = std::make_unique<TAImage>();
    image->Resize(kSide, kSide, false);
    // The header has to be in place before ReadAstrometry, which takes the solution from it.
    image->Header = test::HeaderOfCards(test::FixtureCards("1904-66_TAN.hdr"));
    image->ReadAstrometry();
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(image->HasWcs);
    return TAstroDocument::CreateFromImage(std::move(image));
}

// RA and Dec are in degrees, as the document's conversion functions use them.
TSkyItem Object(double ra, double dec, int32_t kind, float mag, const std::string& name)
{
    TSkyItem item;
    item.RA = ra;
    item.Dec = dec;
    item.Kind = kind;
    item.Mag = mag;
    item.Name = name;
    return item;
}

// The object that lies on pixel (X, Y) of the document's solution.
TSkyItem ObjectAt(const TAstroDocument& document, double x, double y, int32_t kind, const std::string& name)
{
    // Goes through the document's own solution, so the annotation code, converting back, arrives
    // at the same pixel. X and Y may lie outside the image, which the margin test uses. Magnitude
    // 14 is the one that leaves the figure size unchanged.
    double ra = 0, dec = 0;
    document.Image->PixelToSkyDeg(x, y, ra, dec);
    return Object(ra, dec, kind, 14.0f, name);
}

TAnnotationOptions Params()
{
    // With AtlSizeMag at 0 the magnitude has no influence, so a figure has a radius of 15 pixels,
    // half of AtlSizePix, unless a test changes this. Previous annotations are kept.
    TAnnotationOptions params;
    params.AtlDeletePrevious = false;
    params.AtlSizePix = 30;
    params.AtlSizeMag = 0;
    return params;
}

TEST(AnnoFromChart, FigureCodes)
{
    // The position in this table is the figure index stored in the options, so a new figure needs
    // its entry at the same place here.
    const uint8_t expected[] = {akCircle,  akArrow,   akSquare,  akCorners, akCross, akCrossV, akCrossH,
                                akCrossNE, akCrossSE, akCrossSW, akCrossNW, akPoint, akNone};
    for (int32_t index = 0; index < kAnnoFigureCount; ++index)
        EXPECT_EQ(AnnotationKindOfFigure(index), expected[index]) << index;
    // The table above would follow if the constants were renumbered; these two literals pin the
    // actual codes.
    EXPECT_EQ(AnnotationKindOfFigure(2), 7);
    EXPECT_EQ(AnnotationKindOfFigure(12), 17);
}

TEST(AnnoFromChart, MagnitudeSizeFactors)
{
    struct TCase
    {
        double Mag, Percent, Factor;
    };
    // The rows fit 1 + 0.11 * (14 - magnitude) * percent / 100, with magnitudes below 5 taken as 5
    // and no result below 0.25. Magnitude 5 at 200 % gives 1 + 9 * 0.22 = 2.98; magnitude 21 at
    // 100 % would give 0.23 and is raised to 0.25.
    const TCase cases[] = {
        {5, 0, 1.0},     {21, 0, 1.0},   {5, 100, 1.99}, {21, 100, 0.25}, {0, 100, 1.99},
        {30, 100, 0.25}, {5, 200, 2.98}, {14, 200, 1.0}, {21, 200, 0.25},
    };
    for (const TCase& c : cases)
        EXPECT_NEAR(MagnitudeSizeFactor(c.Mag, c.Percent), c.Factor, 1e-12) << c.Mag << " at " << c.Percent;
}

#ifdef ORVETICA_TEST_WCSLIB
// wcslib reads the same header cards and serves as an independent reference, so an error shared by
// both directions of the document's own conversion would still show.
TEST(AnnoFromChart, FiguresSitWhereWcslibPutsTheObjects)
{
    std::unique_ptr<TAstroDocument> document = SolvedDocument();
    test::TWcslibSolution wcslib(test::CardStream(document->Image->Header));
    ASSERT_TRUE(wcslib.Valid());
    // Sky positions spread over the field (and one well beyond it).
    const double positions[][2] = {
        {284.2, -66.1}, {286.0, -65.0}, {283.0, -67.2}, {287.5, -66.9}, {250.0, -40.0}};
    std::vector<TSkyItem> objects;
    for (const auto& p : positions)
        objects.push_back(Object(p[0], p[1], kSkyKindGalaxy, 12.0f, "NGC"));
    TAnnotationOptions params = Params();
    params.AtlSizeMag = 100;
    ApplyAnnotations(*document, TAnnotationList(), objects, params, nullptr);

    // Index of the next annotation expected. Annotations keep the order of the objects, but those
    // outside the margin leave none, so it moves on only for objects inside.
    size_t next = 0;
    for (const TSkyItem& object : objects) {
        double wx = 0, wy = 0;
        wcslib.SkyToPixel(object.RA, object.Dec, wx, wy);
        double x = 0, y = 0;
        ASSERT_TRUE(document->Image->SkyToPixelDeg(object.RA, object.Dec, x, y));
        EXPECT_NEAR(x, wx, 0.005 + 1e-6);
        EXPECT_NEAR(y, wy, 0.005 + 1e-6);
        // The margin is tested on the rounded pixel, the same whole numbers that become the centre
        // of the figure.
        if (!document->Image->InsideMargin(RoundClamped(wx), RoundClamped(wy), 5, 5)) continue;
        ASSERT_LT(next, document->Annotations->Items.size());
        const TAnnotation& a = *document->Annotations->Items[next++];
        EXPECT_EQ(a.Rect.CenterX(), RoundClamped(wx));
        EXPECT_EQ(a.Rect.CenterY(), RoundClamped(wy));
        // Magnitude 12 at 100 %: factor 1.22, radius 18.3, the circle 37 wide.
        EXPECT_EQ(a.Rect.Width(), 37);
        EXPECT_EQ(a.Kind, akCircle);
        EXPECT_EQ(a.Text, "NGC");
    }
    // The first check makes sure that four positions really fell inside, the second that nothing
    // was added for the fifth.
    EXPECT_EQ(next, 4u);
    EXPECT_EQ(document->Annotations->Items.size(), 4u);
}
#endif

TEST(AnnoFromChart, OnlyObjectsWithinFivePixelsOfTheImage)
{
    std::unique_ptr<TAstroDocument> document = SolvedDocument();
    // The last row is 191, so the two upper objects lie at 195 and 197. On both edges 4 pixels
    // outside is accepted and 6 is not.
    const std::vector<TSkyItem> objects = {
        ObjectAt(*document, -4.0, 96.0, kSkyKindGalaxy, "left 4"),
        ObjectAt(*document, -6.0, 96.0, kSkyKindGalaxy, "left 6"),
        ObjectAt(*document, 96.0, kSide - 1 + 4.0, kSkyKindGalaxy, "top 4"),
        ObjectAt(*document, 96.0, kSide - 1 + 6.0, kSkyKindGalaxy, "top 6"),
    };
    ApplyAnnotations(*document, TAnnotationList(), objects, Params(), nullptr);
    ASSERT_EQ(document->Annotations->Count(), 2);
    EXPECT_EQ(document->Annotations->Items[0]->Text, "left 4");
    EXPECT_EQ(document->Annotations->Items[1]->Text, "top 4");
}

TEST(AnnoFromChart, EachApplicationStartsFromTheSavedList)
{
    std::unique_ptr<TAstroDocument> document = SolvedDocument();
    TAnnotationList saved;
    saved.AddCircleMark(20, 30, 5, 0xFF0000, 1);
    // The document starts with the saved mark too, as it would when annotations existed before the
    // first application.
    CopyAnnotationList(saved, *document->Annotations);
    const std::vector<TSkyItem> objects = {ObjectAt(*document, 50, 60, kSkyKindComet, "C/2020 F3"),
                                           ObjectAt(*document, 120, 90, kSkyKindAsteroid, "Vesta")};
    TAnnotationOptions params = Params();
    ApplyAnnotations(*document, saved, objects, params, nullptr);
    // The second run must replace the result of the first: 1 saved and 2 new make 3, where adding
    // to the document's current list would give 5.
    ApplyAnnotations(*document, saved, objects, params, nullptr);
    ASSERT_EQ(document->Annotations->Count(), 3);
    // Comparing the text forms covers the written properties of the mark in one step and shows
    // that it stays first in the list.
    EXPECT_EQ(AnnotationToText(*document->Annotations->Items[0]), AnnotationToText(*saved.Items[0]));

    // Deleting the previous ones starts from none.
    params.AtlDeletePrevious = true;
    ApplyAnnotations(*document, saved, objects, params, nullptr);
    EXPECT_EQ(document->Annotations->Count(), 2);
    // No objects: nothing new, and with deletion nothing at all.
    ApplyAnnotations(*document, saved, {}, params, nullptr);
    EXPECT_TRUE(document->Annotations->IsEmpty());
}

TEST(AnnoFromChart, AnnotationsTakeTheParametersAndTheColoursOfTheirKind)
{
    std::unique_ptr<TAstroDocument> document = SolvedDocument();
    const std::vector<TSkyItem> objects = {
        ObjectAt(*document, 40, 40, kSkyKindOpenCluster, "M 45"),
        ObjectAt(*document, 60, 60, kSkyKindAsteroid, "Ceres"),
        ObjectAt(*document, 80, 80, kSkyKindComet, "1P"),
        ObjectAt(*document, 100, 100, kSkyKindUnknown, "X"),
    };
    TAnnotationOptions params = Params();
    // Index 2 is the square in the figure table, and each value below differs from the others so
    // that a mix-up between parameters shows.
    params.AtlFigureKind = 2;
    params.AtlFigureWidth = 3;
    params.AtlFigureTransparency = 25;
    params.AtlFigureColor = 0x101010;
    params.AtlTextColor = 0x202020;
    params.AtlDeepSkyColor = 0x0000FF;
    params.AtlAsteroidColor = 0x00FF00;
    params.AtlCometColor = 0xFF0000;
    params.AtlIndividualColorText = true;
    params.AtlTextName = "DejaVu Sans";
    params.AtlTextSize = 14;
    params.AtlTextStyle = 5;
    params.AtlTextPos = atpCenter;
    ApplyAnnotations(*document, TAnnotationList(), objects, params, nullptr);
    ASSERT_EQ(document->Annotations->Count(), 4);
    // Open cluster, asteroid and comet take the colour of their kind. The unknown kind has none
    // and falls back to the common text colour.
    const uint32_t texts[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x202020};
    for (int32_t i = 0; i < 4; ++i) {
        const TAnnotation& a = *document->Annotations->Items[static_cast<size_t>(i)];
        EXPECT_EQ(a.Kind, akSquare);
        EXPECT_EQ(a.FigureWidth, 3);
        EXPECT_EQ(a.Transparency, 25);
        EXPECT_EQ(a.TextColor, texts[i]) << i;
        EXPECT_EQ(a.FigureColor, 0x101010u) << i;
        EXPECT_EQ(a.TextName, "DejaVu Sans");
        EXPECT_EQ(a.TextSize, 14);
        EXPECT_EQ(a.TextStyle, 5);
        EXPECT_EQ(a.TextPos, atpCenter);
        // A radius of 15 on both sides plus the centre pixel: 15 + 1 + 15 = 31.
        EXPECT_EQ(a.Rect.Width(), 31);
    }
    // The figure's colour by kind instead.
    params.AtlIndividualColorText = false;
    // The two switches are independent: now the figures take the colours by kind and the texts
    // return to the common one, with the unknown object again on the common colour.
    params.AtlIndividualColorFigure = true;
    ApplyAnnotations(*document, TAnnotationList(), objects, params, nullptr);
    EXPECT_EQ(document->Annotations->Items[1]->FigureColor, 0x00FF00u);
    EXPECT_EQ(document->Annotations->Items[1]->TextColor, 0x202020u);
    EXPECT_EQ(document->Annotations->Items[3]->FigureColor, 0x101010u);
}

TEST(AnnoFromChart, LabelsStayInsideTheImage)
{
    std::unique_ptr<TAstroDocument> document = SolvedDocument();
    struct TCase
    {
        double X, Y;
        uint8_t Asked, Kept;
    };
    // A label needs its text size beyond the figure's radius of 15. At X = 10 a left label would
    // begin near 10 - 15 - 49 = -54, so it moves to the right; at X = 180 a right one would end
    // near 244, beyond 191. Y grows towards the top: at 185 a top label would reach about 214 and
    // goes down. In the middle, at 96, every side has room and the request stands.
    const TCase cases[] = {
        {10, 96, atpLeft, atpRight},  {96, 96, atpLeft, atpLeft}, {180, 96, atpRight, atpLeft},
        {96, 96, atpRight, atpRight}, {96, 185, atpTop, atpDown}, {96, 96, atpTop, atpTop},
        {96, 10, atpDown, atpTop},    {96, 96, atpDown, atpDown},
    };
    // Moving a label takes its measured size, so this test passes a canvas where the others pass
    // nullptr.
    TFixedTextCanvas canvas;
    for (const TCase& c : cases) {
        TAnnotationOptions params = Params();
        params.AtlDeletePrevious = true;
        params.AtlTextPos = c.Asked;
        const std::vector<TSkyItem> objects = {ObjectAt(*document, c.X, c.Y, kSkyKindGalaxy, "IC 4662")};
        ApplyAnnotations(*document, TAnnotationList(), objects, params, &canvas);
        ASSERT_EQ(document->Annotations->Count(), 1);
        EXPECT_EQ(document->Annotations->Items[0]->TextPos, c.Kept) << c.X << ", " << c.Y;
    }
}

TEST(AnnoFromChart, AtMostAThousandObjects)
{
    std::unique_ptr<TAstroDocument> document = SolvedDocument();
    // All 1200 are the same object, which also shows that duplicates are not merged. The number
    // has to stay above kAnnoFromChartMaxObjects, or the limit would not be reached.
    const std::vector<TSkyItem> objects(1200, ObjectAt(*document, 96, 96, kSkyKindGalaxy, "NGC 6744"));
    ApplyAnnotations(*document, TAnnotationList(), objects, Params(), nullptr);
    EXPECT_EQ(document->Annotations->Count(), kAnnoFromChartMaxObjects);
}

} // namespace annofromcharttest
} // namespace ov
