// Batch application of a macro or script: real files in temporary folders,
// the apply-macro window, the progress window and the script window played
// by fakes.

#include "app/commands/TOVMasterImage.h"
#include "app/filters/TAutoProcessor.h"
#include "base/ImageProgressHook.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "core/app/CommandTestSupport.h"
#include "core/imagefiles/FitsTestSupport.h"
#include "dialogs/MacroSlots.h"
#include "platform/Clock.h"
#include "platform/FileTimes.h"
#include "script/BuiltinRegistry.h"
#include "script/ScriptOutput.h"
#include "script/TBasicScript.h"
#include "vcl/EOrvetica.h"
#include "vcl/FormFactory.h"
#include "vcl/KeyCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace ov::test {
namespace auto_processor_test {

using fitstest::TTempFolder;
namespace fs = std::filesystem;

const std::string kSample = std::string(ORVETICA_TEST_DATA) + "/fits/scale.fits";

// The batch creates the dialog itself through the form factory, so a test cannot reach the object.
// This state stands in between: Answer and Result are set before a run, and the other fields tell
// afterwards what the batch passed in.
struct TDialogState
{
    TBatchChoices Answer;
    vcl::TModalResult Result = vcl::mrOk;
    std::string Folder;
    std::string Filter;
    bool ScriptMode = false;
    int32_t Shows = 0;
};

// Keeps just a reference to the fixture's state, which must outlive it. Nothing is reset between
// dialogs, so Shows adds up over several runs.
class TFakeAppMacroDialog : public IAppMacroDialog
{
public:
    explicit TFakeAppMacroDialog(TDialogState& state) : state_(state) {}
    void SetInputFolder(const std::string& folder) override { state_.Folder = folder; }
    void SetFileFilter(const std::string& filter) override { state_.Filter = filter; }
    void SetScriptMode(bool scriptMode) override { state_.ScriptMode = scriptMode; }
    vcl::TModalResult ShowModal() override
    {
        ++state_.Shows;
        return state_.Result;
    }
    TBatchChoices Choices() const override { return state_.Answer; }

private:
    TDialogState& state_;
};

// Registers itself as the progress window for as long as it lives, so it has to exist before a
// batch starts and until it ends. Failures and the Cancel button are played by counters that a
// test arms beforehand.
class TFakeProgMacro : public IFormProgMacro
{
public:
    TFakeProgMacro() { SetFormProgMacro(this); }
    ~TFakeProgMacro() override { SetFormProgMacro(nullptr); }

    int32_t Images = 0, Units = 0;
    bool ImageGauge = false;
    bool Shown = false;
    int32_t Steps = 0;
    std::vector<std::string> FileTexts;
    std::vector<int32_t> ImagePercents;
    // Cancel is pressed when the image with this number (from 1) starts.
    int32_t CancelAtImage = 0;
    int32_t ImagesStarted = 0;
    // Step throws when it is called this often.
    int32_t ThrowAtStep = 0;
    bool Pressed = false;

    // A new batch releases Cancel but keeps Steps and ImagesStarted. A test that runs two batches
    // and counts images in the second must set ImagesStarted back itself.
    void Setup(int32_t images, int32_t units, bool showImageGauge) override
    {
        Images = images;
        Units = units;
        ImageGauge = showImageGauge;
        Pressed = false;
    }
    void ShowWindow() override { Shown = true; }
    void CloseWindow() override { Shown = false; }
    void Step() override
    {
        // Steps is at least 1 when compared, so the default 0 does not throw. With 3, the third
        // call throws and later ones pass again.
        if (++Steps == ThrowAtStep) throw EOrvetica("Step failed");
    }
    void SetImageProgress(int32_t percent) override { ImagePercents.push_back(percent); }
    void SetTexts(const std::string& fileText, const std::string& stepText) override
    {
        FileTexts.push_back(fileText);
        // The step text "..." is taken as the sign that a new image starts. With CancelAtImage 5,
        // Cancel counts as pressed from the fifth such text on.
        if (stepText == "..." && ++ImagesStarted == CancelAtImage) Pressed = true;
    }
    // The answer means "go on", the opposite sense of Cancelled.
    bool Progress(int32_t, int32_t, int32_t, int32_t) override { return !Pressed; }
    bool Cancelled() const override { return Pressed; }
};

// Writes the calls into the fixture's log, so a test can compare their order after the batch has
// dropped the window. The two settings are static because the object is made inside the factory,
// out of the test's reach.
class TFakeBatchScript : public IBatchScript
{
public:
    explicit TFakeBatchScript(std::vector<std::string>& log) : log_(log) {}
    // Each run waits this many polls.
    static inline int32_t WaitPolls = 0;
    // Statics survive from one test to the next; SetUp puts both back to their defaults.
    static inline bool Compiles = true;

    void ShowBesideMainWindow() override { log_.push_back("Show"); }
    void LoadLibraryScript(int32_t n) override { log_.push_back("Load " + std::to_string(n)); }
    void DetectPrintStatements() override { log_.push_back("Detect"); }
    // Arms the countdown that IsWaiting uses up. The log tells a run that clears the output from
    // one that keeps it.
    bool CompileAndRun(bool clearOutput) override
    {
        log_.push_back(clearOutput ? "Run clear" : "Run");
        polls_ = WaitPolls;
        return Compiles;
    }
    // Each poll counts down, so with WaitPolls 2 the answers are true, true, false. The method is
    // const, hence the mutable counter.
    bool IsWaiting() const override { return polls_-- > 0; }
    // Ends the countdown too, so a loop that waits for the script gets out at its next poll.
    void StopScript() override
    {
        log_.push_back("Stop");
        polls_ = 0;
    }

private:
    std::vector<std::string>& log_;
    mutable int32_t polls_ = 0;
};

// The main window's enable and restore as the batch leaves them.
class TBatchMainForm : public TFakeMainForm
{
public:
    // The whole history of calls is kept; ExpectRestored needs the last one to be true.
    std::vector<bool> Enables;
    void SetEnabled(bool enabled) override { Enables.push_back(enabled); }
    void RestoreIfMinimized() override { Minimized = false; }
};

// The parameter is set after Clear, so that clearing cannot undo it.
std::unique_ptr<TIPFilter> MacroStep(int32_t code, double value)
{
    auto step = std::make_unique<TIPFilter>(code);
    step->Clear();
    step->SetParam(1, value);
    return step;
}

// Holds all that the fakes share: the factories below make forms that refer to dialog and
// scriptLog, so they must be taken out again before the fixture goes.
class AutoProcessorTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ResetApplyState();
        CreateMacroSlots();
        // Time stands still at 1000 unless a test moves this clock.
        platform::SetClock(&clock);
        vcl::TFormFactory<IAppMacroDialog>::Install(
            [this] { return std::make_unique<TFakeAppMacroDialog>(dialog); });
        vcl::TFormFactory<IBatchScript>::Install(
            [this] { return std::make_unique<TFakeBatchScript>(scriptLog); });
        TFakeBatchScript::WaitPolls = 0;
        TFakeBatchScript::Compiles = true;
        // This hook lets everything go on. The batch puts its own in place for the run, and
        // ExpectRestored checks that this one answers again afterwards.
        SetImageProgressHook([](int32_t, int32_t, int32_t, int32_t) { return true; });
        // The width that an empty number field gives, so tests that do not rename need not set it.
        dialog.Answer.Digits = 1;
        out = folder / "out";
        fs::create_directory(out);
    }
    void TearDown() override
    {
        ClearImageProgressHook();
        vcl::TFormFactory<IAppMacroDialog>::Release();
        // The installed lambdas capture this fixture; left in place they would point to a
        // destroyed object in the next test.
        vcl::TFormFactory<IAppMacroDialog>::Install(nullptr);
        vcl::TFormFactory<IBatchScript>::Release();
        vcl::TFormFactory<IBatchScript>::Install(nullptr);
        platform::SetClock(nullptr);
        FreeMacroSlots();
        ResetApplyState();
        // Makes mainForm the application's form again, as main is a member of this fixture and is
        // destroyed with it.
        SetApplicationMainForm(&mainForm);
        CommandTest::TearDown();
    }

    // Count copies of the sample named Prefix0.fit, Prefix1.fit, ... in the
    // input folder, listed for the batch.
    void ListFiles(int32_t count, const std::string& prefix = "in", const std::string& ext = ".fit")
    {
        for (int32_t i = 0; i < count; ++i) {
            const std::string path = folder / (prefix + std::to_string(i) + ext);
            // A test may list the same names twice; without the overwrite option the second copy
            // would fail.
            fs::copy_file(kSample, path, fs::copy_options::overwrite_existing);
            // Entries are appended, so a second listing in one test has to clear them first.
            dialog.Answer.Entries.push_back(path);
        }
    }
    void SaveTo(const std::string& outFolder, int32_t format)
    {
        dialog.Answer.ToDisk = true;
        dialog.Answer.OutputFolder = outFolder;
        dialog.Answer.FormatIndex = format;
    }
    // Takes a new processor for each run, so what passes from one run to the next is global state
    // or the fixture's own.
    void RunMacro()
    {
        TAutoProcessor processor;
        processor.RunMacro();
    }
    // The image windows not closed.
    std::vector<TAstroDocument*> OpenDocuments() const
    {
        std::vector<TAstroDocument*> open;
        // A window that is closing can still be among the frame's children, so it must not count
        // as open.
        for (IMainChild* child : frame.Children)
            if (!child->IsClosing()) open.push_back(child->GetDocument());
        return open;
    }
    std::vector<std::string> Written() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(out))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Checks that the program is usable after a batch, however it ended: main window enabled and
    // not minimized, progress window gone, script counters at 0 and the earlier progress hook
    // back.
    void ExpectRestored()
    {
        ASSERT_FALSE(main.Enables.empty());
        EXPECT_TRUE(main.Enables.back());
        EXPECT_FALSE(main.Minimized);
        EXPECT_FALSE(progress.Shown);
        EXPECT_EQ(ApplyScriptIndex, 0);
        EXPECT_EQ(ApplyScriptCount, 0);
        // The hook went back to the one installed before the batch.
        progress.Pressed = true;
        // With Cancel pressed, a hook that still led to the progress window would answer false;
        // the one from SetUp answers true.
        EXPECT_TRUE(ImageProgress(10, 1, 0, 0));
    }

    platform::TManualClock clock{1000};
    TDialogState dialog;
    std::vector<std::string> scriptLog;
    TFakeProgMacro progress;
    TBatchMainForm main;
    TTempFolder folder;
    std::string out;
};

TEST(AutoProcessorNames, RunningNumbersAndExtensions)
{
    // Digits is a least width, not a limit: 7 with width 3 gives 007, 16 with width 1 stays 16,
    // and 12345 with width 2 keeps all five digits.
    EXPECT_EQ(BatchNumberedName("M31_", 3, 7), "M31_007.fit");
    EXPECT_EQ(BatchNumberedName("M31_", 3, 16), "M31_016.fit");
    EXPECT_EQ(BatchNumberedName("M31_", 1, 16), "M31_16.fit");
    EXPECT_EQ(BatchNumberedName("x", 2, 12345), "x12345.fit");
    const std::pair<const char*, int32_t> fits[] = {{"/d/a.FITS", 0}, {"/d/b.fts", 1}, {"/d/c.tif", 0}};
    // Format 0 keeps a FITS extension in lower case, .fts included; another extension or none
    // becomes .fit.
    EXPECT_EQ(BatchOutputExtension(fits[0].first, 0), ".fits");
    EXPECT_EQ(BatchOutputExtension(fits[1].first, 0), ".fts");
    EXPECT_EQ(BatchOutputExtension(fits[2].first, 0), ".fit");
    EXPECT_EQ(BatchOutputExtension("/d/noext", 0), ".fit");
    // The table is indexed by the format number, so its first element just fills the place of
    // format 0, which is checked above. Formats 1 to 3 share one extension.
    const char* pictures[] = {"", ".png", ".png", ".png", ".jpg", ".bmp"};
    for (int32_t format = 1; format <= 5; ++format)
        EXPECT_EQ(BatchOutputExtension("/d/a.fits", format), pictures[format]) << format;
}

TEST_F(AutoProcessorTest, TenFilesRenamedWithTheNumberFieldsWidth)
{
    for (const auto& [number, digits] : {std::pair{7, 3}, std::pair{7, 1}}) {
        // The output folder is emptied so that Written sees the files of this round alone.
        fs::remove_all(out);
        fs::create_directory(out);
        dialog.Answer.Entries.clear();
        ListFiles(10);
        SaveTo(out, 0);
        dialog.Answer.Rename = true;
        dialog.Answer.BaseName = "M31_";
        dialog.Answer.FirstNumber = number;
        dialog.Answer.Digits = digits;
        RunMacro();
        std::vector<std::string> expected;
        // With width 3 the numbers 7 to 9 get two zeros and 10 to 16 get one; with width 1 none is
        // padded, as in M31_7.
        for (int32_t n = 7; n <= 16; ++n)
            expected.push_back("M31_" +
                               std::string(digits == 3 && n < 10 ? "00"
                                           : digits == 3         ? "0"
                                                                 : "") +
                               std::to_string(n) + ".fit");
        // Sorted as text, as Written does: without padding, M31_10 comes before M31_7.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Written(), expected);
        // Selection 0 only converts: every opened image was closed again.
        EXPECT_TRUE(OpenDocuments().empty());
    }
    // One unit per image without steps, no per-image gauge.
    EXPECT_EQ(progress.Images, 10);
    EXPECT_EQ(progress.Units, 1);
    EXPECT_FALSE(progress.ImageGauge);
    // The window is offered the file filter from the program's own options.
    EXPECT_EQ(dialog.Filter, GlobalOptions.ImageFileFilter(true));
    ExpectRestored();
}

TEST_F(AutoProcessorTest, OutputFormatsChooseTheExtensionAndTheWriter)
{
    const std::string a = folder / "a.fits";
    const std::string b = folder / "b.fts";
    fs::copy_file(kSample, a);
    fs::copy_file(kSample, b);
    struct TCase
    {
        std::string Input;
        int32_t Format;
        std::string Output;
    };
    // Format 0 follows the input, so b.fts keeps its extension, while the others set theirs
    // whatever the input is called.
    const TCase cases[] = {
        {a, 3, "a.png"}, {b, 0, "b.fts"}, {a, 1, "a.png"}, {a, 4, "a.jpg"}, {a, 5, "a.bmp"}};
    for (const TCase& c : cases) {
        fs::remove_all(out);
        fs::create_directory(out);
        dialog.Answer.Entries = {c.Input};
        SaveTo(out, c.Format);
        RunMacro();
        EXPECT_EQ(Written(), std::vector<std::string>{c.Output}) << c.Format;
    }
    // PNG 8 bit is a picture pngcheck accepts.
    dialog.Answer.Entries = {a};
    fs::remove_all(out);
    fs::create_directory(out);
    SaveTo(out, 3);
    RunMacro();
    const std::string command = "pngcheck -q '" + (out + "/a.png") + "' > /dev/null 2>&1";
    // The outside tool is optional: where the shell does not find it, this check is passed over
    // instead of failing.
    if (std::system("command -v pngcheck > /dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

TEST_F(AutoProcessorTest, AnImageFromAnotherFormatBecomesAFitFile)
{
    const std::string tif = folder / "c.tif";
    fs::copy_file(std::string(ORVETICA_TEST_DATA) + "/tiff/chessboard_GRAY_U16.tif", tif);
    // Format 0 has no FITS extension to keep from a .tif name, so the output falls back to .fit.
    dialog.Answer.Entries = {tif};
    SaveTo(out, 0);
    RunMacro();
    EXPECT_EQ(Written(), std::vector<std::string>{"c.fit"});
}

TEST_F(AutoProcessorTest, StepsOfARealMacroGiveWhatPlayingItGives)
{
    MacroSlots(2)->Add(MacroStep(0, 10));
    MacroSlots(2)->Add(MacroStep(2, 2));
    ListFiles(2);
    SaveTo(out, 0);
    dialog.Answer.Selection = 2;
    RunMacro();
    ASSERT_EQ(Written(), (std::vector<std::string>{"in0.fit", "in1.fit"}));
    // Two steps and one more unit for the image itself make 3 per image, hence 6 calls of Step for
    // the two images. Without steps just the one unit is left.
    EXPECT_EQ(progress.Units, 3);
    EXPECT_TRUE(progress.ImageGauge);
    EXPECT_EQ(progress.Steps, 6);
    // Two steps on two images give at least four status texts. They are added up over both main
    // forms, so it does not matter which one received them.
    ASSERT_GE(mainForm.StatusTexts.size() + main.StatusTexts.size(), 4u);

    // The expected picture comes from playing the same slot on a freshly opened sample, without
    // the batch.
    TAstroDocument* played = OVMasterImage->OpenFile(kSample, 0, false);
    ASSERT_NE(played, nullptr);
    ASSERT_TRUE(PlayMacro(played, 2));
#ifdef ORVETICA_TEST_CFITSIO
    // Read back through CFITSIO and not the program's own reader, so that matching mistakes in
    // reader and writer cannot cancel out.
    const fitstest::TCfitsioImage written = fitstest::CfitsioRead(out + "/in1.fit", 1);
    ASSERT_EQ(written.status, 0);
    ASSERT_EQ(written.axes[0], played->Width());
    ASSERT_EQ(written.axes[1], played->Height());
    for (int32_t y = 0; y < played->Height(); ++y)
        for (int32_t x = 0; x < played->Width(); ++x)
            ASSERT_EQ(written.pixels[static_cast<size_t>(x + y * played->Width())],
                      played->Image->Main->GetPixel(x, y))
                << x << "," << y;
#endif
}

TEST_F(AutoProcessorTest, AnOpenImageInPlaceGoesBackWithOneUndo)
{
    TAstroDocument* document = Open(8, 6, 10.0f);
    // One pixel differs from the even background, so a result that mixes up positions would show.
    document->Image->Main->SetPixel(3, 2, 77.0f);
    const std::unique_ptr<TAImage> before = document->Image->CreateLike(true, true);
    MacroSlots(1)->Add(MacroStep(0, 100));
    MacroSlots(1)->Add(MacroStep(2, 3));
    dialog.Answer.Entries = {document->MakeDocumentEntry()};
    dialog.Answer.Selection = 1;
    RunMacro();
    ASSERT_EQ(OpenDocuments().size(), 1u);
    // The steps ran in slot order: (77 + 100) * 3 = 531. The other order would give 77 * 3 + 100 =
    // 331.
    EXPECT_EQ(document->Image->Main->GetPixel(3, 2), 531.0f);
    EXPECT_TRUE(document->IsModified());
    // The history has one entry per step, although undo treats the whole macro as one change.
    EXPECT_EQ(document->History().Count(), 2);
    // A single undo must take back both steps; with one undo level per step the image would still
    // hold the first.
    document->SwapUndo();
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(document->Image->Main->GetPixel(x, y), before->Main->GetPixel(x, y)) << x << "," << y;
}

TEST_F(AutoProcessorTest, AnOpenImageSavedIsADuplicateAndAGoneOneEndsTheBatch)
{
    TAstroDocument* document = Open(8, 6, 10.0f);
    document->SetModified(false);
    MacroSlots(1)->Add(MacroStep(0, 5));
    // The second entry looks like that of an open image, but no such image exists. The third names
    // a file that was not created, so an attempt to open it would not go unnoticed.
    dialog.Answer.Entries = {document->MakeDocumentEntry(), "[ #999 gone.fit ]", folder / "never.fit"};
    dialog.Answer.Selection = 1;
    SaveTo(out, 0);
    RunMacro();
    // The source is untouched; its duplicate was written and closed.
    EXPECT_EQ(document->Image->Main->GetPixel(1, 1), 10.0f);
    EXPECT_FALSE(document->IsModified());
    // Just the source is left, so the duplicate made for saving was closed.
    EXPECT_EQ(OpenDocuments().size(), 1u);
    EXPECT_EQ(Written().size(), 1u);
    // The missing entry ended the batch: the file after it was never asked.
    EXPECT_TRUE(Ui.Boxes.empty());
    ExpectRestored();
}

TEST_F(AutoProcessorTest, CancelInTheFifthOfTenWritesFourAndClosesTheFifthUnsaved)
{
    MacroSlots(3)->Add(MacroStep(0, 1));
    ListFiles(10);
    SaveTo(out, 0);
    dialog.Answer.Selection = 3;
    // Cancel falls at the start of the fifth image, when the first four are already on disk.
    progress.CancelAtImage = 5;
    RunMacro();
    EXPECT_EQ(Written(), (std::vector<std::string>{"in0.fit", "in1.fit", "in2.fit", "in3.fit"}));
    EXPECT_TRUE(OpenDocuments().empty());
    ExpectRestored();
}

TEST_F(AutoProcessorTest, AFailingSaveKeepsTheImageChangedAndRestoresTheProgram)
{
    MacroSlots(1)->Add(MacroStep(0, 1));
    ListFiles(2);
    // A folder path through a plain file cannot be written, even by root.
    SaveTo(folder.Write("plain", "x"), 0);
    dialog.Answer.Selection = 1;
    // Starts out minimized, so that ExpectRestored has something to find restored.
    main.Minimized = true;
    RunMacro();
    // Two files were listed but one document is open: the first failed save ended the batch. Its
    // changed image stays, so the work is not lost.
    ASSERT_EQ(OpenDocuments().size(), 1u);
    TAstroDocument* kept = OpenDocuments()[0];
    EXPECT_TRUE(kept->IsModified());
    // The document still carries its input path, not the one that could not be written.
    EXPECT_EQ(kept->FilePath, folder / "in0.fit");
    EXPECT_EQ(Ui.Boxes.size(), 1u);
    ExpectRestored();
}

TEST_F(AutoProcessorTest, AnErrorInAStepEndsTheBatchAndRestoresTheProgram)
{
    MacroSlots(1)->Add(MacroStep(0, 1));
    ListFiles(3);
    SaveTo(out, 0);
    dialog.Answer.Selection = 1;
    // With one step, each image takes two units, so calls 1 and 2 belong to the first image, which
    // is already saved when call 3 throws.
    progress.ThrowAtStep = 3; // the first step of the second image
    // The error reaches the caller, so the program has to be restored on the way out and not just
    // at the normal end.
    EXPECT_THROW(RunMacro(), EOrvetica);
    EXPECT_EQ(Written(), std::vector<std::string>{"in0.fit"});
    ExpectRestored();
}

TEST_F(AutoProcessorTest, KeepDateCopiesTheInputTimes)
{
    ListFiles(1);
    platform::TFileTimes old;
    // A thousand million seconds after the Unix epoch, counted in ten-millionths of a second. A
    // time this far back cannot be mistaken for that of a file just written.
    old.LastWrite = platform::kUnixEpochFileTime + 1'000'000'000LL * 10'000'000LL;
    old.LastAccess = old.LastWrite;
    ASSERT_TRUE(platform::SetFileTimes(old, dialog.Answer.Entries[0]));
    SaveTo(out, 0);
    dialog.Answer.KeepDate = true;
    RunMacro();
    platform::TFileTimes written;
    ASSERT_TRUE(platform::GetFileTimes(written, out + "/in0.fit"));
    // The write time alone is compared; reading a file may move its access time.
    EXPECT_EQ(written.LastWrite, old.LastWrite);
}

TEST_F(AutoProcessorTest, KeptAndDroppedResults)
{
    MacroSlots(1)->Add(MacroStep(0, 1));
    ListFiles(2);
    dialog.Answer.Selection = 1;
    // Neither saved nor kept: the files open, take the steps and close.
    RunMacro();
    EXPECT_TRUE(OpenDocuments().empty());
    // The same two entries run again, now with results kept: the images stay open and count as
    // modified, since nothing has saved them.
    dialog.Answer.KeepInMemory = true;
    RunMacro();
    ASSERT_EQ(OpenDocuments().size(), 2u);
    EXPECT_TRUE(OpenDocuments()[0]->IsModified());
    EXPECT_TRUE(Written().empty());
}

TEST_F(AutoProcessorTest, CtrlAtOkAsksForAnotherRunAndCancelEndsIt)
{
    ListFiles(1);
    GlobalOptions.Files.OpenDir = "/x";
    GlobalOptions.Files.AppMacroDir = "/macro/in";
    // While no file dialog has been used, the window starts in the macro folder; once one has, it
    // starts in the folder last opened, as the third run shows.
    GlobalOptions.FileDialogUsed = false;
    Ui.KeysDown.insert(vcl::VK_CONTROL);
    RunMacro();
    EXPECT_TRUE(ApplyAgain);
    EXPECT_EQ(dialog.Folder, "/macro/in");
    EXPECT_FALSE(dialog.ScriptMode);
    // Without Ctrl the wish for another run stays on from before; it takes a cancelled window to
    // end it.
    Ui.KeysDown.clear();
    RunMacro();
    EXPECT_TRUE(ApplyAgain);
    GlobalOptions.FileDialogUsed = true;
    dialog.Result = vcl::mrCancel;
    RunMacro();
    EXPECT_FALSE(ApplyAgain);
    EXPECT_EQ(dialog.Folder, "/x");
    // Three runs showed three windows: ApplyAgain is just reported, and repeating is left to the
    // caller.
    EXPECT_EQ(dialog.Shows, 3);
}

TEST_F(AutoProcessorTest, ScriptModeRunsTheScriptOnEachImageAndStopsAWaitingOneOnCancel)
{
    ListFiles(3);
    dialog.Answer.Selection = 4;
    dialog.Answer.KeepInMemory = true;
    TAutoProcessor processor;
    processor.RunScript();
    EXPECT_TRUE(dialog.ScriptMode);
    // The window is shown and the script loaded once for the whole batch. The first run clears the
    // output and the later ones add to it.
    EXPECT_EQ(scriptLog, (std::vector<std::string>{"Show", "Load 4", "Detect", "Run clear", "Run", "Run"}));
    EXPECT_TRUE(progress.ImageGauge);
    EXPECT_EQ(OpenDocuments().size(), 3u);

    scriptLog.clear();
    // Long enough for the second image's script to be still waiting when Cancel takes effect.
    TFakeBatchScript::WaitPolls = 1000;
    progress.CancelAtImage = 2;
    // The first batch left this at 3, so without the reset the count would go on at 4 and not meet
    // CancelAtImage 2.
    progress.ImagesStarted = 0;
    dialog.Answer.Selection = 0;
    TAutoProcessor again;
    again.RunScript();
    // Selection 0 loads no library script, so "Load" is missing. The first image waits its script
    // out, and the second is stopped while waiting.
    EXPECT_EQ(scriptLog, (std::vector<std::string>{"Show", "Detect", "Run clear", "Run", "Stop"}));
    EXPECT_TRUE(again.Stop);
    // The first image was kept; the cancelled second one was closed unsaved.
    EXPECT_EQ(OpenDocuments().size(), 4u);
}

// The script window played by the script engine itself: each run compiles
// the script and runs it to its end with the program's built-ins, its
// printed lines kept.
class TEngineBatchScript : public IBatchScript, public IScriptOutput
{
public:
    TEngineBatchScript(std::string source, std::vector<std::string>& lines)
        : source_(std::move(source)), lines_(lines)
    {
    }
    void ShowBesideMainWindow() override {}
    void LoadLibraryScript(int32_t) override {}
    void DetectPrintStatements() override {}
    // Runs the script to its end before returning, which is why IsWaiting can answer false and
    // StopScript has nothing to do.
    bool CompileAndRun(bool) override
    {
        SetScriptBuiltins(nullptr);
        TBasicScript script;
        if (!script.Compile(source_, this)) return false;
        while (script.IsRunning())
            if (!script.RunSlice()) lines_.push_back(script.GetErrorText());
        return true;
    }
    bool IsWaiting() const override { return false; }
    void StopScript() override {}
    void Write(const std::string& text) override { lines_.push_back(text); }
    std::string Text() override { return {}; }

private:
    std::string source_;
    std::vector<std::string>& lines_;
};

// The batch counters as the script of each image reads them.
TEST_F(AutoProcessorTest, TheScriptOfEachImageReadsItsPlaceInTheBatch)
{
    std::vector<std::string> lines;
    // The fixture's factory is released before the other one is installed, so the batch gets the
    // window with the real engine.
    vcl::TFormFactory<IBatchScript>::Release();
    vcl::TFormFactory<IBatchScript>::Install([&lines] {
        return std::make_unique<TEngineBatchScript>(
            "print applyscript.index(); applyscript.count(); applyscript.first(); applyscript.last(); "
            "image.filename()",
            lines);
    });
    ListFiles(3);
    dialog.Answer.KeepInMemory = true;
    TAutoProcessor processor;
    processor.RunScript();
    // The index counts from 1, and first and last are each true for one image of the three.
    // ExpectRestored then finds both counters back at 0.
    EXPECT_EQ(lines, (std::vector<std::string>{"1 3 True False in0.fit", "2 3 False False in1.fit",
                                               "3 3 False True in2.fit"}));
    ExpectRestored();
}

TEST_F(AutoProcessorTest, AScriptThatDoesNotStartEndsTheBatch)
{
    ListFiles(3);
    dialog.Answer.KeepInMemory = true;
    // The first run already fails, so the log holds one run for three files. The image opened for
    // it is closed, although results were to be kept.
    TFakeBatchScript::Compiles = false;
    TAutoProcessor processor;
    processor.RunScript();
    EXPECT_EQ(scriptLog, (std::vector<std::string>{"Show", "Detect", "Run clear"}));
    EXPECT_TRUE(OpenDocuments().empty());
    ExpectRestored();
}

} // namespace auto_processor_test
} // namespace ov::test
