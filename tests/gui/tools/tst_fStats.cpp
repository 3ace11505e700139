/*
 * Runs statistics windows against a real MDI area and blank documents with known pixels, covering
 * placement, size, pinning, rolling up and recomputing. A window is tied to a document by
 * SetDocument, and the document then acts on its windows when it rolls them up, releases them or
 * reports a change. Saved sizes, the highlighted label and the font step are shared by the
 * windows, so init resets them before each test. Cleanup takes things down in order: the windows,
 * then the documents, then the frame and area, and last the UI services.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/ChildTestSupport.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterTool.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/fChild.h"
#include "tools/ToolWindowMaker.h"
#include "tools/fStats.h"
#include "vcl/QtColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QMdiArea>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace ov;

namespace stats_window_test {

// The main window's frame sits where the test puts it, and notes when it
// takes the focus.
class TToolTestFrame : public test::TChildTestFrame
{
public:
    using TChildTestFrame::TChildTestFrame;
    // Left and top are not zero, so placement code that ignored the main window's origin would
    // fail.
    TRect MainBounds{100, 50, 1300, 850};
    int32_t Focused = 0;
    TRect Bounds() const override { return MainBounds; }
    void SafeSetFocus() override { ++Focused; }
};

void PressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&widget, static_cast<Qt::Key>(key), modifiers);
}

} // namespace stats_window_test

using stats_window_test::PressKey;
using stats_window_test::TToolTestFrame;

class TestStats : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMdiArea> area_;
    // Built on *area_, so it is created after the area and must be reset before it.
    std::unique_ptr<TToolTestFrame> frame_;
    vcl::TRecordingUiServices ui_;

    TAstroDocument* Open(int32_t w, int32_t h)
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(w, h, false, true);
        // A repeating ramp 0..9, so ten pixels add up to 45 and a 10 x 10 image to 450.
        for (int32_t i = 0; i < w * h; ++i)
            document->Image->Main->Data[i] = static_cast<float>(i % 10);
        document->FilePath = "/data/M31.fit";
        if (!document->CreateView(0, false)) return nullptr;
        TAstroDocument* shown = document.release();
        shown->ShowView();
        return shown;
    }

    // A new window has no document yet, so this first SetDocument takes effect although windows
    // start out pinned. Null is allowed and gives a window without a document.
    static TFormStats* NewStats(TAstroDocument* document)
    {
        auto* form = vcl::CreateForm<TFormStats>();
        form->SetDocument(document);
        form->Show();
        return form;
    }

    // Where the cascade puts the first window of the class (slot 0).
    static int32_t CascadeBase(const TFormStats& form, const TRect& main)
    {
        // With the main window at 100..1300 and a form 288 wide this is 100 + (1200 - 288) / 2 =
        // 556, plus DX. The form's actual width is used, so call it after the form has its final
        // size.
        return main.Left + (main.Right - main.Left - form.width()) / 2 + kStatisticsWindowValues.DX;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        ResetStatisticsShared();
        TFormStats::Sizes() = {};
        StatisticsWindows().RealTimeSeen = false;
        vcl::SetUiServices(&ui_);
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1200, 800);
        area_->show();
        frame_ = std::make_unique<TToolTestFrame>(*area_);
        InstallMainChildFactory(*area_);
        InitializeCommands();
        InstallStatisticsWindow();
    }
    void cleanup()
    {
        // The windows go while their documents still exist.
        for (IFormStats* w : StatisticsWindows().Windows())
            delete dynamic_cast<TFormStats*>(w);
        for (vcl::TMDIChildForm* form : vcl::MDIChildForms(*area_))
            if (auto* child = dynamic_cast<TMainChild*>(form); child && child->Document)
                child->Document->ClearModified();
        area_->closeAllSubWindows();
        // Frees what closing released while the commands and the frame are still there. The second
        // call below takes what the area itself let go.
        test::FreeReleased();
        ToolWindowMaker<IFormStats>() = {};
        FinalizeCommands();
        SetMainChildFactory(nullptr);
        frame_.reset();
        area_.reset();
        test::FreeReleased();
        // Comes last, since the teardown above may still call the services.
        vcl::SetUiServices(nullptr);
    }

    void windowsCascadeInCyclesOfFour()
    {
        TAstroDocument* document = Open(20, 10);
        // Window i stands ((i + 1) % 4) * 8 pixels right of the base: the first at 8, the fourth
        // back at 0, the fifth at 8 again. The vertical position does not step.
        const int32_t expected[] = {8, 16, 24, 0, 8};
        for (int32_t i = 0; i < 5; ++i) {
            TFormStats* form = NewStats(document);
            QCOMPARE(form->x() - CascadeBase(*form, frame_->MainBounds), expected[i]);
            QCOMPARE(form->y(), frame_->MainBounds.Top + kStatisticsWindowValues.DY);
        }
        QCOMPARE(StatisticsWindows().Count(), 5);
    }

    void savedSizeAppliesOnlyAbove100x50()
    {
        // The limit is strict and both numbers have to pass. A width of exactly 100 fails, so the
        // good height of 400 is dropped too and the window opens at 288 x 240.
        TFormStats::Sizes().SavedWidth = 100;
        TFormStats::Sizes().SavedHeight = 400;
        TFormStats* small = NewStats(nullptr);
        QCOMPARE(small->width(), 288);
        QCOMPARE(small->height(), 240);
        TFormStats::Sizes().SavedWidth = 320;
        TFormStats::Sizes().SavedHeight = 300;
        TFormStats* kept = NewStats(nullptr);
        QCOMPARE(kept->size(), QSize(320, 300));
        // The design size is the size before the saved one.
        QCOMPARE(TFormStats::Sizes().DesignWidth, 288);
    }

    void sizeStepTogglesTheLargeSize()
    {
        TFormStats* form = NewStats(nullptr);
        // The large size follows from the height of the top panel, which depends on the font, so
        // it is computed here and not written as a number.
        const int32_t h = form->PanTop->height();
        const int32_t w0 = kStatisticsWindowValues.LargeWidth(h);
        const int32_t h0 = kStatisticsWindowValues.LargeHeight(h);
        form->SizeStep();
        // Taking the larger value on each axis means the step never shrinks the window below 288 x
        // 240.
        QCOMPARE(form->size(), QSize(std::max(288, w0), std::max(240, h0)));
        form->SizeStep();
        QCOMPARE(form->size(), QSize(288, 240));
        // Already at least W0 x H0: back to the design size.
        form->resize(w0 + 50, h0 + 50);
        form->SizeStep();
        QCOMPARE(form->size(), QSize(288, 240));
    }

    void escRollsPinnedWindowsOntoTheirDocument()
    {
        TAstroDocument* document = Open(20, 10);
        TMainChild* child = test::ChildOf(document);
        TFormStats* a = NewStats(document);
        TFormStats* b = NewStats(document);
        QVERIFY(a->IsPinned());
        // Esc in the image window: both roll up and name themselves.
        QVERIFY(document->RollUpPinnedToolWindows());
        // Width() with a capital reports 0 for a rolled-up window. It is the form's own figure,
        // separate from Qt's width().
        QCOMPARE(a->Width(), 0);
        QCOMPARE(b->Width(), 0);
        QVERIFY(!a->isVisible());
        // The label names each kind of rolled-up window once.
        QCOMPARE(child->ModeLabelText, std::string("Statistics"));
        // Each roll-up hands the focus back to the main window, so two windows give at least two
        // calls.
        QVERIFY(frame_->Focused >= 2);
        // The second Esc restores both.
        QVERIFY(!document->RollUpPinnedToolWindows());
        QVERIFY(document->FocusToolWindow());
        QVERIFY(a->isVisible());
        QVERIFY(a->Width() > 0);
        QVERIFY(!a->ChildWindow.Collapsed);
        QVERIFY(child->ModeLabelText.empty());
        // The window's own Esc rolls it up as well.
        PressKey(*a, Qt::Key_Escape);
        QCOMPARE(a->Width(), 0);
    }

    void closingDocumentClosesPinnedAndEmptiesUnpinned()
    {
        TAstroDocument* document = Open(20, 10);
        // A QPointer turns null when its object is destroyed, so the checks below can ask about a
        // deleted window without touching freed memory.
        QPointer<TFormStats> pinned = NewStats(document);
        QPointer<TFormStats> unpinned = NewStats(document);
        QPointer<TFormStats> rolled = NewStats(document);
        unpinned->ChildWindow.Pinned = false;
        // The three windows now differ: pinned and open, unpinned and open, pinned and rolled up.
        // Each release below should pick out a different one.
        rolled->RollUpStep();
        QCOMPARE(rolled->Width(), 0);
        // The label's close mark: only the rolled-up pinned window goes.
        document->ReleaseToolWindows(true);
        // Released windows are freed later and not inside the call, so the pointers are tested
        // after this.
        test::FreeReleased();
        QVERIFY(rolled.isNull());
        QVERIFY(!pinned.isNull());
        QCOMPARE(pinned->Document(), document);
        // The document closes.
        document->ReleaseToolWindows(false);
        test::FreeReleased();
        QVERIFY(pinned.isNull());
        QVERIFY(!unpinned.isNull());
        // An unpinned window outlives its document, so it has to drop the pointer and its lines,
        // or both would refer to a document that is gone.
        QCOMPARE(unpinned->Document(), nullptr);
        QVERIFY(unpinned->Lines.empty());
        QCOMPARE(StatisticsWindows().Count(), 1);
    }

    void followsTheMovedMainWindow()
    {
        TFormStats* form = NewStats(nullptr);
        const QPoint before = form->pos();
        // The same 1200 x 800 size moved by (60, 40). The window must shift by that difference and
        // keep its own offset, and not be placed anew.
        frame_->MainBounds = {160, 90, 1360, 890};
        // Changing MainBounds tells nobody, so the move has to be announced by hand.
        NotifyToolWindowsMoved();
        QCOMPARE(form->pos(), before + QPoint(60, 40));
    }

    void pinAndShowCommands()
    {
        TAstroDocument* first = Open(20, 10);
        TAstroDocument* second = Open(30, 10);
        // The document opened last is the active one, which is what the show command relies on
        // below.
        QVERIFY(ActiveDocument() == second);
        // The show command: always a new window, on the active document.
        TOVMasterTool::ShowStatistics();
        TOVMasterTool::ShowStatistics();
        QCOMPARE(StatisticsWindows().Count(), 2);
        auto* form = dynamic_cast<TFormStats*>(StatisticsWindows().Windows()[0]);
        QCOMPARE(form->Document(), second);
        QCOMPARE(form->ChildWindow.CaptionText, second->GetDisplayName());
        // A pinned window ignores another document; unpinned it follows.
        form->SetDocument(first);
        QCOMPARE(form->Document(), second);
        form->ChildWindow.Pinned = false;
        // Pinned was written directly to the field, so the caption still has its old form until
        // this call. Parentheses around the name mark an unpinned window.
        form->UpdateCaption();
        QCOMPARE(form->ChildWindow.CaptionText, "( " + second->GetDisplayName() + " )");
        // Here SetDocument refreshes the caption by itself.
        form->SetDocument(first);
        QCOMPARE(form->Document(), first);
        QCOMPARE(form->ChildWindow.CaptionText, "( " + first->GetDisplayName() + " )");
    }

    void highlightFontAndFieldsAreShared()
    {
        TAstroDocument* document = Open(100, 80);
        TFormStats* a = NewStats(document);
        TFormStats* b = NewStats(document);
        QCOMPARE(a->Lines.at(1), std::string(" Size = 100 x 80"));
        // Double click on the "Sum" line highlights it in every window.
        const int32_t sumLine = static_cast<int32_t>(a->Lines.size()) - 1;
        a->PanStatsDblClick(sumLine * (a->LineHeight + 4) + 1);
        QCOMPARE(StatisticsShared().HighlightLabel, std::string(" Sum ="));
        const QRgb highlight = vcl::ToQRgb(StatisticsHighlightColor());
        // The click was made in window a. Drawing b afresh shows that the highlight comes from the
        // shared label.
        b->PanStats->Repaint();
        // The sample lies two pixels left of the value column, and the mask drops the alpha byte
        // so that colours alone are compared.
        QCOMPARE(b->PanStats->Buffer().pixel(b->ValueColumn - 2, sumLine * (b->LineHeight + 4) + 1) &
                     0xFFFFFFu,
                 highlight & 0xFFFFFFu);
        // A second double click on the highlighted line takes the highlight away, and the label
        // returns to "?", its value for none.
        a->PanStatsDblClick(sumLine * (a->LineHeight + 4) + 1);
        QCOMPARE(StatisticsShared().HighlightLabel, std::string("?"));
        // Ctrl+plus twice, then Ctrl+0: back to 0.
        PressKey(*a, Qt::Key_Plus, Qt::ControlModifier);
        PressKey(*a, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(GlobalOptions.Misc.StatisticsFontDelta, 2);
        PressKey(*a, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(GlobalOptions.Misc.StatisticsFontDelta, 0);
        // Hiding Range takes three lines from every window.
        const size_t before = b->Lines.size();
        // Clicked in a and counted in b, as the choice of fields is shared.
        a->FieldClick(sfRange);
        QCOMPARE(b->Lines.size(), before - 3);
        // Copy all.
        a->CopyAllClick();
        // rfind with position 0 tests for a prefix. The path line gives the folder without the
        // file name, and lines in the copied text end in CR LF.
        QVERIFY(vcl::UiServices().ClipboardText().rfind(" Path = /data/\r\n", 0) == 0);
    }

    void realTimeRecomputesTrackedUpdates()
    {
        TAstroDocument* document = Open(10, 10);
        TFormStats* form = NewStats(document);
        const std::string sum = form->Lines.back();
        // Writes straight into the pixels, so no window hears of it. The value was 0, so the true
        // sum rises from 450 to 1450.
        document->Image->Main->Data[0] = 1000.0f;
        // Not real time: a tracked update rebuilds from the stored figures.
        form->UpdateAt(document, true, 0, 0);
        QCOMPARE(form->Lines.back(), sum);
        form->RealTimeClick();
        QVERIFY(StatisticsWindows().RealTimeSeen);
        // This time the same kind of tracked update arrives through the document, and with real
        // time on, the window reads the pixels again and shows a new sum.
        document->UpdateStatisticsWindows(true, 0, 0);
        QVERIFY(form->Lines.back() != sum);
    }
};

ORVETICA_GUI_TEST_MAIN(TestStats)

#include "tst_fStats.moc"
