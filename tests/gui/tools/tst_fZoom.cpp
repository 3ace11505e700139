/*
 * Drives the zoom tool window against documents whose pixels form a ramp, so a wrong position
 * shows up as a wrong number. A test opens a document, shows the window through its command, then
 * steers it either from the document with UpdateZoomWindowsAt or through the form's own click and
 * mouse handlers, and reads the outcome from the form's Zoom state. The list of zoom windows, the
 * values handed to new windows and the window maker are shared by the whole program. They must
 * therefore be reset around each test, before the first window is made.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/ToolWindowTestSupport.h"

#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterTool.h"
#include "core/support/ScriptedAskPrompts.h"
#include "documents/DocumentResolution.h"
#include "tools/ToolWindowMaker.h"
#include "tools/fZoom.h"
#include "ui/IMDIFrame.h"
#include "ui/ScreenScale.h"

#include <QtTest>

using namespace ov;

// Qt Test runs the private slots as tests, except init and cleanup, which it calls before and
// after each of them.
class TestZoomWindow : public QObject, public test::TToolWindowFixture
{
    Q_OBJECT

    TAstroDocument* OpenRamp(int32_t w, int32_t h)
    {
        // A pixel's value tells its place: (30, 40) holds 30 + 4000 = 4030. Values repeat once x
        // reaches 100, as (100, 0) and (0, 1) both hold 100.
        return Open(w, h, [](int32_t x, int32_t y) { return static_cast<float>(x + 100 * y); });
    }

    static TFormZoom* ShownZoom()
    {
        // The command returns no window, so the form is taken from the back of the list. The
        // result is null when the list is empty or its last entry is of another class, which is
        // why callers check it first.
        TOVMasterTool::ShowZoom();
        return ZoomWindows().Count() > 0 ? dynamic_cast<TFormZoom*>(ZoomWindows().Windows().back()) : nullptr;
    }

private slots:
    void init()
    {
        Init();
        // New windows start from these values. Without the reset, a factor or pointer chosen in
        // one test would become the starting state of the next.
        TFormZoom::LastValues() = {};
        InstallZoomWindow();
    }
    void cleanup()
    {
        Cleanup([] {
            // The list holds interface pointers, so each is cast to the form class before it is
            // deleted. A failed cast gives null, and deleting null does nothing.
            for (IFormZoom* w : ZoomWindows().Windows())
                delete dynamic_cast<TFormZoom*>(w);
            ToolWindowMaker<IFormZoom>() = {};
        });
    }

    void showCommandCentresOnTheFirstDocumentAndFollowsTheCursor()
    {
        TAstroDocument* document = OpenRamp(200, 150);
        TFormZoom* form = ShownZoom();
        QVERIFY(form != nullptr);
        // A fresh window starts at factor 4 with the cross, in the middle of the image: 200 / 2 =
        // 100 and 150 / 2 = 75.
        QCOMPARE(form->Zoom.Zoom, 4);
        QCOMPARE(form->Zoom.PointerKind, int32_t{zpCross});
        QCOMPARE(form->Zoom.PosX, 100);
        QCOMPARE(form->Zoom.PosY, 75);
        // The image window's cursor.
        QVERIFY(document->UpdateZoomWindowsAt(20, 30, false, 0));
        QCOMPARE(form->Zoom.PosX, 20);
        QCOMPARE(form->Zoom.PosY, 30);
        QVERIFY(!form->LabStat->text().isEmpty());
        QCOMPARE(form->LabStat->text().toStdString(), form->Zoom.Readout);
        // A key passed on by the image window, with no shift keys.
        document->UpdateZoomWindowsAt(-1, -1, false, vcl::VK_RIGHT);
        // The call gave -1, -1 as its position, so the key moved the point already shown, one
        // pixel right from 20 to 21.
        QCOMPARE(form->Zoom.PosX, 21);
        // The picture's bottom row ends just above the status panel.
        const QImage picture = form->Picture();
        QCOMPARE(picture.height(), form->PanZoom->height() - kZoomStatusHeight);
    }

    void anotherDocumentIsTakenOnlyUnpinned()
    {
        TAstroDocument* first = OpenRamp(200, 150);
        TFormZoom* form = ShownZoom();
        QVERIFY(form != nullptr);
        // Opened after the window was bound to the first document; the window is still pinned, so
        // the next update must leave it there.
        TAstroDocument* second = OpenRamp(50, 40);
        second->UpdateZoomWindowsAt(5, 6, false, 0);
        QCOMPARE(form->Document(), first);
        form->ChildWindow.Pinned = false;
        // Unpinned, but x is -1, which is no point in the image. Such an update does not win the
        // window; the same call with x = 5 does.
        second->UpdateZoomWindowsAt(-1, 6, false, 0);
        QCOMPARE(form->Document(), first);
        second->UpdateZoomWindowsAt(5, 6, false, 0);
        QCOMPARE(form->Document(), second);
        QCOMPARE(form->Zoom.PosX, 5);
        QCOMPARE(form->Zoom.PosY, 6);
    }

    void zoomLimitsAndTheFactorNewWindowsTake()
    {
        OpenRamp(200, 150);
        TFormZoom* form = ShownZoom();
        QVERIFY(form != nullptr);
        // The steps are uneven: two clicks go from 4 to 2, ten clicks up end at 32, and three down
        // from there give 12.
        form->ButZoomDownClick();
        form->ButZoomDownClick();
        QCOMPARE(form->Zoom.Zoom, 2);
        for (int32_t i = 0; i < 10; ++i)
            form->ButZoomUpClick();
        QCOMPARE(form->Zoom.Zoom, 32);
        form->ButZoomDownClick();
        form->ButZoomDownClick();
        form->ButZoomDownClick();
        QCOMPARE(form->Zoom.Zoom, 12);
        // Middle dragging is a quick look: not remembered.
        form->PanZoomMouseDown(vcl::mbMiddle, 50, 100);
        form->PanZoomMouseMove(50, 100 + 32);
        // Dragging 32 pixels down halves the factor, 12 to 6.
        QCOMPARE(form->Zoom.Zoom, 6);
        form->PanZoomMouseUp(vcl::mbMiddle, 50, 132);
        // Made after the drag has ended, so it shows which factor was remembered: 12 from the
        // buttons, not 6 from the drag.
        auto* second = vcl::CreateForm<TFormZoom>();
        QCOMPARE(second->Zoom.Zoom, 12);
    }

    void middleDragFrom4Gives8AndLeftDragPans()
    {
        OpenRamp(200, 150);
        TFormZoom* form = ShownZoom();
        QVERIFY(form != nullptr);
        form->PanZoomMouseDown(vcl::mbMiddle, 50, 100);
        // Upwards is the other direction: 32 pixels up double the factor from 4 to 8. The pan
        // below relies on this 8.
        form->PanZoomMouseMove(50, 100 - 32);
        QCOMPARE(form->Zoom.Zoom, 8);
        form->PanZoomMouseUp(vcl::mbMiddle, 50, 68);
        // The image follows the pointer: left drags move by whole cells.
        const int32_t x = form->Zoom.PosX, y = form->Zoom.PosY;
        form->PanZoomMouseDown(vcl::mbLeft, 50, 50);
        // At 8 screen pixels a cell, 16 pixels right are 2 cells and 24 down are 3. PosX falls as
        // the image moves right, while PosY rises as it moves down, because image rows count
        // upwards.
        form->PanZoomMouseMove(50 + 16, 50 + 24);
        QCOMPARE(form->Zoom.PosX, x - 2);
        QCOMPARE(form->Zoom.PosY, y + 3);
        form->PanZoomMouseUp(vcl::mbLeft, 66, 74);
    }

    void pointerPromptsSetTheApertures()
    {
        OpenRamp(200, 150);
        TFormZoom* form = ShownZoom();
        QVERIFY(form != nullptr);
        test::TScriptedAskPrompts prompts;
        // A value other than 0, so that the check after the prompt shows that choosing an aperture
        // clears it.
        form->Zoom.FixedBackground = 12;
        prompts.Answers.push_back(test::TScriptedAskPrompts::Ok({9}));
        form->PointerClick(zpCircle);
        QCOMPARE(prompts.OneSetups.at(0).Caption, std::string("Aperture ?"));
        QCOMPARE(prompts.OneSetups.at(0).Minimum, 3.0);
        QCOMPARE(prompts.OneSetups.at(0).Maximum, 99.0);
        QCOMPARE(form->Zoom.PointerKind, int32_t{zpCircle});
        QCOMPARE(form->Zoom.Aperture, 9);
        QCOMPARE(form->Zoom.FixedBackground, 0.0f);
        QVERIFY(form->Zoom.Readout.starts_with("V = "));
        // Cancel leaves everything.
        form->PointerClick(zpAnnulus);
        // The only scripted answer went to the circle, so the annulus prompt got none and counts
        // as cancelled.
        QCOMPARE(form->Zoom.PointerKind, int32_t{zpCircle});
        // One answer for three fields, in the order aperture, gap, background ring. Field 1 below
        // is therefore the gap.
        prompts.Answers.push_back(test::TScriptedAskPrompts::Ok({7, 3, 11}));
        form->PointerClick(zpAnnulus);
        QCOMPARE(prompts.ManySetups.back().Caption, std::string("Aperture, Gap, Background?"));
        QCOMPARE(prompts.ManySetups.back().Fields.at(1).Maximum, 20.0);
        QCOMPARE(form->Zoom.Ring, 11);
        // New windows take the last pointer and apertures.
        auto* second = vcl::CreateForm<TFormZoom>();
        QCOMPARE(second->Zoom.PointerKind, int32_t{zpAnnulus});
        QCOMPARE(second->Zoom.Aperture, 7);
        QCOMPARE(second->Zoom.Gap, 3);
    }

    void statusButtonsNeedRoom()
    {
        OpenRamp(200, 150);
        TFormZoom* form = ShownZoom();
        QVERIFY(form != nullptr);
        form->resize(600, 300);
        // The buttons are shown or hidden while the resize is handled, so pending events are run
        // before the checks.
        QCoreApplication::processEvents();
        QVERIFY(form->ButZoomUp->isVisibleTo(form));
        QVERIFY(form->ButZoomDown->isVisibleTo(form));
        // A picture 290 pixels wide: room for the zoom-out button only.
        form->resize(form->width() - form->PanZoom->width() + ScaleByDpi(290), 300);
        QCoreApplication::processEvents();
        QVERIFY(!form->ButZoomUp->isVisibleTo(form));
        QVERIFY(form->ButZoomDown->isVisibleTo(form));
        // The division rounds up because a cell cut off at the edge still counts. At factor 4, a
        // picture 290 wide shows 72 whole cells and part of another: (290 + 3) / 4 = 73.
        QCOMPARE(form->Zoom.CutWidth, (form->PanZoom->width() + 3) / 4);
    }

    void createNewImageCropsTheShownArea()
    {
        TAstroDocument* document = OpenRamp(200, 150);
        TFormZoom* form = ShownZoom();
        QVERIFY(form != nullptr);
        document->UpdateZoomWindowsAt(30, 40, false, 0);
        // A reference, not a copy: the sizes compared below are read from the window after the new
        // image exists.
        const TZoomView& zoom = form->Zoom;
        const int32_t windows = CountImageWindows();
        form->CreateNewImageClick();
        QCoreApplication::processEvents();
        QCOMPARE(CountImageWindows(), windows + 1);
        TAstroDocument* made = nullptr;
        const IMDIFrame* frame = ApplicationMDIFrame();
        // The new document is found by elimination, as the child frame's document that is not the
        // one opened here.
        for (int32_t i = 0; i < frame->MDIChildCount(); ++i)
            if (TAstroDocument* d = frame->MDIChild(i)->GetDocument(); d != document) made = d;
        QVERIFY(made != nullptr);
        QCOMPARE(made->Width(), zoom.CutWidth);
        QCOMPARE(made->Height(), zoom.CutHeight);
        // Row 0 of the new image is the bottom row of the shown area, so this one ramp value
        // checks both the left and the bottom edge of the crop.
        QCOMPARE(made->Image->Main->GetPixel(0, 0), static_cast<float>(zoom.CutLeft + 100 * zoom.CutBottom));
    }

    // The options' font switch reaches every zoom window's readout.
    void infoFontSwitchReachesTheReadout()
    {
        OpenRamp(200, 150);
        TFormZoom* form = ShownZoom();
        QVERIFY(form != nullptr);
        // Going on, off and on again tests a change in both directions, whichever size the window
        // began with.
        for (bool big : {true, false, true}) {
            OVMasterImages->SetInfoFontAll(big);
            QCOMPARE(form->LabStat->font().pointSize(), big ? 9 : 8);
        }
    }

    // Display changes and the window's own palette and pointer redraw from
    // the area's kept background; an update of the pixels estimates it again.
    void onlyPixelChangesEstimateTheBackgroundAgain()
    {
        TAstroDocument* document = OpenRamp(200, 150);
        TFormZoom* form = ShownZoom();
        QVERIFY(form != nullptr);
        document->UpdateZoomWindowsAt(30, 40, false, 0);
        // Only the difference from this count matters, since showing the window and moving it may
        // already have made estimates.
        const int64_t estimates = form->Zoom.BackgroundEstimates();
        document->SetDisplayRange(5, 900, 1);
        document->UpdateDisplay();
        form->PaletteClick(1);
        form->PointerClick(zpDot);
        // The same point again, so the shown area does not change and its kept background still
        // applies.
        document->UpdateZoomWindowsAt(30, 40, true, 0);
        QCOMPARE(form->Zoom.BackgroundEstimates(), estimates);
        document->UpdateAllViews();
        // Exactly one more: the pixel update must neither skip the estimate nor repeat it.
        QCOMPARE(form->Zoom.BackgroundEstimates(), estimates + 1);
    }

    void closingTheDocumentEmptiesAnUnpinnedWindow()
    {
        TAstroDocument* document = OpenRamp(200, 150);
        TFormZoom* form = ShownZoom();
        QVERIFY(form != nullptr);
        form->ChildWindow.Pinned = false;
        document->ReleaseToolWindows(false);
        QCOMPARE(form->Document(), nullptr);
        QCOMPARE(form->Zoom.Cut.Maximum, 0.0f);
        // With no document the point falls back to the middle of the cut, for example CutLeft + 36
        // when CutWidth is 73.
        QCOMPARE(form->Zoom.PosX, form->Zoom.CutLeft + form->Zoom.CutWidth / 2);
    }
};

// Defines the program's main function. The moc file is included below it because a class with
// Q_OBJECT declared in a source file needs its generated code in the same file.
ORVETICA_GUI_TEST_MAIN(TestZoomWindow)
#include "tst_fZoom.moc"
