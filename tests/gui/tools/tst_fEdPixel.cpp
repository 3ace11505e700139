/*
 * Runs the pixel editor form through its modal call and checks the image, the reported edit and
 * the undo state afterwards. A test opens a document in the fake frame, stores a body with OnShow
 * and then calls Execute or the EditPixels command; the body plays the user while the form is
 * shown, and the form's result is read once it has closed. The form comes from a factory that init
 * installs and cleanup empties. Its timers run on a manual clock, so blinking moves on when a test
 * advances it and not with real time.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/FakeFrameFixture.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "base/history/THistoryList.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "platform/Clock.h"
#include "tools/fEdPixel.h"
#include "vcl/TTimer.h"

#include <QApplication>
#include <QtTest>

#include <memory>

using namespace ov;

class TestEdPixel : public QObject
{
    Q_OBJECT

    test::TFakeFrameFixture fixture_;
    // SetManualTimers receives the address of this clock, so the clock has to stay alive until
    // cleanup passes nullptr.
    platform::TManualClock clock_{1000000};

    // A shown document whose pixel (x, y) holds x + 100 y.
    TAstroDocument* Open(int32_t w, int32_t h, bool colour)
    {
        // The unique_ptr owns the document until release(), so a failed CreateView returns null
        // and frees it. After that the caller has a plain pointer which the tests don't delete.
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(w, h, colour, true);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // The value tells the place: (5, 5) holds 505 and (21, 10) starts at 1021. This
                // stays unambiguous while the width is at most 100, and equal planes let one
                // number stand for the whole colour.
                const float v = static_cast<float>(x + 100 * y);
                document->Image->SetPixelRGB(x, y, v, v, v);
            }
        // The range covers the largest document used here: 40 x 100 pixels end at 39 + 100 * 99 =
        // 9939.
        document->Image->SetLevels(0, 10000, 0);
        if (!document->CreateView(0, false)) return nullptr;
        fixture_.Frame->Add(document->View);
        return document.release();
    }

    // Runs Body on the shown editor; a body that stops at a failed check
    // leaves the editor open, so it is cancelled then.
    static void OnShow(std::function<void(TFormEdPixel&)> body)
    {
        // The hook runs later, when Execute shows the form, so it keeps its own copy of body.
        // QCOMPARE and QVERIFY return from the lambda alone, so after a failed check the modal
        // result is still mrNone, and without mrAbort the modal call would not end.
        vcl::SetModalHook([body](vcl::TForm& form) {
            body(dynamic_cast<TFormEdPixel&>(form));
            if (form.ModalResult() == vcl::mrNone) form.SetModalResult(vcl::mrAbort);
        });
    }

    // Repeated calls have to yield the same form, because the tests call Execute through one call
    // and read Painted() and LastX() through the next.
    static TFormEdPixel* Form()
    {
        return dynamic_cast<TFormEdPixel*>(vcl::TFormFactory<IFormEdPixel>::Ensure());
    }

    // The grid position of the middle of the cell of pixel (x, y).
    static QPoint CellPoint(const TFormEdPixel& form, int32_t x, int32_t y)
    {
        // The centre pixel lies in column Cols() / 2 and row Rows() / 2. With 11 columns 20 wide
        // and CentreX 30, pixel x = 31 gives j = 5 + 1 = 6 and the point 6 * 20 + 10 = 130. The
        // result is not clamped, so the pixel must be one that the grid currently shows.
        const TPixelEditor& e = form.Editor;
        const int32_t j = x - e.CentreX + e.Cols() / 2;
        const int32_t i = y - e.CentreY + e.Rows() / 2;
        // Image rows count upwards but widget coordinates count downwards, hence the subtraction
        // from Height() - 1. In a bitmap 180 high with cells 20 high, row 5 has its middle 110
        // from the bottom, which is y = 69.
        return {j * e.CellW + e.CellW / 2, e.GridBitmap.Height() - 1 - (i * e.CellH + e.CellH / 2)};
    }

private slots:
    void init()
    {
        // Qt Test runs init before each test function and cleanup after it. The clock is set
        // before a test first asks for the form, so the blink timer is driven by it from the
        // start.
        fixture_.Init();
        vcl::SetManualTimers(&clock_);
        InstallFormEdPixel();
    }
    void cleanup()
    {
        // The form goes first, while the frame and the clock it was used with still exist.
        // Releasing it also gives the next test a new form with no state from this one.
        vcl::TFormFactory<IFormEdPixel>::Release();
        vcl::TFormFactory<IFormEdPixel>::Install(nullptr);
        fixture_.Cleanup();
        vcl::SetManualTimers(nullptr);
    }

    void typedValueIsWrittenAndOkReportsTheFirstEdit()
    {
        TAstroDocument* doc = Open(60, 50, false);
        OnShow([](TFormEdPixel& ed) {
            QCOMPARE(ed.windowTitle(), QStringLiteral("Edit pixels"));
            QCOMPARE(ed.HelpContext, 214);
            QCOMPARE(ed.LabXY.text(), QStringLiteral("X,Y = 20,10"));
            QVERIFY(!ed.ToolPanel.isVisible());
            QVERIFY(!ed.ButUndoRedo.isEnabled());
            QVERIFY(!ed.EdR.isEnabled());
            // The cells fill the grid panel exactly.
            QCOMPARE(ed.GridPanel.width() % ed.Editor.CellW, 0);
            QCOMPARE(ed.GridPanel.height() % ed.Editor.CellH, 0);
            QCOMPARE(ed.Editor.GridBitmap.Width(), ed.GridPanel.width());
            // Moves the cursor from x = 20 to 21, which is why the edit is later expected at 21
            // and not at the start position.
            QTest::keyClick(&ed.GridPanel, Qt::Key_Right);
            // The suffix m multiplies by a million, so 12.5m becomes 12500000, a whole number that
            // a float holds exactly. The text stays pending in TypedText until Return writes it.
            QTest::keyClicks(&ed.GridPanel, "12.5m");
            QCOMPARE(ed.Editor.TypedText, std::string("12.5m"));
            QTest::keyClick(&ed.GridPanel, Qt::Key_Return);
            QVERIFY(ed.ButUndoRedo.isEnabled());
            QCOMPARE(ed.EdL.Value(), 12500000.0);
            ed.ButOkClick();
        });
        // Execute returns after the stored body has closed the form, so the checks below see the
        // final state.
        QCOMPARE(Form()->Execute(doc, 20, 10), vcl::mrOk);
        QCOMPARE(doc->Image->GetPixel(21, 10), 12500000.0f);
        QVERIFY(Form()->Painted());
        QCOMPARE(Form()->LastX(), 21);
        QCOMPARE(Form()->LastY(), 10);

        // Cancel of a later showing: the caller restores the saved level.
        OnShow([](TFormEdPixel& ed) {
            // This is the same form object as in the first showing, so leftover typing state would
            // show up here.
            QVERIFY(!ed.Editor.Typing);
            QCOMPARE(ed.LabXY.text(), QStringLiteral("X,Y = 5,5"));
            QTest::keyClicks(&ed.GridPanel, "7");
            ed.ButCa.click();
        });
        QCOMPARE(Form()->Execute(doc, 5, 5), vcl::mrCancel);
        QVERIFY(!Form()->Painted()); // Cancel drops the typed text
        // The 7 was typed but not confirmed with Return, so the pixel keeps 5 + 100 * 5 = 505.
        QCOMPARE(doc->Image->GetPixel(5, 5), 505.0f);
    }

    void editPixelsCommandRecordsOrRestores()
    {
        TAstroDocument* doc = Open(60, 50, false);
        // Both showings are compared with this copy and this history length: the first must add no
        // event, the second exactly one.
        auto before = std::make_unique<TAImage>();
        doc->Image->CopyTo(*before);
        const int32_t events = doc->History().Count();
        // Cancel after a stroke: the image exactly as before, no undo level left.
        OnShow([](TFormEdPixel& ed) {
            ed.ButPaint.click();
            ed.EdBrushSize.SetValue(5);
            // The view is centred on (20, 10), so (22, 11) lies two columns right and one row up.
            // The stroke gives Cancel something to take back.
            const QPoint at = CellPoint(ed, 22, 11);
            QTest::mousePress(&ed.GridPanel, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseRelease(&ed.GridPanel, Qt::LeftButton, Qt::NoModifier, at);
            ed.ButCa.click();
        });
        TOVMasterModalCommand::EditPixels(20, 10, doc);
        QVERIFY(doc->Image->SameContent(*before));
        QVERIFY(!doc->CanUndo());
        QCOMPARE(doc->History().Count(), events);

        // OK after switching a tool on and off: one event at the view centre.
        OnShow([](TFormEdPixel& ed) {
            ed.ButPaint.click();
            ed.ButPaint.click();
            ed.ButOkClick();
        });
        TOVMasterModalCommand::EditPixels(20, 10, doc);
        QCOMPARE(doc->History().Count(), events + 1);
        // Indices start at zero, so the old count is the index of the newly added event.
        const THistoryItem* item = doc->History().GetItem(events);
        QCOMPARE(item->Kind, uint8_t{9});
        // The two clicks painted nothing, so the event carries the coordinates passed to
        // EditPixels.
        QCOMPARE(item->Text, std::string("20 10"));
        QVERIFY(doc->Image->SameContent(*before));
    }

    void paintToolPanelAndStroke()
    {
        TAstroDocument* doc = Open(60, 50, true);
        OnShow([](TFormEdPixel& ed) {
            QVERIFY(ed.EdR.isEnabled());
            ed.ButPaint.click();
            QVERIFY(ed.ToolPanel.isVisible());
            QVERIFY(ed.ButPaint.Down());
            // Three different values show that the planes are not swapped on their way from the
            // edits to the image.
            ed.EdPaintR.SetValue(1);
            ed.EdPaintG.SetValue(2);
            ed.EdPaintB.SetValue(3);
            ed.EdBrushSize.SetValue(1);
            // Setting the edit reaches the editor at once, without a further key or click.
            QCOMPARE(ed.Editor.Size, 1);
            const QPoint at = CellPoint(ed, 31, 26);
            QTest::mousePress(&ed.GridPanel, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseRelease(&ed.GridPanel, Qt::LeftButton, Qt::NoModifier, at);
            QCOMPARE(ed.LabX.text(), QStringLiteral("31"));
            // A right click takes a pixel's colour into the brush edits.
            const QPoint pick = CellPoint(ed, 33, 20);
            QTest::mousePress(&ed.GridPanel, Qt::RightButton, Qt::NoModifier, pick);
            QTest::mouseRelease(&ed.GridPanel, Qt::RightButton, Qt::NoModifier, pick);
            // Pixel (33, 20) holds 33 + 100 * 20 = 2033 in each plane. The pick must not count as
            // the reported edit: LastX() is still 31 after OK.
            QCOMPARE(ed.EdPaintG.Value(), 2033.0);
            ed.ButExitPaint.click();
            QVERIFY(!ed.ToolPanel.isVisible());
            QVERIFY(!ed.ButPaint.Down());
            ed.ButOkClick();
        });
        QCOMPARE(Form()->Execute(doc, 30, 25), vcl::mrOk);
        const TAImage::TRgb p = doc->Image->GetRGB(31, 26);
        QCOMPARE(p.R, 1.0f);
        QCOMPARE(p.G, 2.0f);
        QCOMPARE(p.B, 3.0f);
        QCOMPARE(Form()->LastX(), 31);
    }

    void toolOnAndOffCountsAsAnEditAtTheCentre()
    {
        TAstroDocument* doc = Open(40, 40, false);
        OnShow([](TFormEdPixel& ed) {
            ed.ButClone.click();
            QVERIFY(ed.ButClone.Down());
            ed.ButClone.click();
            QVERIFY(!ed.ToolPanel.isVisible());
            ed.ButOkClick();
        });
        QCOMPARE(Form()->Execute(doc, 12, 13), vcl::mrOk);
        QVERIFY(Form()->Painted());
        QCOMPARE(Form()->LastX(), 12);
        QCOMPARE(Form()->LastY(), 13);
        // Execute leaves the undo level in place; dropping or recording it is up to the caller, as
        // the EditPixels test shows.
        QVERIFY(doc->CanUndo());
    }

    void valueEditsChangeTheCursorPixel()
    {
        TAstroDocument* doc = Open(40, 40, true);
        OnShow([](TFormEdPixel& ed) {
            // Qt gives keyboard focus to a widget of the active window, so without this the focus
            // check below could fail.
            QApplication::setActiveWindow(&ed);
            ed.EdB.setFocus();
            QVERIFY(ed.EdB.hasFocus());
            // With the old text selected, the typed digits replace 1010; otherwise they would be
            // added to it.
            ed.EdB.selectAll();
            QTest::keyClicks(&ed.EdB, "100");
            // No Return was sent, so the edit writes to the pixel while it is being typed in.
            QCOMPARE(ed.Editor.CursorRGB().B, 100.0f);
            QVERIFY(ed.ButUndoRedo.isEnabled());
            // The grey edit follows the planes.
            QVERIFY(qAbs(ed.EdL.Value() - 909.9) < 1e-3);
            ed.ButUndoRedo.click();
            // A single undo takes back all three keystrokes and returns to 10 + 100 * 10 = 1010.
            QCOMPARE(ed.Editor.CursorRGB().B, 1010.0f);
            ed.ButOkClick();
        });
        QCOMPARE(Form()->Execute(doc, 10, 10), vcl::mrOk);
        // The edit was undone before OK, yet the showing still counts as painted.
        QVERIFY(Form()->Painted());
    }

    void blinkRunsOnTheTimerAndStopsAtClose()
    {
        TAstroDocument* doc = Open(40, 40, false);
        OnShow([](TFormEdPixel& ed) {
            ed.ButBlink.click();
            QVERIFY(!ed.Editor.Blinking); // nothing to compare with yet
            QTest::keyClicks(&ed.GridPanel, "5");
            QTest::keyClick(&ed.GridPanel, Qt::Key_Return);
            ed.ButBlink.click();
            QVERIFY(ed.Editor.Blinking);
            QVERIFY(ed.ButBlink.Down());
            // The two steps pin the interval at 700 ms: nothing at 699, the first blink at 700,
            // and 1400 ms more bring two further blinks.
            vcl::AdvanceTimers(699);
            QCOMPARE(ed.Editor.BlinkCount, 0);
            vcl::AdvanceTimers(1);
            QCOMPARE(ed.Editor.BlinkCount, 1);
            vcl::AdvanceTimers(1400);
            QCOMPARE(ed.Editor.BlinkCount, 3);
            ed.ButOkClick();
        });
        QCOMPARE(Form()->Execute(doc, 20, 20), vcl::mrOk);
        QVERIFY(!Form()->TimerBlink.Enabled());
        QVERIFY(!Form()->Editor.Blinking);
        // OK during blinking must keep the edited 5 and not the earlier 2020 it alternates with.
        QCOMPARE(doc->Image->GetPixel(20, 20), 5.0f);
    }

    void originMenuChangesTheShownCoordinates()
    {
        TAstroDocument* doc = Open(40, 100, false);
        OnShow([](TFormEdPixel& ed) {
            QCOMPARE(ed.Origin2.Caption(), QStringLiteral(" Origin  0,0"));
            QCOMPARE(ed.Origin3.Caption(), QStringLiteral(" Origin  1,1"));
            ed.Origin3.Action().trigger();
            // In a document 100 rows high, pixel (0, 0) reads 1,100 with this origin: x counts
            // from one, and y counts down from the top row, so the bottom row is 100.
            QCOMPARE(ed.LabXY.text(), QStringLiteral("X,Y = 1,100"));
            QCOMPARE(ed.LabX.text(), QStringLiteral("-"));
            ed.OriginClick(0);
            ed.ButCa.click();
        });
        QCOMPARE(Form()->Execute(doc, 0, 0), vcl::mrCancel);
    }

    void undoAllAsksFirst()
    {
        TAstroDocument* doc = Open(40, 40, false);
        // The answer is queued before the showing, since the question comes up inside the click on
        // ButUndoAll and is answered from this list.
        fixture_.Ui->Answers.push_back(vcl::IDOK);
        OnShow([](TFormEdPixel& ed) {
            QTest::keyClicks(&ed.GridPanel, "9");
            QTest::keyClick(&ed.GridPanel, Qt::Key_Return);
            ed.ButUndoAll.click();
            QVERIFY(!ed.ButUndoAll.isEnabled());
            ed.ButOkClick();
        });
        QCOMPARE(Form()->Execute(doc, 3, 4), vcl::mrOk);
        QCOMPARE(doc->Image->GetPixel(3, 4), 403.0f);
        QCOMPARE(fixture_.Ui->Boxes.size(), size_t{1});
        QCOMPARE(fixture_.Ui->Boxes[0].Caption, std::string("Edit pixels"));
        QCOMPARE(fixture_.Ui->Boxes[0].Text, std::string("Undo all ?"));
    }
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included
// below; without it the Q_OBJECT class would not link.
ORVETICA_GUI_TEST_MAIN(TestEdPixel)
#include "tst_fEdPixel.moc"
