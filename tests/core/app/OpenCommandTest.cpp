/*
 * Tests the command that opens a list of chosen files, and the preview shown for a file before it
 * is opened. The command reaches the program only through a host of callbacks, which TOpenLog
 * fills with functions that write down each call. The frame question goes to scripted prompts
 * instead of a dialog. The preview tests read real files, from the test data or written to a
 * temporary folder.
 */
#include "app/mainwindow/OpenCommand.h"

#include "core/platform/TempFolder.h"
#include "core/support/ScriptedAskPrompts.h"
#include "vcl/TBitmap.h"

#ifdef ORVETICA_TEST_CFITSIO
#include <fitsio.h>
#endif

#include <gtest/gtest.h>

#include <vector>

namespace ov::test {

namespace open_command_test {

// Opens every file but "bad", each as a distinct fake document; records
// what the command asked of it.
struct TOpenLog
{
    std::vector<std::string> Opened;
    std::vector<int32_t> Frames;
    std::vector<std::string> Recent;
    std::vector<std::string> OtherFrames;
    std::string CancelAfter;

    // The callbacks hold a pointer to this log, so the log must outlive the host it returns.
    TOpenFilesHost Host()
    {
        TOpenFilesHost host;
        host.OpenFile = [this](const std::string& file, int32_t frame) -> TAstroDocument* {
            Opened.push_back(file);
            Frames.push_back(frame);
            // The fake document is the number of files opened so far, cast to a pointer. The push
            // above makes it at least 1, so it is non-null and distinct, but it must never be
            // dereferenced.
            return file == "bad" ? nullptr : reinterpret_cast<TAstroDocument*>(Opened.size());
        };
        host.AddRecent = [this](const std::string& file, TAstroDocument*) { Recent.push_back(file); };
        host.OpenOtherFrames = [this](TAstroDocument*, const std::string& file) {
            OtherFrames.push_back(file);
        };
        // The empty check comes first because back() on an empty vector is undefined.
        host.Cancelled = [this] { return !Opened.empty() && Opened.back() == CancelAfter; };
        return host;
    }
};

} // namespace open_command_test

using open_command_test::TOpenLog;
using platform::test::TTempFolder;

TEST(OpenCommandTest, OpensInOrderAndStopsWhenCancelled)
{
    TOpenLog log;
    log.CancelAfter = "b.fit";
    // Cancelling is noticed after b.fit has opened, so b.fit still gets its other frames and only
    // c.fit is dropped. The result stays true, and just the first file of the list becomes recent.
    EXPECT_TRUE(OpenChosenFiles({"a.fit", "b.fit", "c.fit"}, false, log.Host()));
    EXPECT_EQ(log.Opened, (std::vector<std::string>{"a.fit", "b.fit"}));
    EXPECT_EQ(log.Recent, (std::vector<std::string>{"a.fit"}));
    EXPECT_EQ(log.OtherFrames, (std::vector<std::string>{"a.fit", "b.fit"}));

    // A first file that fails goes to no list; the others still open.
    TOpenLog failing;
    EXPECT_TRUE(OpenChosenFiles({"bad", "c.fit"}, false, failing.Host()));
    EXPECT_EQ(failing.Opened.size(), 2u);
    EXPECT_TRUE(failing.Recent.empty());
    EXPECT_EQ(failing.OtherFrames, (std::vector<std::string>{"c.fit"}));
}

TEST(OpenCommandTest, ShiftAsksTheFrameOfAVideo)
{
    TScriptedAskPrompts prompts;
    // One answer is scripted, so the second question below finds none left and counts as
    // cancelled.
    prompts.Answers.push_back(prompts.Ok({5}));
    TOpenLog log;
    EXPECT_TRUE(OpenChosenFiles({"/v/Jupiter.SER", "x.fit"}, true, log.Host()));
    // The user counts frames from 1 and the host from 0, so the typed 5 arrives as 4. One answer
    // serves the whole list, including x.fit.
    EXPECT_EQ(log.Frames, (std::vector<int32_t>{4, 4}));
    ASSERT_EQ(prompts.OneSetups.size(), 1u);
    EXPECT_EQ(prompts.OneSetups[0].Caption, "Frame");
    EXPECT_EQ(prompts.OneSetups[0].Minimum, 1);
    EXPECT_EQ(prompts.OneSetups[0].Maximum, 9999);

    TOpenLog cancelled;
    EXPECT_FALSE(OpenChosenFiles({"/v/Jupiter.ser"}, true, cancelled.Host()));
    EXPECT_TRUE(cancelled.Opened.empty());

    // Without Shift, or for another format, nothing is asked.
    TOpenLog plain;
    EXPECT_TRUE(OpenChosenFiles({"/v/Jupiter.ser"}, false, plain.Host()));
    EXPECT_TRUE(OpenChosenFiles({"/v/M42.fit"}, true, plain.Host()));
    EXPECT_EQ(plain.Frames, (std::vector<int32_t>{0, 0}));
    // Still the two questions from above: the plain runs added none.
    EXPECT_EQ(prompts.OneSetups.size(), 2u);
}

TEST(OpenCommandTest, PreviewSummarisesTheHeader)
{
    vcl::TBitmap thumbnail;
    thumbnail.SetSize(64, 64);
    const TOpenPreview preview = ReadOpenPreview(ORVETICA_TEST_DATA "/fits/scale.fits", &thumbnail);
    ASSERT_TRUE(preview.Shown);
    const std::string scaleDate = OpenPreviewFileDate(ORVETICA_TEST_DATA "/fits/scale.fits");
    // rfind with position 0 tests for a prefix. The date is asked of the program because it
    // depends on the copy on disk.
    EXPECT_EQ(preview.Summary.rfind("20 x 21 x 16    " + scaleDate, 0), 0u) << preview.Summary;
    EXPECT_FALSE(preview.HeaderLines.empty());

    TTempFolder folder;
    EXPECT_FALSE(ReadOpenPreview(folder.Write("notes.txt", "no picture here\n"), &thumbnail).Shown);
    EXPECT_FALSE(ReadOpenPreview(folder / "missing.fit", &thumbnail).Shown);
    EXPECT_FALSE(ReadOpenPreview(folder.Path(), &thumbnail).Shown);
    const std::string date = OpenPreviewFileDate(folder / "notes.txt");
    // Sixteen characters with a dash at 4 and a colon at 13 fit the shape YYYY-MM-DD HH:MM.
    ASSERT_EQ(date.size(), 16u);
    EXPECT_EQ(date[4], '-');
    EXPECT_EQ(date[13], ':');
}

#ifdef ORVETICA_TEST_CFITSIO
TEST(OpenCommandTest, PreviewOfAFloatFileWrittenByCfitsio)
{
    TTempFolder folder;
    const std::string path = folder / "float.fits";
    fitsfile* file = nullptr;
    // CFITSIO calls do nothing once status holds an error, so one check after closing covers them
    // all.
    int status = 0;
    long axes[2] = {1000, 800};
    fits_create_file(&file, path.c_str(), &status);
    fits_create_img(file, FLOAT_IMG, 2, axes, &status);
    std::vector<float> row(1000, 1.5f);
    // CFITSIO counts elements from 1 through the whole image: row 1 starts at 1, row 2 at 1001 and
    // row 800 at 799001.
    for (long y = 1; y <= 800 && status == 0; ++y)
        fits_write_img(file, TFLOAT, (y - 1) * 1000 + 1, 1000, row.data(), &status);
    double exposure = 30;
    fits_write_key(file, TDOUBLE, "EXPTIME", &exposure, "", &status);
    fits_close_file(file, &status);
    ASSERT_EQ(status, 0);

    vcl::TBitmap thumbnail;
    thumbnail.SetSize(64, 64);
    const TOpenPreview preview = ReadOpenPreview(path, &thumbnail);
    ASSERT_TRUE(preview.Shown);
    // A float image has BITPIX -32 in its header; the summary shows the depth without the sign.
    EXPECT_EQ(preview.Summary.rfind("1000 x 800 x 32    ", 0), 0u) << preview.Summary;
    EXPECT_NE(preview.Summary.find("30"), std::string::npos) << preview.Summary;
}
#endif

} // namespace ov::test
