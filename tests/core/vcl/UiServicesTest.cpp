#include "vcl/UiServices.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ov::vcl {
namespace {

TEST(MessageBoxButtons, IdsInShownOrderFromTheButtonBits)
{
    using Ids = std::vector<int32_t>;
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
    for (int32_t key : {0x10, 0x11, 0x12})
        EXPECT_FALSE(ui.IsKeyDown(key));
    ui.Beep();
    EXPECT_EQ(out.str(), "");
}

TEST(HeadlessUiServices, IsTheDefaultAndWritesToStandardError)
{
    TRecordingUiServices recording;
    SetUiServices(&recording);
    EXPECT_EQ(&UiServices(), &recording);
    SetUiServices(nullptr);
    EXPECT_NE(dynamic_cast<THeadlessUiServices*>(&UiServices()), nullptr);

    ::testing::internal::CaptureStderr();
    const int32_t answer = UiServices().MessageBox("ERROR", "NonNullImage", MB_OK | MB_ICONERROR);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: NonNullImage\n");
    EXPECT_EQ(answer, IDOK);
}

TEST(RecordingUiServices, RecordsCallsAndPlaysScriptedAnswers)
{
    TRecordingUiServices ui;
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

} // namespace
} // namespace ov::vcl
