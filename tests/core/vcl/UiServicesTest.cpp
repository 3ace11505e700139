/*
 * Holds the two UI services to their rules: the headless one answers by itself and writes boxes to
 * a stream, the recording one logs requests and plays scripted answers. Without a scripted answer
 * a message box returns its first button, while input, file, folder and colour dialogs count as
 * cancelled and leave the caller's variables alone. Tests that install a recorder with
 * SetUiServices pass null before it goes out of scope, which brings the headless default back.
 */
#include "vcl/UiServices.h"
#include "vcl/MessageBoxes.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/Screen.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ov::vcl {
namespace {

TEST(MessageBoxButtons, IdsInShownOrderFromTheButtonBits)
{
    using Ids = std::vector<int32_t>;
    // The order of the ids matters beyond the display, because both services take the first one as
    // their answer when they have no other.
    EXPECT_EQ(MessageBoxButtonIds(MB_OK), Ids{IDOK});
    EXPECT_EQ(MessageBoxButtonIds(MB_OKCANCEL), (Ids{IDOK, IDCANCEL}));
    EXPECT_EQ(MessageBoxButtonIds(MB_ABORTRETRYIGNORE), (Ids{IDABORT, IDRETRY, IDIGNORE}));
    EXPECT_EQ(MessageBoxButtonIds(MB_YESNOCANCEL), (Ids{IDYES, IDNO, IDCANCEL}));
    EXPECT_EQ(MessageBoxButtonIds(MB_YESNO), (Ids{IDYES, IDNO}));
    EXPECT_EQ(MessageBoxButtonIds(MB_RETRYCANCEL), (Ids{IDRETRY, IDCANCEL}));
    // Icon and behaviour bits do not change the buttons; unknown kinds give OK.
    EXPECT_EQ(MessageBoxButtonIds(MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL | MB_TOPMOST),
              (Ids{IDYES, IDNO}));
    EXPECT_EQ(MessageBoxButtonIds(0x0F), Ids{IDOK});
}

TEST(HeadlessUiServices, BoxesAreWrittenAndAnsweredWithTheFirstButton)
{
    std::ostringstream out;
    THeadlessUiServices ui(out);
    // 0x42010 has icon and behaviour bits set but button kind 0, so OK is the only button to
    // answer with.
    EXPECT_EQ(ui.MessageBox("ERROR", "Cannot write file to disk", 0x42010), IDOK);
    EXPECT_EQ(ui.MessageBox("Focuser", "Continue?", MB_OKCANCEL), IDOK);
    EXPECT_EQ(ui.MessageBox("Save", "Save changes?", MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(ui.MessageBox("Camera", "Cooler fault", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(out.str(), "ERROR: Cannot write file to disk\nFocuser: Continue?\nSave: Save changes?\n"
                         "Camera: Cooler fault\n");
}

TEST(HeadlessUiServices, KeysAreUpAndTheCursorIsRemembered)
{
    std::ostringstream out;
    THeadlessUiServices ui(out);
    EXPECT_EQ(ui.Cursor(), TCursorKind::Default);
    ui.SetCursor(TCursorKind::Wait);
    EXPECT_EQ(ui.Cursor(), TCursorKind::Wait);
    // These are the virtual key codes of Shift, Ctrl and Alt.
    for (int32_t key : {0x10, 0x11, 0x12})
        EXPECT_FALSE(ui.IsKeyDown(key));
    ui.Beep();
    // Cursor changes, key queries and the beep must stay silent; the stream is for boxes.
    EXPECT_EQ(out.str(), "");
}

TEST(HeadlessUiServices, IsTheDefaultAndWritesToStandardError)
{
    TRecordingUiServices recording;
    SetUiServices(&recording);
    EXPECT_EQ(&UiServices(), &recording);
    SetUiServices(nullptr);
    // The default service is created out of the test's reach, so there is no address to compare
    // with and its type is checked.
    EXPECT_NE(dynamic_cast<THeadlessUiServices*>(&UiServices()), nullptr);

    ::testing::internal::CaptureStderr();
    const int32_t answer = UiServices().MessageBox("ERROR", "NonNullImage", MB_OK | MB_ICONERROR);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: NonNullImage\n");
    EXPECT_EQ(answer, IDOK);
}

TEST(RecordingUiServices, RecordsCallsAndPlaysScriptedAnswers)
{
    TRecordingUiServices ui;
    // One queue serves all boxes in call order, whatever buttons they show.
    ui.Answers = {IDCANCEL, IDNO};
    EXPECT_EQ(ui.MessageBox("A", "one", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(ui.MessageBox("B", "two", MB_YESNO), IDNO);
    // Answers used up: the first button.
    EXPECT_EQ(ui.MessageBox("C", "three", MB_YESNOCANCEL), IDYES);
    using Call = TRecordingUiServices::TBoxCall;
    EXPECT_EQ(ui.Boxes,
              (std::vector<Call>{
                  {"A", "one", MB_OKCANCEL}, {"B", "two", MB_YESNO}, {"C", "three", MB_YESNOCANCEL}}));

    ui.SetCursor(TCursorKind::Wait);
    ui.SetCursor(TCursorKind::AppStart);
    ui.SetCursor(TCursorKind::Default);
    EXPECT_EQ(ui.Cursors,
              (std::vector<TCursorKind>{TCursorKind::Wait, TCursorKind::AppStart, TCursorKind::Default}));

    ui.SetKeyDown(0x11, true);
    EXPECT_TRUE(ui.IsKeyDown(0x11));
    EXPECT_FALSE(ui.IsKeyDown(0x10));
    ui.SetKeyDown(0x11, false);
    EXPECT_FALSE(ui.IsKeyDown(0x11));

    ui.Beep();
    ui.Beep();
    EXPECT_EQ(ui.Beeps, 2);
}

TEST(HeadlessUiServices, DialogsAreCancelledAndTheClipboardStaysInTheProcess)
{
    std::ostringstream out;
    THeadlessUiServices ui(out);
    TFileDialogParams params;
    params.FileName = "m31.fit";
    // The copy taken before the calls shows that a cancelled dialog writes nothing back, the file
    // name included.
    const TFileDialogParams asked = params;
    EXPECT_FALSE(ui.OpenFileDialog(params));
    EXPECT_FALSE(ui.SaveFileDialog(params));
    EXPECT_EQ(params, asked);
    std::string folder = "/data";
    EXPECT_FALSE(ui.FolderDialog("Folder", folder));
    EXPECT_EQ(folder, "/data");
    TColor color = 0x123456;
    EXPECT_FALSE(ui.ColorDialog(color));
    EXPECT_EQ(color, 0x123456u);
    EXPECT_EQ(ui.ClipboardText(), "");
    // The text contains a line break, which has to come back unchanged.
    ui.SetClipboardText("#Files\n/data/a.fit");
    EXPECT_EQ(ui.ClipboardText(), "#Files\n/data/a.fit");
    EXPECT_EQ(ui.ClipboardPicture(), nullptr);
    EXPECT_FALSE(ui.OpenUrl("https://example.org"));
    EXPECT_EQ(ui.PixelsPerInch(), 96);
    EXPECT_EQ(out.str(), "");
}

TEST(HeadlessUiServices, ClipboardPicturesCarryTheMarkerOfTheirCopy)
{
    THeadlessUiServices headless;
    TRecordingUiServices recording;
    // Both services go through the same steps, so these clipboard rules belong to the interface
    // and not to one class.
    for (IUiServices* ui : std::initializer_list<IUiServices*>{&headless, &recording}) {
        TBitmap bitmap(2, 2, TPixelFormat::pf32bit);
        // A marked byte tells a true copy of the pixels from a blank bitmap of the same size.
        bitmap.ScanLine(1)[0] = 9;
        // Text is put there first so that the empty ClipboardText below proves that a picture
        // replaces it.
        ui->SetClipboardText("text");
        const std::string first = ui->SetClipboardPicture(bitmap);
        const std::string second = ui->SetClipboardPicture(bitmap);
        // The same bitmap copied twice gets two markers, so whoever kept the first one can tell
        // that the clipboard has been filled again since.
        EXPECT_NE(first, second);
        EXPECT_EQ(ui->ClipboardPictureMarker(), second);
        EXPECT_TRUE(ui->ClipboardHasPicture());
        EXPECT_EQ(ui->ClipboardText(), "");
        EXPECT_EQ(ui->ClipboardPicture()->ScanLine(1)[0], 9);
        ui->ClearClipboard();
        EXPECT_FALSE(ui->ClipboardHasPicture());
        EXPECT_EQ(ui->ClipboardPictureMarker(), "");
    }
    // A test puts another program's picture there.
    recording.ClipboardBitmap = std::make_unique<TBitmap>(1, 1, TPixelFormat::pf32bit);
    // The picture went straight into the field and not through SetClipboardPicture, so no marker
    // belongs to it.
    EXPECT_EQ(recording.ClipboardPictureMarker(), "");
    // The one clear is the ClearClipboard call in the loop; setting text or pictures does not
    // count as clearing.
    EXPECT_EQ(recording.ClipboardClears, 1);
}

TEST(RecordingUiServices, InputBoxesRecordTheRequestAndPlayTheirAnswersThenCancel)
{
    TRecordingUiServices ui;
    // std::nullopt is Cancel and an empty string is OK on an empty field. Callers must be able to
    // tell the two apart, so both are played.
    ui.InputAnswers = {std::string("12.5"), std::nullopt, std::string()};
    EXPECT_EQ(ui.InputBox("INPUT", "x ?", ""), std::optional<std::string>("12.5"));
    EXPECT_EQ(ui.InputBox("INPUT", "Name", "M 31"), std::nullopt);
    EXPECT_EQ(ui.InputBox("INPUT", "Empty", ""), std::optional<std::string>(""));
    EXPECT_EQ(ui.InputBox("INPUT", "No answer left", "d"), std::nullopt);
    using Call = TRecordingUiServices::TInputBoxCall;
    // Requests are logged whether or not they were answered, so the cancelled one and the one
    // without an answer are here too.
    EXPECT_EQ(ui.InputBoxes, (std::vector<Call>{{"INPUT", "x ?", ""},
                                                {"INPUT", "Name", "M 31"},
                                                {"INPUT", "Empty", ""},
                                                {"INPUT", "No answer left", "d"}}));
}

TEST(HeadlessUiServices, InputBoxesAreCancelled)
{
    std::ostringstream out;
    THeadlessUiServices ui(out);
    // Cancel gives no value at all; the default text must not come back as if it had been
    // accepted.
    EXPECT_EQ(ui.InputBox("INPUT", "x ?", "default"), std::nullopt);
}

TEST(RecordingUiServices, FileDialogsRecordTheRequestAndPlayTheirAnswers)
{
    TRecordingUiServices ui;
    using Answer = TRecordingUiServices::TFileAnswer;
    // Open and save dialogs draw from the same queue. The five calls below get two files with
    // filter 2, Cancel, an answer without files, one file with filter 0, and finally nothing.
    ui.FileAnswers = {Answer{{"/data/a.fit", "/data/b.fit"}, 2}, std::nullopt, Answer{{}, 0},
                      Answer{{"/out/c.fit"}, 0}};
    TFileDialogParams params;
    params.Filter = "FITS|*.fit|All|*";
    params.MultiSelect = true;
    ASSERT_TRUE(ui.OpenFileDialog(params));
    EXPECT_EQ(params.Files, (std::vector<std::string>{"/data/a.fit", "/data/b.fit"}));
    // With several files chosen, FileName takes the first one, so code that reads a single name
    // still works.
    EXPECT_EQ(params.FileName, "/data/a.fit");
    EXPECT_EQ(params.FilterIndex, 2);

    // Cancel, and an answer without files, leave the parameters alone.
    const TFileDialogParams before = params;
    EXPECT_FALSE(ui.OpenFileDialog(params));
    EXPECT_FALSE(ui.SaveFileDialog(params));
    EXPECT_EQ(params, before);

    // A filter index of 0 keeps the asked one.
    ASSERT_TRUE(ui.SaveFileDialog(params));
    EXPECT_EQ(params.FileName, "/out/c.fit");
    EXPECT_EQ(params.FilterIndex, 2);
    // Answers used up: Cancel.
    EXPECT_FALSE(ui.SaveFileDialog(params));

    ASSERT_EQ(ui.FileDialogs.size(), 5u);
    EXPECT_FALSE(ui.FileDialogs[0].Save);
    EXPECT_EQ(ui.FileDialogs[0].Params.Filter, "FITS|*.fit|All|*");
    // The log holds a copy of the parameters as they were asked. Entry 0 has no files although the
    // answer filled them in later, and entry 3 still names /data/a.fit although its answer was
    // /out/c.fit.
    EXPECT_TRUE(ui.FileDialogs[0].Params.Files.empty());
    EXPECT_TRUE(ui.FileDialogs[2].Save);
    EXPECT_EQ(ui.FileDialogs[3].Params.FileName, "/data/a.fit");
}

TEST(RecordingUiServices, FolderColourClipboardUrlAndScreen)
{
    TRecordingUiServices ui;
    ui.FolderAnswers = {"/data/darks", std::nullopt};
    std::string folder = "/data";
    EXPECT_TRUE(ui.FolderDialog("Darks", folder));
    EXPECT_EQ(folder, "/data/darks");
    EXPECT_FALSE(ui.FolderDialog("Flats", folder));
    EXPECT_EQ(folder, "/data/darks");
    ASSERT_EQ(ui.FolderDialogs.size(), 2u);
    EXPECT_EQ(ui.FolderDialogs[1].Title, "Flats");
    // The folder goes in and out through the same variable, so the second dialog opens at the
    // answer of the first.
    EXPECT_EQ(ui.FolderDialogs[1].Folder, "/data/darks");

    ui.ColorAnswers = {0x00FF00};
    TColor color = clBtnFace;
    EXPECT_TRUE(ui.ColorDialog(color));
    EXPECT_EQ(color, 0x00FF00u);
    EXPECT_FALSE(ui.ColorDialog(color));
    // The second request has no answer left, yet it is logged, and with the colour the first one
    // returned.
    EXPECT_EQ(ui.ColorDialogs, (std::vector<TColor>{clBtnFace, 0x00FF00}));

    ui.SetClipboardText("12.5");
    EXPECT_EQ(ui.Clipboard, "12.5");
    EXPECT_EQ(ui.ClipboardText(), "12.5");
    EXPECT_EQ(ui.ClipboardPicture(), nullptr);
    ui.ClipboardBitmap = std::make_unique<TBitmap>(3, 2, TPixelFormat::pf24bit);
    ui.ClipboardBitmap->ScanLine(1)[2] = 200;
    // Each read is a copy of its own; the clipboard keeps its picture.
    for (int32_t i = 0; i < 2; ++i) {
        const std::unique_ptr<TBitmap> picture = ui.ClipboardPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), 3);
        EXPECT_EQ(picture->ScanLine(1)[2], 200);
        // Spoils the copy on purpose: if it shared its pixels with the clipboard, the second round
        // would read 1 and not 200.
        picture->ScanLine(1)[2] = 1;
    }

    EXPECT_TRUE(ui.OpenUrl("help/index.html"));
    // The switch decides the return value only; the address is logged even when opening fails.
    ui.UrlsOpen = false;
    EXPECT_FALSE(ui.OpenUrl("https://example.org"));
    EXPECT_EQ(ui.OpenedUrls, (std::vector<std::string>{"help/index.html", "https://example.org"}));

    // From here the free functions reach this recorder. Once null is installed they answer from
    // the headless default, so the density falls back to 96 although ScreenPpi is still 144.
    SetUiServices(&ui);
    EXPECT_EQ(ScreenPixelsPerInch(), 96);
    ui.ScreenPpi = 144;
    EXPECT_EQ(ScreenPixelsPerInch(), 144);
    Beep();
    EXPECT_EQ(ui.Beeps, 1);
    SetUiServices(nullptr);
    EXPECT_EQ(ScreenPixelsPerInch(), 96);
}

} // namespace
} // namespace ov::vcl
