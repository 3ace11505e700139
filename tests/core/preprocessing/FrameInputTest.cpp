/*
 * Covers how frames reach preprocessing: the background reader TOpenerThread and the name rules
 * for list entries, video frames, session files and saved files. A test calls Request with an
 * entry number and a name, the opener runs its loader on its own thread, and WaitForImage hands
 * over the image or null when nothing is pending. Replacing the loader with a lambda or
 * CountingLoader lets tests count, delay or fail reads. What such a loader captures by reference
 * must be declared before the opener, since a read may still run while the opener is being
 * destroyed.
 */
#include "base/image/TAImage.h"
#include "core/platform/TempFolder.h"
#include "imagefiles/LoadStatus.h"
#include "platform/Processor.h"
#include "preprocessing/PreprocFileNames.h"
#include "preprocessing/TOpenerThread.h"
#include "ui/ListHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <xmmintrin.h>

namespace ov {
namespace {

using platform::test::TTempFolder;

// A loader that records the names it reads and gives images whose width
// tells the read's number.
struct CountingLoader
{
    // The loader runs on the opener's thread. The tests read names without this lock, which works
    // because WaitForImage has returned by then and no read is pending.
    std::mutex mutex;
    std::vector<std::string> names;

    TOpenerThread::TLoader Loader()
    {
        return [this](const std::string& name, TAImage& image) {
            std::lock_guard lock(mutex);
            names.push_back(name);
            // The name was added just before, so the first read gives width 1 and the second width
            // 2. This happens before the throw, so a failing read is counted as well.
            image.SetSizeRaw(static_cast<int32_t>(names.size()), 1, false);
            if (name == "throws") throw std::runtime_error("broken");
            return name == "bad" ? kStatusNotLoaded : kStatusLoaded;
        };
    }
};

TEST(TOpenerThreadTest, OneFileListedTwiceIsReadTwice)
{
    CountingLoader loader;
    TOpenerThread opener(loader.Loader());
    // The return value tells whether a new read was started; a repeated request for the same entry
    // returns false further down.
    ASSERT_TRUE(opener.Request(0, "a.fit"));
    auto first = opener.WaitForImage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 1);
    // Read ahead: entry 1 names the same file.
    ASSERT_TRUE(opener.Request(1, "a.fit"));
    // The run asks again for the entry read ahead: no second read.
    EXPECT_FALSE(opener.Request(1, "a.fit"));
    auto second = opener.WaitForImage();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Width(), 2);
    EXPECT_TRUE(second->LoadStatus & kStatusLoaded);
    // Nothing new was asked: no image.
    EXPECT_EQ(opener.WaitForImage(), nullptr);
    // Two reads for three requests: the entry number, not the file name, decides whether a request
    // is a repeat.
    EXPECT_EQ(loader.names, (std::vector<std::string>{"a.fit", "a.fit"}));
    EXPECT_EQ(opener.ReadCount(), 2);
}

TEST(TOpenerThreadTest, EntriesThatAreNoFilesAreNotRequested)
{
    CountingLoader loader;
    TOpenerThread opener(loader.Loader());
    // An empty name, a comment line and separators with up to three characters after the prefix
    // are refused even though the loader would accept them.
    for (const char* name : {"", "#12 M42", "_._o_._2", "_._o_._123"})
        EXPECT_FALSE(opener.Request(3, name)) << name;
    EXPECT_EQ(opener.WaitForImage(), nullptr);
    // A name beginning like a separator but long enough is a file.
    EXPECT_TRUE(opener.Request(4, "_._o_._1234.fit"));
    EXPECT_NE(opener.WaitForImage(), nullptr);
}

TEST(TOpenerThreadTest, UnreadableFilesGiveImagesNotLoaded)
{
    CountingLoader loader;
    TOpenerThread opener(loader.Loader());
    ASSERT_TRUE(opener.Request(0, "bad"));
    auto bad = opener.WaitForImage();
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->LoadStatus & kStatusLoaded);
    ASSERT_TRUE(opener.Request(1, "throws"));
    auto thrown = opener.WaitForImage();
    // An exception in the loader must not leave the reader thread. It ends like a failed status:
    // an image is delivered, but without the loaded bit.
    ASSERT_NE(thrown, nullptr);
    EXPECT_FALSE(thrown->LoadStatus & kStatusLoaded);
}

TEST(TOpenerThreadTest, RealFilesThroughTheOpenDispatcher)
{
    TTempFolder folder;
    TAImage image;
    image.SetSizeRaw(5, 3, false);
    image.Main->Fill(1234.0f);
    image.UpdateMinMax();
    const std::string fits = folder / "frame.fits";
    ASSERT_TRUE(image.SaveToFits(fits, false));
    // The text starts like a FITS header, so it is the content that makes the read fail and not
    // the file's extension.
    const std::string garbage = folder.Write("garbage.fits", "SIMPLE  = nothing more");

    TOpenerThread opener;
    ASSERT_TRUE(opener.Request(0, fits));
    auto loaded = opener.WaitForImage();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->LoadStatus & kStatusLoaded);
    EXPECT_EQ(loaded->Width(), 5);
    // In a 5 by 3 image (4, 2) is the last pixel, so a truncated or shifted read would show here.
    EXPECT_EQ(loaded->Main->GetPixel(4, 2), 1234.0f);
    ASSERT_TRUE(opener.Request(1, garbage));
    auto unreadable = opener.WaitForImage();
    ASSERT_NE(unreadable, nullptr);
    EXPECT_FALSE(unreadable->LoadStatus & kStatusLoaded);
    ASSERT_TRUE(opener.Request(2, folder / "missing.fits"));
    auto missing = opener.WaitForImage();
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->LoadStatus & kStatusLoaded);
}

TEST(TOpenerThreadTest, FilesAreReadInTheProgramsFloatingPointMode)
{
    // The test thread gets its own mode back, so later tests do not run with
    // flush-to-zero.
    struct TRestoreMxcsr
    {
        // The saved mode is restored by the destructor, so it comes back even when an ASSERT
        // leaves the test early.
        const unsigned saved = _mm_getcsr();
        ~TRestoreMxcsr() { _mm_setcsr(saved); }
    } restore;
    platform::SetFastFPUMode();
    // The reader starts from a thread in another mode: it takes the
    // program's mode itself, not its creator's.
    _mm_setcsr(restore.saved);
    // Starts at -1 so that a loader that did not run cannot pass for a product flushed to 0.
    std::atomic<double> product{-1.0};
    {
        TOpenerThread opener([&](const std::string&, TAImage&) {
            // A product below the smallest normal double is flushed to 0.
            volatile double tiny = 1e-300;
            // The product would be 1e-310, below the smallest normal double of about 2.2e-308.
            // Volatile makes the multiplication happen at run time on the reader thread instead of
            // being folded to a constant.
            volatile double factor = 1e-10;
            product = tiny * factor;
            return kStatusLoaded;
        });
        ASSERT_TRUE(opener.Request(0, "a.fit"));
        ASSERT_NE(opener.WaitForImage(), nullptr);
    }
    EXPECT_EQ(product.load(), 0.0);
}

TEST(TOpenerThreadTest, DrainAndEndWhileReading)
{
    // Both atomics live outside the inner block because the loader may still use them while the
    // opener's destructor runs.
    std::atomic<bool> release{false};
    std::atomic<int32_t> reads{0};
    {
        TOpenerThread opener([&](const std::string&, TAImage&) {
            // Holds the first read open until the releaser thread sets the flag, so the next
            // request is sure to meet a read in progress.
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++reads;
            return kStatusLoaded;
        });
        ASSERT_TRUE(opener.Request(0, "slow.fit"));
        // A separate thread has to do the release: the test thread itself is blocked in the second
        // Request until the first read ends.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            release = true;
        });
        // A new request waits for the read in progress and drops its image.
        ASSERT_TRUE(opener.Request(1, "next.fit"));
        releaser.join();
        // Drain discards the image of "next.fit", so the wait afterwards returns null instead of
        // that image.
        opener.Drain();
        EXPECT_EQ(opener.WaitForImage(), nullptr);
        ASSERT_TRUE(opener.Request(2, "last.fit"));
        // The opener goes with a read asked for and its image untaken.
    }
    // The first two reads have finished by now. Whether the third one ran before the opener went
    // is a matter of timing, hence at least 2.
    EXPECT_GE(reads.load(), 2);
}

TEST(FrameNamesTest, VideoNames)
{
    struct Case
    {
        const char* name;
        bool avi;
        bool ser;
    };
    // Accepted are the extension in lower case, in upper case or with a leading capital, but not
    // "aVi". A name that still holds the same lower-case extension after one is taken off is
    // refused: "a.avi.avi" fails while "a.AVI.avi" passes.
    const Case cases[] = {
        {"/v/jupiter.avi", true, false},
        {"/v/JUPITER.AVI", true, false},
        {"/v/a.Avi", true, false},
        {"/v/a.aVi", false, false},
        {"/v/a.avi.avi", false, false},
        {"/v/a.avi.fit", false, false},
        {"/v/a.AVI.avi", true, false},
        {"/v/m.ser", false, true},
        {"/v/m.SER", false, true},
        {"/v/m.Ser", false, true},
        {"/v/m.sEr", false, false},
        {"/v/m.ser.ser", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAviFileName(c.name), c.avi) << c.name;
        EXPECT_EQ(IsSerFileName(c.name), c.ser) << c.name;
    }
    // The extension is replaced by the frame number padded to five digits. In the next line the
    // dot belongs to the folder "/v.d", so nothing is cut off.
    EXPECT_EQ(VideoFrameEntryName("/v/jup.avi", 7), "/v/jup00007");
    EXPECT_EQ(VideoFrameEntryName("/v.d/jup", 12345), "/v.d/jup12345");
    // Three videos of 100, 50 and 20 frames give 170 entries.
    std::vector<std::string> entries;
    for (auto [name, frames] : {std::pair{"/v/a.avi", 100}, {"/v/b.avi", 50}, {"/v/c.avi", 20}})
        for (int32_t i = 0; i < frames; ++i)
            entries.push_back(VideoFrameEntryName(name, i));
    ASSERT_EQ(entries.size(), 170u);
    // Numbering restarts at 0 for each video: entry 99 is the last of a, entry 100 the first of b,
    // and entry 169 is 100 + 50 + 19, the last of c.
    EXPECT_EQ(entries[99], "/v/a00099");
    EXPECT_EQ(entries[100], "/v/b00000");
    EXPECT_EQ(entries[169], "/v/c00019");
}

TEST(FrameNamesTest, ListEntries)
{
    EXPECT_TRUE(IsCommentLine("#"));
    EXPECT_TRUE(IsCommentLine("#101 M42"));
    EXPECT_FALSE(IsCommentLine(""));
    EXPECT_FALSE(IsCommentLine(" #x"));
    EXPECT_TRUE(IsListSeparator("_._o_._"));
    EXPECT_TRUE(IsListSeparator("_._o_._999"));
    // Three characters after the prefix still make a separator, four make a file name.
    EXPECT_FALSE(IsListSeparator("_._o_._1000"));
    EXPECT_FALSE(IsListSeparator("_._o_.2"));
}

TEST(FrameNamesTest, SessionFilesAndNames)
{
    TTempFolder folder;
    EXPECT_TRUE(IsPreprocessingSessionFile(folder.Write("s.txt", "#PREPROCESSING\r\n")));
    // The marker must be the very first bytes, so a UTF-8 byte order mark in front of it is enough
    // to refuse the file.
    EXPECT_FALSE(IsPreprocessingSessionFile(folder.Write("bom.txt", "\xEF\xBB\xBF#PREPROCESSING\r\n")));
    EXPECT_FALSE(IsPreprocessingSessionFile(folder.Write("short.txt", "#PR")));
    EXPECT_FALSE(IsPreprocessingSessionFile(folder / "missing.txt"));
    EXPECT_FALSE(IsPreprocessingSessionFile(folder.Path()));

    // A clash is an earlier entry with the same file name in whatever folder. For index 3 these
    // are entries 0 and 1; "xm1.fit" merely ends in the same letters. An index past the end gives
    // 0.
    const std::vector<std::string> list{"/a/m1.fit", "/b/m1.fit", "/c/xm1.fit", "/d/m1.fit", "/e/m2.fit"};
    EXPECT_EQ(CountNameClashes(list, 0), 0);
    EXPECT_EQ(CountNameClashes(list, 1), 1);
    EXPECT_EQ(CountNameClashes(list, 3), 2);
    EXPECT_EQ(CountNameClashes(list, 4), 0);
    EXPECT_EQ(CountNameClashes(list, 5), 0);

    // The folder of the source is dropped, and a slash is added when the target folder lacks one.
    EXPECT_EQ(SaveDirFileName("/in/m1.fit", "/out"), "/out/m1.fit");
    EXPECT_EQ(SaveDirFileName("m1.fit", "/out/"), "/out/m1.fit");
}

} // namespace
} // namespace ov
