/*
 * Exercises the part of the options that lives only while the program runs: the starting state,
 * font detection, edit modes, recent rectangles, wheel zooming, dialog folders, file filters,
 * captions and derived values. Most tests build their own TOVOptions, set a few fields and compare
 * what a method returns or leaves behind. Two pieces of state lie outside that object, the UI
 * services and the image progress hook. A test that needs one installs it before the call and
 * takes it out again afterwards, because what it installs refers to the test's local variables.
 */
#include "base/ImageProgressHook.h"
#include "base/options/TOVOptions.h"
#include "vcl/RecordingUiServices.h"

#include "core/base/options/OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace ov {
namespace {

using vcl::ssAlt;
using vcl::ssCtrl;
using vcl::ssShift;
using vcl::TShiftState;

// Four different sides per rectangle, for example Rect(5) is {5, 6, 7, 8}, so that SameRect
// notices swapped sides as well as a wrong slot.
TRect Rect(int32_t n)
{
    return TRect{n, n + 1, n + 2, n + 3};
}

bool SameRect(const TRect& a, const TRect& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

TEST(OptionsRuntime, InitRuntimeSetsTheRunsStartingState)
{
    vcl::TRecordingUiServices ui;
    ui.Fonts = {"DejaVu Sans", "Segoe UI", "Courier New", "calibri"};
    // InitRuntime looks up the fonts through these services, so they must be in place before it
    // runs. The pointer goes back to null afterwards because ui dies with this test.
    vcl::SetUiServices(&ui);
    TOVOptions options;
    // Each value set here differs from the one expected after InitRuntime, so a field that it left
    // alone would fail the test.
    options.EditMode = 3;
    options.ShowSelection = false;
    options.BrushSize = 2;
    options.WheelZoomMode = true;
    options.FileDialogUsed = true;
    options.CascadeIndex = 4;
    options.LastRect = Rect(5);
    options.RecentRects[2] = Rect(7);
    options.PickedPoints[4] = 640;
    options.ConfigFolderCache = "/somewhere/";
    options.InitRuntime();
    vcl::SetUiServices(nullptr);

    // Font names compare exactly.
    EXPECT_FALSE(options.HasCalibri);
    EXPECT_TRUE(options.HasSegoeUI);
    EXPECT_FALSE(options.HasConsolas);
    EXPECT_TRUE(options.HasCourierNew);
    EXPECT_EQ(options.EditMode, 0);
    EXPECT_TRUE(options.ShowSelection);
    EXPECT_TRUE(options.AnnotationsVisible);
    EXPECT_EQ(options.BrushSize, 30);
    EXPECT_FALSE(options.WheelZoomMode);
    EXPECT_FALSE(options.FileDialogUsed);
    EXPECT_EQ(options.CascadeIndex, 0);
    EXPECT_TRUE(SameRect(options.LastRect, TRect{}));
    // An empty slot is marked by a Left of -1, unlike LastRect, which goes back to a plain
    // TRect{}. The loop covers the slot filled above and the untouched ones alike.
    for (const TRect& r : options.RecentRects)
        EXPECT_EQ(r.Left, -1);
    EXPECT_EQ(options.PickedPoints[4], 0);
    EXPECT_EQ(options.ConfigFolderCache, "");
    EXPECT_TRUE(options.ProgramFolder.ends_with('/'));
    EXPECT_EQ(options.LanguageFolder, options.ProgramFolder + "Language/");
}

// A face counts as installed when asking for it gives it or its metric-compatible stand-in
// (what a machine with Carlito or Liberation draws), never any other fallback.
TEST(OptionsRuntime, FontsCountWhenTheirFaceOrItsMetricStandInIsHandedOut)
{
    struct TCase
    {
        // Maps the face asked for to the face handed out.
        std::map<std::string, std::string> StandIns;
        bool Calibri, SegoeUI, Consolas, CourierNew;
    };
    // In the first case Carlito and Liberation Mono count for Calibri and Courier New. In the
    // second the DejaVu faces are ordinary fallbacks and count for nothing. In the third
    // Liberation Sans does not count for Courier New, while Segoe UI counts because the name comes
    // back unchanged, although Fonts does not list it.
    const std::vector<TCase> cases = {
        {{{"Calibri", "Carlito"}, {"Courier New", "Liberation Mono"}}, true, false, false, true},
        {{{"Calibri", "DejaVu Sans"}, {"Consolas", "DejaVu Sans Mono"}}, false, false, false, false},
        {{{"Courier New", "Liberation Sans"}, {"Segoe UI", "Segoe UI"}}, false, true, false, false},
    };
    for (const TCase& c : cases) {
        vcl::TRecordingUiServices ui;
        ui.Fonts = {"DejaVu Sans", "DejaVu Sans Mono"};
        ui.FontStandIns = c.StandIns;
        vcl::SetUiServices(&ui);
        TOVOptions options;
        options.InitRuntime();
        vcl::SetUiServices(nullptr);
        EXPECT_EQ(options.HasCalibri, c.Calibri);
        EXPECT_EQ(options.HasSegoeUI, c.SegoeUI);
        EXPECT_EQ(options.HasConsolas, c.Consolas);
        EXPECT_EQ(options.HasCourierNew, c.CourierNew);
    }
}
TEST(OptionsRuntime, EditModes)
{
    TOVOptions options;
    // Each row is the mode followed by the expected annotate, mask and tool answers. Mode 0
    // belongs to none of them, and no mode here answers to two.
    const std::tuple<uint8_t, bool, bool, bool> cases[] = {
        {0, false, false, false}, {1, false, false, true}, {2, true, false, false}, {3, false, true, false}};
    for (const auto& [mode, annotate, mask, tool] : cases) {
        options.EditMode = mode;
        EXPECT_EQ(options.InAnnotateMode(), annotate) << int(mode);
        EXPECT_EQ(options.InMaskMode(), mask) << int(mode);
        EXPECT_EQ(options.InToolMode1(), tool) << int(mode);
    }
}

TEST(OptionsRuntime, RecentRectsKeepTheFourNewest)
{
    // Five pushes go into four slots. The newest lands in slot 0 and the others move down by one,
    // so Rect(10), the first one pushed, drops out.
    TOVOptions options;
    for (int32_t n = 1; n <= 5; ++n)
        options.PushRecentRect(Rect(10 * n));
    EXPECT_TRUE(SameRect(options.RecentRects[0], Rect(50)));
    EXPECT_TRUE(SameRect(options.RecentRects[1], Rect(40)));
    EXPECT_TRUE(SameRect(options.RecentRects[2], Rect(30)));
    EXPECT_TRUE(SameRect(options.RecentRects[3], Rect(20)));
}

TEST(OptionsRuntime, WheelZoomsTruthTable)
{
    struct TCase
    {
        bool Mode;
        bool ZoomWithCtrl;
        TShiftState Shift;
        bool Zooms;
    };
    // With the mode on, the wheel zooms unless Shift or Ctrl is held, and Alt alone does not stop
    // it. With the mode off, Ctrl is required and ZoomWithCTRL decides about Alt: when it is true
    // Alt must be up, when it is false Alt must be down. Ctrl with Shift therefore still zooms in
    // the row {false, true}.
    const TCase cases[] = {
        {true, true, {}, true},
        {true, true, {ssShift}, false},
        {true, true, {ssCtrl}, false},
        {true, false, {ssAlt}, true},
        {true, false, {ssCtrl, ssShift}, false},
        {false, true, {}, false},
        {false, true, {ssCtrl}, true},
        {false, true, {ssCtrl, ssAlt}, false},
        {false, true, {ssCtrl, ssShift}, true},
        {false, true, {ssAlt}, false},
        {false, false, {ssCtrl}, false},
        {false, false, {ssCtrl, ssAlt}, true},
        {false, false, {ssAlt}, false},
        {false, false, {}, false},
    };
    TOVOptions options;
    for (const TCase& c : cases) {
        options.WheelZoomMode = c.Mode;
        options.Misc.ZoomWithCTRL = c.ZoomWithCtrl;
        EXPECT_EQ(options.WheelZooms(c.Shift), c.Zooms)
            << "mode " << c.Mode << ", ZoomWithCTRL " << c.ZoomWithCtrl << ", shift "
            << c.Shift.Contains(ssShift) << c.Shift.Contains(ssCtrl) << c.Shift.Contains(ssAlt);
    }
}

class DialogFolder : public ::testing::Test
{
protected:
    // The folder is really created, because SetDialogInitialDir passes over a folder that does not
    // exist.
    std::string Folder(const std::string& name) const
    {
        const std::string path = root_ / name;
        std::filesystem::create_directories(path);
        return path;
    }

    platform::test::TTempFolder root_;
};

TEST_F(DialogFolder, SaveAndOpenDialogsStartInTheirFolder)
{
    TOVOptions options;
    options.Files.SaveDir = Folder("save");
    options.Files.OpenDir = Folder("open");
    options.Files.LastOpenDir = Folder("last");
    vcl::TFileDialogParams save;
    save.InitialDir = "/kept";
    // The second argument picks the folder: true takes SaveDir, false takes OpenDir. An existing
    // folder replaces the InitialDir that the dialog came with.
    options.SetDialogInitialDir(save, true);
    EXPECT_EQ(save.InitialDir, options.Files.SaveDir);
    vcl::TFileDialogParams open;
    options.SetDialogInitialDir(open, false);
    EXPECT_EQ(open.InitialDir, options.Files.OpenDir);

    // Without their own folder they take the last one opened.
    options.Files.SaveDir.clear();
    options.Files.OpenDir.clear();
    options.SetDialogInitialDir(save, true);
    options.SetDialogInitialDir(open, false);
    EXPECT_EQ(save.InitialDir, options.Files.LastOpenDir);
    EXPECT_EQ(open.InitialDir, options.Files.LastOpenDir);

    // Unless that is not wanted.
    options.Files.RememberLastFolder = false;
    // A new dialog is needed here. The two above already hold LastOpenDir, so an unchanged
    // InitialDir would not show whether the folder was applied again.
    vcl::TFileDialogParams fresh;
    fresh.InitialDir = "/kept";
    options.SetDialogInitialDir(fresh, false);
    EXPECT_EQ(fresh.InitialDir, "/kept");

    // Once a dialog was used the system's memory takes over.
    options.FileDialogUsed = true;
    options.SetDialogInitialDir(fresh, false);
    EXPECT_EQ(fresh.InitialDir, "");
}

TEST_F(DialogFolder, AMissingFolderLeavesTheDialogsOwn)
{
    TOVOptions options;
    options.Files.LastOpenDir = Folder("deleted");
    // The path stays in the options after its folder is gone, as happens when a folder is deleted
    // between two uses.
    std::filesystem::remove(options.Files.LastOpenDir);
    vcl::TFileDialogParams dialog;
    dialog.InitialDir = "/kept";
    options.SetDialogInitialDir(dialog, false);
    EXPECT_EQ(dialog.InitialDir, "/kept");

    // Now OpenDir is set too, but neither folder exists, so the dialog's own value must survive
    // both.
    options.Files.OpenDir = root_ / "never";
    options.SetDialogInitialDir(dialog, false);
    EXPECT_EQ(dialog.InitialDir, "/kept");
}

TEST(OptionsRuntime, ImageFileFilterVerbatim)
{
    TOVOptions options;
    // Everything after the FITS entry is the same for both values of the argument. Labels and
    // patterns alternate, separated by bars, so a lost bar would shift every later pair.
    const std::string rest =
        "|PNG  *.png|*.png|JPEG  *.jpg|*.jpg;*.jpeg"
        "|DSLR RAW  *.crw;*.cr2;*.cr3;*.nef;*.orf;*.dng;*.arw;*.rw2;*.raf"
        "|*.crw;*.cr2;*.cr3;*.nef;*.orf;*.dng;*.arw;*.rw2;*.raf"
        "|Custom RAW  *.raw|*.raw|TIFF  *.tif|*.tif;*.tiff|HDR, EXR  *.hdr;*.exr|*.hdr;*.exr"
        "|GIF  *.gif|*.gif|PSD  *.psd|*.psd|PPM, PGM, PBM  *.ppm;*.pgm;*pbm|*.ppm;*.pgm;*pbm"
        "|BMP  *.bmp|*.bmp|AVI, SER  *.avi;*.ser|*.avi;*.ser|TGA  *.tga|*.tga"
        "|SBIG  *.st*;*.sb*;*.r;*.g;*.b;*.0*;*.1*|*.st*;*.sb*;*.r;*.g;*.b;*.0*;*.1*"
        "|PixCel  *.255;*.237|*.255;*.237|HISIS  *.pic|*.pic|ASCII  *.txt|*.txt|DTA  *.img|*.img"
        "|Cookbook   *.pix;*.p1-3;*.pa-b|*.pix;*.p1;*.pa"
        "|Lynxx, Electrim  *.ccd;*.lnx;*.elm;*.tif|*.lnx;*.ccd;*.elm;*.tif|All files,  *.*|*.*";
    EXPECT_EQ(options.ImageFileFilter(false), "FITS  *.fit;*.fts;*.fits;*.fz|*.fit;*.fts;*.fits;*.fz" + rest);
    // With true the pattern *.fit* also matches .fits, so *.fits is dropped from the pattern,
    // while the label the user reads stays the same.
    EXPECT_EQ(options.ImageFileFilter(true), "FITS  *.fit;*.fts;*.fits;*.fz|*.fit*;*.fts;*.fz" + rest);
    EXPECT_EQ(vcl::ParseDialogFilter(options.ImageFileFilter(true)).size(), 21u);

    // The configured extensions appear twice, once in the label and once in the pattern, and both
    // must follow the setting.
    options.Dslr.FileExtensions = "*.cr2";
    options.Raw.FileExt = "*.bin";
    const std::string filter = options.ImageFileFilter(false);
    EXPECT_NE(filter.find("|DSLR RAW  *.cr2|*.cr2|Custom RAW  *.bin|*.bin|"), std::string::npos);
}

TEST(OptionsRuntime, LanguageCaptions)
{
    EXPECT_EQ(TOVOptions::LanguageCaption("DE"), "&Deutsch");
    // Codes are matched whole and by case. Lower case, an empty code and a code with an extra
    // letter end up at the same fallback caption.
    EXPECT_EQ(TOVOptions::LanguageCaption("de"), "&Extra");
    EXPECT_EQ(TOVOptions::LanguageCaption("BE"), "&België");
    EXPECT_EQ(TOVOptions::LanguageCaption("TK"), "&Türkçe");
    EXPECT_EQ(TOVOptions::LanguageCaption("JP"), "&Nihongo");
    EXPECT_EQ(TOVOptions::LanguageCaption(""), "&Extra");
    EXPECT_EQ(TOVOptions::LanguageCaption("DEU"), "&Extra");
}

TEST(OptionsRuntime, DerivedCameraAndNoiseValues)
{
    TOVOptions options;
    options.Stars.SNReadout = 3.0;
    options.Stars.SNDarkCurrent = 0.5;
    // The readout noise is squared and the dark current added as it is: 3.0 * 3.0 + 0.5 = 9.5.
    EXPECT_EQ(options.NoiseVariance(), 9.5);
    options.Camera.PixelSizeX = 3.76;
    options.Camera.PixelSizeY = 4.0;
    options.CameraImage.Binning2x2 = true;
    // Asking for the size is what converts the older flag: Binning2x2 gives factor 2, so 3.76
    // becomes 7.52, and BinningSet is true from then on.
    EXPECT_DOUBLE_EQ(options.BinnedPixelSizeX(), 7.52);
    EXPECT_TRUE(options.CameraImage.BinningSet);
    options.CameraImage.BinningIndex = 2;
    // After the conversion the index counts, and the factor is one more than it: index 2 bins by
    // 3, so 4.0 becomes 12.0.
    EXPECT_EQ(options.BinnedPixelSizeY(), 12.0);
}

TEST(OptionsRuntime, ProgressCallsReportTheEnd)
{
    std::vector<std::array<int32_t, 4>> calls;
    // The hook holds a reference to calls, so it is cleared before the vector goes away.
    SetImageProgressHook([&calls](int32_t total, int32_t position, int32_t index, int32_t count) {
        calls.push_back({total, position, index, count});
        return false;
    });
    TOVOptions::ProgressHookFull();
    TOVOptions::ProgressHookClear();
    ClearImageProgressHook();
    ASSERT_EQ(calls.size(), 2u);
    // Both calls report position 1 of 1, which is the end. Only index and count tell them apart:
    // -1 and -1 for the full call, 0 and 0 for the clearing one.
    EXPECT_EQ(calls[0], (std::array<int32_t, 4>{1, 1, -1, -1}));
    EXPECT_EQ(calls[1], (std::array<int32_t, 4>{1, 1, 0, 0}));
}

TEST(OptionsRuntime, DialogPosition)
{
    TOVOptions options;
    // The top comes first and the left second, the reverse of the usual x, y order.
    options.SetFormPos(120, 340);
    EXPECT_EQ(options.DialogTop, 120);
    EXPECT_EQ(options.DialogLeft, 340);
}

} // namespace
} // namespace ov
