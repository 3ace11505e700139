/*
 * Drives the convolution dialog and the deconvolution kernel dialog by clicks and key presses,
 * then checks the kernel store, the document's history and the recorded beeps and clipboard.
 * init() puts the UI services, a fake window factory and a fake frame in place before a test, and
 * cleanup() takes them down afterwards. The convolution dialog is live: its launcher returns with
 * the form open and the test body works on it. The kernel dialog is modal, so a hook set before
 * Execute() plays the user.
 */
#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/dialogs/TAsk1f.h"
#include "base/Sentinels.h"
#include "base/options/TOVOptions.h"
#include "core/app/FakeFrame.h"
#include "dialogs/LiveDialogFactories.h"
#include "dialogs/fConvDeconv.h"
#include "dialogs/fConvLive.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <memory>

using namespace ov;

// The convolution dialog and the deconvolution kernel dialog as the user
// works them: the grid's keys, the kernel tools, OK and Cancel.
class TestConvDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    std::unique_ptr<test::TFakeWindowFactory> windows_;
    std::unique_ptr<test::TFakeMDIFrame> frame_;

    TAstroDocument* Open()
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(40, 30, false, true);
        // 37 and 1000 share no factor, so the ramp repeats only after 1000 pixels and neighbours
        // differ: pixels 0, 1 and 2 hold 0, 37 and 74, and pixel 28 wraps from 1036 to 36.
        for (int32_t i = 0; i < document->Image->Main->Count; ++i)
            document->Image->Main->Data[i] = static_cast<float>((i * 37) % 1000);
        document->FilePath = "/data/M31.fit";
        // Until release() the unique_ptr owns the document, so a failed view frees it and the
        // caller gets null.
        if (!document->CreateView(0, false)) return nullptr;
        frame_->Add(document->View);
        return document.release();
    }

    // Qt carries out deleteLater() when control returns to the event loop, which a test body does
    // not do by itself. Sending the deferred deletes by hand destroys closed forms at once.
    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        ResetKernelStore();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        // The services are registered by raw pointer, so ui_ has to live until cleanup() registers
        // null again.
        vcl::SetUiServices(ui_.get());
        windows_ = std::make_unique<test::TFakeWindowFactory>();
        frame_ = std::make_unique<test::TFakeMDIFrame>();
        InitializeCommands();
        InstallLiveDialogs();
    }
    void cleanup()
    {
        // A failed QCOMPARE returns from the test at once, so a hook that captured the test's
        // locals by reference may still be set here. It has to go before a form can meet it.
        vcl::SetModalHook(nullptr);
        for (TLiveDialog kind : AllLiveDialogs()) {
            if (auto* form = dynamic_cast<QWidget*>(LiveDialog(kind))) form->close();
            SetLiveDialogFactory(kind, nullptr);
        }
        // Closed forms are destroyed while the commands, the frame and the UI services still
        // exist.
        FlushDeletes();
        FinalizeCommands();
        frame_.reset();
        windows_.reset();
        vcl::SetUiServices(nullptr);
        ResetKernelStore();
    }

    void gridKeysToolsAndOk()
    {
        TAstroDocument* document = Open();
        OVMasterLiveFilter->Convolution(document);
        TFormConv* form = FormConv();
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QString("Convolution"));
        QVERIFY(!form->ButRealtime.isVisibleTo(form));
        QVERIFY(!form->ButCompare.isVisibleTo(form));
        vcl::TStringGrid& grid = form->Tools.ValGrid;
        QCOMPARE(grid.ColCount(), 15);
        QCOMPARE(grid.Cell(7, 7), QString("1"));
        QCOMPARE(grid.Cell(0, 0), QString("0"));
        // This is integer division: 558 - 14 is 544, and 544 / 15 gives 36.
        QCOMPARE(grid.DefaultColWidth(), (558 - 14) / 15);

        // The preview clears Changed, so when the flag is set again further down, the edit must
        // have done it.
        form->ButPreview.Click();
        QVERIFY(!form->Engine.Changed);
        QVERIFY(form->ButCompare.isVisibleTo(form));

        // A letter is dropped with a beep; a digit goes into the cell and
        // asks for a new preview.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        grid.setFocus();
        grid.SetCurrent(8, 7);
        QTest::keyClick(&grid, Qt::Key_A, Qt::NoModifier);
        QCOMPARE(ui_->Beeps, 1);
        QVERIFY(!form->Engine.Changed);
        QTest::keyClick(&grid, Qt::Key_2, Qt::NoModifier);
        // The digit opens an in-place editor, a QLineEdit child of the grid, and is already in it
        // as its first character.
        auto* editor = grid.findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->text(), QString("2"));
        QTest::keyClick(editor, Qt::Key_Return, Qt::NoModifier);
        // The editor commits from the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(grid.Cell(8, 7), QString("2"));
        // The commit has to reach the engine's own grid as well as the visible one.
        QCOMPARE(form->Engine.Grid.Cell(8, 7), std::string("2"));
        QVERIFY(form->Engine.Changed);

        // Ctrl+C and Ctrl+V of the current cell.
        grid.setFocus();
        grid.SetCurrent(8, 7);
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(ui_->Clipboard, std::string("2"));
        grid.SetCurrent(6, 7);
        // A clipboard text that is not a number is refused and the cell keeps its 0; the 0.5 that
        // follows is accepted.
        ui_->Clipboard = "x1";
        QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(grid.Cell(6, 7), QString("0"));
        ui_->Clipboard = "0.5";
        QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(grid.Cell(6, 7), QString("0.5"));

        // Rotate turns the texts; Gauss asks for sigma.
        form->Tools.ButRevert.Click();
        // Columns 8 and 6 lie one step either side of the centre column 7, so the turn swaps their
        // texts: 2 goes to (6, 7) and 0.5 to (8, 7).
        QCOMPARE(grid.Cell(6, 7), QString("2"));
        QCOMPARE(grid.Cell(8, 7), QString("0.5"));
        std::unique_ptr<TAsk1f> ask(vcl::CreateForm<TAsk1f>(nullptr));
        // The sigma form is created first so that the hook can tell it from another modal form by
        // its address. The hook must be in place before ButGaussClick(), as the question is
        // answered within that call.
        vcl::SetModalHook([&](vcl::TForm& shown) {
            if (&shown != ask.get()) return;
            QCOMPARE(ask->windowTitle().trimmed(), QString("Sigma ?"));
            ask->Ed1.SetValue(1.0);
            ask->ButOK.Click();
        });
        form->Tools.ButGaussClick();
        vcl::SetModalHook(nullptr);
        QCOMPARE(grid.Cell(7, 7), QString("100"));
        // With sigma 1 the cell next to the centre gets 100 * exp(-1 / 2) = 60.65, shown as 60.7.
        QCOMPARE(grid.Cell(8, 7), QString("60.7"));

        // The old count is also the index of the item that OK is about to add.
        const int32_t history = document->History().Count();
        form->ButOK.Click();
        QCOMPARE(LiveDialog(TLiveDialog::Conv), nullptr);
        QCOMPARE(document->History().Count(), history + 1);
        const THistoryItem* item = document->History().GetItem(history);
        QCOMPARE(int{item->Kind}, 11);
        QCOMPARE(item->Text, std::string(kVoidText));
        // Cell (8, 7) is kernel index 7 * 15 + 8 = 113.
        QCOMPARE(KernelStore().CurrentKernel[113], 60.7f);
        QVERIFY(KernelStore().ComaKernelReady);
    }

    void deconvolutionKernelDialogOkAndCancel()
    {
        TAstroDocument* document = Open();
        // The last position is static and outlives the form, so it is put back to -1 before the
        // first run.
        TFormConvDeconv::LastTop = -1;
        TFormConvDeconv::LastLeft = -1;
        QPoint shownAt;
        vcl::TModalResult result = vcl::mrNone;
        const auto run = [&](bool ok, int32_t moveTo) {
            TFormConvDeconv* form = vcl::CreateForm<TFormConvDeconv>(nullptr);
            // The hook captures run's own locals by reference and must be removed before run
            // returns.
            vcl::SetModalHook([&](vcl::TForm& shown) {
                if (&shown != form) return;
                QCOMPARE(FormConvDeconv(), form);
                shownAt = form->pos();
                form->Tools.ButRevertClick();
                form->Tools.ButResetClick();
                // The text goes into the visible grid and into the form's Grid, so both hold 3
                // when a button is clicked.
                form->Tools.ValGrid.SetCell(8, 7, "3");
                form->Grid.Cell(8, 7) = "3";
                if (moveTo > 0) form->move(moveTo, moveTo);
                if (ok)
                    form->ButOk.Click();
                else
                    form->ButCa.Click();
            });
            result = form->Execute(document);
            vcl::SetModalHook(nullptr);
            FlushDeletes();
        };
        // Cancel leaves the kernel alone, with 0 at index 113 and 1 at the centre, 7 * 15 + 7 =
        // 112, but the position is still remembered.
        run(false, 150);
        QCOMPARE(result, vcl::mrCancel);
        QCOMPARE(KernelStore().CurrentKernel[7 * 15 + 8], 0.0f);
        QCOMPARE(KernelStore().CurrentKernel[112], 1.0f);
        QCOMPARE(TFormConvDeconv::LastTop, 150);
        QCOMPARE(FormConvDeconv(), nullptr);
        // Opens where it was closed; OK stores the grid as the kernel.
        run(true, 0);
        QCOMPARE(result, vcl::mrOk);
        QCOMPARE(shownAt, QPoint(150, 150));
        QCOMPARE(KernelStore().CurrentKernel[7 * 15 + 8], 3.0f);
        // The turned kernel holds cell i at 224 - i, 224 being the last of 15 * 15 cells: 113 goes
        // to 111.
        QCOMPARE(KernelStore().TurnedKernel[224 - (7 * 15 + 8)], 3.0f);
        QCOMPARE(document->History().Count(), 0);
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file, and it
// has to follow the class.
ORVETICA_GUI_TEST_MAIN(TestConvDialogs)
#include "tst_ConvDialogs.moc"
