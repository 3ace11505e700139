#include "ui/FolderEntries.h"
#include "base/Colors.h"
#include "ui/FileControlRules.h"
#include "vcl/SystemColors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ov;

namespace folder_entries_test {

class FolderEntries : public ::testing::Test
{
protected:
    FolderEntries()
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("ov_folder_entries_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    ~FolderEntries() override
    {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

    void Touch(const std::string& name) const { std::ofstream(folder_ / name) << "x"; }
    std::vector<std::string> Texts(const std::string& mask, TFileType fileType) const
    {
        std::vector<std::string> texts;
        for (const TFolderEntry& entry : ReadFolderEntries(folder_.string(), mask, fileType))
            texts.push_back(entry.Text);
        return texts;
    }

    std::filesystem::path folder_;
};

TEST_F(FolderEntries, CompressedFitsFilesAreListedOnce)
{
    for (const char* name :
         {"m31.fits.fz", "M42.FITS.FZ", "long_compressed.fz", "m31.fz", "ngc7000.fit", "notes.txt"})
        Touch(name);
    std::filesystem::create_directory(folder_ / "sub.fits");
    EXPECT_EQ(Texts("*.fit*;*.fts;*.fz", ftNormal),
              (std::vector<std::string>{"long_compressed.fz", "m31.fits.fz", "m31.fz", "M42.FITS.FZ",
                                        "ngc7000.fit"}));
    // The rule looks at the last ten characters and belongs to the "*.fz"
    // part alone.
    Touch("a_very_long_name.fits.fz.bak.fz");
    EXPECT_EQ(Texts("*.fz", ftNormal),
              (std::vector<std::string>{"a_very_long_name.fits.fz.bak.fz", "long_compressed.fz", "m31.fz"}));
}

TEST_F(FolderEntries, FileTypeChoosesFoldersAndHiddenEntries)
{
    Touch("b.fit");
    Touch(".hidden.fit");
    std::filesystem::create_directory(folder_ / "Sub");
    std::filesystem::create_directory(folder_ / ".git");
    EXPECT_EQ(Texts("*.*", ftNormal), (std::vector<std::string>{"b.fit"}));
    EXPECT_EQ(Texts("*.*", ftNormal | ftDirectory), (std::vector<std::string>{"[..]", "[Sub]", "b.fit"}));
    EXPECT_EQ(Texts("*.*", ftNormal | ftHidden), (std::vector<std::string>{".hidden.fit", "b.fit"}));
    EXPECT_EQ(Texts("*.*", ftNormal | ftHidden | ftDirectory),
              (std::vector<std::string>{".hidden.fit", "[..]", "[.git]", "[Sub]", "b.fit"}));
    // Without ftNormal only entries with an asked attribute come.
    EXPECT_EQ(Texts("*.*", ftDirectory), (std::vector<std::string>{"[..]", "[Sub]"}));
    EXPECT_EQ(Texts("*.*", ftArchive), (std::vector<std::string>{"b.fit"}));
    // A folder that cannot be read lists nothing.
    EXPECT_TRUE(ReadFolderEntries((folder_ / "missing").string(), "*.*", ftNormal).empty());
    EXPECT_TRUE(ReadFolderEntries("/", "*.*", ftDirectory).size() > 0);
    for (const TFolderEntry& entry : ReadFolderEntries("/", "*", ftDirectory))
        EXPECT_NE(entry.Text, "[..]");
}

TEST_F(FolderEntries, ReadOnlyFilesAreTold)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root may write every file";
    Touch("ro.fit");
    Touch("rw.fit");
    std::filesystem::permissions(folder_ / "ro.fit", std::filesystem::perms::owner_read);
    EXPECT_EQ(Texts("*.fit", ftReadOnly), (std::vector<std::string>{"ro.fit"}));
}

TEST(FileControlRules, IndentsFollowThePathDepth)
{
    const std::vector<std::string> items = FolderPathItems("/a/b");
    EXPECT_EQ(items, (std::vector<std::string>{"/", "a", "b"}));
    EXPECT_EQ(DirListIndent(true, 0, "/a/b"), 2);
    EXPECT_EQ(DirListIndent(true, 1, "/a/b"), 6);
    EXPECT_EQ(DirListIndent(true, 2, "/a/b"), 10);
    EXPECT_EQ(DirListIndent(false, 3, "/a/b"), 14);
    EXPECT_EQ(FolderOfPathItem(items, 0), "/");
    EXPECT_EQ(FolderOfPathItem(items, 1), "/a");
    EXPECT_EQ(FolderOfPathItem(items, 2), "/a/b");
    EXPECT_EQ(FolderPathItems("/"), std::vector<std::string>{"/"});
    EXPECT_EQ(FolderPathItems("/x//y/"), (std::vector<std::string>{"/", "x", "y"}));
    EXPECT_EQ(CountBackslashes("/a/b"), 2);
}

TEST(FileControlRules, HighlightsDarkenLightWindowsAndLightenDarkOnes)
{
    vcl::ResetSystemColors();
    const TColor window = vcl::SysColor(vcl::clWindow);
    EXPECT_EQ(FileCtlHighlightColor(false, false), ColorSub(window, 0x041216));
    EXPECT_EQ(FileCtlHighlightColor(false, true), ColorSub(window, 0x040810));
    EXPECT_EQ(FileCtlHighlightColor(true, false), ColorSub(ColorSub(window, 0x041216), 0x040808));
    vcl::SetSystemColor(vcl::COLOR_WINDOW, 0x202020);
    EXPECT_EQ(FileCtlHighlightColor(false, false), ColorAdd(0x202020, 0x602008));
    EXPECT_EQ(FileCtlHighlightColor(true, true), ColorAdd(ColorAdd(0x202020, 0x581808), 0x141408));
    // Green 0x60 is dark for these controls.
    vcl::SetSystemColor(vcl::COLOR_WINDOW, 0x606060);
    EXPECT_EQ(FileCtlHighlightColor(false, true), ColorAdd(0x606060, 0x581808));
    vcl::ResetSystemColors();
}

TEST(FileControlRules, VolumesAreUserDrivesOfTheirKind)
{
    EXPECT_TRUE(IsUserVolume("/", "ext4"));
    EXPECT_TRUE(IsUserVolume("/home", "ext4"));
    EXPECT_TRUE(IsUserVolume("/media/me/CARD", "vfat"));
    EXPECT_TRUE(IsUserVolume("/run/media/me/DVD", "iso9660"));
    EXPECT_FALSE(IsUserVolume("/proc", "proc"));
    EXPECT_FALSE(IsUserVolume("/run/user/1000", "tmpfs"));
    EXPECT_FALSE(IsUserVolume("/boot/efi", "vfat"));
    EXPECT_FALSE(IsUserVolume("/snap/core/1", "squashfs"));
    EXPECT_EQ(DriveKindOf("/", "ext4"), TDriveKind::Fixed);
    EXPECT_EQ(DriveKindOf("/media/me/CARD", "vfat"), TDriveKind::Removable);
    EXPECT_EQ(DriveKindOf("/media/me/DVD", "iso9660"), TDriveKind::Optical);
    EXPECT_EQ(DriveKindOf("/mnt/nas", "nfs4"), TDriveKind::Network);
    EXPECT_EQ(DriveKindOf("/mediaserver", "ext4"), TDriveKind::Fixed);
}

} // namespace folder_entries_test
