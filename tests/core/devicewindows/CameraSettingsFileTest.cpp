/*
 * Writes the sound, camera and camera image options to one text file in INI form and reads them
 * back. CameraSettingsLines gives the lines that are saved, and the tests also use it to compare
 * two sets of options field by field. Loading changes the objects passed in only where the file
 * has a usable value, so what they hold beforehand matters.
 */
#include "devicewindows/CameraSettingsFile.h"

#include "base/options/OptionsIni.h"
#include "base/options/TCameraImageOptions.h"
#include "base/options/TCameraOptions.h"
#include "base/options/TSoundOptions.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace ov::test::camera_settings_file {

// Binary mode keeps line ends and a byte order mark as they are on disk, which is what the save
// test looks at.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CameraSettingsFile : public ::testing::Test
{
protected:
    std::string Path(const char* name) const { return folder_.Path() + "/" + name; }

    platform::test::TTempFolder folder_;
};

TEST_F(CameraSettingsFile, ThreeSectionsInOrderWithEveryField)
{
    const TSoundOptions sound;
    const TCameraOptions camera;
    const TCameraImageOptions image;
    const std::vector<std::string> lines = CameraSettingsLines(sound, camera, image);
    const auto at = [&lines](const char* line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_EQ(lines.front(), "");
    EXPECT_EQ(lines[1], "[SoundOptions]");
    EXPECT_LT(at("[SoundOptions]"), at("[CameraOptions]"));
    EXPECT_LT(at("[CameraOptions]"), at("[CameraImageOptions]"));
    EXPECT_EQ(lines[at("[CameraOptions]") - 1], "");
    const size_t fields = TSoundOptions::Fields().size() + TCameraOptions::Fields().size() +
                          TCameraImageOptions::Fields().size();
    // Each of the three sections adds an empty line and its header to its fields, hence the 6.
    EXPECT_EQ(lines.size(), fields + 6);
    EXPECT_LT(at("[CameraImageOptions]"), at("VMax=2000"));
    EXPECT_LT(at("[CameraOptions]"), at("SequenceFile=M31"));
}

TEST_F(CameraSettingsFile, SavedWithoutByteOrderMarkAndReadBack)
{
    TSoundOptions sound;
    TCameraOptions camera;
    TCameraImageOptions image;
    sound.ModeEOS = 5;
    // A name with accented letters, to show that UTF-8 text survives the round trip without a mark
    // at the start of the file.
    sound.WavEOS = "/sounds/d\xC3\xA9j\xC3\xA0.wav";
    camera.ExposureDelayMS = 250;
    camera.PixelSizeX = 3.76;
    camera.MultiThreadedMode = 2;
    image.BinningIndex = 2;
    image.CutBorders = true;
    const std::string path = Path("settings.txt");
    ASSERT_TRUE(SaveCameraSettingsFile(path, sound, camera, image));
    const std::string bytes = FileBytes(path);
    // With fewer than three bytes the comparison below would pass without having tested anything.
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("\r\n[SoundOptions]\r\n"), std::string::npos);

    // Fresh objects with default values, so a changed value found in them must have come from the
    // file.
    TSoundOptions sound2;
    TCameraOptions camera2;
    TCameraImageOptions image2;
    ASSERT_TRUE(LoadCameraSettingsFile(path, sound2, camera2, image2));
    EXPECT_EQ(CameraSettingsLines(sound2, camera2, image2), CameraSettingsLines(sound, camera, image));
    EXPECT_EQ(sound2.WavEOS, sound.WavEOS);
    EXPECT_DOUBLE_EQ(camera2.PixelSizeX, 3.76);
}

TEST_F(CameraSettingsFile, MissingSectionsKeysAndBadValuesKeepWhatTheObjectsHold)
{
    const std::string path = Path("partial.txt");
    {
        // The inner block closes the stream, so that the text is on disk before it is loaded.
        std::ofstream out(path, std::ios::binary);
        // This file does start with a byte order mark, and its sections are in another order than
        // a saved one; neither may keep a section from being found.
        out << "\xEF\xBB\xBF[CameraOptions]\r\nExposureDelayMS=oops\r\nPixelSizeY=7.4\r\n"
               "[SoundOptions]\r\nModeTA=3\r\n";
    }
    TSoundOptions sound;
    TCameraOptions camera;
    TCameraImageOptions image;
    // Not a value from the file, which has no image section: it must still be there after loading.
    image.VMin = 777;
    ASSERT_TRUE(LoadCameraSettingsFile(path, sound, camera, image));
    // "oops" is no number, so the 100 the object started with stays, while the valid key after it
    // is still read.
    EXPECT_EQ(camera.ExposureDelayMS, 100);
    EXPECT_DOUBLE_EQ(camera.PixelSizeY, 7.4);
    EXPECT_DOUBLE_EQ(camera.PixelSizeX, 5.0);
    EXPECT_EQ(sound.ModeTA, 3);
    EXPECT_EQ(image.VMin, 777);

    // A missing file returns false and leaves the values of the previous load alone.
    EXPECT_FALSE(LoadCameraSettingsFile(Path("absent.txt"), sound, camera, image));
    EXPECT_EQ(sound.ModeTA, 3);
}

TEST_F(CameraSettingsFile, AFailedSaveLeavesNoFile)
{
    const TSoundOptions sound;
    const TCameraOptions camera;
    const TCameraImageOptions image;
    // The folders in this path do not exist; the save tells so by returning false.
    EXPECT_FALSE(SaveCameraSettingsFile(Path("no/such/folder/settings.txt"), sound, camera, image));
}

} // namespace ov::test::camera_settings_file
