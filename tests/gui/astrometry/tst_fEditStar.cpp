/*
 * Checks what the star dialog writes back into a star after edits, after a plain confirmation and
 * after Cancel. Each test passes a star and a set of actions to Edit, which runs the actions while
 * the modal dialog is open and returns whether it was confirmed; the star is then compared with
 * what was typed. The recurring question is which values are rounded to the fields' display and
 * which keep their full precision or their unset state.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "astrometry/fEditStar.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarItem.h"
#include "vcl/RecordingUiServices.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace ov;

namespace ov::test::tst_feditstar {

TStarItem CatalogueStar()
{
    // The values have more digits than the fields show, so a value written back from its field can
    // be told from one left alone.
    TStarItem star;
    star.Xc = 123.456f;
    star.Yc = 78.9012f;
    star.Flux = 1234.56789;
    star.RA = 270.1234567;
    star.Dec = 45.5;
    star.HasRADec = true;
    star.Mag = 12.34567;
    star.HasMag = true;
    star.AstroRef = true;
    star.PhotoRef = true;
    star.BV = 0.65f;
    star.SetName("TYC 1234");
    return star;
}

void TypeText(QLineEdit& edit, const char* text)
{
    edit.setFocus();
    // Selecting the old text lets the first key replace it. Sending keys makes the form react to
    // half-typed text as well, as it does with a user.
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

// Runs the dialog on Star with Act done while it is shown.
bool Edit(TStarItem& star, const std::function<void(TFormEditStar&)>& act)
{
    // Casting to a reference throws std::bad_cast if some other form is shown, so the actions
    // cannot run on the wrong dialog.
    AnswerModals([&](vcl::TForm& shown) { act(dynamic_cast<TFormEditStar&>(shown)); });
    const bool ok = EditStarDialog(star);
    // The hook holds act by reference, so it must be gone before this function returns.
    vcl::SetModalHook(nullptr);
    return ok;
}

} // namespace ov::test::tst_feditstar

using ov::test::tst_feditstar::CatalogueStar;
using ov::test::tst_feditstar::Edit;
using ov::test::tst_feditstar::TypeText;

class TestFormEditStar : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;

private slots:
    void init()
    {
        ResetGlobalOptions();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        vcl::SetUiServices(nullptr);
    }

    void confirmingWithoutChangesKeepsTheCatalogueData()
    {
        TStarItem star = CatalogueStar();
        QVERIFY(Edit(star, [](TFormEditStar& form) {
            // 270.1234567 / 15 = 18.00823 hours, that is 18 h 0 min 29.630 s.
            QCOMPARE(form.EdRaHms.Text(), QStringLiteral("18 00 29.630"));
            QCOMPARE(form.EdDeHms.Text(), QStringLiteral("+45 30 00.00"));
            QCOMPARE(form.EdName.Text(), QStringLiteral("TYC 1234"));
            QVERIFY(form.CBBV.Checked());
            form.ButOk.Click();
        }));
        // RA and magnitude keep their full digits because nobody edited them, while x and flux
        // come back rounded as displayed: 123.456 becomes 123.46 and 1234.56789 becomes 1234.568.
        QCOMPARE(star.RA, 270.1234567);
        QCOMPARE(star.Mag, 12.34567);
        QVERIFY(star.HasRADec && star.HasMag && star.AstroRef && star.PhotoRef);
        QCOMPARE(star.Xc, 123.46f);
        QCOMPARE(star.Flux, 1234.568);
        QCOMPARE(star.GetName(), std::string("TYC 1234"));
    }

    void cancelChangesNothing()
    {
        TStarItem star = CatalogueStar();
        QVERIFY(!Edit(star, [](TFormEditStar& form) {
            form.EdX.SetValue(5.0);
            form.ButCancel.Click();
        }));
        QCOMPARE(star.Xc, 123.456f);
    }

    void typingAMagnitudeMakesAPhotometricReference()
    {
        TStarItem star;
        star.Flux = 500.0;
        QVERIFY(Edit(star, [](TFormEditStar& form) {
            QVERIFY(form.State.MagUnset);
            // A star without a magnitude opens with the cursor in that field, and typing a value
            // ticks the photometric reference by itself. Return then confirms the dialog.
            QVERIFY(form.EdMag.hasFocus());
            QVERIFY(!form.CBRefP.Checked());
            TypeText(form.EdMag, "12.5");
            QVERIFY(form.CBRefP.Checked());
            QTest::keyClick(&form.EdMag, Qt::Key_Return);
        }));
        QVERIFY(star.HasMag);
        QVERIFY(star.PhotoRef);
        QCOMPARE(star.Mag, 12.5);
        // The coordinate fields were not touched, so confirming must not give the star a position.
        QVERIFY(!star.HasRADec);
    }

    void theTwoViewsOfACoordinateFollowEachOther()
    {
        TStarItem star;
        QVERIFY(Edit(star, [](TFormEditStar& form) {
            TypeText(form.EdDeHms, "-00 30 00");
            // The sign has to come from the text, because the degrees are zero and -0 as a number
            // would lose it: -(30 / 60) = -0.5.
            QCOMPARE(form.EdDec.GetValue(), -0.5);
            TypeText(form.EdRA, "270");
            QCOMPARE(form.EdRaHms.Text(), QStringLiteral("18 00 00.000"));
            TypeText(form.EdRaHms, "01 02 03.456");
            // 1 h + 2 / 60 + 3.456 / 3600 = 1.0342933 h, times 15 gives 15.5144 degrees. In the
            // other direction 0.26 degrees is 15.6 minutes, hence 15 36.00.
            QCOMPARE(form.EdRA.GetValue(), 15.5144);
            TypeText(form.EdDec, "-12.26");
            QCOMPARE(form.EdDeHms.Text(), QStringLiteral("-12 15 36.00"));
            form.ButOk.Click();
        }));
        QVERIFY(star.HasRADec);
        QCOMPARE(star.RA, 15.5144);
        QCOMPARE(star.Dec, -12.26);
        // Unlike a typed magnitude, typed coordinates do not turn the star into a reference.
        QVERIFY(!star.AstroRef);
    }

    void theReferenceMarkAloneIsAChange()
    {
        TStarItem star = CatalogueStar();
        QVERIFY(Edit(star, [](TFormEditStar& form) {
            QTest::mouseClick(&form.CBRefA, Qt::LeftButton);
            QVERIFY(!form.CBRefA.Checked());
            form.ButOk.Click();
        }));
        QVERIFY(!star.AstroRef);
        // Removing the mark leaves the catalogue position itself in place.
        QVERIFY(star.HasRADec);
    }

    void uncheckingBVWritesNoColourIndex()
    {
        TStarItem star = CatalogueStar();
        QVERIFY(Edit(star, [](TFormEditStar& form) {
            QTest::mouseClick(&form.CBBV, Qt::LeftButton);
            QVERIFY(!form.CBBV.Checked());
            TypeText(form.EdName, "Nova");
            form.ButOk.Click();
        }));
        // 99 is the value that stands for a missing colour index; the old 0.65 must not survive
        // the unticked box.
        QCOMPARE(star.BV, 99.0f);
        QCOMPARE(star.GetName(), std::string("Nova"));
    }
};

ORVETICA_GUI_TEST_MAIN(TestFormEditStar)
#include "tst_fEditStar.moc"
