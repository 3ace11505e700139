// The atlas bookmarks: the "Add bookmark" dialog (OK only with a name and
// something to keep, Escape cancels), the "Bookmarks" submenu of the chart's
// popup menu, adding from the chart, choosing (restore and move to the
// front) and deleting with Ctrl.

#include "gui/support/GuiTestMain.h"

#include "atlas/AtlasBookmarks.h"
#include "atlas/PlanetSeries.h"
#include "atlas/fAtlasBookmark.h"
#include "atlas/fChart.h"
#include "base/options/TOVOptions.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"

#include <QtTest>

#include <cmath>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ov;

namespace {

// Drives the bookmark dialog and menu of a real chart window and checks the result in the stored
// slots, the menu captions and the chart's centre, field and date. Slots are numbered from 1 and
// kept as text, and BookmarkSlots() reads them all in order, so that a test can compare the whole
// list after a change. A test that wants the menu filled from the start stores its bookmarks
// before MakeChart(); one that stores them later calls UpdateBookmarkMenu() when the captions or
// enabled items matter.
std::vector<std::string> BookmarkSlots()
{
    std::vector<std::string> texts;
    for (int32_t n = 1; n <= kBookmarkSlots; ++n)
        texts.push_back(GetBookmark(n));
    return texts;
}

class TestAtlasBookmark : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    // Owned by the test and deleted in cleanup(). Stays null in a test that never calls
    // MakeChart().
    TFormChart* chart_ = nullptr;

    void MakeChart()
    {
        chart_ = vcl::CreateForm<TFormChart>(nullptr);
        // A fixed date and centre, so that captions and stored texts can be predicted. 2460000.5
        // is 25 February 2023, 0h UT.
        chart_->Engine.Chart->SetDate(2460000.5);
        chart_->Engine.CentreOn(83.82, -5.39, 2.5);
    }

    // "Add bookmark" from the chart, Act answering the dialog (Cancel unless
    // it closes it); the captions the dialog showed.
    std::vector<QString> AddFromChart(const std::function<void(TFormAtlasBookmark&)>& act)
    {
        std::vector<QString> captions;
        vcl::SetModalHook([&](vcl::TForm& shown) {
            auto* dialog = dynamic_cast<TFormAtlasBookmark*>(&shown);
            QVERIFY(dialog != nullptr);
            QCOMPARE(FormAtlasBookmark(), dialog);
            // Read before the function acts on the dialog, so these are the captions it opened
            // with.
            captions = {dialog->CBCoords.Text(), dialog->CBField.Text(), dialog->CBTime.Text()};
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            act(*dialog);
            if (dialog->isVisible() && dialog->ModalResult() == vcl::mrNone) dialog->ButCa.Click();
        });
        // Returns only after the modal dialog has ended. The hook refers to local variables here
        // and is therefore cleared before they go out of scope.
        chart_->BookmarkAdd1.Click();
        vcl::SetModalHook(nullptr);
        return captions;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
        GlobalOptions.Catalog1.FormatID = 0;
        GlobalOptions.Catalog2.FormatID = 0;
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        // The chart goes first, while the UI services, planet series and options it works with are
        // still in place.
        delete chart_;
        chart_ = nullptr;
        vcl::SetUiServices(nullptr);
        ResetPlanetSeries();
        ResetGlobalOptions();
    }

    void okNeedsANameAndABox()
    {
        std::unique_ptr<TFormAtlasBookmark> dialog(vcl::CreateForm<TFormAtlasBookmark>(nullptr));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add bookmark"));
        QVERIFY(dialog->KeyPreview);
        QVERIFY(dialog->CBCoords.Checked());
        QVERIFY(dialog->CBField.Checked());
        QVERIFY(!dialog->CBTime.Checked());
        QVERIFY(!dialog->ButOk.isEnabled());
        // OK needs a name and at least one ticked box. The steps below take away and give back one
        // condition at a time: no boxes, time alone, then an empty name.
        dialog->EdName.SetText("M42");
        QVERIFY(dialog->ButOk.isEnabled());
        dialog->CBCoords.SetChecked(false);
        dialog->CBField.SetChecked(false);
        QVERIFY(!dialog->ButOk.isEnabled());
        dialog->CBTime.SetChecked(true);
        QVERIFY(dialog->ButOk.isEnabled());
        dialog->EdName.SetText("");
        QVERIFY(!dialog->ButOk.isEnabled());
        // Blanks are a name.
        dialog->EdName.SetText("   ");
        QVERIFY(dialog->ButOk.isEnabled());
        // FormAtlasBookmark() follows the living dialog and must be null again once it is
        // destroyed, or callers would hold a dangling pointer.
        QCOMPARE(FormAtlasBookmark(), dialog.get());
        dialog.reset();
        QCOMPARE(FormAtlasBookmark(), nullptr);
    }

    void theMenuShowsTheStoredNames()
    {
        // A slot holds the name, two bars, then right ascension, declination, field and date. The
        // menu goes by the name alone: slot 2 has numbers but no name and counts as empty, while
        // slot 3 is offered although its numbers can't be read.
        SetBookmark(1, "M42||83.82 -5.39 2.5 -1");
        SetBookmark(2, "||1 2 3 4");
        SetBookmark(3, "Broken||no numbers");
        MakeChart();
        const vcl::TMenuItem& menu = chart_->Bookmarks1;
        QCOMPARE(menu.Parent(), &chart_->PMenuChart.Items());
        QCOMPARE(menu.Caption(), QStringLiteral("Bookmarks"));
        // The add command, a separator and six slots: 1 + 1 + 6 = 8. Slot items therefore start at
        // index 2, while their Tag holds the slot number from 1.
        QCOMPARE(menu.Count(), 8);
        QCOMPARE(menu.Items(0), &chart_->BookmarkAdd1);
        QCOMPARE(chart_->BookmarkAdd1.Caption(), QStringLiteral("Add bookmark"));
        QCOMPARE(menu.Items(1)->Caption(), QStringLiteral("-"));
        const vcl::TMenuItem* items[] = {&chart_->Bookmark1, &chart_->Bookmark2, &chart_->Bookmark3,
                                         &chart_->Bookmark4, &chart_->Bookmark5, &chart_->Bookmark6};
        const char* captions[] = {"M42", " -", "Broken", " -", " -", " -"};
        for (int32_t i = 0; i < 6; ++i) {
            QCOMPARE(menu.Items(i + 2), items[i]);
            QCOMPARE(items[i]->Tag, i + 1);
            QCOMPARE(items[i]->Caption(), QString::fromLatin1(captions[i]));
            QCOMPARE(items[i]->Enabled(), captions[i][0] != ' ');
        }
    }

    void addingFromTheChart()
    {
        SetBookmark(1, "Old||1 2 3 4");
        MakeChart();
        double ra = 0.0, dec = 0.0;
        // The expected text is formatted from the centre the chart reports, not from the numbers
        // in MakeChart(), so rounding inside the chart can't make the strings differ.
        chart_->Engine.Chart->GetCentre(ra, dec);
        const std::vector<QString> captions = AddFromChart([](TFormAtlasBookmark& dialog) {
            QVERIFY(!dialog.ButOk.isEnabled());
            QTest::keyClicks(&dialog.EdName, "Orion");
            dialog.CBField.SetChecked(false);
            dialog.CBTime.SetChecked(true);
            dialog.ButOk.Click();
        });
        QCOMPARE(captions.size(), size_t(3));
        // 83.82 degrees / 15 = 5.588 h, which is 5 h 35 min and about 17 s.
        QVERIFY(captions[0].startsWith(QStringLiteral("Coordinates: 05 35 ")));
        QVERIFY(captions[1].startsWith(QStringLiteral("Field of view: ")));
        QCOMPARE(captions[2], QStringLiteral("Time(UT): 2023-02-25 00:00:00"));
        // The new bookmark takes slot 1 and pushes the old one to slot 2. The field box was
        // cleared, so the field is passed as 0.0 with its flag false.
        QCOMPARE(GetBookmark(1), FormatBookmark("Orion", ra, dec, 0.0, 2460000.5, true, false, true));
        QCOMPARE(GetBookmark(2), std::string("Old||1 2 3 4"));
        QCOMPARE(chart_->Bookmark1.Caption(), QStringLiteral("Orion"));
        QCOMPARE(chart_->Bookmark2.Caption(), QStringLiteral("Old"));
        QCOMPARE(FormAtlasBookmark(), nullptr);
    }

    void theFieldCaptionNarrowsWideFieldsOnWideCharts()
    {
        MakeChart();
        chart_->show();
        chart_->resize(1200, 400);
        // Lets the new window size reach the chart before the layout is read.
        QCoreApplication::processEvents();
        chart_->Engine.CentreOn(83.82, -5.39, 50.0);
        const TChartLayout& layout = chart_->Engine.Layout;
        const double w = chart_->Engine.Chart->TrueFieldWidth();
        const double r = static_cast<double>(layout.BoxWidth) / layout.BoxHeight;
        // Makes sure the chart really is in the case under test, a wide field on a wide box;
        // otherwise the caption checks below would prove nothing.
        QVERIFY(w > 30.0 && r > 1.5);
        const std::vector<QString> captions = AddFromChart([](TFormAtlasBookmark&) {});
        QCOMPARE(captions.size(), size_t(3));
        QCOMPARE(captions[1],
                 QStringLiteral("Field of view: ") + QString::fromStdString(chart_->Engine.FieldSizeText()));
        // Not the paint box's plain ratio.
        QVERIFY(!captions[1].startsWith(QStringLiteral("Field of view: %1").arg(w * r, 0, 'f', 1)));
    }

    void aDateInTheAltAzimuthModeKeepsTheBookmarkedCentre()
    {
        MakeChart();
        chart_->Engine.SetAltAzMode(true);
        // This bookmark changes both the centre and the date. In altitude-azimuth mode a fixed
        // direction meets other coordinates as time passes, so a centre set before the date could
        // drift away from 150.5, 20.25.
        SetBookmark(1, "Zenith||150.5 20.25 5 2460100.25");
        chart_->UpdateBookmarkMenu();
        chart_->Bookmark1.Click();
        double ra = 0.0, dec = 0.0;
        chart_->Engine.Chart->GetCentre(ra, dec);
        QVERIFY2(std::fabs(ra - 150.5) < 1e-6 && std::fabs(dec - 20.25) < 1e-6,
                 qPrintable(QStringLiteral("%1 %2").arg(ra, 0, 'f', 9).arg(dec, 0, 'f', 9)));
        QCOMPARE(chart_->Engine.Chart->GetDate(), 2460100.25);
        QCOMPARE(GlobalOptions.Atlas.LastJD, 2460100.25);
        chart_->Engine.SetAltAzMode(false);
    }

    void escapeCancels()
    {
        SetBookmark(1, "Old||1 2 3 4");
        MakeChart();
        AddFromChart([](TFormAtlasBookmark& dialog) {
            QTest::keyClicks(&dialog.EdName, "New");
            // OK was available, so it is Escape, typed in the name field, and not a missing name
            // that keeps the bookmark from being stored.
            QVERIFY(dialog.ButOk.isEnabled());
            QTest::keyClick(&dialog.EdName, Qt::Key_Escape);
            QCOMPARE(dialog.ModalResult(), vcl::mrCancel);
        });
        QCOMPARE(BookmarkSlots(), (std::vector<std::string>{"Old||1 2 3 4", "", "", "", "", ""}));
        QCOMPARE(chart_->Bookmark1.Caption(), QStringLiteral("Old"));
    }

    void choosingRestoresAndMovesToTheFront()
    {
        MakeChart();
        const char* names[] = {"A", "B", "C", "", "E", "F"};
        for (int32_t n = 1; n <= 6; ++n)
            SetBookmark(n, std::string(names[n - 1]) + "||1 2 3 4");
        // Fills the slot left without a name above. Its date of -1 means that no date was kept, so
        // choosing it must leave the chart at 2460000.5.
        SetBookmark(4, "M31||10.6847 41.2687 3 -1");
        chart_->UpdateBookmarkMenu();
        chart_->Bookmark4.Click();
        double ra = 0.0, dec = 0.0;
        chart_->Engine.Chart->GetCentre(ra, dec);
        QVERIFY(std::fabs(ra - 10.6847) < 1e-3);
        QVERIFY(std::fabs(dec - 41.2687) < 1e-3);
        QCOMPARE(chart_->Engine.Chart->Field, 3.0);
        QCOMPARE(chart_->Engine.Chart->GetDate(), 2460000.5);
        // M31 moves from slot 4 to slot 1 and the former slots 1 to 3 each move down by one. Slots
        // 5 and 6, behind the gap, stay where they are.
        QCOMPARE(BookmarkSlots(),
                 (std::vector<std::string>{"M31||10.6847 41.2687 3 -1", "A||1 2 3 4", "B||1 2 3 4",
                                           "C||1 2 3 4", "E||1 2 3 4", "F||1 2 3 4"}));
        QCOMPARE(chart_->Bookmark1.Caption(), QStringLiteral("M31"));
        QCOMPARE(chart_->Bookmark4.Caption(), QStringLiteral("C"));

        // A date: the chart goes to it and keeps it in the options.
        SetBookmark(2, "Later||-1 0 -1 2460100.25");
        // The menu was not updated after slot 2 changed, so the item still has its old caption.
        // The click must go by the stored text and bring "Later" to the front.
        chart_->Bookmark2.Click();
        QCOMPARE(chart_->Engine.Chart->GetDate(), 2460100.25);
        QCOMPARE(GlobalOptions.Atlas.LastJD, 2460100.25);
        QCOMPARE(chart_->Bookmark1.Caption(), QStringLiteral("Later"));
        QVERIFY(ui_->Boxes.empty());
    }

    void ctrlDeletesAfterAsking()
    {
        SetBookmark(1, "A||1 2 3 4");
        SetBookmark(2, "M42||83.82 -5.39 2.5 -1");
        MakeChart();
        const double field = chart_->Engine.Chart->Field;
        ui_->KeysDown.insert(vcl::VK_CONTROL);
        // Queued before the click, because the question is asked and answered while Click() is
        // still running.
        ui_->Answers.push_back(vcl::IDOK);
        chart_->Bookmark2.Click();
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Bookmarks"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("Delete \"M42\"?"));
        // The deleted slot becomes empty and its menu item is disabled at once, without a separate
        // call to UpdateBookmarkMenu().
        QCOMPARE(BookmarkSlots(), (std::vector<std::string>{"A||1 2 3 4", "", "", "", "", ""}));
        QCOMPARE(chart_->Bookmark2.Caption(), QStringLiteral(" -"));
        QVERIFY(!chart_->Bookmark2.Enabled());
        QCOMPARE(chart_->Engine.Chart->Field, field);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestAtlasBookmark)
#include "tst_fAtlasBookmark.moc"
