#include "gui/support/GuiTestMain.h"

#include "core/base/wcs/WcsTestSolutions.h"
#include "core/support/ScriptedAskPrompts.h"
#include "gui/support/ChildTestSupport.h"

#include "app/commands/TOVMaster.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/fChild.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"
#include "vcl/TCanvas.h"
#include "vcl/TPaintBox.h"

#include <QMdiArea>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

using namespace ov;

// QtTest runs the private slots as tests, with init and cleanup around each one. The helpers above
// them sit outside the slots section, so they are not run as tests.
class TestChildMouse : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMdiArea> area_;
    // Built on a reference to the area, so it is declared after it: members are destroyed in
    // reverse order, and the frame goes first even if cleanup did not run.
    std::unique_ptr<test::TChildTestFrame> frame_;
    // One object serves all the tests and init does not reset it, so a cursor position set by one
    // test lasts until something overwrites it.
    vcl::TRecordingUiServices ui_;

    // A W x H image of noise round 100 with Gaussian stars (sigma 1.5,
    // peak 5000) at (40, 30) and (80, 60), in a shown window at 1:1.
    TAstroDocument* OpenStars(int32_t w = 160, int32_t h = 120)
    {
        // Held by a unique_ptr until a view exists, so the early return on a failed CreateView
        // frees the document and gives the caller null.
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(w, h, false, true);
        // A fixed seed makes the noise the same on every run, so picture comparisons and star
        // measurements are repeatable.
        uint32_t seed = 12345;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Unsigned arithmetic wraps modulo 2^32, which this generator counts on; a signed
                // type would overflow with undefined behaviour.
                seed = seed * 1103515245u + 12345u;
                // The remainder is 0 to 10, so the sky lies between 95 and 105.
                double v = 100.0 + static_cast<double>((seed >> 16) % 11) - 5.0;
                for (const auto& [sx, sy] : {std::pair{40, 30}, std::pair{80, 60}}) {
                    const double r2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
                    // At the centre r2 is 0 and the full 5000 is added. One pixel away the factor
                    // is exp(-1 / 4.5), about 0.80, and three pixels away exp(-2), about 0.14. The
                    // two stars therefore do not reach each other, and the spots used as empty sky
                    // stay at noise level.
                    v += 5000.0 * std::exp(-r2 / (2 * 1.5 * 1.5));
                }
                document->Image->Main->SetPixel(x, y, static_cast<float>(v));
            }
        document->FilePath = "/data/stars.fit";
        if (!document->CreateView(0, false)) return nullptr;
        // Ownership is given up once the view has been created; from here the tests hold a bare
        // pointer and must not delete it.
        TAstroDocument* shown = document.release();
        shown->ComputeImageRange();
        // Set after the computed range so that the fixed one stands. With 5000 as the upper end,
        // sky near 100 is shown very dark, which the cross test needs when it looks for inverted
        // pixels.
        shown->SetDisplayRange(0.0f, 5000.0f, 0);
        shown->ShowView();
        test::ChildOf(shown)->RedrawPanel();
        // Far from where the activation guard was set.
        ui_.MousePos = {5000, 5000};
        return shown;
    }

    // Sends the press without a release, so a test can look at the dragger it started. The test
    // has to send the release itself to end the drag.
    static void Press(TMainChild& child, int32_t x, int32_t y, vcl::TShiftState shift = {},
                      vcl::TMouseButton button = vcl::mbLeft)
    {
        child.ImPanelPBoxMouseDown(button, shift, x, y);
    }
    // Press and release at the same spot with no move between them, which is what separates a
    // click from a drag.
    static void Click(TMainChild& child, int32_t x, int32_t y, vcl::TShiftState shift = {},
                      vcl::TMouseButton button = vcl::mbLeft)
    {
        child.ImPanelPBoxMouseDown(button, shift, x, y);
        child.ImPanelPBoxMouseUp(button, shift, x, y);
    }

private slots:
    // Options and document state are reset before any window exists, and the area is created
    // before the frame and the factory that take a reference to it.
    void init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        vcl::SetUiServices(&ui_);
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1200, 800);
        area_->show();
        frame_ = std::make_unique<test::TChildTestFrame>(*area_);
        InstallMainChildFactory(*area_);
        InitializeCommands();
    }
    void cleanup()
    {
        // Measuring, selecting and similar steps may leave a document modified; the flag is
        // cleared first so that the windows are closed as unmodified.
        for (vcl::TMDIChildForm* form : vcl::MDIChildForms(*area_))
            if (auto* child = dynamic_cast<TMainChild*>(form); child && child->Document)
                child->Document->ClearModified();
        area_->closeAllSubWindows();
        test::FreeReleased();
        FinalizeCommands();
        SetMainChildFactory(nullptr);
        // The frame refers to the area, so it has to go first. The factory, which was installed
        // with the same area, has already been removed.
        frame_.reset();
        area_.reset();
        // Runs a second time because destroying the frame and the area comes after the first call.
        // The UI services are removed last, so they stay available during the whole teardown.
        test::FreeReleased();
        vcl::SetUiServices(nullptr);
    }

    void activatingClickAndPopupGuardIgnoreTheLeftPress()
    {
        // The second document takes the activation, so bringing the first to the front is a real
        // change of window and sets the guard.
        TAstroDocument* a = OpenStars();
        TAstroDocument* b = OpenStars();
        TMainChild& child = *test::ChildOf(a);
        // The cursor is placed before activation and not moved afterwards, so the first press
        // happens at the very position where the guard was set.
        ui_.MousePos = {300, 200};
        a->BringToFront();
        Click(child, 10, 10);
        QVERIFY(!a->HasSelectedPoints());
        QVERIFY(!child.Dragger);
        // The guard is off after that press: the next click picks.
        Click(child, 10, 10);
        QVERIFY(a->HasSelectedPoints());
        Q_UNUSED(b);

        // A right click without travel opens the menu; a left press in the
        // next 150 ms is ignored.
        ui_.MousePos = {5000, 5000};
        // Removes the point picked above; otherwise the last check could not tell an ignored press
        // from an accepted one.
        a->ClearPoints();
        Click(child, 20, 20, {}, vcl::mbRight);
        QVERIFY(!child.Dragger);
        // Has to follow the right click at once: if more than 150 ms passed between them, the
        // press would count and pick a point.
        Click(child, 20, 20);
        QVERIFY(!a->HasSelectedPoints());
    }

    void starClickTable()
    {
        TAstroDocument* doc = OpenStars();
        TMainChild& child = *test::ChildOf(doc);
        test::TScriptedAskPrompts prompts;
        // A click near a star measures it.
        Click(child, 41, 31);
        QCOMPARE(doc->Stars.Count(), 1);
        // The click was at (41, 31) but the entry has X 40, so the measurement moved to the star's
        // peak instead of keeping the clicked pixel.
        QCOMPARE(doc->Stars.Items()[0].X, 40);
        QVERIFY(child.StarMarksOn());
        // A click on a listed star removes it.
        Click(child, 40, 30);
        QCOMPARE(doc->Stars.Count(), 0);
        // Alt asks the aperture; Cancel leaves the list alone.
        Click(child, 80, 60, {vcl::ssAlt});
        // No answer is queued for this click, and the prompt then acts as cancelled. It is still
        // recorded, which lets the caption and the limit be checked.
        QCOMPARE(prompts.OneSetups.size(), size_t(1));
        QCOMPARE(prompts.OneSetups[0].Caption, std::string("Aperture (Pixels, Diameter)"));
        QCOMPARE(prompts.OneSetups[0].Maximum, 99.0);
        QCOMPARE(doc->Stars.Count(), 0);
        // Answers must be queued before the click, since the handler asks while it is running.
        prompts.Answers.push_back(test::TScriptedAskPrompts::Ok({12}));
        Click(child, 80, 60, {vcl::ssAlt});
        QCOMPARE(doc->Stars.Count(), 1);
        QCOMPARE(int(doc->Stars.Items()[0].Aperture), 12);
        // Alt on a listed star measures it again.
        prompts.Answers.push_back(test::TScriptedAskPrompts::Ok({8}));
        Click(child, 80, 60, {vcl::ssAlt});
        // The count stays at 1 while the aperture goes from 12 to 8: the entry is replaced, not
        // removed as with a plain click, and not added twice.
        QCOMPARE(doc->Stars.Count(), 1);
        QCOMPARE(int(doc->Stars.Items()[0].Aperture), 8);
        // Ctrl on empty sky measures at exactly that pixel.
        Click(child, 120, 100, {vcl::ssCtrl});
        QCOMPARE(doc->Stars.Count(), 2);
        // The new star is appended, so it has index 1 behind the one at (80, 60).
        QCOMPARE(doc->Stars.Items()[1].X, 120);
        QCOMPARE(doc->Stars.Items()[1].Y, 100);
        // Empty sky picks a point; a second click there removes it.
        Click(child, 130, 20);
        QVERIFY(doc->HasSelectedPoints());
        Click(child, 130, 20);
        QVERIFY(!doc->HasSelectedPoints());
        // With Shift empty sky picks nothing (it brings remembered points back).
        Click(child, 130, 20, {vcl::ssShift});
        QVERIFY(!doc->HasSelectedPoints());
    }

    void ctrlPressMovesTheRectangleWithoutCtrlStartsANewOne()
    {
        TAstroDocument* doc = OpenStars();
        TMainChild& child = *test::ChildOf(doc);
        // The first start point is inside the rectangle and the second far outside it; with Ctrl
        // both move it.
        for (const auto& [x, y] : {std::pair{15, 15}, std::pair{100, 100}}) {
            // Selected again on each pass because the previous one moved it. The arguments are X1,
            // X2, Y1, Y2.
            doc->SelectRect(10, 30, 10, 30);
            Press(child, x, y, {vcl::ssCtrl});
            QVERIFY(dynamic_cast<TDraggerRectMove*>(child.Dragger.get()) != nullptr);
            QVERIFY(doc->HasRectSelection());
            child.ImPanelPBoxMouseMove({vcl::ssCtrl}, x + 5, y + 2);
            child.ImPanelPBoxMouseUp(vcl::mbLeft, {vcl::ssCtrl}, x + 5, y + 2);
            QVERIFY(!child.Dragger);
            // A move by (5, 2) takes X1 from 10 to 15 and Y2 from 30 to 32.
            QCOMPARE(doc->SelRect.X1, 15);
            QCOMPARE(doc->SelRect.Y2, 32);
        }
        // The same point inside the rectangle, now without Ctrl: the old selection is dropped on
        // the press itself, before any movement.
        Press(child, 15, 15);
        QVERIFY(dynamic_cast<TDraggerRect*>(child.Dragger.get()) != nullptr);
        QVERIFY(!doc->HasRectSelection());
        QVERIFY(child.SelectionClearedOnPress);
        child.ImPanelPBoxMouseUp(vcl::mbLeft, {}, 15, 15);
        // The click only took the selection away.
        QVERIFY(!doc->HasSelectedPoints());
        QCOMPARE(doc->Stars.Count(), 0);
    }

    void maskMoveOnlyOnASelectedPixel()
    {
        TAstroDocument* doc = OpenStars();
        TMainChild& child = *test::ChildOf(doc);
        GlobalOptions.EditMode = 3;
        GlobalOptions.MaskTool = 5;
        // With these options the rectangle goes into the mask, which the next check confirms by
        // its allocation.
        doc->SelectRect(10, 30, 10, 30);
        QVERIFY(doc->Image->Mask.IsAllocated());
        Press(child, 50, 50);
        QVERIFY(!child.Dragger);
        Press(child, 20, 20);
        QVERIFY(dynamic_cast<TDraggerMaskMove*>(child.Dragger.get()) != nullptr);
        child.ImPanelPBoxMouseMove({}, 25, 20);
        child.ImPanelPBoxMouseUp(vcl::mbLeft, {}, 25, 20);
        // Dragging from x 20 to 25 shifts the selected columns from 10..30 to 15..35. Column 33
        // was outside and is now inside; column 12 was inside and is now outside.
        QVERIFY(doc->Image->Mask.IsSelected(33, 20));
        QVERIFY(!doc->Image->Mask.IsSelected(12, 20));
    }

    void cursorFollowsStarsAndWindowActivity()
    {
        TAstroDocument* a = OpenStars();
        TMainChild& child = *test::ChildOf(a);
        child.ImPanelPBoxMouseMove({}, 40, 30);
        QCOMPARE(child.CursorId, 6);
        child.ImPanelPBoxMouseMove({}, 120, 20);
        QCOMPARE(child.CursorId, 5);
        QVERIFY(!frame_->Status.empty());
        // rfind with position 0 tests for a prefix. An empty last text is accepted as well;
        // otherwise the entry before it must begin with the pointer's X.
        QVERIFY(frame_->Status.back().second.empty() ||
                frame_->Status[frame_->Status.size() - 2].second.rfind("X = 120 ", 0) == 0);
        // Opening another document makes the first window inactive, so the same star position now
        // gives cursor 0 instead of 6.
        OpenStars();
        child.ImPanelPBoxMouseMove({}, 40, 30);
        QCOMPARE(child.CursorId, 0);
    }

    void lockedZoomSendsTheLockedPointOnTwoMovesOnly()
    {
        TAstroDocument* doc = OpenStars();
        TMainChild& child = *test::ChildOf(doc);
        child.ZoomLocked = true;
        // The locked point is kept well away from the pointer's path, so the two cannot be
        // confused in the result.
        child.LockX = 7;
        child.LockY = 8;
        for (int32_t i = 0; i < 4; ++i)
            child.ImPanelPBoxMouseMove({}, 50 + i, 50);
        QCOMPARE(child.LockMoves, 4);
        // 53 is the X of the fourth move, so by then the zoom follows the pointer and not the
        // locked X of 7.
        QCOMPARE(child.ZoomFollowX, 53);
    }

    void borderPressStartsAtTheNearestImageEdge()
    {
        TAstroDocument* doc = OpenStars();
        TMainChild& child = *test::ChildOf(doc);
        TImaPanel& panel = *child.ImPanel;
        // The test needs a margin left of the picture; without one the press 3 pixels outside
        // would miss the panel.
        QVERIFY(panel.PBoxLeft > 0);
        const int32_t bx = panel.PBoxLeft - 3;
        const int32_t by = panel.PBoxTop + 10;
        child.ImPanelMouseDown(vcl::mbLeft, {}, bx, by);
        QVERIFY(child.BorderPressed);
        // The press is pulled from 3 pixels outside to the picture's left edge, which is image
        // column 0 and becomes the start of the drag.
        QCOMPARE(child.BorderPressX, panel.PBoxLeft);
        // The panel handlers take panel coordinates, so the picture's offset is added to reach a
        // point 20 across and 30 down inside it.
        child.ImPanelMouseMove({}, panel.PBoxLeft + 20, panel.PBoxTop + 30);
        QVERIFY(child.BorderDragging);
        QVERIFY(child.Dragger != nullptr);
        QCOMPARE(child.Dragger->StartPos.x, 0);
        child.ImPanelMouseUp(vcl::mbLeft, {}, panel.PBoxLeft + 20, panel.PBoxTop + 30);
        QVERIFY(!child.BorderPressed);
        QVERIFY(doc->HasRectSelection());
        QCOMPARE(doc->SelRect.X1, 0);
    }

    void sidewaysWheelChangesNothing()
    {
        TAstroDocument* doc = OpenStars();
        TMainChild& child = *test::ChildOf(doc);
        GlobalOptions.WheelZoomMode = true;
        const int32_t zoom = child.ZoomLevel();
        const QPointF at(50, 50);
        // The fourth argument is the angle delta: one notch sideways with a vertical part of 0.
        // sendEvent delivers it synchronously and does not take ownership, so an event on the
        // stack is fine.
        QWheelEvent sideways(at, child.mapToGlobal(at), QPoint(), QPoint(-120, 0), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&child, &sideways);
        QCOMPARE(child.ZoomLevel(), zoom);
        QVERIFY(!child.ThumbToggleBlocked);
        // The counterpart with one vertical notch proves that the wheel does zoom in this mode, so
        // the unchanged level above is not just a wheel that does nothing.
        QWheelEvent up(at, child.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&child, &up);
        QVERIFY(child.ThumbToggleBlocked);
        QVERIFY(child.ZoomLevel() > zoom);
    }

    void thumbnailMiddleClickTogglesAndDragZooms()
    {
        TAstroDocument* doc = OpenStars();
        TMainChild& child = *test::ChildOf(doc);
        child.ShowThumbnail();
        QVERIFY(child.ThumbnailShown());
        // A middle click on the thumbnail hides it, the wheel meanwhile or not.
        child.ThumbToggleBlocked = true;
        child.PanThumbMouseDown(vcl::mbMiddle, {}, 5, 5);
        QVERIFY(!child.ThumbToggleBlocked);
        child.PanThumbMouseUp(vcl::mbMiddle, {}, 5, 5);
        QVERIFY(!child.ThumbnailShown());
        QVERIFY(!child.Dragger);
        // A middle drag zooms the view and leaves the thumbnail alone.
        child.ShowThumbnail();
        const int32_t zoom = child.ZoomLevel();
        ui_.MousePos = {5000, 5000};
        child.PanThumbMouseDown(vcl::mbMiddle, {}, 5, 5);
        // The cursor moves up by 100 while the handler coordinates stay at (5, 5), so the drag
        // distance must come from the UI services' cursor position.
        ui_.MousePos = {5000, 4900};
        child.PanThumbMouseMove({}, 5, 5);
        child.PanThumbMouseUp(vcl::mbMiddle, {}, 5, 5);
        QVERIFY(child.ZoomLevel() > zoom);
        QVERIFY(child.ThumbnailShown());
    }

    void viewsLabelForgetsItsHoverOnLeave()
    {
        TAstroDocument* doc = OpenStars();
        TMainChild& child = *test::ChildOf(doc);
        // The label is shown and then hovered before the leave event, so that there is a non-zero
        // hover to forget.
        child.ShowModeLabel("Views");
        child.PanViewsMouseMove(1);
        QCOMPARE(child.ViewsHover, 1);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(child.PanViews, &leave);
        QCOMPARE(child.ViewsHover, 0);
    }

    void testSwitchRightPressPicksTheContentSignature()
    {
        TAstroDocument* doc = OpenStars();
        TMainChild& child = *test::ChildOf(doc);
        // With the switch off, the press must leave the value at -1, so the match below can be
        // credited to the switch.
        child.LabStatMouseDown(vcl::mbRight, {});
        QCOMPARE(child.DiagnosticValue, int64_t{-1});
        GlobalOptions.TestSwitch1 = true;
        child.LabStatMouseDown(vcl::mbRight, {});
        QCOMPARE(child.DiagnosticValue, static_cast<int64_t>(doc->Image->ContentSignature()));
    }

    void mergePenNotShowsOverBlackAndWhite()
    {
        QImage image(4, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, 0x000000);
        image.setPixel(1, 0, 0xFFFFFF);
        image.setPixel(2, 0, 0x00FF00);
        image.setPixel(3, 0, 0x808080);
        vcl::TCanvas canvas(image);
        // Canvas colours are in blue-green-red order, so 0x0000FF is red here, while the QImage
        // pixels below use red-green-blue and show it as 0xFF0000.
        canvas.Pen.Color = 0x0000FF; // red
        canvas.Pen.Mode = vcl::pmMergePenNot;
        canvas.MoveTo(0, 0);
        // The end point is not drawn, so stopping at 4 covers pixels 0 to 3.
        canvas.LineTo(4, 0);
        const QImage& out = canvas.Image();
        // The mode yields pen OR NOT destination. Black inverts to white and stays white; white
        // inverts to black, leaving the red pen. Green 0x00FF00 inverts to 0xFF00FF, which already
        // holds the red. Grey 0x808080 inverts to 0x7F7F7F and becomes 0xFF7F7F.
        QCOMPARE(out.pixel(0, 0) & 0xFFFFFFu, 0xFFFFFFu);
        QCOMPARE(out.pixel(1, 0) & 0xFFFFFFu, 0xFF0000u);
        QCOMPARE(out.pixel(2, 0) & 0xFFFFFFu, 0xFF00FFu);
        QCOMPARE(out.pixel(3, 0) & 0xFFFFFFu, 0xFF7F7Fu);
    }

    void pointCrossesGrowWithTheZoom()
    {
        TAstroDocument* doc = OpenStars();
        TMainChild& child = *test::ChildOf(doc);
        doc->SelectPoint(120, 100);
        // Pairs a zoom level with the expected arm length in screen pixels: 5 at level 0, 10 at
        // level 3.
        for (const auto& [zoom, s] : {std::pair{0, 5}, std::pair{3, 10}}) {
            child.SetPanelZoom(zoom);
            child.ImPanel->CenterOn(120, 100, 160, 120, false);
            child.RedrawPanel();
            QCOMPARE(child.ImPanel->GetZoom(), zoom);
            // Looked up after centring and redrawing, because both the zoom and the scroll
            // position change where the image point lands on screen.
            const TPoint p = child.ImPanel->ImageToScreen(120, 100);
            // Merged pixels are the inverse of the dark sky: bright. The arms
            // reach s on the left and top, s + 1 on the right and bottom with
            // the end left out.
            const auto lit = [&](int32_t x, int32_t y) {
                return qGreen(test::PanelPixel(child, x, y)) > 0x80;
            };
            QVERIFY(lit(p.x - s, p.y) && lit(p.x + s, p.y) && lit(p.x, p.y - s) && lit(p.x, p.y + s));
            // For s = 5 the pixels at offsets -5 and +5 are lit and those at -6 and +6 are dark,
            // which fixes the arm length exactly.
            QVERIFY(!lit(p.x - s - 1, p.y) && !lit(p.x + s + 1, p.y));
            QVERIFY(!lit(p.x, p.y - s - 1) && !lit(p.x, p.y + s + 1));
        }
    }

    void aDragCutByARepaintKeepsItsBand()
    {
        TAstroDocument* doc = OpenStars();
        TMainChild& child = *test::ChildOf(doc);
        Press(child, 20, 20);
        child.ImPanelPBoxMouseMove({}, 60, 50);
        // A deep copy, so the repaint cannot alter the picture it is compared with.
        const QImage during = child.ImPanel->PBox->Buffer().copy();
        // Repainting in mid-drag must put the rubber band back, or the buffer would differ from
        // the copy; the release after it must still complete the selection.
        child.RedrawPanel();
        QCOMPARE(child.ImPanel->PBox->Buffer(), during);
        child.ImPanelPBoxMouseUp(vcl::mbLeft, {}, 60, 50);
        QVERIFY(doc->HasRectSelection());
    }

    void starMarksOnlyWhileSwitchedOn()
    {
        TAstroDocument* doc = OpenStars();
        TMainChild& child = *test::ChildOf(doc);
        child.RedrawPanel();
        const QImage without = child.ImPanel->PBox->Buffer().copy();
        doc->AddStarWithApertures(80, 60, true, 8);
        child.RedrawPanel();
        QVERIFY(child.ImPanel->PBox->Buffer() != without);
        child.SetStarMarksOn(false);
        child.RedrawPanel();
        // The star is still in the list here, so an exact match with the first picture shows that
        // the switch alone hides its marks.
        QCOMPARE(child.ImPanel->PBox->Buffer(), without);
    }

    void solvedImageGetsCompassThenGridLabelsThenLines()
    {
        TAstroDocument* doc = OpenStars(192, 192);
        TMainChild& child = *test::ChildOf(doc);
        // Redraws before copying, so each change to the document or the options shows up in the
        // next picture.
        const auto painted = [&] {
            child.RedrawPanel();
            return child.ImPanel->PBox->Buffer().copy();
        };
        const QImage plain = painted();
        // 95.5 is the centre of an axis running from 0 to 191, so the solution is centred on this
        // 192 x 192 image.
        doc->Image->Wcs = test::LinearSolution(83.6, -5.4, 95.5, 95.5, 2.0, 20.0);
        doc->Image->HasWcs = true;
        const QImage compass = painted();
        QVERIFY(compass != plain);
        // Only the top-left corner changed.
        QCOMPARE(compass.copy(100, 100, 80, 80), plain.copy(100, 100, 80, 80));
        doc->AstrometryAllowed = false;
        // Withholding astrometry must bring back the plain picture exactly, even though the
        // solution is still stored.
        QCOMPARE(painted(), plain);
        doc->AstrometryAllowed = true;
        GlobalOptions.Image.GridCoordinates = true;
        const QImage labels = painted();
        QVERIFY(labels != compass);
        GlobalOptions.Image.GridMarker = true;
        // Each stage is compared with the one before it, so the grid lines must add something
        // beyond the compass and the labels.
        QVERIFY(painted() != labels);
    }

    void savedMarksGoIntoTheBitmapAndFollowACrop()
    {
        TAstroDocument* doc = OpenStars(192, 192);
        TMainChild& child = *test::ChildOf(doc);
        doc->Image->Wcs = test::LinearSolution(83.6, -5.4, 95.5, 95.5, 2.0, 20.0);
        doc->Image->HasWcs = true;
        // The bitmap's top-left 60 x 60 corner, and a corner at (100, 60).
        const auto corner = [](const vcl::TBitmap& bitmap, int32_t left, int32_t top) {
            std::vector<uint32_t> words;
            for (int32_t y = top; y < top + 40; ++y)
                for (int32_t x = left; x < left + 40; ++x)
                    words.push_back(bitmap.Pixels32FromBottom(bitmap.Height() - 1 - y)[x] & 0xFFFFFFu);
            return words;
        };
        const vcl::TBitmap plain = child.DisplayBitmap_;
        // Marks are drawn on copies, so the plain bitmap stays untouched as the reference for both
        // cases.
        vcl::TBitmap marked = plain;
        child.DrawMarks(marked, 100.0);
        QVERIFY(corner(marked, 0, 0) != corner(plain, 0, 0));
        QVERIFY(corner(marked, 100, 100) == corner(plain, 100, 100));

        // Columns 100 to 180 and rows 40 to 131. With crop marks on, the compass must leave the
        // bitmap's own corner and appear inside this rectangle, where the block at (100, 60)
        // catches it.
        doc->SelectRect(100, 180, 40, 131);
        doc->CropMarks = true;
        vcl::TBitmap cropped = plain;
        child.DrawMarks(cropped, 100.0);
        QVERIFY(corner(cropped, 0, 0) == corner(plain, 0, 0));
        QVERIFY(corner(cropped, 100, 60) != corner(plain, 100, 60));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
ORVETICA_GUI_TEST_MAIN(TestChildMouse)
#include "tst_ChildMouse.moc"
