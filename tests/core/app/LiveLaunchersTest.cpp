// The live-filter launchers with recording dialogs made by their factories.

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "base/image/StoredImage.h"
#include "core/app/CommandTestSupport.h"
#include "dialogs/IFormSelect.h"
#include "vcl/FormFactory.h"

#include <gtest/gtest.h>

#include <list>

namespace ov::test {
namespace {

// Answers each request for a second image with Cancel. The launcher gets its instance from the
// factory, out of the test's reach, so the count of calls is static and SetUp has to reset it.
class TCancelSelect : public IFormSelect
{
public:
    vcl::TModalResult Execute(TAstroDocument*, const std::string&, bool) override
    {
        ++Shown;
        return vcl::mrCancel;
    }
    TAstroDocument* Chosen() const override { return nullptr; }
    static inline int Shown = 0;
};

class LiveLaunchers : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Each factory adds a dialog to the fixture's list and returns its address, so the fixture
        // keeps the ownership and the launcher holds a plain pointer.
        for (TLiveDialog kind : AllLiveDialogs())
            SetLiveDialogFactory(kind,
                                 [this, kind]() -> ILiveDialog* { return &dialogs.emplace_back(kind); });
        TCancelSelect::Shown = 0;
        vcl::TFormFactory<IFormSelect>::Install([] { return std::make_unique<TCancelSelect>(); });
    }
    void TearDown() override
    {
        dialogs.clear();
        // The factories capture this, so they must be gone before the fixture is destroyed.
        for (TLiveDialog kind : AllLiveDialogs())
            SetLiveDialogFactory(kind, nullptr);
        vcl::TFormFactory<IFormSelect>::Release();
        vcl::TFormFactory<IFormSelect>::Install(nullptr);
        CommandTest::TearDown();
    }

    TOVMasterLiveFilter& Live() { return *OVMasterLiveFilter; }
    // A std::list because its elements never move: LiveDialog keeps pointers to them while further
    // dialogs are added.
    std::list<TFakeLiveDialog> dialogs;
};

TEST_F(LiveLaunchers, OneDialogAtATime)
{
    TAstroDocument* document = Open();
    Live().UnsharpMask(document);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(LiveDialog(TLiveDialog::UMask), &dialogs.front());
    EXPECT_EQ(dialogs.front().Launch.Document, document);
    EXPECT_TRUE(document->CanUndo());
    EXPECT_TRUE(TOVMasterLiveFilter::IsBusy());

    // The refused launch leaves the undo count at 1, so nothing may be prepared before the check
    // for an open dialog.
    Live().Gauss(document);
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(document->UndoLevelCount(), 1);

    // Closing the first makes the second available.
    LiveDialog(TLiveDialog::UMask) = nullptr;
    Live().Gauss(document);
    // The list keeps the closed dialog too; its size counts the dialogs made, not those open.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(LiveDialog(TLiveDialog::Gauss), &dialogs.back());
}

TEST_F(LiveLaunchers, DuplicateOneOpsLaunchesOnACopy)
{
    GlobalOptions.Image.DuplicateOneOps = true;
    TAstroDocument* source = Open();
    Live().Gauss(source);
    ASSERT_EQ(dialogs.size(), 1u);
    TAstroDocument* copy = dialogs.front().Launch.Document;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_FALSE(source->CanUndo());
    EXPECT_TRUE(copy->CanUndo());
}

TEST_F(LiveLaunchers, ALauncherWhoseDialogCannotBeMadeTakesNothing)
{
    // One launcher of each sort: Gauss normally prepares an undo level, the histogram stretch does
    // not.
    SetLiveDialogFactory(TLiveDialog::Gauss, nullptr);
    SetLiveDialogFactory(TLiveDialog::HistoFilter, nullptr);
    for (const bool duplicate : {false, true}) {
        SCOPED_TRACE(duplicate);
        GlobalOptions.Image.DuplicateOneOps = duplicate;
        TAstroDocument* document = Open();
        // Starting with one level shows both mistakes: a level left behind would make 2, an
        // existing one given up would make 0.
        document->PrepareUndo();
        // Windows on their way out are not counted, so a duplicate that was opened and is closing
        // again does not disturb the comparison.
        const auto openWindows = [this] {
            int32_t open = 0;
            for (int32_t i = 0; i < frame.MDIChildCount(); ++i)
                if (!frame.MDIChild(i)->IsClosing()) ++open;
            return open;
        };
        const int32_t windows = openWindows();
        Live().Gauss(document);
        Live().HistogramStretch(document);
        EXPECT_TRUE(dialogs.empty());
        EXPECT_FALSE(TOVMasterLiveFilter::IsBusy());
        EXPECT_EQ(document->UndoLevelCount(), 1);
        EXPECT_EQ(openWindows(), windows);
    }
}

TEST_F(LiveLaunchers, CometDialogsStartAtTheBrightestPixel)
{
    TAstroDocument* document = Open(20, 10, 1.0f);
    // One pixel of 50 on a ground of 1. Its x and y differ, so swapped coordinates would be
    // noticed.
    document->Image->Main->SetPixel(13, 7, 50.0f);
    Live().LarsonSekanina(document);
    ASSERT_EQ(dialogs.size(), 1u);
    ASSERT_TRUE(document->HasPoints());
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(document->GetPointPosition(0, x, y));
    EXPECT_NEAR(x, 13.0, 0.5);
    EXPECT_NEAR(y, 7.0, 0.5);
}

TEST_F(LiveLaunchers, TwoImageDialogsTakeTheOtherImageOrAsk)
{
    TAstroDocument* a = Open();
    // With a single image open there is no second one to take, so a message appears and no dialog
    // is made.
    Live().WeightedAverage();
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Weighted average");
    EXPECT_TRUE(dialogs.empty());

    TAstroDocument* b = Open();
    // Makes a the first image. With two open images the other one, b, is taken without asking.
    frame.Activate(a->View);
    Live().Merge();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.front().Launch.Document, a);
    EXPECT_EQ(dialogs.front().Launch.Second, b);
    EXPECT_EQ(TCancelSelect::Shown, 0);
    LiveDialog(TLiveDialog::Merge) = nullptr;

    // A third image makes the choice ambiguous. The selection form is shown once, and its Cancel
    // ends the launch, so the list stays at one dialog.
    Open();
    frame.Activate(a->View);
    Live().Merge();
    EXPECT_EQ(TCancelSelect::Shown, 1);
    EXPECT_EQ(dialogs.size(), 1u);
}

TEST_F(LiveLaunchers, HistogramStretchPreparesNoUndo)
{
    TAstroDocument* document = Open();
    Live().HistogramStretch(document);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(LiveDialog(TLiveDialog::HistoFilter), &dialogs.front());
    // The counterpart to UnsharpMask above, which has a level ready as soon as its dialog opens.
    EXPECT_FALSE(document->CanUndo());
}

TEST_F(LiveLaunchers, PasteIntoReloadsAForeignPicture)
{
    TAstroDocument* source = Open(5, 5, 9.0f);
    OVMasterImage->CopyToClipboard(source);
    ASSERT_EQ(StoredImage().Width(), 5);
    // Another program's picture replaces the program's own copy.
    Ui.ClipboardBitmap = std::make_unique<vcl::TBitmap>(3, 4, vcl::TPixelFormat::pf32bit);
    // The marker identifies the clipboard's picture as the program's own. Without it the stored 5
    // x 5 image is replaced by the 3 x 4 bitmap before the dialog starts.
    Ui.ClipboardMarker.clear();
    TAstroDocument* target = Open(20, 20);
    Live().PasteInto(-1, -1, target);
    EXPECT_EQ(StoredImage().Width(), 3);
    EXPECT_EQ(StoredImage().Height(), 4);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.front().Launch.Limit, 30000);
    EXPECT_EQ(dialogs.front().Launch.X, -1);
}

} // namespace
} // namespace ov::test
