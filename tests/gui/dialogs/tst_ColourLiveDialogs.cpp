/*
 * Opens the live colour dialogs through their menu commands and works them with keys, mouse and
 * clicks, comparing the document's pixels before, during and after. The fixture supplies the
 * document and the window surroundings, and the dialogs are looked up by kind while they are open.
 * Each dialog starts from last values shared by the whole program, so init resets them before
 * every test. Cancel must restore the image and leave those values alone, while OK keeps both the
 * result and the values.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/LiveDialogGuiFixture.h"

#include "app/commands/TOVMasterLiveFilter.h"
#include "dialogs/CorrectChannelEngine.h"
#include "dialogs/SatuAdaptEngine.h"
#include "dialogs/SaturationEngine.h"
#include "dialogs/fCorrectChannel.h"
#include "dialogs/fSatuAdapt.h"
#include "dialogs/fSaturat.h"
#include "imaging/CorrectChannelFilter.h"

#include <QtTest>

#include <bit>

using namespace ov;

// QObject has to stay the first base class, as moc requires it.
class TestColourLiveDialogs : public QObject, public test::TLiveDialogGuiFixture
{
    Q_OBJECT

    static void TypeInto(TNumEdit& edit, const char* text)
    {
        // The old text is selected so that the typing replaces it. keyClicks sends one key at a
        // time, so "50" passes through 5 on its way and the dialog reacts to both. The form must
        // be active for the focus to take.
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
    }

private slots:
    void init()
    {
        Init();
        ResetSaturationLastValues();
        ResetSatuAdaptLastValues();
        ResetCorrectChannelLastValues();
    }
    void cleanup() { Cleanup(); }

    // Hue and saturation opens folded while protection is off, previews on
    // each typed value and Cancel gives the image back.
    void hueAndSaturationFoldsPreviewsAndCancels()
    {
        TAstroDocument* document = OpenColour();
        QVERIFY(document != nullptr);
        const float before = document->Image->Red->Data[77];
        OVMasterLiveFilter->Saturation(document);
        auto* form = FormOf<TFormSaturation>(TLiveDialog::Saturation);
        QVERIFY(form != nullptr);
        QVERIFY(Activate(*form));
        // isVisibleTo asks whether the control would show along with the form, so the answer does
        // not depend on the window being on screen.
        QVERIFY(!form->ButPreview.isVisibleTo(form));
        QVERIFY(!form->ButRealtime.isVisibleTo(form));
        QVERIFY(!form->ButSkyBackground.Down());
        QVERIFY(!form->TbBkg.isVisibleTo(form));
        const int folded = form->height();
        QCOMPARE(form->EdBMin.Value(), form->Engine.BaseLow());
        QCOMPARE(form->EdBMax.Value(), form->Engine.BaseHigh());
        // Compare stays hidden until there is a preview to compare with; the first typed value
        // brings it up.
        QVERIFY(!form->ButCompare.isVisibleTo(form));

        TypeInto(form->EdS, "50");
        QCOMPARE(form->TbS.Value(), 50);
        QVERIFY(form->ButCompare.isVisibleTo(form));
        QVERIFY(document->Image->Red->Data[77] != before);

        form->ButSkyBackground.Click();
        QVERIFY(form->TbBkg.isVisibleTo(form));
        QVERIFY(form->height() > folded);
        const QPoint knob(form->TbBkg.ValueToPixel(form->TbBkg.Value()), form->TbBkg.height() / 2);
        QTest::mousePress(&form->TbBkg, Qt::LeftButton, {}, knob);
        // 400 pixels to the left is meant to overshoot the end of the bar, so the value stops at
        // its minimum of -100. There the lower edit stands one whole Spread under BaseLow.
        QTest::mouseMove(&form->TbBkg, knob - QPoint(400, 0));
        QTest::mouseRelease(&form->TbBkg, Qt::LeftButton, {}, knob - QPoint(400, 0));
        QCOMPARE(form->TbBkg.Value(), -100);
        QCOMPARE(form->EdBMin.Value(), form->Engine.BaseLow() - form->Engine.Spread());

        form->ButCa.Click();
        QCOMPARE(LiveDialog(TLiveDialog::Saturation), nullptr);
        QCOMPARE(document->Image->Red->Data[77], before);
        // The typed 50 must not become the next start value, since only OK stores it.
        QCOMPARE(SaturationLastValues().Saturation, 0.0);
    }

    // Protection on at the last OK opens the section; saturation 0 greys
    // highlights and background.
    void startValuesSetTheLook()
    {
        TAstroDocument* document = OpenColour();
        // Set before the command runs, because the dialog takes its start values as it opens.
        SaturationLastValues().ProtectBackground = true;
        OVMasterLiveFilter->Saturation(document);
        auto* hue = FormOf<TFormSaturation>(TLiveDialog::Saturation);
        QVERIFY(hue != nullptr);
        QVERIFY(hue->ButSkyBackground.Down());
        QVERIFY(hue->TbBkg.isVisibleTo(hue));
        QCOMPARE(hue->TbBkg.BarColor(), vcl::clWindow);
        hue->ButCa.Click();
        // Carries out the pending deletion of the closed dialog before the next one opens.
        FlushDeletes();

        OVMasterLiveFilter->SaturationAdaptive(document);
        auto* adapt = FormOf<TFormSatuAdapt>(TLiveDialog::SatuAdapt);
        QVERIFY(adapt != nullptr);
        QCOMPARE(adapt->EdHig.Value(), 80.0);
        QCOMPARE(adapt->TbHig.Value(), 80);
        // A value above 0 comes first to show the bar in its active colour, so the grey at 0 is
        // proved to be a change.
        adapt->EdSat.SetValue(10.0);
        QCOMPARE(adapt->TbHig.BarColor(), vcl::clWindow);
        adapt->EdSat.SetValue(0.0);
        QCOMPARE(adapt->TbHig.BarColor(), vcl::clBtnFace);
        adapt->ButCa.Click();
    }

    // OK with "Show processed area" ticked keeps the processed image, and
    // the item is recorded as the dialog closes.
    void attenuateOkKeepsTheProcessedImage()
    {
        TAstroDocument* document = OpenColour();
        OVMasterLiveFilter->CorrectChannel(document);
        TAImage source;
        // With the dialog open, the undo image holds the unprocessed pixels. They are copied now
        // as the input for the expected result.
        document->GetUndoImage()->CopyTo(source);
        auto* form = FormOf<TFormCorrectChannel>(TLiveDialog::CorrectChannel);
        QVERIFY(form != nullptr);
        QVERIFY(Activate(*form));
        QCOMPARE(form->CBChannel.count(), 6);
        QCOMPARE(form->EdRange.Value(), 10.0);
        // The bars count in tenths: a range of 10.0 stands at 100, and the typed strength of 40 at
        // 400.
        QCOMPARE(form->TbRange.Value(), 100);
        form->CBChannel.SetItemIndex(1);
        TypeInto(form->EdStre, "40");
        QCOMPARE(form->TbStre.Value(), 400);
        form->CBShowLayer.setFocus();
        form->CBShowLayer.SetChecked(true);
        QCOMPARE(form->TbStre.BarColor(), vcl::clBtnFace);
        form->ButOK.Click();
        QCOMPARE(LiveDialog(TLiveDialog::CorrectChannel), nullptr);
        // The form can still be read after it has closed, because its deletion is deferred and
        // nothing has flushed it yet. OK has unticked the box so that the processed image is what
        // remains.
        QVERIFY(!form->CBShowLayer.Checked());
        TAImage expected;
        source.CopyTo(expected);
        // The filter takes fractions where the dialog shows percentages: 40 becomes 0.4 and the
        // range of 10 becomes 0.1.
        CorrectChannelFilter(expected, &source, 1, 0.4F, 0.0F, 0.0F, 0.1F, false);
        expected.UpdateMinMaxRounded();
        // QCOMPARE on floats allows a small tolerance; comparing the bit patterns demands exactly
        // the same result.
        for (int32_t i = 0; i < expected.Red->Count; ++i)
            QCOMPARE(std::bit_cast<uint32_t>(document->Image->Red->Data[i]),
                     std::bit_cast<uint32_t>(expected.Red->Data[i]));
        const THistoryList& history = document->History();
        const THistoryItem* item = history.GetItem(history.Count() - 1);
        QVERIFY(item != nullptr);
        QCOMPARE(item->FilterKind, uint8_t{77});
        // The history counts the colour from 1 and the last values from 0, so item 1 is recorded
        // as 2.0.
        QCOMPARE(item->Params[4], 2.0);
        QCOMPARE(CorrectChannelLastValues().ColourIndex, 1);
    }
};

ORVETICA_GUI_TEST_MAIN(TestColourLiveDialogs)
#include "tst_ColourLiveDialogs.moc"
