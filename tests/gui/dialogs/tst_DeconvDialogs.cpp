/*
 * Runs the deconvolution command through its kernel dialog and its main dialog, and the coma
 * dialog from its launcher. Open() builds a synthetic sky and keeps a copy in before_, against
 * which the tests check that an image was changed or restored. The two modal dialogs come up one
 * after the other inside the command, so Play() must install the hook that answers them before the
 * command is called. The coma dialog is live and is worked directly from the test body. Undo
 * levels and history items show what a run left behind.
 */
#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "base/options/TOVOptions.h"
#include "core/app/FakeFrame.h"
#include "dialogs/DecomaEngine.h"
#include "dialogs/DeconvEngine.h"
#include "dialogs/IFormConvDeconv.h"
#include "dialogs/IFormDeconv.h"
#include "dialogs/LiveDialogFactories.h"
#include "dialogs/fConvDeconv.h"
#include "dialogs/fDecoma.h"
#include "dialogs/fDeconv.h"
#include "ui/RadioGroups.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TForm.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace ov;

// The deconvolution command through its two real dialogs, the user played
// by the modal hook.
class TestDeconvDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    std::unique_ptr<test::TFakeWindowFactory> windows_;
    std::unique_ptr<test::TFakeMDIFrame> frame_;
    std::unique_ptr<TAImage> before_;

    // A sky of 100 with two stars, in a window of the frame.
    TAstroDocument* Open()
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(40, 30, false, true);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                // d1 and d2 are squared distances from the star centres (12, 10) and (28, 20). The
                // first centre gets 100 + 700 = 800, the second 100 + 300 = 400, and the pixel
                // next to the first 100 + 700 * exp(-1 / 4), about 645. The other star adds
                // practically nothing at these distances.
                const double d1 = (x - 12) * (x - 12) + (y - 10) * (y - 10);
                const double d2 = (x - 28) * (x - 28) + (y - 20) * (y - 20);
                document->Image->Main->SetPixel(
                    x, y,
                    static_cast<float>(100.0 + 700.0 * std::exp(-d1 / 4.0) + 300.0 * std::exp(-d2 / 3.0)));
            }
        document->FilePath = "/data/M31.fit";
        if (!document->CreateView(0, false)) return nullptr;
        frame_->Add(document->View);
        before_ = std::make_unique<TAImage>();
        // The copy is a separate image, so later runs on the document cannot change it.
        document->Image->CopyTo(*before_);
        return document.release();
    }

    static bool SamePixels(const TAImage& a, const TAImage& b) { return a.Main->SameContent(*b.Main); }

    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The kernel dialog answers Kernel (OK or Cancel); the deconvolution
    // dialog is handed to User.
    void Play(bool kernelOk, std::function<void(TFormDeconv&)> user)
    {
        // The hook runs after Play() has returned, so it holds its own copies of kernelOk and
        // user. What user itself captures by reference must live until the command ends.
        vcl::SetModalHook([kernelOk, user](vcl::TForm& shown) {
            // Both dialogs arrive at the same hook and are told apart by their type. The kernel
            // dialog comes first, and its OK is what lets the command go on to the other one.
            if (auto* kernel = dynamic_cast<TFormConvDeconv*>(&shown)) {
                if (kernelOk)
                    kernel->ButOk.Click();
                else
                    kernel->ButCa.Click();
                return;
            }
            if (auto* deconv = dynamic_cast<TFormDeconv*>(&shown)) {
                // A failed check in here leaves only the hook, not the test, and user is then not
                // called.
                QCOMPARE(FormDeconv(), deconv);
                user(*deconv);
            }
        });
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        ResetKernelStore();
        ResetDeconvState();
        ResetDecomaLastValues();
        // The kernel dialog's position is static, so it would otherwise carry over from an earlier
        // test.
        TFormConvDeconv::LastTop = -1;
        TFormConvDeconv::LastLeft = -1;
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        windows_ = std::make_unique<test::TFakeWindowFactory>();
        frame_ = std::make_unique<test::TFakeMDIFrame>();
        InitializeCommands();
        InstallLiveDialogs();
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        // A test that stopped early may have left the coma form open. It is closed here and
        // destroyed by FlushDeletes() while the frame and the UI services still exist.
        if (TFormDecoma* form = FormDecoma()) form->close();
        SetLiveDialogFactory(TLiveDialog::Decoma, nullptr);
        FlushDeletes();
        vcl::TFormFactory<IFormConvDeconv>::Release();
        vcl::TFormFactory<IFormDeconv>::Release();
        FinalizeCommands();
        frame_.reset();
        windows_.reset();
        vcl::SetUiServices(nullptr);
        ResetKernelStore();
        ResetDeconvState();
    }

    void cancelledKernelDialogLeavesTheImage()
    {
        TAstroDocument* document = Open();
        bool shown = false;
        // The flag can be set only by the deconvolution dialog, so if it stays false the command
        // ended with the cancelled kernel dialog.
        Play(false, [&](TFormDeconv&) { shown = true; });
        TOVMasterModalCommand::Deconvolution(document);
        FlushDeletes();
        QVERIFY(!shown);
        QVERIFY(SamePixels(*document->Image, *before_));
        QCOMPARE(document->History().Count(), 0);
    }

    void startThenOkRecordsTheRun()
    {
        TAstroDocument* document = Open();
        Play(true, [](TFormDeconv& form) {
            // The values at program start.
            QCOMPARE(GetRadioGroupValue(form.GBMode, 1), 1);
            QCOMPARE(form.EdIter.GetIntValue(), 10);
            QVERIFY(form.CBCutBkg.Checked());
            // There is nothing to accept before the first run, so OK is disabled until Start has
            // finished.
            QVERIFY(!form.ButOk.isEnabled());
            QVERIFY(!form.ButCompare.isVisible());
            form.EdIter.SetValue(4);
            // The run is over when Click() returns, which is why the buttons can be checked on the
            // next lines. Start stays enabled for another run.
            form.ButStart.Click();
            QVERIFY(form.ButOk.isEnabled());
            QVERIFY(form.ButStart.isEnabled());
            QCOMPARE(form.ButCa.Text(), QString("Cancel"));
            form.ButOk.Click();
        });
        TOVMasterModalCommand::Deconvolution(document);
        FlushDeletes();
        QCOMPARE(FormDeconv(), nullptr);
        QCOMPARE(document->History().Count(), 1);
        const THistoryItem* item = document->History().GetItem(0);
        QCOMPARE(int{item->Kind}, 12);
        // The 4 after the method's name is the iteration count set in the dialog.
        QCOMPARE(item->Text, std::string("Richardson Lucy  4  70  50  0"));
        QVERIFY(!SamePixels(*document->Image, *before_));
        QCOMPARE(DeconvLastValues().Iterations, 4);
    }

    void cancelAfterTwoStartsRestoresTheImage()
    {
        TAstroDocument* document = Open();
        Play(true, [](TFormDeconv& form) {
            SetRadioGroupValue(form.GBMode, 2, 1);
            form.EdIter.SetValue(3);
            form.ButStart.Click();
            // The second Start comes after the image has already been changed. Cancel must still
            // go back to the state before the first run, not to the one between the two.
            form.ButStart.Click();
            form.ButCa.Click();
        });
        TOVMasterModalCommand::Deconvolution(document);
        FlushDeletes();
        QVERIFY(SamePixels(*document->Image, *before_));
        QCOMPARE(document->History().Count(), 0);
        // The dialog takes one level however often Start is pressed, and Cancel gives it back.
        QCOMPARE(document->UndoLevelCount(), 0);
        // Cancel drops the result but keeps the chosen mode for the next opening.
        QCOMPARE(DeconvLastValues().Mode, 2);
    }

    void modeButtonsApplyTheEnablingRules()
    {
        TAstroDocument* document = Open();
        Play(true, [](TFormDeconv& form) {
            // Mode 3 disables both CBCutBkg and CBPreview. Mode 0 enables them again together with
            // CBAdaptive, and ticking CBAdaptive then takes the preview away once more.
            SetRadioGroupValue(form.GBMode, 3, 1);
            QCOMPARE(form.Controls().Mode, 3);
            QVERIFY(!form.CBCutBkg.isEnabled());
            QVERIFY(!form.CBPreview.isEnabled());
            SetRadioGroupValue(form.GBMode, 0, 1);
            QVERIFY(form.CBCutBkg.isEnabled());
            QVERIFY(form.CBAdaptive.isEnabled());
            QVERIFY(form.CBPreview.isEnabled());
            form.CBAdaptive.SetChecked(true);
            QVERIFY(!form.CBPreview.isEnabled());
            form.ButCa.Click();
        });
        TOVMasterModalCommand::Deconvolution(document);
        FlushDeletes();
        // No run was started, so switching modes alone must leave the pixels as they were.
        QVERIFY(SamePixels(*document->Image, *before_));
    }

    // The coma dialog from its launcher: the start-up kernel, a run, OK.
    void comaDialogRunsAndRecords()
    {
        TAstroDocument* document = Open();
        // This launcher returns with the form open, so no modal hook is needed.
        OVMasterLiveFilter->Decoma(document);
        TFormDecoma* form = FormDecoma();
        QVERIFY(form != nullptr);
        // Index 112 is the centre of the 15 x 15 kernel, 7 * 15 + 7.
        QCOMPARE(KernelStore().CurrentKernel[112], 100.0f);
        QVERIFY(!form->ButOK.isEnabled());
        QCOMPARE(form->CBQuality.ItemIndex(), 1);
        QVERIFY(form->PanelMode.isVisibleTo(form));
        // The coma mode swaps the controls: PanelMode goes and EdLength is there to be set.
        form->ButComa.SetChecked(true);
        QVERIFY(!form->PanelMode.isVisibleTo(form));
        QVERIFY(form->EdLength.isVisibleTo(form));
        form->EdIter.SetValue(2);
        form->ButStart.Click();
        QVERIFY(form->ButOK.isEnabled());
        QVERIFY(!SamePixels(*document->Image, *before_));
        // After a run Compare shows, clear of the Preview box.
        QVERIFY(form->ButCompare.isVisibleTo(form));
        QVERIFY(!form->ButCompare.geometry().intersects(form->CBPreview.geometry()));
        form->ButOK.Click();
        // FormDecoma() is checked after the deferred deletes have been sent, as the closed form
        // may exist until then.
        FlushDeletes();
        QCOMPARE(FormDecoma(), nullptr);
        QCOMPARE(document->History().Count(), 1);
        // The first number is the iteration count, 2, as set above.
        QCOMPARE(document->History().GetItem(0)->Text, std::string("Richardson Lucy  2  1 70 40  30 50 25"));
        QVERIFY(DecomaLastValues().ComaMode);
    }

    void comaDialogCancelBeforeARunDropsTheLevel()
    {
        TAstroDocument* document = Open();
        OVMasterLiveFilter->Decoma(document);
        TFormDecoma* form = FormDecoma();
        QVERIFY(form != nullptr);
        // The dialog takes its undo level as it opens, before a run. Cancel has to give it back
        // even when nothing was computed, or an undo step without a change would remain.
        QCOMPARE(document->UndoLevelCount(), 1);
        form->ButCa.Click();
        FlushDeletes();
        QCOMPARE(FormDecoma(), nullptr);
        QCOMPARE(document->UndoLevelCount(), 0);
        QVERIFY(SamePixels(*document->Image, *before_));
    }
};

ORVETICA_GUI_TEST_MAIN(TestDeconvDialogs)
#include "tst_DeconvDialogs.moc"
