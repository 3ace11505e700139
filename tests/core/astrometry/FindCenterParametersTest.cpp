/*
 * Checks the logic behind the find-centre form without showing the form: field sizes and their
 * texts, warning tints, the path between stored options and edit values, and the lookup of a typed
 * centre. Options travel from file to TPlateSolveOptions unchecked, and LoadOptions then brings
 * them into the ranges of the edits; SaveOptions goes the other way. The lookup tests use a
 * fixture that puts catalogue files in place first, because names need them while typed
 * coordinates do not.
 */
#include "astrometry/FindCenterParameters.h"

#include "core/atlas/SkyTablesFixture.h"
#include "core/platform/TempFolder.h"

#include "astrometry/IFormFindCenter.h"
#include "atlas/CentreLookup.h"
#include "base/SexagesimalTexts.h"
#include "base/options/TPlateSolveOptions.h"
#include "platform/TextFileUTF8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ov::find_center_parameters_test {

TEST(FindCenterFields, FieldOfViewCalculator)
{
    // The field is the plain ratio of size to focal length in arc minutes, rounded to a tenth:
    // 7.85 / 2000 * 3437.75 = 13.49. An arctangent would show at 36 / 500, where it gives 247.4 in
    // place of 247.5.
    EXPECT_DOUBLE_EQ(FieldArcmin(7.85, 2000.0), 13.5);
    EXPECT_EQ(FieldArcminText(7.85, 2000.0), "13.5");
    EXPECT_DOUBLE_EQ(FieldArcmin(36.0, 500.0), 247.5);
    // The text is padded to four characters, so a size below 10 starts with a space.
    EXPECT_EQ(FieldArcminText(1.0, 1000.0), " 3.4");
}

TEST(FindCenterFields, RoundingAndTheLastFieldButton)
{
    // Two decimals are kept below 20 and one from there on, so 13.456 keeps its hundredths while
    // 25.44 loses them.
    EXPECT_DOUBLE_EQ(RoundFieldSize(13.456), 13.46);
    EXPECT_DOUBLE_EQ(RoundFieldSize(19.996), 20.0);
    EXPECT_DOUBLE_EQ(RoundFieldSize(25.44), 25.4);
    EXPECT_DOUBLE_EQ(RoundFieldSize(20.0), 20.0);
    // The caption shows the rounded size without trailing zeros and a fixed tolerance of 2%.
    EXPECT_EQ(LastFieldCaption(13.456), "13.46 +- 2%");
    EXPECT_EQ(LastFieldCaption(25.44), "25.4 +- 2%");
    EXPECT_EQ(LastFieldCaption(15.0), "15 +- 2%");
    // Already set: the field's text is in the caption and the tolerance is
    // at most 2.5.
    EXPECT_FALSE(LastFieldButtonEnabled("13.46", 2.0, 13.456));
    EXPECT_FALSE(LastFieldButtonEnabled("13.46", 2.5, 13.456));
    // A matching size is not enough: with a tolerance of 4 the button still has something to
    // change. An empty field counts as a different size.
    EXPECT_TRUE(LastFieldButtonEnabled("13.46", 4.0, 13.456));
    EXPECT_TRUE(LastFieldButtonEnabled("15", 2.0, 13.456));
    EXPECT_TRUE(LastFieldButtonEnabled("", 2.0, 13.456));
}

TEST(FindCenterFields, ParametersTextNamesFlippedOnlyWhenChosen)
{
    TFindCenterValues values;
    values.FieldX = 13.46;
    values.ErrorPerc = 2.0;
    values.MaxRot = 180.0;
    values.SizeRA = 10.0;
    values.SizeDe = 3.0;
    const double ra = 130.1;
    const double dec = 19.67;
    const std::string centre = RAToTextM1(ra) + " " + DecToTextM0(dec);
    // Here the field size has one decimal, so 13.46 reads 13.5, unlike in the button's caption.
    EXPECT_EQ(ParametersText(values, ra, dec, "Flipped"), "13.5 +- 2%  180°  10x3  " + centre);
    values.FlippedMode = 1;
    // The word comes from the caller, so a translated one appears as given. Only mode 1 shows it;
    // modes 0 and 2 leave it out.
    EXPECT_EQ(ParametersText(values, ra, dec, "Gespiegelt"),
              "13.5 +- 2%  180°  10x3  Gespiegelt , " + centre);
    values.FlippedMode = 2;
    EXPECT_EQ(ParametersText(values, ra, dec, "Flipped").find("Flipped"), std::string::npos);
    values.FlippedMode = 0;
    values.FieldX = 5.0;
    values.ErrorPerc = 20.0;
    values.MaxRot = 5.0;
    EXPECT_EQ(ParametersText(values, 0.0, -5.5, "Flipped"), " 5.0 +- 20%  5°  10x3  00 00.0 -05 30");
}

TEST(FindCenterFields, Tints)
{
    EXPECT_EQ(ErrorPercTint(2.0), TFindCenterTint::None);
    EXPECT_EQ(ErrorPercTint(2.49), TFindCenterTint::None);
    // The lower bound belongs to the stronger tint: 2.5 is already yellow and 29.5 already red.
    EXPECT_EQ(ErrorPercTint(2.5), TFindCenterTint::Yellow);
    EXPECT_EQ(ErrorPercTint(29.4), TFindCenterTint::Yellow);
    EXPECT_EQ(ErrorPercTint(29.5), TFindCenterTint::Red);
    EXPECT_EQ(PixelRatioTint(1.0), TFindCenterTint::None);
    EXPECT_EQ(PixelRatioTint(1.01), TFindCenterTint::Red);
    // Both arguments count: 5 stays plain even with 20.0, 4 turns red once the second value
    // reaches 2.5, and 8 is red even at 2.0.
    EXPECT_EQ(MinStarsTint(5, 20.0), TFindCenterTint::None);
    EXPECT_EQ(MinStarsTint(4, 2.0), TFindCenterTint::None);
    EXPECT_EQ(MinStarsTint(4, 2.5), TFindCenterTint::Red);
    EXPECT_EQ(MinStarsTint(8, 2.0), TFindCenterTint::Red);
    // The flip is allowed just below 179.5, not at it.
    EXPECT_TRUE(MeridianFlipAllowed(179.4));
    EXPECT_FALSE(MeridianFlipAllowed(179.5));
    EXPECT_FALSE(MeridianFlipAllowed(180.0));
}

TEST(FindCenterOptions, LoadClampsIntoTheEditsAndSaveGivesThemBack)
{
    TPlateSolveOptions options;
    // Each number here lies outside its edit's range, so the values expected below are the limits
    // themselves: 1.0 rises to 5.0, 100 falls to 70, and 999 cores fall to the 8 passed to
    // LoadOptions.
    options.FieldX = 1.0;
    options.ErrorPercX = 100;
    options.ErrorRot = 0;
    options.PixelRatio = 9.0;
    options.FlippedMode = 7;
    options.MeridianFlip = true;
    options.CPUCores = 999;
    TFindCenterValues values;
    LoadOptions(options, values, 8);
    EXPECT_EQ(values.FieldX, 5.0);
    EXPECT_EQ(values.ErrorPerc, 70.0);
    EXPECT_EQ(values.MaxRot, 5.0);
    EXPECT_EQ(values.PixelRatio, 2.0);
    EXPECT_EQ(values.FlippedMode, 2);
    EXPECT_TRUE(values.Meridian);
    EXPECT_EQ(values.Cores, 8);
    // The core count has a floor too: a negative number becomes 1.
    options.CPUCores = -3;
    LoadOptions(options, values, 8);
    EXPECT_EQ(values.Cores, 1);

    values.FieldX = 13.46;
    values.ErrorPerc = 4.5;
    values.MaxRot = 32.5;
    values.PixelRatio = 1.05;
    values.FlippedMode = 1;
    values.Meridian = false;
    values.Cores = 3;
    TPlateSolveOptions back;
    SaveOptions(values, back);
    EXPECT_EQ(back.FieldX, 13.46);
    // Tolerance and rotation are stored as whole numbers, and a half is not rounded up: 4.5
    // becomes 4 and 32.5 becomes 32.
    EXPECT_EQ(back.ErrorPercX, 4);
    EXPECT_EQ(back.ErrorRot, 32);
    EXPECT_EQ(back.PixelRatio, 1.05);
    EXPECT_EQ(back.FlippedMode, 1);
    EXPECT_FALSE(back.MeridianFlip);
    EXPECT_EQ(back.CPUCores, 3);
    // SaveOptions leaves the search name alone, so it still equals that of fresh options.
    EXPECT_EQ(back.SearchName, TPlateSolveOptions().SearchName);
}

TEST(FindCenterOptions, ParameterFilesRoundTrip)
{
    const platform::test::TTempFolder folder;
    const std::string path = folder.Path() + "/wide.txt";
    TPlateSolveOptions options;
    options.FieldX = 123.45;
    options.PixelRatio = 1.25;
    options.ErrorPercX = 12;
    options.ErrorRot = 45;
    options.CPUCores = 3;
    options.FlippedMode = 2;
    options.MeridianFlip = true;
    options.SearchName = "NGC 7000";
    ASSERT_TRUE(SavePlateSolveFile(path, options));
    const auto lines = platform::LoadStringListUTF8(path);
    ASSERT_TRUE(lines);
    // The section header is the second line of the file; one line comes before it.
    EXPECT_EQ((*lines)[1], "[PlateSolveOptions]");
    EXPECT_EQ((*lines)[2], "FieldX=123.45");

    TPlateSolveOptions read;
    ASSERT_TRUE(ReadPlateSolveFile(path, read));
    EXPECT_EQ(read.FieldX, options.FieldX);
    EXPECT_EQ(read.PixelRatio, options.PixelRatio);
    EXPECT_EQ(read.ErrorPercX, options.ErrorPercX);
    EXPECT_EQ(read.ErrorRot, options.ErrorRot);
    EXPECT_EQ(read.CPUCores, options.CPUCores);
    EXPECT_EQ(read.FlippedMode, options.FlippedMode);
    EXPECT_EQ(read.MeridianFlip, options.MeridianFlip);
    EXPECT_EQ(read.SearchName, options.SearchName);
    // These options lie within the edits' ranges, so a pass through LoadOptions and SaveOptions
    // must not change them; 3 cores stay 3 as 16 are allowed.
    TFindCenterValues values;
    LoadOptions(read, values, 16);
    TPlateSolveOptions again;
    SaveOptions(values, again);
    EXPECT_EQ(again.FieldX, options.FieldX);
    EXPECT_EQ(again.ErrorPercX, options.ErrorPercX);
    EXPECT_EQ(again.CPUCores, options.CPUCores);
}

TEST(FindCenterOptions, AFileWith999CoresGivesTheProcessorCount)
{
    const platform::test::TTempFolder folder;
    const std::string path = folder.Path() + "/greedy.txt";
    ASSERT_TRUE(platform::SaveStringListUTF8(
        path, {"", "[PlateSolveOptions]", "CPUCores=999", "FieldX=abc", "ErrorPercX=1000000", "Unknown=1"}));
    TPlateSolveOptions read;
    ASSERT_TRUE(ReadPlateSolveFile(path, read));
    // Reading does not limit anything: 999 arrives as written, and only LoadOptions cuts it to the
    // 6 cores passed in. The unknown key does not make the read fail.
    EXPECT_EQ(read.CPUCores, 999);
    EXPECT_EQ(read.FieldX, 15.0) << "a value that does not convert is skipped";
    TFindCenterValues values;
    LoadOptions(read, values, 6);
    EXPECT_EQ(values.Cores, 6);
    EXPECT_EQ(values.ErrorPerc, 70.0);
    EXPECT_EQ(values.FieldX, 15.0);
}

TEST(FindCenterOptions, OnlyRegularSmallFilesAreRead)
{
    const platform::test::TTempFolder folder;
    TPlateSolveOptions read;
    // A marker value: it must survive every failed read below.
    read.CPUCores = 7;
    EXPECT_FALSE(ReadPlateSolveFile(folder.Path() + "/missing.txt", read));
    EXPECT_FALSE(ReadPlateSolveFile(folder.Path(), read));
    const std::string big = folder.Path() + "/big.txt";
    {
        std::ofstream out(big);
        // The file opens with a valid section and CPUCores=1, so a reader that took in even its
        // start would overwrite the 7. The filler brings it past 70 KB.
        out << "[PlateSolveOptions]\nCPUCores=1\n" << std::string(70 * 1024, '#') << "\n";
    }
    EXPECT_FALSE(ReadPlateSolveFile(big, read));
    EXPECT_EQ(read.CPUCores, 7);
    // Saving does not create missing folders; it reports failure.
    EXPECT_FALSE(SavePlateSolveFile(folder.Path() + "/no/such/folder/x.txt", read));
}

// ---- Resolving the typed centre ----

class FindCenterResolve : public test::sky_tables::TSkyTablesTest
{
protected:
    void SetUp() override
    {
        TSkyTablesTest::SetUp();
        WriteProgramFile("Catalog/OpenNGC/NGC.csv",
                         std::string(test::sky_tables::kOpenNGCHeader) +
                             test::sky_tables::OpenNGCICRows(1001) +
                             test::sky_tables::OpenNGCLine("NGC1976", "OCl", "05:35:16.48", "-05:23:22.8",
                                                           "90.00", "60.00", "", "", "4.00") +
                             // The reader leaves the file's last bytes alone.
                             test::sky_tables::OpenNGCLine("NGC7840", "G", "23:59:01.70", "+08:46:44.9"));
        // With this switch off, M 42 is expected at the position of the NGC1976 row written above.
        GlobalOptions.Atlas.OrveticaNGC = false;
        CopyShippedTable("orveticA.dat");
    }
};

TEST_F(FindCenterResolve, CoordinatesAndNames)
{
    const TCentreLookup coordinates = ResolveCentreText("12 34 56 +12 34 56");
    ASSERT_TRUE(coordinates.Found);
    // Plain coordinates give RA in hours, and the result is in degrees, hence the factor 15.
    EXPECT_NEAR(coordinates.RA, (12 + 34 / 60.0 + 56 / 3600.0) * 15.0, 1e-9);
    EXPECT_NEAR(coordinates.Dec, 12 + 34 / 60.0 + 56 / 3600.0, 1e-9);
    // Typed coordinates have no kind, so the label ends in the three spaces that would stand
    // before it.
    EXPECT_EQ(coordinates.Kind, "");
    EXPECT_EQ(CentreLabelText(coordinates), "12 34 56.0  +12 34 56   ");
    // A degree sign first: RA in degrees.
    const TCentreLookup degrees = ResolveCentreText("°188.7 +12.5");
    ASSERT_TRUE(degrees.Found);
    EXPECT_NEAR(degrees.RA, 188.7, 1e-9);

    // Typed in lower case, found as M 42.
    const TCentreLookup m42 = ResolveCentreText("  m 42 ");
    ASSERT_TRUE(m42.Found);
    EXPECT_NEAR(m42.RA, (5 + 35 / 60.0 + 16.48 / 3600.0) * 15.0, 1e-4);
    EXPECT_NEAR(m42.Dec, -(5 + 23 / 60.0 + 22.8 / 3600.0), 1e-4);

    const TCentreLookup vega = ResolveCentreText("vega");
    ASSERT_TRUE(vega.Found);
    EXPECT_EQ(vega.Kind, "Star");
    EXPECT_NEAR(vega.RA, 279.23, 0.01);

    const TCentreLookup orion = ResolveCentreText("ORI");
    ASSERT_TRUE(orion.Found);
    EXPECT_EQ(orion.Kind, "Constellation");

    const TCentreLookup alphaCen = ResolveCentreText("alpha Cen");
    ASSERT_TRUE(alphaCen.Found);
    EXPECT_EQ(alphaCen.Kind, "Star");
    EXPECT_NEAR(alphaCen.Dec, -60.8, 0.1);
    // The last seven characters are the three separating spaces and the four letters of the kind.
    EXPECT_EQ(CentreLabelText(alphaCen).substr(CentreLabelText(alphaCen).size() - 7), "   Star");
}

TEST_F(FindCenterResolve, TextsThatResolveToNothing)
{
    // Covers empty and blank text, a prefix without a number, a number without a prefix, an
    // unknown name, a Messier number beyond the catalogue's 110, and coordinates out of range.
    for (const char* text : {"", "M", "5", " x ", "NOTHING HERE", "M 999", "99 99 99 +99 00 00", "-"}) {
        const TCentreLookup found = ResolveCentreText(text);
        EXPECT_FALSE(found.Found) << text;
        // A failed lookup leaves both coordinates at zero.
        EXPECT_EQ(found.RA, 0.0) << text;
        EXPECT_EQ(found.Dec, 0.0) << text;
    }
}

TEST(FindCenterFields, ImageCentreText)
{
    EXPECT_EQ(ImageCentreText(83.8221, -5.3911), RAToTextS1(83.8221) + " " + DecToTextS0(-5.3911));
    // The text made for an image centre must be readable as typed input. No tables are set up
    // here, as coordinates need none.
    EXPECT_TRUE(ResolveCentreText(ImageCentreText(83.8221, -5.3911)).Found);
}

} // namespace ov::find_center_parameters_test
