/*
 * Runs the application's modal commands without real windows and checks what they leave on a
 * document: pixels, undo levels, history items, header text and newly opened documents. Fake
 * dialogs stand behind the dialog interfaces; a test configures one through its Setup callback
 * before the command creates it, or through Made() afterwards, then calls the command and reads
 * back what the fake recorded. Prompts work the same way from a queue of answers. Some hooks are
 * global, namely the message pump, the blink and chart makers, the live dialog slot and the
 * trichromy model, so tests that install them also take them out again.
 */
#include "app/commands/ModalCommandSupport.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "app/commands/TOVMasterTool.h"
#include "astrometry/IFormText.h"
#include "atlas/IFormAnnoFromChart.h"
#include "base/SexagesimalTexts.h"
#include "base/history/THistoryItem.h"
#include "base/history/THistoryList.h"
#include "core/app/CommandTestSupport.h"
#include "core/astrometry/SyntheticStars.h"
#include "core/support/InstalledForm.h"
#include "core/support/RecordingTextWindow.h"
#include "core/support/ScriptedAskPrompts.h"
#include "dialogs/BalanceEngine.h"
#include "dialogs/CurvesEngine.h"
#include "dialogs/IFormAlign.h"
#include "dialogs/IFormCMYSynth.h"
#include "dialogs/IFormDemosaic.h"
#include "dialogs/IFormLRGB.h"
#include "dialogs/IFormMosaic.h"
#include "dialogs/IFormRect.h"
#include "dialogs/TIPFilter.h"
#include "dialogs/TrichromyModel.h"
#include "dialogs/WhiteBalanceEngine.h"
#include "documents/forms/IFormChart.h"
#include "documents/forms/LiveDialogs.h"
#include "imaging/Demosaic.h"
#include "imaging/DemosaicSettings.h"
#include "imaging/Mosaic.h"
#include "imaging/WhiteBalance.h"
#include "tools/IForm3Blink.h"
#include "tools/IFormBlink.h"
#include "tools/IFormBlinkFull.h"
#include "tools/IFormEdPixel.h"
#include "tools/IFormPrint.h"
#include "ui/CommandHelpContexts.h"
#include "ui/MessagePump.h"
#include "vcl/FormFactory.h"
#include "vcl/KeyCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace ov::test {

namespace modal_commands {

// Paints one pixel (preparing undo first, as the editor does) when Paint.
class TFakeEdPixel : public IFormEdPixel
{
public:
    // Settable after the form exists as well, so one test can run the command with OK, then with
    // Cancel, on the same instance.
    vcl::TModalResult Result = vcl::mrOk;
    bool Paint = true;
    int32_t X = -1, Y = -1;
    bool PaintedNow = false;
    vcl::TModalResult Execute(TAstroDocument* document, int32_t x, int32_t y) override
    {
        // The position is stored before painting so that a test can see where the command opened
        // the editor even when nothing is painted.
        X = x;
        Y = y;
        PaintedNow = Paint;
        if (Paint) {
            // Undo is prepared before the pixel changes, and both happen whatever Result says.
            // With mrCancel the command therefore gets back a document that is already altered and
            // has an extra undo level, which it has to take away again.
            document->PrepareUndo();
            document->Image->Main->SetPixel(x, y, 99.0f);
        }
        return Result;
    }
    bool Painted() const override { return PaintedNow; }
    // One column to the right of the opening position, so the recorded text shows which pair the
    // command uses: opened at 3,2 the history must say 4 2, not 3 2.
    int32_t LastX() const override { return X + 1; }
    int32_t LastY() const override { return Y; }
};

// Moves the document's image up by one value.
class TFakeAlignTwo : public IFormAlign
{
public:
    vcl::TModalResult Result = vcl::mrOk;
    TAstroDocument* Document = nullptr;
    TAstroDocument* Reference = nullptr;
    void ForgetDocuments() override {}
    void SetBatchMode(bool, const std::string&) override {}
    vcl::TModalResult ShowModal() override { return Result; }
    bool CreateLogFile() const override { return false; }
    void SetPair(TAstroDocument* document, TAstroDocument* reference) override
    {
        // Both pointers are kept without ownership; the test's windows hold the documents.
        Document = document;
        Reference = reference;
    }
    bool AlignDocumentPair() override { return true; }
    // A constant fill stands in for the resampling. A pixel value of 5 afterwards proves that the
    // command reached this step on the right document.
    void ApplyAlignment(TAstroDocument& document) override { document.Image->Main->Fill(5.0f); }
    int32_t Method() const override { return 2; }
    // Eight different values, so a shifted index shows. The command puts Method() first, which
    // places these at Params[1] to Params[8]; the last one, 8, is therefore expected at Params[8].
    std::array<double, 8> Parameters() const override { return {1, 2, 3, 4, 5, 6, 7, 8}; }
    std::string ResultText(int32_t, int32_t) const override { return {}; }
};

// Supplies three channels whose levels differ from one another, so that a command reading them in
// the wrong order records visibly wrong parameters.
class TFakeCurves : public IFormCurves
{
public:
    TFakeCurves()
    {
        // Gives black levels 10, 20, 30 and white levels 100, 200, 300 for channels 0, 1 and 2.
        for (int32_t c = 0; c < 3; ++c) {
            channels_[c].Black = 10.0 * (c + 1);
            channels_[c].White = 100.0 * (c + 1);
        }
    }
    vcl::TModalResult Result = vcl::mrOk;
    std::function<void()> DuringShow;
    vcl::TModalResult ShowFor(TAstroDocument*) override
    {
        if (DuringShow) DuringShow();
        return Result;
    }
    // The index goes straight into the array, so it must be 0, 1 or 2.
    const THistogram& Channel(int32_t channel) const override { return channels_[channel]; }

private:
    std::array<THistogram, 3> channels_{THistogram(4096), THistogram(0), THistogram(8192)};
};

// Changes the image while it is shown, as a dialog with a live preview would, so a cancelled
// command has something to restore.
class TFakeWhiteBalance : public IFormWhiteBalance
{
public:
    vcl::TModalResult Result = vcl::mrOk;
    vcl::TModalResult ShowFor(TAstroDocument* document) override
    {
        // Happens before Result is returned, so the pixels are already 7 on Cancel too. The cancel
        // test expects 1 at pixel 1,1, which holds only if the command puts the old image back.
        document->Image->Main->Fill(7.0f);
        return Result;
    }
    // The first and last values, 6 and -1, are the ones checked at Params[0] and Params[7];
    // together they show that the block of eight is neither shifted nor cut short.
    std::array<double, 8> GetParameters() override { return {6, 1.1, 1.0, 0.9, 2, -1, -1, -1}; }
};

class TFakeBalance : public IFormBalance
{
public:
    vcl::TModalResult Result = vcl::mrOk;
    // Counts the showings, which lets the synthesis and trichromy tests tell one follow-up dialog
    // from none or two.
    int32_t Shows = 0;
    vcl::TModalResult ShowFor(TAstroDocument*) override
    {
        ++Shows;
        return Result;
    }
};

// The settings are chosen by the test in Setup and handed out by reference, so the expected
// history text can be built from the same object the command read.
class TFakeCMYSynth : public IFormCMYSynth
{
public:
    vcl::TModalResult Result = vcl::mrOk;
    TCmySynthSettings Chosen;
    vcl::TModalResult Execute(TAstroDocument*) override { return Result; }
    const TCmySynthSettings& Settings() const override { return Chosen; }
};

// Settings() gives out a mutable reference to Chosen. A command that wrote computed values back
// would change Chosen, and the replay test looks for exactly that.
class TFakeDemosaic : public IFormDemosaic
{
public:
    vcl::TModalResult Result = vcl::mrOk;
    TDemosaicSettings Chosen;
    vcl::TModalResult ExecuteForOptions() override { return Result; }
    std::array<double, 7> GetSettings() const override { return Chosen.GetSettings(); }
    vcl::TModalResult Execute(TAstroDocument*) override { return Result; }
    TDemosaicSettings& Settings() override { return Chosen; }
    void CopyPreviewLevels(TAImage&) const override {}
};

// Answers with a bool instead of a modal result, and stores the two documents first, so the roles
// the command assigned can be checked whatever the answer.
class TFakeLRGB : public IFormLRGB
{
public:
    bool Ok = true;
    TAstroDocument* Colour = nullptr;
    TAstroDocument* Luminance = nullptr;
    bool Execute(TAstroDocument* colour, TAstroDocument* luminance) override
    {
        Colour = colour;
        Luminance = luminance;
        return Ok;
    }
};

// OK with the channels the test set in the model; its boxes as asked.
class TFakeTrichromy : public IFormTric
{
public:
    // The form registers itself while it lives. The destructor clears the slot without looking at
    // who is in it, so two of these must not overlap: the first to go would unregister the other.
    TFakeTrichromy() { SetFormTric(this); }
    ~TFakeTrichromy() override { SetFormTric(nullptr); }
    TTrichromyPost Post;
    void DocumentClosing(TAstroDocument*) override {}
    // Accepts exactly when the shared model has a reference document. With no channel bound it
    // acts as a cancelled dialog, which is how the cancel test gets 0 from Trichromy without any
    // Setup.
    bool Execute(bool) override { return TrichromyModel().ReferenceDocument() != nullptr; }
    TTrichromyPost PostProcessing() const override { return Post; }
    void CopyPreviewLevels(TAImage&) const override {}
};

class TFakeBlink : public IFormBlink
{
public:
    // The offsets are fixed at construction and returned unchanged, as if the user had moved the
    // image there before closing the window.
    TFakeBlink(int32_t x, int32_t y) : X(x), Y(y) {}
    int32_t X, Y;
    bool Keep = true;
    bool AutoAligned = false;
    void StartAutoAlign() override { AutoAligned = true; }
    vcl::TModalResult ShowModal() override { return vcl::mrOk; }
    bool KeepDown() const override { return Keep; }
    int32_t OffsetX() const override { return X; }
    int32_t OffsetY() const override { return Y; }
};

// Made for one use: what it was shown stays in Shown.
class TFakeBlinkFull : public IFormBlinkFull
{
public:
    inline static std::vector<TAstroDocument*> Shown;
    // Off by default, so a test that only looks at the list of shown documents leaves the images
    // alone.
    bool Apply = false;
    TAlignMatrix Kept;
    void Execute(const std::vector<TAstroDocument*>& documents, double, double) override
    {
        Shown = documents;
    }
    bool ApplyAlignment() const override { return Apply; }
    TAlignMatrix Transform() const override { return Kept; }
};

class TFakePrint : public IFormPrint
{
public:
    vcl::TModalResult Result = vcl::mrOk;
    TAstroDocument* Last = nullptr;
    std::string Title;
    int32_t Shows = 0;
    int32_t Printed = 0;
    TAstroDocument* LastDocument() const override { return Last; }
    void SetTitle(const std::string& title, TAstroDocument* document) override
    {
        Title = title;
        // LastDocument() returns this on the next run, which is what lets the command tell a
        // changed document from the same one and keep an edited title.
        Last = document;
    }
    vcl::TModalResult ShowModal() override
    {
        ++Shows;
        return Result;
    }
    // Counts the call and reports success in one expression: the count is at least 1 after the
    // increment, so the result is true.
    bool PrintDocumentBitmap(TAstroDocument&) override { return ++Printed > 0; }
};

// Made for one use: the start it was given stays in Start.
class TFakeRect : public IFormRect
{
public:
    vcl::TModalResult Result = vcl::mrOk;
    inline static TRect Start{};
    // Left 2, top 3, right 5, bottom 4. All four numbers differ, so swapped edges would show in
    // the selection.
    TRect Answer{2, 3, 5, 4};
    void SetupRectangleMode(TAstroDocument*, const TRect& start) override { Start = start; }
    void SetupProfileMode(TAstroDocument*, const TRect& start) override { Start = start; }
    vcl::TModalResult ShowModal() override { return Result; }
    TRect Values() const override { return Answer; }
};

class TFakeAnnoFromChart : public IFormAnnoFromChart
{
public:
    TAstroDocument* Document = nullptr;
    void Execute(TAstroDocument* document) override { Document = document; }
};

// The atlas with the calls the atlas commands make.
class TFakeAtlas : public IFormChart
{
public:
    // Registers as the current atlas for its lifetime. A test that creates one directly gets an
    // open atlas; a test that installs a chart maker gets one only when a command asks for it.
    TFakeAtlas() { SetFormChart(this); }
    ~TFakeAtlas() override { SetFormChart(nullptr); }
    void PostOverlayImage(TAstroDocument*) override {}
    void DocumentClosing(TAstroDocument*) override {}
    void HideMark() override {}
    void ShowMarkAt(double, double) override {}
    void IdentifyCentreObject() override {}
    void CentreOn(double ra, double dec, double) override
    {
        Calls.push_back("CentreOn");
        Ra = ra;
        Dec = dec;
    }
    void SetOverlayImage(TAstroDocument* document, bool rebuild) override
    {
        // The flag becomes part of the logged name, so comparing the list of calls checks the
        // order and the rebuild argument together.
        Calls.push_back(rebuild ? "Overlay(rebuild)" : "Overlay");
        Overlay = document;
    }
    // Stores the field without logging a call, so zooming does not show up in the expected call
    // lists.
    void ZoomOutTo(double field) override { Field = field; }
    bool IsVisible() const override { return Visible; }
    bool IsMinimized() const override { return Minimised; }
    void Show() override { Calls.push_back("Show"); }
    void RestoreNormal() override { Calls.push_back("RestoreNormal"); }

    std::vector<std::string> Calls;
    TAstroDocument* Overlay = nullptr;
    double Ra = 0, Dec = 0, Field = 0;
    bool Visible = true;
    bool Minimised = false;
};

// A mosaic dialog in the live slot; it records what it was told.
class TFakeMosaicDialog : public ILiveDialog, public IFormMosaic
{
public:
    void SetDocument(const TLiveLaunch&) override {}
    void Show() override {}
    void DocumentClosing(TAstroDocument*) override {}
    void SetCoordsMode(bool on) override { Coords = on; }
    void SetDocuments(TAstroDocument* result, TAstroDocument* first, TAstroDocument* second) override
    {
        Documents = {result, first, second};
    }
    void ShowDialog() override { Shown = true; }
    void PressPreview() override { Previewed = true; }
    bool Coords = false;
    bool Shown = false;
    bool Previewed = false;
    std::vector<TAstroDocument*> Documents;
};

// A plain solution so both images are calibrated, the second's pixel grid
// moved by Shift columns.
void Calibrate(TAImage& image, double shift)
{
    // InitDefault starts afresh on each call, so shifts do not add up and a test may calibrate the
    // same image again. Lowering CRPIX1 by 20 makes a given sky position fall 20 columns further
    // left in this image, so the image itself lies 20 columns to the right of an unshifted one.
    image.HasWcs = true;
    image.Wcs.InitDefault(image.Width(), image.Height());
    image.Wcs.CRPIX1 -= shift;
}

} // namespace modal_commands

using namespace modal_commands;

// Adds to the common command fixture a queue of scripted prompt answers, short ways to open and
// find documents, and the reset of state that would outlive a test.
class ModalCommands : public CommandTest
{
protected:
    void TearDown() override
    {
        // The pump may be a lambda holding references to a finished test's locals, so it is
        // removed first. The next line drops remembered coordinates, which are static to the
        // command class and would otherwise pass into the following test.
        SetMessagePump(nullptr);
        TOVMasterModalCommand::ForgetCoordinates();
        CommandTest::TearDown();
    }

    // The number of documents the test's windows hold.
    size_t DocumentCount() const { return windows.Windows.size(); }
    // New documents are appended, so the last window holds the one a command has just made. At
    // least one window must exist, and the caller does not own the result.
    TAstroDocument* Newest() const { return windows.Windows.back()->Document; }
    // The image is filled a second time after it becomes colour, so that the colour planes start
    // at 1 as well and not just the plane Open filled.
    TAstroDocument* OpenColour(int32_t w, int32_t h)
    {
        TAstroDocument* document = Open(w, h, 1.0f);
        document->Image->SetColor(true);
        document->Image->Fill(1.0f);
        return document;
    }
    static std::string HeaderText(const TAstroDocument& document)
    {
        // A newline ends each card, so a search in the joined text cannot match across two
        // neighbouring cards.
        std::string text;
        for (const std::string& line : document.Image->Header.Lines())
            text += line + "\n";
        return text;
    }
    // Needs at least one item, since an empty history would ask for index -1. The reference is
    // into the document's own history and lasts no longer than that item.
    static const THistoryItem& LastItem(const TAstroDocument& document)
    {
        return *document.History().GetItem(document.History().Count() - 1);
    }

    // Answers are queued before the command runs, and the setups of the prompts are kept for
    // checking. With nothing queued a prompt counts as cancelled, which several tests rely on.
    TScriptedAskPrompts prompts;
};

TEST_F(ModalCommands, EditPixelsRecordsOnlyWhatWasPaintedAndKept)
{
    TInstalledFakeForm<IFormEdPixel, TFakeEdPixel> editor;
    TAstroDocument* document = Open(20, 10, 1.0f);
    // A selected point supplies the position when the command is given kAskPosition, so no prompt
    // appears and the editor opens at 3,2.
    document->SelectPointAt(3, 2);
    TOVMasterModalCommand::EditPixels(kAskPosition, kAskPosition, document);
    EXPECT_TRUE(prompts.TwoSetups.empty());
    EXPECT_EQ(editor.Made()->X, 3);
    EXPECT_EQ(editor.Made()->Y, 2);
    ASSERT_EQ(document->History().Count(), 1);
    EXPECT_EQ(LastItem(*document).Kind, 9);
    // The text comes from the editor's last position, 3 + 1 and 2, not from the point where it was
    // opened.
    EXPECT_EQ(LastItem(*document).Text, "4 2");
    EXPECT_EQ(document->UndoLevelCount(), 1);

    // Painted and cancelled: the pixel comes back, the level goes.
    editor.Made()->Result = vcl::mrCancel;
    // The fake paints 99 at 5,5 and then cancels. The expected single undo level and single item
    // are those of the first edit, so the counts show that this run added nothing.
    TOVMasterModalCommand::EditPixels(5, 5, document);
    EXPECT_EQ(document->Image->Main->GetPixel(5, 5), 1.0f);
    EXPECT_EQ(document->UndoLevelCount(), 1);
    EXPECT_EQ(document->History().Count(), 1);

    // Nothing painted: no level, no item.
    editor.Made()->Result = vcl::mrOk;
    // OK alone is not enough to record an edit; the command also has to ask Painted().
    editor.Made()->Paint = false;
    TOVMasterModalCommand::EditPixels(6, 6, document);
    EXPECT_EQ(document->UndoLevelCount(), 1);
    EXPECT_EQ(document->History().Count(), 1);
}

TEST_F(ModalCommands, EditPixelsAsksWithinTheImageWithoutAPoint)
{
    TInstalledFakeForm<IFormEdPixel, TFakeEdPixel> editor;
    TAstroDocument* document = Open(20, 10, 1.0f);
    // No point is selected here, so the position must come from this answer.
    prompts.Answers.push_back(prompts.Ok({7, 4}));
    TOVMasterModalCommand::EditPixels(kAskPosition, kAskPosition, document);
    ASSERT_EQ(prompts.TwoSetups.size(), 1u);
    EXPECT_EQ(prompts.TwoSetups[0].Caption, "Pixel  X , Y ?");
    // Pixel positions count from zero, so a 20 by 10 image allows 19 and 9 at most.
    EXPECT_EQ(prompts.TwoSetups[0].Maximum1, 19);
    EXPECT_EQ(prompts.TwoSetups[0].Maximum2, 9);
    EXPECT_EQ(editor.Made()->X, 7);
    EXPECT_EQ(editor.Made()->Y, 4);
}

// The pixel prompts show the help button of their menu commands: Edit ›
// Pixels the pixel editor's page.
TEST_F(ModalCommands, PixelPromptsCarryTheHelpOfTheirMenuCommand)
{
    TAstroDocument* document = Open(20, 10, 1.0f);
    // No answers are queued and no editor is installed: both prompts are cancelled, yet their
    // setups have been recorded by then, and that is all this test needs.
    TOVMasterModalCommand::EditPixels(kAskPosition, kAskPosition, document);
    TOVMasterModalCommand::SelectPointByXY(document);
    ASSERT_EQ(prompts.TwoSetups.size(), 2u);
    EXPECT_EQ(prompts.TwoSetups[0].HelpContext, kEditPixelsHelpContext);
    EXPECT_EQ(prompts.TwoSetups[1].HelpContext, kSelectPointHelpContext);
    // The comparisons above would also hold if a context were zero, which in the VCL means no help
    // topic, so this one is checked to be a real number.
    EXPECT_GT(kSelectPointHelpContext, 0);
}

TEST_F(ModalCommands, AlignTwoRecordsTheReferenceAndTheMethod)
{
    TInstalledFakeForm<IFormAlign, TFakeAlignTwo> align;
    // The reference is opened first and the document last, leaving exactly one other image that
    // the command can take as the reference.
    TAstroDocument* reference = Open(8, 6, 1.0f);
    reference->FilePath = "/data/ref.fit";
    TAstroDocument* document = Open(8, 6, 1.0f);
    TOVMasterModalCommand::AlignTwo(document);
    EXPECT_EQ(align.Made()->Reference, reference);
    EXPECT_EQ(document->Image->Main->GetPixel(0, 0), 5.0f);
    ASSERT_EQ(document->History().Count(), 1);
    EXPECT_EQ(LastItem(*document).FilterKind, 69);
    // The history keeps the bare file name, without the /data/ directory.
    EXPECT_EQ(LastItem(*document).Text, "ref.fit");
    EXPECT_EQ(LastItem(*document).Params[0], 2.0);
    EXPECT_EQ(LastItem(*document).Params[8], 8.0);
    EXPECT_EQ(document->UndoLevelCount(), 1);
    // The reference is only read, so it must not gain an undo level.
    EXPECT_EQ(reference->UndoLevelCount(), 0);
}

TEST_F(ModalCommands, ColourCurvesRecordTheirLevelsAndCurves)
{
    TInstalledFakeForm<IFormCurves, TFakeCurves> curves;
    TAstroDocument* document = OpenColour(8, 6);
    // Differs from the white levels of the fake, 100, 200 and 300, so the final white level can be
    // traced to the image's Maximum and not to a channel.
    document->Image->Maximum = 400.0f;
    TOVMasterModalCommand::ColorCurves(document);
    ASSERT_EQ(document->History().Count(), 1);
    const THistoryItem& item = LastItem(*document);
    EXPECT_EQ(item.FilterKind, 103);
    EXPECT_EQ(item.Text.size(), 72u);
    // Red, green, blue black and white; the fake's green is channel 1.
    const std::array<double, 6> expected{10, 100, 20, 200, 30, 300};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(item.Params[i], expected[i]) << i;
    // Once the curves are applied the display range runs from 0 to Maximum; the levels chosen in
    // the dialog survive only as history parameters.
    EXPECT_EQ(document->Image->BlackLevel(), 0.0f);
    EXPECT_EQ(document->Image->WhiteLevel(), 400.0f);
    EXPECT_EQ(document->UndoLevelCount(), 1);
    // The menu update closes a completed run. The test with a document closed during the pump
    // relies on this call being absent when the command stops early.
    EXPECT_EQ(CallLog().back(), "Main.UpdateUndoMenus");
}

TEST_F(ModalCommands, ColourCommandsLeaveGreyImagesAlone)
{
    TInstalledFakeForm<IFormCurves, TFakeCurves> curves;
    TInstalledFakeForm<IFormWhiteBalance, TFakeWhiteBalance> balance;
    TAstroDocument* document = Open(8, 6, 1.0f);
    TOVMasterModalCommand::ColorCurves(document);
    TOVMasterModalCommand::WhiteBalance(document);
    // A null Made() means the form was not even created: the colour check comes before the dialog,
    // not after it.
    EXPECT_EQ(curves.Made(), nullptr);
    EXPECT_EQ(balance.Made(), nullptr);
    EXPECT_EQ(document->UndoLevelCount(), 0);
}

TEST_F(ModalCommands, WhiteBalanceRecordsTheDialogsEightValues)
{
    TInstalledFakeForm<IFormWhiteBalance, TFakeWhiteBalance> balance;
    TAstroDocument* document = OpenColour(8, 6);
    TOVMasterModalCommand::WhiteBalance(document);
    ASSERT_EQ(document->History().Count(), 1);
    EXPECT_EQ(LastItem(*document).FilterKind, 51);
    EXPECT_FALSE(LastItem(*document).Masked);
    EXPECT_EQ(LastItem(*document).Params[0], 6.0);
    EXPECT_EQ(LastItem(*document).Params[7], -1.0);
    // The fill done by the fake stays after OK, so the command keeps the image as the dialog left
    // it.
    EXPECT_EQ(document->Image->Main->GetPixel(1, 1), 7.0f);
}

// Every command whose prompt or dialog is cancelled leaves its document as
// it was: same pixels, no undo level, no history item, no new document.
TEST_F(ModalCommands, CancelAtEachPromptOrDialogChangesNothing)
{
    TInstalledFakeForm<IFormEdPixel, TFakeEdPixel> editor;
    TInstalledFakeForm<IFormAlign, TFakeAlignTwo> align;
    TInstalledFakeForm<IFormCurves, TFakeCurves> curves;
    TInstalledFakeForm<IFormWhiteBalance, TFakeWhiteBalance> whiteBalance;
    TInstalledFakeForm<IFormBalance, TFakeBalance> balance;
    TInstalledFakeForm<IFormCMYSynth, TFakeCMYSynth> cmy;
    TInstalledFakeForm<IFormDemosaic, TFakeDemosaic> demosaic;
    TInstalledFakeForm<IFormLRGB, TFakeLRGB> lrgb;
    TInstalledFakeForm<IFormRect, TFakeRect> rect;
    // Each callback runs when its form is created, so they are all set before the first command.
    // Trichromy needs none, because its fake is not installed here and the command must return 0
    // without a composed image.
    editor.Setup = [](TFakeEdPixel& f) { f.Result = vcl::mrCancel; };
    align.Setup = [](TFakeAlignTwo& f) { f.Result = vcl::mrCancel; };
    curves.Setup = [](TFakeCurves& f) { f.Result = vcl::mrCancel; };
    whiteBalance.Setup = [](TFakeWhiteBalance& f) { f.Result = vcl::mrCancel; };
    balance.Setup = [](TFakeBalance& f) { f.Result = vcl::mrCancel; };
    cmy.Setup = [](TFakeCMYSynth& f) { f.Result = vcl::mrCancel; };
    demosaic.Setup = [](TFakeDemosaic& f) { f.Result = vcl::mrCancel; };
    lrgb.Setup = [](TFakeLRGB& f) { f.Ok = false; };
    rect.Setup = [](TFakeRect& f) { f.Result = vcl::mrCancel; };
    // A second, grey image gives the two-image commands a partner, so that AlignTwo and LRGB can
    // get as far as their dialogs.
    Open(8, 6, 2.0f);
    TAstroDocument* document = OpenColour(8, 6);
    // One red pixel differs from the rest, so a restore that rebuilt the planes from a constant,
    // or from the main plane, would be noticed.
    document->Image->Red->SetPixel(2, 2, 3.0f);
    const size_t documents = DocumentCount();
    // The pixel editor appears twice because it can be cancelled at two stages: at the position
    // prompt, when nothing has been touched, and in the editor, after the pixel was painted.
    const std::vector<std::pair<std::string, std::function<void()>>> commands = {
        {"EditPixels prompt",
         [&] { TOVMasterModalCommand::EditPixels(kAskPosition, kAskPosition, document); }},
        {"EditPixels editor", [&] { TOVMasterModalCommand::EditPixels(1, 1, document); }},
        {"AlignTwo", [&] { TOVMasterModalCommand::AlignTwo(document); }},
        {"ColorCurves", [&] { TOVMasterModalCommand::ColorCurves(document); }},
        {"WhiteBalance", [&] { TOVMasterModalCommand::WhiteBalance(document); }},
        {"ColorBalance", [&] { TOVMasterModalCommand::ColorBalance(document); }},
        {"CMYSynthesis", [&] { TOVMasterModalCommand::CMYSynthesis(document); }},
        {"Demosaic", [&] { TOVMasterModalCommand::Demosaic(document); }},
        {"Trichromy", [&] { EXPECT_EQ(TOVMasterModalCommand::Trichromy(true), 0); }},
        {"LRGB", [&] { TOVMasterModalCommand::LRGB(); }},
        {"SelectPointByXY", [&] { TOVMasterModalCommand::SelectPointByXY(document); }},
        {"SelectRectDialog", [&] { TOVMasterModalCommand::SelectRectDialog(document); }},
        {"EditComment", [&] { EXPECT_FALSE(TOVMasterModalCommand::EditComment(document)); }},
    };
    const std::string header = HeaderText(*document);
    // The commands share one document on purpose, and the checks follow each run, so the name
    // printed with the first failure points to the command that left something behind. Pixel 1,1
    // is where the editor painted 99 and the white balance filled 7.
    for (const auto& [name, run] : commands) {
        run();
        EXPECT_EQ(document->UndoLevelCount(), 0) << name;
        EXPECT_EQ(document->History().Count(), 0) << name;
        EXPECT_EQ(DocumentCount(), documents) << name;
        EXPECT_EQ(document->Image->Main->GetPixel(1, 1), 1.0f) << name;
        EXPECT_EQ(document->Image->Red->GetPixel(2, 2), 3.0f) << name;
        EXPECT_FALSE(document->HasPoints()) << name;
        EXPECT_EQ(document->SelectionKind, 0) << name;
        EXPECT_EQ(HeaderText(*document), header) << name;
    }
}

// A script or the remote link closes the document while the curves pump
// messages: the command stops without touching it again.
TEST_F(ModalCommands, DocumentClosedDuringTheCurvesPumpEndsTheCommand)
{
    TInstalledFakeForm<IFormCurves, TFakeCurves> curves;
    TAstroDocument* document = OpenColour(8, 6);
    // Taken while the document is alive. Inside the pump the pointer serves to pick out the
    // window, and the document must not be read once the pump has run.
    IMainChild* view = document->View;
    SetMessagePump([&] {
        // The frame lets go of the view before the window is destroyed; the other way round it
        // would still list a view that no longer exists.
        frame.Remove(view);
        std::erase_if(windows.Windows, [&](const auto& window) { return window.get() == view; });
    });
    TOVMasterModalCommand::ColorCurves(document);
    // Zero documents also proves that the pump ran during the command; without this the next check
    // could pass for the wrong reason.
    EXPECT_EQ(DocumentCount(), 0u);
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "Main.UpdateUndoMenus"), 0);
}

TEST_F(ModalCommands, CmySynthesisNamesTheResultAfterItsSource)
{
    TInstalledFakeForm<IFormCMYSynth, TFakeCMYSynth> cmy;
    TInstalledFakeForm<IFormBalance, TFakeBalance> balance;
    // Asks for the balance step after the synthesis, which must bring up the balance dialog once,
    // on top of the synthesis dialog.
    cmy.Setup = [](TFakeCMYSynth& f) { f.Chosen.Balance = true; };
    TAstroDocument* source = Open(8, 6, 1.0f);
    TOVMasterModalCommand::CMYSynthesis(source);
    ASSERT_EQ(DocumentCount(), 2u);
    TAstroDocument* result = Newest();
    // The prefix goes on the file name and the directory stays: /data/M31.fit becomes
    // /data/C_M31.fit.
    EXPECT_EQ(result->FilePath, "/data/C_M31.fit");
    EXPECT_TRUE(result->IsColor());
    EXPECT_EQ(result->Width(), 8);
    EXPECT_EQ(LastItem(*result).Kind, 22);
    EXPECT_EQ(LastItem(*result).Text, GetCmySettingsText(cmy.Made()->Chosen));
    EXPECT_EQ(balance.Made()->Shows, 1);
    EXPECT_EQ(source->UndoLevelCount(), 0);
}

TEST_F(ModalCommands, DemosaicOfTheBlueChannelIsNamedBAndHalfSize)
{
    TInstalledFakeForm<IFormDemosaic, TFakeDemosaic> demosaic;
    // A failed ASSERT inside a lambda leaves only the lambda, so the test would go on and fail
    // again at the later checks.
    demosaic.Setup = [](TFakeDemosaic& f) { ASSERT_TRUE(f.Chosen.SetAlgorithmIndex(6)); };
    TAstroDocument* source = Open(20, 10, 1.0f);
    TOVMasterModalCommand::Demosaic(source);
    ASSERT_EQ(DocumentCount(), 2u);
    TAstroDocument* result = Newest();
    EXPECT_EQ(result->FilePath, "/data/B_M31.fit");
    // Each 2 by 2 cell gives one pixel, so 20 by 10 becomes 10 by 5.
    EXPECT_EQ(result->Width(), 10);
    EXPECT_EQ(result->Height(), 5);
    EXPECT_EQ(LastItem(*result).FilterKind, 86);
    // The algorithm set as index 6 is recorded as 7.
    EXPECT_EQ(LastItem(*result).Params[1], 7.0);
    EXPECT_TRUE(result->IsModified());
}

// The command and a replay of the operation it recorded put the sky
// solution on the binned pixels alike (binned pixel j covers pixels 2j and
// 2j + 1), and the command leaves the dialog's multipliers and biases as
// they were: it neither stretches nor writes back.
TEST_F(ModalCommands, DemosaicCommandAndItsReplayShareOneSkySolution)
{
    // Used for both the commanded and the replayed source, so that any difference between the
    // results comes from the two paths and not from the input.
    const auto solve = [](TAImage& image) {
        image.HasWcs = true;
        image.Wcs.CRVAL1 = 1.0;
        image.Wcs.CRVAL2 = 0.5;
        image.Wcs.CRPIX1 = 20.5;
        image.Wcs.CRPIX2 = 14.5;
        // Two arcseconds per pixel in radians: 2 / 3600 degrees times pi / 180, about 9.7e-6.
        const double scale = 2.0 / 3600.0 * std::numbers::pi / 180.0;
        image.Wcs.CD11 = scale;
        image.Wcs.CD22 = scale;
        image.Wcs.CD12 = image.Wcs.CD21 = 0.0;
        // Comes last because the derived values depend on the fields set above.
        image.Wcs.UpdateDerived();
    };
    // Values unlike one another and unlike the neutral 1 and 0, so a command that computed its own
    // multipliers or biases and stored them would be caught.
    const std::array<double, 3> scales{1.5, 1.25, 0.75};
    const std::array<double, 3> biases{10.0, 20.0, 30.0};
    TInstalledFakeForm<IFormDemosaic, TFakeDemosaic> demosaic;
    demosaic.Setup = [&](TFakeDemosaic& f) {
        ASSERT_TRUE(f.Chosen.SetAlgorithmIndex(kDemosaicBinning));
        // The white balance and bias modes chosen here are the automatic kind, under which a
        // dialog could measure the image; the command must still leave the given numbers alone.
        ASSERT_TRUE(f.Chosen.SetWBModeIndex(kWhiteBalanceAverage));
        ASSERT_TRUE(f.Chosen.SetBiasModeIndex(kBiasSkyBackground));
        for (int32_t c = 0; c < 3; ++c) {
            f.Chosen.SetScale(c, scales[static_cast<size_t>(c)]);
            f.Chosen.SetBias(c, biases[static_cast<size_t>(c)]);
        }
    };
    TAstroDocument* source = Open(40, 30, 1.0f);
    // Gives the four positions of each 2 by 2 cell the values 100, 150, 200 and 250, so the
    // channels really differ and an automatic balance would have something to correct.
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            source->Image->SetPixelAll(x, y, 100.0f + 50.0f * static_cast<float>((x % 2) + 2 * (y % 2)));
    solve(*source->Image);
    TOVMasterModalCommand::Demosaic(source);
    ASSERT_EQ(DocumentCount(), 2u);
    TAstroDocument* result = Newest();
    ASSERT_TRUE(result->Image->HasWcs);
    // A copy, so the later comparisons do not depend on the result document.
    const TWcsSolution commanded = result->Image->Wcs;
    // Binned pixel j covers 2j and 2j + 1, whose middle is 2j + 0.5, so an old position x becomes
    // (x - 0.5) / 2. Here 20.5 gives 10 and 14.5 gives 7; plain halving would give 10.25 and 7.25.
    EXPECT_DOUBLE_EQ(commanded.CRPIX1, (20.5 - 0.5) * 0.5);
    EXPECT_DOUBLE_EQ(commanded.CRPIX2, (14.5 - 0.5) * 0.5);
    ASSERT_NE(demosaic.Made(), nullptr);
    EXPECT_EQ(demosaic.Made()->Chosen.Scales(), scales);
    EXPECT_EQ(demosaic.Made()->Chosen.Biases(), biases);

    // Keeps a constant image, because the replay is compared by size and sky solution and not by
    // pixel values.
    TAstroDocument* replayed = Open(40, 30, 1.0f);
    solve(*replayed->Image);
    constexpr int32_t kDemosaicOperation = 86;
    TIPFilter filter(kDemosaicOperation);
    filter.Clear();
    const THistoryItem& item = LastItem(*result);
    ASSERT_EQ(item.FilterKind, kDemosaicOperation);
    // The history counts its parameters from 0 and the filter counts from 1, so Params[0] goes to
    // parameter 1 and Params[6] to parameter 7.
    for (int32_t i = 0; i < 7; ++i)
        filter.SetParam(i + 1, item.Params[static_cast<size_t>(i)]);
    filter.ApplyGeometry(*replayed);
    ASSERT_EQ(replayed->Width(), result->Width());
    ASSERT_TRUE(replayed->Image->HasWcs);
    EXPECT_DOUBLE_EQ(replayed->Image->Wcs.CRPIX1, commanded.CRPIX1);
    EXPECT_DOUBLE_EQ(replayed->Image->Wcs.CRPIX2, commanded.CRPIX2);
    // The reference pixel alone would not show a wrong scale, so the matrix terms are compared
    // too.
    EXPECT_DOUBLE_EQ(replayed->Image->Wcs.CD11, commanded.CD11);
    EXPECT_DOUBLE_EQ(replayed->Image->Wcs.CD22, commanded.CD22);
}

TEST_F(ModalCommands, TrichromyComposesTheChannelsAtTheReferencesSize)
{
    TInstalledFakeForm<IFormTric, TFakeTrichromy> tric;
    TInstalledFakeForm<IFormBalance, TFakeBalance> balance;
    tric.Setup = [](TFakeTrichromy& f) { f.Post.Balance = true; };
    TAstroDocument* red = Open(12, 8, 3.0f);
    TAstroDocument* green = Open(12, 8, 2.0f);
    TAstroDocument* blue = Open(12, 8, 1.0f);
    // The model is shared by the whole program, and the fake dialog accepts because it finds a
    // reference document there.
    TrichromyModel().Red.Bind(red);
    TrichromyModel().Green.Bind(green);
    TrichromyModel().Blue.Bind(blue);
    EXPECT_EQ(TOVMasterModalCommand::Trichromy(false), 1);
    ASSERT_EQ(DocumentCount(), 4u);
    TAstroDocument* result = Newest();
    EXPECT_TRUE(result->IsColor());
    EXPECT_EQ(result->Width(), 12);
    EXPECT_EQ(result->GetFileName().rfind("Trichromy", 0), 0u);
    // The planes hold 3, 2 and 1 by source, so red 3 and blue 1 show that the two were not
    // exchanged.
    EXPECT_EQ(result->Image->Red->GetPixel(3, 3), 3.0f);
    EXPECT_EQ(result->Image->Blue->GetPixel(3, 3), 1.0f);
    EXPECT_EQ(LastItem(*result).Kind, 3);
    EXPECT_TRUE(result->IsModified());
    // Without the post-process flag the boxes are not acted on.
    EXPECT_EQ(balance.Made(), nullptr);
    EXPECT_EQ(TOVMasterModalCommand::Trichromy(true), 1);
    ASSERT_NE(balance.Made(), nullptr);
    EXPECT_EQ(balance.Made()->Shows, 1);
    // The model outlives the fixture, while the bound documents go away with the test's windows;
    // leaving them bound would hand stale channels to the next test.
    TrichromyModel().ClearChannels();
}

TEST_F(ModalCommands, LrgbSwapsAGreyActiveImageWithAColourChoice)
{
    TInstalledFakeForm<IFormLRGB, TFakeLRGB> lrgb;
    // The colour image is opened first and the grey one last, so the grey one is active when LRGB
    // runs. The command has to put it in the luminance role and look for a colour partner.
    TAstroDocument* colour = OpenColour(8, 6);
    TAstroDocument* grey = Open(20, 10, 1.0f);
    TOVMasterModalCommand::LRGB();
    EXPECT_EQ(lrgb.Made()->Colour, colour);
    EXPECT_EQ(lrgb.Made()->Luminance, grey);
    ASSERT_EQ(DocumentCount(), 3u);
    TAstroDocument* result = Newest();
    // The result takes the size of the luminance image, 20 by 10, and not that of the 8 by 6
    // colour image.
    EXPECT_EQ(result->Width(), 20);
    EXPECT_EQ(result->Height(), 10);
    EXPECT_EQ(LastItem(*result).Kind, 4);
    EXPECT_TRUE(result->IsModified());
}

TEST_F(ModalCommands, MosaicRefusesImagesTooFarApartOrWithoutReferences)
{
    TFakeMosaicDialog* dialog = nullptr;
    // Hands out a raw pointer and keeps a copy in dialog, because the test deletes the object
    // itself. The cast makes the lambda return the interface type the live slot expects.
    SetLiveDialogFactory(TLiveDialog::Mosaic, [&] {
        dialog = new TFakeMosaicDialog();
        return static_cast<ILiveDialog*>(dialog);
    });
    TAstroDocument* first = Open(100, 80, 1.0f);
    TAstroDocument* second = Open(100, 80, 1.0f);
    // Opening a document makes it active, so the first one is activated again; the mosaic takes
    // the active image as its first.
    frame.Activate(first->View);
    TOVMasterModalCommand::Mosaic();
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Text, "Please select a reference point on both images.");

    Calibrate(*first->Image, 0);
    // A shift of 30000 columns on images 100 wide leaves them far apart, and the caption now names
    // the plate solve because both images are calibrated.
    Calibrate(*second->Image, 30000);
    TOVMasterModalCommand::Mosaic();
    ASSERT_EQ(Ui.Boxes.size(), 2u);
    EXPECT_EQ(Ui.Boxes[1].Caption, "Mosaic (Plate solve)");
    EXPECT_EQ(Ui.Boxes[1].Text, "The two images are too far.");
    EXPECT_EQ(DocumentCount(), 2u);

    // Side by side by astrometry: the union, and the dialog on the result.
    Calibrate(*second->Image, 20);
    TOVMasterModalCommand::Mosaic();
    ASSERT_EQ(DocumentCount(), 3u);
    TAstroDocument* result = Newest();
    // The second image starts 20 columns to the right of the first, so the union is 100 + 20 = 120
    // wide, with the height unchanged at 80.
    EXPECT_EQ(result->Width(), 120);
    EXPECT_EQ(result->Height(), 80);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Coords);
    EXPECT_EQ(dialog->Documents, (std::vector<TAstroDocument*>{result, first, second}));
    EXPECT_TRUE(dialog->Previewed);
    // The slot is emptied before the delete so that it does not point at a destroyed dialog, and
    // the factory goes last because it refers to a local variable.
    LiveDialog(TLiveDialog::Mosaic) = nullptr;
    delete dialog;
    SetLiveDialogFactory(TLiveDialog::Mosaic, nullptr);
}

TEST_F(ModalCommands, MosaicByPointsJoinsTheImagesWithoutACalibration)
{
    TFakeMosaicDialog* dialog = nullptr;
    SetLiveDialogFactory(TLiveDialog::Mosaic, [&] {
        dialog = new TFakeMosaicDialog();
        return static_cast<ILiveDialog*>(dialog);
    });
    TAstroDocument* first = Open(100, 80, 1.0f);
    TAstroDocument* second = Open(60, 50, 1.0f);
    frame.Activate(first->View);
    // The points mark the same place in both images. Laying 50,40 of the second on 10,10 of the
    // first puts the second's corner at -40,-30, so the images have different sizes and the result
    // must grow to the left and upwards.
    first->SelectPointAt(10, 10);
    second->SelectPointAt(50, 40);
    first->Image->Header.SetMinimal();
    // Plants a calibration card in a header that otherwise has none. Joining by points gives no
    // sky solution, so the loop below checks that this card was not carried into the result, where
    // it would describe the wrong pixel grid.
    first->Image->Header.PutCard("CRVAL1  =                 10.0");
    TOVMasterModalCommand::Mosaic();
    ASSERT_EQ(DocumentCount(), 3u);
    TAstroDocument* result = Newest();
    int32_t w = 0, h = 0;
    // The expected size comes from the same function with the same points, so this checks how the
    // command passes the points on, not the arithmetic of the bounds.
    MosaicBounds(*first->Image, *second->Image, 10, 10, 50, 40, w, h);
    EXPECT_EQ(result->Width(), w);
    EXPECT_EQ(result->Height(), h);
    EXPECT_FALSE(result->Image->HasWcs);
    for (const std::string& line : result->Image->Header.Lines())
        EXPECT_NE(line.rfind("CRVAL1", 0), 0u) << line;
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->Coords);
    // The open mosaic dialog makes the commands busy.
    EXPECT_TRUE(TOVMasterLiveFilter::IsBusy());
    LiveDialog(TLiveDialog::Mosaic) = nullptr;
    delete dialog;
    SetLiveDialogFactory(TLiveDialog::Mosaic, nullptr);
}

TEST_F(ModalCommands, FullScreenBlinkAppliesAKeptTransformOnce)
{
    TInstalledFakeForm<IFormBlinkFull, TFakeBlinkFull> full;
    // This form is made anew for each blink, so Setup runs each time and can be replaced between
    // two calls.
    full.Setup = [](TFakeBlinkFull& f) {
        f.Apply = true;
        f.Kept.SetTranslation(2, 0);
    };
    TAstroDocument* other = Open(30, 20, 1.0f);
    TAstroDocument* document = Open(30, 20, 1.0f);
    document->Image->Main->SetPixel(10, 10, 50.0f);
    TAImage expected;
    document->Image->CopyTo(expected);
    TAlignMatrix m;
    m.SetTranslation(2, 0);
    // Must be computed before the command runs, because it reads the source image that the command
    // is about to change.
    expected.ApplyAlignMatrix(document->Image.get(), m, false);
    TOVMasterModalCommand::Blink(TBlinkWindow::FullScreen, document, other, false);
    EXPECT_EQ(document->UndoLevelCount(), 1);
    EXPECT_EQ(document->Image->Main->GetPixel(10, 10), expected.Main->GetPixel(10, 10));
    EXPECT_EQ(document->Image->Main->GetPixel(8, 10), expected.Main->GetPixel(8, 10));
    // Shows that the matrix really moves the bright pixel; otherwise the comparisons above would
    // also pass on an untouched image.
    EXPECT_NE(expected.Main->GetPixel(10, 10), 50.0f);
    // The identity is not applied.
    full.Setup = [](TFakeBlinkFull& f) { f.Apply = true; };
    TOVMasterModalCommand::Blink(TBlinkWindow::FullScreen, document, other, false);
    // Still 1 from the first blink: applying an identity would cost an undo level without changing
    // a pixel.
    EXPECT_EQ(document->UndoLevelCount(), 1);
}

TEST_F(ModalCommands, BlinkKeepsANonZeroOffsetAsAShift)
{
    // One entry is used up for each window made, first 3,-2 and then 0,0. The list must hold as
    // many entries as there are calls, since front() on an empty vector is undefined.
    std::vector<std::pair<int32_t, int32_t>> offsets = {{3, -2}, {0, 0}};
    SetBlinkMaker([&](TAstroDocument*, TAstroDocument*, int32_t, int32_t) -> std::unique_ptr<IFormBlink> {
        auto blink = std::make_unique<TFakeBlink>(offsets.front().first, offsets.front().second);
        offsets.erase(offsets.begin());
        return blink;
    });
    TAstroDocument* other = Open(30, 20, 1.0f);
    TAstroDocument* document = Open(30, 20, 1.0f);
    document->Image->Main->SetPixel(10, 10, 50.0f);
    TAImage expected;
    document->Image->CopyTo(expected);
    // The shift is the negated window offset: 3,-2 becomes -3,2.
    expected.Shift(-3, 2, true, true);
    ASSERT_NE(expected.Main->GetPixel(10, 10), 50.0f);
    TOVMasterModalCommand::Blink(TBlinkWindow::Classic, document, other, false);
    EXPECT_EQ(document->UndoLevelCount(), 1);
    // The whole image is compared, so the strips uncovered at the edges have to match as well as
    // the moved pixel.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x)
            ASSERT_EQ(document->Image->Main->GetPixel(x, y), expected.Main->GetPixel(x, y)) << x << "," << y;
    TOVMasterModalCommand::Blink(TBlinkWindow::Classic, document, other, false);
    EXPECT_EQ(document->UndoLevelCount(), 1);
    // The maker refers to the local offsets, so it is removed before they go out of scope.
    SetBlinkMaker(nullptr);
}

// The one marked star is found again in the second image; the window
// starts at the negated offset.
TEST_F(ModalCommands, BlinkStartsAtTheMarkedStarsOffset)
{
    std::vector<std::pair<int32_t, int32_t>> made;
    SetBlinkMaker([&](TAstroDocument*, TAstroDocument*, int32_t x, int32_t y) -> std::unique_ptr<IFormBlink> {
        made.emplace_back(x, y);
        auto blink = std::make_unique<TFakeBlink>(x, y);
        // The window is closed without keeping the offset, so the nonzero start position must not
        // be applied to the image.
        blink->Keep = false;
        return blink;
    });
    TAstroDocument* second = Open(90, 60, 100.0f);
    TAstroDocument* first = Open(90, 60, 100.0f);
    AddStar(*first->Image->Main, {40.0, 30.0, 20000.0, 1.5});
    AddStar(*second->Image->Main, {44.0, 28.0, 20000.0, 1.5});
    first->SelectPointAt(40, 30);
    TOVMasterModalCommand::Blink(TBlinkWindow::Classic, first, second, false);
    ASSERT_EQ(made.size(), 1u);
    // The star sits at 40,30 in the first image and 44,28 in the second, an offset of 4,-2, which
    // negated gives -4,2.
    EXPECT_EQ(made[0], std::make_pair(-4, 2));
    // Declined: nothing kept.
    EXPECT_EQ(first->UndoLevelCount(), 0);
    SetBlinkMaker(nullptr);
}

TEST_F(ModalCommands, BlinkNeedsEnoughImages)
{
    TInstalledFakeForm<IFormBlinkFull, TFakeBlinkFull> full;
    TAstroDocument* first = Open(8, 6, 1.0f);
    TOVMasterModalCommand::ChooseAndBlink();
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Blink");
    EXPECT_EQ(Ui.Boxes[0].Text, "Two images are required for this operation");
    TAstroDocument* second = Open(8, 6, 1.0f);
    // Shown is static and keeps its content between forms, so it is emptied to make sure the next
    // list comes from this call.
    TFakeBlinkFull::Shown.clear();
    TOVMasterModalCommand::ChooseAndBlink();
    // The active image, opened last, leads the list.
    EXPECT_EQ(TFakeBlinkFull::Shown, (std::vector<TAstroDocument*>{second, first}));
    // With Ctrl held the command wants three images, and the two that are open no longer suffice.
    Ui.KeysDown.insert(vcl::VK_CONTROL);
    TOVMasterModalCommand::ChooseAndBlink();
    ASSERT_EQ(Ui.Boxes.size(), 2u);
    EXPECT_EQ(Ui.Boxes[1].Text, "Three images are required for this operation");
}

TEST_F(ModalCommands, PrintPutsTheChangedDocumentsPathInTheTitle)
{
    TInstalledFakeForm<IFormPrint, TFakePrint> print;
    TOVMasterModalCommand::Print();
    // Without a document the command ends before the dialog is created.
    EXPECT_EQ(print.Made(), nullptr);
    TAstroDocument* document = Open(8, 6, 1.0f);
    TOVMasterModalCommand::Print();
    ASSERT_NE(print.Made(), nullptr);
    EXPECT_EQ(print.Made()->Title, "/data/M31.fit");
    EXPECT_EQ(print.Made()->Printed, 1);
    // The same document again keeps a title the user may have edited.
    print.Made()->Title = "Edited";
    TOVMasterModalCommand::Print();
    EXPECT_EQ(print.Made()->Title, "Edited");
    print.Made()->Result = vcl::mrCancel;
    TOVMasterModalCommand::Print();
    // Two from the accepted runs; the cancelled third run shows the dialog but prints nothing.
    EXPECT_EQ(print.Made()->Printed, 2);
    EXPECT_EQ(print.Made()->Last, document);
}

TEST_F(ModalCommands, SmallCommandsSelectWhatWasAsked)
{
    TInstalledFakeForm<IFormRect, TFakeRect> rect;
    TAstroDocument* document = Open(20, 10, 1.0f);
    prompts.Answers.push_back(prompts.Ok({4, 5}));
    TOVMasterModalCommand::SelectPointByXY(document);
    EXPECT_EQ(prompts.TwoSetups[0].Caption, "X , Y ?");
    int32_t x = 0, y = 0;
    // Index 0 is the first selected point; the command fills it from the prompt's answer.
    ASSERT_TRUE(document->GetPointPixel(0, x, y));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 5);

    TOVMasterModalCommand::SelectRectDialog(document);
    ASSERT_TRUE(document->HasRectSelection());
    EXPECT_EQ(document->SelRect.X1, 2);
    EXPECT_EQ(document->SelRect.X2, 5);
    // The dialog starts from the selection the next time.
    TOVMasterModalCommand::SelectRectDialog(document);
    // Start is static, so it can be read after the dialog is gone. It now holds the selection that
    // the first run made.
    EXPECT_EQ(TFakeRect::Start.Left, document->SelRect.X1);
    EXPECT_EQ(TFakeRect::Start.Right, document->SelRect.X2);

    document->Image->Header.SetMinimal();
    // An accepted answer with no numbers and a text of 80 characters, longer than one card can
    // take.
    prompts.Answers.push_back({true, {}, std::string(80, 'c')});
    EXPECT_TRUE(TOVMasterModalCommand::EditComment(document));
    // A FITS card has 80 columns and the keyword field takes 8, so 72 characters of text fit. The
    // check for 73 makes sure that no card runs over.
    EXPECT_NE(HeaderText(*document).find("COMMENT " + std::string(72, 'c')), std::string::npos);
    EXPECT_EQ(HeaderText(*document).find(std::string(73, 'c')), std::string::npos);
}

TEST_F(ModalCommands, FindCoordinatesNeedsACalibrationAndStartsAtTheCentre)
{
    TAstroDocument* document = Open(20, 10, 1.0f);
    TOVMasterModalCommand::FindCoordinates(document);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Coordinates");
    EXPECT_EQ(Ui.Boxes[0].Text, "Cannot find coordinates for this image.");

    Calibrate(*document->Image, 0);
    double ra = 0, dec = 0;
    ASSERT_TRUE(document->Image->CenterCoordinates(false, ra, dec));
    // The centre is typed back in the same text form the prompt uses, so the command should select
    // the middle of the image.
    prompts.Answers.push_back({true, {}, RADecToText(ra, dec)});
    TOVMasterModalCommand::FindCoordinates(document);
    ASSERT_EQ(prompts.StringSetups.size(), 1u);
    EXPECT_EQ(prompts.StringSetups[0].Caption, "Coordinates RA/DEC ?");
    EXPECT_TRUE(prompts.StringSetups[0].CoordinateCheck);
    EXPECT_EQ(prompts.StringSetups[0].Start, RADecToText(ra, dec));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(document->GetPointPixel(0, x, y));
    // A tolerance of one pixel allows for the rounding of the coordinates to text and of the
    // position to a whole pixel.
    EXPECT_NEAR(x, 10, 1);
    EXPECT_NEAR(y, 5, 1);

    // Outside the image: the pixel in the status bar, nothing selected.
    document->ClearPoints();
    double farRa = 0, farDec = 0;
    document->Image->PixelToSkyDeg(500.0, 5.0, farRa, farDec);
    prompts.Answers.push_back({true, {}, RADecToText(farRa, farDec)});
    TOVMasterModalCommand::FindCoordinates(document);
    EXPECT_EQ(prompts.StringSetups[1].Start, RADecToText(ra, dec));
    EXPECT_FALSE(document->HasPoints());
    ASSERT_FALSE(mainForm.StatusTexts.empty());
    // Only the beginning is compared, because the second coordinate has passed through the text
    // form and may be rounded.
    EXPECT_EQ(mainForm.StatusTexts.back().rfind("Point: 500, ", 0), 0u);

    // A text that is no position: a beep.
    prompts.Answers.push_back({true, {}, "nowhere"});
    TOVMasterModalCommand::FindCoordinates(document);
    // The bad text is reported by a sound alone; the prompt is not repeated.
    EXPECT_EQ(Ui.Beeps, 1);
}

TEST_F(ModalCommands, TextWindowsOpenBesideTheMainWindow)
{
    TRecordingTextWindows texts;
    mainForm.MainBounds = {100, 50, 1300, 950};
    TOVMasterModalCommand::TextEditor("", {"a", "b"});
    TRecordingTextWindow& editor = *texts.Last();
    EXPECT_EQ(editor.Kind(), TTextKind::Editor);
    EXPECT_EQ(editor.Caption, "Text Editor");
    EXPECT_EQ(editor.Text, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(editor.Visible);
    // The editor windows are staggered in steps of 6 from 230,140, which is 130 and 90 from the
    // main window's corner. Ten steps, 0 to 54, are accepted, so the test does not depend on which
    // one is current.
    EXPECT_EQ((editor.Left - 230) % 6, 0);
    EXPECT_GE(editor.Left, 230);
    EXPECT_LE(editor.Left, 230 + 54);
    EXPECT_EQ(editor.Top - 140, editor.Left - 230);

    TOVMasterModalCommand::MPCReportWindow();
    TRecordingTextWindow* report = texts.Last();
    EXPECT_EQ(report->Kind(), TTextKind::MpcReport);
    EXPECT_EQ(report->Caption, "MPC Report");
    // A fixed place, 180 and 100 from the main window's corner, unlike the staggered editors.
    EXPECT_EQ(report->Left, 280);
    EXPECT_EQ(report->Top, 150);
    EXPECT_TRUE(report->IsModified);
    EXPECT_EQ(report->Text, (std::vector<std::string>{"COD J95"}));
    // Once made, the same window comes forward.
    TOVMasterModalCommand::MPCReportWindow();
    // One editor and one report: the second call showed the existing report and made no new
    // window.
    EXPECT_EQ(texts.Windows.size(), 2u);
    EXPECT_EQ(report->Shows, 2);
}

TEST_F(ModalCommands, PhotometryDatabaseLoadsTheStarDatabaseFile)
{
    TRecordingTextWindows texts;
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "ov-modal-stars.txt";
    {
        // The inner block closes the stream, so the text is on disk before the command reads it.
        std::ofstream out(file);
        out << "10 20 star\n11 21 other\n";
    }
    GlobalOptions.Stars.Database = file.string();
    TOVMasterModalCommand::PhotometryDatabase();
    TRecordingTextWindow* database = texts.Last();
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->Caption, "Photometry database");
    EXPECT_EQ(database->Text, (std::vector<std::string>{"10 20 star", "11 21 other"}));
    EXPECT_FALSE(database->IsModified);
    std::filesystem::remove(file);
    // A missing file: an empty window.
    texts.Windows.clear();
    TOVMasterModalCommand::PhotometryDatabase();
    EXPECT_TRUE(texts.Last()->Text.empty());
}

TEST_F(ModalCommands, ShowOnChartMakesCentresOrRestoresTheAtlas)
{
    // Owns the atlas, while the maker returns a bare pointer. It is declared before the maker is
    // installed because the lambda refers to it.
    std::unique_ptr<TFakeAtlas> made;
    SetChartMaker([&]() -> IFormChart* {
        made = std::make_unique<TFakeAtlas>();
        return made.get();
    });
    // No atlas, no image: the last centre, the overlay not rebuilt.
    IFormChart* shown = TOVMasterTool::ShowOnChart(-1, -1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(shown, made.get());
    // The overlay is set before centring, and showing comes last, so the atlas appears already in
    // place.
    EXPECT_EQ(made->Calls, (std::vector<std::string>{"Overlay", "CentreOn", "Show"}));
    EXPECT_EQ(made->Ra, GlobalOptions.Atlas.LastRA);

    // Visible: centred on the position.
    made->Calls.clear();
    EXPECT_EQ(TOVMasterTool::ShowOnChart(10, 20), made.get());
    // An atlas that is already visible keeps its overlay; it is just centred and brought forward.
    EXPECT_EQ(made->Calls, (std::vector<std::string>{"CentreOn", "Show"}));
    EXPECT_EQ(made->Dec, 20);

    // Minimised: the image becomes its overlay and the atlas is centred on
    // the position; restored; 0.
    TAstroDocument* document = Open(8, 6, 1.0f);
    made->Calls.clear();
    made->Minimised = true;
    // A null result here does not mean failure: the atlas was updated and restored, as the calls
    // below show.
    EXPECT_EQ(TOVMasterTool::ShowOnChart(10, 20), nullptr);
    EXPECT_EQ(made->Calls, (std::vector<std::string>{"Overlay", "CentreOn", "Show", "RestoreNormal"}));
    EXPECT_EQ(made->Overlay, document);
    EXPECT_EQ(made->Ra, 10);

    // Without a position (an image with none) the overlay alone is rebuilt.
    made->Calls.clear();
    made->Minimised = false;
    // A hidden atlas with an open image takes another path than the first case, which had no
    // image: no centring, but a rebuilt overlay.
    made->Visible = false;
    EXPECT_EQ(TOVMasterTool::ShowOnChart(-1, -1), made.get());
    EXPECT_EQ(made->Calls, (std::vector<std::string>{"Overlay(rebuild)", "Show"}));
    SetChartMaker(nullptr);
}

TEST_F(ModalCommands, AnnotationsFromChartWidenTheAtlasToTheImage)
{
    TInstalledFakeForm<IFormAnnoFromChart, TFakeAnnoFromChart> dialog;
    // Registers itself as the open atlas, so no chart maker is needed.
    TFakeAtlas atlas;
    TAstroDocument* document = Open(20, 10, 1.0f);
    TOVMasterModalCommand::AnnotationsFromChart(document);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Text, "The image is not calibrated");
    Calibrate(*document->Image, 0);
    GlobalOptions.AnnotationsVisible = false;
    TOVMasterModalCommand::AnnotationsFromChart(document);
    // With annotations hidden the command stops with a beep before the dialog is created, even
    // though the image is now calibrated.
    EXPECT_EQ(Ui.Beeps, 1);
    EXPECT_EQ(dialog.Made(), nullptr);
    GlobalOptions.AnnotationsVisible = true;
    TOVMasterModalCommand::AnnotationsFromChart(document);
    // The atlas field is the image's height plus 5 percent, which leaves a small margin around it.
    EXPECT_DOUBLE_EQ(atlas.Field, document->Image->FieldHeight() * 1.05);
    ASSERT_NE(dialog.Made(), nullptr);
    EXPECT_EQ(dialog.Made()->Document, document);
}

} // namespace ov::test
