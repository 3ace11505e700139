/*
 * Drives list boxes and combo boxes through selection, marking, reordering, clipboard and layout
 * helpers and compares the state they end up in. A test builds its own widgets, usually with Fill,
 * and clicks them by calling their methods with y values from RowY. The clipboard, the screen
 * resolution and the clock are fakes kept in the test object; init installs them before a test and
 * cleanup takes them out. Time moves when a test advances the clock, which makes the gaps between
 * clicks exact.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/WidgetTestSupport.h"

#include "platform/Clock.h"
#include "ui/ListBoxHelpers.h"
#include "ui/ListClicks.h"
#include "ui/ListHelpers.h"
#include "vcl/QtColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TComboBox.h"
#include "vcl/TCustomControl.h"
#include "vcl/TListBox.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <vector>

using namespace ov;

namespace list_box_helpers_test {

// A shown multi-select list of Items, rows 18 pixels high.
void Fill(vcl::TListBox& list, const QStringList& items)
{
    // Fixed owner drawing lets the height below apply to every row, so row i covers y from 18 * i
    // up to 18 * i + 18. The pixel positions in the tests rest on this.
    list.SetStyle(vcl::lbOwnerDrawFixed);
    list.SetItemHeight(18);
    list.SetMultiSelect(true);
    // With at most five items the rows end at y = 90, so y = 190 is still inside the list but
    // below the last item.
    list.resize(300, 200);
    for (const QString& item : items)
        list.AddItem(item);
    list.show();
    // Running the events here completes the layout and the first paint before a caller asks for
    // row rectangles.
    QCoreApplication::processEvents();
}

// The middle of row Index.
int32_t RowY(const vcl::TListBox& list, int32_t index)
{
    const TRect r = list.ItemRect(index);
    return (r.Top + r.Bottom) / 2;
}

std::vector<bool> SelectionOf(const vcl::TListBox& list)
{
    std::vector<bool> selected;
    for (int32_t i = 0; i < list.ItemCount(); ++i)
        selected.push_back(list.Selected(i));
    return selected;
}

} // namespace list_box_helpers_test

using namespace list_box_helpers_test;

class TestListBoxHelpers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        vcl::SetUiServices(&ui_);
        ui_.Clipboard.clear();
        ui_.ScreenPpi = 96;
        platform::SetClock(&clock_);
        // The clock is not wound back between tests, and the last click's time is kept outside the
        // lists. Without this, the first click of a test could count as the second of a pair begun
        // in the test before.
        ResetListClickTime();
    }
    void cleanup()
    {
        // Both setters were given pointers to members of this object; clearing them leaves nothing
        // pointing at it once it is gone.
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
    }

    void ownerDrawnItemsAreDrawnByTheirOwner()
    {
        vcl::TListBox list;
        struct TCall
        {
            int32_t Index;
            TRect Rect;
            vcl::TOwnerDrawState State;
        };
        std::vector<TCall> calls;
        // Row 1 is painted red and the others green (a TColor has red in its low byte), so the
        // picture shows which row a call has painted.
        list.OnDrawItem = [&](vcl::TComponent*, int32_t index, const TRect& rect,
                              vcl::TOwnerDrawState state) {
            calls.push_back({index, rect, state});
            list.Canvas().Brush.Color = index == 1 ? 0x0000FF : 0x00FF00;
            list.Canvas().FillRect(rect);
        };
        Fill(list, {"a", "b", "c"});
        list.SetSelected(1, true);
        const QImage picture = list.viewport()->grab().toImage();
        // Fill may already have caused a paint, so a row can be recorded more than once and the
        // exact number is left open.
        QVERIFY(calls.size() >= 3);
        bool sawSelected = false;
        for (const TCall& call : calls) {
            QCOMPARE(call.Rect.Bottom - call.Rect.Top, 18);
            QCOMPARE(call.Rect.Top, call.Index * 18);
            // The last call for row 1 decides: calls from before SetSelected saw the row without
            // the selected state.
            if (call.Index == 1) sawSelected = (call.State & vcl::odSelected) != 0;
        }
        QVERIFY(sawSelected);
        QCOMPARE(vcl::FromQRgb(picture.pixel(5, 18 + 5)), vcl::TColor{0x0000FF});
        QCOMPARE(vcl::FromQRgb(picture.pixel(5, 5)), vcl::TColor{0x00FF00});

        // Objects, positions and the top item.
        TFileItem record;
        list.SetObject(2, &record);
        QCOMPARE(list.Object(2), static_cast<vcl::TObject*>(&record));
        QCOMPARE(list.Object(7), nullptr);
        // y = 20 lies in row 1 (18 to 36). y = 150 is below the three rows, which end at 54: it
        // gives -1 when an existing item is demanded, else the item count, 3.
        QCOMPARE(list.ItemAtPos({5, 20}, true), 1);
        QCOMPARE(list.ItemAtPos({5, 150}, true), -1);
        QCOMPARE(list.ItemAtPos({5, 150}, false), 3);
        QCOMPARE(list.TopIndex(), 0);
        QCOMPARE(list.IndexOf("c"), 2);
        QCOMPARE(list.IndexOf("C"), -1);
    }

    void pairedClicksSelectAllAndSingleOnesToggle()
    {
        vcl::TListBox list;
        Fill(list, {"a", "b", "c", "d", "e"});
        list.ClickSelect(10, RowY(list, 0));
        QCOMPARE(SelectionOf(list), (std::vector<bool>{true, false, false, false, false}));
        // 300 ms later on the same row: all.
        clock_.AdvanceMs(300);
        list.ClickSelect(10, RowY(list, 0));
        QCOMPARE(list.SelCount(), 5);
        // Paired again with nearly all selected: none.
        clock_.AdvanceMs(1000);
        // After 1000 ms the click counts as a single one again and takes row 3 out of the five;
        // the next completes a pair.
        list.ClickSelect(10, RowY(list, 3));
        QCOMPARE(list.SelCount(), 4);
        clock_.AdvanceMs(300);
        list.ClickSelect(10, RowY(list, 3));
        QCOMPARE(list.SelCount(), 0);
        // Another row within 300 ms toggles a second item; 401 ms is too late.
        clock_.AdvanceMs(1000);
        list.ClickSelect(10, RowY(list, 1));
        clock_.AdvanceMs(300);
        list.ClickSelect(10, RowY(list, 2));
        QCOMPARE(SelectionOf(list), (std::vector<bool>{false, true, true, false, false}));
        clock_.AdvanceMs(401);
        // The click before hit this same row, so time alone keeps the two from being a pair, and
        // row 2 is toggled off.
        list.ClickSelect(10, RowY(list, 2));
        QCOMPARE(SelectionOf(list), (std::vector<bool>{false, true, false, false, false}));
    }

    void marksFollowTheClicksOnTheFileRecords()
    {
        vcl::TListBox list;
        Fill(list, {"a.fit", "b.fit", "c.fit", "d.fit"});
        // The marks live in the records, to which the list holds pointers. The vector has its full
        // size from the start, so the pointers stay valid while the list is clicked.
        std::vector<TFileItem> records(4);
        for (int32_t i = 0; i < 4; ++i)
            list.SetObject(i, &records[static_cast<size_t>(i)]);
        list.ClickMark(10, RowY(list, 2));
        QVERIFY(records[2].Marked);
        QCOMPARE(list.MarkedCount(), 1);
        clock_.AdvanceMs(200);
        list.ClickMark(10, RowY(list, 2));
        QCOMPARE(list.MarkedCount(), 4);
        clock_.AdvanceMs(1000);
        list.ClickMark(10, RowY(list, 0));
        clock_.AdvanceMs(200);
        list.ClickMark(10, RowY(list, 0));
        QCOMPARE(list.MarkedCount(), 0);
        list.InvertMarks();
        QCOMPARE(list.MarkedCount(), 4);
        list.UnmarkAll();
        QCOMPARE(list.MarkedCount(), 0);
    }

    void itemsAreDeletedMovedAndSorted()
    {
        vcl::TListBox list;
        Fill(list, {"a", "b", "c", "d", "e"});
        list.SetSelected(1, true);
        list.SetSelected(3, true);
        // Focus does not select in a multi-select list: c is focused and survives the deletion of
        // b and d. The focus keeps its position 2, which then holds e.
        list.SetItemIndex(2);
        list.DeleteSelected();
        QCOMPARE(test::ListItems(list), QStringList({"a", "c", "e"}));
        QCOMPARE(list.ItemIndex(), 2);

        // A press beside the items clears focus and selection.
        list.SetSelected(0, true);
        list.ClickDeselect(10, RowY(list, 1));
        QCOMPARE(list.SelCount(), 1);
        list.ClickDeselect(10, 190);
        QCOMPARE(list.ItemIndex(), -1);
        QCOMPARE(list.SelCount(), 0);
        list.ToggleSelectAll();
        QCOMPARE(list.SelCount(), 3);
        list.ToggleSelectAll();
        QCOMPARE(list.SelCount(), 0);

        // Dragging: onto another item, below the last, onto itself.
        list.DragMoveItem(RowY(list, 2), RowY(list, 0));
        // The first y is where the item is dropped, the second where it was taken: a went from row
        // 0 to row 2 while c and e moved up. A drop at 190, below the last row, puts the item at
        // the end.
        QCOMPARE(test::ListItems(list), QStringList({"c", "e", "a"}));
        list.DragMoveItem(190, RowY(list, 0));
        QCOMPARE(test::ListItems(list), QStringList({"e", "a", "c"}));
        list.DragMoveItem(RowY(list, 1), RowY(list, 1));
        QCOMPARE(test::ListItems(list), QStringList({"e", "a", "c"}));

        // Sorting carries the objects along.
        TFileItem records[3];
        records[0].Size = 3;
        records[1].Size = 1;
        records[2].Size = 2;
        for (int32_t i = 0; i < 3; ++i)
            list.SetObject(i, &records[i]);
        // The items e, a, c carry sizes 3, 1, 2, so ascending size gives a, c, e. The cast's
        // result is used directly, so every entry needs a TFileItem as its object.
        list.SortItems([](const vcl::TListEntry& a, const vcl::TListEntry& b) {
            return dynamic_cast<TFileItem*>(a.Object)->Size < dynamic_cast<TFileItem*>(b.Object)->Size;
        });
        QCOMPARE(test::ListItems(list), QStringList({"a", "c", "e"}));
        QCOMPARE(list.Object(2), static_cast<vcl::TObject*>(&records[0]));

        // Moving to another list.
        vcl::TListBox other;
        Fill(other, {"x"});
        list.SetItemIndex(1);
        // The target comes first, the source second. This call moves the focused item, c, with its
        // record; MoveSelectedItems below takes the selected ones in list order.
        MoveSelectedItem(other, list);
        QCOMPARE(test::ListItems(other), QStringList({"x", "c"}));
        QCOMPARE(other.Object(1), static_cast<vcl::TObject*>(&records[2]));
        list.SetSelected(0, true);
        list.SetSelected(1, true);
        MoveSelectedItems(other, list);
        QCOMPARE(test::ListItems(other), QStringList({"x", "c", "a", "e"}));
        QCOMPARE(list.ItemCount(), 0);
    }

    void fileListsTravelThroughTheClipboard()
    {
        vcl::TListBox list;
        Fill(list, {"/d/1.fit", "/d/2.fit", "/d/3.fit"});
        list.SetSelected(0, true);
        list.SetSelected(2, true);
        CopySelectedFilesToClipboard(list);
        QCOMPARE(ui_.Clipboard, std::string("#Files\n/d/1.fit\n/d/3.fit"));
        CopyAllFilesToClipboard(list);
        QCOMPARE(ui_.Clipboard, std::string("#Files\n/d/1.fit\n/d/2.fit\n/d/3.fit"));
        list.SetItemIndex(1);
        CutSelectedFilesToClipboard(list);
        QCOMPARE(test::ListItems(list), QStringList({"/d/2.fit"}));
        QCOMPARE(ui_.Clipboard, std::string("#Files\n/d/1.fit\n/d/3.fit"));

        // Paste at the focused item: new paths only, the former item deselected.
        vcl::TListBox target;
        Fill(target, {"/d/0.fit", "/d/3.fit", "/d/9.fit"});
        target.SetItemIndex(1);
        target.SetSelected(1, true);
        // The lines end in CR LF here, though copying writes LF alone. /d/3.fit is already in the
        // target and is skipped; the other two go in before position 1 in their clipboard order,
        // which pushes /d/3.fit to position 3.
        ui_.Clipboard = "#Files\r\n/d/1.fit\r\n/d/3.fit\r\n/d/2.fit";
        PasteFilesFromClipboard(target);
        QCOMPARE(test::ListItems(target),
                 QStringList({"/d/0.fit", "/d/1.fit", "/d/2.fit", "/d/3.fit", "/d/9.fit"}));
        QVERIFY(!target.Selected(3));
        // Nothing new, or no file list: nothing changes.
        PasteFilesFromClipboard(target);
        QCOMPARE(target.ItemCount(), 5);
        ui_.Clipboard = "/d/7.fit\n/d/8.fit";
        PasteFilesFromClipboard(target);
        QCOMPARE(target.ItemCount(), 5);
        // Without a focused item the paths are appended.
        target.SetItemIndex(-1);
        ui_.Clipboard = "#Files\n/d/8.fit";
        PasteFilesFromClipboard(target);
        QCOMPARE(target.Item(5), QString("/d/8.fit"));

        // Marked records with their folder; an empty list leaves the clipboard.
        TFileItem records[2];
        // The mark in the record picks the file, not the selection; folder, slash and item text
        // form the path.
        records[1].Marked = true;
        vcl::TListBox browser;
        Fill(browser, {"a.fit", "b.fit"});
        browser.SetObject(0, &records[0]);
        browser.SetObject(1, &records[1]);
        CopyFileListToClipboard(browser, "/night");
        QCOMPARE(ui_.Clipboard, std::string("#Files\n/night/b.fit"));
        vcl::TListBox empty;
        CopyFileListToClipboard(empty, "/night");
        QCOMPARE(ui_.Clipboard, std::string("#Files\n/night/b.fit"));
    }

    void positionTextsCountOnlyFiles()
    {
        vcl::TListBox list;
        Fill(list, {"_._o_._1", "/d/a.fit", "/d/b.fit", "_._o_._2", "/d/c.fit"});
        list.SetItemIndex(4);
        // Entries that begin with _._o_._ are left out of both numbers, so the item at index 4 is
        // file 3 of 3. With the focus on such an entry, or on none, the given title is returned.
        QCOMPARE(ListPositionText(list, "Preprocessing"), QString("3/3 /d/c.fit"));
        list.SetItemIndex(3);
        QCOMPARE(ListPositionText(list, "Preprocessing"), QString("Preprocessing"));
        list.SetItemIndex(-1);
        QCOMPARE(ListPositionText(list, "Preprocessing"), QString("Preprocessing"));
    }

    void combosChooseTheirTexts()
    {
        vcl::TComboBox combo;
        for (const char* item : {"Mean", "Median", "Sigma"})
            combo.AddItem(item);
        combo.SetIndexClamped(7);
        QCOMPARE(combo.ItemIndex(), 2);
        combo.SetIndexClamped(-3);
        QCOMPARE(combo.ItemIndex(), 0);
        SelectComboText(combo, "Sigma", "");
        QCOMPARE(combo.ItemIndex(), 2);
        // Unknown text with something chosen: the choice stays.
        SelectComboText(combo, "Kappa", "Median");
        QCOMPARE(combo.ItemIndex(), 2);
        // Nothing chosen: the alternative, else the first item.
        combo.SetItemIndex(-1);
        SelectComboText(combo, "Kappa", "Median");
        QCOMPARE(combo.ItemIndex(), 1);
        combo.SetItemIndex(-1);
        SelectComboText(combo, "Kappa", "Nothing");
        QCOMPARE(combo.ItemIndex(), 0);
        vcl::TComboBox none;
        none.SetIndexClamped(3);
        QCOMPARE(none.ItemIndex(), -1);
    }

    void extentsHeightsLayoutsAndHints()
    {
        vcl::TListBox list;
        Fill(list, {"short", "/a/very/long/folder/name/with/many/parts/m31.fits"});
        // The extent is the widest text plus 20 pixels. With true, just the part after the last
        // slash is measured.
        SetListHorizontalExtent(list, false);
        const QFontMetrics metrics(list.font());
        QCOMPARE(list.ScrollWidth(),
                 metrics.horizontalAdvance("/a/very/long/folder/name/with/many/parts/m31.fits") + 20);
        SetListHorizontalExtent(list, true);
        QCOMPARE(list.ScrollWidth(), metrics.horizontalAdvance("m31.fits") + 20);
        list.SetItem(1, "short too");
        SetListHorizontalExtent(list, false);
        QCOMPARE(list.ScrollWidth(), 0);

        // At 96 ppi the height stays 18 and the extra 2 is not added. At 120 ppi integer division
        // gives 120 * 18 / 96 = 22, plus 2 = 24.
        ScaleListItemHeights({&list}, 2);
        QCOMPARE(list.ItemHeight(), 18);
        ui_.ScreenPpi = 120;
        ScaleListItemHeights({&list}, 2);
        QCOMPARE(list.ItemHeight(), 2 + 120 * 18 / 96);
        ui_.ScreenPpi = 96;

        QWidget a;
        QWidget b;
        a.setGeometry(10, 20, 30, 40);
        b.setGeometry(50, 60, 70, 80);
        TControlLayout layout;
        SaveControlLayout(layout, {&a, &b});
        a.setGeometry(1, 2, 3, 4);
        b.setGeometry(5, 6, 7, 8);
        // Restoring brings back left and width, while top and height stay as they are now: a gets
        // x 10 and width 30 but keeps y 2 and height 4.
        RestoreControlLayout(layout);
        QCOMPARE(a.geometry(), QRect(10, 2, 30, 4));
        QCOMPARE(b.geometry(), QRect(50, 6, 70, 8));

        // The hint panel shows the focused item's text only when it is wider
        // than the list.
        QWidget parent;
        vcl::TListBox narrow(&parent);
        narrow.SetStyle(vcl::lbOwnerDrawFixed);
        narrow.SetItemHeight(18);
        narrow.setGeometry(10, 10, 80, 100);
        narrow.AddItem("a rather long entry that needs the panel");
        narrow.AddItem("ok");
        vcl::TCustomControl panel(&parent);
        panel.resize(10, 18);
        parent.show();
        QCoreApplication::processEvents();
        narrow.SetItemIndex(0);
        ShowListItemHint(panel, narrow, 18, 0, 0);
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.Hint(), QString("a rather long entry that needs the panel"));
        QCOMPARE(panel.x(), 10 + 80 - 8);
        QCOMPARE(panel.width(), panel.Canvas().TextWidth(panel.Hint()) + 8);
        narrow.SetItemIndex(1);
        // This text fits, so the panel is hidden, yet it has still been moved: y is the list's top
        // 10 plus one row of 18 less 2, or 26.
        ShowListItemHint(panel, narrow, 18, 0, 0);
        QVERIFY(!panel.isVisible());
        QCOMPARE(panel.y(), 10 + 18 - 2);
        narrow.SetItemIndex(-1);
        ShowListItemHint(panel, narrow, 18, 0, 0);
        QVERIFY(!panel.isVisible());
    }

private:
    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{100000};
};

ORVETICA_GUI_TEST_MAIN(TestListBoxHelpers)
#include "tst_ListBoxHelpers.moc"
