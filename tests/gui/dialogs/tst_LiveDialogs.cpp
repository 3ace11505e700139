/*
 * Opens the live filter dialogs through OVMasterLiveFilter on a test document, works their
 * controls as a user would, and checks the image, the history and the remembered values. A command
 * registers its dialog under a TLiveDialog kind, and FormOf finds it there. OK, Cancel or closing
 * the document removes that entry at once, but the form object stays until FlushDeletes runs, so
 * tests flush before they open the next dialog. Parameter and kernel dialogs that run modally are
 * answered by a hook set beforehand. Options, last values and the kernel store are shared by the
 * dialogs, and init and cleanup surround each test to separate them.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/LiveDialogGuiFixture.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/dialogs/fWait.h"
#include "base/Sentinels.h"
#include "base/options/TOVOptions.h"
#include "core/app/FakeFrame.h"
#include "dialogs/LiveDialogFactories.h"
#include "dialogs/LiveLastValues.h"
#include "dialogs/fConvDeconv.h"
#include "dialogs/fConvLive.h"
#include "dialogs/fDdp.h"
#include "dialogs/fDenoise.h"
#include "dialogs/fGauss.h"
#include "dialogs/fLHPass.h"
#include "dialogs/fLocalHisto.h"
#include "dialogs/fMultiDen.h"
#include "dialogs/fMultiLP.h"
#include "dialogs/fMultiScale.h"
#include "dialogs/fUMask.h"
#include "tools/TAsk1f.h"
#include "ui/NumEditLogic.h"
#include "vcl/ControlColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TForm.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;

// QObject has to stay the first base class, as moc requires. Init and Cleanup with capitals are
// separate from the lower-case slots that Qt Test calls around each test.
class TestLiveDialogs : public QObject, public test::TLiveDialogGuiFixture
{
    Q_OBJECT

    // The user drags the knob of Track by Dx pixels.
    static void DragKnob(TMXTrack& track, int32_t dx)
    {
        // The press must land on the knob itself, so its pixel is worked out from the bar's
        // current value.
        const QPoint knob(track.ValueToPixel(track.Value()), track.height() / 2);
        QTest::mousePress(&track, Qt::LeftButton, {}, knob);
        QTest::mouseMove(&track, knob + QPoint(dx, 0));
        // Released where the last move ended, so the release adds no further change of value.
        QTest::mouseRelease(&track, Qt::LeftButton, {}, knob + QPoint(dx, 0));
    }

private slots:
    void init()
    {
        // The convolution tests write to the kernel store, which outlives their dialogs. It is
        // reset before and after each test so that every one starts from the same kernel.
        ResetKernelStore();
        Init();
    }
    void cleanup()
    {
        Cleanup();
        ResetKernelStore();
    }

    // Each kind of guard: typing moves the track bar, dragging writes the
    // edit, and with Realtime down each change previews once.
    void typingAndDraggingKeepEditAndTrackInStep_data()
    {
        // The dialog kind travels as an int, which Qt Test can store without a meta-type
        // declaration, and is cast back in the test.
        QTest::addColumn<int>("kind");
        QTest::newRow("sender guard: Gauss sigma") << static_cast<int>(TLiveDialog::Gauss);
        QTest::newRow("focus guard: multiscale level") << static_cast<int>(TLiveDialog::MultiScaleHP);
        QTest::newRow("no guard: unsharp sigma") << static_cast<int>(TLiveDialog::UMask);
        QTest::newRow("sender guard: wavelet noise") << static_cast<int>(TLiveDialog::Wavelet);
    }
    void typingAndDraggingKeepEditAndTrackInStep()
    {
        QFETCH(int, kind);
        TAstroDocument* document = Open();
        // The fake zoom collects the images it is shown; the length of SeenImages serves as the
        // preview counter.
        test::TFakeZoom zoom("Zoom");
        const auto live = static_cast<TLiveDialog>(kind);
        if (live == TLiveDialog::Gauss) OVMasterLiveFilter->Gauss(document);
        if (live == TLiveDialog::MultiScaleHP) OVMasterLiveFilter->MultiscaleHighPass(document);
        if (live == TLiveDialog::UMask) OVMasterLiveFilter->UnsharpMask(document);
        if (live == TLiveDialog::Wavelet) OVMasterLiveFilter->Wavelet(document);
        auto* form = FormOf<TLiveFilterForm>(live);
        QVERIFY(form != nullptr);
        QVERIFY(Activate(*form));
        // Pressing Realtime presses Preview as well. From then on a change is previewed without
        // another click.
        form->ButRealtime.Click();
        QVERIFY(form->ButRealtime.Down());
        QVERIFY(form->ButPreview.Down());
        TNumEdit& edit = form->Edit(0);
        TMXTrack& track = form->Track(0);
        const TTrackScale& scale = form->Frame().Parameters()[0].Scale;

        // Counted after Realtime went down, so a preview caused by that click is not taken for one
        // caused by typing.
        size_t previews = zoom.SeenImages.size();
        edit.setFocus();
        // The old text is selected so that the first key replaces it. The edit then holds 1 and
        // after that 12, two changes and hence two previews.
        edit.selectAll();
        QTest::keyClicks(&edit, "12");
        QCOMPARE(edit.Value(), 12.0);
        QCOMPARE(track.Value(), scale.Position(12.0));
        QCOMPARE(zoom.SeenImages.size(), previews + 2);

        previews = zoom.SeenImages.size();
        // The drag is a single mouse move, so it may add one preview only. Writing the new value
        // into the edit must not cause a second one.
        DragKnob(track, 40);
        QVERIFY(track.hasFocus());
        const int32_t dragged = track.Value();
        QVERIFY(dragged > scale.Position(12.0));
        // The edit shows the bar's value in its significant digits.
        double shown = 0.0;
        // The bar's exact value is turned into text and read back, because the edit holds the
        // rounded number it displays and not the value of the scale.
        QVERIFY(ReadNumEditText(NumEditText(scale.Value(dragged), edit.Precision(), 0, false), shown));
        QCOMPARE(edit.Value(), shown);
        // Only without a guard does the edit set the bar again, to the
        // position of the value it shows.
        const bool guarded = form->Frame().Parameters()[0].Guard != TTrackGuard::None;
        QCOMPARE(track.Value(), guarded ? dragged : scale.Position(shown));
        QCOMPARE(zoom.SeenImages.size(), previews + 1);
        // Every change has been previewed by now, so none is left pending.
        QVERIFY(!form->Frame().Changed);
    }

    void gaussDialogLooksAsTheModelOfTheFrame()
    {
        TAstroDocument* document = Open();
        // The first argument is the top and the second the left: 120, 80 puts the form at x = 80,
        // y = 120.
        GlobalOptions.SetFormPos(120, 80);
        OVMasterLiveFilter->Gauss(document);
        auto* form = FormOf<TFormGauss>(TLiveDialog::Gauss);
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QString("Gauss"));
        QCOMPARE(form->size(), QSize(373, 152));
        // Equal minimum and maximum sizes make the window fixed.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(form->KeyPreview);
        QCOMPARE(form->pos(), QPoint(80, 120));
        QCOMPARE(form->EdSigma.Value(), 2.0);
        QCOMPARE(form->TbSigma.Value(), 110);
        QCOMPARE(form->TbTransp.Value(), 1000);
        // The step follows the value: 0.1 at a sigma of 2, 1.0 at 150.
        QCOMPARE(form->EdSigma.Increment, 0.1);
        form->EdSigma.SetValue(150.0);
        QCOMPARE(form->EdSigma.Increment, 1.0);
        form->EdSigma.SetValue(2.0);
        // isVisibleTo asks whether the button would show along with its form. Compare stays hidden
        // until there is a preview to compare with.
        QVERIFY(!form->ButCompare.isVisibleTo(form));
        form->ButPreview.Click();
        QVERIFY(form->ButCompare.isVisibleTo(form));
        // The help button looks for its page below ProgramFolder, so an empty page file is put
        // into a temporary folder. The folder string needs its closing slash. The recording
        // services note the address, which the test then reads.
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkpath("Help"));
        QFile page(program.filePath("Help/538.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        GlobalOptions.ProgramFolder = program.path().toStdString() + "/";
        form->ButHe.Click();
        QCOMPARE(Ui().OpenedUrls, std::vector<std::string>{program.filePath("Help/538.html").toStdString()});

        // The next dialog, of another size, opens where this one closed.
        form->move(300, 200);
        // OK ends the dialog and records its position. The old form is flushed before the next
        // command, so the new dialog starts from the stored position with no leftover form around.
        form->ButOK.Click();
        QCOMPARE(LiveDialog(TLiveDialog::Gauss), nullptr);
        FlushDeletes();
        OVMasterLiveFilter->UnsharpMask(document);
        auto* next = FormOf<TFormUMask>(TLiveDialog::UMask);
        QVERIFY(next != nullptr);
        QCOMPARE(next->pos(), QPoint(300, 200));
    }

    void escapeCancelsAndRestores()
    {
        TAstroDocument* document = Open();
        // One sample of the image stands for the whole: it has to differ after the preview and
        // return to this value on cancelling.
        const float before = document->Image->Main->Data[41];
        OVMasterLiveFilter->Gauss(document);
        auto* form = FormOf<TFormGauss>(TLiveDialog::Gauss);
        QVERIFY(form != nullptr);
        QVERIFY(Activate(*form));
        form->EdSigma.SetValue(5.0);
        form->ButPreview.Click();
        QVERIFY(document->Image->Main->Data[41] != before);
        form->EdSigma.setFocus();
        // The key goes to the focused edit, yet it closes the dialog, so the form has to see keys
        // before its controls do.
        QTest::keyClick(&form->EdSigma, Qt::Key_Escape);
        QCOMPARE(LiveDialog(TLiveDialog::Gauss), nullptr);
        QCOMPARE(document->Image->Main->Data[41], before);
        // A cancelled preview leaves no undo level, and the remembered sigma stays at 2.0 instead
        // of taking the 5.0 that was tried.
        QCOMPARE(document->UndoLevelCount(), 0);
        QCOMPARE(LiveLastValues().Gauss.Sigma, 2.0);
    }

    void closingTheDocumentClosesItsDialog()
    {
        TAstroDocument* document = Open();
        const float before = document->Image->Main->Data[41];
        OVMasterLiveFilter->UnsharpMask(document);
        // A QPointer turns null when its object is destroyed, which lets the test tell a hidden
        // form from a deleted one.
        QPointer<TFormUMask> form = FormOf<TFormUMask>(TLiveDialog::UMask);
        QVERIFY(form);
        form->EdCoeff.SetValue(8.0);
        form->ButPreview.Click();
        QVERIFY(document->Image->Main->Data[41] != before);
        document->Close();
        QCOMPARE(LiveDialog(TLiveDialog::UMask), nullptr);
        // Closing the document hides the form and frees its slot immediately; the object itself
        // goes only with the deferred deletes.
        QVERIFY(!form->isVisible());
        FlushDeletes();
        QVERIFY(!form);
    }

    void lowPassModesShowTheirOwnTextsAndValues()
    {
        TAstroDocument* document = Open();
        // Entry 1 holds the high pass values, matching the true passed to LowPass. The low pass
        // opened later must show its own 20.0 and an unchecked box, untouched by these settings.
        LiveLastValues().LowPass[1].Strength = 44.0;
        LiveLastValues().LowPass[1].AdaptiveOn = true;
        OVMasterLiveFilter->LowPass(document, true);
        auto* form = FormOf<TFormLowPass>(TLiveDialog::LowPass);
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QString("High pass"));
        QCOMPARE(form->LabStre.text(), QString("Frequency"));
        QCOMPARE(form->HelpContext, 542);
        QCOMPARE(form->EdStre.Value(), 44.0);
        QCOMPARE(form->TBStre.Value(), 44);
        QVERIFY(form->CBAdaptive.Checked());
        QCOMPARE(vcl::ControlColor(form->EdAdaptive), vcl::clWindow);
        QCOMPARE(form->TbAdaptive.BarColor(), vcl::clWindow);

        // The box recolours edit and bar and counts as a change.
        form->ButPreview.Click();
        QVERIFY(!form->Frame().Changed);
        form->CBAdaptive.SetChecked(false);
        QCOMPARE(vcl::ControlColor(form->EdAdaptive), vcl::clBtnFace);
        QCOMPARE(form->TbAdaptive.BarColor(), vcl::clBtnFace);
        QVERIFY(form->Frame().Changed);
        form->ButOK.Click();
        QCOMPARE(document->History().GetItem(document->History().Count() - 1)->FilterKind, uint8_t{24});
        // Both modes use the same form class and the same slot. The first form is deleted here and
        // the pointer fetched anew, as the old one no longer points to anything.
        FlushDeletes();

        OVMasterLiveFilter->LowPass(document, false);
        form = FormOf<TFormLowPass>(TLiveDialog::LowPass);
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QString("Low pass"));
        QCOMPARE(form->LabStre.text(), QString("1 / Frequency"));
        QCOMPARE(form->EdStre.Value(), 20.0);
        QVERIFY(!form->CBAdaptive.Checked());
        QCOMPARE(vcl::ControlColor(form->EdAdaptive), vcl::clBtnFace);
    }

    void multiscaleLevelsSwitchedOffLookDisabledAndCountZero()
    {
        TAstroDocument* document = Open();
        OVMasterLiveFilter->MultiscaleLowPass(document);
        auto* form = FormOf<TFormMultiLowpass>(TLiveDialog::MultiLowpass);
        QVERIFY(form != nullptr);
        QCOMPARE(form->LabFreq.text(), QString("Frequency (High, Mid, Low)"));
        QCOMPARE(form->EdOpacity.Value(), 90.0);
        QVERIFY(form->CBH1.Checked() && form->CBH2.Checked() && form->CBH3.Checked());
        // A value other than zero goes into the second level first, so that the 0.0 in the history
        // proves that the switched-off level is left out, not that it was empty.
        form->EdCoeff2.SetValue(25.0);
        QVERIFY(Activate(*form));
        form->CBH2.setFocus();
        // Space toggles a focused check box, which takes the same route as a user's change and not
        // that of a call from code.
        QTest::keyClick(&form->CBH2, Qt::Key_Space);
        QVERIFY(!form->CBH2.Checked());
        QCOMPARE(form->TbC2.BarColor(), vcl::clBtnFace);
        QCOMPARE(vcl::ControlColor(form->EdCoeff2), vcl::clBtnFace);
        QVERIFY(form->Frame().Changed);
        form->ButOK.Click();
        // The newest history item sits at Count() - 1. Params[1] belongs to the second level,
        // Params[3] to the opacity.
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.FilterKind, uint8_t{79});
        QCOMPARE(item.Params[1], 0.0);
        QCOMPARE(item.Params[3], 90.0);
    }

    void ddpDialogShowsTheOptionsAndStoresThemOnOk()
    {
        TAstroDocument* document = Open();
        // Set before the command, because the dialog takes its starting values from the options
        // when it opens.
        GlobalOptions.Filters.DDPSigmaHP = 12.0;
        OVMasterLiveFilter->DDP(document);
        auto* form = FormOf<TFormDdp>(TLiveDialog::Ddp);
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QString("DDP"));
        QCOMPARE(form->EdBkg.Value(), 20.0);
        QCOMPARE(form->TbSat.Value(), 30);
        QCOMPARE(form->EdGamma.Value(), 80.0);
        QCOMPARE(form->EdSigma.Value(), 12.0);
        QCOMPARE(form->EdSigma.Increment, 1.0);
        QCOMPARE(form->LabColorStretch.text(), QString("Saturation (ASinH)"));
        // High pass off: its parameters are shown disabled; a mono image has
        // no white balance or saturation.
        QVERIFY(!form->CBHighPass.Checked());
        QVERIFY(!form->EdSigma.isEnabled() && !form->TbStre.isEnabled());
        QVERIFY(!form->EdWhiteBalance.isEnabled() && !form->TBColorStretch.isEnabled());
        QVERIFY(form->ButPreview.isVisibleTo(form));

        // An edit may hold a value the bar cannot show: 30 puts the bar at 30, while -150 leaves
        // it at 0.
        form->EdSat.SetValue(-150.0);
        QCOMPARE(form->TbSat.Value(), 0);
        form->CBHighPass.SetChecked(true);
        QVERIFY(form->EdSigma.isEnabled() && form->LabStre.isEnabled());
        form->EdSigma.SetValue(4.0);
        // The step shrinks with sigma, from 1.0 at 12 to 0.2 at 4.
        QCOMPARE(form->EdSigma.Increment, 0.2);
        form->EdGamma.SetValue(50.0);
        // Remembered to show that the button leaves the bar alone as well as the edit, so the two
        // stay in step.
        const int32_t sigmaTrack = form->TbSigma.Value();
        // "Default values" leaves sigma and strength alone.
        form->ButRestore.Click();
        QVERIFY(!form->CBHighPass.Checked());
        QCOMPARE(form->EdSat.Value(), 30.0);
        QCOMPARE(form->EdGamma.Value(), 80.0);
        QCOMPARE(form->EdSigma.Value(), 4.0);
        QCOMPARE(form->TbSigma.Value(), sigmaTrack);
        // Moved off the default of 80 again, so that the 70 found later in the history and in the
        // options comes from this dialog.
        form->EdGamma.SetValue(70.0);

        form->ButPreview.Click();
        // The preview also sets the range in which the document is displayed.
        QCOMPARE(document->DisplayLow(), 1000.0F);
        QCOMPARE(document->DisplayHigh(), 64000.0F);
        form->ButOK.Click();
        QCOMPARE(LiveDialog(TLiveDialog::Ddp), nullptr);
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.FilterKind, uint8_t{52});
        QCOMPARE(item.Params[0], 70.0);
        QCOMPARE(item.Params[5], 0.0);
        QCOMPARE(GlobalOptions.Filters.DDPGamma, 70.0);
        // OK stores sigma even though high pass is off, so the value is there when the box is
        // checked another time.
        QCOMPARE(GlobalOptions.Filters.DDPSigmaHP, 4.0);
        QVERIFY(!GlobalOptions.Filters.DDPHighPass);
    }

    void ddpParametersAreAskedModallyWithoutADocument()
    {
        bool pressOk = true;
        int32_t shown = 0;
        // One hook serves both rounds and captures by reference, so changing pressOk between the
        // calls changes which button it presses, and shown counts the rounds.
        vcl::SetModalHook([&](vcl::TForm& shownForm) {
            ++shown;
            auto* form = dynamic_cast<TFormDdp*>(&shownForm);
            QVERIFY(form != nullptr);
            // The modal dialog takes the same slot as the live one, which is why the two cannot be
            // open together. The cast gives both sides of the comparison one type.
            QCOMPARE(LiveDialog(TLiveDialog::Ddp), static_cast<ILiveDialog*>(form));
            QVERIFY(!form->ButPreview.isVisibleTo(form));
            QVERIFY(!form->ButRealtime.isVisibleTo(form));
            // Without a document there is no mono image to rule out white balance, so it can be
            // edited.
            QVERIFY(form->EdWhiteBalance.isEnabled());
            form->EdGamma.SetValue(55.0);
            if (pressOk)
                form->ButOK.Click();
            else
                form->ButCa.Click();
        });
        pressOk = false;
        QVERIFY(!AskDdpParameters());
        // Cancel must leave the option at 80, although 55 had been entered.
        QCOMPARE(GlobalOptions.Filters.DDPGamma, 80.0);
        FlushDeletes();
        pressOk = true;
        QVERIFY(AskDdpParameters());
        QCOMPARE(shown, 2);
        QCOMPARE(GlobalOptions.Filters.DDPGamma, 55.0);
        QCOMPARE(LiveDialog(TLiveDialog::Ddp), nullptr);
        FlushDeletes();

        // Refused unseen while the live dialog is open.
        OVMasterLiveFilter->DDP(Open());
        // The slot is taken, so the call returns false without showing a form; the counter stays
        // at 2 because the hook never ran.
        QVERIFY(!AskDdpParameters());
        QCOMPARE(shown, 2);
    }

    void denoiseKernelListCountsAsAChange()
    {
        TAstroDocument* document = Open();
        // Started on the third entry so that picking the first is a real change.
        LiveLastValues().Denoise.KernelIndex = 2;
        OVMasterLiveFilter->Denoise(document);
        auto* form = FormOf<TFormDenoise>(TLiveDialog::Denoise);
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QString("Denoise"));
        QCOMPARE(form->EdSigma.Value(), 0.7);
        QCOMPARE(form->TbSigma.Value(), 265);
        QCOMPARE(form->CBKernel.count(), 3);
        QCOMPARE(form->CBKernel.ItemIndex(), 2);
        form->ButPreview.Click();
        QVERIFY(!form->Frame().Changed);
        QVERIFY(form->isEnabled());
        // The user picks "1 X".
        form->CBKernel.SetItemIndex(0);
        QVERIFY(!form->Frame().Changed);
        // A QComboBox emits activated for a user's choice and not when the index is set from code.
        // The test therefore sends the signal itself, and Changed follows the signal and not the
        // index.
        Q_EMIT form->CBKernel.activated(0);
        QVERIFY(form->Frame().Changed);
        form->ButOK.Click();
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.FilterKind, uint8_t{53});
        // The history holds 1.0 for the first entry while the last values keep its list index, 0.
        QCOMPARE(item.Params[2], 1.0);
        QCOMPARE(LiveLastValues().Denoise.KernelIndex, 0);
    }

    void localHistogramWithoutApproximationHasNoRealtime()
    {
        TAstroDocument* document = Open();
        OVMasterLiveFilter->LocalHistogram(document);
        auto* form = FormOf<TFormLocalHisto>(TLiveDialog::LocalHisto);
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QString("Local histogram equalization"));
        QCOMPARE(form->EdRadius.Value(), 20.0);
        QVERIFY(form->CBApprox.Checked());
        form->ButRealtime.Click();
        QVERIFY(form->ButRealtime.Down());
        // Taking away the approximation both releases Realtime and disables it. Bringing it back
        // enables the button but does not press it; the user has to choose Realtime anew.
        form->CBApprox.SetChecked(false);
        QVERIFY(!form->ButRealtime.Down());
        QVERIFY(!form->ButRealtime.isEnabled());
        form->CBApprox.SetChecked(true);
        QVERIFY(form->ButRealtime.isEnabled());
        QVERIFY(!form->ButRealtime.Down());
        form->ButOK.Click();
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.FilterKind, uint8_t{107});
        QCOMPARE(item.Params[3], 1.0);
    }

    void multiscaleDenoiseShowsSigmaLevels()
    {
        TAstroDocument* document = Open();
        OVMasterLiveFilter->MultiscaleDenoise(document);
        auto* form = FormOf<TFormMultiDenoise>(TLiveDialog::MultiDenoise);
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QString("Multiscale denoise"));
        QCOMPARE(form->LabFreq.text(), QString("Sigma (High, Mid, Low)"));
        QCOMPARE(form->EdOpacity.Value(), 80.0);
        QVERIFY(form->CBH1.Checked() && form->CBH2.Checked() && form->CBH3.Checked());
        form->EdSigma1.SetValue(2.5);
        QCOMPARE(form->TbS1.Value(), 500);
        // Entering a value does not switch a level on again: the edit of level 3 gets 3.0 after
        // its box was cleared, and the history still records 0.0 for it.
        form->CBH3.SetChecked(false);
        form->EdSigma3.SetValue(3.0);
        QCOMPARE(form->Frame().HelpTopic(form->HelpContext), 539);
        form->ButOK.Click();
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.FilterKind, uint8_t{80});
        QCOMPARE(item.Params[0], 2.5);
        QCOMPARE(item.Params[2], 0.0);
        QCOMPARE(item.Params[3], 80.0);
    }

    // While it shows, the wait window is the only window that takes input.
    void waitWindowIsApplicationModal()
    {
        // The unique_ptr keeps the window alive after Close, so the test can check that no modal
        // widget is left before the object is deleted.
        std::unique_ptr<TFormWait> wait(vcl::CreateForm<TFormWait>());
        QCOMPARE(wait->windowModality(), Qt::ApplicationModal);
        wait->Show();
        QCOMPARE(QApplication::activeModalWidget(), wait.get());
        wait->Close();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // The grid writes its numbers in Calibri where the system has it (or
    // its stand-in), at 8 points or more; elsewhere it keeps its own font.
    void kernelGridTakesCalibriWhenInstalled_data()
    {
        QTest::addColumn<bool>("hasCalibri");
        QTest::newRow("Calibri installed") << true;
        QTest::newRow("no Calibri") << false;
    }
    void kernelGridTakesCalibriWhenInstalled()
    {
        QFETCH(bool, hasCalibri);
        // The flag decides, not the fonts of the machine, and it is set before the dialog opens so
        // that the grid finds it when it picks its font.
        GlobalOptions.HasCalibri = hasCalibri;
        OVMasterLiveFilter->Convolution(Open());
        TFormConv* form = FormConv();
        QVERIFY(form != nullptr);
        const QFont font = form->Tools.ValGrid.font();
        // family() gives the name that was asked for, not the font the system put in its place, so
        // both rows work with or without the real font.
        QCOMPARE(font.family() == QStringLiteral("Calibri"), hasCalibri);
        if (hasCalibri) QVERIFY(font.pointSizeF() >= 8.0);
    }

    // The convolution dialog and the deconvolution kernel dialog as the
    // user works them: the grid's keys, the kernel tools, OK and Cancel.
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
        // The starting kernel is 1 in the centre of the 15 x 15 grid and 0 in the corner checked
        // here. Cells are addressed as column, then row, counted from 0.
        QCOMPARE(grid.Cell(7, 7), QString("1"));
        QCOMPARE(grid.Cell(0, 0), QString("0"));
        // Integer division: 544 / 15 gives 36 pixels a column and leaves 4 over.
        QCOMPARE(grid.DefaultColWidth(), (558 - 14) / 15);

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
        QCOMPARE(Ui().Beeps, 1);
        QVERIFY(!form->Engine.Changed);
        QTest::keyClick(&grid, Qt::Key_2, Qt::NoModifier);
        // The digit opens a line edit inside the grid and becomes its first text, replacing the 0.
        // Later keys have to be sent to this editor, not to the grid.
        auto* editor = grid.findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->text(), QString("2"));
        QTest::keyClick(editor, Qt::Key_Return, Qt::NoModifier);
        // The editor commits from the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(grid.Cell(8, 7), QString("2"));
        // The visible grid and the engine keep separate copies of the text, so both are checked
        // after the commit.
        QCOMPARE(form->Engine.Grid.Cell(8, 7), std::string("2"));
        QVERIFY(form->Engine.Changed);

        // Ctrl+C and Ctrl+V of the current cell.
        grid.setFocus();
        grid.SetCurrent(8, 7);
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Ui().Clipboard, std::string("2"));
        grid.SetCurrent(6, 7);
        // This is not a number, so pasting has to leave the cell at 0; the 0.5 after it is
        // accepted.
        Ui().Clipboard = "x1";
        QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(grid.Cell(6, 7), QString("0"));
        Ui().Clipboard = "0.5";
        QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(grid.Cell(6, 7), QString("0.5"));

        // Rotate turns the texts; Gauss asks for sigma.
        form->Tools.ButRevert.Click();
        QCOMPARE(grid.Cell(6, 7), QString("2"));
        QCOMPARE(grid.Cell(8, 7), QString("0.5"));
        std::unique_ptr<TAsk1f> ask(vcl::CreateForm<TAsk1f>(nullptr));
        vcl::SetModalHook([&](vcl::TForm& shown) {
            // The sigma question is recognised by its address, so the hook leaves other forms
            // alone.
            if (&shown != ask.get()) return;
            QCOMPARE(ask->windowTitle().trimmed(), QString("Sigma ?"));
            ask->Ed1.SetValue(1.0);
            ask->ButOK.Click();
        });
        form->Tools.ButGaussClick();
        vcl::SetModalHook(nullptr);
        QCOMPARE(grid.Cell(7, 7), QString("100"));
        // The centre is scaled to 100. One cell away with sigma 1 the value is 100 * exp(-1/2) =
        // 60.65, written as 60.7.
        QCOMPARE(grid.Cell(8, 7), QString("60.7"));

        // The count before OK is also the index of the item that OK appends.
        const int32_t history = document->History().Count();
        form->ButOK.Click();
        QCOMPARE(LiveDialog(TLiveDialog::Conv), nullptr);
        QCOMPARE(document->History().Count(), history + 1);
        const THistoryItem* item = document->History().GetItem(history);
        QCOMPARE(int{item->Kind}, 11);
        QCOMPARE(item->Text, std::string(kVoidText));
        // The kernel is stored row by row: 7 * 15 + 8 = 113 is column 8 of row 7. It holds the
        // 60.7 shown in the grid, not the exact Gauss value.
        QCOMPARE(KernelStore().CurrentKernel[113], 60.7f);
        QVERIFY(KernelStore().ComaKernelReady);
    }

    void deconvolutionKernelDialogOkAndCancel()
    {
        TAstroDocument* document = Open();
        // The statics keep the last position across forms. They are set to -1 here so that a
        // position left by an earlier dialog plays no part.
        TFormConvDeconv::LastTop = -1;
        TFormConvDeconv::LastLeft = -1;
        QPoint shownAt;
        vcl::TModalResult result = vcl::mrNone;
        // Runs one round of the dialog: edits a cell, moves the form if moveTo is above 0, and
        // ends with OK or Cancel. The hook captures locals by reference, so it is removed before
        // they go out of scope.
        const auto run = [&](bool ok, int32_t moveTo) {
            TFormConvDeconv* form = vcl::CreateForm<TFormConvDeconv>(nullptr);
            vcl::SetModalHook([&](vcl::TForm& shown) {
                if (&shown != form) return;
                QCOMPARE(FormConvDeconv(), form);
                shownAt = form->pos();
                form->Tools.ButRevertClick();
                // The grid is put back to its starting kernel first, so the 3 is the only change
                // that either button has to deal with.
                form->Tools.ButResetClick();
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
        run(false, 150);
        QCOMPARE(result, vcl::mrCancel);
        // Cancel keeps the store as it was, with 1 in the centre, index 7 * 15 + 7 = 112, and 0
        // beside it. The position is remembered all the same.
        QCOMPARE(KernelStore().CurrentKernel[7 * 15 + 8], 0.0f);
        QCOMPARE(KernelStore().CurrentKernel[112], 1.0f);
        QCOMPARE(TFormConvDeconv::LastTop, 150);
        QCOMPARE(FormConvDeconv(), nullptr);
        // Opens where it was closed; OK stores the grid as the kernel.
        run(true, 0);
        QCOMPARE(result, vcl::mrOk);
        QCOMPARE(shownAt, QPoint(150, 150));
        QCOMPARE(KernelStore().CurrentKernel[7 * 15 + 8], 3.0f);
        // The turned kernel is the same one read backwards. 224 is the last of 225 indices, so 113
        // maps to 111, the cell on the other side of the centre.
        QCOMPARE(KernelStore().TurnedKernel[224 - (7 * 15 + 8)], 3.0f);
        // OK here only stores a kernel; the document is not filtered, so its history stays empty.
        QCOMPARE(document->History().Count(), 0);
    }
};

ORVETICA_GUI_TEST_MAIN(TestLiveDialogs)
#include "tst_LiveDialogs.moc"
