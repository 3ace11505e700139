/*
 * Covers the editing of the preprocessing file lists and what happens when the user confirms them.
 * The fixture shares one session between the tests' direct access and the editor: tests preset the
 * session's lists, call the editor, and compare the lists and the callbacks it fired. Message
 * boxes go to a recorder whose answers must be queued before the call that asks. The OK tests pass
 * the editor on in a context together with the recent entries and a store callback. The last part
 * works on real folders and file locks to decide which leftovers of the combine engine may be
 * deleted.
 */
#include "preprocessing/PreprocListEditor.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "preprocessing/PreprocOptionRules.h"
#include "preprocessing/PreprocWindowRules.h"
#include "preprocessing/TPPRecent.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/TSigmaMan.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace ov::test {
namespace preproc_list_editor_test {

using platform::test::TTempFolder;

// Each test gets a fresh folder, session and editor. What outlives a test is global, namely the
// service pointer and the options, so the destructor has to undo both.
class PreprocListEditorTest : public ::testing::Test
{
protected:
    PreprocListEditorTest()
    {
        vcl::SetUiServices(&ui);
        lists.OnListChanged = [this](int32_t kind) { changed.push_back(kind); };
        // This filter decides which extensions may enter a list when several names are added, so
        // the results of the adding tests depend on it.
        lists.FilterItemText = "FITS files (*.fit;*.fits)";
    }
    ~PreprocListEditorTest() override
    {
        // The recorder is a member and dies with the fixture, so the global pointer to it must be
        // dropped first. The options are reset because confirming writes into them.
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    // Produces paths only and creates no files, so tests built on it also show that adding does
    // not require the file to exist.
    std::vector<std::string> Names(const std::string& stem, int32_t n, const std::string& ext = ".fit")
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < n; ++i)
            names.push_back(folder / (stem + std::to_string(i) + ext));
        return names;
    }

    TTempFolder folder;
    vcl::TRecordingUiServices ui;
    TPreprocSession session;
    // The editor is built on the session, so the session must be declared before it: members are
    // constructed in order of declaration.
    TPreprocListEditor lists{session};
    std::vector<int32_t> changed;
};

// The adding rules, one case a row: the list before, what is added, the
// list after.
TEST_F(PreprocListEditorTest, AddingRules)
{
    const std::string avi = folder / "jup.avi";
    const std::string fit = folder / "a.fit";
    // The image list is a real file because adding it makes the editor read it. Names below the
    // first line go to the images, and those after a section line such as #darkframe go to that
    // section's list.
    const std::string ilp = folder.Write("set.ilp", "#ILP\r\n" + folder / "il1.fit" + "\r\n#darkframe\r\n" +
                                                        folder / "id1.fit" + "\r\n");
    // A session is recognised by its first line, not by its extension: notes.txt below is also a
    // text file and is treated as an ordinary name.
    const std::string pre =
        folder.Write("session.txt", "#PREPROCESSING\r\nImage=" + folder / "s1.fit" + "\r\n");
    const std::string plainText = folder.Write("notes.txt", "hello");
    struct TCase
    {
        const char* Name;
        int32_t Kind;
        std::vector<std::string> Before;
        std::vector<std::string> Added;
        std::vector<std::string> After;
    };
    std::vector<std::string> hundred = Names("d", 100);
    std::vector<std::string> threeHundred = Names("e", 300);
    // The size limit looks at the list before the call: 100 darks refuse one more, while 300 onto
    // an empty list all go in. A video replaces still images but is refused by the flats. The
    // defect list holds one file, so the last name wins. An empty name ends the run, and b.fit
    // after it is not added.
    const std::vector<TCase> cases = {
        {"avi onto flats", kListFlat, {fit}, {avi}, {fit}},
        {"avi onto fits images", kListImages, {fit, folder / "b.fit"}, {avi}, {avi}},
        {"101st dark", kListDark, hundred, {folder / "x.fit"}, hundred},
        {"300 onto empty darks", kListDark, {}, threeHundred, threeHundred},
        {"duplicate", kListImages, {fit}, {fit, folder / "b.fit"}, {fit, folder / "b.fit"}},
        {"image list", kListImages, {fit}, {ilp}, {folder / "il1.fit"}},
        {"session text", kListImages, {fit}, {pre}, {folder / "s1.fit"}},
        {"lone plain text", kListImages, {}, {plainText}, {plainText}},
        {"mixed extensions",
         kListImages,
         {},
         {fit, folder / "b.png", folder / "c.fits", folder / "noext"},
         {fit, folder / "c.fits"}},
        {"defect replaced", kListDefect, {fit}, {folder / "m1.fit", folder / "m2.fit"}, {folder / "m2.fit"}},
        {"empty name ends", kListBias, {}, {fit, "", folder / "b.fit"}, {fit}},
    };
    for (const TCase& c : cases) {
        // All lists are emptied, not just the one under test, because the image list row also
        // fills the darks.
        session.ClearLists();
        session.Lists[static_cast<size_t>(c.Kind)] = c.Before;
        lists.AddNames(c.Kind, c.Added);
        EXPECT_EQ(session.Lists[static_cast<size_t>(c.Kind)], c.After) << c.Name;
    }
}

TEST_F(PreprocListEditorTest, SecondVideoOfTheSameKindIsAppended)
{
    lists.AddNames(kListImages, {folder / "a.avi"});
    lists.AddNames(kListImages, {folder / "b.avi"});
    EXPECT_EQ(session.Lists[kListImages], (std::vector<std::string>{folder / "a.avi", folder / "b.avi"}));
    // Both are videos, but the extension decides: a further .avi joins the list, and a .ser starts
    // it anew.
    lists.AddNames(kListImages, {folder / "c.ser"});
    EXPECT_EQ(session.Lists[kListImages], (std::vector<std::string>{folder / "c.ser"}));
}

TEST_F(PreprocListEditorTest, DuplicatesFlagLetsANameComeTwice)
{
    // Without the flag the second name would be dropped, as in the duplicate row of the adding
    // rules.
    lists.AllowDuplicates = true;
    lists.AddNames(kListImages, {folder / "a.fit", folder / "a.fit"});
    EXPECT_EQ(session.ListCount(kListImages), 2);
}

TEST_F(PreprocListEditorTest, AddingClearsTheColourHintAndUpdatesTheCaption)
{
    // The hint is kept outside the fixture, so it is switched on here to show that adding turns it
    // off.
    SetColourCameraHint(true);
    lists.AddNames(kListFlat, {folder / "f1.fit", folder / "f2.fit"});
    EXPECT_FALSE(ColourCameraHint());
    // Two names added in one call give one notification, not one per name.
    EXPECT_EQ(changed, std::vector<int32_t>{kListFlat});
    EXPECT_EQ(lists.ListLabel(kListFlat), "Flat Fields 2");
}

TEST_F(PreprocListEditorTest, BrowserSkipsMarkedAndUnselectedItems)
{
    TPreprocBrowserFiles files;
    files.Folder = folder.Path();
    // The two flags are selected and marked. So b.fit is left out although selected, and c.fit
    // because it is not selected. The bracketed entry is an open document, so it is taken as it
    // stands, without the folder in front.
    files.Items = {
        {"a.fit", true, false}, {"b.fit", true, true}, {"c.fit", false, false}, {"[ #3 M42 ]", true, false}};
    files.Current = 2;
    lists.AddBrowserFiles(kListImages, files);
    EXPECT_EQ(session.Lists[kListImages], (std::vector<std::string>{folder / "a.fit", "[ #3 M42 ]"}));

    // From a key with one item selected the current one comes too.
    session.ClearLists();
    // Now c.fit, the item at index 2, is taken as well. It appears between the others because the
    // order of the browser is kept, not the order of selection.
    files.TakeCurrent = true;
    lists.AddBrowserFiles(kListDark, files);
    EXPECT_EQ(session.Lists[kListDark],
              (std::vector<std::string>{folder / "a.fit", folder / "c.fit", "[ #3 M42 ]"}));
}

TEST_F(PreprocListEditorTest, FolderBringsItsFiles)
{
    TTempFolder frames;
    // The files are written in reverse order, so the expected result shows sorting by name. The
    // subfolder must not turn up as an entry.
    frames.Write("f2.fit", "x");
    frames.Write("f1.fit", "x");
    std::filesystem::create_directory(frames / "sub");
    lists.AddFolder(kListFlat, frames.Path());
    EXPECT_EQ(session.Lists[kListFlat], (std::vector<std::string>{frames / "f1.fit", frames / "f2.fit"}));
}

// A list naming itself, or two naming each other, is loaded once: the
// names of a list are added without diversion.
TEST_F(PreprocListEditorTest, ImageListNamingItselfLoadsOnce)
{
    // The path is worked out before the file exists because the file has to contain its own name.
    const std::string self = folder / "self.ilp";
    const std::string other = folder / "other.ilp";
    const std::string frame = folder.Write("l1.fit", "x");
    folder.Write("self.ilp", "#ILP\r\n" + self + "\r\n" + frame + "\r\n");
    folder.Write("other.ilp", "#ILP\r\n" + self + "\r\n");
    std::vector<std::vector<std::string>> reports;
    lists.OnReportMissingFiles = [&](const std::vector<std::string>& m) { reports.push_back(m); };

    // Its own name is not a frame type of the filter, so only the frame stays.
    lists.AddNames(kListImages, {self});
    EXPECT_EQ(session.Lists[kListImages], (std::vector<std::string>{frame}));
    // The second list names only the first, which is stored as a plain entry and not opened in
    // turn. That is what keeps two lists that name each other from loading without end.
    lists.AddNames(kListImages, {other});
    EXPECT_EQ(session.Lists[kListImages], (std::vector<std::string>{self}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(PreprocListEditorTest, ImageListReportsMissingFilesAndKeepsThem)
{
    const std::string present = folder.Write("l1.fit", "x");
    const std::string ilp = folder.Write("m.ilp", "#ILP\r\n" + present + "\r\n\r\n" + folder / "gone.fit" +
                                                      "\r\n#bias\r\n" + folder / "b.fit" + "\r\n");
    // Loading replaces the frame lists even where the file has no section for them, so the preset
    // dark disappears. The defect list is left as it was.
    session.Lists[kListDefect] = {present};
    session.Lists[kListDark] = {present};
    std::vector<std::string> missing;
    int32_t resets = 0;
    // The callback overwrites its variable, so the two missing names from different sections can
    // only both be seen if they arrive in one report. The missing files still stay in their lists.
    lists.OnReportMissingFiles = [&](const std::vector<std::string>& m) { missing = m; };
    lists.OnResetCaption = [&] { ++resets; };
    ASSERT_TRUE(lists.LoadImageListFile(ilp));
    EXPECT_EQ(session.Lists[kListImages], (std::vector<std::string>{present, folder / "gone.fit"}));
    EXPECT_TRUE(session.Lists[kListDark].empty());
    EXPECT_EQ(session.Lists[kListBias], (std::vector<std::string>{folder / "b.fit"}));
    EXPECT_EQ(session.Lists[kListDefect], (std::vector<std::string>{present}));
    EXPECT_EQ(missing, (std::vector<std::string>{folder / "gone.fit", folder / "b.fit"}));
    EXPECT_EQ(resets, 1);

    // Not an image list: nothing changes.
    EXPECT_FALSE(lists.LoadImageListFile(folder.Write("bad.ilp", "hello\r\nx\r\n")));
    // A first line other than the expected one must be noticed before any list is cleared.
    EXPECT_EQ(session.ListCount(kListImages), 2);
}

TEST_F(PreprocListEditorTest, SortKeepsFramesInTheirSessions)
{
    // The separators stay at their positions and each stretch is sorted by itself. Sorting across
    // them would move a2.fit into the first session.
    session.Lists[kListImages] = {"/d/c.fit",  "/d/A.fit", "_._o_._2", "/d/b.fit",
                                  "/d/a2.fit", "_._o_._3", "/d/z.fit"};
    lists.SortSessions(kListImages);
    EXPECT_EQ(session.Lists[kListImages],
              (std::vector<std::string>{"/d/A.fit", "/d/c.fit", "_._o_._2", "/d/a2.fit", "/d/b.fit",
                                        "_._o_._3", "/d/z.fit"}));
}

TEST_F(PreprocListEditorTest, SessionsDocumentEntriesAndCaptions)
{
    // A separator is refused while the list is empty and again directly after another one, so no
    // session can be without frames when the next begins. The new separator is numbered 2 because
    // the frames before it form the first session.
    EXPECT_FALSE(lists.AddSession(kListImages));
    session.Lists[kListImages] = {"/d/a.fit", "[ #4 M31 ]"};
    session.Lists[kListFlat] = {"[ #4 M31 ]"};
    EXPECT_TRUE(lists.AddSession(kListImages));
    EXPECT_FALSE(lists.AddSession(kListImages));
    EXPECT_EQ(session.Lists[kListImages].back(), "_._o_._2");
    session.Lists[kListImages].push_back("/d/b.fit");
    // Separators are not counted: the list has four entries but three frames. For the same reason
    // index 3 is shown as 3/3, and the separator at index 2 gives the plain caption.
    EXPECT_EQ(lists.ListLabel(kListImages), "Images 3");
    EXPECT_EQ(lists.WindowCaption(kListImages, 3), "3/3 /d/b.fit");
    EXPECT_EQ(lists.WindowCaption(kListImages, 2), "Preprocessing");
    EXPECT_EQ(lists.WindowCaption(kListImages, -1), "Preprocessing");

    // The document is named without the brackets of its list entry. The result tells which lists
    // changed, here two, so the caller can refresh just those.
    EXPECT_EQ(lists.RemoveDocumentEntry("#4 M31"), (std::vector<int32_t>{kListImages, kListFlat}));
    EXPECT_EQ(lists.ListLabel(kListImages), "Images 2");
    EXPECT_EQ(lists.ListLabel(kListFlat), "Flat Fields");
    session.Lists[kListDefect] = {"/d/m.fit"};
    EXPECT_FALSE(lists.AddSession(kListDefect));
}

// --- OK ---

TEST_F(PreprocListEditorTest, OkWithOnlySeparatorsOrOnlyBiasClosesAsCancel)
{
    TPPRecent recent;
    std::vector<std::string> items;
    TPreprocOkContext context{lists, recent, items, 0, {}};
    // Separators alone are not frames. The list is emptied and the dialog closes as if cancelled,
    // without a question.
    session.Lists[kListImages] = {"_._o_._2", "_._o_._3"};
    EXPECT_EQ(PreprocOkClick(context), TPreprocOkResult::CloseCancel);
    EXPECT_TRUE(session.Lists[kListImages].empty());

    // The bias file exists, so no missing file question can interfere: the cancel comes from
    // having no images.
    session.Lists[kListBias] = {folder.Write("b.fit", "x")};
    EXPECT_EQ(PreprocOkClick(context), TPreprocOkResult::CloseCancel);
    EXPECT_TRUE(ui.Boxes.empty());
}

TEST_F(PreprocListEditorTest, OkAsksForAMissingLastFile)
{
    TPPRecent recent;
    std::vector<std::string> items{"Recent files ..."};
    int32_t stores = 0;
    TPreprocOkContext context{lists, recent, items, 3, [&] { ++stores; }};
    // The first file is real and the last one is not, so the question has to come from testing the
    // end of the list.
    const std::string first = folder.Write("M42_01.fit", "x");
    session.Lists[kListImages] = {first, folder / "M42_02.fit"};
    ui.Answers.push_back(vcl::IDCANCEL);
    EXPECT_EQ(PreprocOkClick(context), TPreprocOkResult::StayOnFiles);
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Warning");
    EXPECT_EQ(ui.Boxes[0].Text, "Cannot find file\n\n" + folder / "M42_02.fit" + "\n\nContinue anyway?");
    // A cancelled question must leave nothing behind, so the store callback has not run yet.
    EXPECT_EQ(stores, 0);

    ui.Answers.push_back(vcl::IDOK);
    lists.BrowserFolder = folder.Path() + "/";
    EXPECT_EQ(PreprocOkClick(context), TPreprocOkResult::CloseOk);
    EXPECT_EQ(stores, 1);
    // The caption joins the first and last number of the series and adds the count. It goes below
    // the heading, which keeps its place at the top.
    EXPECT_EQ(items, (std::vector<std::string>{"Recent files ...", "M42_01-02[2]"}));
    std::vector<std::string> restored;
    recent.RestoreList("M42_01-02[2]", 10, restored);
    EXPECT_EQ(restored, session.Lists[kListImages]);
    // A successful OK also keeps the browser's folder and the filter index 3 from the context in
    // the global options.
    EXPECT_EQ(GlobalOptions.Files.PreprocDir, folder.Path() + "/");
    EXPECT_EQ(GlobalOptions.Preprocessing.LastFilter, 3);

    // The same set-up again moves its caption to the top once.
    items.push_back("older");
    // The last file is still missing, so the question returns and needs a new answer.
    ui.Answers.push_back(vcl::IDOK);
    PreprocOkClick(context);
    EXPECT_EQ(items, (std::vector<std::string>{"Recent files ...", "M42_01-02[2]", "older"}));
}

TEST_F(PreprocListEditorTest, OkAsksForDemosaicOfRawFramesWithAlignment)
{
    TPPRecent recent;
    std::vector<std::string> items;
    TPreprocOkContext context{lists, recent, items, 0, {}};
    // The raw file exists, so the missing file question is passed and the only box comes from the
    // alignment of raw frames without demosaic.
    session.Lists[kListImages] = {folder.Write("a.CR2", "x")};
    session.AlignMode = kAlignAuto;
    ui.Answers.push_back(vcl::IDCANCEL);
    EXPECT_EQ(PreprocOkClick(context), TPreprocOkResult::StayOnOptions);
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Text, "Stacking DSLR images requires Demosaic.\nContinue anyway?");

    session.CBDemosaicRGB = true;
    // No answer is queued because no question is expected, and the count of boxes must stay at 1.
    EXPECT_EQ(PreprocOkClick(context), TPreprocOkResult::CloseOk);
    EXPECT_EQ(ui.Boxes.size(), 1u);
}

TEST_F(PreprocListEditorTest, MissingFilesTestOnlyFirstAndLastFiles)
{
    // The missing middle.fit goes unnoticed because only the ends of a list are tested, and the
    // last entry is an open document with no file to look for.
    session.Lists[kListImages] = {folder.Write("a.fit", "x"), folder / "middle.fit", "[ #2 M1 ]"};
    session.Lists[kListDark] = {folder / "d1.fit", folder / "d2.fit"};
    session.Lists[kListDefect] = {folder / "defect.fit"};
    // Both darks are missing but only the first is named, so a list reports one file at most here.
    // The defect file counts only once its option is on.
    EXPECT_EQ(PreprocMissingListFiles(lists), (std::vector<std::string>{folder / "d1.fit"}));
    session.CBDmapFl = true;
    EXPECT_EQ(PreprocMissingListFiles(lists),
              (std::vector<std::string>{folder / "d1.fit", folder / "defect.fit"}));
}

// --- Leftovers of the combine engine ---

TEST_F(PreprocListEditorTest, DeleteTempFilesRemovesOnlyCrashedRunsFolders)
{
    // A crashed run: its folder, lock file and blocks remain, nobody holds the lock.
    const std::string crashed = folder / "OrveticaCombineAbc123";
    std::filesystem::create_directory(crashed);
    folder.Write("OrveticaCombineAbc123/Combine.lock");
    folder.Write("OrveticaCombineAbc123/PreProc0000.tmp", "blocks");
    // A living engine holds the lock of its folder.
    const std::string living = folder / "OrveticaCombineLive01";
    std::filesystem::create_directory(living);
    const std::string livingLock = folder.Write("OrveticaCombineLive01/Combine.lock");
    folder.Write("OrveticaCombineLive01/PreProc0001.tmp", "blocks");
    const int held = open(livingLock.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock belongs to the open file description, so this lock also stops a second open of the
    // file within the same process. That lets one test play both the living engine and the
    // cleaner. LOCK_NB makes a conflict fail at once instead of hanging the test.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    // Foreign things in the same folder.
    folder.Write("PreProc0002.tmp", "someone else's");
    // The name prefix is not enough: a folder without a lock file is left alone, as is the loose
    // block file above, because neither can be tied to an ended run.
    std::filesystem::create_directory(folder / "OrveticaCombineNoLck");

    // The result counts removed folders, not files: the crashed run had a lock file and a block
    // but counts as 1.
    EXPECT_EQ(DeleteTempFiles(folder.Path()), 1);
    EXPECT_FALSE(std::filesystem::exists(crashed));
    EXPECT_TRUE(std::filesystem::exists(living + "/PreProc0001.tmp"));
    EXPECT_TRUE(std::filesystem::exists(folder / "PreProc0002.tmp"));
    EXPECT_TRUE(std::filesystem::exists(folder / "OrveticaCombineNoLck"));
    // Closing the descriptor releases the lock, as the end of the process would. The folder that
    // was kept a moment ago now counts as left over and is removed.
    close(held);
    EXPECT_EQ(DeleteTempFiles(folder.Path()), 1);
    EXPECT_FALSE(std::filesystem::exists(living));
}

// The engine itself holds its folder's lock while it lives.
TEST_F(PreprocListEditorTest, LivingEngineKeepsItsBlocks)
{
    TAImage frame;
    frame.Resize(200, 200, false);
    std::string spill;
    {
        TSigmaMan engine(0, folder.Path());
        ASSERT_EQ(engine.AddImage(frame, 1.0f), TSigmaMan::kAdded);
        // The path is copied out because it is needed after the engine is gone.
        spill = engine.SpillFolder();
        ASSERT_FALSE(spill.empty());
        // Zero proves that the engine took the lock on its own. The inner block then ends its
        // life, and its destructor has to remove the folder without help from the cleaner.
        EXPECT_EQ(DeleteTempFiles(folder.Path()), 0);
        EXPECT_TRUE(std::filesystem::exists(spill + "/PreProc0000.tmp"));
    }
    EXPECT_FALSE(std::filesystem::exists(spill));
}

TEST_F(PreprocListEditorTest, TempFolderAndDiskCaption)
{
    session.EdTempDir = folder.Path();
    EXPECT_EQ(session.TempFolder(), folder.Path() + "/");
    // A folder that does not exist is not created or returned; the general temporary folder is
    // used instead. In both cases the result ends in a slash, so file names can be appended
    // directly.
    session.EdTempDir = folder / "missing";
    std::string fallback = GlobalOptions.TempDir();
    if (fallback.back() != '/') fallback += '/';
    EXPECT_EQ(session.TempFolder(), fallback);

    const std::string caption = DiskSpaceCaption("Save all images", folder.Path());
    // The free space differs between machines, so only the text around the number is compared.
    // Where the space cannot be read, as for the missing folder, the caption stays without
    // brackets.
    EXPECT_TRUE(caption.starts_with("Save all images (")) << caption;
    EXPECT_TRUE(caption.ends_with(" Gb available)")) << caption;
    EXPECT_EQ(DiskSpaceCaption("Save all images", folder / "missing"), "Save all images");
}

} // namespace preproc_list_editor_test
} // namespace ov::test
