/*
 * Exercises the layer that commands share: the command singletons, in-place commands, the search
 * for a document among the windows, the announcements when a document closes, and the edit modes.
 * The fixture brings up the commands around each test and supplies a fake frame, to which Open
 * adds documents in windows. The command tests hand a small command to RunInPlaceCommand, then
 * look at pixels, undo levels, history and cursors. The fakes write to one shared CallLog, so a
 * test that compares calls clears it first. InitializeCommands and FinalizeCommands are counted
 * and must stay paired.
 */
#include "app/commands/CommandPath.h"
#include "app/commands/EditMode.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterAnnotations.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "core/app/FakeFrame.h"
#include "core/documents/DocumentTestSupport.h"
#include "documents/DetachDocumentFromForms.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "ui/MessagePump.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ov::test {
namespace {

using TLog = std::vector<std::string>;

class CommandFrameTest : public ShownDocumentTest
{
protected:
    void SetUp() override
    {
        ShownDocumentTest::SetUp();
        InitializeCommands();
    }
    void TearDown() override
    {
        // Tests install a pump and factories whose lambdas refer to their own local variables.
        // These are gone by now, so the hooks must go before anything can call them.
        SetMessagePump(nullptr);
        SetAnnotationEditorFactory(nullptr);
        SetMaskToolsFactory(nullptr);
        FinalizeCommands();
        ShownDocumentTest::TearDown();
    }

    // A document in a window of the frame, activated.
    TAstroDocument* Open(int32_t w = 8, int32_t h = 6, float value = 1.0f)
    {
        TAstroDocument* document = Shown(w, h);
        document->Image->Fill(value);
        frame.Add(document->View);
        return document;
    }

    // Builds a command that adds 1 to an evenly filled image: it reads one pixel and fills the
    // whole image with the sum. The optional counter tells whether Apply ran at all; it is held by
    // pointer and must outlive the command.
    static TInPlaceCommand AddOne(int32_t* runs = nullptr)
    {
        TInPlaceCommand command;
        command.Apply = [runs](TAstroDocument& doc) {
            if (runs != nullptr) ++*runs;
            doc.Image->Fill(doc.Image->GetPixelGray(0, 0) + 1.0f);
        };
        command.AddHistory = [](TAstroDocument& doc) { doc.History().AddFilter(7, false); };
        return command;
    }

    TFakeMDIFrame frame;
};

TEST_F(CommandFrameTest, SingletonsLiveBetweenInitializeAndTheLastFinalize)
{
    EXPECT_NE(OVMaster, nullptr);
    EXPECT_NE(OVMasterImage, nullptr);
    EXPECT_EQ(OVMasterImage->ClipboardOwner, "");
    EXPECT_NE(OVMasterImages, nullptr);
    EXPECT_NE(OVMasterTool, nullptr);
    // A second initialize raises the count, so the first finalize below keeps the same objects and
    // the second destroys them.
    InitializeCommands();
    TOVMasterImage* image = OVMasterImage;
    FinalizeCommands();
    EXPECT_EQ(OVMasterImage, image);
    FinalizeCommands();
    EXPECT_EQ(OVMaster, nullptr);
    EXPECT_EQ(OVMasterImage, nullptr);
    EXPECT_EQ(OVMasterImages, nullptr);
    EXPECT_EQ(OVMasterAnnotation, nullptr);
    EXPECT_EQ(OVMasterAnnotations, nullptr);
    EXPECT_EQ(OVMasterMask, nullptr);
    EXPECT_EQ(OVMasterLiveFilter, nullptr);
    EXPECT_EQ(OVMasterModalCommand, nullptr);
    EXPECT_EQ(OVMasterTool, nullptr);
    // A finalize too many changes nothing; the fixture's own pair follows.
    FinalizeCommands();
    InitializeCommands();
}

TEST_F(CommandFrameTest, EachLiveDialogMakesTheBusyCommandsNoOps)
{
    TAstroDocument* document = Open();
    for (TLiveDialog kind : AllLiveDialogs()) {
        SCOPED_TRACE(std::string(LiveDialogClassName(kind)));
        int32_t runs = 0;
        {
            // The dialog counts as live while this block lasts; after its end the busy state must
            // be gone.
            TFakeLiveDialog dialog(kind, document);
            EXPECT_TRUE(TOVMasterLiveFilter::IsBusy());
            EXPECT_EQ(RunInPlaceCommand(document, AddOne(&runs)), nullptr);
            EXPECT_EQ(runs, 0);
            EXPECT_EQ(document->UndoLevelCount(), 0);
            // Commands that do not test the busy state still run.
            TInPlaceCommand unchecked = AddOne(&runs);
            unchecked.BusyChecked = false;
            EXPECT_EQ(RunInPlaceCommand(document, unchecked), document);
            EXPECT_EQ(runs, 1);
            // The document is shared by all rounds, and the next one expects to start with no undo
            // level.
            document->DiscardUndo();
        }
        EXPECT_FALSE(TOVMasterLiveFilter::IsBusy());
    }
}

// The whole order in which a closing document is announced.
const TLog kDetachOrder{
    "Tric.DocumentClosing",
    "TFormDdp.DocumentClosing",
    "TFormLarSek.DocumentClosing",
    "TFormGradient.DocumentClosing",
    "TFormLowPass.DocumentClosing",
    "TFormMultiLowpass.DocumentClosing",
    "TFormUMask.DocumentClosing",
    "TFormMultiScaleHP.DocumentClosing",
    "TFormWavelet.DocumentClosing",
    "TFormComet.DocumentClosing",
    "TFormRemoveGradient.DocumentClosing",
    "TFormGauss.DocumentClosing",
    "TFormEdgeDetection.DocumentClosing",
    "TFormDenoise.DocumentClosing",
    "TFormDecoma.DocumentClosing",
    "TFormLocalHisto.DocumentClosing",
    "TFormRemGradAdapt.DocumentClosing",
    "TFormConv.DocumentClosing",
    "TFormMultiDenoise.DocumentClosing",
    "TFormHot.DocumentClosing",
    "TFormFormula.DocumentClosing",
    "TFormIsoph.DocumentClosing",
    "TFormCompress.DocumentClosing",
    "TFormRemove.DocumentClosing",
    "TFormBlooming.DocumentClosing",
    "TFormSaturation.DocumentClosing",
    "TFormSatuAdapt.DocumentClosing",
    "TFormCorrectChannel.DocumentClosing",
    "TFormPasteInto.DocumentClosing",
    "TFormAverage.DocumentClosing",
    "TFormMerge.DocumentClosing",
    "TFormHistoFilter.DocumentClosing",
    "TFormRemoveEdge.DocumentClosing",
    "TFormRemoveSpot.DocumentClosing",
    "TFormMosaic.DocumentClosing",
    "Chart.DocumentClosing",
    "Annotate.DocumentClosed",
    "Camera.ForgetCalibrationImage",
    "Preproc.DocumentClosing",
    "AppMacro.DocumentClosing",
};

TEST_F(CommandFrameTest, DetachTellsAnySubsetOfOpenWindowsInItsOrder)
{
    auto document = MakeDocument(4, 4);
    // The fixed seed draws the same subsets in each run, so a failing round can be repeated.
    std::mt19937 random(27);
    for (int32_t round = 0; round < 60; ++round) {
        // All, none, then random subsets.
        const auto open = [&](size_t) { return round == 0 || (round > 1 && random() % 2 == 0); };
        std::vector<bool> chosen(kDetachOrder.size());
        for (size_t i = 0; i < chosen.size(); ++i)
            chosen[i] = open(i);
        std::unique_ptr<TFakeTric> tric = chosen[0] ? std::make_unique<TFakeTric>("Tric") : nullptr;
        std::vector<std::unique_ptr<TFakeLiveDialog>> dialogs;
        // Places 1 to 34 of the list are the live dialogs; place 0 and places 35 to 39 have fakes
        // of their own. A change to the list must move these numbers along.
        for (size_t i = 1; i <= 34; ++i) {
            if (!chosen[i]) continue;
            // Cuts the entry at the dot, so "TFormGauss.DocumentClosing" gives "TFormGauss", which
            // is then matched with the class names. A name without a matching kind makes no
            // dialog, and its missing call fails the comparison.
            const std::string name = kDetachOrder[i].substr(0, kDetachOrder[i].find('.'));
            for (TLiveDialog kind : AllLiveDialogs())
                if (LiveDialogClassName(kind) == name)
                    dialogs.push_back(std::make_unique<TFakeLiveDialog>(kind));
        }
        std::unique_ptr<TFakeChart> chart = chosen[35] ? std::make_unique<TFakeChart>() : nullptr;
        std::unique_ptr<TFakeAnnotate> annotate = chosen[36] ? std::make_unique<TFakeAnnotate>() : nullptr;
        std::unique_ptr<TFakeCamera> camera = chosen[37] ? std::make_unique<TFakeCamera>() : nullptr;
        std::unique_ptr<TFakePreproc> preproc =
            chosen[38] ? std::make_unique<TFakePreproc>("Preproc") : nullptr;
        std::unique_ptr<TFakeAppMacro> appMacro =
            chosen[39] ? std::make_unique<TFakeAppMacro>("AppMacro") : nullptr;

        // Emptied after the fakes are built, so that the log holds just what the detaching writes.
        CallLog().clear();
        DetachDocumentFromForms(*document);
        TLog expected;
        // The expected calls keep the order of the full list with the closed windows left out,
        // whatever order the fakes were created in.
        for (size_t i = 0; i < kDetachOrder.size(); ++i)
            if (chosen[i]) expected.push_back(kDetachOrder[i]);
        EXPECT_EQ(CallLog(), expected) << "round " << round;
    }
}

TEST_F(CommandFrameTest, DialogsOfTheClosingDocumentCloseAndTheOthersStay)
{
    TAstroDocument* first = Open();
    TAstroDocument* second = Open();
    TFakeLiveDialog merge(TLiveDialog::Merge, second);
    TFakeLiveDialog gauss(TLiveDialog::Gauss, first);
    DetachDocumentFromForms(*second);
    // The merge dialog has withdrawn as a live dialog although its object still exists in this
    // scope; the one on the other document is untouched.
    EXPECT_EQ(LiveDialog(TLiveDialog::Merge), nullptr);
    EXPECT_EQ(LiveDialog(TLiveDialog::Gauss), &gauss);
}

TEST_F(CommandFrameTest, GroupWalksFromTheLeastRecentlyActivatedWindowToTheActiveOne)
{
    TAstroDocument* a = Open();
    TAstroDocument* b = Open();
    TAstroDocument* c = Open();
    // The windows were opened as a, b, c. Activating a makes it the most recent, so the walk gives
    // b, c, a.
    frame.Activate(a->View);
    frame.Children.insert(frame.Children.begin() + 1, nullptr); // a window of another kind
    TOVMasterImages& group = *OVMasterImages;
    group.Reset();
    EXPECT_EQ(group.Index, -1);
    EXPECT_EQ(group.Current, nullptr);
    std::vector<TAstroDocument*> walked;
    while (group.Next())
        walked.push_back(group.Current);
    EXPECT_EQ(walked, (std::vector<TAstroDocument*>{b, c, a}));
    // After the end, Next keeps answering false with no current document until Reset starts a new
    // walk.
    EXPECT_FALSE(group.Next());
    EXPECT_EQ(group.Current, nullptr);
    group.Reset();
    ASSERT_TRUE(group.Next());
    EXPECT_EQ(group.Current, b);
    // The empty child put into the frame counts neither here nor in the walk.
    EXPECT_EQ(CountImageWindows(), 3);
}

TEST_F(CommandFrameTest, ActiveDocumentOnlyForAnImageWindowThatHoldsIt)
{
    EXPECT_EQ(ActiveDocument(), nullptr);
    TAstroDocument* a = Open();
    EXPECT_EQ(ActiveDocument(), a);
    EXPECT_EQ(ActiveDocumentForm(), a->View);
    frame.ActiveIsImage = false;
    EXPECT_EQ(ActiveDocument(), nullptr);
    EXPECT_EQ(ActiveDocumentForm(), nullptr);
    frame.ActiveIsImage = true;
    // A window whose document has let it go (closing) answers nothing.
    IMainChild* view = a->View;
    // The window is still in the frame, but the link from document to window is cut; both
    // directions must agree for the document to count as active.
    a->View = nullptr;
    EXPECT_EQ(ActiveDocument(), nullptr);
    TAstroDocument* none = nullptr;
    // An empty pointer asks for the active document, and there is none at this moment.
    EXPECT_FALSE(ResolveDocument(none));
    a->View = view;
    // The document is active again, but nothing here has given it a calibration, so the calibrated
    // lookup stays empty.
    EXPECT_EQ(ActiveCalibratedDocument(), nullptr);
}

TEST_F(CommandFrameTest, ExplicitDocumentWithoutWindowStillRuns)
{
    // An active window is present on purpose: if the command fell back to it, the loose document
    // would stay at 5.
    Open();
    auto loose = MakeDocument(4, 3, false, 5.0f);
    TAstroDocument* given = loose.get();
    ASSERT_TRUE(ResolveDocument(given));
    EXPECT_EQ(given, loose.get());
    EXPECT_EQ(RunInPlaceCommand(loose.get(), AddOne()), loose.get());
    EXPECT_EQ(loose->Image->GetPixelGray(2, 1), 6.0f);
    EXPECT_EQ(loose->UndoLevelCount(), 1);
    EXPECT_EQ(loose->History().Count(), 1);
    EXPECT_TRUE(loose->IsModified());
}

TEST_F(CommandFrameTest, FindDocumentOfSizePrefersTheActiveOneThenCameraFrames)
{
    TAstroDocument* frameOld = Open(10, 8);
    TAstroDocument* frameNew = Open(10, 8);
    TAstroDocument* other = Open(12, 8);
    frameOld->Kind = 1;
    frameNew->Kind = 1;
    // From the least recently activated window on.
    EXPECT_EQ(FindDocumentOfSize(10, 8), frameOld);
    frameOld->Kind = 0;
    // Having lost Kind 1, frameOld falls behind frameNew although its window comes earlier in the
    // walk.
    EXPECT_EQ(FindDocumentOfSize(10, 8), frameNew);
    EXPECT_EQ(FindDocumentOfSize(12, 8), other);
    EXPECT_EQ(FindDocumentOfSize(11, 8), nullptr);
    frame.Activate(frameOld->View);
    // The active document wins on size alone; its Kind is still 0.
    EXPECT_EQ(FindDocumentOfSize(10, 8), frameOld);
}

TEST_F(CommandFrameTest, InPlaceCommandFollowsThePath)
{
    TAstroDocument* document = Open();
    CallLog().clear();
    // No document is given, so the command works on the active one and returns it.
    EXPECT_EQ(RunInPlaceCommand(nullptr, AddOne()), document);
    EXPECT_EQ(document->Image->GetPixelGray(3, 3), 2.0f);
    EXPECT_EQ(document->UndoLevelCount(), 1);
    EXPECT_EQ(document->History().Count(), 1);
    EXPECT_TRUE(document->IsModified());
    // Exactly one change to the wait cursor and one back.
    EXPECT_EQ(Ui.Cursors, (std::vector<vcl::TCursorKind>{vcl::TCursorKind::Wait, vcl::TCursorKind::Default}));
    ASSERT_FALSE(CallLog().empty());
    // The menus are updated last, when the new undo level is already there to be shown.
    EXPECT_EQ(CallLog().back(), "Main.UpdateUndoMenus");
}

TEST_F(CommandFrameTest, RefusedOrCancelledCommandChangesNothing)
{
    int32_t runs = 0;
    EXPECT_EQ(RunInPlaceCommand(nullptr, AddOne(&runs)), nullptr); // no document
    TAstroDocument* document = Open();
    TInPlaceCommand cancelled = AddOne(&runs);
    // Prepare is asked before anything is touched, so a refusal leaves no undo level and does not
    // even change the cursor.
    cancelled.Prepare = [](TAstroDocument&) { return false; };
    EXPECT_EQ(RunInPlaceCommand(document, cancelled), nullptr);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(document->UndoLevelCount(), 0);
    EXPECT_TRUE(Ui.Cursors.empty());
}

TEST_F(CommandFrameTest, ThrowingAlgorithmLeavesTheImageAsBefore)
{
    TAstroDocument* document = Open(8, 6, 3.0f);
    // A first successful run takes the image from 3 to 4 and leaves one undo level and one history
    // entry. The failing run must neither add to them nor use them up.
    RunInPlaceCommand(document, AddOne());
    document->SetModified(false);
    const int32_t levels = document->UndoLevelCount();
    Ui.Cursors.clear();
    TInPlaceCommand failing = AddOne();
    failing.Apply = [](TAstroDocument& doc) {
        // The failure comes after the pixels and the modified flag were changed, so both have to
        // be put back, not just left alone.
        doc.Image->Fill(-1.0f);
        doc.SetModified(true);
        throw EOrvetica("Out of memory");
    };
    EXPECT_THROW(RunInPlaceCommand(document, failing), EOrvetica);
    EXPECT_EQ(document->Image->GetPixelGray(1, 1), 4.0f);
    EXPECT_EQ(document->UndoLevelCount(), levels);
    EXPECT_EQ(document->History().Count(), 1);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(Ui.Cursors.back(), vcl::TCursorKind::Default);
}

TEST_F(CommandFrameTest, DuplicateOptionLeavesTheSourceUntouched)
{
    GlobalOptions.Image.DuplicateOneOps = true;
    TAstroDocument* source = Open(8, 6, 3.0f);
    TInPlaceCommand command = AddOne();
    // The option alone is not enough: the command must also allow duplicating, as the last check
    // shows.
    command.MayDuplicate = true;
    TAstroDocument* result = RunInPlaceCommand(source, command);
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result, source);
    EXPECT_EQ(source->Image->GetPixelGray(0, 0), 3.0f);
    EXPECT_EQ(source->UndoLevelCount(), 0);
    // The duplicate holds 3 + 1 = 4, while the source keeps its 3 and gets no undo level.
    EXPECT_EQ(result->Image->GetPixelGray(0, 0), 4.0f);
    EXPECT_TRUE(result->IsModified());
    // Commands that never duplicate ignore the option.
    EXPECT_EQ(RunInPlaceCommand(source, AddOne()), source);
}

TEST_F(CommandFrameTest, DocumentClosedWhileMessagesArePumpedIsLeftAlone)
{
    TAstroDocument* document = Open();
    auto* window = static_cast<TFakeMainChild*>(document->View);
    int32_t runs = 0;
    TInPlaceCommand command = AddOne(&runs);
    command.PumpBeforeWork = true;
    // The user closes the window meanwhile: it is closing, not yet freed.
    SetMessagePump([&] {
        window->Closed = true;
        document->View = nullptr;
    });
    EXPECT_EQ(RunInPlaceCommand(document, command), nullptr);
    EXPECT_EQ(runs, 0);
    // The window is put back, so that the next refusal can come from the dialog alone.
    document->View = window;
    window->Closed = false;
    // A dialog opened meanwhile makes the command refuse as well.
    std::unique_ptr<TFakeLiveDialog> dialog;
    // The dialog appears during the pump, after any test made at the start, so the busy state has
    // to be tested again afterwards.
    SetMessagePump([&] { dialog = std::make_unique<TFakeLiveDialog>(TLiveDialog::Gauss, document); });
    EXPECT_EQ(RunInPlaceCommand(document, command), nullptr);
    EXPECT_EQ(runs, 0);
    dialog.reset();
    // An empty pump shows that pumping by itself does not stop the command.
    SetMessagePump([] {});
    EXPECT_EQ(RunInPlaceCommand(document, command), document);
    EXPECT_EQ(runs, 1);
}

TEST_F(CommandFrameTest, WatchFindsAWindowGoneFromTheFrame)
{
    TAstroDocument* document = Open();
    const TDocumentWatch watch(document);
    EXPECT_TRUE(watch.StillOpen());
    // The document object still exists; the watch goes by the frame's windows, not by the pointer
    // it was given.
    frame.Remove(document->View);
    EXPECT_FALSE(watch.StillOpen());
    EXPECT_FALSE(TDocumentWatch(nullptr).StillOpen());
}

TEST_F(CommandFrameTest, EditModeOpensAndClosesTheToolsOfEachMode)
{
    TAstroDocument* document = Open();
    TFakeAnnotate* editor = nullptr;
    std::unique_ptr<TFakeAnnotate> editorOwner;
    // The test keeps ownership and hands out a plain pointer, so it can still look at the editor
    // after the mode has closed it.
    SetAnnotationEditorFactory([&]() -> IFormAnnotate* {
        editorOwner = std::make_unique<TFakeAnnotate>();
        editor = editorOwner.get();
        return editor;
    });
    std::unique_ptr<TFakeMaskTools> palette;
    SetMaskToolsFactory([&]() -> IFormMask* {
        palette = std::make_unique<TFakeMaskTools>();
        return palette.get();
    });
    // Switched off first, so that the check below proves that mode 2 turns the annotations on.
    GlobalOptions.AnnotationsVisible = false;
    CallLog().clear();
    SetEditMode(2);
    EXPECT_EQ(GlobalOptions.EditMode, 2);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->Visible);
    EXPECT_TRUE(GlobalOptions.AnnotationsVisible);
    EXPECT_EQ(CallLog().back(), "Main.UpdateToolModeButtons");

    // From annotations to the mask: the editor closes, the palette opens.
    auto annotation = std::make_unique<TAnnotation>();
    annotation->SetSelected(true);
    // The pointer is taken before ownership moves to the document, to see later that leaving the
    // mode removes the selection.
    TAnnotation* selected = annotation.get();
    document->Annotations->Add(std::move(annotation));
    SetEditMode(3);
    EXPECT_FALSE(editor->Visible);
    EXPECT_FALSE(selected->Selected);
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->Visible);
    EXPECT_TRUE(palette->ButtonsEnabled);
    EXPECT_EQ(GlobalOptions.EditMode, 3);

    // The current mode again returns to 0.
    SetEditMode(3);
    EXPECT_EQ(GlobalOptions.EditMode, 0);
    EXPECT_FALSE(palette->Visible);

    // Without an active document the palette's buttons are off.
    frame.ActiveIsImage = false;
    SetEditMode(3);
    EXPECT_FALSE(palette->ButtonsEnabled);
    // Goes straight from one mode to another, without passing through 0; the palette of the mode
    // left behind must still close.
    SetEditMode(1);
    EXPECT_EQ(GlobalOptions.EditMode, 1);
    EXPECT_FALSE(palette->Visible);
}

} // namespace
} // namespace ov::test
