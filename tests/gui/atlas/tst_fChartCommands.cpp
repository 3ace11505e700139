// The atlas window's commands offscreen: keys and the wheel on the chart,
// the time buttons and the date dialog, the brightness buttons' status
// text, the time panel and the narrow top panel, the alt-azimuth button,
// the services the telescope window and the scripts call, the Goto without
// a mount, the popup's centring and web items.

#include "gui/support/GuiTestMain.h"

#include "core/support/FakeTelescopeWindow.h"

#include "atlas/IFormChartMatch.h"
#include "atlas/PlanetSeries.h"
#include "atlas/TAChart.h"
#include "atlas/VizierAnswer.h"
#include "atlas/fChart.h"
#include "atlas/fGoto.h"
#include "atlas/fSetTime.h"
#include "base/SexagesimalTexts.h"
#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "documents/forms/IFormChart.h"
#include "documents/forms/IFormGUIMain.h"
#include "platform/Clock.h"
#include "tools/TAsk1f.h"
#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace ov;

namespace {

// Runs the window's commands through the handlers and menu actions the user would reach. The
// fixture puts the window into a fixed state, and the expected numbers in the tests are worked out
// from that state.
class TestChartCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    // Owned by the fixture: made in init(), deleted in cleanup().
    TFormChart* form_ = nullptr;

    double Field() const { return form_->Engine.Chart->Field; }
    // Calls the handler directly, so the shift state is what is passed here; KeysDown plays no
    // part in building it.
    void Key(int32_t key, vcl::TShiftState shift = {}) { form_->FormKeyDown(key, shift); }
    // Only x is varied by the tests: where along its width a time button is pressed decides
    // between a step back, none and a step forward.
    void PressTime(TSMyButton& button, int32_t x) { button.OnMouseDown(&button, vcl::mbLeft, {}, x, 5); }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
        GlobalOptions.Catalog1.FormatID = 0;
        GlobalOptions.Catalog2.FormatID = 0;
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        form_ = vcl::CreateForm<TFormChart>(nullptr);
        form_->Show();
        // The size, the centre at RA 120, Dec 30 and the field of 10 degrees are the starting
        // point the tests count on. The events are processed before centring, so that the new
        // layout is already in place.
        form_->resize(900, 600);
        QCoreApplication::processEvents();
        form_->CentreOn(120.0, 30.0, 10.0);
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        delete form_;
        form_ = nullptr;
        // The date dialog outlives the command that opened it and is looked up in the form
        // registry. Without one the lookup gives null, and deleting null does nothing.
        delete vcl::FindForm<TFormSetTime>();
        vcl::SetUiServices(nullptr);
        WebCatalogAnswer.Clear();
        ResetPlanetSeries();
        ResetGlobalOptions();
    }

    void keysZoomPanAndToggle()
    {
        // Page Up zooms out by a full step, 10 / 0.707 = 14.14. Shift with Page Down zooms in by a
        // fifth step, to 9.33. The smaller step must not stick, so ZoomStep is expected at 1 after
        // the key.
        Key(vcl::VK_PRIOR);
        QVERIFY(std::fabs(Field() - 10.0 / 0.707) < 1e-6);
        QCOMPARE(form_->Engine.ZoomStep, 1.0);
        form_->CentreOn(120.0, 30.0, 10.0);
        Key(vcl::VK_NEXT, {vcl::ssShift});
        QVERIFY(std::fabs(Field() - 10.0 * std::pow(0.707, 0.2)) < 1e-6);

        // Shift+Left pans a fifth of the plain step along RA.
        form_->CentreOn(120.0, 0.0, 8.0);
        // Left raises RA, since east lies to the left on a chart that is not mirrored. Starting on
        // the equator keeps the declination out of the step.
        Key(vcl::VK_LEFT);
        double plain = 0, dec = 0;
        form_->Engine.Chart->GetCentre(plain, dec);
        form_->CentreOn(120.0, 0.0, 8.0);
        Key(vcl::VK_LEFT, {vcl::ssShift});
        double fifth = 0;
        form_->Engine.Chart->GetCentre(fifth, dec);
        QVERIFY(plain > 120.0);
        // The chart keeps its centre to a fraction of an arcsecond.
        QVERIFY(std::fabs((fifth - 120.0) * 5.0 - (plain - 120.0)) < 1e-3);

        const int32_t color = GlobalOptions.Atlas.StarsColor;
        Key('C');
        // The key flips the lowest bit, so pressing it twice restores the setting.
        QCOMPARE(GlobalOptions.Atlas.StarsColor, color ^ 1);
        const bool labels = GlobalOptions.Atlas.ShowBayerLabel;
        Key('L');
        QCOMPARE(GlobalOptions.Atlas.ShowBayerLabel, !labels);
        Key('L', {vcl::ssShift});
        // The same value as before: with Shift held, L leaves the labels alone.
        QCOMPARE(GlobalOptions.Atlas.ShowBayerLabel, !labels);

        Key('C', {vcl::ssShift});
        // Shift turns C from the colour switch into a copy of the chart bitmap, and the copy is as
        // wide as the original.
        QVERIFY(ui_->ClipboardBitmap != nullptr);
        QCOMPARE(ui_->ClipboardBitmap->Width(), form_->Engine.ChartBitmap->Width());
        QCOMPARE(form_->StatusText(), std::string("Copy image to the clipboard"));
    }

    void saturationAndHaloArePromptedFor()
    {
        // The prompt is made here so that the hook can reach its fields; the command must show
        // this very instance, which the hook checks by address.
        std::unique_ptr<TAsk1f> ask(vcl::CreateForm<TAsk1f>(nullptr));
        // The memory is static and would carry answers from one prompt or test to the next, so it
        // is cleared at both ends.
        TAsk1f::Memory().Clear();
        GlobalOptions.Atlas.StarsSaturation = 50;
        GlobalOptions.Atlas.StarsHalo = 40;
        vcl::SetModalHook([&ask](vcl::TForm& shown) {
            QCOMPARE(&shown, static_cast<vcl::TForm*>(ask.get()));
            // The prompt opens with the current option; OK then writes the new number back.
            QCOMPARE(ask->Ed1.GetValue(), 50.0);
            ask->Ed1.SetValue(70);
            ask->ButOK.Click();
        });
        Key('S');
        QCOMPARE(GlobalOptions.Atlas.StarsSaturation, 70);
        vcl::SetModalHook([&ask](vcl::TForm&) {
            // A changed number followed by Cancel must leave the halo at 40.
            ask->Ed1.SetValue(0);
            ask->ButCa.Click();
        });
        Key('H');
        QCOMPARE(GlobalOptions.Atlas.StarsHalo, 40);
        vcl::SetModalHook(nullptr);
        TAsk1f::Memory().Clear();
    }

    void f3OrCtrlFOnReleaseOpensTheFindDialog()
    {
        int32_t shown = 0;
        vcl::SetModalHook([&shown](vcl::TForm& form) {
            auto* dialog = dynamic_cast<TFormGoto*>(&form);
            QVERIFY(dialog != nullptr);
            ++shown;
            dialog->ButCa.Click();
        });
        // Two after F1 is F3, as the function keys have consecutive codes.
        int32_t key = vcl::VK_F1 + 2;
        form_->FormKeyUp(key, {});
        QCOMPARE(shown, 1);
        // F3 counts only without modifiers, so neither Shift nor Ctrl may raise the counter from
        // 1. F needs Ctrl, which gives the second dialog.
        form_->FormKeyUp(key, {vcl::ssShift});
        form_->FormKeyUp(key, {vcl::ssCtrl});
        QCOMPARE(shown, 1);
        key = 'F';
        form_->FormKeyUp(key, {vcl::ssCtrl});
        QCOMPARE(shown, 2);
        vcl::SetModalHook(nullptr);
        // The dialog stays alive after its cancel, and cleanup() in this class does not remove it.
        delete FormGoto();
    }

    void aWheelNotchZoomsByAFifthStep()
    {
        // One notch is 120. Turning it down zooms out by a fifth step, 10 / 0.933 = 10.72; with
        // Ctrl the exponent halves to 0.1, and one notch up gives 9.66. The result true tells the
        // caller that the wheel was used up.
        QVERIFY(form_->FormMouseWheel(-120, {}));
        QVERIFY(std::fabs(Field() - 10.0 / std::pow(0.707, 0.2)) < 1e-6);
        form_->CentreOn(120.0, 30.0, 10.0);
        QVERIFY(form_->FormMouseWheel(120, {vcl::ssCtrl}));
        QVERIFY(std::fabs(Field() - 10.0 * std::pow(0.707, 0.1)) < 1e-6);
        QCOMPARE(form_->Engine.ZoomStep, 1.0);
    }

    void timeButtonsStepFromTheirHalves()
    {
        const double jd = 2460000.5;
        form_->Engine.Chart->SetDate(jd);
        TSMyButton& b = form_->ButHou1;
        // The tag is the step in minutes: 60 for one hour.
        QCOMPARE(b.Tag, 60);
        // A press just beside the middle changes nothing. The right end steps forward, here by
        // 1/24 day, and the left end back, for ButDay2 by 7 days.
        PressTime(b, b.width() / 2 + 1);
        QCOMPARE(form_->Engine.Chart->GetDate(), jd);
        PressTime(b, b.width() - 1);
        QVERIFY(std::fabs(form_->Engine.Chart->GetDate() - (jd + 1.0 / 24.0)) < 1e-9);
        PressTime(form_->ButDay2, 0);
        QVERIFY(std::fabs(form_->Engine.Chart->GetDate() - (jd + 1.0 / 24.0 - 7.0)) < 1e-9);
        // These dates are far from the present, so the options keep them; after the "now" button
        // the stored date is 0 again.
        QCOMPARE(GlobalOptions.Atlas.LastJD, form_->Engine.Chart->GetDate());

        ui_->KeysDown.insert(vcl::VK_CONTROL);
        PressTime(form_->ButTimeNow, 3);
        const double now = form_->Engine.Chart->GetDate();
        QVERIFY(std::fabs(now - NowUTCJulian()) < 1.0 / 1440.0);
        // With Ctrl held, "now" falls on a full minute. The tolerance is narrow but reachable:
        // near 2460000 neighbouring doubles lie about 4.7e-10 days apart, or 6.7e-7 minutes.
        const double minutes = (now - std::floor(now)) * 1440.0;
        QVERIFY(std::fabs(minutes - std::nearbyint(minutes)) < 1e-6);
        QCOMPARE(GlobalOptions.Atlas.LastJD, 0.0);
    }

    void theDateDialogSetsTheDateAndACancelKeepsIt()
    {
        const double jd = 2460000.5;
        form_->Engine.Chart->SetDate(jd);
        vcl::SetModalHook([](vcl::TForm& shown) {
            auto* dialog = dynamic_cast<TFormSetTime*>(&shown);
            QVERIFY(dialog != nullptr);
            // Cancel is pressed without touching the date, and the chart must still hold the exact
            // value set before.
            dialog->ButCa.Click();
        });
        form_->ButTimeSet.OnClick(&form_->ButTimeSet);
        QCOMPARE(form_->Engine.Chart->GetDate(), jd);
        vcl::SetModalHook([](vcl::TForm& shown) {
            auto* dialog = dynamic_cast<TFormSetTime*>(&shown);
            QVERIFY(dialog != nullptr);
            // The second run gives another date and presses OK, so the change can come only from
            // the dialog.
            dialog->SetJulianDate(2460010.75);
            dialog->ButOK.Click();
        });
        form_->ButTimeSet.OnClick(&form_->ButTimeSet);
        QVERIFY(std::fabs(form_->Engine.Chart->GetDate() - 2460010.75) < 1e-6);
    }

    void theServicesSetTheDateAndShowAField()
    {
        // Calls go through the interface, which is the view of the window that other parts of the
        // program have.
        IFormChart& chart = *form_;
        chart.SetDate(2460123.25);
        QCOMPARE(chart.GetDate(), 2460123.25);
        QCOMPARE(GlobalOptions.Atlas.LastJD, 2460123.25);

        GlobalOptions.Atlas.LumStars = 5;
        // The call resets more than the centre: the window grows from 600 to 700 pixels in height,
        // the star brightness drops from 5 to 2, and the requested 1.0 becomes a field of 0.693
        // degrees.
        chart.ShowField(83.8, -5.4, 1.0, 0.0, true);
        QCOMPARE(form_->width(), 900);
        QCOMPARE(form_->height(), 700);
        QCOMPARE(GlobalOptions.Atlas.LumStars, 2);
        QVERIFY(std::fabs(Field() - 0.693) < 1e-9);
        QVERIFY(chart.GetStarCount() >= 0);
        TSkyItem item;
        // An index equal to the count is one past the end, and -1 lies before the start. Both are
        // refused by the return value, so a caller must test it before using the item.
        QVERIFY(!chart.GetStarItem(chart.GetStarCount(), item));
        QVERIFY(!chart.GetObjectItem(-1, item));

        // The telescope window's pushes reach the mark.
        chart.SetTelescopePosition(83.8, -5.4, true);
        QCOMPARE(form_->Engine.TelescopeRA, 83.8);
        QVERIFY(form_->Engine.TelescopeOnChart);
        chart.SetSecondPosition(84.0, -5.0);
        QCOMPARE(form_->Engine.SecondRA, 84.0);
    }

    void brightnessButtonsShowTheirStep()
    {
        // Starting at 6, the up button ends at +5 and not at 7, while the down button takes -2 to
        // -3. The status text shows the step after the change, with its sign.
        GlobalOptions.Atlas.LumStars = 6;
        form_->ButStarUp.OnClick(&form_->ButStarUp);
        QCOMPARE(form_->StatusText(), std::string("Stars brightness +5"));
        GlobalOptions.Atlas.LumStars = -2;
        form_->ButStarDown.OnClick(&form_->ButStarDown);
        QCOMPARE(form_->StatusText(), std::string("Stars brightness -3"));
        form_->ButObjectsMore.OnClick(&form_->ButObjectsMore);
        QCOMPARE(form_->StatusText(), std::string("Magnitude: +1.0"));
    }

    void theTimePanelAndANarrowWindow()
    {
        // The height with the time panel closed is the measure for the later checks, as it depends
        // on the style.
        const int32_t closed = form_->PanelTop.height();
        QVERIFY(!GlobalOptions.Atlas.ShowTimePanel);
        form_->ButViewTime.OnClick(&form_->ButViewTime);
        QVERIFY(GlobalOptions.Atlas.ShowTimePanel);
        // Opening the panel adds exactly its own height, and the paint box moves down with it,
        // keeping the gap of 2 pixels.
        QCOMPARE(form_->PanelTop.height(), closed + form_->PanelButtonsTime.height());
        QCOMPARE(form_->PBoxCh.y(), form_->PanelTop.height() + 2);
        form_->ButViewTime.OnClick(&form_->ButViewTime);
        QVERIFY(!GlobalOptions.Atlas.ShowTimePanel);
        QCOMPARE(form_->PanelTop.height(), closed);

        // Too narrow for one line: the second row goes under the first.
        form_->resize(420, 500);
        QCoreApplication::processEvents();
        QVERIFY(form_->PanelButtons2.y() > form_->PanelButtons1.y());
        QVERIFY(form_->PanelTop.height() > closed);
        form_->resize(1200, 500);
        QCoreApplication::processEvents();
        QCOMPARE(form_->PanelButtons2.y(), form_->PanelButtons1.y());
        QCOMPARE(form_->PanelTop.height(), closed);
    }

    void theAltAzimuthButtonTakesTheHorizonAlong()
    {
        // The horizon starts switched off in both the option and the button, so that the change
        // made by the alt-azimuth button can be seen, and also that leaving the mode undoes it.
        GlobalOptions.Atlas.ShowHorizon = false;
        form_->ButHorizon.SetDown(false);
        form_->ButAltazMode.SetDown(true);
        form_->ButAltazMode.OnClick(&form_->ButAltazMode);
        QVERIFY(form_->Engine.Chart->AltAzMode);
        QVERIFY(form_->ButHorizon.Down());
        QVERIFY(form_->ButMeridian.Down());
        form_->ButAltazMode.SetDown(false);
        form_->ButAltazMode.OnClick(&form_->ButAltazMode);
        QVERIFY(!form_->ButHorizon.Down());
        QVERIFY(!GlobalOptions.Atlas.ShowHorizon);
    }

    void aGotoWithoutMountOpensTheCameraWindow()
    {
        int32_t made = 0;
        // The maker only counts its calls and creates no window. It holds a reference to a local
        // variable, so it has to be removed before the function returns.
        FormGUIMainMaker() = [&made] { ++made; };
        form_->ButGotoScope.OnClick(&form_->ButGotoScope);
        FormGUIMainMaker() = nullptr;
        QCOMPARE(made, 1);
        // The target became the chart's centre, without a name.
        QVERIFY(form_->Engine.TargetName.empty());
        // RA 120 is the chart's centre from init().
        QVERIFY(std::fabs(form_->Engine.TargetRA - 120.0) < 1e-6);
    }

    void theAladinItemsAndTheIdentificationButtons()
    {
        form_->Engine.TargetRA = 150.0;
        form_->Engine.TargetDec = -5.5;
        // The field width is in arcminutes: 15 / 60 gives the fov of 0.25 degrees in the address.
        // RA 150 degrees is 10h 00m, Dec -5.5 is -05 30 00, and the blanks are written as %20.
        GlobalOptions.PlateSolve.FieldX = 15.0;
        form_->AladinWebSiteFov1.OnClick(&form_->AladinWebSiteFov1);
        QCOMPARE(ui_->OpenedUrls.size(), size_t(1));
        QCOMPARE(ui_->OpenedUrls[0], std::string("https://aladin.cds.unistra.fr/AladinLite/"
                                                 "?target=10%2000%2000.000%20-05%2030%2000.00&fov=0.25"));
        form_->AladinWebSite1.OnClick(&form_->AladinWebSite1);
        QCOMPARE(ui_->OpenedUrls.size(), size_t(2));
        // The second item takes its field from another source, so the same target gives a
        // different address.
        QVERIFY(ui_->OpenedUrls[1] != ui_->OpenedUrls[0]);

        // The main window's commands reach the matching through the window.
        QCOMPARE(FormChartMatch(), static_cast<IFormChartMatch*>(form_));
        // Without an image both identifications ask for one.
        form_->ButAuto.OnClick(&form_->ButAuto);
        form_->ButManual.OnClick(&form_->ButManual);
        QCOMPARE(ui_->Boxes.size(), size_t(2));
        QCOMPARE(ui_->Boxes[0].Text, std::string("One image is required for this operation"));
        QCOMPARE(ui_->Boxes[1].Caption, std::string("Warning"));
    }

    void thePopupCentresFromTheTelescopeAndOpensAladin()
    {
        double ra = 0.0;
        double dec = 0.0;
        // Neither an image nor a telescope window: the chart stays.
        form_->CenterImage1.Action().trigger();
        form_->CenterTelescope1.Action().trigger();
        form_->Engine.Chart->GetCentre(ra, dec);
        QVERIFY(std::fabs(ra - 120.0) < 1e-6 && std::fabs(dec - 30.0) < 1e-6);
        {
            // The inner block limits the life of the fake telescope window, so the checks before
            // it run without one.
            test::TFakeTelescopeWindow telescope;
            // The telescope reports RA in hours: 10 hours become 150 degrees on the chart. While
            // it is not connected its position is ignored, and centring on it leaves the field at
            // 10.
            telescope.Ra = 10.0;
            telescope.Dec = 20.0;
            telescope.Connected = false;
            form_->CenterTelescope1.Action().trigger();
            form_->Engine.Chart->GetCentre(ra, dec);
            QVERIFY(std::fabs(ra - 120.0) < 1e-6);
            telescope.Connected = true;
            form_->CenterTelescope1.Action().trigger();
            form_->Engine.Chart->GetCentre(ra, dec);
            QVERIFY(std::fabs(ra - 150.0) < 1e-6 && std::fabs(dec - 20.0) < 1e-6);
            QVERIFY(std::fabs(Field() - 10.0) < 1e-9);
        }

        form_->Engine.TargetRA = 150.0;
        form_->Engine.TargetDec = -5.5;
        GlobalOptions.PlateSolve.FieldX = 15.0;
        form_->AladinWebSiteFov1.Action().trigger();
        form_->AladinWebSite1.Action().trigger();
        QCOMPARE(ui_->OpenedUrls.size(), size_t(2));
        QCOMPARE(ui_->OpenedUrls[0], AladinLiteURL(150.0, -5.5, 0.25));
        // The chart's field widened by the paint box's aspect.
        const double wide =
            std::clamp(10.0 * (form_->PBoxCh.width() + 1.0) / (form_->PBoxCh.height() + 1.0), 0.01, 50.0);
        QCOMPARE(ui_->OpenedUrls[1], AladinLiteURL(150.0, -5.5, wide));
    }

    void theSimbadItemOpensTheLookup()
    {
        form_->Engine.TargetRA = 150.0;
        form_->Engine.TargetDec = -5.5;
        form_->Engine.TargetName = "NGC 3115";
        form_->SimbadWebSite1.OnClick(&form_->SimbadWebSite1);
        QCOMPARE(ui_->OpenedUrls.size(), size_t(1));
        // Only the end of the address is checked, which holds the search radius.
        QVERIFY(QString::fromStdString(ui_->OpenedUrls[0]).endsWith(QStringLiteral("&Radius=0.2")));
        // Centres on the stored target and not on the mouse: RA 150, Dec -5.5, so adding 5.5 to
        // the declination must give nearly zero.
        form_->CenterHere1.OnClick(&form_->CenterHere1);
        double ra = 0, dec = 0;
        form_->Engine.Chart->GetCentre(ra, dec);
        QVERIFY(std::fabs(ra - 150.0) < 1e-6 && std::fabs(dec + 5.5) < 1e-6);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestChartCommands)
#include "tst_fChartCommands.moc"
