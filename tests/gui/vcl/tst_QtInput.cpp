/*
 * Checks how Qt key and mouse input is turned into Windows key numbers, characters and shift
 * states. The key numbers are tested from a table with one row per key; characters and shift
 * states are tested on events and flags built by hand, so no window is needed.
 */
#include "gui/support/GuiTestMain.h"

#include "vcl/KeyCodes.h"
#include "vcl/QtInput.h"

#include <QtTest>

using namespace ov::vcl;

class TestQtInput : public QObject
{
    Q_OBJECT

private slots:
    // The keypad column matters because Qt gives a key on the pad the same code as its twin on the
    // main block. Key_7 is 0x37 on the main block but 0x67 on the pad.
    void keysMapToWindowsKeyNumbers_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("vk");
        QTest::newRow("letter") << int(Qt::Key_Q) << false << 0x51;
        QTest::newRow("digit") << int(Qt::Key_7) << false << 0x37;
        QTest::newRow("pad digit") << int(Qt::Key_7) << true << 0x67;
        // Qt reports the character typed with Shift, not the key. The closing parenthesis has to
        // lead back to the key 0, 0x30, as on a US keyboard.
        QTest::newRow("shifted digit") << int(Qt::Key_ParenRight) << false << 0x30;
        QTest::newRow("F1") << int(Qt::Key_F1) << false << 0x70;
        QTest::newRow("F12") << int(Qt::Key_F12) << false << 0x7B;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false << 27;
        QTest::newRow("Return") << int(Qt::Key_Return) << false << 13;
        QTest::newRow("pad Enter") << int(Qt::Key_Enter) << true << 13;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << false << 0x21;
        QTest::newRow("Down") << int(Qt::Key_Down) << false << 0x28;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << false << 0x2E;
        // Plus and equals share one key on the main block, so both rows expect 187; the pad's plus
        // is a key of its own, 107.
        QTest::newRow("plus") << int(Qt::Key_Plus) << false << 187;
        QTest::newRow("pad plus") << int(Qt::Key_Plus) << true << 107;
        QTest::newRow("minus") << int(Qt::Key_Minus) << false << 189;
        QTest::newRow("pad minus") << int(Qt::Key_Minus) << true << 109;
        QTest::newRow("equals") << int(Qt::Key_Equal) << false << 187;
        QTest::newRow("pad star") << int(Qt::Key_Asterisk) << true << 0x6A;
        QTest::newRow("pad point") << int(Qt::Key_Period) << true << 0x6E;
        QTest::newRow("comma") << int(Qt::Key_Comma) << false << 0xBC;
        QTest::newRow("Ctrl") << int(Qt::Key_Control) << false << 0x11;
        // A key without a counterpart gives 0, not some neighbouring number.
        QTest::newRow("unknown") << int(Qt::Key_VolumeUp) << false << 0;
    }

    void keysMapToWindowsKeyNumbers()
    {
        QFETCH(int, qtKey);
        QFETCH(bool, keypad);
        QFETCH(int, vk);
        QCOMPARE(VirtualKeyOf(qtKey, keypad ? Qt::KeypadModifier : Qt::NoModifier), vk);
    }

    void keyEventsGiveTheirCharacter()
    {
        const QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        QCOMPARE(VirtualKeyOf(esc), VK_ESCAPE);
        QCOMPARE(int(KeyCharOf(esc)), 27);
        const QKeyEvent e(QEvent::KeyPress, Qt::Key_E, Qt::ShiftModifier, QStringLiteral("E"));
        QCOMPARE(int(KeyCharOf(e)), int('E'));
        // The event carries no text, since Shift alone types nothing, so the character is 0.
        const QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(int(KeyCharOf(shift)), 0);
    }

    void shiftStateHoldsModifiersAndButtons()
    {
        // The keypad flag is no shift state and is dropped. The parentheses round the expected set
        // keep the preprocessor from taking its commas as separators of macro arguments.
        QCOMPARE(ShiftStateOf(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier),
                 (TShiftState{ssShift, ssAlt}));
        QCOMPARE(ShiftStateOf(Qt::ControlModifier, Qt::LeftButton | Qt::MiddleButton),
                 (TShiftState{ssCtrl, ssLeft, ssMiddle}));
        // The Meta key has no place in the set, so only the button remains.
        QCOMPARE(ShiftStateOf(Qt::MetaModifier, Qt::RightButton), TShiftState{ssRight});
        TMouseButton button = mbLeft;
        QVERIFY(MouseButtonOf(Qt::MiddleButton, button));
        QCOMPARE(button, mbMiddle);
        // The result tells whether the button has a counterpart. It has to be checked before the
        // second argument is used.
        QVERIFY(!MouseButtonOf(Qt::BackButton, button));
    }
};

ORVETICA_GUI_TEST_MAIN(TestQtInput)
#include "tst_QtInput.moc"
