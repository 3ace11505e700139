// The image commands on documents in the windows of a fake MDI frame: open,
// command line, save, undo, rename and the finishing of new documents.

#include "app/commands/CommandPath.h"
#include "app/commands/DocumentSaving.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/mainwindow/RunScriptFile.h"
#include "app/mainwindow/SaveDialogs.h"
#include "core/app/CommandTestSupport.h"
#include "core/imagefiles/FitsTestSupport.h"
#include "dialogs/IFormUndo.h"
#include "imagefiles/OpenImageFile.h"
#include "vcl/FormFactory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ov::test {
namespace {

using fitstest::TTempFolder;

std::string DataFile(const std::string& relative)
{
    return std::string(ORVETICA_TEST_DATA) + "/" + relative;
}

// Fixture for the commands on single documents. It resets state that is held outside the fixture
// and would otherwise reach the next test: the notice about undo levels before each test, the
// script runner and the undo form's factory after it.
class ImageCommands : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // UndoList gives its notice only once, so without this reset the undo list test would
        // depend on which tests ran before it.
        ResetUndoLevelsInfo();
    }
    void TearDown() override
    {
        // A runner set by a test may hold references to that test's locals, which are gone by now.
        SetScriptFileRunner(nullptr);
        vcl::TFormFactory<IFormUndo>::Release();
        vcl::TFormFactory<IFormUndo>::Install(nullptr);
        CommandTest::TearDown();
    }

    TOVMasterImage& Commands() { return *OVMasterImage; }

    // gtest makes a new fixture object for each test, so every test works in a temporary folder of
    // its own.
    TTempFolder folder;
};

// Parameters are joined by spaces until the text has a dot, then a new name starts: "My" and
// "File.fit" become "My File.fit", while "a.fit" and "b.fit" stay two names. "-script" with one
// name gives the script; with a third parameter, "-script a.bas" is read as a file name. "lang" is
// dropped when it stands alone but joined when something follows it.
TEST(CommandLine, ParametersAreJoinedUntilTheyNameAFile)
{
    struct TCase
    {
        std::vector<std::string> Parameters;
        std::vector<std::string> Files;
        std::string Script;
    };
    const TCase cases[] = {
        {{"-script", "a.bas"}, {}, "a.bas"},
        {{"My", "File.fit"}, {"My File.fit"}, ""},
        {{"a.fit", "b.fit"}, {"a.fit", "b.fit"}, ""},
        {{"-script", "a.bas", "b.fit"}, {"-script a.bas", "b.fit"}, ""},
        // A tail without a "." (a folder, a mistyped name) is a name too, so
        // that opening it can say it is no file.
        {{"x"}, {"x"}, ""},
        {{"/data/my", "long", "name.fits", "tail"}, {"/data/my long name.fits", "tail"}, ""},
        {{"/data/my", "night"}, {"/data/my night"}, ""},
        {{"lang"}, {}, ""},
        {{"lang", "a.fit"}, {"lang a.fit"}, ""},
    };
    for (const TCase& c : cases) {
        // Starting from "old" shows that the script is cleared when the command line names none.
        std::string script = "old";
        EXPECT_EQ(CommandLineFiles(c.Parameters, script), c.Files);
        EXPECT_EQ(script, c.Script);
    }
}

TEST(CommandNames, ValidNamesAndFramePaths)
{
    // The blanks at the ends go, each forbidden character becomes one underscore, so the pair |
    // and " gives two, and the final dot gives way to .fit.
    EXPECT_EQ(ValidImageFileName("  m<4>2|\"a\\b/c:d*e?. "), "m_4_2__a_b_c_d_e_.fit");
    EXPECT_EQ(ValidImageFileName("M42.png"), "M42.fit");
    EXPECT_EQ(ValidImageFileName("M42."), "M42.fit");
    // Frames 0 and 1 keep the plain path; frame 3 gets its number before the extension.
    EXPECT_EQ(FramePath("/d/b.ser", 3), "/d/b_3.ser");
    EXPECT_EQ(FramePath("/d/b.ser", 1), "/d/b.ser");
    EXPECT_EQ(FramePath("/d/b.ser", 0), "/d/b.ser");
}

TEST(SaveDialogs, FilterIndexesChooseExtensionDepthAndCompression)
{
    // The filter index counts from 1. Index 8 lies past the last data filter, as 7 does for the
    // view filters below, and yields an empty extension.
    const std::pair<int32_t, std::string> data[] = {{1, ".fit"}, {2, ".fit"}, {3, ".fit"}, {4, ".png"},
                                                    {5, ".tif"}, {6, ".txt"}, {7, ".raw"}, {8, ""}};
    for (const auto& [index, ext] : data)
        EXPECT_EQ(SaveDialogExtension(true, index), ext) << index;
    const std::pair<int32_t, std::string> view[] = {{1, ".jpg"}, {2, ".png"}, {3, ".png"}, {4, ".tif"},
                                                    {5, ".tif"}, {6, ".bmp"}, {7, ""}};
    for (const auto& [index, ext] : view)
        EXPECT_EQ(SaveDialogExtension(false, index), ext) << index;
    // Of the view filters only 3 and 5 write 16 bits, the second of the PNG and of the TIFF pair.
    // The same indexes give false for a data save.
    for (int32_t i = 1; i <= 7; ++i) {
        EXPECT_EQ(SaveDialogIs16BitView(false, i), i == 3 || i == 5) << i;
        EXPECT_FALSE(SaveDialogIs16BitView(true, i));
    }
    // Data filter 2 gives true although the last argument is false, and filter 3 gives false
    // although it is true, so these two decide for themselves. Index 2 of the view filters does
    // not compress.
    EXPECT_TRUE(SaveDialogCompression(true, 2, false));
    EXPECT_FALSE(SaveDialogCompression(true, 3, true));
    EXPECT_TRUE(SaveDialogCompression(true, 1, true));
    EXPECT_FALSE(SaveDialogCompression(false, 2, false));
    EXPECT_EQ(SaveDialogFilter(false).substr(0, 25), "JPEG, *.jpg (8 bit)|*.jpg");
}

TEST_F(ImageCommands, CommandLineRunsTheScriptAloneOrOpensTheFiles)
{
    std::vector<std::string> scripts;
    SetScriptFileRunner([&](const std::string& name) { scripts.push_back(name); });
    Commands().OpenCommandLine({"-script", "a.bas"});
    EXPECT_EQ(scripts, std::vector<std::string>{"a.bas"});
    EXPECT_TRUE(frame.Children.empty());

    const std::string path = folder / "My File.fit";
    std::filesystem::copy_file(DataFile("fits/arange.fits"), path);
    Commands().OpenCommandLine({folder / "My", "File.fit"});
    ASSERT_EQ(frame.Children.size(), 1u);
    EXPECT_EQ(frame.Children[0]->GetDocument()->FilePath, path);

    // A folder or a missing name is refused with a box, never in silence.
    const std::string night = folder / "night";
    std::filesystem::create_directory(night);
    Commands().OpenCommandLine({night});
    Commands().OpenCommandLine({folder / "nope.fits"});
    EXPECT_EQ(frame.Children.size(), 1u);
    ASSERT_EQ(Ui.Boxes.size(), 2u);
    EXPECT_EQ(Ui.Boxes[0].Text, "Cannot find file:\r\n" + night);
    EXPECT_EQ(Ui.Boxes[1].Text, "Cannot find file:\r\n" + folder / "nope.fits");
}

TEST_F(ImageCommands, OtherFramesOfAMultiImageFileOpenAsDocumentsOfTheirOwn)
{
    const std::string path = folder / "test0.fits";
    std::filesystem::copy_file(DataFile("fits/test0.fits"), path);
    GlobalOptions.Files.RememberLastFolder = true;
    TAstroDocument* first = Commands().OpenFile(path, 0, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GlobalOptions.Files.LastOpenDir, folder.Path() + "/");
    // OpenFile shows the first image only; this call adds the other three, each in a window of its
    // own, which makes four.
    Commands().OpenOtherFrames(first, path);
    ASSERT_EQ(frame.Children.size(), 4u);
    // The frame lists the newest first.
    for (int32_t n = 1; n <= 4; ++n) {
        // With four windows, newest first, document n sits at index 4 - n: the first one opened is
        // at 3, the last at 0.
        const TAstroDocument* document = frame.Children[static_cast<size_t>(4 - n)]->GetDocument();
        const std::string name = n == 1 ? "test0.fits" : "test0_" + std::to_string(n) + ".fits";
        EXPECT_EQ(document->GetFileName(), name);
#ifdef ORVETICA_TEST_CFITSIO
        // The peer's numbering is one ahead: document 1 is compared with its number 2, and
        // document 4 with its number 5.
        const fitstest::TCfitsioImage peer = fitstest::CfitsioRead(path, n + 1);
        ASSERT_EQ(peer.status, 0);
        ASSERT_TRUE(
            document->HasSize(static_cast<int32_t>(peer.axes[0]), static_cast<int32_t>(peer.axes[1])));
        EXPECT_TRUE(fitstest::SameBits(fitstest::PlaneValues(*document->Image->Main), peer.Plane(1))) << n;
#endif
    }
}

TEST_F(ImageCommands, OpenRemembersTheFolderOnlyWhenAsked)
{
    GlobalOptions.Files.RememberLastFolder = false;
    GlobalOptions.Files.LastOpenDir = "/old/";
    ASSERT_NE(Commands().OpenFile(DataFile("fits/arange.fits"), 0, false), nullptr);
    EXPECT_EQ(GlobalOptions.Files.LastOpenDir, "");
    // A file that cannot be read: the "Open" box, no document.
    EXPECT_EQ(Commands().OpenFile(folder / "missing.fit", 0, false), nullptr);
    EXPECT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(frame.Children.size(), 1u);
}

TEST_F(ImageCommands, DataSaveRoundTripKeepsPixelsAndWritesTheKeys)
{
    TAstroDocument* document = Commands().OpenFile(DataFile("fits/test0.fits"), 0, false);
    ASSERT_NE(document, nullptr);
    // The changed pixel lets the comparison below tell a real save from a plain copy of the source
    // file.
    document->Image->Main->SetPixel(1, 1, 1234.0f);
    document->SetModified(true);
    GlobalOptions.Files.AddInsKeysOnSave = true;
    GlobalOptions.Observatory.Telescope = "C14";
    GlobalOptions.Files.SaveHistory = true;
    document->History().AddEvent(10, false, "1,1");
    const std::string path = folder / "saved.fit";
    EXPECT_EQ(Commands().SaveDocument(path, true, false, true, false, document), 0);
    EXPECT_EQ(document->FilePath, path);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(mainForm.RecentFiles, std::vector<std::string>{path});
#ifdef ORVETICA_TEST_FITSVERIFY
    fitstest::ExpectVerified(path, true);
#endif
#ifdef ORVETICA_TEST_CFITSIO
    const fitstest::TCfitsioImage peer = fitstest::CfitsioRead(path, 1);
    ASSERT_EQ(peer.status, 0);
    const fitstest::Floats mine = fitstest::PlaneValues(*document->Image->Main);
    const fitstest::Floats theirs = peer.Plane(1);
    ASSERT_EQ(mine.size(), theirs.size());
    for (size_t i = 0; i < mine.size(); ++i)
        ASSERT_EQ(mine[i], theirs[i]) << i;
#endif
    const std::unique_ptr<TAImage> back = OpenImage(path, 0, false);
    ASSERT_NE(back, nullptr);
    bool found = false;
    EXPECT_EQ(back->Header.GetString("TELESCOP", found), "C14");
    EXPECT_EQ(back->Header.GetString("CREATOR", found), "Orvetica 9.0");
    EXPECT_TRUE(back->Header.HasHistoryItems());
}

TEST_F(ImageCommands, FailedSaveReportsAndKeepsPathAndFlags)
{
    TAstroDocument* document = Open();
    document->FilePath = "/data/M31.fit";
    document->SetModified(true);
    for (const bool data : {true, false}) {
        // The folder "missing" is never created, so the write fails for the data save and for the
        // view save alike.
        const std::string path = folder / (data ? "missing/a.fit" : "missing/a.png");
        EXPECT_EQ(Commands().SaveDocument(path, data, false, true, false, document),
                  TOVMasterImage::kSaveFailed);
        EXPECT_EQ(document->FilePath, "/data/M31.fit");
        EXPECT_TRUE(document->IsModified());
        ASSERT_FALSE(Ui.Boxes.empty());
        EXPECT_EQ(Ui.Boxes.back().Caption, "ERROR");
        EXPECT_EQ(Ui.Boxes.back().Text, "Cannot write file to disk");
    }
    EXPECT_TRUE(mainForm.RecentFiles.empty());
    // An empty folder shows that a failed save leaves neither a partial file nor a newly made
    // "missing" folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(ImageCommands, TheCloseQuestionSavesThroughTheCommands)
{
    IDocumentSaving* saving = DocumentSaving();
    ASSERT_NE(saving, nullptr);
    TAstroDocument* document = Open();
    document->SetModified(true);
    // This SaveDocument takes no path and writes to FilePath, so the test chooses failure or
    // success by setting it.
    document->FilePath = folder / "missing/M31.fit";
    EXPECT_EQ(saving->SaveDocument(*document), TSaveResult::Failed);
    EXPECT_TRUE(document->IsModified());
    document->FilePath = folder / "M31.fit";
    EXPECT_EQ(saving->SaveDocument(*document), TSaveResult::Saved);
    EXPECT_FALSE(document->IsModified());
    // No file answer is queued, so the dialog counts as cancelled; the answer pushed next turns
    // the same call into a failed write.
    EXPECT_EQ(saving->SaveAsDialog(*document), TSaveResult::Cancelled);
    Ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{folder / "missing/a.fit"}, 1});
    EXPECT_EQ(saving->SaveAsDialog(*document), TSaveResult::Failed);
}

TEST_F(ImageCommands, ViewSaveClearsTheFlagsOnlyWhenTheFileHoldsTheData)
{
    TAstroDocument* document = Open(4, 3, 100.0f);
    document->Image->AddLoadStatus(1);
    document->ComputeImageRange();
    // With the range 0 to 255 a pixel of 100 is shown as grey 100, so the PNG holds the data and
    // the save may clear the flag.
    document->SetDisplayRange(0.0f, 255.0f, 0);
    document->SetModified(true);
    ASSERT_EQ(Commands().SaveDocument(folder / "same.png", false, false, false, false, document), 0);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->GetFileName(), "same.png");

    // The range 50 to 150 stretches the values, so the greys in the file are no longer the pixel
    // values and the flag must stay.
    document->SetDisplayRange(50.0f, 150.0f, 0);
    document->SetModified(true);
    ASSERT_EQ(Commands().SaveDocument(folder / "stretched.png", false, false, false, false, document), 0);
    EXPECT_TRUE(document->IsModified());
    // A data save to a BMP or JPEG name is a view save.
    document->SetDisplayRange(0.0f, 255.0f, 0);
    // The flag is still set from the stretched save, so it is this call that clears it. The result
    // is only compared with kSaveFailed; other values are accepted.
    EXPECT_NE(Commands().SaveDocument(folder / "v.bmp", true, false, false, false, document),
              TOVMasterImage::kSaveFailed);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->GetFileName(), "v.bmp");
    // JPEG loses data: the edits stay unsaved.
    document->SetModified(true);
    EXPECT_EQ(Commands().SaveDocument(folder / "v.jpg", true, false, false, false, document), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "v.jpg"));
    EXPECT_TRUE(document->IsModified());
}

TEST_F(ImageCommands, SaveAsDialogUsesTheFilterOfTheChoice)
{
    TAstroDocument* document = Open();
    // The name typed ends in .png but filter 5 is chosen, and the filter wins: the file is written
    // as out.tif.
    Ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{folder / "out.png"}, 5});
    EXPECT_EQ(Commands().SaveAsDialog(false, document), 1);
    ASSERT_EQ(Ui.FileDialogs.size(), 1u);
    EXPECT_EQ(Ui.FileDialogs[0].Params.FileName, "M31.jpg");
    EXPECT_TRUE(GlobalOptions.FileDialogUsed);
    // Filter 5 is the 16-bit TIFF view.
    EXPECT_TRUE(std::filesystem::exists(folder / "out.tif"));
    const std::unique_ptr<TAImage> back = OpenImage(folder / "out.tif", 0, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Header.GetInteger("BITPIX"), 16);
    // Cancel: nothing.
    EXPECT_EQ(Commands().SaveAsDialog(true, document), 0);
}

// Stands in for the undo list and accepts at once with level 1, so no modal loop runs.
class TFakeUndoForm : public IFormUndo
{
public:
    void SetDocument(TAstroDocument*) override {}
    vcl::TModalResult ShowModal() override { return Result; }
    int32_t ChosenLevel() const override { return 1; }
    vcl::TModalResult Result = vcl::mrOk;
};

TEST_F(ImageCommands, UndoListInformsOnceAndRedoShowsTheStep)
{
    // A limit of one level counts as no multi-level undo, which is what brings up the notice.
    GlobalOptions.Misc.UndoLevels32 = 1;
    GlobalOptions.Misc.UndoLevels64 = 1;
    vcl::TFormFactory<IFormUndo>::Install([] { return std::make_unique<TFakeUndoForm>(); });
    TAstroDocument* document = Open(8, 6, 1.0f);
    document->PrepareUndo();
    document->Image->Fill(5.0f);
    document->History().AddEvent(10, false, "4,3");

    Commands().UndoList(document);
    Commands().UndoList(document);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Undo levels");
    EXPECT_EQ(Ui.Boxes[0].Text, "Multi-level undo is not enabled, see Options.");

    // Undo then the same command again: the redone step shows 200 ms.
    TAstroDocument* other = Open(8, 6, 1.0f);
    other->PrepareUndo();
    other->History().AddEvent(10, false, "4,3");
    Commands().Undo(other);
    EXPECT_EQ(other->History().Count(), 0);
    EXPECT_EQ(mainForm.StatusTexts.back(), "");
    // With one level Undo works as a toggle: the history goes from 1 to 0 and back to 1. Event
    // kind 10 supplies the "Paste into" of the status text.
    Commands().Undo(other);
    EXPECT_EQ(other->History().Count(), 1);
    EXPECT_NE(mainForm.StatusTexts.back().find("Paste into"), std::string::npos);
}

TEST_F(ImageCommands, RefocusNeedsAnActiveImage)
{
    Commands().RefocusImageLater();
    EXPECT_TRUE(CallLog().empty());
    Open();
    Commands().RefocusImageLater();
    EXPECT_EQ(CallLog(), std::vector<std::string>{"Main.EnableLostFocusTimer"});
}

TEST_F(ImageCommands, ReenableImageControlFollowsTheActiveImage)
{
    Open();
    CallLog().clear();
    Commands().ReenableImageControl();
    EXPECT_EQ(CallLog(), std::vector<std::string>{"Main.UpdateImageMenus"});
}

TEST_F(ImageCommands, RenameAndNewDocuments)
{
    TAstroDocument* document = Open();
    // The blanks at the ends go, ":" and "?" become underscores, .fit is added and the folder is
    // kept.
    Ui.InputAnswers.push_back(std::optional<std::string>(" Orion: wide? "));
    EXPECT_TRUE(Commands().Rename(document));
    EXPECT_EQ(document->FilePath, "/data/Orion_ wide_.fit");
    EXPECT_EQ(Ui.InputBoxes.at(0).DefaultText, "M31.fit");
    EXPECT_FALSE(Commands().Rename(document));
    // An empty or blank name leaves the name as it was.
    for (const char* blank : {"", "   ", " . "}) {
        Ui.InputAnswers.push_back(std::optional<std::string>(blank));
        EXPECT_FALSE(Commands().Rename(document)) << blank;
        EXPECT_EQ(document->FilePath, "/data/Orion_ wide_.fit") << blank;
    }

    // One pixel over the limit is refused with a box, while the limits themselves, 30000 and 1,
    // are accepted.
    EXPECT_FALSE(Commands().CheckNewSize(30001, 10));
    EXPECT_EQ(Ui.Boxes.back().Caption, "Resize");
    EXPECT_EQ(Ui.Boxes.back().Text, "Min size is: 1 x 1\rMax size is: 30000 x 30000");
    EXPECT_TRUE(Commands().CheckNewSize(30000, 1));

    TAstroDocument* blank = Commands().NewImage(20, 10, true, 0);
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->IsColor());
    EXPECT_TRUE(blank->IsModified());
    EXPECT_EQ(blank->DisplayHigh(), 65535.0f);
    EXPECT_EQ(blank->Image->Header.GetInteger("BITPIX"), 32);

    // PresentNewDocument makes the pixels whole, 2.4 becoming 2, and gives the document a name
    // that goes on with a dash after "M42".
    TAstroDocument* copy = Open(4, 4, 2.4f);
    copy->FilePath = "/data/M42.fit";
    Commands().PresentNewDocument(copy);
    EXPECT_EQ(copy->Image->GetPixel(0, 0), 2.0f);
    EXPECT_EQ(copy->GetFileName().substr(0, 4), "M42-");
    EXPECT_TRUE(copy->IsModified());
}

} // namespace
} // namespace ov::test
