/*
 * Checks what the star-search dialog takes from the global star options, what it writes back on OK
 * and on Cancel, and how its preview and its previous-stars button react. The tests share one way
 * in: the factory makes the dialog, and the helper hands it out as a reference. ShowModal blocks
 * until the dialog closes, so an answer is set up first and does its work while the dialog is
 * shown. The options are reset around each test, since the dialog both reads and changes them.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "astrometry/fFindStars.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "vcl/RecordingUiServices.h"

#include <QtTest>

#include <memory>

using namespace ov;

namespace ov::test::tst_ffindstars {

// Makes the dialog on first use and returns the same one on later calls. qFatal ends the whole
// run, so a caller never gets a null reference.
TFormFindStars& Dialog()
{
    auto* form = dynamic_cast<TFormFindStars*>(EnsureFormFindStars());
    if (form == nullptr) qFatal("the find-stars dialog was not made");
    return *form;
}

// Sends real key presses, so the edit reacts to each character. Selecting everything first makes
// the first key replace the old number instead of adding to it.
void TypeInto(TNumEdit& edit, const char* text)
{
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

} // namespace ov::test::tst_ffindstars

using ov::test::tst_ffindstars::Dialog;
using ov::test::tst_ffindstars::TypeInto;

class TestFormFindStars : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;

private slots:
    void init()
    {
        ResetGlobalOptions();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        InstallFindStarsDialog();
    }
    void cleanup()
    {
        // A hook may hold references to locals of the test that has just ended, so it goes first.
        vcl::SetModalHook(nullptr);
        // The dialog is dropped before its factory and the UI services, and the next test gets a
        // new one filled from fresh options.
        ReleaseFormFindStars();
        SetFormFindStarsFactory(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void controlsStartFromTheStarOptions()
    {
        TStarOptions& options = GlobalOptions.Stars;
        // The options are set before the dialog is first asked for, so the controls can pick them
        // up when it is made.
        options.FindCount = 44;
        options.DetectSNMin = 3.0;
        options.DetectFWMax = 12.0;
        options.R_BKG = 7;
        options.FindDistributed = true;
        TFormFindStars& form = Dialog();
        QCOMPARE(form.EdN.GetIntValue(), 44);
        QVERIFY(form.RBDistributed.Checked());
        QVERIFY(!form.RBBrightest.Checked());
        QCOMPARE(form.LabAGB.Text(), QStringLiteral("Aperture, Gap, Background"));
        QCOMPARE(form.PBRing.width() % 6, 0);
        QCOMPARE(form.PBRing.height() % 6, 0);
        const TFindStarsSettings s = form.Settings();
        QCOMPARE(s.Count, 44);
        QCOMPARE(s.SnMin, 3.0);
        // The upper limits for S/N, flux and peak S/N were not set above; these are the values
        // that stand when nobody has changed them.
        QCOMPARE(s.SnMax, 100000.0);
        QCOMPARE(s.FwhmMax, 12.0);
        QCOMPARE(s.FluxMax, 1e9);
        QCOMPARE(s.PsnrMax, 1000.0);
        QCOMPARE(s.Ring, 7);
        // The edits keep their ranges.
        form.EdDiameter1.SetValue(200);
        // A value out of range is moved to the nearest limit, not refused: 200 becomes 99, and
        // below 0.2 becomes 1.0.
        QCOMPARE(form.EdDiameter1.GetIntValue(), 99);
        form.EdFwhm1.SetValue(0.2);
        QCOMPARE(form.EdFwhm1.GetValue(), 1.0);
        // The document's search and scripts share the one dialog.
        QCOMPARE(EnsureFormFindStars(), static_cast<IFormFindStars*>(&form));
    }

    void thePreviousStarsButtonShowsTheCount()
    {
        TFormFindStars& form = Dialog();
        // The button needs both the flag and a count above zero: (true, 0) and (false, 12) each
        // leave it hidden.
        form.ShowCurrentButton(true, 0);
        QVERIFY(form.ButCurrent.isHidden());
        form.ShowCurrentButton(false, 12);
        QVERIFY(form.ButCurrent.isHidden());
        form.ShowCurrentButton(true, 12);
        QVERIFY(!form.ButCurrent.isHidden());
        QVERIFY(form.ButCurrent.isEnabled());
        QCOMPARE(form.ButCurrent.Text(), QStringLiteral("Previous stars (12)"));
        form.ShowCurrentButton(true, 3);
        QCOMPARE(form.ButCurrent.Text(), QStringLiteral("Previous stars (3)"));

        test::AnswerModals([&](vcl::TForm&) { form.ButCurrent.Click(); });
        QCOMPARE(form.ShowModal(), vcl::mrOk);
        QVERIFY(form.KeepCurrentStars());
        // The last run left KeepCurrentStars true. Checking it inside the shown dialog proves that
        // showing clears the choice, not the click on OK.
        test::AnswerModals([&](vcl::TForm&) {
            QVERIFY(!form.KeepCurrentStars());
            form.ButOk.Click();
        });
        QCOMPARE(form.ShowModal(), vcl::mrOk);
        QVERIFY(!form.KeepCurrentStars());
    }

    void theDocumentKeepsItsStarsThroughThePreviousStarsButton()
    {
        std::unique_ptr<TAstroDocument> doc = TAstroDocument::CreateBlank(64, 64, false, true);
        // Three stars on row 20, at x = 10, 20 and 30, give the 3 expected in the caption.
        for (int32_t i = 0; i < 3; ++i)
            doc->Stars.AddPixelStar(10 + 10 * i, 20, 6, 2, 8, 0.0);
        TFormFindStars& form = Dialog();
        QString caption;
        test::AnswerModals([&](vcl::TForm&) {
            // FindStars returns only after the dialog has closed, so the caption is read while it
            // is still shown.
            caption = form.ButCurrent.Text();
            form.ButCurrent.Click();
        });
        QVERIFY(doc->FindStars(true, true));
        QCOMPARE(caption, QStringLiteral("Previous stars (3)"));
        QCOMPARE(doc->Stars.Count(), 3);
        // Cancelling makes the same call return false.
        test::AnswerModals([&](vcl::TForm&) { form.ButCancel.Click(); });
        QVERIFY(!doc->FindStars(true, true));
    }

    void theCountStepsByTwoOnlyForEvenCountsFromTen()
    {
        TFormFindStars& form = Dialog();
        test::AnswerModals([&](vcl::TForm&) {
            // The step follows the typed number: 11 is odd and gets 1, 12 gets 2, and 8 is even
            // but below ten, so it gets 1 again.
            TypeInto(form.EdN, "11");
            QCOMPARE(form.EdN.Increment, 1.0);
            TypeInto(form.EdN, "12");
            QCOMPARE(form.EdN.Increment, 2.0);
            form.EdN.StepUp();
            // One step up from 12 with the increment of 2.
            QCOMPARE(form.EdN.GetIntValue(), 14);
            TypeInto(form.EdN, "8");
            QCOMPARE(form.EdN.Increment, 1.0);
            form.ButOk.Click();
        });
        QCOMPARE(form.ShowModal(), vcl::mrOk);
        QCOMPARE(GlobalOptions.Stars.FindCount, 8);
    }

    void cancelStillStoresTheCountAndTheChoiceOnly()
    {
        TFormFindStars& form = Dialog();
        // An implication: if the option is on, its radio button must be checked; if it is off,
        // nothing is asked.
        QVERIFY(!GlobalOptions.Stars.FindDistributed || form.RBDistributed.Checked());
        // Option and radio button both start on the opposite of what the hook picks, so a true
        // value afterwards must come from the cancelled dialog.
        GlobalOptions.Stars.FindDistributed = false;
        form.RBBrightest.SetChecked(true);
        test::AnswerModals([&](vcl::TForm&) {
            form.EdN.SetValue(50);
            form.RBDistributed.SetChecked(true);
            form.EdSn1.SetValue(9.5);
            form.EdDiameter1.SetValue(12);
            form.ButCancel.Click();
        });
        QCOMPARE(form.ShowModal(), vcl::mrCancel);
        QCOMPARE(GlobalOptions.Stars.FindCount, 50);
        QVERIFY(GlobalOptions.Stars.FindDistributed);
        // 1.5 and 6 are the values from the reset options; the 9.5 and 12 entered before Cancel
        // have been dropped.
        QCOMPARE(GlobalOptions.Stars.DetectSNMin, 1.5);
        QCOMPARE(GlobalOptions.Stars.D_APE, 6);
    }

    void limitsGoInAndOutInTheRecordOrder()
    {
        TFormFindStars& form = Dialog();
        // The values are given by position: count, then lower and upper limits for S/N, peak S/N,
        // ADU and FWHM. Neighbours differ, so two swapped fields would show up.
        const TFindStarsLimits in{30, 2.5, 5000, 30, 900, 10, 60000, 1.5, 9.5};
        form.SetLimits(in);
        const TFindStarsLimits out = form.GetLimitsRecord();
        QCOMPARE(out.Count, 30);
        QCOMPARE(out.SnMin, 2.5);
        QCOMPARE(out.SnMax, 5000.0);
        QCOMPARE(out.PsnrMin, 30.0);
        QCOMPARE(out.PsnrMax, 900.0);
        QCOMPARE(out.AduMin, 10.0);
        QCOMPARE(out.AduMax, 60000.0);
        QCOMPARE(out.FwhmMin, 1.5);
        QCOMPARE(out.FwhmMax, 9.5);
    }

    void thePreviewFollowsTheAperture()
    {
        TFormFindStars& form = Dialog();
        std::vector<uint32_t> small;
        std::vector<uint32_t> large;
        // Copies the colours out, because the same preview is read again after the aperture has
        // changed. The mask drops the top byte, so that only colour can make the two lists differ.
        const auto pixels = [&form] {
            std::vector<uint32_t> all;
            const TImg32& p = form.Preview();
            for (int32_t y = 0; y < p.Height; ++y)
                for (int32_t x = 0; x < p.Width; ++x)
                    all.push_back(p.GetPixel(x, y) & 0xFFFFFF);
            return all;
        };
        test::AnswerModals([&](vcl::TForm&) {
            small = pixels();
            form.EdDiameter1.SetValue(20);
            large = pixels();
            form.ButCancel.Click();
        });
        form.ShowModal();
        QVERIFY(form.Preview().Width > 0);
        // At least one pixel must not be black, so the comparison below starts from a preview that
        // has something drawn in it.
        QVERIFY(std::any_of(small.begin(), small.end(), [](uint32_t c) { return c != 0; }));
        QVERIFY(small != large);
    }
};

ORVETICA_GUI_TEST_MAIN(TestFormFindStars)
#include "tst_fFindStars.moc"
