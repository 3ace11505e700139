/*
 * Checks deleting to the trash and copying or moving files with the questions a user would be
 * asked. The fixture points XDG_DATA_HOME into a temporary folder, so the home trash is a private
 * one, and installs a recording UI that takes its replies from Answers and keeps the boxes shown
 * in Boxes. Tests queue the replies before the call, in the order of the questions. Parts that
 * need a second file system use /dev/shm and are skipped without one.
 */
#include "platform/ShellFileOperations.h"

#include "core/platform/TempFolder.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

namespace ov::platform::test::shell_operations {

class ShellOperations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldDataHome_ = old;
        setenv("XDG_DATA_HOME", (data_ / "share").c_str(), 1);
        vcl::SetUiServices(&ui_);
    }
    void TearDown() override
    {
        vcl::SetUiServices(nullptr);
        // A variable that was set but empty ends up unset.
        if (oldDataHome_.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
    }

    std::string Trash() const { return data_ / "share/Trash"; }

    TTempFolder data_;
    TTempFolder files_;
    vcl::TRecordingUiServices ui_;
    std::string oldDataHome_;
};

bool Exists(const std::string& path)
{
    // lstat looks at the name itself, so a link counts even if its target is gone.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

int64_t ModifiedSeconds(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtim.tv_sec) : -1;
}

void SetModifiedSeconds(const std::string& path, int64_t seconds)
{
    // The first entry is the access time, left as it is; the second is the modification time.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A folder on another file system than the temporary folder, when there is
// one (the shared-memory tmpfs).
bool OtherFileSystem(const std::string& a, const std::string& b)
{
    // Also false when either path is missing, so the callers skip instead of failing.
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev != sb.st_dev;
}

TEST_F(ShellOperations, DeleteMovesFilesToTheHomeTrashWithRecords)
{
    const std::string a = files_.Write("m 31.fit", "a");
    const std::string b = files_.Write("b.fit", "b");
    ui_.Answers.push_back(vcl::IDYES);
    ASSERT_TRUE(ShellDeleteFiles({a, b}, true));
    EXPECT_EQ(ui_.Boxes.size(), 1u);
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadBytes(Trash() + "/files/m 31.fit"), "a");
    const std::string record = ReadBytes(Trash() + "/info/m 31.fit.trashinfo");
    EXPECT_EQ(record.rfind("[Trash Info]\nPath=", 0), 0u) << record;
    // The path is percent-encoded in the record: the space in "m 31.fit" becomes %20.
    EXPECT_NE(record.find("Path=" + files_.Path() + "/m%2031.fit\n"), std::string::npos) << record;
    EXPECT_NE(record.find("\nDeletionDate=20"), std::string::npos);
    // A second file of the same name takes another name in the trash.
    files_.Write("b.fit", "b2");
    ASSERT_TRUE(ShellDeleteFiles({b}, false));
    // The first b.fit is still in the trash, so this one gets ".2" added, in its record's name
    // too.
    EXPECT_EQ(ReadBytes(Trash() + "/files/b.fit.2"), "b2");
    EXPECT_TRUE(Exists(Trash() + "/info/b.fit.2.trashinfo"));
}

TEST_F(ShellOperations, DeleteAnsweredNoOrUnreachableDeletesNothing)
{
    const std::string a = files_.Write("a.fit", "a");
    ui_.Answers.push_back(vcl::IDNO);
    EXPECT_FALSE(ShellDeleteFiles({a}, true));
    EXPECT_TRUE(Exists(a));
    EXPECT_FALSE(ShellDeleteFiles({files_ / "gone.fit"}, false));
    // One box is the question answered No; the other reports the missing file, although that call
    // was told not to ask.
    ASSERT_EQ(ui_.Boxes.size(), 2u);
    EXPECT_EQ(ui_.Boxes[1].Caption, "ERROR");
}

TEST_F(ShellOperations, DeleteOnAnotherVolumeUsesItsOwnTrash)
{
    if (!OtherFileSystem("/dev/shm", data_.Path())) GTEST_SKIP() << "no second file system";
    std::string pattern = "/dev/shm/ovtrashXXXXXX";
    // mkdtemp writes the final name into pattern itself, so pattern is the folder's path from here
    // on.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string file = pattern + "/far.fit";
    std::ofstream(file) << "far";
    const std::string trash = TrashFolderFor(file);
    EXPECT_EQ(trash, "/dev/shm/.Trash-" + std::to_string(getuid()));
    ASSERT_TRUE(ShellDeleteFiles({file}, false));
    EXPECT_FALSE(Exists(file));
    const std::string record = ReadBytes(trash + "/info/far.fit.trashinfo");
    // Records of a volume's trash name the file relative to the volume.
    EXPECT_NE(record.find("Path=" + pattern.substr(9) + "/far.fit\n"), std::string::npos) << record;
    std::filesystem::remove(trash + "/files/far.fit");
    std::filesystem::remove(trash + "/info/far.fit.trashinfo");
    std::error_code ec; // the trash itself goes only when no one else uses it
    // The subfolders go first because remove takes a folder only when it is empty; a trash still
    // in use stays, with the error left in ec.
    for (const char* sub : {"/files", "/info", ""})
        std::filesystem::remove(trash + sub, ec);
    std::filesystem::remove_all(pattern);
}

TEST_F(ShellOperations, CopyAsksBeforeReplacingAndStopsAtCancel)
{
    TTempFolder target;
    const std::string a = files_.Write("a.fit", "new a");
    const std::string b = files_.Write("b.fit", "new b");
    const std::string c = files_.Write("c.fit", "new c");
    SetModifiedSeconds(a, 1500000000);
    target.Write("a.fit", "old a");
    target.Write("b.fit", "old b");
    target.Write("c.fit", "old c");
    // One reply per file that already exists: No keeps the old a.fit and goes on, Yes replaces
    // b.fit, Cancel stops before c.fit and makes the call return false.
    ui_.Answers = {vcl::IDNO, vcl::IDYES, vcl::IDCANCEL};
    EXPECT_FALSE(ShellCopyOrMoveFiles(false, {a, b, c}, target.Path(), true));
    EXPECT_EQ(ReadBytes(target / "a.fit"), "old a");
    EXPECT_EQ(ReadBytes(target / "b.fit"), "new b");
    EXPECT_EQ(ReadBytes(target / "c.fit"), "old c");
    EXPECT_EQ(ui_.Boxes.size(), 3u);
    // Without questions every file is replaced, keeping its time.
    EXPECT_TRUE(ShellCopyOrMoveFiles(false, {a, c}, target.Path(), false));
    EXPECT_EQ(ReadBytes(target / "a.fit"), "new a");
    EXPECT_EQ(ModifiedSeconds(target / "a.fit"), 1500000000);
    EXPECT_TRUE(Exists(a));
    // Nothing to copy copies nothing and asks nothing.
    EXPECT_TRUE(ShellCopyOrMoveFiles(false, {}, target.Path(), true));
    EXPECT_EQ(ui_.Boxes.size(), 3u);
    // A missing target folder is an error and is not created.
    EXPECT_FALSE(ShellCopyOrMoveFiles(false, {a}, target / "missing", true));
}

TEST_F(ShellOperations, MoveBetweenFileSystemsKeepsTheTime)
{
    const std::string a = files_.Write("a.fit", "moving");
    SetModifiedSeconds(a, 1400000000);
    TTempFolder same;
    const std::string b = files_.Write("b.fit", "b");
    // The files of this first move should need no second file system, so it runs before the check
    // that may skip the rest.
    ASSERT_TRUE(ShellCopyOrMoveFiles(true, {b}, same.Path(), true));
    EXPECT_FALSE(Exists(b));
    EXPECT_EQ(ReadBytes(same / "b.fit"), "b");
    if (!OtherFileSystem("/dev/shm", files_.Path())) GTEST_SKIP() << "no second file system";
    std::string pattern = "/dev/shm/ovmoveXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // A rename cannot cross file systems, so the data is copied and the source removed; the copy
    // would carry the current time unless the old one were set on it.
    EXPECT_TRUE(ShellCopyOrMoveFiles(true, {a}, pattern, true));
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadBytes(pattern + "/a.fit"), "moving");
    EXPECT_EQ(ModifiedSeconds(pattern + "/a.fit"), 1400000000);
    std::filesystem::remove_all(pattern);
}

} // namespace ov::platform::test::shell_operations
