/*
 * Drives the shared drag controller against a real image panel and checks zooming, panning, click
 * detection and a second press. Screen travel comes from MousePos of the recording services, while
 * DragMove is handed image coordinates, so a test sets MousePos first and calls DragMove after it.
 * Every test starts with the pointer at (500, 500), which is therefore the press point.
 */
#include "gui/support/GuiTestMain.h"

#include "documents/view/Dragger.h"
#include "documents/view/ImaPanel.h"
#include "vcl/TPaintBox.h"
#include "vcl/RecordingUiServices.h"

#include <QtTest>

#include <memory>

using namespace ov;
using namespace ov::vcl;

class TestDragger : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;
    std::unique_ptr<TImaPanel> panel_;

private slots:
    void init()
    {
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        panel_ = std::make_unique<TImaPanel>();
        panel_->resize(300, 200);
        panel_->SetImageSizeAndZoom(1000, 800, 0);
        panel_->show();
        ui_->MousePos = {500, 500};
    }
    void cleanup()
    {
        // The controller is not owned by the test and was handed this panel by BeginDrag, so an
        // open drag is dropped before the panel is destroyed.
        DragController().Cancel();
        panel_.reset();
        SetUiServices(nullptr);
    }

    void middleButtonZoomsWithTheVerticalTravel()
    {
        TDragController& drag = DragController();
        drag.BeginDrag(mbMiddle, panel_.get(), 100, 100);
        QVERIFY(drag.IsZooming());
        QVERIFY(!drag.IsPanning());
        // One pixel since the last step changes nothing.
        ui_->MousePos = {500, 499};
        drag.DragMove(100, 100);
        QCOMPARE(panel_->GetZoom(), 0);
        // 15 pixels up: u = 81, one step in.
        ui_->MousePos = {500, 485};
        drag.DragMove(100, 100);
        QCOMPARE(panel_->GetZoom(), 1);
        // 10 pixels below the press: u = -54.
        ui_->MousePos = {500, 510};
        drag.DragMove(100, 100);
        // Travel counts from the press, not from the previous move. Both moves give 5.4 per pixel:
        // 15 * 5.4 = 81 and -10 * 5.4 = -54. The result replaces the zoom of 1 and is not added to
        // it.
        QCOMPARE(panel_->GetZoom(), -54);
        drag.EndDrag(mbMiddle, 100, 100, false);
        QVERIFY(!drag.Dragger->IsClick());
    }

    void leftAndRightButtonsPanTwiceAsFastAsTheMouse()
    {
        TDragController& drag = DragController();
        panel_->ScrollToImagePos(300, 300, false, false);
        const int32_t startX = panel_->OffsetX;
        drag.BeginDrag(mbLeft, panel_.get(), 400, 400);
        QVERIFY(drag.IsPanning());
        QCOMPARE(panel_->PBox->cursor().shape(), Qt::BlankCursor);
        // The pointer goes 10 screen pixels left at 1:1: the view moves 20 right.
        ui_->MousePos = {490, 500};
        const TPoint press = panel_->ImageToScreen(400, 400);
        // The view has not moved yet, so at 1:1 this is image column 390.
        const TPoint image = panel_->ScreenToImage(press.x - 10, press.y);
        drag.DragMove(image.x, image.y);
        QCOMPARE(panel_->OffsetX, startX + 20);
        drag.EndDrag(mbLeft, image.x, image.y, true);
        QCOMPARE(panel_->PBox->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!drag.Dragger->IsClick());
        QVERIFY(!drag.PanFinished(mbRight));
    }

    void rightClickWithoutTravelIsForTheMenu()
    {
        TDragController& drag = DragController();
        drag.BeginDrag(mbRight, panel_.get(), 50, 50);
        // A travel of 2 by 1 pixels still counts as a click.
        ui_->MousePos = {502, 501};
        drag.DragMove(50, 50);
        drag.EndDrag(mbRight, 50, 50, false);
        QVERIFY(drag.PanFinished(mbRight));
        QVERIFY(!drag.PanFinished(mbLeft));
        drag.Cancel();
        QVERIFY(!drag.IsPanning());
        QVERIFY(!drag.PanFinished(mbRight));
    }

    void aSecondPressWhileDraggingBeepsAndStartsAnew()
    {
        TDragController& drag = DragController();
        drag.BeginDrag(mbLeft, panel_.get(), 10, 10);
        QCOMPARE(ui_->Beeps, 0);
        // No EndDrag came in between, so the left drag is still running here.
        drag.BeginDrag(mbMiddle, panel_.get(), 10, 10);
        QCOMPARE(ui_->Beeps, 1);
        QVERIFY(drag.IsZooming());
        // The same point again at once: a double click.
        QVERIFY(drag.DoubleClick);
        QVERIFY(CreateDragger(10) == nullptr);
    }
};

ORVETICA_GUI_TEST_MAIN(TestDragger)
#include "tst_Dragger.moc"
