/*
 * Checks the document window inside a real MDI area: display and zoom, sizing and cascading,
 * caption and status texts, wheel and caption mouse handling, closing with unsaved work,
 * activation and command errors. Open builds a checkerboard document with a window that stays
 * hidden until ShowView, and the tests then compare panel pixels, texts and recorded calls.
 * Dialogs are answered through the recording services or a modal hook, so nothing waits for a
 * user. A closed window lives on until FreeReleased runs, which is why tests hold a QPointer where
 * a window may go away. Cleanup closes the windows before it takes down the commands, factory and
 * frame they use.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/ChildTestSupport.h"

#include "core/documents/FakeWindows.h"

#include "app/commands/CommandPath.h"
#include "app/commands/DocumentSaving.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/fChild.h"
#include "documents/view/fSave.h"
#include "imagefiles/OpenImageFile.h"
#include "platform/Clock.h"
#include "ui/IMDIFrame.h"
#include "ui/IMainForm.h"
#include "ui/ScreenScale.h"
#include "vcl/EOrvetica.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TForm.h"
#include "vcl/TPaintBox.h"

#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;

namespace {

// The save commands with an outcome chosen by the test.
class TTestSaving : public IDocumentSaving
{
public:
    // Registers itself for its own lifetime, so a local variable in a test is enough to replace
    // the save commands, and the destructor takes the pointer back before it can dangle.
    TTestSaving() { SetDocumentSaving(this); }
    ~TTestSaving() override { SetDocumentSaving(nullptr); }
    TSaveResult Outcome = TSaveResult::Saved;
    std::vector<std::string> Calls;
    TSaveResult SaveDocument(TAstroDocument& document) override
    {
        Calls.push_back("Save");
        // Only a successful save clears the modified flag. After a failure or a cancel the
        // document still counts as unsaved.
        if (Outcome == TSaveResult::Saved) document.ClearModified();
        return Outcome;
    }
    TSaveResult SaveAsDialog(TAstroDocument& document) override
    {
        Calls.push_back("SaveAs");
        if (Outcome == TSaveResult::Saved) document.ClearModified();
        return Outcome;
    }
};

// Notes that a menu was shown and closes it again, so the loop of a menu
// opened with exec ends.
class TMenuWatch : public QObject
{
public:
    bool Shown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            Shown = true;
            // Closing is put off to the next turn of the event loop. At the Show event the menu is
            // still opening, and the loop of exec that the close has to end may not be running
            // yet.
            QTimer::singleShot(0, static_cast<QWidget*>(watched), &QWidget::close);
        }
        // False lets the event go on to the menu, which is watched and not blocked.
        return false;
    }
};

class TestChild : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMdiArea> area_;
    // Built on the area, so it is created after the area and destroyed before it.
    std::unique_ptr<test::TChildTestFrame> frame_;
    vcl::TRecordingUiServices ui_;

    // A document of W x H in a new window: pixel (x, y) = 1000 where x + y is
    // odd, else 0, shown black to white.
    TAstroDocument* Open(int32_t w, int32_t h, const std::string& path = "/data/M31.fit", int32_t zoom = 0)
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(w, h, false, true);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                document->Image->Main->SetPixel(x, y, (x + y) % 2 == 1 ? 1000.0f : 0.0f);
        document->FilePath = path;
        // On failure the unique_ptr still owns the document and frees it. It is released only when
        // a window exists, and from then on no test deletes it: the windows are closed instead.
        if (!document->CreateView(zoom, false)) return nullptr;
        TAstroDocument* shown = document.release();
        shown->ComputeImageRange();
        // A fixed range makes the two pixel values exactly black and white, so expected colours
        // need no calculation.
        shown->SetDisplayRange(0.0f, 1000.0f, 0);
        return shown;
    }

    void CloseAll()
    {
        // A modified document would make its window ask before closing, and cleanup would then
        // wait on a dialog. A window may also have no document, as the bare one in the sizing
        // test, so that is checked first.
        for (vcl::TMDIChildForm* form : vcl::MDIChildForms(*area_))
            if (auto* child = dynamic_cast<TMainChild*>(form); child && child->Document)
                child->Document->ClearModified();
        area_->closeAllSubWindows();
        test::FreeReleased();
    }

private slots:
    void init()
    {
        // Tests change global options, such as the cascade index and the window brightness, so
        // each one starts from the defaults.
        ResetGlobalOptions();
        ResetAstroDocUnit();
        vcl::SetUiServices(&ui_);
        // The services object is a member and lives through all tests, so boxes recorded by an
        // earlier test have to be dropped here. InputBoxes is not cleared.
        ui_.Boxes.clear();
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1200, 800);
        area_->show();
        frame_ = std::make_unique<test::TChildTestFrame>(*area_);
        InstallMainChildFactory(*area_);
        InitializeCommands();
    }
    void cleanup()
    {
        // Windows are closed while the commands, the factory, the frame and the services are still
        // there, since closing may call on them.
        CloseAll();
        FinalizeCommands();
        SetMainChildFactory(nullptr);
        frame_.reset();
        area_.reset();
        // A second round, for whatever was released while the frame and the area were taken down.
        test::FreeReleased();
        vcl::SetUiServices(nullptr);
    }

    void hiddenUntilShownThenPaintsTheDisplayBytes()
    {
        TAstroDocument* document = Open(4, 3);
        QVERIFY(document != nullptr);
        TMainChild* child = test::ChildOf(document);
        QVERIFY(child != nullptr);
        QVERIFY(!child->SubWindow().isVisible());
        document->ShowView();
        QVERIFY(child->SubWindow().isVisible());
        QCOMPARE(child->DisplayBitmap_.Width(), 4);
        for (int32_t zoom : {0, 1}) {
            child->SetPanelZoom(zoom);
            child->RedrawPanel();
            // Screen pixels per image pixel: zoom 0 is 1:1 and zoom 1 is 200 percent.
            const int32_t s = zoom == 0 ? 1 : 2;
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < 4; ++x) {
                    const QRgb expected = (x + y) % 2 == 1 ? 0xFFFFFFu : 0x000000u;
                    QCOMPARE(child->DisplayBitmap_.Pixels32FromBottom(y)[x] & 0xFFFFFFu, expected);
                    // ImageToScreen gives a point inside the pixel's block and not its corner.
                    // With s = 2 the block starts at p - 1 and covers p - 1 and p. With s = 1 the
                    // integer division gives 0 and p itself is the block.
                    const TPoint p = child->ImPanel->ImageToScreen(x, y);
                    for (int32_t dy = 0; dy < s; ++dy)
                        for (int32_t dx = 0; dx < s; ++dx)
                            QCOMPARE(test::PanelPixel(*child, p.x - s / 2 + dx, p.y - s / 2 + dy), expected);
                }
        }
    }

    void fitsFileShowsInItsWindow()
    {
        std::unique_ptr<TAImage> image = OpenImage(ORVETICA_TEST_DATA "/fits/scale.fits", 0, false);
        QVERIFY(image != nullptr);
        std::unique_ptr<TAstroDocument> opened = TAstroDocument::CreateFromImage(std::move(image));
        // Checked while the unique_ptr still owns the document, so a failure here does not leak
        // it.
        QVERIFY(opened->CreateView(0, true));
        TAstroDocument* document = opened.release();
        document->FilePath = ORVETICA_TEST_DATA "/fits/scale.fits";
        // The file is solved: its compass would cover the corner compared here.
        document->AstrometryAllowed = false;
        document->AutoDisplayRange();
        document->ComputeRangeAndShow();
        TMainChild* child = test::ChildOf(document);
        QVERIFY(child->SubWindow().isVisible());
        QCOMPARE(child->ZoomLevel(), 0);
        vcl::TBitmap expected(20, 21, vcl::TPixelFormat::pf32bit);
        // A second rendering straight from the image, independent of the window. The display
        // bitmap and the panel must both match it.
        document->Image->DrawBitmap32(expected);
        int32_t distinct = 0;
        for (int32_t y = 0; y < 21; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const QRgb pixel = expected.Pixels32FromBottom(y)[x] & 0xFFFFFFu;
                QCOMPARE(child->DisplayBitmap_.Pixels32FromBottom(y)[x] & 0xFFFFFFu, pixel);
                const TPoint p = child->ImPanel->ImageToScreen(x, y);
                QCOMPARE(test::PanelPixel(*child, p.x, p.y), pixel);
                // Counts pixels that differ from the first one. A uniformly coloured image would
                // pass every comparison above without proving anything, so more than 100 of the
                // 420 pixels must differ.
                if (pixel != (expected.Pixels32FromBottom(0)[0] & 0xFFFFFFu)) ++distinct;
            }
        QVERIFY(distinct > 100);
        QVERIFY(child->windowTitle().endsWith("scale.fits"));
    }

    void maximisedWindowShowsTheTabStripInItsTallerStrip()
    {
        TAstroDocument* document = Open(300, 200);
        document->ShowView();
        TMainChild* child = test::ChildOf(document);
        QCOMPARE(child->BotPanel->height(), ScaleByDpi(16));
        QVERIFY(child->LabStat->isVisible());
        QCOMPARE(child->LabStat->width() % 4, 0);
        // Integer division rounds the width down to a multiple of 4: a strip of 308 gives 303 / 4
        // = 75, times 4 = 300.
        QCOMPARE(child->LabStat->width(), (child->BotPanel->width() - 5) / 4 * 4);
        QVERIFY(child->LabStat->text().startsWith("0 : "));
        child->SetWindowState(vcl::TWindowState::wsMaximized);
        QCOMPARE(child->BotPanel->height(), ScaleByDpi(25));
        QVERIFY(child->PBoxTabs->isVisible());
        // The information line and the tabs share the strip, so one is hidden while the other
        // shows.
        QVERIFY(!child->LabStat->isVisible());
        child->SetWindowState(vcl::TWindowState::wsNormal);
        QCOMPARE(child->BotPanel->height(), ScaleByDpi(16));
        QVERIFY(!child->PBoxTabs->isVisible());
    }

    void sizesWithinTheRoomAndTheMinimum()
    {
        GlobalOptions.CascadeIndex = 3;
        TAstroDocument* large = Open(2000, 1500);
        // An image of 2000 x 1500 at 1:1 is larger than the workspace of 1200 x 800, so the client
        // is cut to the room there is.
        QCOMPARE(test::ChildOf(large)->ClientWidth(), 1066);
        QCOMPARE(test::ChildOf(large)->ClientHeight(), 730);
        TAstroDocument* small = Open(20, 20);
        // 20 pixels of image would make a window too narrow to use, so the minimum width applies.
        QCOMPARE(test::ChildOf(small)->ClientWidth(), 166);
        // Without a document the window cannot be sized.
        QPointer<TMainChild> bare = vcl::CreateForm<TMainChild>(*area_);
        QVERIFY_THROWS_EXCEPTION(EOrvetica, bare->SetZoomAndResize(0, true));
        QVERIFY_THROWS_EXCEPTION(EOrvetica, bare->ZoomToFitClient());
        // Release only marks the window. FreeReleased in cleanup deletes it.
        bare->Release();
    }

    void eighthWindowCascadesBackToTheStart()
    {
        std::vector<QPoint> places;
        for (int32_t i = 0; i < 8; ++i) {
            TAstroDocument* document = Open(30, 20);
            document->ShowView();
            places.push_back(test::ChildOf(document)->SubWindow().pos());
        }
        QCOMPARE(places[0], QPoint(10, 10));
        QCOMPARE(places[1], QPoint(40, 40));
        // Each window is placed 30 pixels further right and down: the seventh stands at 10 + 6 *
        // 30 = 190, and the eighth starts over.
        QCOMPARE(places[6], QPoint(190, 190));
        QCOMPARE(places[7], QPoint(10, 10));
    }

    void theCascadeStartsAgainBeforeAWindowLeavesTheWorkspace()
    {
        // The area itself keeps its height of 800. The cascade has to go by the client height the
        // frame reports.
        frame_->ClientHeight = 420;
        std::vector<QRect> places;
        // Seven windows are one fewer than the ordinary cascade needs to start over, so a restart
        // seen here can only come from the lack of height.
        for (int32_t i = 0; i < 7; ++i) {
            TAstroDocument* document = Open(300, 200);
            document->ShowView();
            places.push_back(test::ChildOf(document)->SubWindow().geometry());
        }
        QCOMPARE(places[0].topLeft(), QPoint(10, 10));
        QCOMPARE(places[1].topLeft(), QPoint(40, 40));
        int32_t restarts = 0;
        for (const QRect& place : places) {
            QVERIFY(place.bottom() < frame_->ClientHeight);
            if (place.topLeft() == QPoint(10, 10)) ++restarts;
        }
        // The first window always counts as one, so two means that the cascade really went back to
        // the start.
        QVERIFY(restarts >= 2);
    }

    void aSmallImageOpensWholeWithoutScrollBars()
    {
        TAstroDocument* document = Open(300, 200);
        document->ShowView();
        // Lets pending layout and resize events run before any geometry is read.
        QApplication::processEvents();
        TMainChild* child = test::ChildOf(document);
        QCOMPARE(child->ZoomFactor(), 1.0);
        // The frame holds the client the window asked for: the image, its
        // margins and the information line below.
        QCOMPARE(child->ClientWidth(), 300 + 8);
        QCOMPARE(child->ClientHeight(), 200 + 8 + ScaleByDpi(16));
        QCOMPARE(child->SubWindow().contentsRect().size(), child->size());
        QVERIFY(!child->ImPanel->HBarState.Visible);
        QVERIFY(!child->ImPanel->VBarState.Visible);
        QVERIFY(child->LabStat->isVisible());
        // QRect::bottom() is the last row inside the rectangle, hence height() - 1. The label's
        // position is relative to the strip, so the strip's own y is added.
        QCOMPARE(child->LabStat->geometry().bottom() + child->BotPanel->y(), child->height() - 1);
        child->RedrawPanel();
        const QRect box(QPoint(0, 0), child->ImPanel->PBox->size());
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 300; ++x) {
                const TPoint p = child->ImPanel->ImageToScreen(x, y);
                // Every image pixel must lie inside the paint box. One clipped row or column would
                // fail here, before the colour is even read.
                QVERIFY(box.contains(p.x, p.y));
                QCOMPARE(test::PanelPixel(*child, p.x, p.y), (x + y) % 2 == 1 ? 0xFFFFFFu : 0x000000u);
            }
    }

    void captionShowsTheZoom()
    {
        TAstroDocument* document = Open(40, 30);
        document->ShowView();
        TMainChild* child = test::ChildOf(document);
        const QString name = QString::fromStdString(document->GetDisplayName());
        child->UpdateCaption();
        QCOMPARE(child->windowTitle(), name);
        child->SetPanelZoom(-1);
        // The same zoom level is written as 99% in the caption right after the zoom change, and as
        // 100% in the status text and by UpdateCaption. Both forms are expected. At exactly 1:1
        // the caption has no zoom part.
        QCOMPARE(child->windowTitle(), name + "  [99%]");
        QCOMPARE(frame_->Status.back(), (std::pair<int32_t, std::string>(2, "Zoom 100%")));
        child->UpdateCaption();
        QCOMPARE(child->windowTitle(), name + "  [100%]");
        QCOMPARE(frame_->MenuCaptions.back(), (name + "  [100%]").toStdString());
        child->SetSelectedState(true);
        // The mark for a selected window takes the place of the zoom part, which returns when the
        // selection ends.
        QCOMPARE(child->windowTitle(), "<< Selected >>  " + name);
        QCOMPARE(child->ImPanel->FrameColor, vcl::TColor(0x70FFFF));
        child->SetSelectedState(false);
        QCOMPARE(child->windowTitle(), name + "  [100%]");
    }

    // A wheel turn zooms with Ctrl (the default options) and otherwise steps
    // the display levels.
    void wheelZoomsWithCtrlElseStepsTheLevels()
    {
        TAstroDocument* document = Open(40, 30);
        document->ShowView();
        TMainChild* child = test::ChildOf(document);
        // A turn of zero is reported as not handled.
        QVERIFY(!child->FormMouseWheel(vcl::TShiftState(), 0));
        const int32_t zoom = child->ZoomLevel();
        QVERIFY(child->FormMouseWheel(vcl::TShiftState{vcl::ssCtrl}, 120));
        QVERIFY(child->ZoomLevel() > zoom);
        // Zooming with Ctrl leaves the levels alone. Only the turn without Ctrl below changes the
        // upper level, and the lower one stays at 0.
        QCOMPARE(document->DisplayHigh(), 1000.0f);
        QVERIFY(child->FormMouseWheel(vcl::TShiftState(), -120));
        QVERIFY(document->DisplayHigh() != 1000.0f);
        QCOMPARE(document->DisplayLow(), 0.0f);
    }

    void captionButtonsOfTheFrame()
    {
        TAstroDocument* document = Open(300, 200);
        document->ShowView();
        // The last click closes the window, and the QPointer turns null when it is deleted.
        QPointer<TMainChild> child = test::ChildOf(document);
        QMdiSubWindow& frame = child->SubWindow();
        const int32_t frameWidth =
            frame.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &frame);
        const int32_t y = 5;
        // Three buttons of 32 pixels form a strip of 96 at the right end, inside the frame border.
        // Buttons count from 1 at the left, and the added 10 lands within the button: for button 3
        // that is 2 * 32 + 10 = 74 from the strip's left edge.
        const auto buttonX = [&](int32_t button) {
            return frame.width() - frameWidth - 96 + (button - 1) * 32 + 10;
        };
        QTest::mouseClick(&frame, Qt::LeftButton, {}, QPoint(buttonX(2), y));
        QCOMPARE(child->WindowState(), vcl::TWindowState::wsMaximized);
        child->SetWindowState(vcl::TWindowState::wsNormal);
        // A press on one button and a release on another does nothing.
        QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(buttonX(1), y));
        QTest::mouseRelease(&frame, Qt::LeftButton, {}, QPoint(buttonX(3), y));
        QCOMPARE(child->WindowState(), vcl::TWindowState::wsNormal);
        QTest::mouseClick(&frame, Qt::LeftButton, {}, QPoint(buttonX(3), y));
        // The click only marks the window as closing. The object stays until FreeReleased.
        QVERIFY(child->Closing);
        test::FreeReleased();
        QVERIFY(!child);
    }

    void rightPressOnTheCaptionTextRenames()
    {
        TAstroDocument* document = Open(300, 200);
        document->ShowView();
        TMainChild* child = test::ChildOf(document);
        QMdiSubWindow& frame = child->SubWindow();
        const int32_t frameWidth =
            frame.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &frame);
        // Beside the button strip, on the frame and on the left button
        // nothing is asked.
        QTest::mousePress(&frame, Qt::RightButton, {}, QPoint(frame.width() - 96 - 15, 5));
        QTest::mousePress(&frame, Qt::RightButton, {}, QPoint(frameWidth, 5));
        QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(frameWidth + 20, 5));
        QTest::mouseRelease(&frame, Qt::LeftButton, {}, QPoint(frameWidth + 20, 5));
        QVERIFY(ui_.InputBoxes.empty());

        // Queued before the press, because the input box is answered from this list while the
        // press is being handled.
        ui_.InputAnswers.push_back(std::optional<std::string>("Orion: wide?"));
        QTest::mousePress(&frame, Qt::RightButton, {}, QPoint(frameWidth + 20, 5));
        QCOMPARE(ui_.InputBoxes.size(), size_t(1));
        QCOMPARE(ui_.InputBoxes[0].Caption, std::string("Rename"));
        QCOMPARE(ui_.InputBoxes[0].DefaultText, std::string("M31.fit"));
        // Characters not allowed in file names become underscores, and the folder and the
        // extension, which were not part of the answer, are kept: "Orion: wide?" gives "Orion_
        // wide_.fit".
        QCOMPARE(document->FilePath, std::string("/data/Orion_ wide_.fit"));
        QVERIFY(child->windowTitle().contains("Orion_ wide_.fit"));

        // Cancelled: the name stays.
        QTest::mousePress(&frame, Qt::RightButton, {}, QPoint(frame.width() / 2, 5));
        QCOMPARE(ui_.InputBoxes.size(), size_t(2));
        QCOMPARE(document->FilePath, std::string("/data/Orion_ wide_.fit"));
    }

    void theRightPressThatRenamesOpensNoCaptionMenu()
    {
        TAstroDocument* document = Open(300, 200);
        document->ShowView();
        TMainChild* child = test::ChildOf(document);
        QMdiSubWindow& frame = child->SubWindow();
        // Events sent to the native window take the whole path through the window system,
        // including the menu request. Events sent straight to the widget would be mouse events
        // only, and the menu could never appear.
        QWindow* window = area_->window()->windowHandle();
        QVERIFY(window != nullptr);
        TMenuWatch menu;
        frame.systemMenu()->installEventFilter(&menu);
        // A right click through the window system, which follows the press
        // with a request for the caption menu; true when the menu came.
        const auto menuShownBy = [&](int32_t x) {
            // Reset for each click, as the same watcher serves both.
            menu.Shown = false;
            QTest::mouseClick(window, Qt::RightButton, {}, frame.mapTo(area_->window(), QPoint(x, 5)));
            QApplication::processEvents();
            return menu.Shown;
        };
        // InputBoxes is not emptied between tests, so the boxes are counted from the number
        // already there.
        const size_t asked = ui_.InputBoxes.size();
        // Beside the text the menu is what a right press gives.
        QVERIFY(menuShownBy(frame.width() - 96 - 15));
        QCOMPARE(ui_.InputBoxes.size(), asked);
        // On the caption text the press asks for a name instead. No answer is queued, so the box
        // counts as cancelled, and the menu must stay away even though its request follows.
        QVERIFY(!menuShownBy(frame.width() / 2));
        QCOMPARE(ui_.InputBoxes.size(), asked + 1);
    }

    void windowsScrollTogetherAndTakeTheBrightnessAndFont()
    {
        TAstroDocument* a = Open(2000, 1600, "/data/a.fit");
        TAstroDocument* b = Open(2000, 1600, "/data/b.fit");
        a->ShowView();
        b->ShowView();
        TImaPanel* panelA = test::ChildOf(a)->ImPanel;
        TImaPanel* panelB = test::ChildOf(b)->ImPanel;
        // Both images have to overflow their panels, or there would be nothing to scroll.
        QVERIFY(panelB->HBarState.Visible && panelB->VBarState.Visible);
        panelA->ScrollToImagePos(100, 200, false, false);
        panelB->ScrollToImagePos(150, 180, false, false);
        OVMasterImages->AlignScrollToDocument(a);
        // Aligning stores how far each window stands from the reference: 150 - 100 = 50 and 180 -
        // 200 = -20. The reference itself has no bias.
        QCOMPARE(panelB->BiasX, 50);
        QCOMPARE(panelB->BiasY, -20);
        QCOMPARE(panelA->BiasX, 0);
        OVMasterImages->ScrollAll(300, 400, a, false);
        // The stored bias is added to the common position: 300 + 50 = 350 and 400 - 20 = 380. The
        // document passed in is the source of the scroll and is left where it was, at 100.
        QCOMPARE(panelB->OffsetX, 350);
        QCOMPARE(panelB->OffsetY, 380);
        QCOMPARE(panelA->OffsetX, 100);

        OVMasterImages->SetTabStyleAll(50);
        // A brightness of 50 percent is a blend weight of 128 out of 256 toward black.
        const vcl::TColor half = ColorBlend(vcl::SysColor(vcl::clBtnFace), 0x000000, 128);
        QCOMPARE(panelA->Color, half);
        QCOMPARE(panelB->Color, half);
        QCOMPARE(panelB->FrameColor, half);

        for (bool large : {false, true}) {
            OVMasterImages->SetInfoFontAll(large);
            for (TAstroDocument* document : {a, b}) {
                TMainChild* child = test::ChildOf(document);
                // The small information font is one point below the window's own font, and the
                // large one equals it.
                QCOMPARE(child->LabStat->font().pointSizeF(),
                         child->font().pointSizeF() - (large ? 0.0 : 1.0));
            }
        }
    }

    void statusLineNamesSizeMemoryAndZoom()
    {
        TAstroDocument* document = Open(40, 30);
        document->ShowView();
        TMainChild* child = test::ChildOf(document);
        child->SetPanelZoom(1);
        // The zoom change writes to the status line as well, so its entries are dropped before the
        // call under test.
        frame_->Status.clear();
        child->UpdateStatusLine();
        QCOMPARE(frame_->Status.size(), size_t(2));
        QCOMPARE(frame_->Status[0], (std::pair<int32_t, std::string>(1, "")));
        QCOMPARE(frame_->Status[1].first, 2);
        // The memory figure in the middle is left open, and only the text on both sides of it is
        // compared.
        QVERIFY(frame_->Status[1].second.starts_with("40 x 30    RAM = "));
        QVERIFY(frame_->Status[1].second.ends_with("    Zoom = 200%"));
    }

    // Each row gives the state before closing, the button to press and the outcome of the save,
    // then what must follow: whether the dialog came, whether Save was enabled, which command ran
    // first and whether the window is still open. The outcome matters only where the answer is
    // Save or Save as.
    void closeAsksAndKeepsTheWorkUnlessSaved_data()
    {
        QTest::addColumn<int>("change"); // 0 none, 1 image, 2 annotations only
        QTest::addColumn<int>("answer"); // 0 Save, 1 Save as, 2 Cancel, 3 Don't save
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("saveEnabled");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("open");
        const auto ok = static_cast<int>(TSaveResult::Saved);
        const auto fails = static_cast<int>(TSaveResult::Failed);
        const auto cancelled = static_cast<int>(TSaveResult::Cancelled);
        QTest::newRow("unchanged") << 0 << 0 << ok << "/data/M31.fit" << false << false << "" << false;
        QTest::newRow("save ok") << 1 << 0 << ok << "/data/M31.fit" << true << true << "Save" << false;
        QTest::newRow("save fails") << 1 << 0 << fails << "/data/M31.fit" << true << true << "Save" << true;
        QTest::newRow("save as ok") << 1 << 1 << ok << "/data/M31.fit" << true << true << "SaveAs" << false;
        QTest::newRow("save as cancelled")
            << 1 << 1 << cancelled << "/data/M31.fit" << true << true << "SaveAs" << true;
        QTest::newRow("save as fails")
            << 1 << 1 << fails << "/data/M31.fit" << true << true << "SaveAs" << true;
        QTest::newRow("cancel") << 1 << 2 << ok << "/data/M31.fit" << true << true << "" << true;
        QTest::newRow("don't save") << 1 << 3 << ok << "/data/M31.fit" << true << true << "" << false;
        QTest::newRow("annotations only") << 2 << 3 << ok << "/data/M31.fit" << true << true << "" << false;
        // Save needs a place to write to and a format it can write, so it is disabled for a name
        // without a folder and for a file that is not FITS. Save as remains possible in both
        // cases.
        QTest::newRow("no folder") << 1 << 2 << ok << "NoName01.fit" << true << false << "" << true;
        QTest::newRow("not fits") << 1 << 1 << ok << "/data/m31.png" << true << false << "SaveAs" << false;
    }

    void closeAsksAndKeepsTheWorkUnlessSaved()
    {
        QFETCH(int, change);
        QFETCH(int, answer);
        QFETCH(int, outcome);
        QFETCH(QString, path);
        QFETCH(bool, asked);
        QFETCH(bool, saveEnabled);
        QFETCH(QString, call);
        QFETCH(bool, open);
        TTestSaving saving;
        saving.Outcome = static_cast<TSaveResult>(outcome);
        TAstroDocument* document = Open(8, 6, path.toStdString());
        document->ShowView();
        if (change == 1) document->SetModified(true);
        if (change == 2) document->SetAnnotationsModified(true);
        QPointer<TMainChild> child = test::ChildOf(document);
        bool shown = false;
        bool enabled = false;
        QString caption;
        // The hook runs when a modal form opens and presses the chosen button, which ends the
        // dialog. Other forms are ignored. It captures locals by reference, so it has to be
        // removed before this function returns.
        vcl::SetModalHook([&](vcl::TForm& form) {
            auto* dialog = dynamic_cast<TFormSave*>(&form);
            if (dialog == nullptr) return;
            shown = true;
            enabled = dialog->ButSave.isEnabled();
            caption = dialog->windowTitle();
            vcl::TButton* buttons[] = {&dialog->ButSave, &dialog->ButSaveAs, &dialog->ButCancel,
                                       &dialog->ButDontSave};
            buttons[answer]->Click();
        });
        // Returns only after the dialog has been answered, so the results can be checked at once.
        child->Close();
        vcl::SetModalHook(nullptr);
        QCOMPARE(shown, asked);
        if (asked) {
            QCOMPARE(enabled, saveEnabled);
            QCOMPARE(caption, QString::fromStdString(document->GetDisplayName()));
        }
        QCOMPARE(saving.Calls.empty() ? QString() : QString::fromStdString(saving.Calls[0]), call);
        // Even a window that agreed to close still exists here. It is deleted by FreeReleased
        // below, and only then does the QPointer show whether it stayed open.
        QVERIFY(child);
        QCOMPARE(!child->Closing, open);
        test::FreeReleased();
        QCOMPARE(static_cast<bool>(child), open);
        if (open) {
            // A refused close must leave the window and its document linked in both directions.
            QCOMPARE(child->Document, document);
            QCOMPARE(document->View, static_cast<IMainChild*>(child.data()));
        }
    }

    void closingClearsTheLastMaskDocument()
    {
        TAstroDocument* first = Open(8, 6);
        first->ShowView();
        TAstroDocument* second = Open(8, 6);
        second->ShowView();
        first->BringToFront();
        first->Image->Mask.Allocate();
        QVERIFY(first->Image->HasActiveMask());
        second->BringToFront();
        // The first document has an active mask and was in front before the second one, so it is
        // remembered.
        QCOMPARE(LastMaskDocument(), first);
        test::ChildOf(first)->Close();
        // The reference has to go with the close itself, not later with FreeReleased, or it would
        // point to a document whose window is already closing.
        QCOMPARE(LastMaskDocument(), static_cast<TAstroDocument*>(nullptr));
    }

    void activationNotifiesTheFamiliesOnlyForAnotherWindow()
    {
        test::TFakeHistory history("History");
        test::TFakeChart chart;
        TAstroDocument* a = Open(8, 6);
        TAstroDocument* b = Open(8, 6);
        // Drops what creating the fakes and opening the two hidden windows may have logged.
        test::CallLog().clear();
        a->ShowView();
        QCOMPARE(test::CallLog(),
                 (std::vector<std::string>{"Chart.PostOverlayImage", "History.SetDocument"}));
        QCOMPARE(LastActiveChild(), test::ChildOf(a));
        QVERIFY(!test::ChildOf(a)->JustCreated);
        b->ShowView();
        QCOMPARE(LastActiveChild(), test::ChildOf(b));
        test::CallLog().clear();
        a->BringToFront();
        QCOMPARE(test::CallLog(),
                 (std::vector<std::string>{"Chart.PostOverlayImage", "History.SetDocument"}));
        QCOMPARE(LastActiveChild(), test::ChildOf(a));
        // The same window activated again: only the annotation editor and
        // the atlas hear of it.
        area_->setActiveSubWindow(nullptr);
        test::CallLog().clear();
        a->BringToFront();
        QCOMPARE(test::CallLog(), (std::vector<std::string>{"Chart.PostOverlayImage"}));
        // The guard is off after the same window came back.
        QVERIFY(!IsActivationClick(QCursor::pos().x(), QCursor::pos().y()));
        // A closing window tells nobody.
        test::ChildOf(b)->Closing = true;
        test::CallLog().clear();
        b->BringToFront();
        QVERIFY(test::CallLog().empty());
        test::ChildOf(b)->Closing = false;
    }

    void clickThatActivatedAWindowIsRecognised()
    {
        platform::TManualClock clock(10000);
        platform::SetClock(&clock);
        TAstroDocument* a = Open(8, 6);
        a->ShowView();
        TAstroDocument* b = Open(8, 6);
        b->ShowView();
        // The pointer has to be in place before BringToFront, because the activation remembers
        // where it was.
        ui_.MousePos = {300, 200};
        const QPoint at(300, 200);
        a->BringToFront();
        // The tolerance is 5 pixels in each direction, inclusive: 5 matches and 6 does not.
        QVERIFY(IsActivationClick(at.x() + 5, at.y() - 5));
        QVERIFY(!IsActivationClick(at.x() + 6, at.y()));
        clock.AdvanceMs(699);
        // The time limit is exclusive: 699 ms after the activation still counts and 700 ms does
        // not.
        QVERIFY(IsActivationClick(at.x(), at.y()));
        clock.AdvanceMs(1);
        QVERIFY(!IsActivationClick(at.x(), at.y()));
        // The clock is a local variable, so it must not stay installed after the test.
        platform::SetClock(nullptr);
    }

    void brightnessBlendsTheButtonFaceTowardBlack()
    {
        TAstroDocument* document = Open(8, 6);
        TMainChild* child = test::ChildOf(document);
        const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
        child->ApplyWindowBrightness(100);
        QCOMPARE(child->ImPanel->Color, face);
        child->ApplyWindowBrightness(0);
        QCOMPARE(child->ImPanel->Color, vcl::TColor(0));
        child->ApplyWindowBrightness(50);
        QCOMPARE(child->ImPanel->Color, ColorBlend(face, 0, 128));
        GlobalOptions.Misc.WindowBrightness = 100;
        // A negative value means that the brightness is taken from the global options.
        child->ApplyWindowBrightness(-1);
        QCOMPARE(child->ImPanel->Color, face);
    }

    void throwingCommandShowsOneErrorBoxAndKeepsTheImage()
    {
        TAstroDocument* document = Open(8, 6);
        document->ShowView();
        // 1 + 0 is odd, so this pixel holds 1000 and differs clearly from the 7 the command
        // writes.
        const float before = document->Image->Main->GetPixel(1, 0);
        TInPlaceCommand failing;
        // The command changes the image before it throws, so the test passes only if the old
        // pixels are really put back.
        failing.Apply = [](TAstroDocument& doc) {
            doc.Image->Fill(7.0f);
            throw EOrvetica("Out of memory");
        };
        // Run from the event loop, while QTRY_COMPARE below keeps that loop turning until the box
        // is recorded. The captured variables stay alive meanwhile.
        QTimer::singleShot(0, [&] { RunInPlaceCommand(document, failing); });
        QTRY_COMPARE(ui_.Boxes.size(), size_t(1));
        QCOMPARE(ui_.Boxes[0].Caption, std::string("ERROR"));
        QCOMPARE(ui_.Boxes[0].Text, std::string("Out of memory"));
        QCOMPARE(document->Image->Main->GetPixel(1, 0), before);
        // A failed command leaves no history step and does not mark the document as modified.
        QCOMPARE(document->History().Count(), 0);
        QVERIFY(!document->IsModified());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestChild)
#include "tst_fChild.moc"
