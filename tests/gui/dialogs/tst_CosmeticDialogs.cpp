/*
 * Opens the star, comet, formula and edge dialogs through OVMasterLiveFilter and works their
 * controls as a user would. The shared fixture supplies the document, the recorded UI services and
 * FormOf(), which fetches the open form by its TLiveDialog kind. A typical test opens a document,
 * launches a dialog, changes controls and ends with OK or Cancel. After OK the last history item
 * shows which filter ran and with what values; after Cancel the image and the dialog slot are
 * checked instead.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/LiveDialogGuiFixture.h"

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarList.h"
#include "dialogs/LiveLastValues.h"
#include "dialogs/StarDialogs.h"
#include "dialogs/fBloom.h"
#include "dialogs/fComet.h"
#include "dialogs/fCompres.h"
#include "dialogs/fFormula.h"
#include "dialogs/fLarSek.h"
#include "dialogs/fMedian.h"
#include "dialogs/fRemov.h"
#include "dialogs/fRemoveEdge.h"
#include "dialogs/fRemoveSpot.h"

#include <QPointer>
#include <QtTest>

using namespace ov;

// moc requires QObject to be the first base class, so the fixture has to come second.
class TestCosmeticDialogs : public QObject, public test::TLiveDialogGuiFixture
{
    Q_OBJECT

    // A fixture document with its value range and a found star at (20, 15).
    TAstroDocument* OpenWithStar()
    {
        TAstroDocument* document = Open(40, 30);
        document->Image->UpdateMinMax();
        // The whole-number and the float centre name the same spot. The star must be in the list
        // before a launcher runs, because the Larson-Sekanina and comet dialogs take their
        // starting centre, X = 20, from it.
        TStarItem star;
        star.X = 20;
        star.Y = 15;
        star.Xc = 20.0F;
        star.Yc = 15.0F;
        star.FWHM = 3.0F;
        star.Aperture = 8;
        document->Stars.Add(star);
        return document;
    }

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // Every launcher opens its dialog with its caption; Cancel gives the
    // image back and frees the slot.
    void launchersOpenTheirDialogs()
    {
        // Launch is a pointer to member function, so a single loop can call the launchers on the
        // global OVMasterLiveFilter. A new dialog with a TAstroDocument* launcher needs just one
        // more row.
        struct TCase
        {
            TLiveDialog Kind;
            void (TOVMasterLiveFilter::*Launch)(TAstroDocument*);
            const char* Caption;
        };
        const TCase cases[] = {
            {TLiveDialog::Formula, &TOVMasterLiveFilter::Formula, "Formula [1]"},
            {TLiveDialog::LarSek, &TOVMasterLiveFilter::LarsonSekanina, "Larson-Sekanina"},
            {TLiveDialog::Comet, &TOVMasterLiveFilter::Comet, "Model"},
            {TLiveDialog::Compress, &TOVMasterLiveFilter::CompressStars, "Compress stars"},
            {TLiveDialog::Remove, &TOVMasterLiveFilter::RemoveStars, "Remove stars"},
            {TLiveDialog::Blooming, &TOVMasterLiveFilter::Deblooming, "Deblooming"},
            {TLiveDialog::Hot, &TOVMasterLiveFilter::HotPixels, "Hot pixels"},
            {TLiveDialog::RemoveEdge, &TOVMasterLiveFilter::RemoveEdge, "Remove edge"},
            {TLiveDialog::RemoveSpot, &TOVMasterLiveFilter::RemoveSpot, "Remove spot"},
        };
        for (const TCase& c : cases) {
            TAstroDocument* document = OpenWithStar();
            // Index 20 + 15 * 40 = 620 is the star's centre pixel in an image 40 wide. This one
            // pixel stands for the image in the comparison after Cancel.
            const float before = document->Image->Main->Data[20 + 15 * 40];
            (OVMasterLiveFilter->*c.Launch)(document);
            // A QPointer turns null when its widget is destroyed, so isNull() further down shows
            // that the form was really deleted and not just hidden.
            QPointer<QWidget> form = dynamic_cast<QWidget*>(LiveDialog(c.Kind));
            QVERIFY2(form, c.Caption);
            QCOMPARE(form->windowTitle(), QString(c.Caption));
            // The common base class gives access to Cancel without knowing the concrete dialog.
            auto* live = dynamic_cast<TLiveFilterForm*>(form.data());
            QVERIFY(live != nullptr);
            live->ButCa.Click();
            // The form is deleted by a posted event, so the events have to be sent before isNull()
            // can hold.
            FlushDeletes();
            QVERIFY2(form.isNull(), c.Caption);
            QCOMPARE(LiveDialog(c.Kind), nullptr);
            QCOMPARE(document->Image->Main->Data[20 + 15 * 40], before);
        }
    }

    void formulaArrowsStepTheSlotsAndOkRecords()
    {
        TAstroDocument* document = Open();
        document->Image->UpdateMinMax();
        OVMasterLiveFilter->Formula(document);
        auto* form = FormOf<TFormFormula>(TLiveDialog::Formula);
        QVERIFY(form != nullptr);
        // The slot's text is a formula followed by a remark after a semicolon.
        QCOMPARE(form->Memo1.Text(), QString("v + (x + y)/5\n\n; gradient"));
        form->But2.Click();
        form->But2.Click();
        QCOMPARE(form->windowTitle(), QString("Formula [3]"));
        QCOMPARE(form->Memo1.Text(), QString("vmax - v\n\n; invert"));
        form->But1.Click();
        // The ID counts from 0 and the caption from 1: caption [3] is ID 2, and one step back
        // gives ID 1.
        QCOMPARE(GlobalOptions.Formula.ID, 1);
        form->But2.Click();
        // The pixel is read before OK, since OK replaces it with vmax - v.
        const float v = document->Image->Main->Data[7];
        form->ButOK.Click();
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.FilterKind, uint8_t{58});
        // The memo separates lines with \n, while the history stores \r\n.
        QCOMPARE(QString::fromStdString(item.Text), QString("vmax - v\r\n\r\n; invert"));
        // The expected value uses the maximum of the undo image, because the image itself has
        // already been inverted.
        QCOMPARE(document->Image->Main->Data[7], document->GetUndoImage()->Maximum - v);
    }

    void formulaErrorShowsTheBoxAndKeepsTheDialog()
    {
        TAstroDocument* document = Open();
        OVMasterLiveFilter->Formula(document);
        auto* form = FormOf<TFormFormula>(TLiveDialog::Formula);
        QVERIFY(form != nullptr);
        // The focus check below needs a visible, active window.
        form->show();
        QVERIFY(Activate(*form));
        // The plus sign has no right-hand operand, so the preview stops with a message box, puts
        // the focus back into the memo and leaves the dialog open for a correction.
        form->Memo1.SetText("v +");
        form->ButPreview.Click();
        QCOMPARE(Ui().Boxes.size(), size_t{1});
        QCOMPARE(QString::fromStdString(Ui().Boxes[0].Text), QString("Syntax error"));
        QVERIFY(form->Memo1.hasFocus());
        QVERIFY(form->isVisible());
        form->ButCa.Click();
    }

    void larSekLabelsFollowTheCentreAndClickBack()
    {
        TAstroDocument* document = OpenWithStar();
        OVMasterLiveFilter->LarsonSekanina(document);
        auto* form = FormOf<TFormLarSek>(TLiveDialog::LarSek);
        QVERIFY(form != nullptr);
        form->show();
        QCOMPARE(form->EdX.Value(), 20.0);
        QCOMPARE(form->LabX.Text(), QString("Center X,Y"));
        QVERIFY(!form->LabY.isVisibleTo(form));
        form->EdX.SetValue(22.5);
        // Once X leaves its starting value the label changes from a caption to that old value,
        // 20.0, while MarkX follows the new centre, 22.5.
        QCOMPARE(form->LabX.Text(), QString(" 20.0"));
        QCOMPARE(document->MarkX, 22.5);
        // A click on the label puts the starting value back and MarkX returns to 0.
        QTest::mouseClick(&form->LabX, Qt::LeftButton);
        QCOMPARE(form->EdX.Value(), 20.0);
        QCOMPARE(document->MarkX, 0.0);
        // LabY stays hidden until Y itself is changed; moving X did not show it.
        form->EdY.SetValue(10.0);
        QVERIFY(form->LabY.isVisibleTo(form));
        form->ButOK.Click();
        // Changing Y had moved the centre again, so OK has to clear the mark as well.
        QCOMPARE(document->MarkX, 0.0);
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.FilterKind, uint8_t{97});
        // Params[3] is the Y just entered, 10, and not the star's 15.
        QCOMPARE(item.Params[3], 10.0);
    }

    void cometModelShowsTheExponentOnlyForItsType()
    {
        TAstroDocument* document = OpenWithStar();
        OVMasterLiveFilter->Comet(document);
        auto* form = FormOf<TFormComet>(TLiveDialog::Comet);
        QVERIFY(form != nullptr);
        QVERIFY(!form->EdExpo.isVisibleTo(form));
        form->RBRadiusExpo.SetChecked(true);
        QVERIFY(form->EdExpo.isVisibleTo(form));
        // The track bar ends at 1000 but the edit accepts more. The bar stops at its end and must
        // not write its 1000 back into the edit, which keeps 3000.
        form->EdRadius.SetValue(3000.0);
        QCOMPARE(form->TbRadius.Value(), 1000);
        QCOMPARE(form->EdRadius.Value(), 3000.0);
        QCOMPARE(form->EdRadius.Increment, 5.0);
        QCOMPARE(form->EdRadius.Precision(), 4);
        QVERIFY(!form->LabX.isVisibleTo(form));
        form->EdX.SetValue(25.0);
        QVERIFY(form->LabX.isVisibleTo(form));
        // This label shows the old centre without decimals, unlike the one in the Larson-Sekanina
        // dialog.
        QCOMPARE(form->LabX.Text(), QString("20"));
        form->ButCa.Click();
    }

    void compressMarkStarsHidesTheMarksAtOnce()
    {
        TAstroDocument* document = OpenWithStar();
        OVMasterLiveFilter->CompressStars(document);
        auto* form = FormOf<TFormCompress>(TLiveDialog::Compress);
        QVERIFY(form != nullptr);
        // The dialog previews as it opens, which is why Compare is on show and Preview is not.
        QVERIFY(form->Frame().Previewed);
        QVERIFY(form->ButCompare.isVisibleTo(form));
        QVERIFY(!form->ButPreview.isVisibleTo(form));
        // The marks are hidden from the moment the dialog opens; ticking CBMark brings them back
        // at once, with no new preview asked for.
        QVERIFY(CompressStarsMarksHidden());
        form->CBMark.SetChecked(true);
        QVERIFY(!CompressStarsMarksHidden());
        // The angle button is enabled by CBElongation alone here; CBMark does not touch it.
        QVERIFY(!form->ButAngle.isEnabled());
        form->CBElongation.SetChecked(true);
        QVERIFY(form->ButAngle.isEnabled());
        form->ButOK.Click();
        FlushDeletes();
        QVERIFY(!CompressStarsMarksHidden());
        // OK leaves the star list as it was, and the state of CBMark is kept for the next opening.
        QCOMPARE(document->Stars.Count(), 1);
        QVERIFY(LiveLastValues().Compress.Mark);
    }

    void removeTypingTheSizeTurnsAdaptiveOff()
    {
        TAstroDocument* document = OpenWithStar();
        OVMasterLiveFilter->RemoveStars(document);
        auto* form = FormOf<TFormRemove>(TLiveDialog::Remove);
        QVERIFY(form != nullptr);
        form->show();
        QVERIFY(Activate(*form));
        QVERIFY(form->CBSizeAuto.Checked());
        form->EdSize.setFocus();
        // The digit comes as a key press in the edit, not through SetValue(), and that is what
        // switches the automatic size off.
        QTest::keyClick(&form->EdSize, Qt::Key_5);
        QVERIFY(!form->CBSizeAuto.Checked());
        QVERIFY(RemoveStarsMarksHidden());
        form->ButCa.Click();
    }

    void bloomingSpinAndRefusalWithoutStars()
    {
        // This document has no star in its list, which is what the refusal below depends on.
        TAstroDocument* document = Open();
        OVMasterLiveFilter->Deblooming(document);
        auto* form = FormOf<TFormBlooming>(TLiveDialog::Blooming);
        QVERIFY(form != nullptr);
        QVERIFY(form->CBAuto.Checked());
        QVERIFY(!form->LabSatu.isEnabled());
        form->EdSatu.SetValue(1040.0);
        // One step down from 1040 lands on 900, so the spin does not move by single units here.
        form->EdSatu.StepDown();
        QCOMPARE(form->EdSatu.Value(), 900.0);
        form->ButOK.Click();
        // A refused OK leaves the same form registered as the live dialog. The cast to ILiveDialog
        // gives both sides one pointer type, since the address of a base class can differ from
        // that of the form.
        QCOMPARE(LiveDialog(TLiveDialog::Blooming), static_cast<ILiveDialog*>(form));
        QCOMPARE(Ui().Boxes.size(), size_t{1});
        QCOMPARE(QString::fromStdString(Ui().Boxes[0].Caption), QString("Deblooming"));
        // Attenuating works without stars, so the same OK button now goes through and closes the
        // dialog.
        form->RBAttenuate.SetChecked(true);
        QVERIFY(!form->RBVert.isEnabled());
        form->ButOK.Click();
        QCOMPARE(LiveDialog(TLiveDialog::Blooming), nullptr);
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.FilterKind, uint8_t{14});
        QCOMPARE(item.Params[0], -1.0);
    }

    void hotPixelsRadioSetByBindingDoesNotPreview()
    {
        // The last values have to be set before the launch, because the dialog loads its controls
        // from them. Mode 2 selects RBGroup, and that change made by code must not count as a
        // user's click and start a preview.
        LiveLastValues().Hot.Mode = 2;
        TAstroDocument* document = Open();
        OVMasterLiveFilter->HotPixels(document);
        auto* form = FormOf<TFormHot>(TLiveDialog::Hot);
        QVERIFY(form != nullptr);
        QVERIFY(form->RBGroup.Checked());
        QVERIFY(!form->Frame().Previewed);
        form->ButOK.Click();
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.FilterKind, uint8_t{11});
        QCOMPARE(item.Params[0], 30.0);
    }

    void removeEdgeLabelUndoButtonAndWheel()
    {
        TAstroDocument* document = Open();
        document->Image->UpdateMinMax();
        OVMasterLiveFilter->RemoveEdge(document);
        auto* form = FormOf<TFormRemoveEdge>(TLiveDialog::RemoveEdge);
        QVERIFY(form != nullptr);
        QCOMPARE(form->LabWidth.Text(), QString("width [pixels]"));
        QVERIFY(!form->ButUndo.isEnabled());
        // Two selected points give the first Apply what it needs. The second Apply finds no new
        // points and only beeps.
        document->SelectPoint(2, 5);
        document->SelectPoint(35, 9);
        form->ButApply.Click();
        QVERIFY(form->ButUndo.isEnabled());
        QCOMPARE(Ui().Beeps, 0);
        form->ButApply.Click();
        QCOMPARE(Ui().Beeps, 1);

        document->SetDisplayRange(100.0F, 900.0F, 0);
        form->show();
        // The event is built by hand and sent to the form itself. An angle delta of 120 is one
        // notch of a standard wheel.
        QWheelEvent wheel(QPointF(5, 5), form->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form, &wheel);
        // Either limit may move, so a change in one of them is enough to show that the wheel
        // reached the document's display range.
        QVERIFY(document->DisplayHigh() != 900.0F || document->DisplayLow() != 100.0F);
        form->ButOK.Click();
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        // This item is told apart by Kind, not by FilterKind as in the filter tests above.
        QCOMPARE(item.Kind, uint8_t{27});
    }

    void removeSpotBeepsWithoutSelection()
    {
        TAstroDocument* document = Open();
        OVMasterLiveFilter->RemoveSpot(document);
        auto* form = FormOf<TFormRemoveSpot>(TLiveDialog::RemoveSpot);
        QVERIFY(form != nullptr);
        form->ButPreview.Click();
        form->ButOK.Click();
        // Preview and OK beep once each without a selection, and the refused OK leaves the dialog
        // open for the steps that follow.
        QCOMPARE(Ui().Beeps, 2);
        document->SelectRect(10, 30, 5, 25);
        form->EdOpacity.SetValue(75.0);
        form->ButOK.Click();
        QCOMPARE(LiveDialog(TLiveDialog::RemoveSpot), nullptr);
        const THistoryItem& item = *document->History().GetItem(document->History().Count() - 1);
        QCOMPARE(item.Kind, uint8_t{28});
        // The opacity is recorded in the item's text, with a percent sign.
        QCOMPARE(QString::fromStdString(item.Text), QString("75%"));
    }
};

ORVETICA_GUI_TEST_MAIN(TestCosmeticDialogs)
#include "tst_CosmeticDialogs.moc"
