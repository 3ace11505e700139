// The atlas window's paint box under the mouse, offscreen: the status bar and
// the cursor over stars, objects and empty sky, the hand cursor of a drag,
// the popup menu's items after a right click, the information window of a
// clicked object and the mark it hands back, the centre's text after a
// redraw, and the automatic identification's button without an image.

#include "gui/support/GuiTestMain.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/IFormChartMatch.h"
#include "atlas/PlanetSeries.h"
#include "atlas/fAtlasInfo.h"
#include "atlas/fChart.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/forms/IFormChart.h"
#include "documents/uAstroDoc.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/ScreenCursors.h"

#include <QGuiApplication>
#include <QtTest>

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

using namespace ov;

namespace {

// Hands out its items by their numbers and records the marks given back.
class TPlacedItems : public TSkyProvider
{
public:
    // An item's number is its position here, the same number a reference is initialised with.
    std::vector<TSkyItem> Items;
    // One entry per call in call order, so the size also tells how often a mark came back.
    std::vector<std::pair<int32_t, bool>> Flags;

    bool Open() override { return true; }
    bool Close() override { return true; }
    // Finds nothing whatever is asked, so the tests reach the items only through the references
    // that PlaceItems writes by hand.
    int32_t Query(double, double, double, double, double, std::span<TSkyItemRef>, int32_t, int32_t,
                  int32_t) override
    {
        return 0;
    }
    bool GetItem(int32_t index, TSkyItem& item, bool) override
    {
        // The sign is checked before the cast to size_t, where -1 would become a huge index. With
        // two items the numbers 0 and 1 are answered, while 2 returns false and leaves the
        // caller's item untouched.
        if (index < 0 || index >= static_cast<int32_t>(Items.size())) return false;
        item = Items[static_cast<size_t>(index)];
        return true;
    }
    void SetItemFlag(int32_t index, bool flag) override { Flags.emplace_back(index, flag); }
};

// Every item gets the same sky position and magnitude. What tells two of them apart is the kind,
// the name and the pixel position stored in the reference, not here.
TSkyItem PlacedItem(int32_t kind, const std::string& name)
{
    TSkyItem item;
    item.RA = 83.82;
    item.Dec = -5.39;
    item.Mag = 4.0f;
    item.BV = 99.0f;
    item.Kind = kind;
    item.Name = name;
    return item;
}

// Most tests call the paint box's handlers directly with pixel positions and then compare the form
// and its engine. Each test gets a new form from init, and cleanup takes everything apart in the
// reverse order.
class TestFormChartMouse : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    // Deleted by cleanup. A test that deletes the form itself must set this to null, or it would
    // be deleted twice.
    TFormChart* form_ = nullptr;
    // Borrowed like deepSky_: the engine's provider slots own both, so the pointers end with the
    // form or with the next call of PlaceItems.
    TPlacedItems* stars_ = nullptr;
    TPlacedItems* deepSky_ = nullptr;

    // The query's result: a star at (100, 100) and M 42 at (200, 100).
    void PlaceItems()
    {
        TAtlasEngine& engine = form_->Engine;
        auto stars = std::make_unique<TPlacedItems>();
        auto deepSky = std::make_unique<TPlacedItems>();
        // The plain pointers are taken before the moves below, which leave the two unique_ptrs
        // empty.
        stars_ = stars.get();
        deepSky_ = deepSky.get();
        engine.Providers[TAtlasEngine::kSlotCatalog1] = std::move(stars);
        engine.Providers[TAtlasEngine::kSlotDeepSky] = std::move(deepSky);
        stars_->Items.push_back(PlacedItem(kSkyKindStar, "TYC 4774-1-1"));
        // The order matters: the galaxy is number 0 and M 42 number 1, and the tests expect the
        // mark under number 1.
        deepSky_->Items.push_back(PlacedItem(kSkyKindGalaxy, "other"));
        deepSky_->Items.push_back(PlacedItem(kSkyKindDiffuseNebula, "M 42"));
        // Every reference is emptied first, so that just the two objects placed below can lie
        // under the pointer and none still points to a provider replaced above.
        for (TSkyItemRef& ref : engine.Refs)
            ref = TSkyItemRef{};
        engine.Refs[0].Init(stars_, 0);
        engine.Refs[0].X = 100;
        engine.Refs[0].Y = 100;
        engine.Refs[1].Init(deepSky_, 1);
        engine.Refs[1].X = 200;
        engine.Refs[1].Y = 100;
    }

private slots:
    void init()
    {
        // The global options outlive a test, so they are put back to their defaults here and again
        // in cleanup.
        ResetGlobalOptions();
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
        GlobalOptions.Catalog1.FormatID = 0;
        GlobalOptions.Catalog2.FormatID = 0;
        GlobalOptions.Atlas.ShowAllDeepsky = true;
        // The recording services are in place before the form exists and are removed only after it
        // is deleted, so the form never meets a missing or destroyed object.
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        form_ = vcl::CreateForm<TFormChart>(nullptr);
        // Centring comes before PlaceItems, which overwrites whatever this step leaves in the
        // references.
        form_->Engine.CentreOn(83.8, -5.4, 10.0);
        PlaceItems();
    }
    void cleanup()
    {
        // QtTest runs cleanup after a failed test too. The hooks capture local variables of the
        // test by reference, so none may stay installed once the test has returned.
        vcl::SetModalHook(nullptr);
        // Override cursors form a stack for the whole application. A drag test that fails halfway
        // could leave entries on it, and the loop removes them all before the next test compares
        // the cursor.
        while (QGuiApplication::overrideCursor() != nullptr)
            QGuiApplication::restoreOverrideCursor();
        // The pointer is null after the test that destroys the window itself, and deleting null
        // does nothing.
        delete form_;
        form_ = nullptr;
        vcl::SetUiServices(nullptr);
        ResetPlanetSeries();
        ResetGlobalOptions();
    }

    // Tries three places: (101, 100) is one pixel from the star, (204, 100) is four pixels from M
    // 42 and still hits it, and (300, 40) is far from both. Each has its own cursor number.
    void hoverShowsWhatLiesUnderThePointer()
    {
        TAtlasEngine& engine = form_->Engine;
        form_->PBoxChMouseMove({}, 101, 100);
        TSkyItem star;
        QVERIFY(engine.ObjectAt(101, 100, star));
        // The expected text comes from the engine itself, so this checks that the form passes it
        // on; the name check below makes sure that it is really the star's.
        QCOMPARE(form_->SBInfo.Text().toStdString(), engine.ObjectInfoText(star));
        QVERIFY(form_->SBInfo.Text().contains(QStringLiteral("TYC 4774-1-1")));
        QCOMPARE(engine.LastCursor, int16_t{6});

        form_->PBoxChMouseMove({}, 204, 100);
        QVERIFY(form_->SBInfo.Text().endsWith(QStringLiteral(" M 42")));
        QCOMPARE(engine.LastCursor, int16_t{13});

        form_->PBoxChMouseMove({}, 300, 40);
        QCOMPARE(form_->SBInfo.Text().toStdString(), engine.PositionInfoText(300, 40));
        QCOMPARE(engine.LastCursor, int16_t{5});
        QCOMPARE(form_->PBoxCh.cursor().shape(), vcl::ScreenCursor(5).shape());
    }

    // From the press at (50, 50), two pixels each way are not yet a visible drag. At (90, 70), 40
    // and 20 pixels away, the hand appears.
    void aDragShowsTheHandUntilTheRelease()
    {
        TAtlasEngine& engine = form_->Engine;
        form_->PBoxChMouseDown(vcl::mbLeft, {}, 50, 50);
        // The flag is set by the press alone, before any movement.
        QVERIFY(engine.Dragging);
        form_->PBoxChMouseMove({}, 52, 48);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        form_->PBoxChMouseMove({}, 90, 70);
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), vcl::ScreenCursor(vcl::crHandPoint).shape());
        form_->PBoxChMouseMove({}, 120, 70);
        form_->PBoxChMouseUp(vcl::mbLeft, {}, 120, 70);
        QVERIFY(!engine.Dragging);
        // The comparison with null also shows that the second move did not push another hand,
        // which a single restore would have left behind.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // The hand is an override cursor of the application, so a window that goes away in mid-drag
    // would leave it over every other window.
    void closingOrDestroyingTheWindowEndsADrag()
    {
        TAtlasEngine& engine = form_->Engine;
        form_->show();
        form_->PBoxChMouseDown(vcl::mbLeft, {}, 50, 50);
        form_->PBoxChMouseMove({}, 90, 70);
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        form_->close();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QVERIFY(!engine.Dragging);
        // The engine and its chart each keep a flag of their own, and both must fall, as both must
        // rise at the next press.
        QVERIFY(!engine.Chart->Dragging);
        // The next press starts a drag again.
        form_->PBoxChMouseDown(vcl::mbLeft, {}, 60, 60);
        QVERIFY(engine.Dragging);
        QVERIFY(engine.Chart->Dragging);

        form_->PBoxChMouseMove({}, 100, 90);
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        // Destroyed with the drag still running and no close before it. The engine reference is
        // dead from here on.
        delete form_;
        form_ = nullptr;
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void aRightClickPreparesThePopup()
    {
        GlobalOptions.PlateSolve.FieldX = 42.4;
        // The second round shows that the caption is built afresh: the field of 42.4 appears as 42
        // once, not added to the earlier caption.
        for (int round = 0; round < 2; ++round) {
            form_->PBoxChMouseDown(vcl::mbRight, {}, 202, 101);
            form_->PBoxChMouseUp(vcl::mbRight, {}, 202, 101);
            QCOMPARE(form_->Engine.TargetName, std::string("M 42"));
            QCOMPARE(form_->AladinWebSiteFov1.Caption(), QStringLiteral("Aladin web site  ( 42 ' )"));
        }
        // No telescope is connected and no image is on the chart yet, so these four items have
        // nothing to act on.
        QVERIFY(!form_->TelescopeGoto1.Enabled());
        QVERIFY(!form_->CenterTelescope1.Enabled());
        QVERIFY(!form_->CenterImage1.Enabled());
        QVERIFY(!form_->Rotator1.Enabled());

        // A calibrated image on the chart allows the rotator.
        std::unique_ptr<TAstroDocument> image = TAstroDocument::CreateBlank(20, 20, false, true);
        image->Image->HasWcs = true;
        // The test keeps ownership of the image and takes the pointer back at the end, because the
        // image dies with this function while the form lives until cleanup.
        form_->Engine.FieldDocument = image.get();
        form_->PBoxChMouseDown(vcl::mbRight, {}, 300, 40);
        form_->PBoxChMouseUp(vcl::mbRight, {}, 300, 40);
        // A click on empty sky clears the name that the earlier click on M 42 left.
        QCOMPARE(form_->Engine.TargetName, std::string());
        QVERIFY(form_->Rotator1.Enabled());
        form_->Engine.FieldDocument = nullptr;
    }

    // Sends mouse events through Qt instead of calling the handlers, which proves that the paint
    // box is connected to them.
    void theWiredPaintBoxAnswersRealPresses()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_));
        // Placed again, so the result does not depend on what showing the window did to the
        // references.
        PlaceItems();
        QTest::mousePress(&form_->PBoxCh, Qt::RightButton, {}, QPoint(201, 100));
        QVERIFY(form_->Engine.Dragging);
        QTest::mouseRelease(&form_->PBoxCh, Qt::RightButton, {}, QPoint(201, 100));
        QVERIFY(!form_->Engine.Dragging);
        QCOMPARE(form_->Engine.TargetName, std::string("M 42"));
    }

    void aClickedObjectShowsItsInformationAndKeepsItsMark()
    {
        int shown = 0;
        // The hook runs in place of the user while the window is modal, so the checks happen
        // inside the release below. The cast to a reference throws if another window comes up.
        vcl::SetModalHook([&](vcl::TForm& window) {
            ++shown;
            auto& info = dynamic_cast<TFormAtlasInfo&>(window);
            QCOMPARE(info.EdName.Text(), QStringLiteral("M 42"));
            QCOMPARE(info.ItemIndex, 1);
            info.Item->Marked = true;
            info.ButOk.Click();
        });
        // Press and release at the same point make a click, not a drag; it lies two pixels below M
        // 42.
        form_->PBoxChMouseDown(vcl::mbLeft, {}, 200, 102);
        form_->PBoxChMouseUp(vcl::mbLeft, {}, 200, 102);
        QCOMPARE(shown, 1);
        QCOMPARE(deepSky_->Flags.size(), size_t{1});
        QCOMPARE(deepSky_->Flags[0], std::make_pair(1, true));

        // Closed without OK, the mark stays with the window.
        vcl::SetModalHook([&](vcl::TForm& window) {
            ++shown;
            window.Close();
        });
        form_->PBoxChMouseDown(vcl::mbLeft, {}, 200, 102);
        form_->PBoxChMouseUp(vcl::mbLeft, {}, 200, 102);
        QCOMPARE(shown, 2);
        // Still the one mark of the first click: closing without OK handed nothing back.
        QCOMPARE(deepSky_->Flags.size(), size_t{1});
    }

    void theMarkGoesToTheObjectClickedEvenWhenTheChartRefillsMeanwhile()
    {
        // While the information window is up a download's end or another
        // window's service may fill the references again: entry 1 then
        // holds the galaxy, number 0.
        vcl::SetModalHook([&](vcl::TForm& window) {
            auto& info = dynamic_cast<TFormAtlasInfo&>(window);
            // Changes the reference while the window is open. A form that read entry 1 again
            // afterwards would mark number 0, and the pair below would be (0, true).
            form_->Engine.Refs[1].Init(deepSky_, 0);
            info.Item->Marked = true;
            info.ButOk.Click();
        });
        form_->PBoxChMouseDown(vcl::mbLeft, {}, 200, 102);
        form_->PBoxChMouseUp(vcl::mbLeft, {}, 200, 102);
        QCOMPARE(deepSky_->Flags.size(), size_t{1});
        QCOMPARE(deepSky_->Flags[0], std::make_pair(1, true));
    }

    void theAutomaticIdentificationNeedsAnImage()
    {
        // The cast picks the interface part of the form, so both sides are the same pointer type
        // and the same address.
        QCOMPARE(FormChartMatch(), static_cast<IFormChartMatch*>(form_));
        // Any identification ends the manual one.
        std::unique_ptr<TAstroDocument> manual = TAstroDocument::CreateBlank(4, 4, false, true);
        form_->Engine.ManualRefDocument = manual.get();
        form_->ButAuto.OnClick(&form_->ButAuto);
        // The manual reference is dropped even though the identification itself is then refused
        // for want of an image.
        QCOMPARE(form_->Engine.ManualRefDocument, nullptr);
        QCOMPARE(ui_->Boxes.size(), size_t{1});
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Warning"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("One image is required for this operation"));
        QCOMPARE(form_->GetDocument(), nullptr);
        QCOMPARE(form_->GetBitmap(), form_->Engine.ChartBitmap.get());
    }

    void thePointerLeavingTheChartBringsBackTheCentre()
    {
        TAtlasEngine& engine = form_->Engine;
        IFormChart& chart = *form_;
        const int32_t cx = engine.Chart->Width / 2;
        const int32_t cy = engine.Chart->Height / 2;
        // The pointer's last text stays until it moves on the chart again.
        form_->PBoxChMouseMove({}, 101, 100);
        const QString overStar = form_->SBInfo.Text();
        chart.IdentifyCentreObject();
        // Position (-1, -1) stands for no pointer and gives the centre's text.
        QCOMPARE(form_->SBInfo.Text().toStdString(), engine.PositionInfoText(-1, -1));
        form_->SBInfo.SetText(overStar);
        chart.IdentifyCentreObject();
        // The first call had already replaced the pointer's text, so the second one leaves the bar
        // alone and the text put in by hand survives.
        QCOMPARE(form_->SBInfo.Text(), overStar);

        // M 42 drawn at the centre is named.
        engine.Refs[1].X = static_cast<int16_t>(cx);
        engine.Refs[1].Y = static_cast<int16_t>(cy);
        // This move onto empty sky is needed: without a new pointer text the call below would
        // change nothing, as shown above.
        form_->PBoxChMouseMove({}, 300, 40);
        chart.IdentifyCentreObject();
        QVERIFY(form_->SBInfo.Text().endsWith(QStringLiteral(" M 42")));
        TSkyItem centre;
        QVERIFY(engine.ObjectAt(cx, cy, centre));
        QCOMPARE(form_->SBInfo.Text().toStdString(), engine.ObjectInfoText(centre));
    }

    void theStatusBarShowsTheCentreAfterADraw()
    {
        // A marker text, so that the comparison can only hold if the redraw wrote to the bar.
        form_->SBInfo.SetText(QStringLiteral("old"));
        form_->Engine.Redraw();
        QCOMPARE(form_->SBInfo.Text().toStdString(), form_->Engine.PositionInfoText(-1, -1));
        QVERIFY(form_->SBInfo.Text().contains(QStringLiteral("Field  =  ")));
    }
};

} // namespace

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
ORVETICA_GUI_TEST_MAIN(TestFormChartMouse)
#include "tst_fChartMouse.moc"
