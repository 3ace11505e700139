#include "gui/support/GuiTestMain.h"

#include "vcl/KeyCodes.h"
#include "vcl/TButton.h"
#include "vcl/TCustomControl.h"
#include "vcl/TForm.h"

#include <QtTest>

#include <algorithm>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

using TLog = std::vector<std::string>;

std::string Shift(TShiftState s)
{
    std::string text;
    const std::pair<TShiftStateItem, const char*> names[] = {{ssShift, "S"}, {ssAlt, "A"},   {ssCtrl, "C"},
                                                             {ssLeft, "L"},  {ssRight, "R"}, {ssMiddle, "M"},
                                                             {ssDouble, "D"}};
    for (const auto& [item, name] : names)
        if (s.Contains(item)) text += name;
    return text;
}

// A control that paints a frame whose colour counts its paints, and logs its
// input.
class TProbe : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;

    int Paints = 0;
    TLog Log;

protected:
    void Paint() override
    {
        ++Paints;
        Canvas().Brush.Color = 0x000010 * static_cast<TColor>(Paints);
        Canvas().FillRect(TRect{0, 0, Width(), Height()});
        Canvas().Pen.Color = 0xFFFFFF;
        Canvas().MoveTo(0, 0);
        Canvas().LineTo(Width(), Height());
    }
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override
    {
        Log.push_back("down " + std::to_string(button) + " " + Shift(shift) + " " + std::to_string(x) + "," +
                      std::to_string(y) + (MouseCapture() ? " captured" : ""));
        TCustomControl::MouseDown(button, shift, x, y);
    }
    void MouseMove(TShiftState shift, int32_t x, int32_t y) override
    {
        Log.push_back("move " + Shift(shift) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override
    {
        Log.push_back("up " + std::to_string(button) + " " + Shift(shift) + " " + std::to_string(x) + "," +
                      std::to_string(y) + (MouseCapture() ? " captured" : ""));
    }
    void KeyDown(int32_t& key, TShiftState shift) override
    {
        Log.push_back("keydown " + std::to_string(key) + " " + Shift(shift));
        if (key == VK_LEFT) key = 0;
    }
    void KeyPress(char16_t& key) override { Log.push_back("keypress " + std::to_string(int(key))); }
};

class TestCustomControl : public QObject
{
    Q_OBJECT

private slots:
    void paintsIntoItsBufferAndKeepsIt()
    {
        TProbe probe;
        probe.resize(16, 8);
        probe.Repaint();
        QCOMPARE(probe.Paints, 1);
        QCOMPARE(probe.Buffer().size(), QSize(16, 8));
        TCanvas& canvas = probe.Canvas();
        QCOMPARE(canvas.Pixel(0, 0), TColor{0xFFFFFF});
        QCOMPARE(canvas.Pixel(15, 7), TColor{0x000010});
        // A paint event after Repaint only copies the buffer; Invalidate paints.
        QImage shown(16, 8, QImage::Format_RGB32);
        probe.render(&shown);
        QCOMPARE(probe.Paints, 1);
        QCOMPARE(shown.pixel(15, 7), qRgb(0x10, 0, 0));
        probe.Invalidate();
        probe.render(&shown);
        QCOMPARE(probe.Paints, 2);
        QCOMPARE(shown.pixel(15, 7), qRgb(0x20, 0, 0));
        // A new size paints the whole buffer anew.
        probe.resize(20, 10);
        probe.render(&shown);
        QCOMPARE(probe.Paints, 3);
        QCOMPARE(probe.Buffer().size(), QSize(20, 10));
    }

    void mouseEventsArriveInVclShape()
    {
        TProbe probe;
        probe.resize(40, 20);
        TLog events;
        probe.OnMouseDown = [&](TComponent* sender, TMouseButton b, TShiftState, int32_t x, int32_t) {
            QCOMPARE(sender, &probe);
            events.push_back("OnMouseDown " + std::to_string(b) + " " + std::to_string(x));
        };
        QTest::mousePress(&probe, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
        QTest::mouseMove(&probe, QPoint(9, 7));
        QTest::mouseRelease(&probe, Qt::LeftButton, Qt::ShiftModifier, QPoint(9, 7));
        QTest::mousePress(&probe, Qt::RightButton, Qt::ControlModifier, QPoint(3, 4));
        QTest::mouseRelease(&probe, Qt::RightButton, Qt::ControlModifier, QPoint(3, 4));
        QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(3, 4), probe.mapToGlobal(QPointF(3, 4)),
                           Qt::RightButton, Qt::RightButton, Qt::ControlModifier);
        QCoreApplication::sendEvent(&probe, &second);
        QTest::mouseRelease(&probe, Qt::RightButton, Qt::ControlModifier, QPoint(3, 4));
        const TLog expected = {
            "down 0 SL 5,6 captured",  "move L 9,7", "up 0 S 9,7", "down 1 CR 3,4 captured", "up 1 C 3,4",
            "down 1 CRD 3,4 captured", "up 1 C 3,4"};
        QCOMPARE(probe.Log, expected);
        QCOMPARE(events, (TLog{"OnMouseDown 0 5", "OnMouseDown 1 3", "OnMouseDown 1 3"}));
        QVERIFY(!probe.MouseCapture());
    }

    void clicksComeBetweenPressAndReleaseOverTheControl()
    {
        TProbe probe;
        probe.resize(40, 20);
        probe.OnClick = [&](TComponent* sender) {
            QCOMPARE(sender, &probe);
            probe.Log.push_back("click");
        };
        probe.OnDblClick = [&](TComponent*) { probe.Log.push_back("dblclick"); };
        QTest::mousePress(&probe, Qt::LeftButton, {}, QPoint(5, 6));
        QTest::mouseRelease(&probe, Qt::LeftButton, {}, QPoint(39, 19));
        QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(39, 19), probe.mapToGlobal(QPointF(39, 19)),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&probe, &second);
        QTest::mouseRelease(&probe, Qt::LeftButton, {}, QPoint(39, 19));
        const TLog twice = {"down 0 L 5,6 captured",    "click",      "up 0  39,19", "dblclick",
                            "down 0 LD 39,19 captured", "up 0  39,19"};
        QCOMPARE(probe.Log, twice);

        // No click for a release beside the control or for the other buttons.
        probe.Log.clear();
        QTest::mousePress(&probe, Qt::LeftButton, {}, QPoint(5, 6));
        QTest::mouseRelease(&probe, Qt::LeftButton, {}, QPoint(40, 6));
        QTest::mouseClick(&probe, Qt::RightButton, {}, QPoint(5, 6));
        QTest::mouseClick(&probe, Qt::MiddleButton, {}, QPoint(5, 6));
        QCOMPARE(std::count(probe.Log.begin(), probe.Log.end(), std::string("click")), 0);
        QCOMPARE(probe.Log.size(), size_t{6});
    }

    void keysArriveAsKeyNumbersAndEnterGoesOnToTheForm()
    {
        TForm form;
        TProbe probe(&form);
        TButton ok(&form);
        ok.SetDefault(true);
        ok.ModalResult = mrOk;
        form.show();
        QTest::keyClick(&probe, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(&probe, Qt::Key_A);
        QCOMPARE(form.ModalResult(), mrNone);
        QTest::keyClick(&probe, Qt::Key_Return);
        // Shift is a key of its own.
        const TLog expected = {"keydown 16 S", "keydown 37 S", "keydown 65 ",
                               "keypress 97",  "keydown 13 ",  "keypress 13"};
        QCOMPARE(probe.Log, expected);
        QCOMPARE(form.ModalResult(), mrOk);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestCustomControl)
#include "tst_TCustomControl.moc"
