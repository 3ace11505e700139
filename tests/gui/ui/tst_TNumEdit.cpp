/*
 * Tests a number edit with a spin pair: how it reads and writes its text, steps by keys, wheel and
 * mouse, filters typing and tidies the text when the focus leaves. Each test gets a new TNumForm
 * from init, after a recording UI service and a manual clock are installed; the service counts
 * beeps and says whether Ctrl is down, the clock drives the repeats of a held spin button. Tests
 * that type or move the focus call ShowActive first. The text is where the value is kept, so many
 * checks compare the exact string and not just the number.
 */
#include "gui/support/GuiTestMain.h"

#include "platform/Clock.h"
#include "ui/TBiButton.h"
#include "ui/TNumEdit.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TTimer.h"
#include "vcl/UiServices.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWheelEvent>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

// Holds the edit under test, a second edit to take the focus away, and a default button that shows
// whether Enter leaks out of the edit. The controls are members whose parent is the form; they are
// destroyed before its base class, so Qt does not delete them a second time.
class TNumForm : public TForm
{
public:
    TNumForm()
    {
        Edit.setGeometry(10, 10, 100, 30);
        Other.setGeometry(10, 50, 100, 30);
        Ok.setGeometry(10, 90, 60, 24);
        Ok.SetDefault(true);
        Ok.OnClick = [this](TComponent*) { ++OkClicks; };
        resize(140, 130);
    }

    // The declaration order is the order in which the controls join the form's Components list,
    // which a test below compares.
    TNumEdit Edit{this};
    TNumEdit Other{this};
    TButton Ok{this};
    int OkClicks = 0;
};

// A delta of 120 is one notch away from the user, -120 one towards. sendEvent delivers at once and
// does not take ownership, so the event can live on the stack.
void Wheel(QWidget& w, int delta)
{
    const QPointF pos(5, 5);
    QWheelEvent event(pos, w.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &event);
}

class TestTNumEdit : public QObject
{
    Q_OBJECT

    TRecordingUiServices ui_;
    // Shared by all tests and not set back between them; what counts is the time passed with
    // AdvanceTimers.
    platform::TManualClock clock_{1000};
    std::unique_ptr<TNumForm> form_;

    // Valid between init and cleanup, and bound to the current test's form, so a reference must
    // not be kept across tests.
    TNumEdit& Edit() { return form_->Edit; }

    // Qt gives the keyboard focus to a widget in the active window, so the focus tests have to
    // wait for activation. A failing QVERIFY leaves this helper but not the calling test.
    void ShowActive()
    {
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    // A press on the right (up) or left (down) half of the spin pair.
    void PressSpin(bool up)
    {
        // The pair is 24 pixels wide, so x = 6 and x = 18 are the middles of its halves. The press
        // keeps repeating on the clock until ReleaseSpin is called.
        QTest::mousePress(Edit().Button(), Qt::LeftButton, {}, QPoint(up ? 18 : 6, 5));
    }
    void ReleaseSpin(bool up)
    {
        QTest::mouseRelease(Edit().Button(), Qt::LeftButton, {}, QPoint(up ? 18 : 6, 5));
    }

private slots:
    void init()
    {
        // A new recorder clears the beep count and the keys held down by the test before. It and
        // the clock are in place before the form is built, so the controls find them from the
        // start.
        ui_ = TRecordingUiServices();
        SetUiServices(&ui_);
        SetManualTimers(&clock_);
        form_ = std::make_unique<TNumForm>();
    }

    void cleanup()
    {
        // The form goes first, so that its controls are gone before the services and the clock
        // they use are taken away.
        form_.reset();
        SetManualTimers(nullptr);
        SetUiServices(nullptr);
    }

    void startsAsZeroWithItsDefaults()
    {
        QCOMPARE(Edit().text(), QStringLiteral("0"));
        QCOMPARE(Edit().Increment, 0.5);
        QCOMPARE(Edit().Precision(), 15);
        QCOMPARE(Edit().Decimals(), 0);
        QVERIFY(Edit().EditorEnabled && Edit().ChangeOnWheel && Edit().AutoSelect);
        QVERIFY(!Edit().BeepError && !Edit().AlwaysSign && !Edit().AlwaysInteger);
        QVERIFY(Edit().focusPolicy() & Qt::TabFocus);
    }

    // The spin pair has the edit as its Qt parent but no owner, which keeps it out of the form's
    // component list while it still moves and dies with the edit.
    void theSpinPairIsAPartOfTheEditNotAComponent()
    {
        const std::vector<TComponent*> expected = {&form_->Edit, &form_->Other, &form_->Ok};
        QCOMPARE(form_->Components(), expected);
        QCOMPARE(Edit().Button()->Owner(), nullptr);
        QCOMPARE(Edit().Button()->parentWidget(), static_cast<QWidget*>(&Edit()));
    }

    // The beeps column holds for a reading with BeepError on. An empty text gives ErrValue in
    // silence, but blanks alone count as an error. "inf" and "0x1A" are refused although the C
    // library's strtod would accept both.
    void readsTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("beeps");
        QTest::newRow("comma") << "1,5" << 1.5 << 0;
        QTest::newRow("point") << "1.5" << 1.5 << 0;
        QTest::newRow("leading comma") << ",5" << 0.5 << 0;
        QTest::newRow("blanks") << " 2 " << 2.0 << 0;
        QTest::newRow("exponent") << "2.5E-3" << 0.0025 << 0;
        QTest::newRow("empty") << "" << -1.0 << 0;
        QTest::newRow("letters") << "abc" << -1.0 << 1;
        QTest::newRow("blanks only") << "  " << -1.0 << 1;
        QTest::newRow("infinity") << "inf" << -1.0 << 1;
        QTest::newRow("hexadecimal") << "0x1A" << -1.0 << 1;
    }

    void readsTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(int, beeps);
        // No valid row has the value -1, so this ErrValue marks a text that did not read. The
        // first reading runs with BeepError off and must be silent for all rows.
        Edit().ErrValue = -1;
        Edit().setText(text);
        QCOMPARE(Edit().GetValue(), value);
        QCOMPARE(ui_.Beeps, 0);
        Edit().BeepError = true;
        QCOMPARE(Edit().Value(), value);
        QCOMPARE(ui_.Beeps, beeps);
    }

    // Two equal bounds mean no limit: with both at 0 the text 500 reads as 500. InRange still
    // compares with the bounds and says false there.
    void readingLimitsToTheBoundsUnlessTheyAreEqual()
    {
        Edit().MaxValue = 400;
        Edit().setText(QStringLiteral("500"));
        QCOMPARE(Edit().GetValue(), 400.0);
        QVERIFY(!Edit().InRange());
        Edit().setText(QStringLiteral("300"));
        QCOMPARE(Edit().GetValue(), 300.0);
        QVERIFY(Edit().InRange());
        // The text keeps what was written; only reading limits it.
        Edit().setText(QStringLiteral("500"));
        Edit().MaxValue = 0;
        QCOMPARE(Edit().GetValue(), 500.0);
        QVERIFY(!Edit().InRange());
        // A text that does not read gives ErrValue, limited like any value.
        Edit().MinValue = 10;
        Edit().MaxValue = 20;
        Edit().setText(QStringLiteral("x"));
        // ErrValue keeps its default here; the 10 comes from MinValue.
        QCOMPARE(Edit().GetValue(), 10.0);
    }

    // Precision counts significant digits, while Decimals is a minimum filled up with zeros: 3
    // becomes 3.00, and with Decimals 0 the value -1.23 still keeps a decimal. Precision 0 writes
    // two digits, hence -1.2.
    void writesWithPrecisionSignAndDecimals()
    {
        Edit().SetPrecision(3);
        Edit().SetDecimals(2);
        Edit().SetValue(3);
        QCOMPARE(Edit().text(), QStringLiteral("3.00"));
        Edit().SetValue(1.23456);
        QCOMPARE(Edit().text(), QStringLiteral("1.23"));
        Edit().SetDecimals(0);
        Edit().SetPrecision(0);
        Edit().SetValue(-1.23);
        QCOMPARE(Edit().text(), QStringLiteral("-1.2"));
        Edit().AlwaysSign = true;
        Edit().SetValue(0);
        QCOMPARE(Edit().text(), QStringLiteral("+0"));
        Edit().SetPrecision(15);
        Edit().MaxValue = 400;
        Edit().SetValue(500);
        QCOMPARE(Edit().text(), QStringLiteral("+400"));
        // The text already holds the limited 400, yet InRange is false, because it tells of the
        // 500 that was passed in.
        QVERIFY(!Edit().InRange());
    }

    // A changed setting reads the value and writes it again, which can lose digits for good:
    // 1.23456 becomes 1.23. Precision 3 still holds when Decimals rises to 4, so the text is
    // padded to 1.2300 and not taken to 1.2346.
    void precisionAndDecimalsRewriteTheText()
    {
        Edit().SetValue(1.23456);
        QCOMPARE(Edit().text(), QStringLiteral("1.23456"));
        Edit().SetPrecision(3);
        QCOMPARE(Edit().text(), QStringLiteral("1.23"));
        Edit().SetDecimals(4);
        QCOMPARE(Edit().text(), QStringLiteral("1.2300"));
        // Unchanged settings leave a hand-written text alone.
        Edit().setText(QStringLiteral("7.50000"));
        Edit().SetPrecision(3);
        Edit().SetDecimals(4);
        QCOMPARE(Edit().text(), QStringLiteral("7.50000"));
    }

    // The limits are the same on both sides of zero, so -1e12 gives -2147483647 and not the
    // smallest int. Limiting has to come before the conversion, as C++ leaves a double outside the
    // int range undefined there.
    void intValueLimitsThenRoundsHalvesToEven_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("2.5") << "2.5" << 2;
        QTest::newRow("3.5") << "3.5" << 4;
        QTest::newRow("-2.5") << "-2.5" << -2;
        QTest::newRow("1e12") << "1e12" << 2147483647;
        QTest::newRow("-1e12") << "-1e12" << -2147483647;
    }

    void intValueLimitsThenRoundsHalvesToEven()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        Edit().setText(text);
        QCOMPARE(Edit().GetIntValue(), expected);
    }

    // What counts is whether the text differs, not which call wrote it. The second SetValue(3)
    // writes the same text and stays silent, and a step is reported once.
    void onChangeFollowsEveryTextChange()
    {
        int changes = 0;
        Edit().OnChange = [&](TComponent* sender) {
            QCOMPARE(sender, static_cast<TComponent*>(&Edit()));
            ++changes;
        };
        Edit().SetValue(3);
        QCOMPARE(changes, 1);
        Edit().SetValue(3);
        QCOMPARE(changes, 1);
        Edit().setText(QStringLiteral("4"));
        QCOMPARE(changes, 2);
        Edit().StepUp();
        QCOMPARE(Edit().text(), QStringLiteral("4.5"));
        QCOMPARE(changes, 3);
        Edit().SetPrecision(2);
        QCOMPARE(changes, 3); // "4.5" written again is no change
    }

    // Ctrl is asked of the UI service and not of a key event, so it works for direct calls too: 1
    // + 5 * 0.5 = 3.5.
    void stepsByIncrementAndFiveWithCtrl()
    {
        Edit().SetValue(1);
        Edit().StepUp();
        QCOMPARE(Edit().GetValue(), 1.5);
        QVERIFY(Edit().StepIsUp());
        Edit().StepDown();
        QCOMPARE(Edit().GetValue(), 1.0);
        QVERIFY(!Edit().StepIsUp());
        ui_.SetKeyDown(VK_CONTROL, true);
        Edit().StepUp();
        QCOMPARE(Edit().GetValue(), 3.5);
        ui_.SetKeyDown(VK_CONTROL, false);
        // A step leaves InRange set even when it ran into a bound.
        Edit().MaxValue = 3;
        // From 3.5 the step would reach 4 and is limited to 3. Unlike SetValue, a step does not
        // report this through InRange.
        Edit().StepUp();
        QCOMPARE(Edit().text(), QStringLiteral("3"));
        QVERIFY(Edit().InRange());
    }

    // These beeps come with BeepError off, so they do not depend on it. The refusal comes before
    // OnIncDecClick, which is why the handler is not called.
    void aReadOnlyEditOnlyBeepsOnASteps()
    {
        Edit().SetValue(1);
        Edit().setReadOnly(true);
        int calls = 0;
        Edit().OnIncDecClick = [&](TComponent*) { ++calls; };
        Edit().StepUp();
        Edit().StepDown();
        QCOMPARE(ui_.Beeps, 2);
        QCOMPARE(calls, 0);
        QCOMPARE(Edit().text(), QStringLiteral("1"));
        // The wheel is ignored without a beep.
        Wheel(Edit(), 120);
        QCOMPARE(ui_.Beeps, 2);
        QCOMPARE(Edit().text(), QStringLiteral("1"));
    }

    // With a handler set, the edit leaves its text alone and the handler decides what a step
    // means. StepIsUp is already set when it runs, so it can ask for the direction.
    void incDecHandlerReplacesTheStep()
    {
        std::vector<bool> directions;
        Edit().OnIncDecClick = [&](TComponent* sender) {
            QCOMPARE(sender, static_cast<TComponent*>(&Edit()));
            directions.push_back(Edit().StepIsUp());
        };
        Edit().SetValue(1);
        Edit().StepUp();
        Edit().StepDown();
        QCOMPARE(directions, (std::vector<bool>{true, false}));
        QCOMPARE(Edit().text(), QStringLiteral("1"));
        QVERIFY(Edit().InRange());
    }

    // The filter looks at single characters: a and e are dropped with a beep each. A typed e is
    // refused even though an exponent set from code reads well.
    void keysAreFilteredAndEnterConfirms()
    {
        ShowActive();
        Edit().setFocus();
        Edit().BeepError = true;
        Edit().setText(QString());
        int confirms = 0;
        Edit().OnConfirm = [&](TComponent*) { ++confirms; };
        QTest::keyClicks(&Edit(), QStringLiteral("1a2,5e"));
        QCOMPARE(Edit().text(), QStringLiteral("12,5"));
        QCOMPARE(ui_.Beeps, 2);
        // Enter is the edit's own: it confirms and presses no default button.
        QTest::keyClick(&Edit(), Qt::Key_Return);
        QCOMPARE(confirms, 1);
        QCOMPARE(form_->OkClicks, 0);
        QCOMPARE(ui_.Beeps, 2);
        QCOMPARE(Edit().text(), QStringLiteral("12,5"));
        QTest::keyClick(&Edit(), Qt::Key_Backspace);
        QCOMPARE(Edit().text(), QStringLiteral("12,"));

        // With AlwaysInteger the point and the comma beep, but the comma already in the text
        // stays. The minus is let in at the end, since the filter does not judge the text as a
        // whole.
        Edit().AlwaysInteger = true;
        QTest::keyClicks(&Edit(), QStringLiteral(".,-"));
        QCOMPARE(Edit().text(), QStringLiteral("12,-"));
        QCOMPARE(ui_.Beeps, 4);
    }

    // OnKeyDown gets virtual key codes and OnKeyPress the character, both by reference. The
    // handler turns the comma into a point before it is inserted, while the key code seen earlier
    // is still the comma's.
    void keyHandlersSeeAndMayChangeKeys()
    {
        ShowActive();
        Edit().setFocus();
        Edit().setText(QString());
        std::vector<int> downs;
        Edit().OnKeyDown = [&](TComponent*, int32_t& key, TShiftState) { downs.push_back(key); };
        Edit().OnKeyPress = [](TComponent*, char16_t& key) {
            if (key == u',') key = u'.';
        };
        QTest::keyClicks(&Edit(), QStringLiteral("1,5"));
        QCOMPARE(Edit().text(), QStringLiteral("1.5"));
        QCOMPARE(downs, (std::vector<int>{0x31, VK_OEM_COMMA, 0x35}));
    }

    void upAndDownKeysStep()
    {
        ShowActive();
        Edit().setFocus();
        Edit().SetValue(2);
        QTest::keyClick(&Edit(), Qt::Key_Up);
        QCOMPARE(Edit().text(), QStringLiteral("2.5"));
        QTest::keyClick(&Edit(), Qt::Key_Down);
        QTest::keyClick(&Edit(), Qt::Key_Down);
        QCOMPARE(Edit().text(), QStringLiteral("1.5"));
        // The service's Ctrl state makes the step five increments, 1.5 + 2.5 = 4; the modifier
        // keeps the key event in line with it.
        ui_.SetKeyDown(VK_CONTROL, true);
        QTest::keyClick(&Edit(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(Edit().text(), QStringLiteral("4"));
    }

    // Typing, Backspace, Delete, paste and cut must all leave the text, while the Up key, the
    // wheel and the spin pair go on stepping. The caret is moved first so that Backspace and
    // Delete each have a digit to remove.
    void withoutTheEditorOnlyStepsChangeTheValue()
    {
        ShowActive();
        Edit().setFocus();
        Edit().BeepError = true;
        Edit().EditorEnabled = false;
        Edit().SetValue(12);
        Edit().end(false);
        QTest::keyClick(&Edit(), Qt::Key_5);
        QTest::keyClick(&Edit(), Qt::Key_Backspace);
        QCOMPARE(ui_.Beeps, 2);
        Edit().home(false);
        QTest::keyClick(&Edit(), Qt::Key_Delete);
        QGuiApplication::clipboard()->setText(QStringLiteral("99"));
        QTest::keyClick(&Edit(), Qt::Key_V, Qt::ControlModifier);
        Edit().selectAll();
        QTest::keyClick(&Edit(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(Edit().text(), QStringLiteral("12"));

        QTest::keyClick(&Edit(), Qt::Key_Up);
        QCOMPARE(Edit().text(), QStringLiteral("12.5"));
        Wheel(Edit(), 120);
        QCOMPARE(Edit().text(), QStringLiteral("13"));
        PressSpin(true);
        ReleaseSpin(true);
        QCOMPARE(Edit().text(), QStringLiteral("13.5"));

        // With the editor on, paste goes through.
        Edit().EditorEnabled = true;
        Edit().selectAll();
        QTest::keyClick(&Edit(), Qt::Key_V, Qt::ControlModifier);
        // This also shows that the refused Ctrl+X copied nothing: the clipboard still holds 99 and
        // not 12.
        QCOMPARE(Edit().text(), QStringLiteral("99"));
    }

    // The entries depend on the state set up here: Cut, Copy and Delete need a selection, Paste
    // needs text on the clipboard.
    void contextMenuCannotCutOrPasteWithoutTheEditor()
    {
        ShowActive();
        Edit().setFocus();
        Edit().SetValue(12);
        Edit().selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("99"));
        // The enabled entries of the context menu, "&" marks and shortcuts left out.
        const auto enabledEntries = [this] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), Edit().mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(&Edit(), &event);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QStringList entries;
            // Without a menu the list stays empty, so the comparison fails instead of a null
            // pointer being used.
            if (!menu) return entries;
            for (const QAction* action : menu->actions())
                if (action->isEnabled() && !action->isSeparator())
                    entries << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
            // Closed before the next call, which would otherwise find this menu as the active
            // popup.
            menu->close();
            return entries;
        };
        QCOMPARE(enabledEntries(), (QStringList{"Cut", "Copy", "Paste", "Delete"}));
        Edit().EditorEnabled = false;
        QCOMPARE(enabledEntries(), (QStringList{"Copy"}));
        // The edit must not turn read-only, because a read-only edit refuses steps as well. Input
        // methods are off since the text they commit does not arrive as key presses.
        QVERIFY(!Edit().isReadOnly());
        QVERIFY(!Edit().testAttribute(Qt::WA_InputMethodEnabled));
    }

    void wheelStepsUnlessSwitchedOff()
    {
        Edit().SetValue(1);
        Wheel(Edit(), 120);
        QCOMPARE(Edit().GetValue(), 1.5);
        Wheel(Edit(), -120);
        Wheel(Edit(), -120);
        QCOMPARE(Edit().GetValue(), 0.5);
        Edit().ChangeOnWheel = false;
        Wheel(Edit(), 120);
        QCOMPARE(Edit().GetValue(), 0.5);
    }

    // Leaving the edit reads and rewrites the text if the user has typed in it; a text set from
    // code keeps its form, such as 12.50.
    void focusOutRewritesOnlyWhatWasTyped()
    {
        ShowActive();
        Edit().setText(QStringLiteral("12.50"));
        Edit().setFocus();
        form_->Other.setFocus();
        QCOMPARE(Edit().text(), QStringLiteral("12.50"));

        std::vector<QString> atExit;
        Edit().OnExit = [&](TComponent*) { atExit.push_back(Edit().text()); };
        Edit().MaxValue = 100;
        Edit().setFocus();
        // Moving the caret also drops the selection made on entry, so the 0 is added at the end
        // instead of replacing the text.
        Edit().end(false);
        QTest::keyClicks(&Edit(), QStringLiteral("0"));
        form_->Other.setFocus();
        // OnExit runs before the rewrite, so the handler still sees 12.500 as typed.
        QCOMPARE(atExit, (std::vector<QString>{QStringLiteral("12.500")}));
        QCOMPARE(Edit().text(), QStringLiteral("12.5"));

        Edit().setFocus();
        Edit().home(false);
        QTest::keyClicks(&Edit(), QStringLiteral("9"));
        form_->Other.setFocus();
        // The 9 typed in front makes 912.5, which the rewrite limits to MaxValue.
        QCOMPARE(Edit().text(), QStringLiteral("100"));

        // A value written from code forgets the typing.
        Edit().setFocus();
        QTest::keyClicks(&Edit(), QStringLiteral("7"));
        Edit().setText(QStringLiteral("3.0"));
        Edit().SetValue(3);
        // Set again after SetValue so that a rewrite on leaving would show, as 3 in place of 3.0.
        Edit().setText(QStringLiteral("3.0"));
        form_->Other.setFocus();
        QCOMPARE(Edit().text(), QStringLiteral("3.0"));
    }

    // Tab is the hard case, as QLineEdit itself selects all on entry by Tab; with AutoSelect off
    // that selection must not remain either. OnEnter is called both times.
    void focusSelectsAllWithAutoSelect()
    {
        ShowActive();
        form_->Other.setFocus();
        Edit().SetValue(42.5);
        int enters = 0;
        Edit().OnEnter = [&](TComponent*) { ++enters; };
        Edit().setFocus(Qt::TabFocusReason);
        QCOMPARE(Edit().selectedText(), QStringLiteral("42.5"));
        QCOMPARE(enters, 1);
        form_->Other.setFocus();
        Edit().deselect();
        Edit().AutoSelect = false;
        Edit().setFocus(Qt::TabFocusReason);
        QVERIFY(!Edit().hasSelectedText());
        QCOMPARE(enters, 2);
    }

    // The press steps at once and takes the focus. The first repeat comes after 500 ms and the
    // next ones every 100 ms, so the last 200 ms add two steps, from 1.5 to 2.5. The release ends
    // the repeats.
    void holdingTheSpinRepeatsOnTheClock()
    {
        ShowActive();
        Edit().SetValue(0);
        PressSpin(true);
        QCOMPARE(Edit().GetValue(), 0.5);
        QVERIFY(Edit().hasFocus());
        AdvanceTimers(499);
        QCOMPARE(Edit().GetValue(), 0.5);
        AdvanceTimers(1);
        QCOMPARE(Edit().GetValue(), 1.0);
        AdvanceTimers(99);
        QCOMPARE(Edit().GetValue(), 1.0);
        AdvanceTimers(1);
        QCOMPARE(Edit().GetValue(), 1.5);
        AdvanceTimers(200);
        QCOMPARE(Edit().GetValue(), 2.5);
        ReleaseSpin(true);
        AdvanceTimers(1000);
        QCOMPARE(Edit().GetValue(), 2.5);

        PressSpin(false);
        ReleaseSpin(false);
        QCOMPARE(Edit().GetValue(), 2.0);
    }

    // The press adds a plain 0.5. With the pointer then 36 pixels further right, the repeat at 500
    // ms adds 1.5, three increments; the release drops the factor.
    void draggingTheSpinMultipliesTheStep()
    {
        form_->show();
        Edit().SetValue(0);
        PressSpin(true);
        QTest::mouseMove(Edit().Button(), QPoint(18 + 36, 5));
        AdvanceTimers(500);
        QCOMPARE(Edit().GetValue(), 0.5 + 1.5);
        ReleaseSpin(true);
        // Keys after the release step by one increment again.
        Edit().StepUp();
        QCOMPARE(Edit().GetValue(), 2.5);
    }

    // The form has to be shown first, because isVisible is false for a child of a hidden window.
    void hidingTheButtonsGivesTheTextTheRoom()
    {
        form_->show();
        QVERIFY(Edit().Button()->isVisible());
        // The text stops 2 pixels short of the pair (inside Qt's margin).
        QCOMPARE(Edit().textMargins().right(), Edit().Button()->width());
        Edit().SetButtonsHidden(true);
        QVERIFY(Edit().ButtonsHidden());
        QVERIFY(!Edit().Button()->isVisible());
        QCOMPARE(Edit().textMargins(), QMargins(1, 0, 1, 0));
        Edit().SetButtonsHidden(false);
        QVERIFY(Edit().Button()->isVisible());
    }

    // With a frame the pair keeps 2 pixels from the right, top and bottom edges. Without one it
    // touches the right edge, starts 1 pixel down and ends 2 above the bottom.
    void theSpinPairSitsAtTheRightEdgeOfATallEnoughEdit()
    {
        form_->show();
        const QRect r = Edit().Button()->geometry();
        QCOMPARE(r, QRect(100 - 24 - 2, 2, 24, 30 - 4));
        Edit().resize(120, 5);
        QCOMPARE(Edit().height(), Edit().MinimumHeight());
        const int h = QFontMetrics(Edit().font()).height();
        // Integer division: a font height of 17 gives 17 + 4 + 6 = 27. The requested height of 5
        // is raised to this minimum, and the pair is laid out for the raised height.
        QCOMPARE(Edit().MinimumHeight(), h + h / 4 + 6);
        QCOMPARE(Edit().Button()->geometry(), QRect(120 - 24 - 2, 2, 24, Edit().height() - 4));
        Edit().setFrame(false);
        Edit().resize(100, 30);
        QCOMPARE(Edit().Button()->geometry(), QRect(100 - 24, 1, 24, 30 - 3));
    }

    // Checked both ways, so a setter that could just switch the flag on would fail.
    void arrowsGreyReachesTheSpinPair()
    {
        Edit().SetArrowsGrey(true);
        QVERIFY(Edit().Button()->ArrowsGrey);
        Edit().SetArrowsGrey(false);
        QVERIFY(!Edit().Button()->ArrowsGrey);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestTNumEdit)
#include "tst_TNumEdit.moc"
