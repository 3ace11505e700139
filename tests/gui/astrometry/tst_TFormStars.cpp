/*
 * Checks the star list window against its document: sorting, marks, reference flags, keys, menu,
 * the change from one document to another, and sideways scrolling. A test usually opens a document
 * with one star per given flux, shows a window on it, sends mouse or key events or calls a
 * handler, and then reads both the grid and the document's star list. Two row counts are in use:
 * SelectRow, GridMouseDown and Table.RowCount include the header as row 0, while the grid model,
 * the marks and SelectedStarIndex count stars from 0. The window class keeps static state (sizes,
 * saved position, star editor), so init clears it before each test.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ToolWindowTestSupport.h"

#include "app/commands/TOVMasterTool.h"
#include "astrometry/StarGridFields.h"
#include "astrometry/TFormStars.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "platform/Clock.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/TTimer.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace ov;

namespace {

TStarItem GridStar(float x, float y, double flux)
{
    // Init gets the position cut to whole pixels; the exact centre is written after it.
    TStarItem s;
    s.Init(static_cast<int32_t>(x), static_cast<int32_t>(y), 6, 2, 10, 0.0);
    s.Xc = x;
    s.Yc = y;
    s.Flux = flux;
    return s;
}

class TestStarsWindow : public QObject
{
    Q_OBJECT

    test::TToolWindowFixture fixture_;
    // It runs on from one test to the next, so only time differences count.
    platform::TManualClock clock_{5000};
    // Holds the static star editor while a test runs with its own or none; cleanup puts it back.
    std::function<bool(TStarItem&)> editor_;

    TAstroDocument* OpenWithStars(const std::vector<double>& fluxes)
    {
        TAstroDocument* doc = fixture_.Open(200, 120, [](int32_t, int32_t) { return 10.0f; });
        // Star i lies at (10 + 15i, 8 + 9i), so the third is at (40, 26). Up to 13 stars stay
        // inside the 200 x 120 image: the last is then at (190, 116). Serials follow the order of
        // adding, from 1.
        for (size_t i = 0; i < fluxes.size(); ++i)
            doc->Stars.Add(GridStar(10.0f + 15.0f * i, 8.0f + 9.0f * i, fluxes[i]));
        return doc;
    }

    // The caller does not delete the window: cleanup deletes those still listed in StarsWindows().
    static TFormStars* NewStars(TAstroDocument* doc)
    {
        auto* form = vcl::CreateForm<TFormStars>(nullptr);
        form->SetDocument(doc, true);
        form->Show();
        return form;
    }

    // A serial stays with its star when the list is sorted, so this sequence shows both the order
    // and which stars are left.
    static std::vector<int32_t> Serials(const TAstroDocument& doc)
    {
        std::vector<int32_t> serials;
        for (const TStarItem& s : doc.Stars.Items())
            serials.push_back(s.Serial);
        return serials;
    }

    // Press and release are sent apart so that HeaderPressed can be checked between them. A check
    // that fails here leaves only this helper; the test itself goes on.
    static void ClickHeader(TFormStars& form, int32_t column)
    {
        QHeaderView* header = form.DG->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + 3, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(form.HeaderPressed);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!form.HeaderPressed);
    }

    static void ClickCell(TFormStars& form, int32_t star, int32_t column,
                          Qt::KeyboardModifiers modifiers = {})
    {
        // The header is not part of the model, so the star index is the model row. The click goes
        // to the viewport, where Qt item views take their mouse events.
        const QRect cell = form.DG->visualRect(form.DG->model()->index(star, column));
        QTest::mouseClick(form.DG->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

private slots:
    void init()
    {
        fixture_.Init();
        ResetStarGridFields();
        platform::SetClock(&clock_);
        // Timers run on the manual clock, so delayed work happens only when a test advances it.
        vcl::SetManualTimers(&clock_);
        TFormStars::Sizes() = {};
        TFormStars::SavedPosition().reset();
        editor_ = TFormStars::StarEditor();
        TFormStars::StarEditor() = nullptr;
    }
    void cleanup()
    {
        // The windows are deleted from within the fixture's cleanup, while the manual clock and
        // timers are still installed.
        fixture_.Cleanup([] {
            for (IFormStars* w : StarsWindows().Windows())
                delete dynamic_cast<TFormStars*>(w);
        });
        // Undoes InstallStarsWindow, so that a test without that call does not find a maker left
        // by an earlier one.
        ToolWindowMaker<IFormStars>() = {};
        TFormStars::StarEditor() = editor_;
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        ResetStarGridFields();
    }

    void anEmptyListHasTheHeaderAndTheEmptyRow()
    {
        TAstroDocument* doc = OpenWithStars({});
        TFormStars* form = NewStars(doc);
        // Header plus the empty row that follows the stars; the model leaves out the header and so
        // has one row.
        QCOMPARE(form->Table.RowCount, 2);
        QCOMPARE(form->DG->model()->rowCount(), 1);
        QCOMPARE(form->SelectedStarIndex(), -1);
        QCOMPARE(doc->SelectedStarIndex(), -1);
        // The defaults hide the RA and Dec in degrees: 18 columns.
        QCOMPARE(form->DG->model()->columnCount(), 18);
        // Adding to the document's list directly does not go through the window, so
        // DocumentChanged is called to bring the grid up to date: two stars and the empty row make
        // three.
        doc->Stars.Add(GridStar(5, 5, 1));
        doc->Stars.Add(GridStar(50, 50, 1));
        form->DocumentChanged(doc);
        QCOMPARE(form->DG->model()->rowCount(), 3);
        QCOMPARE(form->DG->model()->data(form->DG->model()->index(1, 0)).toString(), QStringLiteral("2"));
    }

    void theShowCommandMakesOneWindowForTheActiveDocument()
    {
        InstallStarsWindow();
        TAstroDocument* doc = OpenWithStars({3, 2, 1});
        QVERIFY(ActiveDocument() == doc);
        TOVMasterTool::ShowStars();
        QCOMPARE(StarsWindows().Count(), 1);
        auto* form = dynamic_cast<TFormStars*>(StarsWindows().Windows().front());
        QVERIFY(form != nullptr);
        QVERIFY(form->Document() == doc);
        QVERIFY(form->isVisible());
        QVERIFY(doc->FindStarsWindow() == form);
        // The second call must find the window already on this document and not make another.
        TOVMasterTool::ShowStars();
        QCOMPARE(StarsWindows().Count(), 1);
    }

    void headerClicksSortAndAlternate()
    {
        TAstroDocument* doc = OpenWithStars({5, 1, 9, 3});
        TFormStars* form = NewStars(doc);
        const int32_t flux = ColumnOfField(kStarFieldFlux);
        ClickHeader(*form, flux);
        // The first click sorts the fluxes downwards: 9, 5, 3, 1 belong to serials 3, 1, 4, 2. The
        // second click turns this round.
        QCOMPARE(Serials(*doc), (std::vector<int32_t>{3, 1, 4, 2}));
        ClickHeader(*form, flux);
        QCOMPARE(Serials(*doc), (std::vector<int32_t>{2, 4, 1, 3}));
        // The serial column starts upwards, unlike the flux column, so the first direction depends
        // on the column.
        ClickHeader(*form, 0);
        QCOMPARE(Serials(*doc), (std::vector<int32_t>{1, 2, 3, 4}));
    }

    void hidingTheCentroidKeepsTheFieldsOfTheOtherColumns()
    {
        TAstroDocument* doc = OpenWithStars({5, 1, 9, 3});
        TFormStars* form = NewStars(doc);
        // The argument is the entry in the field menu, not a grid column. This one entry hides two
        // columns, so 18 become 16.
        form->FieldClick(0); // "Xc Yc"
        QVERIFY(!GlobalOptions.Stars.FieldXY);
        QCOMPARE(form->DG->model()->columnCount(), 16);
        QCOMPARE(form->DG->horizontalHeader()->count(), 16);
        QCOMPARE(FieldOfColumn(1), kStarFieldFlux);
        // Column 1 now stands for the flux. Sorting and cell text must both go through the field
        // behind the column, or they would still use the hidden centroid.
        ClickHeader(*form, 1);
        QCOMPARE(Serials(*doc), (std::vector<int32_t>{3, 1, 4, 2}));
        QCOMPARE(form->DG->model()->data(form->DG->model()->index(0, 1)).toString(), QStringLiteral("9"));
        // The check marks are brought up to date when the menu opens, so the handler is called
        // before they are read.
        form->PMMenuPopup();
        QVERIFY(!form->CXY1.Checked());
        QVERIFY(form->SN1.Checked());
    }

    void clicksMarkClearAndToggleReferences()
    {
        TAstroDocument* doc = OpenWithStars({5, 1, 9, 3});
        // Only this star may become an astrometric reference; the Shift+clicks below try it and
        // one without coordinates.
        doc->Stars.GetItem(2)->HasRADec = true;
        TFormStars* form = NewStars(doc);
        ClickCell(*form, 1, 0, Qt::ControlModifier);
        ClickCell(*form, 3, 0, Qt::ControlModifier);
        QCOMPARE(form->Table.MarkCount(), 2);
        // The current row follows the last click, while both marks stay.
        QCOMPARE(form->SelectedStarIndex(), 3);
        QVERIFY(doc->Stars.GetItem(3)->Highlighted);
        // Ctrl+click on a marked star unmarks it.
        ClickCell(*form, 1, 0, Qt::ControlModifier);
        QCOMPARE(form->Table.MarkCount(), 1);
        QVERIFY(form->Table.IsMarked(3));
        // Shift+click in column A: only a star with coordinates.
        const int32_t a = ColumnOfField(kStarFieldAstroRef);
        ClickCell(*form, 2, a, Qt::ShiftModifier);
        QVERIFY(doc->Stars.GetItem(2)->AstroRef);
        ClickCell(*form, 0, a, Qt::ShiftModifier);
        QVERIFY(!doc->Stars.GetItem(0)->AstroRef);
        // The mark on star 3 has outlived both Shift+clicks, which change neither the marks nor
        // their number.
        QCOMPARE(form->Table.MarkCount(), 1);
        // A plain click clears the marks.
        ClickCell(*form, 0, 0);
        QCOMPARE(form->Table.MarkCount(), 0);
        QCOMPARE(form->SelectedStarIndex(), 0);
    }

    void imageClicksSelectTheStarNearby()
    {
        TAstroDocument* doc = OpenWithStars({5, 1, 9, 3});
        TFormStars* form = NewStars(doc);
        // Star 3 lies at (40, 26).
        doc->SelectStarInWindow(41, 27);
        // The click is one pixel off the star in each axis, and the nearby star is still found.
        QCOMPARE(form->SelectedStarIndex(), 2);
        // Within 3 pixels of that click in both axes: the row stays.
        doc->SelectStarInWindow(39, 25);
        // This click is two pixels from the last one in each axis, which is inside the limit of
        // three.
        QCOMPARE(form->SelectedStarIndex(), 2);
        form->MoveSelection(false);
        QCOMPARE(form->SelectedStarIndex(), 1);
        form->MoveSelection(true);
        form->MoveSelection(true);
        form->MoveSelection(true);
        // From index 1 the three steps give 2, 3 and 3 again: the selection stops at the last star
        // and does not enter the empty row.
        QCOMPARE(form->SelectedStarIndex(), 3);
    }

    void deleteKeyTakesTheMarkedStarsOnly()
    {
        TAstroDocument* doc = OpenWithStars({5, 1, 9, 3, 7});
        TFormStars* form = NewStars(doc);
        // Marks take star indexes, so 3 and 1 are serials 4 and 2. SelectRow counts the header, so
        // row 1 is serial 1: it is current but unmarked and must survive.
        form->Table.ToggleMark(3);
        form->Table.ToggleMark(1);
        form->SelectRow(1);
        form->DG->setFocus();
        QTest::keyClick(form->DG, Qt::Key_Delete);
        QCOMPARE(Serials(*doc), (std::vector<int32_t>{1, 3, 5}));
        // Three stars are left, plus the empty row.
        QCOMPARE(form->DG->model()->rowCount(), 4);
        QCOMPARE(form->Table.MarkCount(), 0);
        // On the empty row nothing goes.
        form->SelectRow(4);
        // With three stars, row 4 is the empty row. It has no star, so neither the key nor the
        // menu command may delete anything.
        QCOMPARE(form->SelectedStarIndex(), -1);
        QTest::keyClick(form->DG, Qt::Key_Delete);
        form->DeleteToLast1Click();
        QCOMPARE(doc->Stars.Count(), 3);
    }

    void spaceEditsTheCurrentStar()
    {
        TAstroDocument* doc = OpenWithStars({5, 1});
        TFormStars* form = NewStars(doc);
        int32_t edits = 0;
        // Takes the place of the editing dialog. It changes the star through the reference, and
        // the new name must reach both the document and the grid.
        TFormStars::StarEditor() = [&edits](TStarItem& star) {
            ++edits;
            star.SetName("renamed");
            return true;
        };
        // Row 2 with the header counted is star index 1.
        form->SelectRow(2);
        form->DG->setFocus();
        QTest::keyClick(form->DG, Qt::Key_Space);
        QCOMPARE(edits, 1);
        QCOMPARE(doc->Stars.GetItem(1)->GetName(), std::string("renamed"));
        QCOMPARE(
            form->DG->model()->data(form->DG->model()->index(1, ColumnOfField(kStarFieldName))).toString(),
            QStringLiteral("renamed"));
        // "1" marks the current star.
        QTest::keyClick(form->DG, Qt::Key_1);
        // The mark is on index 1, the star selected above, so the edit has not moved the current
        // row.
        QVERIFY(form->Table.IsMarked(1));
    }

    void theMenuFollowsTheList()
    {
        TAstroDocument* doc = OpenWithStars({});
        TFormStars* form = NewStars(doc);
        // The entries are enabled or disabled as the menu opens, so it has to be opened again
        // after the list has changed.
        form->PMMenu.DoPopup();
        QVERIFY(!form->Edit1.Enabled());
        QVERIFY(!form->Statistics1.Enabled());
        QVERIFY(!form->Separation1.Enabled());
        doc->Stars.Add(GridStar(5, 5, 1));
        doc->Stars.Add(GridStar(50, 50, 1));
        form->DocumentChanged(doc);
        form->PMMenu.DoPopup();
        QVERIFY(form->Edit1.Enabled());
        QVERIFY(form->Delete1.Enabled());
        QVERIFY(form->Separation1.Enabled());
        QVERIFY(!form->Simbad1.Enabled());
        QVERIFY(!form->CopyFrom1.Enabled());
        QVERIFY(form->Markstars1.Checked());
        // The handler changes the check mark itself, without the menu being opened again.
        form->Markstars1Click();
        QVERIFY(!form->Markstars1.Checked());
    }

    void theSuppressionFlagSkipsOneShow()
    {
        TAstroDocument* first = OpenWithStars({1, 2});
        TAstroDocument* second = OpenWithStars({1});
        TFormStars* form = NewStars(first);
        // A new window is pinned and would refuse the second document anyway, which would hide the
        // effect of the flag.
        form->ChildWindow.Pinned = false;
        SetStarWindowsSuppressed(true);
        // This call uses up the flag and leaves the window on the first document; the same call
        // repeated then goes through.
        form->SetDocument(second, true);
        QVERIFY(form->Document() == first);
        form->SetDocument(second, true);
        QVERIFY(form->Document() == second);
        // Header, one star and the empty row.
        QCOMPARE(form->Table.RowCount, 3);
    }

    void aLockedWindowStaysOnItsDocumentAndClosesWithIt()
    {
        TAstroDocument* first = OpenWithStars({1, 2});
        TAstroDocument* second = OpenWithStars({1});
        TFormStars* form = NewStars(first);
        // Nothing has pinned the window here: it is locked from the start.
        QVERIFY(form->IsLocked());
        form->SetDocument(second, false);
        QVERIFY(form->Document() == first);
        // A locked window goes with its document and leaves the list at once. form is not used
        // after this.
        form->DocumentClosing(first);
        QCOMPARE(StarsWindows().Count(), 0);
        test::FreeReleased();

        TFormStars* loose = NewStars(second);
        loose->ChildWindow.Pinned = false;
        // An unpinned window stays open without a document and shows only the header and the empty
        // row.
        loose->DocumentClosing(second);
        QVERIFY(loose->Document() == nullptr);
        QCOMPARE(loose->Table.RowCount, 2);
        QCOMPARE(StarsWindows().Count(), 1);
    }

    void theBarShowsOnlyAwayFromTheFirstColumn()
    {
        TAstroDocument* doc = OpenWithStars({5, 1, 9});
        TFormStars* form = NewStars(doc);
        form->resize(300, 200);
        // Lets the layout take up the new size before the columns that fit are worked out.
        QCoreApplication::processEvents();
        QVERIFY(!form->PanHBar->isVisible());
        form->SetFirstVisibleColumn(3);
        QCOMPARE(form->FirstVisibleColumn(), 3);
        // The bar follows the scroll position by a timer, so its visibility is read only after the
        // manual time has moved on.
        vcl::AdvanceTimers(100);
        QVERIFY(form->PanHBar->isVisible());
        QVERIFY(form->PanHBar->x() > 0);
        form->SetFirstVisibleColumn(0);
        vcl::AdvanceTimers(100);
        QVERIFY(!form->PanHBar->isVisible());
        // The last columns fit from FirstColumnToFit on.
        QVERIFY(form->FirstColumnToFit() > 0);
        // At least the last two columns must fit into the narrow window.
        QVERIFY(form->FirstColumnToFit() <= form->DG->model()->columnCount() - 2);
    }

    void draggingTheBarScrollsByColumnsAndAClickJumps()
    {
        TAstroDocument* doc = OpenWithStars({5, 1, 9});
        TFormStars* form = NewStars(doc);
        form->resize(300, 200);
        QCoreApplication::processEvents();
        // 16 pixels a column at 96 dpi.
        QTest::mousePress(form->PanHBar, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(form->PanHBar->isVisible());
        // The drag is 33 pixels: 33 / 16 gives 2 whole columns, while the bar itself follows the
        // mouse to 33 and does not snap to 32.
        QTest::mouseMove(form->PanHBar, QPoint(2 + 33, 2));
        QCOMPARE(form->FirstVisibleColumn(), 2);
        QCOMPARE(form->PanHBar->x(), 33);
        // The point is relative to the bar, which now stands at 33, so this is the place where the
        // drag ended and no further move. The bar stays visible because column 2 is first.
        QTest::mouseRelease(form->PanHBar, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(form->PanHBar->isVisible());
        // A click on the right half jumps to the last columns, on the left
        // half back to the first.
        const int32_t last = std::min(form->FirstColumnToFit(), form->DG->horizontalScrollBar()->maximum());
        QTest::mouseClick(form->PanDG, Qt::LeftButton, {}, QPoint(form->PanDG->width() - 3, 0));
        QCOMPARE(form->FirstVisibleColumn(), last);
        // Makes sure that the click moved the grid on from column 2, where the drag had left it.
        QVERIFY(last > 2);
        QTest::mouseClick(form->PanDG, Qt::LeftButton, {}, QPoint(2, 0));
        QCOMPARE(form->FirstVisibleColumn(), 0);
        QVERIFY(!form->PanHBar->isVisible());
        QCOMPARE(form->PanHBar->x(), 0);
    }

    // The strip under the grid, where the bar runs, answers the mouse even
    // while the bar is hidden: a click on its right half shows the last
    // columns, a drag scrolls by columns, a click on its left half goes back.
    void theStripUnderTheGridScrollsSideways()
    {
        TAstroDocument* doc = OpenWithStars({5, 1, 9});
        TFormStars* form = NewStars(doc);
        form->resize(300, 200);
        QCoreApplication::processEvents();
        QVERIFY(!form->PanHBar->isVisible());
        QWidget* client = form->PanClient;
        // Halfway between the bottom of the grid's panel and the bottom of the client area.
        const int32_t stripY = (form->PanDG->height() + client->height()) / 2;
        const QPoint right(client->width() - 3, stripY);
        const QPoint left(2, stripY);
        // With no child widget at these points, the events belong to the client panel itself and
        // not to the grid or the bar.
        QVERIFY(client->childAt(right) == nullptr && client->childAt(left) == nullptr);

        QTest::mouseClick(client, Qt::LeftButton, {}, right);
        const int32_t last = std::min(form->FirstColumnToFit(), form->DG->horizontalScrollBar()->maximum());
        QVERIFY(last > 0);
        QCOMPARE(form->FirstVisibleColumn(), last);
        QVERIFY(form->PanHBar->isVisible());

        QTest::mouseClick(client, Qt::LeftButton, {}, left);
        QCOMPARE(form->FirstVisibleColumn(), 0);
        QVERIFY(!form->PanHBar->isVisible());

        QTest::mousePress(client, Qt::LeftButton, {}, left);
        QTest::mouseMove(client, left + QPoint(33, 0));
        QCOMPARE(form->FirstVisibleColumn(), 2);
        // The release lies in the left half, where a plain click would go back to column 0 and
        // hide the bar. That the bar stays shows that the end of a drag is not taken for a click.
        QTest::mouseRelease(client, Qt::LeftButton, {}, left + QPoint(33, 0));
        QVERIFY(form->PanHBar->isVisible());
    }

    void aNewWindowOpensWhereTheLastOneLostTheFocus()
    {
        TAstroDocument* doc = OpenWithStars({1});
        TFormStars* first = NewStars(doc);
        const QPoint cascaded = first->pos();
        first->move(cascaded + QPoint(37, 21));
        QEvent deactivated(QEvent::ActivationChange);
        // The event is sent by hand, so the test does not depend on the window system really
        // moving the focus.
        QCoreApplication::sendEvent(first, &deactivated);
        QVERIFY(TFormStars::SavedPosition().has_value());
        QCOMPARE(*TFormStars::SavedPosition(), cascaded + QPoint(37, 21));
        TFormStars* second = NewStars(doc);
        QCOMPARE(second->pos(), cascaded + QPoint(37, 21));
        // Shown again, it keeps its place.
        second->move(second->pos() + QPoint(5, 5));
        // Records the window's own new place. Shown again, it must return there, at 37 + 5 and 21
        // + 5 from the cascaded position, and not to the saved position of the first window.
        second->ChildWindow.StoreOffset(*second);
        second->hide();
        second->Show();
        QCOMPARE(second->pos(), cascaded + QPoint(42, 26));
    }

    void theSameRowTwiceWithinThreeSecondsRemovesTheHighlight()
    {
        TAstroDocument* doc = OpenWithStars({5, 1, 9});
        TFormStars* form = NewStars(doc);
        // Presses on the row (two clicks in a row would make a double click).
        form->GridMouseDown(2, 0, false, false);
        QVERIFY(doc->Stars.GetItem(1)->Highlighted);
        QVERIFY(doc->IsStarHighlighted());
        clock_.AdvanceMs(1000);
        form->GridMouseDown(2, 0, false, false);
        QVERIFY(!doc->Stars.GetItem(1)->Highlighted);
        QVERIFY(!doc->IsStarHighlighted());
        clock_.AdvanceMs(1000);
        form->GridMouseDown(2, 0, false, false);
        // This press is also within three seconds of the one before, yet it highlights again: a
        // press that removed the highlight does not count as the first of a new pair.
        QVERIFY(doc->Stars.GetItem(1)->Highlighted);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestStarsWindow)
#include "tst_TFormStars.moc"
