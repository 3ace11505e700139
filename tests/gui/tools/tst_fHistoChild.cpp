/*
 * Checks the histogram window: the view it chooses for a document, the controls that move the
 * display levels, split colours, the commands of its menu and the typed value. The images are
 * ramps in which every pixel has its own value, so the brightest value and the counts can be
 * worked out by hand. A window starts pinned to its document, so tests that want it to move clear
 * the pinned flag before calling SetDocument. The last used split state is shared by all windows,
 * and the stretch dialog blocks the window's controls while it is open.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/ToolWindowTestSupport.h"

#include "app/commands/TOVMasterTool.h"
#include "core/support/ScriptedAskPrompts.h"
#include "documents/forms/LiveDialogs.h"
#include "tools/ToolWindowMaker.h"
#include "tools/fHistoChild.h"
#include "tools/fHistoFilter.h"
#include "vcl/TCanvas.h"

#include <QPointer>
#include <QtTest>

using namespace ov;

class TestHistogramWindow : public QObject, public test::TToolWindowFixture
{
    Q_OBJECT

    TAstroDocument* OpenRamp(int32_t w, int32_t h, float step, bool color = false)
    {
        // Values run from 0 to (w * h - 1) * step without repeats; a 100 by 100 ramp with step 1
        // ends at 9999.
        return Open(
            w, h, [w, step](int32_t x, int32_t y) { return static_cast<float>((x + w * y) * step); }, color);
    }

    static TFormHistoChild* ShownHistogram()
    {
        TOVMasterTool::ShowHistogram();
        return HistogramWindows().Count() > 0
                   ? dynamic_cast<TFormHistoChild*>(HistogramWindows().Windows().back())
                   : nullptr;
    }

    // The panel of a window with no document: background and axis only.
    static QImage EmptyPanel(const TFormHistoChild& form)
    {
        // QImage equality also looks at size and format, so the image copies the panel's size and
        // uses a fixed RGB32 format. The axis is drawn over the background, in the window's own
        // range.
        QImage empty(form.PnHist->Bitmap.size(), QImage::Format_RGB32);
        vcl::TCanvas canvas(empty);
        DrawHistogramBackground(canvas, empty.width(), empty.height(), false);
        DrawHistogramAxis(canvas, empty.width(), empty.height(), form.ViewRange().Range,
                          form.ViewRange().Low);
        return empty;
    }

private slots:
    void init()
    {
        Init();
        // A new window copies this shared state, and the split test leaves it on, so it has to be
        // off before any window is made.
        TFormHistoChild::LastSplit() = false;
        InstallHistogramWindow();
    }
    void cleanup()
    {
        Cleanup([] {
            // A test that stops at a failed check can leave the stretch dialog open, and as long
            // as it is current the histogram controls do nothing.
            if (TFormHistoFilter* filter = TFormHistoFilter::Current()) delete filter;
            for (IFormHistoChild* w : HistogramWindows().Windows())
                delete dynamic_cast<TFormHistoChild*>(w);
            ToolWindowMaker<IFormHistoChild>() = {};
        });
    }

    // A new window re-ranges on its first document; unpinned it keeps a
    // view that still fits and re-ranges for one that does not.
    void reRangesOnNewDocuments()
    {
        TAstroDocument* first = OpenRamp(100, 100, 1);
        first->SetDisplayRange(0, 4000, 0);
        TFormHistoChild* form = ShownHistogram();
        QVERIFY(form != nullptr);
        // The view is twice the display's high level here: 2 x 4000 = 8000, starting at 0.
        QCOMPARE(form->ViewRange(), (THistoChildView{8000, 0}));
        // Opened while the window is pinned to the first.
        TAstroDocument* second = OpenRamp(100, 100, 1);
        second->SetDisplayRange(100, 3000, 0);
        TAstroDocument* third = OpenRamp(100, 100, 1);
        third->SetDisplayRange(0, 100, 0);
        QCOMPARE(form->Document(), first);
        form->ChildWindow.Pinned = false;
        // Levels of 100 to 3000 still sit well inside 0 to 8000, so the view is kept. The third
        // document ends at 100, far too small for that view, and gets 0 to 255.
        form->SetDocument(second, false, true);
        QCOMPARE(form->Document(), second);
        QCOMPARE(form->ViewRange(), (THistoChildView{8000, 0}));
        form->SetDocument(third, false, true);
        QCOMPARE(form->ViewRange(), (THistoChildView{255, 0}));
    }

    void lumAndContrastSpinsMoveTheLevels()
    {
        TAstroDocument* document = OpenRamp(100, 100, 1);
        document->SetDisplayRange(100, 1000, 0);
        TFormHistoChild* form = ShownHistogram();
        QVERIFY(form != nullptr);
        // Set by hand so that the step of the spins starts from a known view.
        form->View()->Range = 2000;
        // Both levels drop by 16, so the distance between them stays 900: 100 and 1000 become 84
        // and 984.
        form->ButLumDownClick(true);
        QCOMPARE(document->DisplayLow(), 84.0f);
        QCOMPARE(document->DisplayHigh(), 984.0f);
        // Contrast works around the middle of the levels, (84 + 984) / 2 = 534. The half width
        // goes from 450 to 441, two percent less, so the levels become 93 and 975.
        form->ButCntDownClick(true);
        QCOMPARE(document->DisplayLow(), 534.0f - 441.0f);
        QCOMPARE(document->DisplayHigh(), 534.0f + 441.0f);
    }

    // While the stretch dialog is open it owns the display.
    void stretchDialogOpenLeavesTheControlsIdle()
    {
        TAstroDocument* document = OpenRamp(100, 100, 1);
        document->SetDisplayRange(100, 1000, 0);
        TFormHistoChild* form = ShownHistogram();
        QVERIFY(form != nullptr);
        QPointer<TFormHistoFilter> filter = vcl::CreateForm<TFormHistoFilter>();
        TLiveLaunch launch;
        launch.Document = document;
        // Giving the dialog its document makes it the current one, which is the state the
        // histogram window looks at.
        filter->SetDocument(launch);
        QCOMPARE(TFormHistoFilter::Current(), filter.data());
        // Opening the dialog may have taken the focus, and the slider gets key events only in the
        // active window.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->TBMin->setFocus();
        QVERIFY(form->TBMin->hasFocus());
        for (int32_t i = 0; i < 20; ++i)
            QTest::keyClick(form->TBMin, Qt::Key_Right);
        form->ButLumDownClick(true);
        form->ButExpClick();
        form->ChooseEqualisation(1000);
        // Twenty slider steps, a brightness step, the exponent button and an equalisation were
        // tried, and the levels and mode are still those set at the start.
        QCOMPARE(document->DisplayLow(), 100.0f);
        QCOMPARE(document->DisplayHigh(), 1000.0f);
        QCOMPARE(document->DisplayMode(), 0);
        // With the dialog gone the same keys must work again. This second half shows that the
        // controls were held back by the dialog and were not simply dead.
        delete filter.data();
        QVERIFY(TFormHistoFilter::Current() == nullptr);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->TBMin->setFocus();
        QVERIFY(form->TBMin->hasFocus());
        for (int32_t i = 0; i < 20; ++i)
            QTest::keyClick(form->TBMin, Qt::Key_Right);
        QVERIFY(document->DisplayLow() != 100.0f);
        // The slider has already moved the level, so the spin is compared with this new value and
        // not with 100.
        const float low = document->DisplayLow();
        form->ButLumDownClick(true);
        QVERIFY(document->DisplayLow() < low);
    }

    // Split view on a mono image draws the normal bars, and its controls
    // hide; on a colour image the count is the channels' mean.
    void splitOnMonoAndColourCount()
    {
        TAstroDocument* mono = OpenRamp(64, 64, 1);
        mono->SetDisplayRange(0, 4000, 0);
        TFormHistoChild* form = ShownHistogram();
        QVERIFY(form != nullptr);
        // A real copy, because the panel's bitmap is drawn again after the split is switched on.
        const QImage normal = form->PnHist->Bitmap.copy();
        form->ButSplitRGBClick();
        QVERIFY(form->Split);
        QVERIFY(TFormHistoChild::LastSplit());
        // The split state is on, yet a mono image has no channels to separate, so the picture must
        // match the one before pixel by pixel.
        QCOMPARE(form->PnHist->Bitmap, normal);
        QVERIFY(!form->ButSplitRGB->isVisibleTo(form));
        QVERIFY(!form->SplitRGB1.Visible());

        TAstroDocument* colour = OpenRamp(64, 64, 1, true);
        colour->SetDisplayRange(0, 4000, 0);
        // The window is still pinned to the mono image and would refuse the colour one.
        form->ChildWindow.Pinned = false;
        form->resize(900, 300);
        form->SetDocument(colour, false, true);
        QVERIFY(form->SplitRGB1.Visible());
        QVERIFY(form->ButSplitRGB->isVisibleTo(form));
        QVERIFY(form->PnHist->Bitmap != normal);
        THistoStretchView& view = *form->View();
        view.TypeValue(1000);
        // The same mapping from value to bin as the view: the first bin is Low and the last is Low
        // + Range. With Low 0, Range 4000 and 401 bins, the value 1000 would fall in bin 100.
        const auto bin =
            static_cast<size_t>(std::nearbyint((1000 - view.Low) / view.Range * (view.Bins - 1)));
        // A zero count would make the mean and the sum equal and the comparison below worthless.
        QVERIFY(view.MainCounts[bin] > 0);
        // Equal channels: the mean is one channel's count, not their sum.
        QCOMPARE(view.CountLabel(), "CNT = " + std::to_string(view.MainCounts[bin]));
        // A new window takes the split state.
        auto* second = vcl::CreateForm<TFormHistoChild>();
        QVERIFY(second->Split);
    }

    void closedDocumentLeavesAnEmptyPanelAndDisabledCommands()
    {
        TAstroDocument* document = OpenRamp(64, 64, 1);
        document->SetDisplayRange(10, 400, 2);
        TFormHistoChild* form = ShownHistogram();
        QVERIFY(form != nullptr);
        form->PMMenuPopup();
        QVERIFY(form->OpenTrf.Enabled());
        // Copying a transfer function needs another image to copy from, and so far one is open.
        QVERIFY(!form->CopyTrf.Enabled());
        // A second image window (the pinned window stays on the first).
        OpenRamp(8, 8, 1);
        QCOMPARE(form->Document(), document);
        form->PMMenuPopup();
        QVERIFY(form->CopyTrf.Enabled());
        form->ChildWindow.Pinned = false;
        // Takes the document away from the unpinned window without closing it. The window keeps
        // the last levels and mode, 10, 400 and 2, although it has no document to read them from.
        document->ReleaseToolWindows(false);
        QCOMPARE(form->Document(), nullptr);
        QCOMPARE(form->DisplayLow(), 10.0f);
        QCOMPARE(form->DisplayHigh(), 400.0f);
        QCOMPARE(form->DisplayType(), 2);
        QCOMPARE(form->PnHist->Bitmap, EmptyPanel(*form));
        form->PMMenuPopup();
        for (vcl::TMenuItem* item : {&form->OpenTrf, &form->SaveTrf, &form->CopyTrf, &form->SaveText,
                                     &form->CopyClip, &form->HistoStretch1})
            QVERIFY(!item->Enabled());
        // No result to compare: the click has to return quietly while the document is null.
        form->ButLumDownClick(true);
    }

    // "Histogram stretch" maps the image through its stretch onto 0..V
    // and shows the view 1.2 V wide from -0.1 V.
    void histogramStretchNormalisesTheImage()
    {
        TAstroDocument* document = OpenRamp(32, 32, 10);
        document->SetDisplayRange(100, 5000, 0);
        TFormHistoChild* form = ShownHistogram();
        QVERIFY(form != nullptr);
        test::TScriptedAskPrompts prompts;
        // Answers the request for the new maximum with 1000, the V of the rule above.
        prompts.Answers.push_back(test::TScriptedAskPrompts::Ok({1000}));
        form->HistoStretchClick();
        QCOMPARE(prompts.OneSetups.at(0).Caption, std::string("Normalization ?"));
        QCOMPARE(prompts.OneSetups.at(0).Start, 5000.0);
        QCOMPARE(prompts.OneSetups.at(0).Maximum, 1e21);
        QVERIFY(!prompts.OneSetups.at(0).RealAllowed);
        // 1.2 x 1000 = 1200 wide, starting at -0.1 x 1000 = -100.
        QCOMPARE(form->ViewRange(), (THistoChildView{1200, -100}));
        QCOMPARE(document->DisplayHigh(), 1000.0f);
        // The ramp's last pixel was 10230, above the high level of 5000, so it ends at 1000; the
        // first was 0, below the low level of 100, and stays at 0.
        QCOMPARE(document->Image->Main->Data[32 * 32 - 1], 1000.0f);
        QCOMPARE(document->Image->Main->Data[0], 0.0f);
        QVERIFY(document->UndoLevelCount() >= 1);
    }

    // A click on the value or count label asks a value: both labels show
    // it and its count, and mouse moves leave them for a while.
    void valueLabelsTakeATypedValue()
    {
        TAstroDocument* document = OpenRamp(100, 100, 1);
        document->SetDisplayRange(0, 4000, 0);
        TFormHistoChild* form = ShownHistogram();
        QVERIFY(form != nullptr);
        test::TScriptedAskPrompts prompts;
        // No answer is queued for this first click, so the prompt ends without a value and the
        // label keeps ADU = 0. The click on the count label then raises the same prompt again.
        QTest::mouseClick(form->LabVal, Qt::LeftButton);
        QCOMPARE(prompts.OneSetups.size(), size_t{1});
        QCOMPARE(form->LabVal->text(), QStringLiteral("ADU = 0"));
        prompts.Answers.push_back(test::TScriptedAskPrompts::Ok({500}));
        QTest::mouseClick(form->LabCount, Qt::LeftButton);
        QCOMPARE(prompts.OneSetups.size(), size_t{2});
        const TAskOneSetup& ask = prompts.OneSetups.back();
        QCOMPARE(ask.Caption, std::string("ADU ? "));
        QCOMPARE(ask.Minimum, -1e15);
        QCOMPARE(ask.Maximum, 1e15);
        QVERIFY(!ask.RealAllowed);
        QCOMPARE(form->LabVal->text(), QStringLiteral("ADU = 500"));
        // One pixel per value over a view 8000 wide: some fall in each bin.
        QVERIFY(form->LabCount->text().startsWith(QStringLiteral("CNT = ")));
        QVERIFY(form->LabCount->text() != QStringLiteral("CNT = 0"));
        const QString count = form->LabCount->text();
        // Comes right after the typed value, within the time during which the labels are held.
        form->PnHistMouseMove(form->PnHist->width() / 2, 10);
        QCOMPARE(form->LabVal->text(), QStringLiteral("ADU = 500"));
        QCOMPARE(form->LabCount->text(), count);
    }

    void newWindowReadsTheInitialLevels()
    {
        // No document is opened, so these are the values a window has from its construction.
        auto* form = vcl::CreateForm<TFormHistoChild>();
        QCOMPARE(form->DisplayLow(), 0.0f);
        QCOMPARE(form->DisplayHigh(), 65535.0f);
        QCOMPARE(form->DisplayType(), 0);
        QCOMPARE(form->ViewRange(), kInitialHistoChildView);
    }
};

ORVETICA_GUI_TEST_MAIN(TestHistogramWindow)
#include "tst_fHistoChild.moc"
