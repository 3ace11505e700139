/*
 * Checks a file writer that collects its output in a temporary file and puts it in the target's
 * place on Commit. The calls go Open, Write, Commit; an object destroyed without Commit discards
 * its output and leaves the target alone. OpenForNamedWriter serves writers that want a file name
 * and create the file themselves. The tests compare the target's bytes and count the folder's
 * entries, so a leftover temporary file would show.
 */
#include "platform/ReplacingFile.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::platform {
namespace {

using test::ReadBytes;
using test::TTempFolder;

size_t EntriesIn(const TTempFolder& folder)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder.Path()), {}));
}

TEST(ReplacingFile, TheTargetChangesOnlyOnCommit)
{
    TTempFolder folder;
    const std::string target = folder.Write("a.txt", "old");
    chmod(target.c_str(), 0640);
    {
        TReplacingFile file(target);
        ASSERT_TRUE(file.Open());
        EXPECT_TRUE(file.Write("new "));
        EXPECT_TRUE(file.Write("text"));
        EXPECT_EQ(ReadBytes(target), "old");
        // The target and the temporary file, which is made in the same folder.
        EXPECT_EQ(EntriesIn(folder), 2u);
        EXPECT_TRUE(file.Commit(false));
    }
    EXPECT_EQ(ReadBytes(target), "new text");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The replacement is a new file, so the old one's mode has to be carried over to it.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(EntriesIn(folder), 1u);

    // Not committed: discarded, the target as it was.
    {
        TReplacingFile file(target);
        ASSERT_TRUE(file.Open());
        file.Write("lost");
    }
    EXPECT_EQ(ReadBytes(target), "new text");
    EXPECT_EQ(EntriesIn(folder), 1u);

    // A new file.
    TReplacingFile fresh(folder / "b.txt");
    ASSERT_TRUE(fresh.Open() && fresh.Write("b") && fresh.Commit(true));
    EXPECT_EQ(ReadBytes(folder / "b.txt"), "b");
}

TEST(ReplacingFile, ALinkKeepsPointingAtTheReplacedFile)
{
    TTempFolder folder;
    const std::string real = folder.Write("real.txt", "old");
    const std::string link = folder / "link.txt";
    std::filesystem::create_symlink(real, link);
    TReplacingFile file(link);
    ASSERT_TRUE(file.Open() && file.Write("new") && file.Commit(false));
    // The file behind the link is replaced; renaming over the link's own name would have turned it
    // into a plain file.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "new");
}

TEST(ReplacingFile, ALinkOfAnotherUserIsNotWrittenThrough)
{
    if (geteuid() != 0) GTEST_SKIP() << "making a link of another user needs root";
    TTempFolder folder;
    const std::string real = folder.Write("real.txt", "kept");
    const std::string link = folder / "planted.txt";
    std::filesystem::create_symlink(real, link);
    // lchown changes the link itself, so real.txt keeps its owner and only the link can cause the
    // refusal.
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    for (const bool named : {false, true}) {
        TReplacingFile file(link);
        EXPECT_FALSE(named ? file.OpenForNamedWriter() : file.Open()) << named;
        EXPECT_FALSE(file.Write("new")) << named;
        EXPECT_FALSE(file.Commit(false)) << named;
    }
    EXPECT_EQ(ReadBytes(real), "kept");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(EntriesIn(folder), 2u);
}

TEST(ReplacingFile, TargetsThatCannotBeWritten)
{
    TTempFolder folder;
    std::filesystem::create_directory(folder / "dir");
    // A folder, the same with a trailing slash, a file in a missing folder, and no name. After the
    // failed Open, Write and Commit must fail too.
    for (const std::string& target : {folder / "dir", folder / "dir/", folder / "missing/x", std::string()}) {
        TReplacingFile file(target);
        EXPECT_FALSE(file.Open()) << target;
        EXPECT_FALSE(file.Write("x")) << target;
        EXPECT_FALSE(file.Commit(false)) << target;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder / "dir"));
}

TEST(ReplacingFile, AWriterThatCreatesTheFileItself)
{
    TTempFolder folder;
    const std::string target = folder.Write("lib.dat", "old");
    {
        TReplacingFile file(target);
        ASSERT_TRUE(file.OpenForNamedWriter());
        // A name is handed out but no file is made yet, for libraries that insist on creating it.
        EXPECT_FALSE(std::filesystem::exists(file.TemporaryName()));
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // file before Commit.
        std::ofstream(file.TemporaryName()) << "made by a library";
        EXPECT_EQ(ReadBytes(target), "old");
        EXPECT_TRUE(file.Commit(false));
    }
    EXPECT_EQ(ReadBytes(target), "made by a library");
    EXPECT_EQ(EntriesIn(folder), 1u);

    // The writer failed and made nothing, or left half a file.
    for (const bool leaveFile : {false, true}) {
        TReplacingFile file(target);
        ASSERT_TRUE(file.OpenForNamedWriter());
        if (leaveFile) {
            std::ofstream(file.TemporaryName()) << "half";
        } else {
            // With no file made there is nothing to put in place, so Commit fails. The
            // half-written file of the other round is never committed and goes with the object.
            EXPECT_FALSE(file.Commit(false));
        }
    }
    EXPECT_EQ(ReadBytes(target), "made by a library");
    EXPECT_EQ(EntriesIn(folder), 1u);
}

} // namespace
} // namespace ov::platform
