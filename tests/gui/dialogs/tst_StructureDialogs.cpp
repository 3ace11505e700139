/*
 * Drives the remove-gradient, adaptive gradient, edge detection, gradient and isophote dialogs
 * through their live filter commands and checks controls, pixels, history and remembered settings.
 * With a document, a test opens an image, runs the command, fetches the resulting form with FormOf
 * and works its controls; without one, the work is done in a modal hook while the asking function
 * waits. Timers run on a manual clock, so time passes for them when a test advances it.
 * LiveLastValues outlives a dialog, which lets a test read after closing what the form left
 * behind, and FlushDeletes completes the delayed deletion of closed forms.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/LiveDialogGuiFixture.h"

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/ImageProgressHook.h"
#include "base/stars/TStarList.h"
#include "dialogs/LiveLastValues.h"
#include "dialogs/fEdgeDetection.h"
#include "dialogs/fGradient.h"
#include "dialogs/fIsoph.h"
#include "dialogs/fRemGradAdapt.h"
#include "dialogs/fRemGradient.h"
#include "platform/Clock.h"
#include "vcl/TForm.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <memory>

using namespace ov;

// QObject has to stay the first base class, because moc requires it when a class inherits from
// several.
class TestStructureDialogs : public QObject, public test::TLiveDialogGuiFixture
{
    Q_OBJECT

    platform::TManualClock clock_{1000};

    // A document of the fixture with its value range (0 .. 999).
    TAstroDocument* Open(int32_t w = 30, int32_t h = 20)
    {
        // The call is qualified because this Open hides the one of the fixture; without the
        // qualifier it would call itself without end.
        TAstroDocument* document = TLiveDialogGuiFixture::Open(w, h);
        document->Image->UpdateMinMax();
        return document;
    }

private slots:
    void init()
    {
        Init();
        // From here on a timer fires through vcl::AdvanceTimers, so a wait of 1000 ms costs the
        // test no real time.
        vcl::SetManualTimers(&clock_);
    }
    void cleanup()
    {
        vcl::SetManualTimers(nullptr);
        // A failing QVERIFY leaves its test at once, so the hook is taken down here and not in the
        // test. Its lambda refers to locals of adaptiveButtonsRestWhileComputing, which are gone
        // by the time cleanup runs.
        ClearImageProgressHook();
        Cleanup();
    }

    // Points placed in the image window are previewed by the timer while
    // Realtime is down, never while it is up.
    void removeGradientFollowsPointsWhileRealtimeIsDown()
    {
        TAstroDocument* document = Open();
        OVMasterLiveFilter->RemoveGradient(document);
        auto* form = FormOf<TFormRemoveGradient>(TLiveDialog::RemoveGradient);
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QString("Remove gradient"));
        QCOMPARE(form->EdSmooth.Value(), 0.4);
        QCOMPARE(form->EdPoints.GetIntValue(), 9);
        // 9 x 20 / 30 = 6 rows.
        QCOMPARE(form->LabYPoints.Text(), QString("x 6"));
        // There are no points yet, so there is nothing to confirm.
        QVERIFY(!form->ButOK.isEnabled());
        QVERIFY(!form->TimerPoints.Enabled());

        document->SelectPoint(3, 3);
        document->SelectPoint(20, 15);
        // Two points are waiting, but the points timer is off, so even a full second brings no
        // preview.
        vcl::AdvanceTimers(1000);
        QVERIFY(!form->Frame().Previewed);

        form->ButRealtime.Click();
        // Pressing Realtime starts the timer and also previews the two points already placed at
        // once, before the clock moves.
        QVERIFY(form->TimerPoints.Enabled());
        QVERIFY(form->Frame().Previewed);
        const float first = document->Image->Main->Data[0];
        document->SelectPoint(28, 2);
        vcl::AdvanceTimers(200);
        // The timer run lowers PointsChanged, which shows that the third point was picked up.
        QVERIFY(!document->PointsChanged);
        QVERIFY(document->Image->Main->Data[0] != first || document->Image->Main->Data[29] != first);

        form->ButRealtime.Click();
        QVERIFY(!form->TimerPoints.Enabled());
        // Previewed is lowered by hand, since it is still up from the Realtime phase; only then
        // can the check below tell whether the timer made another preview.
        form->Frame().Previewed = false;
        document->SelectPoint(10, 10);
        vcl::AdvanceTimers(1000);
        QVERIFY(!form->Frame().Previewed);
        // With the timer stopped nothing takes the fourth point up, so its flag stays set.
        QVERIFY(document->PointsChanged);

        form->ButPointsClick();
        // The grid is 9 columns by 6 rows, which gives 54. The four points placed by hand are
        // replaced and not added, or the count would be 58.
        QCOMPARE(document->Points.Count(), 54);
        QVERIFY(form->ButOK.isEnabled());
        form->RBDivide.SetChecked(true);
        form->ButOK.Click();
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.Kind, uint8_t{16});
        // The text begins with the number of points, followed by the smoothing of 0.4, and ends
        // with the chosen operation.
        QCOMPARE(QString::fromStdString(item.Text), QString("54 Points  0.4 100 Divide"));
    }

    void hiddenPointsReappearWhenTheDialogCloses()
    {
        TAstroDocument* document = Open();
        OVMasterLiveFilter->RemoveGradient(document);
        auto* form = FormOf<TFormRemoveGradient>(TLiveDialog::RemoveGradient);
        QVERIFY(form != nullptr);
        // The hidden state is asked of a free function and not of the form, so it could outlast
        // the dialog. That is why closing has to put it back.
        QVERIFY(!IsGradientPointsHidden());
        form->CBPointsVisible.SetChecked(false);
        QVERIFY(IsGradientPointsHidden());
        form->EdPoints.SetValue(12);
        form->ButCa.Click();
        QVERIFY(!IsGradientPointsHidden());
        // The points per row are remembered even though the dialog was left with Cancel.
        QCOMPARE(LiveLastValues().RemGradient.PointsPerRow, 12);
    }

    // While the adaptive operation runs, OK, Cancel and Esc do nothing; the
    // close box closes once it has returned.
    void adaptiveButtonsRestWhileComputing()
    {
        TAstroDocument* document = Open();
        const float before = document->Image->Main->Data[41];
        OVMasterLiveFilter->RemoveGradientAdaptive(document);
        // The form deletes itself after closing, so a QPointer holds it; it turns null on
        // deletion, which the last check of this test relies on.
        QPointer<TFormRemGradAdapt> form = FormOf<TFormRemGradAdapt>(TLiveDialog::RemGradAdapt);
        QVERIFY(form);
        QVERIFY(!form->ButRealtime.isVisibleTo(form));
        QVERIFY(Activate(*form));
        bool pressed = false;
        bool openAfterButtons = false;
        bool openAfterCloseBox = false;
        // The question after each plane (a plane count of -1) comes on the
        // GUI thread, where the user acts; rows report from the workers.
        SetImageProgressHook([&](int32_t, int32_t, int32_t, int32_t planes) {
            // The pressed flag lets the user act once, on the first question between planes.
            // Returning true lets the operation go on, so the dialog has to cope with the clicks
            // by itself and is not helped by an abort.
            if (pressed || planes != -1) return true;
            pressed = true;
            form->ButOK.Click();
            form->ButCa.Click();
            QTest::keyClick(form.data(), Qt::Key_Escape);
            // OK, Cancel and Esc have all been tried by now; had one of them worked, the form
            // would no longer be visible.
            openAfterButtons = form->isVisible();
            form->close();
            // The close request is noted but not carried out yet: the form stays visible as long
            // as the computation is on the stack below this hook.
            openAfterCloseBox = form->isVisible();
            return true;
        });
        // Click returns after the whole operation has run, hook included, so the flags can be read
        // directly below.
        form->ButPreview.Click();
        QVERIFY(pressed);
        QVERIFY(openAfterButtons);
        QVERIFY(openAfterCloseBox);
        QCOMPARE(LiveDialog(TLiveDialog::RemGradAdapt), nullptr);
        // Leaving through the close box counts as a cancel: the pixel has its old value, and
        // neither an undo level nor a history entry remains.
        QCOMPARE(document->Image->Main->Data[41], before);
        QCOMPARE(document->UndoLevelCount(), 0);
        QCOMPARE(document->History().Count(), 0);
        FlushDeletes();
        QVERIFY(!form);
    }

    void edgeOperatorClickPreviewsUnderRealtime()
    {
        TAstroDocument* document = Open();
        OVMasterLiveFilter->EdgeDetection(document);
        auto* form = FormOf<TFormEdgeDetection>(TLiveDialog::EdgeDetection);
        QVERIFY(form != nullptr);
        QVERIFY(Activate(*form));
        QCOMPARE(form->EdWidth.Text(), QString("1.0"));
        QVERIFY(form->RBSobel.Checked());
        form->ButRealtime.Click();
        QVERIFY(form->Frame().Previewed);
        form->RBKirsch.setFocus();
        // Space on a focused radio button checks it the way a user would, so the click handling of
        // the form runs too.
        QTest::keyClick(&form->RBKirsch, Qt::Key_Space);
        QVERIFY(form->RBKirsch.Checked());
        // Changed being down means that the preview has already caught up with Kirsch; without
        // Realtime the new operator would still be waiting for one.
        QVERIFY(!form->Frame().Changed);
        form->ButOK.Click();
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.FilterKind, uint8_t{37});
    }

    void gradientShiftFollowsBothWaysAndLaplacianGates()
    {
        TAstroDocument* document = Open();
        OVMasterLiveFilter->Gradient(document);
        auto* form = FormOf<TFormGradient>(TLiveDialog::Gradient);
        QVERIFY(form != nullptr);
        QVERIFY(Activate(*form));
        QVERIFY(!form->ButCompare.isVisibleTo(form));
        QCOMPARE(form->EdX.Value(), 1.41);
        QCOMPARE(form->EdY.Value(), 1.41);
        form->EdX.setFocus();
        form->EdX.SetValue(3.0);
        form->EdY.setFocus();
        form->EdY.SetValue(4.0);
        // The shift (3, 4) has the length 5 and the angle atan(4 / 3) = 53.13 degrees, shown as
        // 53.1. The angle bar counts tenths of a degree, hence 531.
        QCOMPARE(form->EdR.Value(), 5.0);
        QCOMPARE(form->EdA.Value(), 53.1);
        QCOMPARE(form->TbA.Value(), 531);
        form->ButPreview.Click();
        QVERIFY(!form->Frame().Changed);

        form->CBLaplacian.setFocus();
        QTest::keyClick(&form->CBLaplacian, Qt::Key_Space);
        QVERIFY(form->CBLaplacian.Checked());
        QVERIFY(!form->EdR.isEnabled());
        // Switching the operator makes the last preview stale, and the radius is locked because
        // the Laplacian takes no shift.
        QVERIFY(form->Frame().Changed);
        form->ButPreview.Click();
        // With the Laplacian on, a new angle does not make the preview stale, while a new sigma
        // below does. The angle is still kept for later.
        form->EdA.SetValue(90.0);
        QVERIFY(!form->Frame().Changed);
        form->EdSigma.SetValue(1.0);
        QVERIFY(form->Frame().Changed);
        form->ButOK.Click();
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.FilterKind, uint8_t{48});
        QCOMPARE(item.Params[3], 1.0);
        QCOMPARE(LiveLastValues().Gradient.Laplacian, true);
        // The closed form is really deleted here, before the command makes its successor.
        FlushDeletes();

        // The next dialog opens with the Laplacian on and the shift shown
        // in full.
        OVMasterLiveFilter->Gradient(document);
        form = FormOf<TFormGradient>(TLiveDialog::Gradient);
        QVERIFY(form != nullptr);
        QVERIFY(form->CBLaplacian.Checked());
        QVERIFY(!form->EdR.isEnabled());
        // The bar does not hold the radius itself, so the expected position is worked out with the
        // engine's own scale for 5.0.
        QCOMPARE(form->TbR.Value(),
                 TGradientEngine::kParameters[TGradientEngine::kRadius].Scale.Position(5.0));
        // The angle typed while the Laplacian was on counts for the next time.
        QCOMPARE(form->TbA.Value(), 900);
        // The radius 5 at 90 degrees gives x = 5 cos 90 = 0 and y = 5 sin 90 = 5, so the shift is
        // rebuilt from the remembered radius and angle.
        QCOMPARE(form->EdX.Value(), 0.0);
        QCOMPARE(form->EdY.Value(), 5.0);
    }

    void isophotesOffsetCalculateAndBandMode()
    {
        TAstroDocument* document = Open();
        OVMasterLiveFilter->Isophotes(document);
        auto* form = FormOf<TFormIsoph>(TLiveDialog::Isoph);
        QVERIFY(form != nullptr);
        QVERIFY(Activate(*form));
        QVERIFY(!form->ButCompare.isVisibleTo(form));
        QCOMPARE(form->EdMax.Value(), 65535.0);
        form->EdStep.SetValue(200.0);
        form->EdMin.SetValue(600.0);
        // The offset bar moves the minimum by percents of the step.
        form->TbOffset.setFocus();
        form->TbOffset.SetValue(50);
        form->TbOffsetChange();
        // 50 percent of the step of 200 is 100, and 600 + 100 = 700.
        QCOMPARE(form->EdMin.Value(), 700.0);
        // A typed minimum puts it back to 0.
        form->EdMin.setFocus();
        form->EdMin.SetValue(650.0);
        QCOMPARE(form->TbOffset.Value(), 0);
        // The typed 650 also becomes the base minimum of the engine, so the old base of 600 is
        // forgotten.
        QCOMPARE(form->Engine.BaseMin, 650.0);

        form->ButCalcuClick();
        // Calculating only fills in the edits; the image is left alone until a preview is asked
        // for.
        QVERIFY(!form->Frame().Previewed);
        const TIsophEngine::TLevels levels = form->Engine.CalculatedLevels();
        QCOMPARE(form->EdMin.Value(), levels.Min);
        QCOMPARE(form->EdStep.Value(), levels.Step);

        // The height is kept so that leaving the band mode can be checked to restore it exactly.
        const int32_t normal = form->height();
        form->ButAreaClick();
        QVERIFY(form->ButArea.Down());
        QVERIFY(form->GroupResult.isVisibleTo(form));
        QVERIFY(form->height() > normal);
        QCOMPARE(form->LabPixels.Text(), QString("Pixels = 0"));
        form->EdMin.SetValue(500.0);
        form->EdMax.SetValue(800.0);
        form->ButPreview.Click();
        QCOMPARE(form->LabPixels.Text(), QString::fromStdString(form->Engine.PixelsText()));
        // The label is compared with the engine's own text above; this check makes sure that the
        // band from 500 to 800 really caught pixels and the two did not merely agree on zero.
        QVERIFY(form->Engine.BandCount > 0);
        form->ButAreaClick();
        QCOMPARE(form->height(), normal);
        form->ButOK.Click();
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.FilterKind, uint8_t{57});
    }

    void isophoteParametersAreAskedModallyWithoutADocument()
    {
        // The hook stands in for the user while the modal dialog is up. A failing QVERIFY in it
        // returns from the lambda and not from the test.
        vcl::SetModalHook([&](vcl::TForm& shownForm) {
            auto* form = dynamic_cast<TFormIsoph*>(&shownForm);
            QVERIFY(form != nullptr);
            QVERIFY(!form->ButPreview.isEnabled());
            QVERIFY(!form->ButCalcu.isEnabled());
            QVERIFY(!form->ButArea.isEnabled());
            QCOMPARE(form->EdMin.Value(), 100.0);
            form->EdStep.SetValue(25.0);
            form->ButOK.Click();
        });
        // The values are the minimum, the maximum, the step and the mono flag, in this order.
        TIsophParams params{100.0, 900.0, 50.0, true};
        QVERIFY(AskIsophotesParameters(params, true));
        // OK writes the edited step back into params; the maximum and the flag, which nobody
        // touched, come back as they went in.
        QCOMPARE(params.Step, 25.0);
        QCOMPARE(params.Max, 900.0);
        QVERIFY(params.Mono);
        QCOMPARE(LiveDialog(TLiveDialog::Isoph), nullptr);
    }
};

ORVETICA_GUI_TEST_MAIN(TestStructureDialogs)
#include "tst_StructureDialogs.moc"
