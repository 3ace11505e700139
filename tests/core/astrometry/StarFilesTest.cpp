/*
 * Checks the text forms of star lists: the star file with its writer and reader, the photometry
 * and star database texts, and the tab-separated line for the clipboard. Many cases turn the star
 * of FullStar into a line, change one detail and hand the lines to a loader. The outcome is read
 * from the return value, from the stars or marks in the document, and from Ui.Boxes, where message
 * boxes collect. Loops that share a document have to clear the boxes, and the stars where they are
 * counted, before each case. Solved documents give sky positions known pixels, so placement can be
 * checked by number.
 */
#include "astrometry/StarFiles.h"
#include "astrometry/StarTabLines.h"
#include "base/SexagesimalTexts.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/TPlateConstants.h"
#include "core/documents/DocumentTestSupport.h"
#include "core/platform/TempFolder.h"
#include "platform/TextFileUTF8.h"
#include "platform/UserLocale.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace ov {
namespace {

using platform::test::ReadBytes;
using platform::test::TTempFolder;

// A measured star with every field a star line carries.
TStarItem FullStar()
{
    TStarItem s;
    // The whole-pixel position and the three aperture sizes; they come back from a file as X 123,
    // Y 79, Aperture 6, Gap 1 and Ring 10.
    s.Init(123, 79, 6, 1, 10, 0.0);
    // Several values carry more digits than a star line keeps: 123.456 is written as 123.46, a
    // flux of 12345.67 as 00012345 and a PSNR of 42.6 as 043. Tests that read a star back must
    // expect the written value, not the one set here.
    s.Xc = 123.456f;
    s.Yc = 78.9f;
    s.Flux = 12345.67;
    s.RA = 83.8221;
    s.Dec = -5.3911;
    s.HasRADec = true;
    s.Mag = 10.5;
    s.HasMag = true;
    s.EPos = 0.12f;
    s.EMag = -1.0f;
    s.FWHM = 3.21f;
    s.Roundness = 0.95f;
    s.SN = 123.4f;
    s.AstroRef = true;
    s.PSNR = 42.6f;
    s.BV = 0.65f;
    s.SetName("HD 1");
    return s;
}

// The fourteen numbers between the magnitude and the coordinate texts, from EPos to BV. The last
// nine characters are the BV field, 0.650 and four spaces, and a test below cuts them off by that
// length, so a change of the padding must be made there too.
const std::string kMeasures = "0.12    -1.00 3.21  0.95  123.40  1 0   00123 00079 06 01 10  043  0.650    ";

// Whole lines are compared, spaces included, so a change in the width or padding of a field fails
// here even if the reader would still accept the line.
TEST(StarFileLine, WritesTheFieldsOfTheCurrentLayout)
{
    const TStarItem s = FullStar();
    EXPECT_EQ(StarFileLine(s), "123.46  78.90   00012345 83.822100  -5.391100  10.500 " + kMeasures +
                                   RAToText(83.8221) + "  " + DecToText(-5.3911) + "   \"HD 1\"");
    // Ties the width of the two coordinate texts, with the two spaces between them, to the 26
    // blanks that stand in for them in the next case.
    EXPECT_EQ((RAToText(83.8221) + "  " + DecToText(-5.3911)).size(), 26u);

    // Without coordinates and magnitude: 999, 99 and 99; the name keeps its column.
    TStarItem bare = s;
    bare.HasRADec = false;
    bare.HasMag = false;
    EXPECT_EQ(StarFileLine(bare), "123.46  78.90   00012345 999.000000 99.000000  99.000 " + kMeasures +
                                      std::string(26, ' ') + "   \"HD 1\"");
    // With neither name nor coordinates the line stops after the BV field: there is no later
    // column to keep in place, so no blanks are written for the texts.
    bare.ClearName();
    bare.BV = 99.0f;
    EXPECT_EQ(StarFileLine(bare), "123.46  78.90   00012345 999.000000 99.000000  99.000 " +
                                      kMeasures.substr(0, kMeasures.size() - 9) + "99.000   ");

    // The flux is truncated and clamped to eight digits.
    TStarItem bright = s;
    bright.Flux = 123456789.9;
    // The flux begins at offset 16: six characters of 123.46, two spaces, five of 78.90 and three
    // spaces. The nine digits of 123456789 do not fit and become 99999999; a negative flux becomes
    // zero, so no minus sign enters the column.
    EXPECT_EQ(StarFileLine(bright).substr(16, 9), "99999999 ");
    bright.Flux = -5.0;
    EXPECT_EQ(StarFileLine(bright).substr(16, 9), "00000000 ");
}

class StarFiles : public test::DocumentTest
{
protected:
    // A document with a flat image and a solution: north up, east left,
    // 2 arcseconds a pixel, centred on (RA0, Dec0).
    std::unique_ptr<TAstroDocument> SolvedDocument(double ra0, double dec0)
    {
        auto doc = MakeDocument(400, 300, false, 100.0f);
        TPlateConstants p;
        // The size of a pixel in radians: 2 / 3600 of a degree, times kRadPerDeg.
        const double s = 2.0 / 3600.0 * kRadPerDeg;
        p.RA0 = ra0 * kRadPerDeg;
        p.Dec0 = dec0 * kRadPerDeg;
        // Both offsets vanish at pixel (200, 150), the middle of 400 x 300: -200 s + 200 s and 150
        // s - 150 s. The sign of the first factor makes x fall towards the east, that of the
        // second makes y grow towards the north, which the expected pixels in the tests below rely
        // on.
        p.a = -s;
        p.c = s * 200.0;
        p.e = s;
        p.f = -s * 150.0;
        EXPECT_TRUE(doc->Image->Wcs.SetFromAffine(p));
        doc->Image->HasWcs = true;
        return doc;
    }

    // The centres of the document's circle marks.
    static std::vector<std::pair<int32_t, int32_t>> MarkCentres(const TAstroDocument& doc)
    {
        // The order of the annotations is kept, so a test can tell the marks apart by index. The
        // kind of an annotation is not looked at: the document must hold no others.
        std::vector<std::pair<int32_t, int32_t>> centres;
        for (const auto& a : doc.Annotations->Items)
            centres.push_back({a->Rect.CenterX(), a->Rect.CenterY()});
        return centres;
    }

    // The pixel a mark should be centred on, through the document's own solution. An error in the
    // solution itself would move both sides alike, which is why some tests also compare with fixed
    // pixel numbers.
    static std::pair<int32_t, int32_t> Predicted(const TAstroDocument& doc, double ra, double dec)
    {
        double x, y;
        doc.Image->SkyToPixelDeg(ra, dec, x, y);
        return {RoundClamped(x), RoundClamped(y)};
    }

    // Looks through all boxes shown since the last clearing and needs caption and text to be equal
    // to the letter; further boxes do not make it fail.
    bool BoxShown(const std::string& caption, const std::string& text) const
    {
        for (const auto& b : Ui.Boxes)
            if (b.Caption == caption && b.Text == text) return true;
        return false;
    }

    TTempFolder folder;
};

TEST_F(StarFiles, RoundTripsStarsWithAndWithoutCoordinatesAndNames)
{
    auto doc = MakeDocument(200, 200);
    const TStarItem full = FullStar();
    doc->Stars.Add(full);
    TStarItem plain = full;
    plain.HasRADec = false;
    plain.HasMag = false;
    plain.PhotoRef = true;
    plain.AstroRef = false;
    plain.ClearName();
    doc->Stars.Add(plain);
    TStarItem quoted = full;
    quoted.SetName("say \"hi\"");
    doc->Stars.Add(quoted);
    const std::string name = folder / "stars.sta";
    SaveStarFile(*doc, name);

    const std::string bytes = ReadBytes(name);
    // The title has 20 characters, and the two bytes after it show that lines end in CR LF. The
    // raw bytes are read because a text reader could hide both this and a byte-order mark.
    EXPECT_EQ(bytes.substr(0, 22), "Orvetica 9 star file\r\n");
    EXPECT_EQ(bytes.substr(0, 3).find('\xEF'), std::string::npos) << "no byte-order mark";

    auto back = MakeDocument(200, 200);
    // A star already in the list: the three from the file must follow it, at the indices 1 to 3.
    back->Stars.Add(plain);
    LoadStarFile(back.get(), name);
    EXPECT_TRUE(Ui.Boxes.empty());
    ASSERT_EQ(back->Stars.Count(), 4) << "a star file is appended to the stars there are";
    const TStarItem& a = *back->Stars.GetItem(1);
    EXPECT_NEAR(a.Xc, 123.46, 1e-4);
    EXPECT_NEAR(a.Yc, 78.9, 1e-4);
    // The fraction .67 was cut off when the line was written, so the flux comes back as a whole
    // number; the PSNR below was rounded instead, from 42.6 to 43.
    EXPECT_EQ(a.Flux, 12345.0);
    EXPECT_TRUE(a.HasRADec);
    EXPECT_NEAR(a.RA, 83.8221, 1e-6);
    EXPECT_NEAR(a.Dec, -5.3911, 1e-6);
    EXPECT_TRUE(a.HasMag);
    EXPECT_DOUBLE_EQ(a.Mag, 10.5);
    EXPECT_TRUE(a.AstroRef);
    EXPECT_FALSE(a.PhotoRef);
    EXPECT_FLOAT_EQ(a.FWHM, 3.21f);
    EXPECT_FLOAT_EQ(a.Roundness, 0.95f);
    EXPECT_FLOAT_EQ(a.SN, 123.4f);
    EXPECT_FLOAT_EQ(a.EPos, 0.12f);
    EXPECT_FLOAT_EQ(a.EMag, -1.0f);
    EXPECT_FLOAT_EQ(a.PSNR, 43.0f);
    EXPECT_FLOAT_EQ(a.BV, 0.65f);
    EXPECT_EQ(a.X, 123);
    EXPECT_EQ(a.Y, 79);
    EXPECT_EQ(a.Aperture, 6);
    EXPECT_EQ(a.Gap, 1);
    EXPECT_EQ(a.Ring, 10);
    EXPECT_EQ(a.GetName(), "HD 1");

    const TStarItem& b = *back->Stars.GetItem(2);
    EXPECT_FALSE(b.HasRADec);
    EXPECT_FALSE(b.HasMag);
    EXPECT_TRUE(b.PhotoRef);
    EXPECT_FALSE(b.HasName());

    // A double quote inside a name comes back as an apostrophe, and nothing
    // after it is lost.
    EXPECT_EQ(back->Stars.GetItem(3)->GetName(), "say 'hi'");
    EXPECT_NEAR(back->Stars.GetItem(3)->RA, 83.8221, 1e-6);
}

TEST_F(StarFiles, AWrongCountOfNumbersEndsTheReadingAndKeepsTheStarsBefore)
{
    auto doc = MakeDocument(200, 200);
    const std::string good = StarFileLine(FullStar());
    // A current line holds 20 numbers without the coordinate texts and 26 with them; 22 is
    // neither. The good line after it must not be read, so the count stays at one.
    std::string twentyTwo;
    for (int32_t i = 0; i < 22; ++i)
        twentyTwo += std::to_string(i + 1) + " ";
    LoadStarFile(doc.get(), "", {kStarFileTitle, kStarFileHeader, good, "", twentyTwo, good});
    EXPECT_EQ(doc->Stars.Count(), 1);
    EXPECT_TRUE(BoxShown("Error", "Incompatible file format"));
}

TEST_F(StarFiles, LinesWithTooManyOrImpossibleNumbersEndTheReading)
{
    auto doc = MakeDocument(200, 150);
    const std::string good = StarFileLine(FullStar());
    // The reader takes the letter e as a separator, so 1e308 counts as the two numbers 1 and 308,
    // and 26 of them make 52.
    std::string exponents;
    for (int32_t i = 0; i < 26; ++i)
        exponents += "1e308 ";
    TStarItem low = FullStar();
    low.Yc = 308.0f;
    TStarItem left = FullStar();
    left.Xc = -5.0f;
    std::string huge = good;
    // The first 3.21 in the line is the FWHM. A one with forty zeros is 1e40, while a float ends
    // near 3.4e38; the count of numbers stays right, so only the size of the value can be the
    // cause of the refusal.
    huge.replace(huge.find("3.21"), 4, "1" + std::string(40, '0'));
    const std::string bad[] = {
        good + " 7",                    // 27 numbers
        good + " 7 8 9 10 11 12 13 14", // 34
        exponents,                      // 52 numbers
        StarFileLine(low),              // below the image
        StarFileLine(left),             // left of it
        std::string(10, ' ') + "1 308" + good.substr(good.find(' ', 10)),
        huge, // beyond single precision
    };
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        // Without the clearing, the box and the star of the line before would let a later case
        // pass or fail wrongly.
        Ui.Boxes.clear();
        doc->Stars.Clear();
        EXPECT_FALSE(LoadStarFile(doc.get(), "", {kStarFileTitle, kStarFileHeader, good, line, good}));
        EXPECT_EQ(doc->Stars.Count(), 1);
        EXPECT_TRUE(BoxShown("Error", "Incompatible file format"));
    }
    // The other side of the limit: a position of 199.4 in a width of 200, and of exactly 0, still
    // belongs to the image.
    TStarItem edge = FullStar();
    edge.Xc = 199.4f;
    edge.Yc = 0.0f;
    Ui.Boxes.clear();
    doc->Stars.Clear();
    EXPECT_TRUE(LoadStarFile(doc.get(), "", {kStarFileTitle, kStarFileHeader, StarFileLine(edge)}));
    EXPECT_EQ(doc->Stars.Count(), 1);
}

// A star line whose position is no place in the sky, other than the
// markers of a star without coordinates, ends the reading as an impossible
// number does.
TEST_F(StarFiles, StarLinesOutsideTheSkyEndTheReading)
{
    auto doc = MakeDocument(200, 150);
    const std::string good = StarFileLine(FullStar());
    const struct
    {
        double RA, Dec;
    } places[] = {{-500.0, -1000.0}, {-0.5, 10.0}, {10.0, -90.5}, {10.0, -1000.0}};
    // Each place has at least one coordinate out of range. A right ascension of -0.5 is refused
    // too and not turned into 359.5.
    for (const auto& p : places) {
        TStarItem star = FullStar();
        star.RA = p.RA;
        star.Dec = p.Dec;
        star.HasRADec = true;
        const std::string line = StarFileLine(star);
        SCOPED_TRACE(line);
        Ui.Boxes.clear();
        doc->Stars.Clear();
        EXPECT_FALSE(LoadStarFile(doc.get(), "", {kStarFileTitle, kStarFileHeader, good, line, good}));
        EXPECT_EQ(doc->Stars.Count(), 1);
        EXPECT_TRUE(BoxShown("Error", "Incompatible file format"));
    }
}

TEST_F(StarFiles, CoordinateLinesOutsideTheSkyOrWithTooManyNumbersAreRefused)
{
    auto doc = SolvedDocument(150.0, 20.0);
    // Six numbers for the target and twenty times seven for comparison stars: 6 + 140 = 146.
    std::string many = "10 00 00 +20 00 00";
    for (int32_t i = 0; i < 20; ++i)
        many += " 10 00 01 +20 00 00 12";
    const std::string target = "10 00 00 +20 00 00";
    // Apart from the first, each line breaks the range of a field: a declination beyond 90
    // degrees, 25 hours, 61 minutes, 60 seconds, or negative numbers. In the last one the target
    // is good and only its comparison star is out of range, yet the whole line is refused.
    const std::string photometry[] = {
        many, // 146 numbers
        "-1 -1 -1  -1 -1 -1",
        "10 00 00 +91 00 00",
        "25 00 00 +20 00 00",
        "10 61 00 +20 00 00",
        "10 00 00 +20 00 60",
        target + " 10 00 01 +95 00 00 12",
    };
    for (const std::string& line : photometry) {
        SCOPED_TRACE(line);
        Ui.Boxes.clear();
        EXPECT_FALSE(LoadPhotometryStarFile(*doc, {"Orvetica photometry", line}));
        // The box quotes the refused line after a carriage return, so the user can find it in the
        // file.
        EXPECT_TRUE(BoxShown("Error", "Incompatible photometry format\r" + line));
    }
    const std::string database[] = {
        "10 00 00 +91 00 00 \"Too far north\"",
        "99999 00 00 +20 00 00",
        "-1 -1 -1  -1 -1 -1",
        "10 00 -5 +20 00 00 11.0",
    };
    for (const std::string& line : database) {
        SCOPED_TRACE(line);
        Ui.Boxes.clear();
        // A good line comes first, so the text in the box also proves that the second line was the
        // one refused.
        EXPECT_FALSE(LoadStarDatabaseFile(*doc, {"Orvetica stars database", target, line}));
        EXPECT_TRUE(BoxShown("Error", "Incompatible photometry format\r" + line));
    }
    Ui.Boxes.clear();
    // The poles themselves are valid: the limit of 90 degrees is included.
    EXPECT_TRUE(LoadStarDatabaseFile(
        *doc, {"Orvetica stars database", "23 59 59.9 -90 00 00", "00 00 00 +90 00 00"}));
    EXPECT_TRUE(Ui.Boxes.empty());
}

TEST_F(StarFiles, RefusesTextsThatAreNoStarFiles)
{
    auto doc = MakeDocument(200, 200);
    LoadStarFile(doc.get(), "", {"Some other file", kStarFileHeader, StarFileLine(FullStar())});
    EXPECT_EQ(doc->Stars.Count(), 0);
    EXPECT_TRUE(BoxShown("Error", "Incompatible file format"));
    Ui.Boxes.clear();
    LoadStarFile(doc.get(), folder / "missing.sta");
    EXPECT_TRUE(BoxShown("Error", "Incompatible file format"));
    Ui.Boxes.clear();
    // Without a document the call ends quietly, with no box.
    LoadStarFile(nullptr, "", {kStarFileTitle});
    EXPECT_TRUE(Ui.Boxes.empty());
}

TEST_F(StarFiles, ReadsTheOlderLayout)
{
    // The older layout has neither PSNR nor BV, hence 18 and 24 numbers where the current one has
    // 20 and 26. They are read as 0 and 99.
    auto doc = MakeDocument(200, 200);
    // 18 numbers: no coordinates; then 24: with the two coordinate texts.
    const std::string first =
        "10.50   20.25   00001000 999.000000 99.000000  99.000 -1.00   -1.00 2.50  3.10  "
        "50.00   0 0   00011 00020 08 02 12   ";
    const std::string second =
        "30.00   40.00   00002000 83.500000  -5.250000  9.000  0.30    0.02  2.00  2.20  "
        "80.00   1 1   00030 00040 08 02 12   05 34 00.000  -05 15 00.00";
    LoadStarFile(doc.get(), "", {kOldStarFileTitle, kOldStarFileHeader, first, second});
    EXPECT_TRUE(Ui.Boxes.empty());
    ASSERT_EQ(doc->Stars.Count(), 2);
    const TStarItem& a = *doc->Stars.GetItem(0);
    EXPECT_FLOAT_EQ(a.FWHM, 2.5f);
    EXPECT_FLOAT_EQ(a.Roundness, 3.1f);
    EXPECT_FLOAT_EQ(a.PSNR, 0.0f);
    EXPECT_FLOAT_EQ(a.BV, 99.0f);
    EXPECT_FALSE(a.HasRADec);
    EXPECT_EQ(a.Aperture, 8);
    const TStarItem& b = *doc->Stars.GetItem(1);
    EXPECT_TRUE(b.HasRADec);
    EXPECT_DOUBLE_EQ(b.Dec, -5.25);
    EXPECT_TRUE(b.AstroRef);
    EXPECT_TRUE(b.PhotoRef);
    EXPECT_FLOAT_EQ(b.PSNR, 0.0f);
}

TEST_F(StarFiles, AQuoteBeforePositionElevenIsNoName)
{
    auto doc = MakeDocument(200, 200);
    TStarItem unnamed = FullStar();
    unnamed.ClearName();
    const std::string numbers = StarFileLine(unnamed);
    // A quoted text whose first quote stands at position 10 only separates;
    // from position 11 on it is the name.
    const std::string early = std::string(9, ' ') + "\"nm\" " + numbers;
    const std::string late = std::string(10, ' ') + "\"nm\" " + numbers;
    LoadStarFile(doc.get(), "", {kStarFileTitle, kStarFileHeader, early, late});
    EXPECT_TRUE(Ui.Boxes.empty());
    ASSERT_EQ(doc->Stars.Count(), 2);
    EXPECT_FALSE(doc->Stars.GetItem(0)->HasName());
    EXPECT_EQ(doc->Stars.GetItem(1)->GetName(), "nm");
    EXPECT_NEAR(doc->Stars.GetItem(0)->RA, 83.8221, 1e-6);
}

TEST_F(StarFiles, PhotometryLinesOfThirteenFiveAndTwelveNumbers)
{
    auto doc = SolvedDocument(150.0, 20.0);
    doc->Stars.Add(FullStar());
    // Target at the centre, one comparison star 20 arcseconds east of it.
    const std::string target = RAToText(150.0) + "  " + DecToText(20.0);
    const double eastRA = 150.0 + 20.0 / 3600.0 / std::cos(20.0 * kRadPerDeg);
    const std::string comparison = RAToText(eastRA) + " " + DecToText(20.0) + " 12.5";
    // The first line has 13 numbers, six for the target and seven for the comparison star with its
    // magnitude. The second has five, which is passed over without an error.
    const bool ok =
        LoadPhotometryStarFile(*doc, {"Orvetica photometry", target + "  " + comparison, "1 2 3 4 5"});
    EXPECT_TRUE(ok);
    EXPECT_EQ(doc->Stars.Count(), 0) << "the found stars are replaced";
    const auto marks = MarkCentres(*doc);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0], (std::pair<int32_t, int32_t>{200, 150}));
    EXPECT_EQ(marks[1], Predicted(*doc, eastRA, 20.0));
    // 20 arcseconds at 2 a pixel are 10 pixels: 200 - 10 = 190.
    EXPECT_EQ(marks[1].first, 190) << "east is to the left";
    EXPECT_FALSE(doc->AnnotationsModified());

    const std::string twelve = "10 0 0 20 0 0 10 0 1 20 0 1";
    // The title is matched without regard to case. Twelve numbers are a comparison star without
    // its magnitude, and this stops the reading before the good line that follows; the two marks
    // counted below are those of the first load.
    EXPECT_FALSE(LoadPhotometryStarFile(*doc, {"orvetica PHOTOMETRY", twelve, target}));
    EXPECT_TRUE(BoxShown("Error", "Incompatible photometry format\r" + twelve));
    EXPECT_EQ(MarkCentres(*doc).size(), 2u) << "nothing after the rejected line";
}

TEST_F(StarFiles, MinusZeroDegreesStaysSouth)
{
    auto doc = SolvedDocument(150.0, 0.0);
    // LoadStarFile goes by the title line, so a photometry text reaches its own reader this way.
    // The sign has to be taken from the text, since -00 as a number equals 00 and would put both
    // marks in the north.
    LoadStarFile(doc.get(), "", {"Orvetica photometry", "10 00 00 -00 02 30", "10 00 00 +00 02 30"});
    const auto marks = MarkCentres(*doc);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0], Predicted(*doc, 150.0, -2.5 / 60.0));
    EXPECT_EQ(marks[1], Predicted(*doc, 150.0, 2.5 / 60.0));
    // 2.5 arcminutes are 150 arcseconds or 75 pixels: 150 - 75 = 75 in the south and 150 + 75 =
    // 225 in the north.
    EXPECT_EQ(marks[0].second, 75);
    EXPECT_EQ(marks[1].second, 225);
}

TEST_F(StarFiles, StarDatabaseLines)
{
    auto doc = SolvedDocument(150.0, 20.0);
    // With this option an entry that is not found in the flat image still becomes a star of the
    // list, at its predicted pixel.
    GlobalOptions.Stars.MissingKind = 1;
    // The comment has six numbers, enough for a position, and must be skipped for its semicolon.
    // The blank line and the one without numbers are skipped as well.
    const std::vector<std::string> lines{"Orvetica stars database",
                                         "; a comment 1 2 3 4 5 6",
                                         "",
                                         "no numbers here",
                                         RAToText(150.0) + "  " + DecToText(20.0) +
                                             "  11.2  \"  Star A  \" trailing",
                                         RAToText(150.0 + 0.01) + "  " + DecToText(20.005) + "  \"B\""};
    EXPECT_TRUE(LoadStarDatabaseFile(*doc, lines));
    ASSERT_EQ(doc->Stars.Count(), 2);
    const TStarItem& a = *doc->Stars.GetItem(0);
    EXPECT_EQ(a.GetName(), "Star A");
    // A magnitude in the line makes the star a photometric reference; the second star has none and
    // is not one.
    EXPECT_TRUE(a.HasMag);
    EXPECT_DOUBLE_EQ(a.Mag, 11.2);
    EXPECT_TRUE(a.PhotoRef);
    EXPECT_EQ(a.X, 200);
    EXPECT_EQ(a.Y, 150);
    const TStarItem& b = *doc->Stars.GetItem(1);
    EXPECT_EQ(b.GetName(), "B");
    EXPECT_FALSE(b.PhotoRef);

    // One, two and five numbers are too few for a position. Unlike in a photometry text, five are
    // an error here.
    for (const std::string bad : {"10", "10 20", "10 20 30 +5 6"}) {
        Ui.Boxes.clear();
        EXPECT_FALSE(LoadStarDatabaseFile(*doc, {"orvetica stars database", bad}));
        EXPECT_TRUE(BoxShown("Error", "Incompatible photometry format\r" + bad)) << bad;
    }
}

TEST_F(StarFiles, MissingStarsByTheOption)
{
    auto doc = SolvedDocument(150.0, 20.0);
    const std::string line = RAToText(150.0) + " " + DecToText(20.0);
    // With this option a missing entry leaves neither a star nor a mark, and the load still
    // succeeds.
    GlobalOptions.Stars.MissingKind = 2;
    EXPECT_TRUE(LoadPhotometryStarFile(*doc, {"Orvetica photometry", line}));
    EXPECT_EQ(doc->Stars.Count(), 0);
    EXPECT_TRUE(doc->Annotations->IsEmpty());

    // Without a solution nothing is placed.
    GlobalOptions.Stars.MissingKind = 0;
    // The option is changed as well, so the empty result comes from the lack of a solution and not
    // from the setting above.
    doc->Image->HasWcs = false;
    EXPECT_TRUE(LoadPhotometryStarFile(*doc, {"Orvetica photometry", line}));
    EXPECT_TRUE(doc->Annotations->IsEmpty());
}

TEST_F(StarFiles, WriteErrorsShowTheBox)
{
    auto doc = MakeDocument(100, 100);
    doc->Stars.Add(FullStar());
    // The folders on the path do not exist, so the file cannot be opened for writing.
    SaveStarFile(*doc, folder / "no/such/folder/stars.sta");
    EXPECT_TRUE(BoxShown("ERROR", "Cannot write file to disk"));
}

TEST(StarTabLine, WritesTheLocaleSeparatorAndBothCoordinatesAs999)
{
    TStarItem s = FullStar();
    EXPECT_EQ(StarTabLine(s, '.'),
              "123.46 \t78.90  \t    12345\t83.822100 \t-5.391100 \t10.500\t123.40 \t3.21 \t0.95 "
              "\t0.12   \t-1.00\t0.650 \t\"HD 1\"");
    // Here the declination is also 999, where a star file line writes 99, so the two writers must
    // not share that marker.
    s.HasRADec = false;
    s.HasMag = false;
    // The point in the name has to survive: the separator is replaced in the numbers only.
    s.SetName("a.b");
    EXPECT_EQ(StarTabLine(s, ','),
              "123,46 \t78,90  \t    12345\t999,000000\t999,000000\t99,000\t123,40 \t3,21 \t0,95 "
              "\t0,12   \t-1,00\t0,650 \t\"a.b\"");
}

// Keeps the LC_ALL of the process, which the test overwrites, and puts it back, so that later
// tests in the same run see the locale they started with.
class StarClipboard : public test::DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        const char* old = std::getenv("LC_ALL");
        saved_ = old != nullptr ? old : "";
        // Kept apart from the text because an unset variable and an empty one are different
        // states, and both give an empty string in saved_.
        hadValue_ = old != nullptr;
    }
    void TearDown() override
    {
        if (hadValue_)
            setenv("LC_ALL", saved_.c_str(), 1);
        else
            unsetenv("LC_ALL");
        DocumentTest::TearDown();
    }

private:
    std::string saved_;
    bool hadValue_ = false;
};

TEST_F(StarClipboard, CopiesAllOrTheChosenStarsWithTheUsersSeparator)
{
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // Skipping leaves only the test body; TearDown still runs and restores LC_ALL.
    if (platform::UserDecimalSeparator() != ',') GTEST_SKIP() << "no German locale installed";
    auto doc = MakeDocument(100, 100);
    for (int32_t i = 0; i < 3; ++i) {
        TStarItem s = FullStar();
        s.Xc = static_cast<float>(i + 0.5);
        doc->Stars.Add(s);
    }
    CopyStarsToClipboard(doc.get(), false, {});
    const std::vector<std::string> lines = platform::SplitLines(Ui.Clipboard);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].substr(0, 8), "2,50   \t");
    // The text ends with the last name, without a line break behind it.
    EXPECT_EQ(Ui.Clipboard.substr(Ui.Clipboard.size() - 6), "\"HD 1\"");

    // Chosen as 2, 0, but the copy begins with 0,50, the position of star 0: the order is that of
    // the list, not of the choice.
    const std::vector<int32_t> chosen{2, 0};
    CopyStarsToClipboard(doc.get(), true, chosen);
    EXPECT_EQ(platform::SplitLines(Ui.Clipboard).size(), 2u);
    EXPECT_EQ(Ui.Clipboard.substr(0, 4), "0,50");

    // Without a document the clipboard must keep what it held.
    Ui.Clipboard = "kept";
    CopyStarsToClipboard(nullptr, false, {});
    EXPECT_EQ(Ui.Clipboard, "kept");
}

} // namespace
} // namespace ov
