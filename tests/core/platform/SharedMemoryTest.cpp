/*
 * Checks named shared memory blocks: the object that creates a block removes its name on Close,
 * while one that opened an existing block leaves the name alone. Some blocks are made or inspected
 * with shm_open directly, to see or set the mode.
 */
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace ov::platform::shared_memory_test {

std::string UniqueName(const char* what)
{
    // The process id keeps test programs running side by side from taking each other's names.
    return "orvetica-shmtest-" + std::to_string(getpid()) + "-" + what;
}

TEST(SharedMemoryBlock, CreatesPrivateBlocksOnlyWhenTheNameIsFree)
{
    const std::string name = UniqueName("create");
    TSharedMemoryBlock block;
    ASSERT_TRUE(block.Create(name, 4096));
    EXPECT_TRUE(block.Created());
    EXPECT_EQ(block.Data()[100], 0);
    struct stat st;
    const int fd = shm_open(("/" + name).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TSharedMemoryBlock second;
    EXPECT_FALSE(second.Create(name, 4096)); // taken
    block.Data()[7] = 42;
    // The block has 4096 bytes. Asking for 4095 fails with false as the last argument and succeeds
    // with true, which accepts a larger block.
    EXPECT_FALSE(second.OpenExisting(name, 4095, false)); // not that size
    ASSERT_TRUE(second.OpenExisting(name, 4095, true));
    EXPECT_EQ(second.Data()[7], 42);
    EXPECT_FALSE(second.Created());
    second.Close();

    block.Close(); // the maker removes the name
    EXPECT_FALSE(second.OpenExisting(name, 4096, false));
}

TEST(SharedMemoryBlock, RefusesNamesWithFoldersAndBlocksOpenToOthers)
{
    TSharedMemoryBlock block;
    for (const char* bad : {"", "a/b", ".", ".."})
        EXPECT_FALSE(block.Create(bad, 64)) << bad;
    EXPECT_FALSE(block.Create(UniqueName("empty"), 0));

    const std::string name = UniqueName("open");
    const int fd = shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 64), 0);
    // 0604 lets other users read the block, which is enough for a refusal.
    ASSERT_EQ(fchmod(fd, 0604), 0);
    EXPECT_FALSE(block.OpenExisting(name, 64, false));
    ASSERT_EQ(fchmod(fd, 0600), 0);
    EXPECT_TRUE(block.OpenExisting(name, 64, false));
    close(fd);
    block.Close();
    // This block was made by shm_open, so Close did not remove its name.
    TSharedMemoryBlock::RemoveName(name);
}

} // namespace ov::platform::shared_memory_test
