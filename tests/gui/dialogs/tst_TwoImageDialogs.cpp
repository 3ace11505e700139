/*
 * Checks the dialogs that combine images: merge, weighted average, paste into and mosaic. A test
 * opens its documents, brings the dialog up by a command, a modal question or, for the mosaic, by
 * filling the live dialog slot itself, then works the controls and compares single pixels with
 * values worked out by hand. The stored image and the slots for live dialogs are shared by the
 * tests, so cleanup empties the first, and tests flush delayed deletes before they expect a closed
 * dialog to be gone.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/LiveDialogGuiFixture.h"

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/image/StoredImage.h"
#include "dialogs/IFormMosaic.h"
#include "dialogs/LiveLastValues.h"
#include "dialogs/MergeEngine.h"
#include "dialogs/fAverage.h"
#include "dialogs/fMerge.h"
#include "dialogs/fMosaic.h"
#include "dialogs/fPasteInto.h"
#include "vcl/TForm.h"

#include <QMouseEvent>
#include <QtTest>

using namespace ov;

class TestTwoImageDialogs : public QObject, public test::TLiveDialogGuiFixture
{
    Q_OBJECT

    // Two documents, the first active.
    std::pair<TAstroDocument*, TAstroDocument*> OpenPair()
    {
        // The second document is opened first, because the one opened last becomes the active one.
        TAstroDocument* second = Open(12, 10);
        second->FilePath = "/data/second.fit";
        // A constant 500 makes the share of this image in a result easy to work out by hand.
        second->Image->Fill(500.0F);
        TAstroDocument* first = Open(12, 10);
        return {first, second};
    }

    static void SendMouse(QWidget& widget, QEvent::Type type, QPoint at)
    {
        // On a release the button is no longer among the held ones, as Qt reports it for a real
        // mouse; a press and a drag have it held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }

private slots:
    void init() { Init(); }
    void cleanup()
    {
        // The stored image is global, so a picture left here would still be there for the next
        // test.
        ClearStoredImage();
        Cleanup();
    }

    // An operator list sets the spin step of the edit to its right; OK
    // records the merge and the dialog frees itself.
    void mergeOperatorsSetTheSpinSteps()
    {
        auto [first, second] = OpenPair();
        OVMasterLiveFilter->Merge();
        auto* form = FormOf<TFormMerge>(TLiveDialog::Merge);
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QString("Merge"));
        QCOMPARE(form->CBOperation.count(), 8);
        QCOMPARE(form->CBOperation.Item(7), QString("Average"));
        QCOMPARE(form->Ed1.Increment, 1.0);
        QCOMPARE(form->Ed2.Increment, 0.01);
        QVERIFY(!form->CBMask.isVisibleTo(form));
        QVERIFY(form->Lab2.text().endsWith("second.fit"));
        // The user picks "x" for the first step and "-" for the second.
        form->CbM1.SetItemIndex(2);
        // QComboBox emits activated only when a user picks an item, not when the index is set from
        // code, so the signal is sent by hand.
        Q_EMIT form->CbM1.activated(2);
        QCOMPARE(form->Ed1.Increment, 0.01);
        form->CbM2.SetItemIndex(1);
        Q_EMIT form->CbM2.activated(1);
        QCOMPARE(form->Ed2.Increment, 1.0);
        // The factor 0 takes the first image out of the result, so the expected pixel does not
        // depend on its content.
        form->Ed2.SetValue(0.0);
        form->CBOperation.SetItemIndex(7);
        form->ButOK.Click();
        FlushDeletes();
        QCOMPARE(LiveDialog(TLiveDialog::Merge), nullptr);
        // (a x 0 - 0 + 500) / 2.
        QCOMPARE(first->Image->Main->Data[5], 250.0F);
        const THistoryItem& item = *first->History().GetItem(first->History().Count() - 1);
        QCOMPARE(item.FilterKind, uint8_t{89});
        // The operators are recorded counting from 1: index 2 of the first list is stored as 3,
        // and index 7 of the operation list below as 8.
        QCOMPARE(item.Params[0], 3.0);
        QCOMPARE(item.Params[8], 8.0);
        (void)second;
    }

    void mergeParametersAreAskedModallyWithoutDocuments()
    {
        bool pressOk = false;
        int32_t shown = 0;
        vcl::SetModalHook([&](vcl::TForm& shownForm) {
            ++shown;
            auto* form = dynamic_cast<TFormMerge*>(&shownForm);
            QVERIFY(form != nullptr);
            // The dialog sits in its live slot even while it is shown modally.
            QCOMPARE(LiveDialog(TLiveDialog::Merge), static_cast<ILiveDialog*>(form));
            QVERIFY(!form->ButPreview.isEnabled());
            QVERIFY(!form->CBMask.isVisibleTo(form));
            QCOMPARE(form->Lab1.text(), QString("  Image"));
            form->CBOperation.setCurrentIndex(3);
            form->Ed4.SetValue(2.5);
            if (pressOk)
                form->ButOK.Click();
            else
                form->ButCa.Click();
        });
        QVERIFY(!AskMergeParameters());
        // The hook chose index 3 before Cancel, yet the stored operation is still the first one: a
        // cancelled dialog leaves the parameters alone.
        QCOMPARE(GetMergeParameters()[8], 1.0);
        FlushDeletes();
        pressOk = true;
        QVERIFY(AskMergeParameters());
        // Most checks of this test live in the hook, so the count proves that it ran for both
        // questions.
        QCOMPARE(shown, 2);
        // This time OK was pressed, and index 3 is stored as 4.
        QCOMPARE(GetMergeParameters()[8], 4.0);
        QCOMPARE(GetMergeParameters()[7], 2.5);
        QCOMPARE(LiveDialog(TLiveDialog::Merge), nullptr);
    }

    // The result follows the focused control; OK keeps it.
    void averageFollowsTheFocusedControl()
    {
        auto [first, second] = OpenPair();
        (void)second;
        // The original pixel is kept, since the average is written into the first image itself.
        const float a = first->Image->Main->Data[7];
        OVMasterLiveFilter->WeightedAverage();
        auto* form = FormAverage();
        QVERIFY(form != nullptr);
        QCOMPARE(form->TbAvg.Value(), 50);
        form->Show();
        // Showing the form is enough for a result. At 50 percent the pixel is 0.5 a + 0.5 x 500,
        // which is 0.5 a + 250.
        QCOMPARE(first->Image->Main->Data[7], 0.5F * a + 250.0F);
        QVERIFY(Activate(*form));
        // Unfocused: nothing follows.
        form->EdSel.SetValue(10.0);
        QCOMPARE(form->TbAvg.Value(), 50);
        form->EdSorg.setFocus();
        form->EdSorg.SetValue(100.0);
        // The bar holds the share of the selected image, so 100 percent for the original puts it
        // at 0 and the pixel returns to exactly a.
        QCOMPARE(form->TbAvg.Value(), 0);
        QCOMPARE(form->EdSel.Value(), 0.0);
        QCOMPARE(first->Image->Main->Data[7], a);
        form->EdSorg.SetValue(20.0);
        form->ButOK.Click();
        // The remembered weight is the share of the original, 20, and not the 80 left for the
        // other image.
        QCOMPARE(LiveLastValues().Average.Weight, 20.0);
        QVERIFY(first->Image->Modified);
    }

    // A drag on the joystick moves the picture by the mouse offset (zoom 1);
    // a click near the right edge steps one pixel.
    void pasteJoystickDragsAndSteps()
    {
        TAImage& picture = StoredImage();
        picture.Resize(4, 4, false);
        picture.Fill(900.0F);
        TAstroDocument* document = Open(30, 20);
        OVMasterLiveFilter->PasteInto(10, 10, document);
        auto* form = FormOf<TFormPasteInto>(TLiveDialog::PasteInto);
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QString("Paste into image"));
        // The 4 x 4 picture is centred on the point (10, 10), so its corner lies at 10 - 4 / 2 =
        // 8.
        QCOMPARE(form->EdX.GetIntValue(), 8);
        QCOMPARE(form->EdY.GetIntValue(), 8);
        QCOMPARE(*document->Image->Main->PixelPtr(8, 8), 900.0F);
        form->Show();
        QWidget& pad = form->ImageJoystick;
        SendMouse(pad, QEvent::MouseButtonPress, QPoint(38, 39));
        QVERIFY(form->Dragging);
        // The two moves lie 3 right and 2 up, then 5 right and 3 up from the press. The picture
        // has to end at the last offset; adding both up would give 8 and 5.
        SendMouse(pad, QEvent::MouseMove, QPoint(41, 37));
        SendMouse(pad, QEvent::MouseMove, QPoint(43, 36));
        SendMouse(pad, QEvent::MouseButtonRelease, QPoint(43, 36));
        QVERIFY(!form->Dragging);
        QCOMPARE(form->EdX.GetIntValue(), 13);
        // Image rows count upwards while widget rows count downwards, so moving the mouse from 39
        // to 36 raises Y from 8 to 11.
        QCOMPARE(form->EdY.GetIntValue(), 11);
        QCOMPARE(*document->Image->Main->PixelPtr(13, 11), 900.0F);
        // The pixels under the old position are put back when the picture moves on.
        QVERIFY(*document->Image->Main->PixelPtr(8, 8) != 900.0F);

        // Press and release at the same place make a click and not a drag, so X goes from 13 to 14
        // and Y stays.
        SendMouse(pad, QEvent::MouseButtonPress, QPoint(75, 39));
        SendMouse(pad, QEvent::MouseButtonRelease, QPoint(75, 39));
        QCOMPARE(form->EdX.GetIntValue(), 14);
        QCOMPARE(form->EdY.GetIntValue(), 11);

        form->ButOK.Click();
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(QString::fromStdString(item.Text), QString("14 11  Replace 100%"));
    }

    // The command's path: made, bound, shown, previewed; Cancel takes the
    // result away with the dialog.
    void mosaicAnswersItsInterface()
    {
        // The point at 15 on the left image and the one at 5 on the right mark the same spot, so
        // the right image starts at column 10 and the result needs 10 + 20 = 30 columns.
        TAstroDocument* left = Open(20, 10);
        left->SelectPoint(15, 5);
        TAstroDocument* right = Open(20, 10);
        right->SelectPoint(5, 5);
        TAstroDocument* result = Open(30, 10);
        // The new dialog goes into its live slot first, because FormMosaic is expected to find it
        // there.
        LiveDialog(TLiveDialog::Mosaic) = CreateLiveDialog(TLiveDialog::Mosaic);
        IFormMosaic* mosaic = FormMosaic();
        QVERIFY(mosaic != nullptr);
        mosaic->SetCoordsMode(false);
        mosaic->SetDocuments(result, left, right);
        mosaic->ShowDialog();
        mosaic->PressPreview();
        auto* form = dynamic_cast<TFormMosaic*>(mosaic);
        QVERIFY(form->Engine.Previewed);
        QVERIFY(!form->PanelCoordsMode.isVisibleTo(form));
        // The left image lies at the origin of the result, so the first pixels agree.
        QCOMPARE(*result->Image->Main->PixelPtr(0, 0), left->Image->Main->Data[0]);
        form->ButU.Click();
        QCOMPARE(form->LabDY.text(), QString("DY = 1"));
        // The view is fetched before Cancel, while the result document is still open.
        auto* view = dynamic_cast<test::TFakeMainChild*>(result->View);
        QVERIFY(view != nullptr);
        form->ButCa.Click();
        FlushDeletes();
        QCOMPARE(FormMosaic(), nullptr);
        QVERIFY(view->Closed);
    }
};

ORVETICA_GUI_TEST_MAIN(TestTwoImageDialogs)
#include "tst_TwoImageDialogs.moc"
