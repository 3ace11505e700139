/*
 * Tests saving a site record to a text file, reading one back into an existing record, and copying
 * its noise figures to the star options. Reading overlays the record it is given: keys that are
 * found and valid replace fields, and the rest stay as they were. Most tests therefore preset a
 * field, or rely on a default, and check that it survives. Saving reports failure by its result,
 * while reading throws.
 */
#include "app/dialogs/ObservatoryFiles.h"
#include "base/options/TObservatoryOptions.h"
#include "base/options/TStarOptions.h"
#include "vcl/EOrvetica.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ov {
namespace {

using platform::test::ReadBytes;
using platform::test::TTempFolder;

TEST(ObservatoryFilesTest, RoundTripWithoutTheReportTemplates)
{
    TTempFolder folder;
    TObservatoryOptions site;
    site.Origin = "Siding Spring";
    site.Observer = "A. Observer";
    site.Lon = 149.06119;
    site.Lat = -31.27333;
    site.CCDScaleX = 1.2;
    site.SNGain = 0.8;
    site.SNReadout = 9.5;
    site.SNDarkCurrent = 0.25;
    site.UseCoordinatesParallax = true;
    site.MPCReport = "COD Q62";
    const std::string file = folder / "site.txt";
    ASSERT_TRUE(SaveObservatoryFile(file, site));

    // The raw bytes are needed here, because the check covers the CRLF line ends as well as the
    // keys.
    const std::string text = ReadBytes(file);
    EXPECT_NE(text.find("[ObservatoryOptions]\r\n"), std::string::npos);
    EXPECT_EQ(text.find("MPCReport"), std::string::npos);
    EXPECT_NE(text.find("Origin=Siding Spring\r\n"), std::string::npos);

    TObservatoryOptions read;
    // Preset marks: if reading touched the report fields at all, these texts would be lost.
    read.MPCReport = "mine";
    read.MPCReportAdes = "mine too";
    ReadObservatoryFile(file, read);
    EXPECT_EQ(read.Origin, "Siding Spring");
    EXPECT_EQ(read.Observer, "A. Observer");
    EXPECT_DOUBLE_EQ(read.Lon, 149.06119);
    EXPECT_DOUBLE_EQ(read.Lat, -31.27333);
    EXPECT_DOUBLE_EQ(read.CCDScaleX, 1.2);
    EXPECT_DOUBLE_EQ(read.SNReadout, 9.5);
    EXPECT_TRUE(read.UseCoordinatesParallax);
    // A site file never replaces the user's report headers.
    EXPECT_EQ(read.MPCReport, "mine");
    EXPECT_EQ(read.MPCReportAdes, "mine too");
}

TEST(ObservatoryFilesTest, UnknownKeysAndBadValuesAreSkipped)
{
    TTempFolder folder;
    // Lon is no number, so it keeps its default of -10, yet Lat on the next line is still read.
    // Origin stands under another section and must not be taken.
    const std::string file = folder.Write(
        "odd.txt", "[ObservatoryOptions]\nLon=abc\nLat=12.5\nColour=blue\nObserver=Me\n[Other]\nOrigin=No\n");
    TObservatoryOptions read;
    ReadObservatoryFile(file, read);
    EXPECT_DOUBLE_EQ(read.Lon, -10.0);
    EXPECT_DOUBLE_EQ(read.Lat, 12.5);
    EXPECT_EQ(read.Observer, "Me");
    EXPECT_EQ(read.Origin, "");
}

TEST(ObservatoryFilesTest, UnreadableFileRaisesAndLeavesTheRecord)
{
    TTempFolder folder;
    TObservatoryOptions read;
    read.Origin = "Kept";
    // The second path is the folder itself, which exists but cannot be read as a file.
    for (const std::string& path : {folder / "missing.txt", folder.Path()}) {
        EXPECT_THROW(ReadObservatoryFile(path, read), EOrvetica) << path;
        EXPECT_EQ(read.Origin, "Kept");
        EXPECT_DOUBLE_EQ(read.Lon, -10.0);
    }
}

TEST(ObservatoryFilesTest, SaveIntoAMissingFolderFailsWithoutAFile)
{
    TTempFolder folder;
    const std::string file = folder / "no/such/site.txt";
    EXPECT_FALSE(SaveObservatoryFile(file, TObservatoryOptions()));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ObservatoryFilesTest, SignalNoiseGoesToTheStarOptions)
{
    TObservatoryOptions site;
    site.SNGain = 1.5;
    site.SNReadout = 7.0;
    site.SNDarkCurrent = 0.5;
    TStarOptions stars;
    // The three values differ, so a swapped pair of fields would show.
    CopySignalNoiseToStars(site, stars);
    EXPECT_DOUBLE_EQ(stars.SNGain, 1.5);
    EXPECT_DOUBLE_EQ(stars.SNReadout, 7.0);
    EXPECT_DOUBLE_EQ(stars.SNDarkCurrent, 0.5);
}

} // namespace
} // namespace ov
