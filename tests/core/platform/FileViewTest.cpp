#include "platform/FileView.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace ov::platform {
namespace {

using test::TTempFolder;

// Bytes that differ from page to page, so a view that starts on the wrong
// page shows it.
std::string PageBytes(int64_t n)
{
    std::string bytes(static_cast<size_t>(n), '\0');
    for (int64_t i = 0; i < n; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    return bytes;
}

TEST(FileView, ShowsTheRangeFromAnyOffset)
{
    TTempFolder folder;
    const std::string bytes = PageBytes(3 * 4096 + 123);
    const std::string path = folder.Write("pages.raw", bytes);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct TCase
    {
        int64_t Offset;
        int64_t Bytes;
    };
    // From the start, inside the first page, across pages, the very end.
    for (const TCase& c : {TCase{0, 10}, TCase{5, 100}, TCase{4095, 4098}, TCase{4096, 2 * 4096 + 123},
                           TCase{static_cast<int64_t>(bytes.size()) - 1, 1}}) {
        const TFileView view(fd, c.Offset, c.Bytes);
        ASSERT_NE(view.Data(), nullptr) << c.Offset;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.Data()), static_cast<size_t>(c.Bytes)),
                  bytes.substr(static_cast<size_t>(c.Offset), static_cast<size_t>(c.Bytes)))
            << c.Offset;
    }
    close(fd);
}

TEST(FileView, RefusesWhatItCannotShowWhole)
{
    TTempFolder folder;
    const std::string path = folder.Write("short.raw", PageBytes(5000));
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Past the end by one byte, wholly past it, empty, negative.
    EXPECT_EQ(TFileView(fd, 1, 5000).Data(), nullptr);
    EXPECT_EQ(TFileView(fd, 6000, 10).Data(), nullptr);
    EXPECT_EQ(TFileView(fd, 0, 0).Data(), nullptr);
    EXPECT_EQ(TFileView(fd, -1, 10).Data(), nullptr);
    EXPECT_EQ(TFileView(fd, 10, -1).Data(), nullptr);
    close(fd);
    // Not an open file, and a pipe.
    EXPECT_EQ(TFileView(-1, 0, 10).Data(), nullptr);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "0123456789", 10), 10);
    EXPECT_EQ(TFileView(ends[0], 0, 10).Data(), nullptr);
    close(ends[0]);
    close(ends[1]);
}

} // namespace
} // namespace ov::platform
