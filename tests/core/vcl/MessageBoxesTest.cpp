/*
 * Checks the free functions for message boxes, cursors and modifier keys by looking at what
 * reaches the installed UI service. The fixture installs a recorder for the whole process before a
 * test and takes it out afterwards; the test calls a free function and compares the recorder's
 * lists. The last test works without the fixture and depends on that removal, because it expects
 * the fallback that writes to standard error.
 */
#include "vcl/MessageBoxes.h"
#include "vcl/Cursors.h"
#include "vcl/KeyCodes.h"
#include "vcl/KeyState.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

namespace ov::vcl {
namespace {

using Call = TRecordingUiServices::TBoxCall;

class UiOperations : public ::testing::Test
{
protected:
    // The service pointer refers to a member of the fixture, so TearDown has to clear it before ui
    // is destroyed.
    void SetUp() override { SetUiServices(&ui); }
    void TearDown() override { SetUiServices(nullptr); }

    TRecordingUiServices ui;
};

TEST_F(UiOperations, StandardBoxesPassTheirFixedFlags)
{
    ShowErrorBox("Mount", "No connection");
    ShowInfoBox("Info", "Done");
    ShowWarningBox("Warning", "Low disk space");
    ShowWriteErrorBox();
    // The flags share 0x42000 and differ in the icon bits: 0x10 for errors, 0x40 for information,
    // 0x30 for warnings.
    EXPECT_EQ(ui.Boxes, (std::vector<Call>{{"Mount", "No connection", 0x42010},
                                           {"Info", "Done", 0x42040},
                                           {"Warning", "Low disk space", 0x42030},
                                           {"ERROR", "Cannot write file to disk", 0x42010}}));
}

TEST_F(UiOperations, AskOkCancelReturnsThePressedButton)
{
    // Answers are used from the front, one per box: the first call gets IDCANCEL (2), the second
    // IDOK (1).
    ui.Answers = {IDCANCEL, IDOK};
    EXPECT_EQ(AskOkCancel("Delete", "Delete 3 files?"), 2);
    EXPECT_EQ(AskOkCancel("Delete", "Delete 3 files?"), 1);
    ASSERT_EQ(ui.Boxes.size(), 2u);
    EXPECT_EQ(ui.Boxes[0], (Call{"Delete", "Delete 3 files?", 0x42021}));
}

TEST_F(UiOperations, AppMessageBoxPassesFlagsAndAnswerThrough)
{
    ui.Answers = {IDNO};
    EXPECT_EQ(AppMessageBox("Save", "Save changes?", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    // 0x23 is just MB_YESNOCANCEL (3) plus MB_ICONQUESTION (0x20); the 0x42000 of the standard
    // boxes is not added here.
    EXPECT_EQ(ui.Boxes.at(0), (Call{"Save", "Save changes?", 0x23}));
}

TEST_F(UiOperations, CursorsGoToTheService)
{
    CursorWait();
    CursorAppStart();
    CursorDefault();
    EXPECT_EQ(ui.Cursors,
              (std::vector<TCursorKind>{TCursorKind::Wait, TCursorKind::AppStart, TCursorKind::Default}));
}

TEST_F(UiOperations, ModifierKeysAreReadFromTheService)
{
    struct Case
    {
        bool ctrl, shift, alt;
        double factor;
    };
    const Case cases[] = {
        {false, false, false, 1.0}, {false, true, false, 2.0}, {true, false, false, 0.5},
        {true, true, false, 0.25},  {false, false, true, 1.0}, {true, true, true, 0.25},
    };
    for (const Case& c : cases) {
        // All three keys are set in each round, up as well as down, because the recorder keeps
        // their state from the round before.
        ui.SetKeyDown(VK_CONTROL, c.ctrl);
        ui.SetKeyDown(VK_SHIFT, c.shift);
        ui.SetKeyDown(VK_MENU, c.alt);
        EXPECT_EQ(CtrlPressed(), c.ctrl);
        EXPECT_EQ(ShiftPressed(), c.shift);
        EXPECT_EQ(AltPressed(), c.alt);
        // Alt must not count: alone it leaves the factor at 1.0, and added to Ctrl and Shift it
        // leaves 0.25.
        EXPECT_EQ(ModifierStepFactor(), c.factor) << c.ctrl << c.shift << c.alt;
    }
}

TEST(UiOperationsHeadless, WithoutAnInstalledServiceBoxesAreAnsweredOk)
{
    ::testing::internal::CaptureStderr();
    // OK is the first of the two buttons, and the first button is what the headless service
    // answers with.
    EXPECT_EQ(AskOkCancel("Delete", "Delete 3 files?"), IDOK);
    ShowWriteErrorBox();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Delete: Delete 3 files?\nERROR: Cannot write file to disk\n");
    EXPECT_FALSE(CtrlPressed());
    EXPECT_EQ(ModifierStepFactor(), 1.0);
}

} // namespace
} // namespace ov::vcl
