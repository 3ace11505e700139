// The image-group commands and the two runners of the menu, with scripted
// prompts, recorded routines, a fake selector and the windows of a fake MDI frame.

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "core/app/CommandTestSupport.h"
#include "core/support/RecordingFilterRoutines.h"
#include "core/support/RecordingTextWindow.h"
#include "core/support/ScriptedAskPrompts.h"
#include "dialogs/IFormAlign.h"
#include "dialogs/IFormSelect.h"
#include "dialogs/TIPFilter.h"
#include "documents/forms/IFormEqualize.h"
#include "ui/MessagePump.h"
#include "vcl/EOrvetica.h"
#include "vcl/FormFactory.h"

#include <gtest/gtest.h>

namespace ov::test {
namespace {

// The command gets this form from a factory, out of the test's reach, so the answer and the
// records are static. A null Answer means cancelled, anything else means OK with that document.
// SetUp resets Shown and Answer; Reference and Caption keep their last values until the next
// Execute.
class TFakeSelect : public IFormSelect
{
public:
    vcl::TModalResult Execute(TAstroDocument* reference, const std::string& caption, bool) override
    {
        ++Shown;
        Reference = reference;
        Caption = caption;
        return Answer == nullptr ? vcl::mrCancel : vcl::mrOk;
    }
    TAstroDocument* Chosen() const override { return Answer; }

    static inline int Shown = 0;
    static inline TAstroDocument* Reference = nullptr;
    static inline TAstroDocument* Answer = nullptr;
    static inline std::string Caption;
};

// Aligns every pair except one named "bad.fit" (which it cannot).
class TFakeAlign : public IFormAlign
{
public:
    void ForgetDocuments() override { Pair = nullptr; }
    void SetBatchMode(bool on, const std::string&) override { Batch = on; }
    vcl::TModalResult ShowModal() override { return vcl::mrOk; }
    bool CreateLogFile() const override { return true; }
    void SetPair(TAstroDocument* document, TAstroDocument*) override { Pair = document; }
    bool AlignDocumentPair() override { return Pair->GetFileName() != "bad.fit"; }
    // Adding 1 leaves a trace that a test can read: a pixel of 1.0 is 2.0 in an aligned image.
    void ApplyAlignment(TAstroDocument& document) override { document.Image->AddConstant(1.0); }
    int32_t Method() const override { return 3; }
    // The method and these eight numbers end up in the history item: the 3 at Params[0], the
    // numbers after it, so that 8 stands at Params[8].
    std::array<double, 8> Parameters() const override { return {1, 2, 3, 4, 5, 6, 7, 8}; }
    std::string ResultText(int32_t, int32_t) const override { return "dx=1"; }
    TAstroDocument* Pair = nullptr;
    bool Batch = false;
};

// Fixture for the commands on several windows. The select form is installed for every test, the
// equalize and align forms only by the tests that use them. Open makes each new document the
// active one, so the last opened is in front until Activate is called.
class ImageGroups : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        TFakeSelect::Shown = 0;
        TFakeSelect::Answer = nullptr;
        vcl::TFormFactory<IFormSelect>::Install([] { return std::make_unique<TFakeSelect>(); });
    }
    void TearDown() override
    {
        SetMessagePump(nullptr);
        vcl::TFormFactory<IFormSelect>::Release();
        vcl::TFormFactory<IFormSelect>::Install(nullptr);
        vcl::TFormFactory<IFormEqualize>::Release();
        vcl::TFormFactory<IFormEqualize>::Install(nullptr);
        CommandTest::TearDown();
    }

    // A document of that name and value in a window of the frame, active.
    TAstroDocument* Open(const std::string& name, int32_t w = 8, int32_t h = 6, float value = 1.0f)
    {
        TAstroDocument* document = Shown(w, h);
        document->SetFileName(name);
        document->Image->Fill(value);
        return document;
    }

    TOVMasterImages& Images() { return *OVMasterImages; }
    TOVMasterImage& Image() { return *OVMasterImage; }
};

// The name of the red document is the pattern: M42_R.fit calls for M42_G.fit and M42_B.fit,
// compared without regard to case. A further image does no harm, but a missing colour or a longer
// name such as M42_GG.fit means that there is no set.
TEST_F(ImageGroups, FindRGBSetPairsNamesThatDifferInTheChannelLetter)
{
    struct TCase
    {
        std::vector<std::string> Others;
        bool Found;
    };
    const TCase cases[] = {
        {{"M42_G.fit", "M42_B.fit"}, true},
        {{"m42_g.FIT", "M42_b.fit"}, true},
        {{"M42_G.fit"}, false},
        {{"M42_G.fit", "M42_B.fit", "M43_B.fit"}, true},
        {{"M42_G.fit", "M42_X.fit"}, false},
        {{"M42_GG.fit", "M42_B.fit"}, false},
    };
    for (const TCase& c : cases) {
        for (IMainChild* child : frame.Children)
            child->Close();
        // Closing leaves a window in Children, so the list is emptied by hand; otherwise the
        // windows of the last case would still be counted.
        frame.Children.clear();
        TAstroDocument* red = Open("M42_R.fit");
        for (const std::string& name : c.Others)
            Open(name);
        TAstroDocument *r = nullptr, *g = nullptr, *b = nullptr;
        EXPECT_EQ(Images().FindRGBSet(red, r, g, b), c.Found) << c.Others.size();
        if (!c.Found) continue;
        EXPECT_EQ(r, red);
        EXPECT_EQ(UpperCaseAscii(g->GetFileName()), "M42_G.FIT");
        EXPECT_EQ(UpperCaseAscii(b->GetFileName()), "M42_B.FIT");
    }
}

// A name is looked for in both names of each window in turn, from the back
// window to the front one: the first window that answers to it wins, by its
// second name or by its file name.
TEST_F(ImageGroups, ANameFindsTheBackmostWindowByEitherName)
{
    TAstroDocument* a = Open("M42_R.fit");
    TAstroDocument* b = Open("M42_G.fit");
    b->ScriptName = "m42_r.fit";
    frame.Activate(b->View);
    EXPECT_EQ(Images().FindByFileName("M42_R.FIT", true), a);
    EXPECT_EQ(Images().FindByFileName("M42_R.FIT", false), a);
    // Now b is at the back. With true its ScriptName "m42_r.fit" matches first; with false only
    // file names count, and the search goes on to a.
    frame.Activate(a->View);
    EXPECT_EQ(Images().FindByFileName("M42_R.FIT", true), b);
    EXPECT_EQ(Images().FindByFileName("M42_R.FIT", false), a);
}

TEST_F(ImageGroups, FindersByIndexLetterAndName)
{
    TAstroDocument* a = Open("M42_R.fit");
    TAstroDocument* b = Open("M42_G.fit");
    // Two windows are open and the result is null although M42_R.fit is one of them. With a third
    // window, r gives RRR.fit, the newest, rather than M42_R.fit, and G gives M42_G.fit.
    EXPECT_EQ(Images().FindByChannelLetter('R'), nullptr);
    TAstroDocument* c = Open("RRR.fit");
    EXPECT_EQ(Images().FindByChannelLetter('r'), c);
    EXPECT_EQ(Images().FindByChannelLetter('G'), b);
    // By image serial, whatever the window order.
    frame.Activate(a->View);
    // Serials count from 1 in the order of opening, so bringing a to the front changes nothing
    // here. A serial that is not in use gives null.
    EXPECT_EQ(Images().FindByIndex(1), a);
    EXPECT_EQ(Images().FindByIndex(3), c);
    EXPECT_EQ(Images().FindByIndex(4), nullptr);
    EXPECT_EQ(Images().FindByFileName("m42_g.FIT", false), b);
    EXPECT_EQ(Images().FindByDisplayName(b->GetDisplayName()), b);
    EXPECT_EQ(Images().OtherDocument(nullptr, c), b);
    // From the least recently activated window to the active one.
    EXPECT_EQ(Images().DisplayNameList(),
              b->GetDisplayName() + "\r" + c->GetDisplayName() + "\r" + a->GetDisplayName() + "\r");
    // A window whose document is gone still counts as an image window.
    c->View->Close();
    // The serial asked for belongs to a, which is still open, yet the lookup throws because the
    // window of c has no document.
    EXPECT_THROW(Images().FindByIndex(1), EOrvetica);
}

std::pair<int32_t, int32_t> XY(TPoint p)
{
    return {p.x, p.y};
}

TEST_F(ImageGroups, ScrollingTogetherKeepsTheAlignedOffsets)
{
    TAstroDocument* a = Open("a.fit", 100, 80);
    TAstroDocument* b = Open("b.fit", 100, 80);
    TAstroDocument* c = Open("c.fit", 60, 80);
    const auto window = [](TAstroDocument* d) { return dynamic_cast<TFakeMainChild*>(d->View); };
    window(a)->Offset = {10, 20};
    window(b)->Offset = {25, 5};
    window(c)->Offset = {0, 0};
    // Each bias is the window's offset less that of a: b gets 25 - 10 = 15 and 5 - 20 = -15. As
    // the reference, a gets zero.
    Images().AlignScrollToDocument(a);
    EXPECT_EQ(XY(window(a)->Bias), XY({0, 0}));
    EXPECT_EQ(XY(window(b)->Bias), XY({15, -15}));
    EXPECT_EQ(XY(window(c)->Bias), XY({-10, -20}));

    // Without force only windows of A's size follow; the document itself never.
    CallLog().clear();
    // b moves to 30 + 15 = 45 and 40 - 15 = 25. The log holds the plain (30,40), so the window
    // adds its bias itself and is passed the position without it. c is 60 wide, not 100, and stays
    // where it is.
    Images().ScrollAll(30, 40, a, false);
    EXPECT_EQ(CallLog(), std::vector<std::string>{"Child2.ScrollToImagePos(30,40)"});
    EXPECT_EQ(XY(window(b)->Offset), XY({45, 25}));
    EXPECT_EQ(XY(window(c)->Offset), XY({0, 0}));
    EXPECT_EQ(XY(window(a)->Offset), XY({10, 20}));
    Images().ScrollAll(30, 40, a, true);
    EXPECT_EQ(XY(window(c)->Offset), XY({20, 20}));

    // Null is the active document (C).
    CallLog().clear();
    Images().ScrollAll(1, 2, nullptr, false);
    EXPECT_TRUE(CallLog().empty());
}

// Records how it was asked and answers OK.
class TFakeEqualize : public IFormEqualize
{
public:
    vcl::TModalResult AskVisualizationRange(TAstroDocument* document, bool equalize, TAImage& image,
                                            const std::function<void()>& callback, bool selectAdu) override
    {
        // The braces fill TCall in the order of its fields, so a change of that order must be
        // repeated here. The callback is kept as a yes or no, the image by its address, so that it
        // can be compared with the document's own.
        Calls.push_back({document, equalize, &image, static_cast<bool>(callback), selectAdu});
        return vcl::mrOk;
    }
    struct TCall
    {
        TAstroDocument* Document;
        bool Equalize;
        TAImage* Image;
        bool HasCallback;
        bool SelectAdu;
    };
    static inline std::vector<TCall> Calls;
};

TEST_F(ImageGroups, EqualizeNeedsTwoImagesThenAsksInEqualizeMode)
{
    TFakeEqualize::Calls.clear();
    vcl::TFormFactory<IFormEqualize>::Install([] { return std::make_unique<TFakeEqualize>(); });
    TAstroDocument* a = Open("a.fit");
    Images().EqualizeDisplay(a);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Equalize visualization");
    EXPECT_EQ(Ui.Boxes[0].Text, "Two images are required for this operation");
    EXPECT_TRUE(TFakeEqualize::Calls.empty());

    TAstroDocument* b = Open("b.fit");
    // Null stands for the active document, here b, which was opened last.
    Images().EqualizeDisplay(nullptr);
    Images().EqualizeDisplay(a);
    ASSERT_EQ(TFakeEqualize::Calls.size(), 2u);
    EXPECT_EQ(TFakeEqualize::Calls[0].Document, b);
    EXPECT_EQ(TFakeEqualize::Calls[0].Image, b->Image.get());
    EXPECT_EQ(TFakeEqualize::Calls[1].Document, a);
    for (const TFakeEqualize::TCall& call : TFakeEqualize::Calls) {
        EXPECT_TRUE(call.Equalize);
        EXPECT_FALSE(call.HasCallback);
        EXPECT_FALSE(call.SelectAdu);
    }
    EXPECT_EQ(Ui.Boxes.size(), 1u);
}

TEST_F(ImageGroups, TabStyleRestylesAndRepaintsEveryImageWindow)
{
    Open("a.fit");
    Open("b.fit");
    CallLog().clear();
    // Each window is restyled before it is repainted, so the repaint can show the new style. The
    // windows are handled one after the other, starting with the first opened.
    Images().SetTabStyleAll(-1);
    EXPECT_EQ(CallLog(),
              (std::vector<std::string>{"Child1.ApplyWindowBrightness(-1)", "Child1.RedrawPanel",
                                        "Child2.ApplyWindowBrightness(-1)", "Child2.RedrawPanel"}));
}

TEST_F(ImageGroups, ChooseImageWithOneTwoAndThreeWindows)
{
    TAstroDocument* a = Open("a.fit");
    EXPECT_EQ(Images().ChooseImage(a, "Merge", "", 1), nullptr);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Merge");
    EXPECT_EQ(Ui.Boxes[0].Text, "Two images are required for this operation");

    TAstroDocument* b = Open("b.fit");
    frame.Activate(a->View);
    // Two windows and a known document leave one candidate, so it is returned without the dialog
    // and Shown stays 0.
    EXPECT_EQ(Images().ChooseImage(a, "Merge", "", 1), b);
    EXPECT_EQ(TFakeSelect::Shown, 0);
    // Two windows and no document: the dialog.
    TFakeSelect::Answer = b;
    EXPECT_EQ(Images().ChooseImage(nullptr, "Merge", "", 1), b);
    EXPECT_EQ(TFakeSelect::Shown, 1);

    Open("c.fit");
    // A null Answer makes the fake cancel, and the command then returns null. With three windows
    // there are two candidates besides a, so the dialog is needed.
    TFakeSelect::Answer = nullptr;
    EXPECT_EQ(Images().ChooseImage(a, "Merge", "Pick one", 1), nullptr);
    EXPECT_EQ(TFakeSelect::Reference, a);
    EXPECT_EQ(TFakeSelect::Caption, "Pick one");
}

TEST_F(ImageGroups, CloseAllSkipsAWindowThatClosedDuringThePump)
{
    TAstroDocument* a = Open("a.fit");
    TAstroDocument* b = Open("b.fit");
    Open("c.fit");
    a->SetModified(true);
    bool closedB = false;
    // The pump closes b while CloseAll is still at work. closedB is set before the call, so a pump
    // run from within Close would return at once instead of closing b again.
    SetMessagePump([&] {
        if (closedB) return;
        closedB = true;
        b->Close();
    });
    Images().CloseAll(true);
    for (const auto& window : windows.Windows) {
        EXPECT_TRUE(window->Closed);
        EXPECT_EQ(window->Document, nullptr);
    }
    EXPECT_TRUE(closedB);
}

TEST_F(ImageGroups, AlignAllLogsFailuresAndUndoesOnlyTheAligned)
{
    vcl::TFormFactory<IFormAlign>::Install([] { return std::make_unique<TFakeAlign>(); });
    test::TRecordingTextWindows texts;
    TAstroDocument* reference = Open("ref.fit");
    Images().AlignAllImages(reference);
    EXPECT_EQ(Ui.Boxes.at(0).Caption, "Align all images");
    TAstroDocument* good = Open("good.fit");
    TAstroDocument* bad = Open("bad.fit");
    Images().AlignAllImages(reference);
    ASSERT_NE(texts.Last(), nullptr);
    EXPECT_EQ(texts.Last()->Kind(), TTextKind::AlignmentLog);
    EXPECT_EQ(texts.Last()->Caption, "Text Editor - Align");
    const std::vector<std::string> log = texts.Last()->Text;
    // After the heading with the count, and log[1], which is left unchecked, comes one line for
    // each of the three images: the reference without a result, good.fit with its ResultText and
    // bad.fit with an error.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "Align all images (3)");
    EXPECT_EQ(log[2], reference->GetDisplayName());
    EXPECT_EQ(log[3], good->GetDisplayName() + "  dx=1");
    EXPECT_EQ(log[4], bad->GetDisplayName() + "  Error");
    EXPECT_TRUE(good->CanUndo());
    // An image that could not be aligned must not keep an undo step, since nothing in it was
    // changed.
    EXPECT_FALSE(bad->CanUndo());
    EXPECT_FALSE(reference->CanUndo());
    ASSERT_EQ(good->History().Count(), 1);
    const THistoryItem& item = *good->History().GetItem(0);
    EXPECT_EQ(item.FilterKind, 69);
    EXPECT_EQ(item.Text, "ref.fit");
    EXPECT_EQ(item.Params[0], 3.0);
    EXPECT_EQ(item.Params[8], 8.0);
    EXPECT_EQ(good->Image->GetPixel(0, 0), 2.0f);
    vcl::TFormFactory<IFormAlign>::Release();
    vcl::TFormFactory<IFormAlign>::Install(nullptr);
}

TEST_F(ImageGroups, RunFilterCancelsWithoutTraces)
{
    TScriptedAskPrompts prompts;
    TRecordingFilterRoutines routines;
    routines.PassThrough = {"GaussFilter"};
    GlobalOptions.Image.DuplicateOneOps = true;
    TAstroDocument* document = Open("a.fit", 8, 6, 1.0f);
    // No answer is queued, so the prompt counts as cancelled. With DuplicateOneOps on, a duplicate
    // left behind by the cancelled command would show here as a second window.
    Image().RunFilter(18);
    EXPECT_EQ(frame.Children.size(), 1u);
    EXPECT_EQ(document->History().Count(), 0);
    EXPECT_TRUE(routines.Calls.empty());

    GlobalOptions.Image.DuplicateOneOps = false;
    // This time the routine is reached but fails: it counts among the two Calls below, yet pixels,
    // undo and history must be as before.
    routines.Succeed = false;
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({2, 100}));
    Image().RunFilter(18);
    EXPECT_EQ(document->Image->GetPixel(0, 0), 1.0f);
    EXPECT_FALSE(document->CanUndo());
    EXPECT_EQ(document->History().Count(), 0);

    routines.Succeed = true;
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({2, 50}));
    Image().RunFilter(18);
    ASSERT_EQ(routines.Calls.size(), 2u);
    // The second value is entered in percent: the routine gets 50 / 100 = 0.5, while the history
    // keeps the 50 as entered.
    EXPECT_EQ(routines.Calls[1].Args, (std::vector<double>{2, 0.5}));
    ASSERT_EQ(document->History().Count(), 1);
    EXPECT_EQ(document->History().GetItem(0)->FilterKind, 18);
    EXPECT_EQ(document->History().GetItem(0)->Params[0], 2.0);
    EXPECT_EQ(document->History().GetItem(0)->Params[1], 50.0);
    EXPECT_TRUE(document->CanUndo());
}

TEST_F(ImageGroups, RunFilterMarksTheMaskAndTheBlackLevel)
{
    TScriptedAskPrompts prompts;
    TRecordingFilterRoutines routines;
    TAstroDocument* document = Open("a.fit");
    document->SetDisplayRange(3.0f, 100.0f, 0);
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({1}));
    Image().RunFilter(34);
    EXPECT_EQ(document->DisplayLow(), 0.0f);
    document->Image->Mask.Modified = false;
    // Only the fourth value differs between the two runs of filter 106: 0 leaves the mask
    // unmarked, 1 marks it as modified.
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({1, 1, 1, 0, 1, 1}));
    Image().RunFilter(106);
    EXPECT_FALSE(document->Image->Mask.Modified);
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({1, 1, 1, 1, 1, 1}));
    Image().RunFilter(106);
    EXPECT_TRUE(document->Image->Mask.Modified);
    EXPECT_EQ(routines.Calls.back().Name, "Flip");
}

TEST_F(ImageGroups, DualFilterTextsAndResult)
{
    TAstroDocument* first = Open("a.fit", 8, 6, 1.0f);
    Image().DualFilter(61, "Add");
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Text, "Two images are required for this operation");

    TAstroDocument* small = Open("small.fit", 4, 4, 2.0f);
    frame.Activate(first->View);
    // Filter 50 is refused by an exception and not by a box: the box count below rises from 1 to 2
    // through the Subtract call alone.
    EXPECT_THROW(Image().DualFilter(50, "Blur"), EOrvetica);
    Image().DualFilter(62, "Subtract");
    ASSERT_EQ(Ui.Boxes.size(), 2u);
    EXPECT_EQ(Ui.Boxes[1].Caption, "Subtract");
    EXPECT_EQ(Ui.Boxes[1].Text, "Images are not the same size");
    EXPECT_EQ(mainForm.StatusTexts.back(), "Warning: Images are not the same size");
    EXPECT_FALSE(first->CanUndo());

    // The window pointer is read while the document is still open, and the window is removed by
    // hand because closing does not take it out of the frame's list.
    IMainChild* smallWindow = small->View;
    small->Close();
    frame.Remove(smallWindow);
    TAstroDocument* second = Open("second.fit", 8, 6, 2.0f);
    frame.Activate(first->View);
    Image().DualFilter(61, "Add");
    // The result goes into the active image: 1 + 2 = 3. The history names the other image by its
    // file name.
    EXPECT_EQ(first->Image->GetPixel(3, 3), 3.0f);
    ASSERT_EQ(first->History().Count(), 1);
    EXPECT_EQ(first->History().GetItem(0)->Text, second->GetFileName());
    EXPECT_TRUE(first->CanUndo());
}

} // namespace
} // namespace ov::test
