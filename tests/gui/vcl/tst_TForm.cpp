/*
 * Runs TForm through creation, showing, closing, modal loops, key preview, component lists and the
 * registry of live forms. TLogForm writes its hook calls into a log that the test owns, and the
 * tests compare that log, whole or filtered by Only, with the expected order. ShowModal returns
 * only once the form has closed, so whatever must happen during it is set up beforehand, through
 * SetModalHook or a queued call from Later. A test has to delete the forms it makes, because
 * cleanup requires the list of live forms to be empty.
 */
#include "gui/support/GuiTestMain.h"

#include "platform/Clock.h"
#include "vcl/EOrvetica.h"
#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"
#include "vcl/TButton.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TTimer.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

using TLog = std::vector<std::string>;

// A dialog with an edit, OK (Default, mrOk) and Cancel (Cancel, mrCancel)
// that logs its hooks.
class TLogForm : public TForm
{
public:
    // The log is held by reference and FormDestroy still writes to it, so it must outlive the
    // form. The tests declare the log first, which makes it die last.
    explicit TLogForm(TLog& log, QWidget* parent = nullptr) : TForm(parent), log_(log)
    {
        // A click hands the button's ModalResult to the form, so a modal show can end without an
        // OnClick that sets it.
        ButOk.ModalResult = mrOk;
        ButOk.SetDefault(true);
        ButCa.ModalResult = mrCancel;
        ButCa.Cancel = true;
        ButOk.OnClick = [this](TComponent*) { log_.push_back("ButOkClick"); };
        ButCa.OnClick = [this](TComponent*) { log_.push_back("ButCaClick"); };
        Edit.move(0, 0);
        ButOk.move(0, 30);
        ButCa.move(80, 30);
    }

    // These are members with the form as Qt parent. They are destroyed before the base class, and
    // a dying widget leaves its parent, so the parent does not delete them a second time.
    TEdit Edit{this};
    TButton ButOk{this};
    TButton ButCa{this};
    TTimer Timer{this};

    // Answers of the close hooks: FormCloseQuery refuses this many times,
    // FormClose sets this action.
    int RefuseClose = 0;
    // FormClose copies this into its argument. The default, caHide, equals the action the form
    // hands in, so an untouched TLogForm behaves like one without the hook.
    TCloseAction Action = caHide;
    std::function<void(int32_t&, TShiftState)> OnFormKeyDown;
    std::function<void(char16_t&)> OnFormKeyPress;

protected:
    void FormCreate() override
    {
        log_.push_back("FormCreate");
        // A new TTimer is enabled, so it is stopped here and ticks only in a test that enables it.
        Timer.SetEnabled(false);
    }
    void FormShow() override
    {
        log_.push_back("FormShow");
        // Runs at each show and gives Type a known target. With the focus on the edit, Enter goes
        // to the default button and not to a focused one.
        Edit.setFocus();
    }
    void FormCloseQuery(bool& canClose) override
    {
        log_.push_back("FormCloseQuery");
        // Counts down, so a value of 1 refuses the first close and lets the second through. When
        // it is 0, canClose keeps the value it came with.
        if (RefuseClose > 0) {
            --RefuseClose;
            canClose = false;
        }
    }
    void FormClose(TCloseAction& action) override
    {
        // Logs the action handed in, before it is replaced. A close with Action at caNone or
        // caFree therefore still logs "FormClose(caHide)".
        log_.push_back(action == caHide ? "FormClose(caHide)" : "FormClose(?)");
        action = Action;
    }
    void FormDestroy() override
    {
        log_.push_back("FormDestroy");
        // Still a live form while its handler runs.
        if (FindForm<TLogForm>() == this) log_.push_back("found");
    }
    void FormKeyDown(int32_t& key, TShiftState shift) override
    {
        // Logged before the handler runs, so the log keeps the original key code even when the
        // handler sets the key to 0 to swallow it.
        log_.push_back("FormKeyDown " + std::to_string(key));
        if (OnFormKeyDown) OnFormKeyDown(key, shift);
    }
    void FormKeyPress(char16_t& key) override
    {
        log_.push_back("FormKeyPress " + std::to_string(static_cast<int>(key)));
        if (OnFormKeyPress) OnFormKeyPress(key);
    }
    void FormKeyUp(int32_t& key, TShiftState) override { log_.push_back("FormKeyUp " + std::to_string(key)); }

private:
    TLog& log_;
};

class TOtherForm : public TForm
{
public:
    using TForm::TForm;
};

// A form whose pages die before their tab control, as members declared after
// it do: the tab control signals the page it loses and the dying page sends
// events to the form's filter. Counts what reaches the form after FormDestroy.
class TPagedForm : public TForm
{
public:
    // The counter belongs to the test, so it can still be read after the form is gone.
    explicit TPagedForm(int& lateCalls) : lateCalls_(lateCalls)
    {
        tabs_.addTab(&first_, "First");
        tabs_.addTab(&second_, "Second");
        QObject::connect(&tabs_, &QTabWidget::currentChanged, this, [this] { CountLate(); });
        // Both the page and the edit inside it are watched, as either may receive events while the
        // form is being torn down.
        first_.installEventFilter(this);
        edit_.installEventFilter(this);
    }

protected:
    // From here on, whatever still reaches CountLate is counted; calls during normal life are
    // ignored.
    void FormDestroy() override { gone_ = true; }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        CountLate();
        return TForm::eventFilter(watched, event);
    }

private:
    void CountLate()
    {
        if (gone_) ++lateCalls_;
    }

    // The counter reference and the flag are declared before the widgets and so outlive them.
    // CountLate could still read both while the widgets are being destroyed.
    int& lateCalls_;
    bool gone_ = false;
    // Members die in reverse order: edit_, second_, first_ and then tabs_. Moving tabs_ below the
    // pages would let it go first, and the case this form is built for would no longer occur.
    QTabWidget tabs_{this};
    QWidget first_;
    QWidget second_;
    QLineEdit edit_{&first_};
};

// Runs Action from the modal loop that ShowModal is about to enter.
void Later(std::function<void()> action)
{
    // A queued call waits for the event loop, so it runs once ShowModal is spinning its own loop.
    // Lambdas may capture the test's locals by reference, because the test stays inside ShowModal
    // until then.
    QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

// A key typed on the widget that has the focus in Form's window.
void Type(TForm& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // focusWidget names the child that last took the focus in this window, even if the window is
    // not the active one. Without such a child the key goes to the form itself.
    QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
    QTest::keyClick(target, key, modifiers);
}

// Keeps the entries that start with the prefix, in their order. "But" selects the button clicks,
// and "FormClose(" with its bracket leaves out "FormCloseQuery".
TLog Only(const TLog& log, const std::string& prefix)
{
    TLog found;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

// Qt Test runs each private slot as a test, except for cleanup, which it calls after each of them.
class TestForm : public QObject
{
    Q_OBJECT

    platform::TManualClock clock_;

private slots:
    void cleanup()
    {
        // The modal hook and the manual clock are global, so they are reset here; otherwise the
        // next test would inherit them along with references to dead locals.
        SetModalHook(nullptr);
        SetManualTimers(nullptr);
        // Forms closed with caFree wait for a deferred delete. It is carried out now, or they
        // would still count as live in the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(LiveForms().empty());
    }

    void hooksComeInOrderAndATimerEndsTheModalShow()
    {
        TLog log;
        // Set before the form is made, so that the form's timer is created under the manual clock.
        SetManualTimers(&clock_);
        auto* form = CreateForm<TLogForm>(log);
        // CreateForm has run FormCreate by the time it returns, before any show.
        QCOMPARE(log, TLog{"FormCreate"});
        form->Timer.SetInterval(500);
        form->Timer.OnTimer = [form](TComponent*) { form->SetModalResult(mrOk); };
        form->Timer.SetEnabled(true);
        // The hook is called from within ShowModal, with the form already visible and modal.
        SetModalHook([](TForm& shown) {
            QVERIFY(shown.isVisible());
            QVERIFY(shown.Modal());
            QCOMPARE(shown.windowModality(), Qt::ApplicationModal);
            // The interval of 500 began when the timer was enabled, and the clock has not moved
            // since. After 499 nothing has ticked; one more makes 500, and the tick sets mrOk.
            AdvanceTimers(499);
            QCOMPARE(shown.ModalResult(), mrNone);
            AdvanceTimers(1);
        });
        QCOMPARE(form->ShowModal(), mrOk);
        QVERIFY(!form->isVisible());
        QVERIFY(!form->Modal());
        QCOMPARE(form->windowModality(), Qt::NonModal);
        // Deleted by hand before the comparison, so that the log also holds what FormDestroy
        // writes.
        delete form;
        const TLog expected = {"FormCreate",        "FormShow",    "FormCloseQuery",
                               "FormClose(caHide)", "FormDestroy", "found"};
        QCOMPARE(log, expected);
    }

    void escapeClicksTheCancelButton()
    {
        TLog log;
        std::unique_ptr<TLogForm> form(CreateForm<TLogForm>(log));
        Later([&] { Type(*form, Qt::Key_Escape); });
        QCOMPARE(form->ShowModal(), mrCancel);
        QCOMPARE(Only(log, "But"), TLog{"ButCaClick"});
    }

    void enterClicksTheDefaultButtonUnlessAnotherButtonHasTheFocus()
    {
        TLog log;
        std::unique_ptr<TLogForm> form(CreateForm<TLogForm>(log));
        Later([&] { Type(*form, Qt::Key_Return); });
        QCOMPARE(form->ShowModal(), mrOk);
        QCOMPARE(Only(log, "But"), TLog{"ButOkClick"});

        log.clear();
        Later([&] {
            // The focus is moved inside the modal loop, since FormShow puts it back on the edit at
            // each show. The focused Cancel button then takes Enter ahead of the default button.
            form->ButCa.setFocus();
            // Key_Enter is the key on the numeric pad and comes with KeypadModifier, which must
            // not count as a modifier that disables dialog keys.
            Type(*form, Qt::Key_Enter, Qt::KeypadModifier);
        });
        QCOMPARE(form->ShowModal(), mrCancel);
        QCOMPARE(Only(log, "But"), TLog{"ButCaClick"});
    }

    void dialogKeysWithModifiersOrWithoutTheirButtonDoNothing()
    {
        TLog log;
        std::unique_ptr<TLogForm> form(CreateForm<TLogForm>(log));
        Later([&] {
            Type(*form, Qt::Key_Return, Qt::ControlModifier);
            Type(*form, Qt::Key_Escape, Qt::ShiftModifier);
            QCOMPARE(form->ModalResult(), mrNone);
            // A hidden Cancel button does not answer Esc, so the result stays mrNone.
            form->ButCa.SetVisible(false);
            Type(*form, Qt::Key_Escape);
            QCOMPARE(form->ModalResult(), mrNone);
            // Ends the loop. The keys above had no effect, and without this click ShowModal would
            // not return.
            form->ButOk.Click();
        });
        QCOMPARE(form->ShowModal(), mrOk);
        QCOMPARE(Only(log, "But"), TLog{"ButOkClick"});

        // A modeless form without a Cancel button stays open on Esc.
        form->Show();
        Type(*form, Qt::Key_Escape);
        QVERIFY(form->isVisible());
    }

    void closeQueryMayKeepAModalFormOpen()
    {
        TLog log;
        std::unique_ptr<TLogForm> form(CreateForm<TLogForm>(log));
        form->RefuseClose = 1;
        // Setting mrOk makes the form try to close. FormCloseQuery refuses once, the result falls
        // back to mrNone and the loop goes on. The queued call then sets mrYes, which the second
        // query lets through.
        SetModalHook([&](TForm& shown) {
            shown.SetModalResult(mrOk);
            Later([&] {
                QVERIFY(form->isVisible());
                QCOMPARE(form->ModalResult(), mrNone);
                form->SetModalResult(mrYes);
            });
        });
        QCOMPARE(form->ShowModal(), mrYes);
        // Two queries but a single FormClose: a refused query stops the close before FormClose is
        // asked.
        const TLog expected = {"FormCreate", "FormShow", "FormCloseQuery", "FormCloseQuery",
                               "FormClose(caHide)"};
        QCOMPARE(log, expected);

        // caNone from FormClose keeps it open as well; the title bar's close
        // ends a modal show with mrCancel.
        log.clear();
        form->Action = caNone;
        // The first attempt, with mrOk, meets caNone and leaves the form open. The second comes
        // from close() with caHide, and the result is mrCancel, so the earlier mrOk is not kept.
        SetModalHook([&](TForm& shown) {
            shown.SetModalResult(mrOk);
            Later([&] {
                form->Action = caHide;
                form->close();
            });
        });
        QCOMPARE(form->ShowModal(), mrCancel);
        QCOMPARE(Only(log, "FormClose("), (TLog{"FormClose(caHide)", "FormClose(caHide)"}));
    }

    void aModalFormThatFreesItselfIsDeletedAfterwards()
    {
        TLog log;
        // A QPointer turns null when its object is deleted, which lets the test see the moment the
        // form goes.
        QPointer<TLogForm> form = CreateForm<TLogForm>(log);
        form->Action = caFree;
        SetModalHook([](TForm& shown) { shown.SetModalResult(mrNo); });
        QCOMPARE(form->ShowModal(), mrNo);
        // The form outlives ShowModal because caFree only schedules its deletion, so a caller can
        // still read from it until deferred deletes are processed.
        QVERIFY(form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form);
        QCOMPARE(log.back(), std::string("found"));
    }

    void closingAModelessFormFollowsTheAction()
    {
        TLog log;
        QPointer<TLogForm> form = CreateForm<TLogForm>(log);
        form->Show();
        form->RefuseClose = 1;
        form->Close();
        QVERIFY(form->isVisible());
        form->Action = caNone;
        form->Close();
        QVERIFY(form->isVisible());
        form->Action = caHide;
        form->Close();
        QVERIFY(!form->isVisible());
        form->Show();
        form->Action = caFree;
        form->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form);
        // Four calls of Close give four queries but three FormClose entries, as the refused first
        // one never gets that far. The caNone close logs the same text as the others, because the
        // logged action is the one handed in.
        const TLog expected = {"FormCreate",        "FormShow",          "FormCloseQuery",
                               "FormCloseQuery",    "FormClose(caHide)", "FormCloseQuery",
                               "FormClose(caHide)", "FormShow",          "FormCloseQuery",
                               "FormClose(caHide)", "FormDestroy",       "found"};
        QCOMPARE(log, expected);
    }

    void modalResultOfAModelessFormIsOnlyStored()
    {
        TLog log;
        std::unique_ptr<TLogForm> form(CreateForm<TLogForm>(log));
        form->Show();
        // The click stores mrOk in the form, but outside a modal show nothing acts on it, so the
        // form stays open.
        form->ButOk.Click();
        QCOMPARE(form->ModalResult(), mrOk);
        QVERIFY(form->isVisible());
        // A form that is already visible cannot be shown modally; ShowModal throws instead of
        // taking over the open window.
        QVERIFY_THROWS_EXCEPTION(EOrvetica, form->ShowModal());
    }

    void aFormMadeWithoutCreateFormIsCreatedAtItsFirstShow()
    {
        TLog log;
        {
            TLogForm form(log);
            // The constructor alone runs no hook. FormCreate waits for the first Show and is not
            // repeated by the second.
            QVERIFY(log.empty());
            form.Show();
            form.Hide();
            form.Show();
        }
        // No FormDestroy appears here. Once the destructor of TLogForm has finished, a virtual
        // call from its base no longer reaches the override.
        const TLog expected = {"FormCreate", "FormShow", "FormShow"};
        QCOMPARE(log, expected);
    }

    void keyPreviewSeesEveryKeyOnceBeforeTheControl()
    {
        TLog log;
        std::unique_ptr<TLogForm> form(CreateForm<TLogForm>(log));
        form->Show();
        QCOMPARE(form->focusWidget(), &form->Edit);
        // KeyPreview is still off, so the letters reach the edit without any FormKey entry.
        QTest::keyClicks(&form->Edit, QStringLiteral("ab"));
        QVERIFY(Only(log, "FormKey").empty());

        form->KeyPreview = true;
        // VK_F1 + 1 is 113, the code for F2. Only F2 with exactly Ctrl is swallowed, so plain F2
        // passes through.
        form->OnFormKeyDown = [](int32_t& key, TShiftState shift) {
            if (key == VK_F1 + 1 && shift == TShiftState{ssCtrl}) key = 0;
        };
        // Drops the character but not the key: X still logs its key down and key up, while the
        // edit ends with "abc" and not "abcx".
        form->OnFormKeyPress = [](char16_t& key) {
            if (key == u'x') key = 0;
        };
        QTest::keyClick(&form->Edit, Qt::Key_C);
        QTest::keyClick(&form->Edit, Qt::Key_X);
        // F2 goes unused up to the form; it is still previewed only once. The
        // Ctrl key is a key of its own.
        QTest::keyClick(&form->Edit, Qt::Key_F2);
        QTest::keyClick(&form->Edit, Qt::Key_F2, Qt::ControlModifier);
        QCOMPARE(form->Edit.Text(), QStringLiteral("abc"));
        // The C key gives 67 for the key and 99 for the character 'c'. F2 makes no character and
        // so has no FormKeyPress. The Ctrl press and release, code 17, enclose the second F2.
        const TLog expected = {"FormKeyDown 67",   "FormKeyPress 99", "FormKeyUp 67",    "FormKeyDown 88",
                               "FormKeyPress 120", "FormKeyUp 88",    "FormKeyDown 113", "FormKeyUp 113",
                               "FormKeyDown 17",   "FormKeyDown 113", "FormKeyUp 113",   "FormKeyUp 17"};
        QCOMPARE(Only(log, "FormKey"), expected);

        // A swallowed key down never reaches the control.
        log.clear();
        form->OnFormKeyDown = [](int32_t& key, TShiftState) {
            if (key == VK_BACK) key = 0;
        };
        QTest::keyClick(&form->Edit, Qt::Key_Backspace);
        QCOMPARE(form->Edit.Text(), QStringLiteral("abc"));
        // Zeroing the key in FormKeyDown also suppresses the FormKeyPress that would follow.
        QCOMPARE(Only(log, "FormKeyPress"), TLog{});
    }

    void keyPreviewLeavesEnterAndEscToTheirButtons()
    {
        TLog log;
        std::unique_ptr<TLogForm> form(CreateForm<TLogForm>(log));
        form->KeyPreview = true;
        Later([&] { Type(*form, Qt::Key_Escape); });
        QCOMPARE(form->ShowModal(), mrCancel);
        // The preview sees the key down of Esc, 27, but the Cancel button takes the key before a
        // FormKeyPress is made of it.
        QCOMPARE(Only(log, "FormKeyDown"), TLog{"FormKeyDown 27"});
        QCOMPARE(Only(log, "FormKeyPress"), TLog{});

        // Without a Cancel button the form's key press handler sees Esc, as
        // the forms that close themselves on Esc expect.
        log.clear();
        form->ButCa.Cancel = false;
        form->OnFormKeyPress = [&](char16_t& key) {
            // ButCa has lost its Cancel flag but keeps its ModalResult, so clicking it from the
            // handler still ends the show with mrCancel.
            if (key == 27) form->ButCa.Click();
        };
        Later([&] { Type(*form, Qt::Key_Escape); });
        QCOMPARE(form->ShowModal(), mrCancel);
        QCOMPARE(Only(log, "FormKeyPress"), TLog{"FormKeyPress 27"});
        QCOMPARE(Only(log, "But"), TLog{"ButCaClick"});
    }

    void componentsAreListedInCreationOrder()
    {
        TForm form;
        auto* label = new TLabel(&form);
        auto* group = new QGroupBox(&form);
        // The owner is found through the chain of parents: the button sits in the group box and
        // still belongs to the form.
        auto* inGroup = new TButton(group);
        auto* edit = new TEdit(&form);
        TTimer timer(&form);
        auto* notListed = new TButton(nullptr);
        // Ownership is settled at construction. Reparenting later makes the button a Qt child of
        // the form but gives it no owner.
        notListed->setParent(&form);
        // Qt's child order changes when a widget is raised; the list does not.
        label->raise();
        QCOMPARE(form.children().indexOf(label) > form.children().indexOf(edit), true);
        // The group box is missing because it is a plain Qt widget and not a TComponent.
        const std::vector<TComponent*> expected = {label, inGroup, edit, &timer};
        QCOMPARE(form.Components(), expected);
        for (TComponent* c : expected)
            QCOMPARE(c->Owner(), &form);
        QCOMPARE(notListed->Owner(), nullptr);

        delete inGroup;
        QCOMPARE(form.Components(), (std::vector<TComponent*>{label, edit, &timer}));
    }

    void componentsOutlivingTheirFormForgetIt()
    {
        auto* form = new TForm;
        // The timer lives on the stack and survives its form, which must clear the owner and not
        // leave a dangling pointer. The button is a child widget and is deleted with the form.
        TTimer timer(form);
        QPointer<TButton> button = new TButton(form);
        delete form;
        QVERIFY(!button);
        QCOMPARE(timer.Owner(), nullptr);
    }

    void liveFormsAreFoundByClass()
    {
        TLog log;
        QVERIFY(FindForm<TLogForm>() == nullptr);
        auto* first = CreateForm<TLogForm>(log);
        auto* other = CreateForm<TOtherForm>();
        // The second form gets the other one as parent, so that deleting the parent below takes it
        // along.
        auto* second = CreateForm<TLogForm>(log, other);
        QCOMPARE(LiveForms(), (std::vector<TCustomForm*>{first, other, second}));
        QCOMPARE(FindForm<TLogForm>(), first);
        QCOMPARE(FindForm<TOtherForm>(), other);
        // The search matches derived classes too, so asking for TForm gives the oldest form of any
        // class here.
        QCOMPARE(FindForm<TForm>(), static_cast<TForm*>(first));
        QCOMPARE(FormsOf<TLogForm>(), (std::vector<TLogForm*>{first, second}));
        delete first;
        QCOMPARE(FindForm<TLogForm>(), second);
        // A form freed with its Qt parent runs its FormDestroy too.
        log.clear();
        delete other;
        // TOtherForm logs nothing, so both entries come from the second form. It logs "found"
        // because the first is already deleted.
        QCOMPARE(log, (TLog{"FormDestroy", "found"}));
        QVERIFY(LiveForms().empty());
    }

    void nothingOfAFormReachesItAfterFormDestroy()
    {
        int lateCalls = 0;
        auto* form = CreateForm<TPagedForm>(lateCalls);
        form->Show();
        form->activateWindow();
        // Gives the edit the focus, so that tearing down the form also involves a focused widget
        // inside a page.
        form->findChild<QLineEdit*>()->setFocus();
        // Lets pending show and focus events arrive while the form is alive, so they cannot be
        // mistaken for late ones.
        QCoreApplication::processEvents();
        delete form;
        QCOMPARE(lateCalls, 0);
    }
};

} // namespace

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// it.
ORVETICA_GUI_TEST_MAIN(TestForm)
#include "tst_TForm.moc"
