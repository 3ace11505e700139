// The chart's date and time dialog: universal and local time, OK and Cancel,
// the recent dates, the calendar following typed fields (not an impossible
// date), and the day step through the year's end.

#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "atlas/fSetTime.h"
#include "base/options/TOVOptions.h"
#include "vcl/JulianDates.h"
#include "vcl/RecordingUiServices.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace ov;

namespace {

// 30 June 2024, 20:00 UT.
const double kSetTimeEvening = JulianDate(2024, 6, 30.0 + 20.0 / 24.0);

class TestFormSetTime : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;

    // ExecuteSetTime with Act answering the shown dialog (Cancel unless it
    // closes it).
    double Execute(double jd, double offset, const std::function<void(TFormSetTime&)>& act)
    {
        vcl::SetModalHook([&](vcl::TForm& shown) {
            auto* form = dynamic_cast<TFormSetTime*>(&shown);
            QVERIFY(form != nullptr);
            // The last showing's deactivation first, so that this one stays active.
            QCoreApplication::processEvents();
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form));
            // Shown again, the offscreen window is still the focus window and
            // gets no new activation: the application is told directly.
            if (QApplication::activeWindow() != form) QApplication::setActiveWindow(form);
            act(*form);
            if (form->isVisible() && form->ModalResult() == vcl::mrNone) form->ButCa.Click();
        });
        const double result = ExecuteSetTime(nullptr, jd, offset);
        vcl::SetModalHook(nullptr);
        return result;
    }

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
        delete FormSetTime();
        vcl::SetUiServices(nullptr);
    }

    void localTimeShownAndUniversalTimeReturned()
    {
        QCOMPARE(Execute(kSetTimeEvening, 0.0,
                         [](TFormSetTime& form) {
                             QVERIFY(!form.FirstShow);
                             QCOMPARE(form.Calendar.selectedDate(), QDate::currentDate());
                             QCOMPARE(form.EDhh.GetIntValue(), 20);
                             // no image
                             QVERIFY(!form.ButMPTime.isEnabled());
                             form.RbLT.setChecked(true);
                         }),
                 0.0);
        const double back = Execute(kSetTimeEvening, 2.0 / 24.0, [](TFormSetTime& form) {
            QVERIFY(form.IsLocalTime());
            QCOMPARE(form.EdD.GetIntValue(), 30);
            QCOMPARE(form.EDhh.GetIntValue(), 22);
            QCOMPARE(form.EDmm.GetIntValue(), 0);
            QCOMPARE(form.EDss.GetIntValue(), 0);
            form.ButOK.Click();
        });
        QVERIFY(std::fabs(back - kSetTimeEvening) < 1e-8);
        // Kept as entered, in local time.
        QCOMPARE(GlobalOptions.Atlas.LastDate1, std::string("2024 06 30   22:00:00"));
        QCOMPARE(GlobalOptions.Atlas.LastDate2, std::string("-"));
    }

    void recentDatesKeepFourWithTheLastFirst()
    {
        GlobalOptions.Atlas.LastDate1 = "2020 01 02   03:04:05";
        GlobalOptions.Atlas.LastDate2 = "2021 01 02   03:04:05";
        GlobalOptions.Atlas.LastDate3 = "-";
        GlobalOptions.Atlas.LastDate4 = "2023 01 02   03:04:05";
        const auto ok = [](TFormSetTime& form) { form.ButOK.Click(); };
        Execute(kSetTimeEvening, 0.0, ok);
        QCOMPARE(GlobalOptions.Atlas.LastDate1, std::string("2024 06 30   20:00:00"));
        QCOMPARE(GlobalOptions.Atlas.LastDate2, std::string("2020 01 02   03:04:05"));
        QCOMPARE(GlobalOptions.Atlas.LastDate4, std::string("-"));
        Execute(kSetTimeEvening, 0.0, ok);
        QCOMPARE(GlobalOptions.Atlas.LastDate1, std::string("2024 06 30   20:00:00"));
        QCOMPARE(GlobalOptions.Atlas.LastDate2, std::string("2020 01 02   03:04:05"));
        QCOMPARE(GlobalOptions.Atlas.LastDate3, std::string("2021 01 02   03:04:05"));
        QCOMPARE(GlobalOptions.Atlas.LastDate4, std::string("-"));

        // An entry chosen fills the fields; "-" changes nothing.
        const double chosen = Execute(kSetTimeEvening, 0.0, [](TFormSetTime& form) {
            QCOMPARE(form.CBRecent.ItemCount(), 4);
            form.CBRecent.setFocus();
            form.CBRecent.SetItemIndex(3);
            form.CBRecentChange();
            QCOMPARE(form.EdY.GetIntValue(), 2024);
            form.CBRecent.SetItemIndex(2);
            form.CBRecentChange();
            QCOMPARE(form.EdY.GetIntValue(), 2021);
            QCOMPARE(form.EdM.GetIntValue(), 1);
            QCOMPARE(form.EdD.GetIntValue(), 2);
            QCOMPARE(form.EDss.GetIntValue(), 5);
            QCOMPARE(form.Calendar.selectedDate(), QDate(2021, 1, 2));
            form.ButOK.Click();
        });
        QVERIFY(std::fabs(chosen - JulianDate(2021, 1, 2.0 + (3.0 * 3600 + 4 * 60 + 5) / 86400.0)) < 1e-8);
    }

    void calendarFollowsTypedDatesOnly()
    {
        const double jd = Execute(kSetTimeEvening, 0.0, [](TFormSetTime& form) {
            form.EdM.setFocus();
            form.EdM.selectAll();
            QTest::keyClicks(&form.EdM, "2");
            // 30 February is no date: the calendar stays on today.
            QCOMPARE(form.Calendar.selectedDate(), QDate::currentDate());
            form.EdD.setFocus();
            form.EdD.selectAll();
            QTest::keyClicks(&form.EdD, "28");
            QCOMPARE(form.Calendar.selectedDate(), QDate(2024, 2, 28));
            form.EdD.selectAll();
            QTest::keyClicks(&form.EdD, "31");
            // "3" was a date, "31" February is none: the calendar stays on the 3rd.
            QCOMPARE(form.Calendar.selectedDate(), QDate(2024, 2, 3));
            // A date set from code does not move the calendar.
            form.EdY.SetValue(2030);
            QCOMPARE(form.Calendar.selectedDate(), QDate(2024, 2, 3));
            form.EdY.SetValue(2024);
            form.ButOK.Click();
        });
        // 31 February 2024 runs on to 2 March.
        QCOMPARE(jd, JulianDate(2024, 3, 2.0 + 20.0 / 24.0));
    }

    void calendarClickAndDaySteps()
    {
        Execute(JulianDate(2024, 12, 31.5), 0.0, [](TFormSetTime& form) {
            form.EdD.setFocus();
            form.EdD.StepUp();
            QCOMPARE(form.EdY.GetIntValue(), 2025);
            QCOMPARE(form.EdM.GetIntValue(), 1);
            QCOMPARE(form.EdD.GetIntValue(), 1);
            QCOMPARE(form.EDhh.GetIntValue(), 12);
            form.EDhh.setFocus();
            for (int i = 0; i < 12; ++i)
                form.EDhh.StepDown();
            form.EDhh.StepDown();
            QCOMPARE(form.EdY.GetIntValue(), 2024);
            QCOMPARE(form.EdD.GetIntValue(), 31);
            QCOMPARE(form.EDhh.GetIntValue(), 23);
            form.CalendarClick(QDate(2023, 5, 17));
            QCOMPARE(form.EdY.GetIntValue(), 2023);
            QCOMPARE(form.EdM.GetIntValue(), 5);
            QCOMPARE(form.EdD.GetIntValue(), 17);
            QVERIFY(form.EdD.hasFocus());
        });
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormSetTime)
#include "tst_fSetTime.moc"
