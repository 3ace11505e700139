/*
 * Exercises the plug-in scan, run and finalize functions with small fake libraries copied into
 * temporary folders. A scan loads the libraries and returns module numbers, which are then handed
 * to RunImagePlugin or FinalizeImagePlugins. Two records are compared afterwards: the call string
 * kept for each module, read with FakeImagePluginCalls, and the static log filled by
 * RecordingCallback. The log and the pending-plug-in globals outlive a test, so the fixture resets
 * both before each one. The last test covers the way back from a window value to its window.
 */
#include "app/plugins/ImagePlugins.h"
#include "app/plugins/PluginPending.h"
#include "app/plugins/PluginWindows.h"
#include "core/app/CommandTestSupport.h"
#include "core/platform/TempFolder.h"
#include "plugins/FakeImagePluginLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ov::test {

namespace image_plugins_test {

// The callback the plug-ins receive here: it writes down each command with
// its arguments, and what the run had left pending when the dialog command
// came, and answers 1 (17: the interface's version).
struct TCallbackLog
{
    // An entry is {command, p1, p2, p3}, so Calls[0][0] is the command and Calls[0][3] its last
    // argument.
    std::vector<std::array<int64_t, 4>> Calls;
    // The three pending fields are snapshots taken in the middle of a run. They can't be read
    // afterwards, because the globals are null again once RunImagePlugin has returned.
    TAstroDocument* PendingDocument = nullptr;
    bool PendingProcess = false;
    bool PendingEvent = false;
};

// The callback has no parameter for user data, so the log has to be reachable without one. The
// static is built on first use and keeps its contents until SetUp assigns an empty log.
TCallbackLog& CallbackLog()
{
    static TCallbackLog log;
    return log;
}

int64_t RecordingCallback(int64_t command, int64_t p1, int64_t p2, int64_t p3)
{
    CallbackLog().Calls.push_back({command, p1, p2, p3});
    // The dialog command is the one moment at which the run's pending state is visible from
    // outside. It is answered with 0 instead of the usual 1, and the dialog tests expect
    // "shown(0)" in the plug-in's record.
    if (command == AC_SHOWDIALOG) {
        CallbackLog().PendingDocument = PendingPluginDocument;
        CallbackLog().PendingProcess = PendingPluginProcess != nullptr;
        CallbackLog().PendingEvent = PendingPluginEvent != nullptr;
        return 0;
    }
    return command == AC_GETVERSION ? PI_INTERFACE_VERSION : 1;
}

// An arbitrary number that is easy to recognise. The expected strings spell it out as
// init(4242...), so a change here has to be made there too.
constexpr int64_t kMainWindow = 4242;

// A plug-in folder with copies of the test plug-ins under the names asked.
class TPluginFolder : public platform::test::TTempFolder
{
public:
    // The mode is set explicitly because copy_file takes over the permissions of the built
    // library. The default 0755 lets only the owner write; the scan test passes 0775 to add the
    // group's write bit. Adding the same name twice throws, as copy_file does not overwrite.
    void Add(const char* built, const std::string& name,
             std::filesystem::perms mode = std::filesystem::perms(0755))
    {
        std::filesystem::copy_file(built, *this / name);
        std::filesystem::permissions(*this / name, mode);
    }
    std::string Folder() const { return Path() + "/"; }
};

class ImagePlugins : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        CallbackLog() = {};
        ClearPendingPlugin();
    }

    // Scans a folder holding only Built as "p64i_test.so"; its module.
    int32_t LoadOne(const char* built)
    {
        // Each call needs a folder of its own: the file name is fixed, so a second copy into the
        // same folder would throw, and the scan would no longer find exactly one plug-in.
        folder_.emplace_back(std::make_unique<TPluginFolder>());
        folder_.back()->Add(built, "p64i_test.so");
        const TImagePluginScan scan =
            ScanImagePlugins(folder_.back()->Folder(), &RecordingCallback, kMainWindow);
        // ASSERT_EQ can't be used in a function that returns a value, so a failed scan is reported
        // here and the caller gets module 0 instead of a read past the end of Items.
        EXPECT_EQ(scan.Items.size(), 1u);
        return scan.Items.empty() ? 0 : scan.Items[0].Module;
    }

    // Holds the folders until the test has ended, so the copied libraries stay on disk while their
    // modules are in use.
    std::vector<std::unique_ptr<TPluginFolder>> folder_;
};

TEST_F(ImagePlugins, ScanListsEveryAcceptedPluginWithCaptionAndHint)
{
    TPluginFolder folder;
    folder.Add(ORVETICA_TEST_FAKE_IMAGE_ACTIVATE, "p64i_activate.so");
    // The mixed-case name is accepted like the others, and its hint shows it in lower case as
    // <p64i_dialog.so>.
    folder.Add(ORVETICA_TEST_FAKE_IMAGE_DIALOG, "P64I_Dialog.so");
    folder.Add(ORVETICA_TEST_FAKE_IMAGE_BOTH, "p64i_both.so");
    folder.Add(ORVETICA_TEST_FAKE_IMAGE_NEITHER, "p64i_neither.so");
    folder.Add(ORVETICA_TEST_FAKE_IMAGE_REJECT, "p64i_reject.so");
    folder.Add(ORVETICA_TEST_FAKE_IMAGE_LONG, "p64i_long.so");
    // Anyone of the group could have put code into this one.
    folder.Add(ORVETICA_TEST_FAKE_IMAGE_ACTIVATE, "p64i_open.so", std::filesystem::perms(0775));
    // The same library is listed when its name starts with p64i_; under this name it gives neither
    // an item nor a module.
    folder.Add(ORVETICA_TEST_FAKE_IMAGE_ACTIVATE, "d64_camera.so");
    folder.Write("p64i_notes.txt", "not a plug-in");
    folder.Write("p64i_broken.so", "not a library either");
    // The module count runs on across scans, and tests that ran earlier in the process may have
    // raised it. Only the difference from this value is meaningful.
    const int32_t before = ImagePluginModuleCount();

    const TImagePluginScan scan = ScanImagePlugins(folder.Folder(), &RecordingCallback, kMainWindow);

    std::vector<std::pair<std::string, std::string>> items;
    for (const TImagePluginItem& item : scan.Items) {
        items.emplace_back(item.Caption, item.Hint);
        EXPECT_GT(item.Module, before);
    }
    // Sorting makes the comparison independent of the order in which the folder is read. Pairs
    // compare by caption first, then by hint, which puts the three "Fake plug-in " entries in the
    // order both, dialog, neither.
    std::sort(items.begin(), items.end());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {std::string(80, 'C') + " ", "Does what the test asks <p64i_long.so>"},
        {"Fake activate ", "Runs at once <p64i_activate.so>"},
        {"Fake plug-in ", "Does what the test asks <p64i_both.so>"},
        {"Fake plug-in ", "Does what the test asks <p64i_dialog.so>"},
        {"Fake plug-in ", "Does what the test asks <p64i_neither.so>"},
    };
    EXPECT_EQ(items, expected);
    EXPECT_EQ(scan.CameraControlModule, 0);
    // The refused one is kept loaded, the group-writable and broken ones
    // never were.
    EXPECT_EQ(ImagePluginModuleCount() - before, 6);
    // The activate library is left out because its init is recorded with one argument,
    // "init(4242)", while the others record three.
    for (const TImagePluginItem& item : scan.Items)
        if (item.Hint.find("activate") == std::string::npos) {
            EXPECT_EQ(FakeImagePluginCalls(item.Module), "init(4242,0,0)") << item.Hint;
        }
    EXPECT_TRUE(Ui.Boxes.empty());
}

TEST_F(ImagePlugins, ScanGivesTheMakersCameraPluginNoItem)
{
    TPluginFolder folder;
    // This is the library that gets an item as p64i_activate.so, so the file name alone moves it
    // from Items to CameraControlModule. It is still initialized like the others.
    folder.Add(ORVETICA_TEST_FAKE_IMAGE_ACTIVATE, "p64iMarlisk.so");
    const TImagePluginScan scan = ScanImagePlugins(folder.Folder(), &RecordingCallback, kMainWindow);
    EXPECT_TRUE(scan.Items.empty());
    ASSERT_NE(scan.CameraControlModule, 0);
    EXPECT_EQ(FakeImagePluginCalls(scan.CameraControlModule), "init(4242)");
}

TEST_F(ImagePlugins, ScanOfAFolderWithoutPluginsFindsNothing)
{
    TPluginFolder folder;
    const TImagePluginScan scan = ScanImagePlugins(folder.Folder(), &RecordingCallback, kMainWindow);
    EXPECT_TRUE(scan.Items.empty());
    EXPECT_EQ(scan.CameraControlModule, 0);
    EXPECT_TRUE(ScanImagePlugins("relative/", &RecordingCallback, kMainWindow).Items.empty());
}

TEST_F(ImagePlugins, RunReportsPluginsThatBreakTheRulesOnlyWhenChosen)
{
    struct Case
    {
        const char* Built;
        const char* Text;
    };
    // The scan lists such plug-ins without complaint, and the message comes from RunImagePlugin. A
    // null Built stands for module 0, which is reported as the missing camera control plug-in.
    const Case cases[] = {
        {nullptr, "Camera control plug-in not installed"},
        {ORVETICA_TEST_FAKE_IMAGE_NEITHER, "PLUGIN ERROR: Cannot find pi_activate() or pi_dialog()"},
        {ORVETICA_TEST_FAKE_IMAGE_BOTH, "PLUGIN ERROR: both pi_activate() and pi_dialog() are implemented."},
        {ORVETICA_TEST_FAKE_IMAGE_NOPROCESS, "PLUGIN ERROR: pi_process() not found"},
    };
    // With an image open, the box can't come from the check for a missing image, which also shows
    // exactly one.
    Open();
    for (const Case& c : cases) {
        Ui.Boxes.clear();
        const int32_t module = c.Built != nullptr ? LoadOne(c.Built) : 0;
        RunImagePlugin(module, "Fake plug-in ");
        ASSERT_EQ(Ui.Boxes.size(), 1u) << c.Text;
        EXPECT_EQ(Ui.Boxes[0].Caption, "Error");
        EXPECT_EQ(Ui.Boxes[0].Text, c.Text);
        if (module != 0) {
            // The record ends after init: even where an entry point exists, as in the library with
            // both, it is not called.
            EXPECT_EQ(FakeImagePluginCalls(module), "init(4242,0,0)");
        }
    }
    EXPECT_TRUE(CallbackLog().Calls.empty());
}

TEST_F(ImagePlugins, ActivateGetsTheActiveWindowOrZeros)
{
    const int32_t module = LoadOne(ORVETICA_TEST_FAKE_IMAGE_ACTIVATE);
    RunImagePlugin(module, "Fake activate ");
    EXPECT_EQ(FakeImagePluginCalls(module), "init(4242) activate(0,0) version(906)");

    TAstroDocument* document = Open();
    const int64_t window = PluginWindowValue(document->View);
    const int64_t handle = PluginWindowHandle(document->View);
    ASSERT_NE(window, 0);
    ASSERT_NE(handle, 0);
    RunImagePlugin(module, "Fake activate ");
    // The record accumulates over the module's life, so the second run appends to the first.
    // Without a window the arguments were 0,0; now they are the window's value and handle.
    EXPECT_EQ(FakeImagePluginCalls(module), "init(4242) activate(0,0) version(906) activate(" +
                                                std::to_string(window) + "," + std::to_string(handle) +
                                                ") version(906)");
    // A plug-in run through activate gets no undo level prepared, unlike the dialog kind.
    EXPECT_EQ(document->UndoLevelCount(), 0);
    EXPECT_TRUE(Ui.Boxes.empty());
}

TEST_F(ImagePlugins, DialogPluginWithoutAnImageIsNotCalled)
{
    const int32_t module = LoadOne(ORVETICA_TEST_FAKE_IMAGE_DIALOG);
    RunImagePlugin(module, "Fake plug-in ");
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    // The missing image is reported under the plug-in's own caption, not under "Error" as for
    // plug-ins that break the rules.
    EXPECT_EQ(Ui.Boxes[0].Caption, "Fake plug-in ");
    EXPECT_EQ(FakeImagePluginCalls(module), "init(4242,0,0)");
    EXPECT_TRUE(CallbackLog().Calls.empty());
}

TEST_F(ImagePlugins, DialogPluginGetsThePreparedDocument)
{
    const int32_t module = LoadOne(ORVETICA_TEST_FAKE_IMAGE_DIALOG);
    TAstroDocument* document = Open(8, 6, 3.0f);
    const int64_t window = PluginWindowValue(document->View);
    const int64_t handle = PluginWindowHandle(document->View);

    RunImagePlugin(module, "Fake plug-in ");

    EXPECT_EQ(FakeImagePluginCalls(module), "init(4242,0,0) dialog(" + std::to_string(window) + "," +
                                                std::to_string(handle) + ") shown(0)");
    ASSERT_EQ(CallbackLog().Calls.size(), 1u);
    EXPECT_EQ(CallbackLog().Calls[0][0], AC_SHOWDIALOG);
    EXPECT_EQ(CallbackLog().Calls[0][3], PI_DIALOG_PREVIEW | PI_DIALOG_REALTIME);
    EXPECT_EQ(CallbackLog().PendingDocument, document);
    EXPECT_TRUE(CallbackLog().PendingProcess);
    EXPECT_TRUE(CallbackLog().PendingEvent);
    EXPECT_EQ(document->UndoLevelCount(), 1);
    // Nothing stays pending for the next run.
    EXPECT_EQ(PendingPluginDocument, nullptr);
    EXPECT_EQ(PendingPluginProcess, nullptr);
    EXPECT_EQ(PendingPluginEvent, nullptr);
}

TEST_F(ImagePlugins, DialogPluginWorksOnADuplicateWithTheChosenWindowsHandle)
{
    GlobalOptions.Image.DuplicateOneOps = true;
    const int32_t module = LoadOne(ORVETICA_TEST_FAKE_IMAGE_DIALOG);
    TAstroDocument* document = Open(8, 6, 3.0f);
    const int64_t handle = PluginWindowHandle(document->View);

    RunImagePlugin(module, "Fake plug-in ");

    // The duplicate is made inside the run, so the callback's snapshot is the way to get hold of
    // it.
    TAstroDocument* duplicate = CallbackLog().PendingDocument;
    ASSERT_NE(duplicate, nullptr);
    ASSERT_NE(duplicate, document);
    // The two arguments belong to different windows: the value is the duplicate's, the handle that
    // of the window the user chose.
    EXPECT_EQ(FakeImagePluginCalls(module), "init(4242,0,0) dialog(" +
                                                std::to_string(PluginWindowValue(duplicate->View)) + "," +
                                                std::to_string(handle) + ") shown(0)");
    EXPECT_EQ(duplicate->UndoLevelCount(), 1);
    EXPECT_EQ(document->UndoLevelCount(), 0);
}

TEST_F(ImagePlugins, FinalizeCallsEveryModuleThatExportsIt)
{
    const int32_t dialog = LoadOne(ORVETICA_TEST_FAKE_IMAGE_DIALOG);
    const int32_t activate = LoadOne(ORVETICA_TEST_FAKE_IMAGE_ACTIVATE);
    // The 0 in the list is passed over, and the activate library, which has no finalize, keeps its
    // record unchanged. The dialog library receives the 77 as given.
    FinalizeImagePlugins({activate, dialog, 0}, 77);
    EXPECT_EQ(FakeImagePluginCalls(dialog), "init(4242,0,0) finalize(77)");
    EXPECT_EQ(FakeImagePluginCalls(activate), "init(4242)");
}

TEST_F(ImagePlugins, WindowValuesOfClosedWindowsCountAsNone)
{
    TAstroDocument* first = Open();
    TAstroDocument* second = Open();
    const int64_t value = PluginWindowValue(first->View);
    EXPECT_EQ(PluginWindowOf(value), first->View);
    EXPECT_EQ(PluginWindowOf(PluginWindowValue(second->View)), second->View);
    EXPECT_EQ(PluginWindowOf(0), nullptr);
    // A number that matches no open window gives null.
    EXPECT_EQ(PluginWindowOf(value + 8), nullptr);
    // Closing, then gone from the frame.
    IMainChild* window = first->View;
    static_cast<TFakeMainChild*>(window)->Closed = true;
    EXPECT_EQ(PluginWindowOf(value), nullptr);
    // The flag is taken back so that the next null can only come from the removal from the frame.
    static_cast<TFakeMainChild*>(window)->Closed = false;
    frame.Remove(window);
    EXPECT_EQ(PluginWindowOf(value), nullptr);
}

} // namespace image_plugins_test

} // namespace ov::test
