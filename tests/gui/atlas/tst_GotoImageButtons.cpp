// "Get from image" in the find and chart-date dialogs with an image window
// open: the buttons follow what the image can give, the date and the
// coordinates come from its header, and the preprocessing window's image
// name picks an open image or opens only a file that exists; the atlas
// centres on the image's target.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ChildTestSupport.h"

#include "app/commands/TOVMaster.h"
#include "atlas/PlanetSeries.h"
#include "atlas/TAChart.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/fChart.h"
#include "atlas/fGoto.h"
#include "atlas/fSetTime.h"
#include "base/SexagesimalTexts.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fChild.h"
#include "vcl/JulianDates.h"
#include "vcl/RecordingUiServices.h"

#include <QMdiArea>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ov;

namespace {

// 12 March 2024, 21:30:15 UT.
const double kImageTime = JulianDate(2024, 3, 12.0 + (21.0 * 3600 + 30 * 60 + 15) / 86400.0);

// Answers the next modal form once it is shown and active.
void AnswerNextModal(const std::function<void(vcl::TForm&)>& act)
{
    // The hook keeps its own copy of the function, because this call returns before the dialog is
    // shown and a reference to the caller's lambda would dangle. It stays installed until another
    // call replaces it or cleanup() clears it.
    vcl::SetModalHook([act](vcl::TForm& shown) {
        QCoreApplication::processEvents();
        shown.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shown));
        act(shown);
        // Ends the modal loop when the function only inspected the form. A result it has already
        // set, such as mrOk from the OK button, is left alone.
        if (shown.isVisible() && shown.ModalResult() == vcl::mrNone) shown.SetModalResult(vcl::mrCancel);
    });
}

class TestGotoImageButtons : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMdiArea> area_;
    std::unique_ptr<test::TChildTestFrame> frame_;
    vcl::TRecordingUiServices ui_;

    // Opens a 16 x 12 image in a real child window and makes it the active document. Without a
    // header it offers neither date nor coordinates. Returns null if the view can't be created;
    // the unique_ptr then frees the document.
    TAstroDocument* Open(bool withHeader)
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(16, 12, false, true);
        document->Image->Fill(0.0f);
        // Only a name: the pixels are made in memory and nothing is read from this path here.
        document->FilePath = "/data/Field.fit";
        if (withHeader) {
            document->Image->Header.SetMinimal();
            document->Image->Header.SetDateObsFromJD(kImageTime, "");
            document->Image->Header.SetRaDec(150.25, -20.5, true);
        }
        if (!document->CreateView(0, false)) return nullptr;
        // From here on the tests hold a plain pointer and don't delete the document; cleanup()
        // closes its window instead.
        TAstroDocument* shown = document.release();
        shown->ShowView();
        return shown;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        GlobalMinorPlanets.Clear();
        vcl::SetUiServices(&ui_);
        // The area comes first, since the frame and the child factory are both given a reference
        // to it.
        area_ = std::make_unique<QMdiArea>();
        area_->resize(800, 600);
        area_->show();
        frame_ = std::make_unique<test::TChildTestFrame>(*area_);
        InstallMainChildFactory(*area_);
        InitializeCommands();
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        // Deletes whichever dialog the test left alive; delete on a null pointer does nothing.
        delete FormGoto();
        delete FormSetTime();
        PreprocImageName().clear();
        // The windows close and released objects are freed while the commands and the factory
        // still exist. The factory is removed before the area it refers to, and the second
        // FreeReleased() picks up what destroying the frame and the area may have released.
        area_->closeAllSubWindows();
        test::FreeReleased();
        FinalizeCommands();
        SetMainChildFactory(nullptr);
        frame_.reset();
        area_.reset();
        test::FreeReleased();
        vcl::SetUiServices(nullptr);
    }

    void findDialogTakesDateAndPlaceFromTheActiveImage()
    {
        TAstroDocument* document = Open(true);
        QVERIFY(document != nullptr);
        QCOMPARE(ActiveDocument(), document);
        AnswerNextModal([](vcl::TForm& shown) {
            auto& form = dynamic_cast<TFormGoto&>(shown);
            QVERIFY(form.ButMPTime.isEnabled());
            QVERIFY(form.ButCoordImage.isEnabled());
            // The header time is (21 * 3600 + 30 * 60 + 15) / 86400 = 77415 / 86400 of a day,
            // which must split back into exactly 21, 30 and 15 without losing a second.
            form.ButMPTimeClick();
            QCOMPARE(form.EdY.GetIntValue(), 2024);
            QCOMPARE(form.EdM.GetIntValue(), 3);
            QCOMPARE(form.EdD.GetIntValue(), 12);
            QCOMPARE(form.EDhh.GetIntValue(), 21);
            QCOMPARE(form.EDmm.GetIntValue(), 30);
            QCOMPARE(form.EDss.GetIntValue(), 15);
            form.ButCoordImageClick();
            // The button writes the coordinates as text into the search box. GetRA() and GetDec()
            // must then agree to 1e-3 degree, or 3.6 arc seconds.
            QCOMPARE(form.CBFind.Text(),
                     QString::fromStdString(RAToTextS1(150.25) + " " + DecToTextS0(-20.5)));
            QVERIFY(form.CoordinatesTyped);
            QVERIFY(std::fabs(form.GetRA() - 150.25) < 1e-3);
            QVERIFY(std::fabs(form.GetDec() + 20.5) < 1e-3);
            form.ButOK.Click();
        });
        QCOMPARE(ShowGotoDialog(nullptr, 0.0, 0.0), vcl::mrOk);
    }

    void imageWithoutHeaderDisablesBoth()
    {
        Open(false);
        AnswerNextModal([](vcl::TForm& shown) {
            auto& form = dynamic_cast<TFormGoto&>(shown);
            QVERIFY(!form.ButMPTime.isEnabled());
            // The file name "Field" names no object either.
            QVERIFY(!form.ButCoordImage.isEnabled());
        });
        // The result is not checked: the function leaves the form open, so the hook cancels it.
        ShowGotoDialog(nullptr, JulianDate(2020, 1, 1.0), 0.0);
    }

    void preprocessingNamesAnOpenImageOrAnExistingFile()
    {
        // The first image has the header, while the second, opened later, is active and has none.
        // A date can therefore come only from the image named for preprocessing, and the
        // coordinate button, which follows the active image, stays disabled.
        TAstroDocument* document = Open(true);
        Open(false);
        PreprocImageName() = document->GetDisplayName();
        AnswerNextModal([](vcl::TForm& shown) {
            auto& form = dynamic_cast<TFormGoto&>(shown);
            QVERIFY(form.ButMPTime.isEnabled());
            QVERIFY(!form.ButCoordImage.isEnabled());
            QVERIFY(form.ButMPTime.Text().endsWith(" - Preprocessing"));
            form.ButMPTimeClick();
            // The dialog was opened with 1 January 2020 at midnight UT or its local equivalent, so
            // second 15 can only have come from the header.
            QCOMPARE(form.EdD.GetIntValue(), 12);
            QCOMPARE(form.EDss.GetIntValue(), 15);
        });
        ShowGotoDialog(nullptr, JulianDate(2020, 1, 1.0), 0.0);
        // The dialog used the name up, so the next part has to set it again.
        QVERIFY(PreprocImageName().empty());

        // A name that is no file opens nothing and keeps the date.
        PreprocImageName() = "/nonexistent/light_001.fit";
        AnswerNextModal([](vcl::TForm& shown) {
            auto& form = dynamic_cast<TFormGoto&>(shown);
            form.ButMPTimeClick();
            // The year passed to ShowGotoDialog() is still there. Below, the window count of two
            // and the empty box list show that the missing file opened no image and raised no
            // message.
            QCOMPARE(form.EdY.GetIntValue(), 2020);
        });
        ShowGotoDialog(nullptr, JulianDate(2020, 1, 1.0), 0.0);
        QCOMPARE(CountImageWindows(), 2);
        QVERIFY(ui_.Boxes.empty());
    }

    void chartDateDialogTakesTheImageTime()
    {
        Open(true);
        AnswerNextModal([](vcl::TForm& shown) {
            auto& form = dynamic_cast<TFormSetTime&>(shown);
            QVERIFY(form.ButMPTime.isEnabled());
            form.ButMPTimeClick();
            QCOMPARE(form.EDhh.GetIntValue(), 21);
            QCOMPARE(form.Calendar.selectedDate(), QDate(2024, 3, 12));
            form.ButOK.Click();
        });
        // The tolerance of 1e-8 day is about 0.9 ms. A double near 2.46 million resolves about
        // 5e-10 day, so the comparison leaves room for rounding but not for a lost second.
        const double jd = ExecuteSetTime(nullptr, JulianDate(2020, 1, 1.0), 0.0);
        QVERIFY(std::fabs(jd - kImageTime) < 1e-8);
    }

    void theAtlasCentresOnTheImagesTarget()
    {
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
        GlobalOptions.Catalog1.FormatID = 0;
        GlobalOptions.Catalog2.FormatID = 0;
        std::unique_ptr<TFormChart> chart(vcl::CreateForm<TFormChart>(nullptr));
        // Starts away from the image's target, so the action has to move the chart. The field of
        // 10 must survive the move.
        chart->CentreOn(120.0, 30.0, 10.0);
        QVERIFY(Open(true) != nullptr);
        chart->CenterImage1.Action().trigger();
        double ra = 0.0;
        double dec = 0.0;
        chart->Engine.Chart->GetCentre(ra, dec);
        QVERIFY(std::fabs(ra - 150.25) < 1e-6);
        QVERIFY(std::fabs(dec + 20.5) < 1e-6);
        QVERIFY(std::fabs(chart->Engine.Chart->Field - 10.0) < 1e-9);

        // An image without target coordinates leaves the chart where it is.
        QVERIFY(Open(false) != nullptr);
        // Puts the chart back at a known place after the second image became active, so any
        // movement after the trigger shows in the right ascension.
        chart->CentreOn(120.0, 30.0, 10.0);
        chart->CenterImage1.Action().trigger();
        chart->Engine.Chart->GetCentre(ra, dec);
        QVERIFY(std::fabs(ra - 120.0) < 1e-6);
        // The chart is destroyed before the planet series is reset, and before cleanup() detaches
        // the UI services.
        chart.reset();
        ResetPlanetSeries();
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestGotoImageButtons)
#include "tst_GotoImageButtons.moc"
