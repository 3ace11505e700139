/*
 * Tests the observatory, plate-solving and atlas options on plain objects, without files or
 * environment. The observatory cases cover the site text, the recognition of the default site and
 * the encoded report templates, which DecodedLines splits for line-by-line checks. The others pin
 * the star-count rule, the fields a display copy carries over and the choice of comet file.
 */
#include "base/LineCodings.h"
#include "base/options/TAtlasOptions.h"
#include "base/options/TObservatoryOptions.h"
#include "base/options/TPlateSolveOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ov {
namespace {

// Decodes a stored text and cuts it at each CR LF. A text without a break gives one line, and one
// that ends in a break gives an empty last line, so the line counts below also notice a stray
// final break.
std::vector<std::string> DecodedLines(const std::string& text)
{
    const std::string decoded = DecodeLineBreaks(text);
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = decoded.find("\r\n", start);
        lines.push_back(decoded.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) return lines;
        // Skips both characters of the CR LF, otherwise the next search would find the same break
        // again.
        start = end + 2;
    }
}

TEST(TObservatoryOptions, SiteTextGivesTheOriginOrTheCoordinates)
{
    TObservatoryOptions site;
    site.Lat = -33.5;
    site.Lon = 151.25;
    EXPECT_EQ(site.SiteText(), "33.500 S  151.250 E");
    site.Lat = 0.0;
    // The value rounds to 0.000 but the letter stays W, so the letter follows the sign of the
    // stored number and not the rounded text.
    site.Lon = -0.0004;
    EXPECT_EQ(site.SiteText(), " 0.000 N   0.000 W");
    site.Lon = 0.0;
    EXPECT_EQ(site.SiteText(), " 0.000 N   0.000 E");
    // A non-empty origin replaces the coordinates altogether.
    site.Origin = "Pic du Midi";
    EXPECT_EQ(site.SiteText(), "Pic du Midi");
}

TEST(TObservatoryOptions, DefaultSiteOnlyWithTheExactConstructorValues)
{
    TObservatoryOptions site;
    EXPECT_TRUE(site.IsDefaultSite());
    site.Lon = -10.0000001;
    EXPECT_FALSE(site.IsDefaultSite());
    site.Lon = -10.0;
    // The next double above 45.0 is the smallest possible change, so this shows that the
    // comparison has no tolerance.
    site.Lat = std::nextafter(45.0, 46.0);
    EXPECT_FALSE(site.IsDefaultSite());
    site.Lat = 45.0;
    EXPECT_TRUE(site.IsDefaultSite());
}

TEST(TObservatoryOptions, ReportTemplatesHoldTheirLinesInOneLine)
{
    const TObservatoryOptions site;
    EXPECT_EQ(site.MPCReport, TObservatoryOptions::DefaultMPCHeader());
    EXPECT_EQ(site.MPCReportAdes, TObservatoryOptions::DefaultADESHeader());

    const std::vector<std::string> mpc = DecodedLines(site.MPCReport);
    // Stops the test on a wrong count, because the fixed indexes below would otherwise read past
    // the end.
    ASSERT_EQ(mpc.size(), 8u);
    const char* const heads[] = {"COD XXX",      "CON ",
                                 "CON [",        "OBS ",
                                 "MEA ",         "TEL 0.35-m f/5.5 reflector",
                                 "NET GAIA DR2", "ACK Report created on %DATE"};
    for (size_t i = 0; i < mpc.size(); ++i)
        EXPECT_TRUE(mpc[i].starts_with(heads[i])) << mpc[i];
    EXPECT_TRUE(mpc[2].ends_with("]")) << mpc[2];
    EXPECT_NE(mpc[3].find(", "), std::string::npos) << mpc[3];

    const std::vector<std::string> ades = DecodedLines(site.MPCReportAdes);
    ASSERT_EQ(ades.size(), 16u);
    EXPECT_EQ(ades[0], "# version=2022");
    EXPECT_EQ(ades[15], "! line Report created on %DATE");
    // The submitter is the first observer, the measurer the second.
    EXPECT_EQ(ades[8], ades[12]);
    EXPECT_EQ(ades[10], ades[13]);
    EXPECT_NE(ades[12], ades[13]);
}

TEST(TPlateSolveOptions, MinStarsAcceptable)
{
    struct TCase
    {
        int32_t Count;
        double Error;
        bool Acceptable;
    };
    // With 4 stars the error decides: 2.4999 passes and 2.5 does not. Five stars pass even at 50,
    // while 3 and 8 fail even at 0.
    for (const TCase& c :
         {TCase{5, 50.0, true}, TCase{6, 0.0, true}, TCase{7, 9.0, true}, TCase{8, 0.0, false},
          TCase{4, 2.4999, true}, TCase{4, 2.5, false}, TCase{3, 0.0, false}})
        EXPECT_EQ(TPlateSolveOptions::MinStarsAcceptable(c.Count, c.Error), c.Acceptable)
            << c.Count << " stars, " << c.Error << " %";
}

TEST(TAtlasOptions, AssignDisplayCopiesOnlyTheDisplaySettings)
{
    TAtlasOptions source;
    source.ShowVST = true;
    source.StarsHalo = 7;
    source.ImagesBlinkTime = 1234;
    source.FontName = "DejaVu Sans";
    source.FontOutline = true;
    source.FormatHMS = false;
    // This and ShowGalaxy are not display settings. They are changed only to show that they stay
    // behind.
    source.LastRA = 10.0;
    source.ShowGalaxy = false;
    TAtlasOptions target;
    source.AssignDisplay(target);
    EXPECT_TRUE(target.ShowVST);
    EXPECT_EQ(target.StarsHalo, 7);
    EXPECT_EQ(target.ImagesBlinkTime, 1234);
    EXPECT_EQ(target.FontName, "DejaVu Sans");
    EXPECT_TRUE(target.FontOutline);
    EXPECT_FALSE(target.FormatHMS);
    // The target keeps the value it was constructed with, not the 10.0 of the source.
    EXPECT_EQ(target.LastRA, 283.39);
    EXPECT_TRUE(target.ShowGalaxy);
}

TEST(TAtlasOptions, CometFileName)
{
    TAtlasOptions atlas;
    EXPECT_EQ(atlas.CometFileName(), "CometEls.txt");
    atlas.MPCSoft00Cmt = true;
    EXPECT_EQ(atlas.CometFileName(), "Soft00Cmt.txt");
}

} // namespace
} // namespace ov
