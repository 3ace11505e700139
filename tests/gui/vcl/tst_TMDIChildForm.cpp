/*
 * Checks MDI child forms inside a real QMdiArea: the order of their hooks, activation, closing and
 * window geometry. Each TLogChild writes its hook calls, prefixed with its name, into one log
 * shared by the test, so the interleaving of several children can be compared as a single list. A
 * fresh area is made for each test. Closing with caFree only schedules the deletion, and
 * FreeReleased carries it out at a point the test chooses.
 */
#include "gui/support/GuiTestMain.h"

#include "vcl/FormRegistry.h"
#include "vcl/TButton.h"
#include "vcl/TMDIChildForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

using TLog = std::vector<std::string>;

// Refuse and Action are the answers the close hooks give. Action starts at caFree, so a child that
// is closed without further setup is released.
class TLogChild : public TMDIChildForm
{
public:
    TLogChild(QMdiArea& area, TLog& log, std::string name)
        : TMDIChildForm(area), log_(log), name_(std::move(name))
    {
    }
    bool Refuse = false;
    TCloseAction Action = caFree;
    TButton Button{this};

protected:
    void FormCreate() override { Add("Create"); }
    void FormShow() override { Add("Show"); }
    void FormActivate() override { Add("Activate"); }
    void FormDeactivate() override { Add("Deactivate"); }
    void FormCloseQuery(bool& canClose) override
    {
        Add("CloseQuery");
        // Written on each query, so clearing Refuse is enough to let the next Close through.
        canClose = !Refuse;
    }
    void FormClose(TCloseAction& action) override
    {
        Add("Close");
        action = Action;
    }
    void FormDestroy() override { Add("Destroy"); }

private:
    void Add(const std::string& what) { log_.push_back(name_ + "." + what); }
    TLog& log_;
    std::string name_;
};

void FreeReleased()
{
    // Processes only the deferred deletes that are waiting and leaves other posted events alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class TestMDIChildForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMdiArea> area_;
    TLog log_;

private slots:
    void init()
    {
        // The log is shared by the tests, and closing down the previous area may have added
        // entries to it.
        log_.clear();
        area_ = std::make_unique<QMdiArea>();
        area_->resize(800, 600);
        area_->show();
    }
    void cleanup()
    {
        // Children still in the area write to log_ as they die. log_ is declared after area_ and
        // would be destroyed first, so the area is dropped here while the log still exists.
        area_.reset();
        FreeReleased();
    }

    void madeHiddenShownAndActivatedInOrder()
    {
        auto* a = CreateForm<TLogChild>(*area_, log_, "A");
        // CreateForm leaves the frame hidden, and no Show or Activate is logged until Show is
        // called.
        QVERIFY(!a->SubWindow().isVisible());
        QCOMPARE(a->Button.Owner(), static_cast<TCustomForm*>(a));
        QCOMPARE(FindForm<TLogChild>(), a);
        a->Show();
        auto* b = CreateForm<TLogChild>(*area_, log_, "B");
        b->Show();
        auto* c = CreateForm<TLogChild>(*area_, log_, "C");
        c->Show();
        // Raising A also activates it, which accounts for the last two entries, C.Deactivate and
        // A.Activate.
        a->BringToFront();
        // A new child logs Show first, then the former active one logs Deactivate, and only then
        // does the new one log Activate.
        QCOMPARE(log_,
                 (TLog{"A.Create", "A.Show", "A.Activate", "B.Create", "B.Show", "A.Deactivate", "B.Activate",
                       "C.Create", "C.Show", "B.Deactivate", "C.Activate", "C.Deactivate", "A.Activate"}));
        // From the least recently activated to the active one.
        QCOMPARE(MDIChildForms(*area_), (std::vector<TMDIChildForm*>{b, c, a}));
        QCOMPARE(ActiveMDIChildForm(*area_), static_cast<TMDIChildForm*>(a));
    }

    // A frame that arrives while another top-level window has the focus
    // (the camera window delivering an exposure) is the active image at once.
    void aChildShownWhileTheAreaIsInactiveIsActiveAtOnce()
    {
        // The area must really have the focus first, so that the other window demonstrably takes
        // it away.
        QVERIFY(QTest::qWaitForWindowActive(area_.get()));
        auto* a = CreateForm<TLogChild>(*area_, log_, "A");
        a->Show();
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        auto* b = CreateForm<TLogChild>(*area_, log_, "B");
        b->Show();
        QCOMPARE(ActiveMDIChildForm(*area_), static_cast<TMDIChildForm*>(b));
    }

    void closeRunsTheHooksAndDoesWhatTheActionSays()
    {
        auto* form = CreateForm<TLogChild>(*area_, log_, "A");
        form->Show();
        QPointer<TLogChild> alive(form);
        form->Refuse = true;
        form->Close();
        // A refused query leaves the frame visible.
        QVERIFY(form->SubWindow().isVisible());
        form->Refuse = false;
        form->Action = caHide;
        form->Close();
        // Carries out any deletion that might be waiting, which shows that caHide did not schedule
        // one.
        FreeReleased();
        QVERIFY(alive);
        QVERIFY(!form->SubWindow().isVisible());
        form->Show();
        form->Action = caFree;
        log_.clear();
        form->Close();
        // Close has run its hooks, but the form lives on until the deferred delete, so code that
        // called Close may still return through it.
        QVERIFY(alive);
        FreeReleased();
        QVERIFY(!alive);
        // Deactivate comes before Destroy, so the handler runs on a form that is still whole.
        QCOMPARE(log_, (TLog{"A.CloseQuery", "A.Close", "A.Deactivate", "A.Destroy"}));
        QCOMPARE(MDIChildForms(*area_).size(), size_t(0));
    }

    void windowStateAndClientSize()
    {
        auto* form = CreateForm<TLogChild>(*area_, log_, "A");
        form->Show();
        // The size is that of the client area. The frame around it must be larger by its borders
        // and title bar, which the getters leave out.
        form->SetClientSize(300, 200);
        QCOMPARE(form->ClientWidth(), 300);
        QCOMPARE(form->ClientHeight(), 200);
        form->SetFramePos(40, 40);
        QCOMPARE(form->SubWindow().pos(), QPoint(40, 40));
        form->SetWindowState(TWindowState::wsMaximized);
        QCOMPARE(form->WindowState(), TWindowState::wsMaximized);
        form->SetWindowState(TWindowState::wsMinimized);
        QCOMPARE(form->WindowState(), TWindowState::wsMinimized);
        form->SetWindowState(TWindowState::wsNormal);
        QCOMPARE(form->WindowState(), TWindowState::wsNormal);

        // Sized before it is first shown, the frame still leaves the form
        // the whole client size.
        auto* hidden = CreateForm<TLogChild>(*area_, log_, "B");
        hidden->SetClientSize(300, 200);
        hidden->Show();
        QApplication::processEvents();
        QCOMPARE(hidden->ClientWidth(), 300);
        QCOMPARE(hidden->ClientHeight(), 200);
        // The inside of the frame is exactly the client size, so nothing is lost to borders when
        // the frame is first laid out.
        QCOMPARE(hidden->SubWindow().contentsRect().size(), QSize(300, 200));
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestMDIChildForm)
#include "tst_TMDIChildForm.moc"
