#pragma once

// Scripts on image documents without a screen: the program's built-ins, the
// command singletons, the window-less desk, and FITS files made and read
// back with CFITSIO.

#include "ScriptHarness.h"
#include "app/commands/TOVMaster.h"
#include "app/filters/TAutoProcessor.h"
#include "app/headless/HeadlessDesk.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "documents/forms/IFormFindStars.h"
#include "script/ImageScriptSupport.h"
#include "ui/MessagePump.h"

#ifdef ORVETICA_TEST_CFITSIO
#include <fitsio.h>
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::test {

inline std::string ScriptDataFile(const std::string& relative)
{
    return std::string(ORVETICA_TEST_DATA) + "/" + relative;
}

// Each test runs its scripts on a fresh desk and fresh command singletons.
class ImageScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeCommands();
        SetScriptBuiltins(nullptr);
        ScriptRunsHeadless() = true;
        ResetApplyState();
        desk.emplace();
    }
    void TearDown() override
    {
        desk.reset();
        ReleaseFormFindStars();
        SetFormFindStarsFactory(nullptr);
        ScriptRunsHeadless() = false;
        FinalizeCommands();
        ResetGlobalOptions();
    }

    // Runs Source to its end, pumping messages between slices as the run
    // loop does; the output lines joined by "\n", the error in Error.
    std::string Run(std::string_view source)
    {
        runner.Output.Lines.clear();
        runner.Error.clear();
        Slices = 0;
        if (!runner.Script.Compile(source, &runner.Output)) {
            runner.Error = runner.Script.GetErrorText();
            return {};
        }
        while (runner.Script.IsRunning() && Slices < 1000000) {
            ++Slices;
            if (!runner.Script.RunSlice()) runner.Error = runner.Script.GetErrorText();
            PumpMessages();
        }
        std::string text;
        for (const std::string& line : runner.Output.Lines)
            text += (text.empty() ? "" : "\n") + line;
        return text;
    }
    const std::string& Error() const { return runner.Error; }

    TScriptRunner runner;
    std::optional<THeadlessDesk> desk;
    platform::test::TTempFolder folder;
    int32_t Slices = 0;
};

#ifdef ORVETICA_TEST_CFITSIO

// A float image written with CFITSIO: Pixel(x, y) for every pixel, then the
// cards (each a whole 80-character record or "KEY = value").
template <class F>
void WriteTestFits(const std::string& path, int32_t width, int32_t height, F pixel,
                   const std::vector<std::string>& cards = {})
{
    fitsfile* file = nullptr;
    int status = 0;
    const std::string name = "!" + path;
    fits_create_file(&file, name.c_str(), &status);
    long axes[2] = {width, height};
    fits_create_img(file, FLOAT_IMG, 2, axes, &status);
    std::vector<float> row(static_cast<size_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            row[static_cast<size_t>(x)] = pixel(x, y);
        fits_write_img(file, TFLOAT, static_cast<LONGLONG>(y) * width + 1, width, row.data(), &status);
    }
    for (const std::string& card : cards)
        fits_write_record(file, card.c_str(), &status);
    fits_close_file(file, &status);
    ASSERT_EQ(status, 0) << path;
}

// What CFITSIO reads of the first image of a file.
struct TFitsRead
{
    long Width = 0;
    long Height = 0;
    long Planes = 1;
    // Header-data units in the file: a compressed image lies in the second.
    int Units = 0;
    std::vector<double> Pixels;
    std::vector<std::string> Cards;
};

inline TFitsRead ReadTestFits(const std::string& path, long plane = 1)
{
    TFitsRead read;
    fitsfile* file = nullptr;
    int status = 0;
    fits_open_image(&file, path.c_str(), READONLY, &status);
    fits_get_num_hdus(file, &read.Units, &status);
    int axes = 0;
    long size[3] = {1, 1, 1};
    fits_get_img_dim(file, &axes, &status);
    fits_get_img_size(file, 3, size, &status);
    read.Width = size[0];
    read.Height = size[1];
    read.Planes = axes > 2 ? size[2] : 1;
    const long count = read.Width * read.Height;
    read.Pixels.resize(static_cast<size_t>(count));
    int anyNull = 0;
    fits_read_img(file, TDOUBLE, (plane - 1) * count + 1, count, nullptr, read.Pixels.data(), &anyNull,
                  &status);
    int cards = 0;
    fits_get_hdrspace(file, &cards, nullptr, &status);
    char card[FLEN_CARD];
    for (int i = 1; i <= cards; ++i) {
        fits_read_record(file, i, card, &status);
        read.Cards.emplace_back(card);
    }
    fits_close_file(file, &status);
    EXPECT_EQ(status, 0) << path;
    return read;
}

#endif

} // namespace ov::test
