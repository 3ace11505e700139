/*
 * Checks queries about file size, file existence, free disk space and opening for reading against
 * real files, folders and pipes. Each test builds a temporary folder of its own and compares the
 * answers with values it knows or with what the standard library reports. Failure is told by the
 * return value: -1 for a size or a descriptor, 0.0 for free space.
 */
#include "platform/FileServices.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::platform {
namespace {

using test::TTempFolder;

TEST(FileServices, FileSizeByName)
{
    TTempFolder folder;
    const std::string big = folder / "big.fit";
    // A sparse file: the size is recorded, no disk space is used.
    const int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Above 2^32, so a size cut to 32 bits would come back as 705032704.
    ASSERT_EQ(ftruncate(fd, 5000000000LL), 0);
    close(fd);

    EXPECT_EQ(FileSizeByName(big), 5000000000LL);
    EXPECT_EQ(FileSizeByName(folder.Write("empty.txt")), 0);
    EXPECT_EQ(FileSizeByName(folder.Write("three.txt", "abc")), 3);
    EXPECT_EQ(FileSizeByName(folder / "missing.fit"), -1);
    EXPECT_EQ(FileSizeByName(""), -1);
    EXPECT_EQ(FileSizeByName(folder.Path()), 0); // a folder has no size
}

TEST(FileServices, FileExistsForFilesButNotForFolders)
{
    TTempFolder folder;
    EXPECT_TRUE(FileExists(folder.Write("empty.fit")));
    EXPECT_TRUE(FileExists(folder.Write("m31.fit", "SIMPLE")));
    EXPECT_FALSE(FileExists(folder / "missing.fit"));
    EXPECT_FALSE(FileExists(folder.Path()));
    EXPECT_FALSE(FileExists(folder.Path() + "/"));
    EXPECT_FALSE(FileExists(""));
    const std::string pipe = folder / "pipe.fits";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A pipe counts as an existing file here, yet OpenRegularFileForReading below refuses one: the
    // two calls draw the line differently.
    EXPECT_TRUE(FileExists(pipe));
}

TEST(FileServices, DiskFreeGBCountsWhatTheUserMayUse)
{
    TTempFolder folder;
    const std::filesystem::space_info space = std::filesystem::space(folder.Path());
    // A GB is 1.05e9 bytes here, so 105e9 available bytes give 100.0. The figure is what an
    // ordinary user may take, which can be less than what is free.
    const double expected = static_cast<double>(space.available) / 1.05e9;
    // Other processes write meanwhile: within 50 MB.
    EXPECT_NEAR(DiskFreeGB(folder.Path()), expected, 0.05);
    EXPECT_NEAR(DiskFreeGB(folder.Path() + "/"), expected, 0.05);
    EXPECT_NEAR(DiskFreeGB(folder.Write("file.txt", "x")), expected, 0.05);
}

TEST(FileServices, DiskFreeGBOfAMissingPathIsZero)
{
    TTempFolder folder;
    EXPECT_EQ(DiskFreeGB(folder / "no/such/drive/"), 0.0);
    EXPECT_EQ(DiskFreeGB(""), 0.0);
}

TEST(FileServices, OnlyRegularFilesAreOpenedForReading)
{
    TTempFolder folder;
    const int fd = OpenRegularFileForReading(folder.Write("frame.fits", "SIMPLE"));
    ASSERT_GE(fd, 0);
    char bytes[6];
    EXPECT_EQ(read(fd, bytes, sizeof bytes), 6);
    close(fd);

    // A pipe without a writer would block a plain open for ever.
    const std::string pipe = folder / "pipe.fits";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(OpenRegularFileForReading(pipe), -1);
    EXPECT_EQ(OpenRegularFileForReading(folder.Path()), -1);
    EXPECT_EQ(OpenRegularFileForReading(folder / "missing.fits"), -1);
}

} // namespace
} // namespace ov::platform
