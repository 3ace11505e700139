/*
 * Drives the two dialogs for minor planet reports, the 80-column one and the ADES one. Each test
 * makes its own form, feeds it through setters, typed text or clicks, and reads back numbers,
 * shown texts or a built report line. The last designation found and the ADES flags live outside
 * the forms, so the checks also look at what a closed dialog leaves there.
 */
#include "gui/support/GuiTestMain.h"

#include "astrometry/MpcDesignation.h"
#include "astrometry/fMPC80.h"
#include "astrometry/fMPCAdes.h"
#include "base/options/TOVOptions.h"
#include "vcl/JulianDates.h"
#include "vcl/RecordingUiServices.h"

#include <QtTest>

#include <memory>

using namespace ov;

class TestReportDialogs : public QObject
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

    void mpc80ReadsBackWhatItWasGiven()
    {
        std::unique_ptr<TFormMPC80> form(vcl::CreateForm<TFormMPC80>(nullptr));
        LastFoundMinorPlanet() = "123456";
        // Closes the dialog with OK as soon as it is shown, without touching a control.
        vcl::SetModalHook([](vcl::TForm& shown) { shown.SetModalResult(vcl::mrOk); });
        form->SetRaDec(15.25, -12.5);
        // 0.4 s before midnight: the next day at 00:00:00.
        form->SetDate(JulianToDateTime(JulianDate(2024, 3, 6.0)) - 0.4 / 86400.0);
        form->SetMagnitude(true, 18.25);
        QCOMPARE(form->ShowModal(), vcl::mrOk);
        // The number is packed to five characters: the leading 12 becomes the letter C (A is 10),
        // so 123456 turns into C3456.
        QCOMPARE(form->ObjectName(), std::string("C3456"));
        QCOMPARE(LastFoundMinorPlanet(), std::string("C3456"));
        // 15.25 degrees divided by 15 is 1.016667 h, or 1 h 1 min.
        QCOMPARE(form->EdRaSex.Text(), QStringLiteral("01 01 00.000"));
        QCOMPARE(form->EdDecSex.Text(), QStringLiteral("-12 30 00.00"));
        QCOMPARE(form->Ra(), 15.25);
        QCOMPARE(form->Dec(), -12.5);
        // 23:59:59.6 rounds up to a full second, and the carry must reach the date as well.
        QCOMPARE(form->Date(), JulianToDateTime(JulianDate(2024, 3, 6.0)));
        QVERIFY(form->MagnitudeChecked());
        // Notes adapt once per document.
        int document = 0;
        // The address of an int takes the place of a document. This works only as long as
        // SetDocument compares the pointer and does not read through it.
        form->SetDocument(reinterpret_cast<TAstroDocument*>(&document), true);
        form->SetDocument(reinterpret_cast<TAstroDocument*>(&document), true);
        QCOMPARE(form->NoteCode(), std::string("KC"));
        // A typed sexagesimal text sets the number.
        form->EdRaSex.SetText(QStringLiteral("02 00 00"));
        // 2 h times 15.
        QCOMPARE(form->Ra(), 30.0);
        // This value outlives the form, so it is put back for later tests.
        LastFoundMinorPlanet() = kFirstMinorPlanet;
    }

    void adesRefusesAMismatchedDesignationOnce()
    {
        std::unique_ptr<TFormMPCAdes> form(vcl::CreateForm<TFormMPCAdes>(nullptr));
        form->ButPerm.setChecked(true);
        // A provisional designation in the field for permanent ones is the mismatch.
        form->EdPerm.SetText(QStringLiteral("2024 AB123"));
        int32_t presses = 0;
        vcl::SetModalHook([&](vcl::TForm&) {
            // The first press is refused with a beep and leaves the result at mrNone; the second
            // press with the same text is accepted. The counter counts runs of the hook, not
            // presses, hence 1.
            form->ButOKClick();
            ++presses;
            if (form->ModalResult() == vcl::mrNone) form->ButOKClick();
        });
        QCOMPARE(form->ShowModal(), vcl::mrOk);
        QCOMPARE(ui_->Beeps, 1);
        QCOMPARE(presses, 1);
        QCOMPARE(GlobalOptions.Atlas.MPCFlags, AdesFlags(form->Values()));
    }

    void adesLineFromTheControls()
    {
        std::unique_ptr<TFormMPCAdes> form(vcl::CreateForm<TFormMPCAdes>(nullptr));
        TAdesAstrometry star;
        // Ra is set to 10 although the coordinates are marked as absent, so the zeros in the line
        // show that it is ignored.
        star.HasCoordinates = false;
        star.Ra = 10;
        form->SetAstrometry(star);
        form->SetMagnitude(false, 0);
        // 0.6 ms past midnight rounds up to .001 s in the line.
        form->SetObservationTime(JulianToDateTime(JulianDate(2024, 3, 5.0)) + 0.0006 / 86400.0);
        QCOMPARE(form->EdPhotRms.GetValue(), 0.99);
        const std::string line = form->BuildObservationLine("J95");
        QVERIFY2(line.find("|2024-03-05T00:00:00.001Z|  0.000000 | 0.000000 |") != std::string::npos,
                 line.c_str());
        QVERIFY(!form->CBPhotometry.Checked());
        QVERIFY(form->BuildHeaderLine().ends_with("|astCat "));
        QVERIFY(!form->Expanded());
        form->ButVarApeClick();
        QVERIFY(form->Expanded());
        // The range takes in the apertures 3, 5, 7, 9 and 11.
        QCOMPARE(form->ApertureMinimum(), 3);
        QCOMPARE(form->ApertureMaximum(), 11);
        QCOMPARE(form->ApertureStep(), 2);
    }
};

ORVETICA_GUI_TEST_MAIN(TestReportDialogs)
#include "tst_fReportDialogs.moc"
