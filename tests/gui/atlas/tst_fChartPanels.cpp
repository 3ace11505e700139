// The atlas window's planning panels offscreen: one strip at a time with its
// menu check mark, the mosaic buttons, status line and clipboard copies, the
// overlaid images added, stepped through, deleted, coloured and blinked on
// manual timers, and the rotator's hold, mirror, angle and move against the
// rotator simulator.

#include "gui/support/GuiTestMain.h"

#include "atlas/PlanetSeries.h"
#include "atlas/TAChart.h"
#include "atlas/VizierAnswer.h"
#include "atlas/fChart.h"
#include "base/Colors.h"
#include "base/geometry/AngleUnits.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "base/wcs/TWcsSolution.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalRotator.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "platform/UserLocale.h"
#include "tools/TAsk1f.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <cmath>
#include <memory>

using namespace ov;

namespace {

// A calibrated image of 200 x 100 pixels, 2" each, on RA, Dec (degrees),
// turned by Turn degrees.
std::unique_ptr<TAstroDocument> PanelsCalibratedImage(double ra, double dec, double turn = 0.0)
{
    // The turn changes only the CD matrix, so images with different turns keep the same centre and
    // pixel size. They cover 400" x 200".
    std::unique_ptr<TAstroDocument> doc = TAstroDocument::CreateBlank(200, 100, false, true);
    TWcsSolution& wcs = doc->Image->Wcs;
    // Two arc seconds in radians, about 9.7e-6, because the solution keeps its angles in radians.
    const double s = 2.0 / 3600.0 * kRadPerDeg;
    const double c = std::cos(turn * kRadPerDeg), n = std::sin(turn * kRadPerDeg);
    wcs.CRVAL1 = ra * kRadPerDeg;
    wcs.CRVAL2 = dec * kRadPerDeg;
    // The middle of the image with pixels counted from 0: (200 - 1) / 2 = 99.5 and (100 - 1) / 2 =
    // 49.5.
    wcs.CRPIX1 = 99.5;
    wcs.CRPIX2 = 49.5;
    // With no turn this leaves -s and s on the diagonal, so RA falls as x grows and Dec rises with
    // y. The determinant is -s * s for every turn, which keeps scale and handedness.
    wcs.CD11 = -s * c;
    wcs.CD12 = s * n;
    wcs.CD21 = s * n;
    wcs.CD22 = s * c;
    // Comes after the last of the fields it derives from; the image is declared calibrated only
    // once the solution is complete.
    wcs.UpdateDerived();
    doc->Image->HasWcs = true;
    return doc;
}

// Runs the atlas window on a clock that only the tests move, so blinking, held buttons and rotator
// polls can be checked to the millisecond without waiting. Prompts are answered by modal hooks,
// and message boxes are recorded instead of shown.
class TestChartPanels : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    // The one prompt form that the overlap, opacity and blink period questions share; the hooks
    // type into it directly.
    std::unique_ptr<TAsk1f> ask_;
    // Must outlive the timers that read it, so cleanup detaches it while this member still exists.
    platform::TManualClock clock_;
    TFormChart* form_ = nullptr;
    // Owned here, while the engine holds a plain pointer to it. Cleanup clears that pointer first
    // and frees the image after the form.
    std::unique_ptr<TAstroDocument> field_;

    TAtlasEngine& Engine() { return form_->Engine; }
    void Press(TSMyButton& button) { button.OnClick(&button); }
    // Press and release are separate calls, so that a test can let time pass between them.
    void Hold(TSMyButton& button, vcl::TShiftState shift = {})
    {
        button.OnMouseDown(&button, vcl::mbLeft, shift, 5, 5);
    }
    void Release(TSMyButton& button) { button.OnMouseUp(&button, vcl::mbLeft, {}, 5, 5); }
    // The rotator panel on a calibrated field image.
    void ShowRotator()
    {
        // The turn of 25 degrees is what the test of the north angle expects to find again.
        field_ = PanelsCalibratedImage(120.0, 30.0, 25.0);
        Engine().FieldDocument = field_.get();
        form_->Rotator1Click();
        QVERIFY(Engine().RotatorVisible);
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
        GlobalOptions.Catalog1.FormatID = 0;
        GlobalOptions.Catalog2.FormatID = 0;
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        // The clock and the manual timers are set before the forms are created, so that the forms'
        // timers run on it from the start.
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        ask_.reset(vcl::CreateForm<TAsk1f>(nullptr));
        // Cleared before and after each test, so that an answer kept from one prompt cannot turn
        // up as the start value of another test's prompt.
        TAsk1f::Memory().Clear();
        form_ = vcl::CreateForm<TFormChart>(nullptr);
        form_->Show();
        form_->resize(900, 600);
        // Lets the events of showing and resizing run now, before a test measures the position of
        // a label or strip.
        QCoreApplication::processEvents();
        // RA 120 degrees is 8 h, which the clipboard test relies on, and the images test places
        // its images around this centre.
        form_->CentreOn(120.0, 30.0, 10.0);
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        if (form_ != nullptr) form_->Engine.FieldDocument = nullptr;
        delete form_;
        form_ = nullptr;
        field_.reset();
        ask_.reset();
        TAsk1f::Memory().Clear();
        // The rotator facade goes only after the form, whose handlers use it.
        ResetObservatoryFacades();
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        WebCatalogAnswer.Clear();
        ResetPlanetSeries();
        ResetGlobalOptions();
    }

    void onePanelShowsAtATime()
    {
        // Measured with no strip open, as the base for the comparisons below.
        const int32_t labelTop = form_->LabError.y();
        form_->Mosaic1Click();
        QVERIFY(Engine().MosaicVisible);
        QVERIFY(!form_->PanelMosaic.isHidden());
        QVERIFY(form_->Mosaic1.Checked());
        QCOMPARE(form_->PanelMosaic.y(), form_->PanelTop.height());
        // The label moves down by the height of the images strip plus 5 pixels, although the strip
        // now open is the mosaic.
        QCOMPARE(form_->LabError.y(), labelTop + form_->PanelImages.height() + 5);

        // "I" of the keyboard shows the images panel and closes the mosaic.
        int32_t key = 'I';
        form_->FormKeyDown(key, {});
        QVERIFY(Engine().ImagesVisible);
        QVERIFY(form_->ButImages.Down());
        QVERIFY(form_->Images1.Checked());
        QVERIFY(!Engine().MosaicVisible);
        QVERIFY(form_->PanelMosaic.isHidden());
        QVERIFY(!form_->Mosaic1.Checked());

        ShowRotator();
        QVERIFY(!Engine().ImagesVisible);
        QVERIFY(!form_->ButImages.Down());
        QVERIFY(form_->Rotator1.Checked());
        QVERIFY(!form_->PanelRotator.isHidden());

        // "Close" of each menu hides its own strip.
        form_->RotatorClose1.Click();
        QVERIFY(!Engine().RotatorVisible);
        QVERIFY(form_->PanelRotator.isHidden());
        // With the last strip closed the label is back where it started, so the offset has not
        // added up over three panels.
        QCOMPARE(form_->LabError.y(), labelTop);
        form_->Images1Click();
        form_->ImagClose1.Click();
        QVERIFY(!Engine().ImagesVisible);
        form_->Mosaic1Click();
        form_->MosaicClose1.Click();
        QVERIFY(!Engine().MosaicVisible);
        // None of the switches above raised a warning.
        QVERIFY(ui_->Boxes.empty());
    }

    void mosaicButtonsStepTheGridAndShowTheStatus()
    {
        GlobalOptions.Observatory.CCDFieldX = 30.5;
        GlobalOptions.Observatory.CCDFieldY = 20.2;
        Engine().FrameAngle = 0.0;
        form_->Mosaic1Click();
        // The 3 x 3 grid and the 10% overlap are the values a new engine starts with. The two
        // escaped bytes are the degree sign in UTF-8.
        QCOMPARE(
            form_->StatusText(),
            std::string("Mosaic = 3 x 3    Field of view = 30.5' x 20.2'   0.0\xC2\xB0   Overlap = 10%"));
        Press(form_->ButMosaXPlus);
        Press(form_->ButMosaYMinus);
        QCOMPARE(Engine().MosaicCols, 4);
        QCOMPARE(Engine().MosaicRows, 2);
        Press(form_->ButMosaYMinus);
        // The rows went from 3 to 2 and then to 1; this last press must leave them at 1, as a
        // mosaic cannot be empty.
        Press(form_->ButMosaYMinus);
        QCOMPARE(Engine().MosaicRows, 1);

        Press(form_->ButMosaRotMinus);
        // The minus button raises the angle and plus lowers it. A plain press turns by 10 degrees,
        // from 0 to 10 here; with Ctrl and Shift it is 1, from 10 to 9, and with Ctrl alone 2,
        // from 9 to 7.
        QCOMPARE(Engine().FrameAngle, 10.0);
        // A click handler receives no shift state, so the keys are reported as held by the
        // recording services.
        ui_->SetKeyDown(vcl::VK_CONTROL, true);
        ui_->SetKeyDown(vcl::VK_SHIFT, true);
        Press(form_->ButMosaRotPlus);
        QCOMPARE(Engine().FrameAngle, 9.0);
        ui_->SetKeyDown(vcl::VK_SHIFT, false);
        Press(form_->ButMosaRotPlus);
        QCOMPARE(Engine().FrameAngle, 7.0);
        ui_->SetKeyDown(vcl::VK_CONTROL, false);
        QCOMPARE(
            form_->StatusText(),
            std::string("Mosaic = 4 x 1    Field of view = 30.5' x 20.2'   7.0\xC2\xB0   Overlap = 10%"));

        // The overlap prompt: 0 .. 50 %, whole numbers.
        vcl::SetModalHook([this](vcl::TForm& shown) {
            QCOMPARE(&shown, static_cast<vcl::TForm*>(ask_.get()));
            // The engine keeps the overlap as a fraction and the prompt shows percent: 0.10
            // appears as 10, and the answer 25 is stored as 0.25.
            QCOMPARE(ask_->Ed1.GetValue(), 10.0);
            ask_->Ed1.SetValue(25);
            ask_->ButOK.Click();
        });
        form_->MosaicOverlap1.Click();
        QCOMPARE(Engine().MosaicOverlap, 0.25);
        // Cancelled this time, so the 25% just stored must remain.
        vcl::SetModalHook([this](vcl::TForm&) { ask_->ButCa.Click(); });
        form_->MosaicOverlap1.Click();
        QCOMPARE(Engine().MosaicOverlap, 0.25);
    }

    void mosaicCopiesGoToTheClipboard()
    {
        Engine().MosaicCols = 3;
        Engine().MosaicRows = 2;
        form_->MosaicCopy3.Click();
        const QStringList lines = QString::fromStdString(ui_->Clipboard).split(QStringLiteral("\r\n"));
        // Six fields of the 3 x 2 grid, each line ended by a line break, give six lines and an
        // empty rest after the last break.
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines[0].startsWith(QStringLiteral("\"M1_a_1\" 0")));
        // The last name holds the running number 6, the letter c of the third column and the 2 of
        // the second row.
        QVERIFY(lines[5].startsWith(QStringLiteral("\"M6_c_2\" 0")));
        QVERIFY(lines[6].isEmpty());

        form_->MosaicCopy1.Click();
        QVERIFY(QString::fromStdString(ui_->Clipboard).startsWith(QStringLiteral("0")));
        // The copy without names has the same six lines, and each one starts directly with the
        // coordinates.
        QCOMPARE(QString::fromStdString(ui_->Clipboard).count(QStringLiteral("\r\n")), 6);

        // The spreadsheet copy takes the user's separator, RA in hours near 8.
        form_->MosaicCopy2.Click();
        const QString sheet = QString::fromStdString(ui_->Clipboard);
        const QChar separator = QChar::fromLatin1(platform::UserDecimalSeparator());
        // The fields lie on both sides of 8 h, so the first may start with 7 or with 8. Checking
        // the character after the digit proves that the user's separator was used.
        QVERIFY(sheet.startsWith(QStringLiteral("7") + separator) ||
                sheet.startsWith(QStringLiteral("8") + separator));
        // One tab in each of the six lines, between the two coordinates.
        QCOMPARE(sheet.count(QLatin1Char('\t')), 6);
    }

    void imagesAreAddedSteppedAndDeleted()
    {
        // No document and an uncalibrated one are both refused with a message, and neither enters
        // the list.
        form_->AddImageToChart(nullptr);
        std::unique_ptr<TAstroDocument> plain = TAstroDocument::CreateBlank(20, 20, false, true);
        form_->AddImageToChart(plain.get());
        QCOMPARE(ui_->Boxes.size(), size_t{2});
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Image"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("One image is required for this operation"));
        QCOMPARE(ui_->Boxes[1].Text, std::string("The image is not calibrated"));
        QCOMPARE(Engine().MappedImages.Count(), 0);
        // Without images "Next" leaves the chart where it is.
        Press(form_->ButImagesRight);

        std::unique_ptr<TAstroDocument> a = PanelsCalibratedImage(100.0, 30.0);
        std::unique_ptr<TAstroDocument> b = PanelsCalibratedImage(118.0, 30.0);
        std::unique_ptr<TAstroDocument> c = PanelsCalibratedImage(140.0, 30.0);
        for (TAstroDocument* doc : {a.get(), b.get(), c.get(), b.get()})
            form_->AddImageToChart(doc);
        // Four calls but three images: the second call with the same document adds nothing.
        QCOMPARE(Engine().MappedImages.Count(), 3);

        double ra = 0.0, dec = 0.0;
        // Reads the chart again at every call, so each comparison sees the centre after the latest
        // press.
        const auto centreRA = [&] {
            Engine().Chart->GetCentre(ra, dec);
            return ra;
        };
        // From the image nearest the centre (118): "Next" to lower RA, wrapping.
        Press(form_->ButImagesRight);
        // The centre at 120 lies nearest to the image at 118, and the next lower RA is 100. The
        // following press finds none lower and wraps to 140, and the left button then wraps back
        // to 100.
        QVERIFY(std::fabs(centreRA() - 100.0) < 1e-3);
        // Stepping moves the centre but keeps the field width.
        QCOMPARE(Engine().Chart->Field, 10.0);
        Press(form_->ButImagesRight);
        QVERIFY(std::fabs(centreRA() - 140.0) < 1e-3);
        Press(form_->ButImagesLeft);
        QVERIFY(std::fabs(centreRA() - 100.0) < 1e-3);

        // Deletes the image the chart stands on, the one at RA 100, so the other two remain.
        form_->ImagDelete1.Click();
        QCOMPARE(Engine().MappedImages.Count(), 2);
        QVERIFY(Engine().MappedImages.Items(0).Document != a.get());
        // Empties the list while the documents still exist; they belong to this function and are
        // freed when it returns.
        form_->ImagDeleteAll1.Click();
        QCOMPARE(Engine().MappedImages.Count(), 0);
    }

    void colourAndOpacityPromptsStoreTheOptions()
    {
        GlobalOptions.Atlas.ImagesColor = 0x123456;
        ui_->ColorAnswers.push_back(vcl::TColor(0x0000FF));
        form_->ImagColor1.Click();
        // The option stores red and blue in the opposite order to the dialog, so 0x123456 is
        // offered as 0x563412, and the answer 0x0000FF is stored as 0xFF0000.
        QCOMPARE(ui_->ColorDialogs.at(0), SwapRB(vcl::TColor(0x123456)));
        QCOMPARE(GlobalOptions.Atlas.ImagesColor, 0xFF0000);
        // An empty answer is a cancelled colour dialog, and the option must keep its value.
        ui_->ColorAnswers.push_back(std::nullopt);
        const int32_t blinkColour = GlobalOptions.Atlas.ImagesBlinkColor;
        form_->BlinkColor1.Click();
        QCOMPARE(GlobalOptions.Atlas.ImagesBlinkColor, blinkColour);

        GlobalOptions.Atlas.ImagesBlinkOpacity = 60;
        vcl::SetModalHook([this](vcl::TForm&) {
            QVERIFY(ask_->windowTitle().startsWith(QStringLiteral("Blink, Opacity")));
            // The prompt starts from the stored option, not from a fixed value.
            QCOMPARE(ask_->Ed1.GetValue(), 60.0);
            ask_->Ed1.SetValue(35);
            ask_->ButOK.Click();
        });
        form_->BlinkOpacity1.Click();
        QCOMPARE(GlobalOptions.Atlas.ImagesBlinkOpacity, 35);

        vcl::SetModalHook([this](vcl::TForm&) {
            // The prompt works in seconds and the option in milliseconds: 0.7 is the default of
            // 700, and 0.4 is stored as 400.
            QCOMPARE(ask_->Ed1.GetValue(), 0.7);
            ask_->Ed1.SetValue(0.4);
            ask_->ButOK.Click();
        });
        form_->BlinkFrequency1.Click();
        QCOMPARE(GlobalOptions.Atlas.ImagesBlinkTime, 400);
        // The timer takes the new period together with the option.
        QCOMPARE(form_->TimerBlink.Interval(), 400u);
    }

    void blinkingHidesTheImagesAtOnceAndHideStopsIt()
    {
        GlobalOptions.Atlas.ImagesBlinkTime = 700;
        form_->TimerBlink.SetInterval(700);
        // The handler acts on the button's state, so the state is set by hand before each direct
        // call.
        form_->ButImageBlink.SetDown(true);
        form_->ButImageBlinkClick();
        QVERIFY(form_->BlinkRunning());
        // Phase 1 is the hidden one and starts with the press itself, not with the first tick. At
        // 699 ms it still holds, at 700 it changes to 0, and after another 700 it is back at 1.
        QCOMPARE(form_->BlinkPhase(), 1);
        vcl::AdvanceTimers(699);
        QCOMPARE(form_->BlinkPhase(), 1);
        vcl::AdvanceTimers(1);
        QCOMPARE(form_->BlinkPhase(), 0);
        vcl::AdvanceTimers(700);
        QCOMPARE(form_->BlinkPhase(), 1);

        // Hide pressed while blinking: both buttons up, images shown.
        form_->ButImagesHide.SetDown(true);
        form_->ButImagesHideClick();
        QVERIFY(!form_->BlinkRunning());
        QVERIFY(!form_->ButImageBlink.Down());
        // The press is used up by stopping the blink, so the hide button comes up again instead of
        // hiding the images.
        QVERIFY(!form_->ButImagesHide.Down());
        QVERIFY(!form_->ImagesHidden());
        // Hide alone hides them.
        form_->ButImagesHide.SetDown(true);
        form_->ButImagesHideClick();
        QVERIFY(form_->ImagesHidden());

        // Closing the window stops a blink.
        form_->ButImageBlink.SetDown(true);
        form_->ButImageBlinkClick();
        form_->close();
        QVERIFY(!form_->BlinkRunning());
        QVERIFY(!form_->ButImageBlink.Down());
    }

    void aChangedBlinkPeriodTakesEffectAtTheNextBlink()
    {
        form_->ButImageBlink.SetDown(true);
        form_->ButImageBlinkClick();
        form_->ButImageBlink.SetDown(false);
        // The first blink is switched off again, leaving the timer with the interval it had then.
        form_->ButImageBlinkClick();
        // The options dialog stores a new period while the window is open.
        GlobalOptions.Atlas.ImagesBlinkTime = 300;
        form_->ButImageBlink.SetDown(true);
        form_->ButImageBlinkClick();
        // The period is read when a blink starts, so the button alone brings in the new value with
        // no call to the timer.
        QCOMPARE(form_->TimerBlink.Interval(), 300u);
        vcl::AdvanceTimers(299);
        QCOMPARE(form_->BlinkPhase(), 1);
        vcl::AdvanceTimers(1);
        QCOMPARE(form_->BlinkPhase(), 0);
    }

    void rotatorNeedsACalibratedFieldImage()
    {
        form_->Rotator1Click();
        std::unique_ptr<TAstroDocument> plain = TAstroDocument::CreateBlank(20, 20, false, true);
        Engine().FieldDocument = plain.get();
        form_->Rotator1Click();
        // The engine must let go of the image before it is freed at the end of this test.
        Engine().FieldDocument = nullptr;
        QCOMPARE(ui_->Boxes.size(), size_t{2});
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Rotator"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("One image is required for this operation"));
        QCOMPARE(ui_->Boxes[1].Caption, std::string("Rotator"));
        QCOMPARE(ui_->Boxes[1].Text, std::string("The image is not calibrated"));
        QVERIFY(!Engine().RotatorVisible);

        // Once shown, the panel closes even after its image went away.
        ShowRotator();
        QCOMPARE(form_->LabRota.text(), QStringLiteral("0.0"));
        Engine().FieldDocument = nullptr;
        // The same menu item closes an open panel, and closing asks for no image, so no third
        // message appears.
        form_->Rotator1Click();
        QVERIFY(!Engine().RotatorVisible);
        QCOMPARE(ui_->Boxes.size(), size_t{2});
    }

    void aHeldRotatorButtonRepeatsThenStops()
    {
        ShowRotator();
        Hold(form_->ButRotatorPlus);
        // The press itself turns by one degree at once. Plus lowers the value as long as the chart
        // is not mirrored.
        QCOMPARE(Engine().RotatorDelta, -1.0);
        QVERIFY(form_->TimerRotation.Running());
        // The timer ticks every 100 ms, but the first three ticks turn nothing, so a short press
        // gives a single step. The fourth tick adds two degrees and makes -3.
        vcl::AdvanceTimers(300);
        QCOMPARE(Engine().RotatorDelta, -1.0);
        vcl::AdvanceTimers(100);
        QCOMPARE(Engine().RotatorDelta, -3.0);
        QCOMPARE(form_->LabRota.text(), QStringLiteral("-3.0"));
        // Held on: 2 degrees a tick up to the 90th tick, then the timer stops.
        vcl::AdvanceTimers(10000);
        // Of the 90 ticks the first three are idle, which leaves 87 steps of two degrees after the
        // first degree: -175 in all.
        QCOMPARE(Engine().RotatorDelta, -1.0 - 87 * 2.0);
        QVERIFY(!form_->TimerRotation.Running());
        Release(form_->ButRotatorPlus);

        // Released early: the next tick stops the timer.
        Engine().RotatorDelta = 0.0;
        Hold(form_->ButRotatorMinus);
        vcl::AdvanceTimers(500);
        // One degree at the press and two each from the fourth and fifth ticks make 5.
        QCOMPARE(Engine().RotatorDelta, 5.0);
        Release(form_->ButRotatorMinus);
        // The release only leaves a sign for the timer. This tick sees it and stops without
        // another step, so the value stays at 5.
        vcl::AdvanceTimers(100);
        QVERIFY(!form_->TimerRotation.Running());
        QCOMPARE(Engine().RotatorDelta, 5.0);

        // Mirrored, "+" adds; Ctrl and Shift quarter the step.
        Engine().Chart->Mirror = true;
        Hold(form_->ButRotatorPlus, {vcl::ssCtrl, vcl::ssShift});
        Release(form_->ButRotatorPlus);
        // The step falls from 1 to 0.25, and the mirrored chart turns its sign: 5 + 0.25.
        QCOMPARE(Engine().RotatorDelta, 5.25);
        // Lets the timer notice the release and stop before the button is held again.
        vcl::AdvanceTimers(100);
        Hold(form_->ButRotatorPlus);
        Release(form_->ButRotatorPlus);
        QCOMPARE(Engine().RotatorDelta, 6.25);
        vcl::AdvanceTimers(100);
    }

    void closingThePanelEndsAHeldButton()
    {
        ShowRotator();
        Hold(form_->ButRotatorPlus);
        vcl::AdvanceTimers(100);
        QVERIFY(form_->TimerRotation.Running());
        // "I" opens the images panel and closes the rotator under the press.
        int32_t key = 'I';
        form_->FormKeyDown(key, {});
        QVERIFY(!Engine().RotatorVisible);
        QVERIFY(!form_->TimerRotation.Running());
        // The tag counts the ticks of a hold, so it has to start from 0 at the next press.
        QCOMPARE(form_->TimerRotation.Tag, 0);
        vcl::AdvanceTimers(1000);
        // Closing also took back the degree that the press had added, and the second that passed
        // here added none.
        QCOMPARE(Engine().RotatorDelta, 0.0);
    }

    void anglesFromNorthAndReverseMotion()
    {
        ShowRotator();
        form_->RotatorAngleNorth1.Click();
        // The angle taken is the image's north angle with its sign turned, so their sum is zero.
        QVERIFY(std::fabs(Engine().RotatorDelta + field_->Image->NorthAngle()) < 1e-9);
        // The image is turned by 25 degrees (a little more off the tangent point).
        QVERIFY(std::fabs(Engine().RotatorDelta - 25.0) < 0.1);
        const bool reverse = GlobalOptions.Rotator.AtlasReverseAngle;
        form_->RotatorReverse1.Click();
        // The click flips the stored option, and the menu's check mark follows it; both are
        // compared with the value read before.
        QCOMPARE(GlobalOptions.Rotator.AtlasReverseAngle, !reverse);
        QCOMPARE(form_->RotatorReverse1.Checked(), !reverse);
    }

    void theRotatorMovesByTheAngleAndThePanelCloses()
    {
        ShowRotator();
        Engine().RotatorDelta = 12.0;
        // Without a rotator, or not connected: a warning.
        form_->RotatorMove1.Click();
        // The first click found no rotator at all and this one will find it unconnected. Each
        // gives one message, and neither starts the polling.
        CreateObservatoryFacades();
        form_->RotatorMove1.Click();
        QCOMPARE(ui_->Boxes.size(), size_t{2});
        QCOMPARE(ui_->Boxes[1].Caption, std::string("Rotator"));
        QCOMPARE(ui_->Boxes[1].Text, std::string("Not connected"));
        QVERIFY(!form_->TimerMoveRotator.Running());

        TGlobalRotator& rotator = *GlobalRotator();
        QVERIFY(rotator.Connect(0, true, true));
        const double start = rotator.GetPosition();
        // With the motion reversed, the 12 degrees on the panel must turn the rotator by -12.
        GlobalOptions.Rotator.AtlasReverseAngle = true;
        form_->RotatorMove1.Click();
        QVERIFY(form_->TimerMoveRotator.Running());
        QCOMPARE(form_->TimerMoveRotator.Tag, 1);
        double turned = rotator.GetPosition() - start;
        // Positions wrap at 360. A move from 5 to 353 gives a difference of 348, which this brings
        // back to -12.
        if (turned > 180.0) turned -= 360.0;
        QVERIFY(std::fabs(turned + 12.0) < 1e-9);
        // The simulator turns for 3 s: the sixth poll finds it still.
        vcl::AdvanceTimers(2500);
        // The tag starts at 1 and rises with each poll, one every 500 ms: five polls in 2.5 s make
        // 6, and the rotator is still turning.
        QCOMPARE(form_->TimerMoveRotator.Tag, 6);
        QCOMPARE(form_->RotatorFlashPhase(), 0);
        QVERIFY(Engine().RotatorVisible);
        vcl::AdvanceTimers(500);
        QVERIFY(!form_->TimerMoveRotator.Running());
        QCOMPARE(form_->TimerMoveRotator.Tag, 0);
        // A finished move clears the angle, so opening the panel again does not offer the same
        // turn twice.
        QCOMPARE(Engine().RotatorDelta, 0.0);
        QVERIFY(!Engine().RotatorVisible);
        QVERIFY(form_->PanelRotator.isHidden());

        // A rotator that never settles is given up when the tag reaches 60.
        form_->Rotator1Click();
        Engine().RotatorDelta = 3.0;
        form_->RotatorMove1.Click();
        int32_t polls = 0;
        // The limit of 100 ends the loop if the timer should never stop, and the count below then
        // fails.
        while (form_->TimerMoveRotator.Running() && polls < 100) {
            // Starts a motion of no length before each poll, so the poll finds the rotator moving
            // although its position stays the same.
            rotator.GotoRelative(0.0);
            vcl::AdvanceTimers(500);
            ++polls;
        }
        // From 1 to 60 takes 59 polls, about half a minute on the manual clock, and the panel
        // closes as after a normal move.
        QCOMPARE(polls, 59);
        QVERIFY(!Engine().RotatorVisible);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestChartPanels)
#include "tst_fChartPanels.moc"
