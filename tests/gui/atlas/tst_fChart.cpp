// The atlas window offscreen: the paint box placed for its room, the zoom,
// turn and mirror buttons with their keys, the date kept in the options, the
// XOR position mark, a cancelled find, a download given up on closing, and
// the documents it forgets.

#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMasterTool.h"
#include "atlas/DeepSkyLists.h"
#include "atlas/DeepSkyTable.h"
#include "atlas/PlanetSeries.h"
#include "atlas/StarDesignations.h"
#include "atlas/THttpText.h"
#include "atlas/TNGCIC.h"
#include "atlas/TWebFieldProvider.h"
#include "atlas/VizierAnswer.h"
#include "atlas/fChart.h"
#include "atlas/fGoto.h"
#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "documents/forms/IFormChart.h"
#include "documents/uAstroDoc.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"
#include "vcl/ThreadQueue.h"

#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>

using namespace ov;

namespace {

// The tables are read once per run: each test starts without them.
void ForgetChartTables()
{
    // A change of ProgramFolder or of the NGC choice shows only after this, so the tests call it
    // once the new setting is in place and again after restoring the old folder.
    ResetDeepSkyTable();
    ResetNGCInstance();
    ResetDeepSkyLists();
    ResetStarDesignations();
}

// Degrees to radians: the chart keeps its Rotation in radians, while the turn steps below are
// written in degrees.
constexpr double kChartDeg = std::numbers::pi / 180.0;

// A loopback port that takes connections and never answers: a download to
// it runs until it is stopped.
class TSilentServer
{
public:
    // Nothing here calls accept(). The kernel still completes the handshake for connections
    // waiting in the listen queue, so a client connects, sends its request and then waits for an
    // answer that does not come.
    TSilentServer()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the zeroed address is 0, which lets the kernel pick a free one; test runs
        // side by side do not collide.
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 4);
        socklen_t len = sizeof a;
        // Reads back the port the kernel chose. It arrives in network byte order, hence ntohs.
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~TSilentServer() { close(fd_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The fixture makes a new atlas window before each test and removes it afterwards. Handlers are
// mostly called directly, with the button's Down state or the held keys set beforehand, and the
// results are read from the engine, the options and the paint box's buffer.
class TestFormChart : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    // Owned by the fixture and deleted in cleanup(). A test that deletes the window itself must
    // set this to null or to a new window, or cleanup() would delete it twice.
    TFormChart* form_ = nullptr;

    double Field() const { return form_->Engine.Chart->Field; }

    // The paint box shows the bitmap: pixel (X, Y) of both.
    QRgb BoxPixel(int32_t x, int32_t y) const { return form_->PBoxCh.Buffer().pixel(x, y) & 0xFFFFFF; }

private slots:
    void init()
    {
        // Options and services come first and the window last, so that it is built from the reset
        // options and finds the services installed.
        ResetGlobalOptions();
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
        // Both catalogues start with format 0; closingGivesUpTheDownload sets its own format and
        // then makes a new window.
        GlobalOptions.Catalog1.FormatID = 0;
        GlobalOptions.Catalog2.FormatID = 0;
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        form_ = vcl::CreateForm<TFormChart>(nullptr);
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        // Also runs after a test that failed halfway. Deleting a null pointer does nothing, so
        // tests that left no window or opened no find dialog pass through here too. The windows go
        // before the services they may use are taken away.
        delete form_;
        form_ = nullptr;
        delete FormGoto();
        vcl::SetUiServices(nullptr);
        WebCatalogAnswer.Clear();
        ResetPlanetSeries();
        ResetGlobalOptions();
    }

    void registersItselfAsTheAtlas()
    {
        // The window is found through FormChart() from its creation on, and its destruction takes
        // it out again, so callers get null and not a stale pointer.
        QCOMPARE(FormChart(), static_cast<IFormChart*>(form_));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Star atlas"));
        QVERIFY(form_->ButDisplay1.isHidden());
        delete form_;
        form_ = nullptr;
        QCOMPARE(FormChart(), static_cast<IFormChart*>(nullptr));
    }

    // The atlas command makes the window through the installed maker and
    // shows the catalogues the program ships: deep-sky objects and the
    // Bayer letters of the stars around Orion's belt.
    void theAtlasCommandShowsTheShippedCatalogues()
    {
        // The window from init() has to go first, so that the command must make a new one through
        // the installed maker.
        delete form_;
        form_ = nullptr;
        const std::string savedFolder = GlobalOptions.ProgramFolder;
        GlobalOptions.ProgramFolder = std::string(ORVETICA_TEST_DATA) + "/../../resources/atlas/";
        GlobalOptions.Atlas.OrveticaNGC = true;
        ForgetChartTables();
        // The centre and field are read when the window opens. Epsilon and zeta Orionis lie less
        // than two degrees from RA 84, Dec -3, well inside a field of 8 degrees.
        GlobalOptions.Atlas.LastRA = 84.0;
        GlobalOptions.Atlas.LastDe = -3.0;
        GlobalOptions.Atlas.LastFOV = 8.0;
        InstallChartWindow();
        QVERIFY(TOVMasterTool::ShowOnChart(-1, -1) != nullptr);
        // The maker is global; it is taken out again so that later tests do not get windows from
        // it.
        SetChartMaker(nullptr);
        // The command created this window. Storing it in form_ hands it to cleanup() for deletion.
        form_ = dynamic_cast<TFormChart*>(FormChart());
        QVERIFY(form_ != nullptr);
        QVERIFY(form_->isVisible());
        const TAtlasEngine& engine = form_->Engine;
        int32_t deepSky = 0;
        int32_t named = 0;
        TSkyItem item;
        for (const TSkyItemRef& ref : engine.Refs) {
            // A reference without a provider ends the used part of the list.
            if (ref.Provider == nullptr) break;
            QVERIFY(ref.Provider->GetItem(ref.Index, item, true));
            // The layer an item comes from is told by comparing provider addresses with the
            // engine's slots, not by the item's kind.
            if (ref.Provider == engine.Providers[TAtlasEngine::kSlotDeepSky].get()) ++deepSky;
            // The belt's Bayer letters: epsilon and zeta Orionis.
            if (ref.Provider == engine.Providers[TAtlasEngine::kSlotStarNames].get() &&
                (item.Name == "\u03b5" || item.Name == "\u03b6"))
                ++named;
        }
        // Restored before the two final checks, because a failing QVERIFY leaves the function at
        // once and would carry the folder into the next test.
        GlobalOptions.ProgramFolder = savedFolder;
        ForgetChartTables();
        QVERIFY(deepSky > 10);
        QVERIFY(named >= 2);
    }

    // Without the user's OpenNGC file the deep-sky layer's button names the
    // program's table that answers in its place; chosen outright, it does not.
    void theDeepSkyButtonNamesTheNGCTableInUse()
    {
        const std::string savedFolder = GlobalOptions.ProgramFolder;
        GlobalOptions.ProgramFolder = std::string(ORVETICA_TEST_DATA) + "/../../resources/atlas/";
        QStringList hints;
        for (const bool programTable : {false, true}) {
            // The window is made anew in each round, after the option and the tables are set, so
            // that its hint speaks of this round's choice. The first round gives the hint with the
            // fallback, the second the plain one.
            delete form_;
            GlobalOptions.Atlas.OrveticaNGC = programTable;
            ForgetChartTables();
            form_ = vcl::CreateForm<TFormChart>(nullptr);
            hints << form_->ButDeep.Hint();
        }
        GlobalOptions.ProgramFolder = savedFolder;
        ForgetChartTables();
        QCOMPARE(hints, (QStringList{QStringLiteral("Deep sky - OpenNGC not installed: Orvetica 7/8 in use"),
                                     QStringLiteral("Deep sky")}));
    }

    void aWideRoomGivesAChartOfTwoToOne()
    {
        form_->Show();
        // Bar and panel heights depend on fonts and style, so they are measured and added to the
        // wanted room of 300 pixels instead of being fixed.
        const int32_t status = form_->SBInfo.height();
        const int32_t panel = form_->PanelTop.height();
        form_->resize(997 + 3, 300 + status + panel + 4);
        QCoreApplication::processEvents();
        // The room is 1000 - 4 = 996 wide and 300 high. At two to one the box becomes 498 high,
        // 198 more than the room, and is centred: it starts 198 / 2 = 99 pixels above the room's
        // top edge, which is at panel + 2.
        QCOMPARE(form_->PBoxCh.width(), 996);
        QCOMPARE(form_->PBoxCh.height(), 498);
        QCOMPARE(form_->PBoxCh.y(), panel + 2 - 99);
        QCOMPARE(form_->PBoxCh.x(), 2);
        QCOMPARE(form_->Engine.ChartBitmap->Width(), 996);
        QCOMPARE(GlobalOptions.Atlas.LastWidth, 1000);
    }

    void zoomButtonsFollowCtrl()
    {
        // Zooming in multiplies the field by 0.707 and zooming out divides by it, so 10 goes to
        // 7.07 and back to 10. With Ctrl the factor is 0.707 to the power 0.2, about 0.933, which
        // gives 9.33; five such steps make one plain step.
        form_->Engine.Chart->SetField(10.0);
        form_->ButZin.OnClick(&form_->ButZin);
        QVERIFY(std::fabs(Field() - 7.07) < 1e-3);
        form_->ButZout.OnClick(&form_->ButZout);
        QVERIFY(std::fabs(Field() - 10.0) < 1e-3);
        ui_->KeysDown.insert(vcl::VK_CONTROL);
        form_->ButZin.OnClick(&form_->ButZin);
        QVERIFY(std::fabs(Field() - 10.0 * std::pow(0.707, 0.2)) < 1e-3);
    }

    void turnButtonsFollowCtrlAndShift()
    {
        struct TCase
        {
            bool Minus;
            bool Ctrl;
            bool Shift;
            double Degrees;
        };
        // Either key alone cuts the step from 10 degrees to 2, both together to 1, and the minus
        // button turns the sign.
        const TCase cases[] = {{false, false, false, 10},
                               {true, false, false, -10},
                               {false, true, false, 2},
                               {false, false, true, 2},
                               {true, true, true, -1}};
        for (const TCase& c : cases) {
            ui_->KeysDown.clear();
            if (c.Ctrl) ui_->KeysDown.insert(vcl::VK_CONTROL);
            if (c.Shift) ui_->KeysDown.insert(vcl::VK_SHIFT);
            // Each case starts again from 40 degrees, so an error in one does not add up in the
            // next.
            form_->Engine.Chart->SetRotation(40 * kChartDeg);
            TSMyButton& button = c.Minus ? form_->ButChartRotMinus : form_->ButChartRotPlus;
            button.OnClick(&button);
            QVERIFY(std::fabs(form_->Engine.Chart->Rotation - (40 + c.Degrees) * kChartDeg) < 1e-6);
        }
        // The right button follows the active document; without one the
        // chart turns back to north up.
        form_->ButChartRotMinusMouseDown(&form_->ButChartRotMinus, vcl::mbRight);
        QVERIFY(!form_->Engine.Chart->Rotated);
    }

    void mirrorAndPan()
    {
        form_->Engine.Chart->SetField(8.0);
        // On the equator a degree of RA is a full degree on the sky, so no cosine of the
        // declination enters the expected numbers.
        form_->CentreOn(100.0, 0.0, 0);
        form_->ButFlip.SetDown(true);
        form_->ButFlipClick();
        QVERIFY(form_->Engine.Chart->Mirror);
        form_->MoveMap(1, 1, false);
        double ra = 0;
        double dec = 0;
        form_->Engine.Chart->GetCentre(ra, dec);
        // At a field of 8 degrees the step is 1 degree in declination and 1 / 1.09 = 0.917 degrees
        // in RA. On the mirrored chart RA falls, from 100 to about 99.083.
        QVERIFY(std::fabs(ra - (100.0 - 1.0 / 1.09)) < 2e-4);
        QVERIFY(std::fabs(dec - 1.0) < 2e-4);
    }

    void theDateIsKeptOnlyAwayFromNow()
    {
        // The limit lies between 59 and 61 minutes from now. Nearer dates store 0, so no date is
        // kept; farther ones are stored as they are. The minute to either side leaves room for the
        // clock running on between the two calls.
        form_->Engine.Chart->SetDate(NowUTCJulian() + 59.0 / 1440.0);
        form_->StoreDateInOptions();
        QCOMPARE(GlobalOptions.Atlas.LastJD, 0.0);
        form_->Engine.Chart->SetDate(NowUTCJulian() + 61.0 / 1440.0);
        form_->StoreDateInOptions();
        QCOMPARE(GlobalOptions.Atlas.LastJD, form_->Engine.Chart->GetDate());
    }

    void aMarkOutsideTheChartErasesTheOldOne()
    {
        form_->Show();
        form_->resize(640, 480);
        QCoreApplication::processEvents();
        form_->CentreOn(50.0, 20.0, 10.0);
        // Brings the buffer up to date first, so that the pixel taken as "before" belongs to the
        // new centre and field.
        form_->PBoxCh.Repaint();
        double ra = 0;
        double dec = 0;
        // Starting from a pixel and going to the sky guarantees that ShowMarkAt lands on (100,
        // 120) again, so the pixel to watch is known.
        form_->Engine.ScreenToRaDec(100, 120, ra, dec);
        // The marker's strokes run from 5 to 10 pixels off the point.
        const QRgb before = BoxPixel(107, 127);
        form_->ShowMarkAt(ra, dec);
        QCOMPARE(form_->Engine.MarkX, 100);
        QCOMPARE(form_->Engine.MarkY, 120);
        QVERIFY(BoxPixel(107, 127) != before);
        // 20 degrees off: it projects, but outside the paint box.
        form_->ShowMarkAt(50.0, 40.0);
        // MarkX 0 stands for no mark on the chart. The old mark must be gone even though no new
        // one was drawn, or the next XOR would leave its strokes behind.
        QCOMPARE(form_->Engine.MarkX, 0);
        QCOMPARE(BoxPixel(107, 127), before);
        // The far side does not project at all; nothing is left either.
        form_->ShowMarkAt(ra, dec);
        form_->ShowMarkAt(230.0, -20.0);
        QCOMPARE(form_->Engine.MarkX, 0);
        QCOMPARE(BoxPixel(107, 127), before);
    }

    void aRealPaintOutlinesTheSelectedStarOnce()
    {
        form_->Show();
        form_->resize(640, 480);
        QCoreApplication::processEvents();
        // The star's place is set by hand, so the test needs no catalogue and knows which pixels
        // to read.
        form_->Engine.SelStarX = 200;
        form_->Engine.SelStarY = 150;
        form_->Engine.ShowSelStarMark = true;
        form_->PBoxCh.Repaint();
        // The flag asks for one outline and is cleared by the paint that draws it.
        QVERIFY(!form_->Engine.ShowSelStarMark);
        // The square's left edge is 11 pixels left of the star, in $3050E0.
        QCOMPARE(BoxPixel(189, 150), QRgb(0xE05030));
        QCOMPARE(BoxPixel(200, 150), QRgb(0));
        // A copy after a redraw leaves it out.
        form_->PaintChart();
        QCOMPARE(BoxPixel(189, 150), QRgb(0));
    }

    void theTimeButtonsGetTheirBadges()
    {
        form_->Show();
        for (TSMyButton* b : {&form_->ButMin1, &form_->ButHou3, &form_->ButDay2, &form_->ButTimeNow})
            QCOMPARE(b->Glyph().Width(), static_cast<int32_t>(std::nearbyint(0.95 * b->width())));
    }

    void aCancelledFindChangesNothing()
    {
        // The chart's date, the stored date 77 and the date typed into the dialog all differ, so
        // whichever of them leaked through a cancel would show in the checks.
        const double jd = NowUTCJulian() - 30.0;
        form_->Engine.Chart->SetDate(jd);
        form_->Engine.Chart->SetField(5.0);
        form_->CentreOn(10.0, 10.0, 0);
        GlobalOptions.Atlas.LastJD = 77.0;
        vcl::SetModalHook([](vcl::TForm& shown) {
            // The window shown must be the find dialog; cancelling it ends the modal call inside
            // ButFindClick.
            auto* dialog = dynamic_cast<TFormGoto*>(&shown);
            QVERIFY(dialog != nullptr);
            dialog->SetJulianDate(NowUTCJulian());
            dialog->ButCa.Click();
        });
        form_->ButFindClick();
        vcl::SetModalHook(nullptr);
        QCOMPARE(form_->Engine.Chart->GetDate(), jd);
        QCOMPARE(GlobalOptions.Atlas.LastJD, 77.0);
        double ra = 0;
        double dec = 0;
        form_->Engine.Chart->GetCentre(ra, dec);
        QVERIFY(std::fabs(ra - 10.0) < 1e-6 && std::fabs(dec - 10.0) < 1e-6);
    }

    void closingGivesUpTheDownload()
    {
        // A proxy from the environment would take the request away from the loopback port, and the
        // download could then end by itself. The variables are cleared, and no_proxy covers the
        // rest.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        // Lives until the end of the function, so the port stays open during the wait for the
        // downloader below.
        TSilentServer server;
        const std::string savedAddress = VizierAddress;
        VizierAddress = "http://127.0.0.1:" + std::to_string(server.Port());
        // The catalogue settings are changed between the two windows, so that the new one starts
        // with catalogue 2 in place.
        delete form_;
        GlobalOptions.Catalog2.FormatID = 3;
        GlobalOptions.Catalog2.SwitchFOV = 5.0;
        form_ = vcl::CreateForm<TFormChart>(nullptr);
        form_->Show();
        // The field is set before the button, because the button's handler starts the download at
        // once.
        form_->Engine.Chart->SetField(1.0);
        form_->ButDisplay2.SetDown(true);
        form_->ButDisplay2.OnClick(&form_->ButDisplay2);
        QVERIFY(form_->Engine.Downloading);
        QVERIFY(form_->LabError.isVisible());
        QVERIFY(form_->LabError.text().contains(QStringLiteral("Download ...")));
        QVERIFY(!GlobalOptions.Atlas.Cat2Active);

        form_->Close();
        QVERIFY(!form_->isVisible());
        // Closing clears Downloading straight away, though the worker may still be running; that
        // is why its end is awaited separately below.
        QVERIFY(!form_->Engine.Downloading);
        QVERIFY(WebCatalogAnswer.Text.empty());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (form_->Engine.Downloader->Running() && std::chrono::steady_clock::now() < end) {
            // Lets calls queued for the main thread run. A worker waiting for one of them could
            // not finish while this loop merely slept. The limit of ten seconds turns a hang into
            // a failed check.
            vcl::CheckSynchronize();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        QVERIFY(!form_->Engine.Downloader->Running());
        // A download given up by closing must not be reported in the label as a failed connection.
        QVERIFY(!form_->LabError.text().contains(QStringLiteral("internet")));
        VizierAddress = savedAddress;
    }

    void aClosingFieldDocumentIsForgotten()
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(16, 16, false, true);
        // Without a calibration a document counts as none.
        form_->SetOverlayImage(document.get(), false);
        QCOMPARE(form_->Engine.FieldDocument, static_cast<TAstroDocument*>(nullptr));
        // Set directly, because SetOverlayImage has just turned this uncalibrated document down.
        form_->Engine.FieldDocument = document.get();
        // The document is destroyed at the end of this function, before cleanup() deletes the
        // window. Without this call the engine would be left with a pointer to freed memory.
        form_->DocumentClosing(document.get());
        QCOMPARE(form_->Engine.FieldDocument, static_cast<TAstroDocument*>(nullptr));
    }

    void layerButtonsWriteTheirOptions()
    {
        // SetDown is followed by the handler, which copies the button's state into the option.
        // Both directions are tried: off for the deep-sky layer, on for the Milky Way and the
        // grid.
        form_->ButDeep.SetDown(false);
        form_->ButDeep.OnClick(&form_->ButDeep);
        QVERIFY(!GlobalOptions.Atlas.ShowAllDeepsky);
        form_->ButMilkyWay.SetDown(true);
        form_->ButMilkyWay.OnClick(&form_->ButMilkyWay);
        QVERIFY(GlobalOptions.Atlas.ShowMilkyWay);
        form_->ButEquGrid.SetDown(true);
        form_->ButEquGrid.OnClick(&form_->ButEquGrid);
        QVERIFY(GlobalOptions.Atlas.ShowEquGrid);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormChart)
#include "tst_fChart.moc"
