/*
 * Drives the rectangle dialog without a person at it. Each test opens an image through the
 * fixture, hands it to the form with a starting rectangle, then reads back the form's values and,
 * in some tests, the highlight on the image's window. Qt Test runs init and cleanup around every
 * test, so each begins with a new form.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ToolWindowTestSupport.h"

#include "base/options/TOVOptions.h"
#include "tools/fRect.h"

#include <QtTest>

#include <memory>

using namespace ov;

class TestRectDialog : public QObject
{
    Q_OBJECT

    test::TToolWindowFixture fixture_;
    std::unique_ptr<TFormRect> form_;

private slots:
    void init()
    {
        fixture_.Init();
        form_.reset(vcl::CreateForm<TFormRect>(nullptr));
    }
    void cleanup()
    {
        // The form is destroyed from within the fixture's cleanup. The modal hook is global, so it
        // has to be cleared here or it would answer the next test's dialogs.
        fixture_.Cleanup([this] { form_.reset(); });
        vcl::SetModalHook(nullptr);
    }

    void sizeEditsMoveTheCornersKeepingTheirDirection()
    {
        TAstroDocument* doc = fixture_.Open(300, 200, [](int32_t, int32_t) { return 0.0f; });
        form_->SetDocument(doc, {90, 20, 110, 60});
        form_->show();
        // Widths count both end columns: 11 columns centred on 100 run from 95 to 105.
        form_->EdX.SetValue(100);
        form_->EdW.SetValue(11);
        QCOMPARE(form_->Values().Left, 95);
        QCOMPARE(form_->Values().Right, 105);
        QCOMPARE(test::ChildOf(doc)->HighlightRect.X1, 95);

        // The same edits on a rectangle whose Left exceeds its Right give 105 and 95, so the
        // corners are not sorted.
        form_->SetDocument(doc, {110, 20, 90, 60});
        form_->EdX.SetValue(100);
        form_->EdW.SetValue(11);
        QCOMPARE(form_->Values().Left, 105);
        QCOMPARE(form_->Values().Right, 95);
    }

    void startBeyondTheImageIsAQuarterIn()
    {
        TAstroDocument* doc = fixture_.Open(101, 41, [](int32_t, int32_t) { return 0.0f; });
        // 500 lies past the last column, 100, and that replaces the whole rectangle, valid corners
        // included: 100 / 4 = 25 to 75 across, 40 / 4 = 10 to 30 down.
        form_->SetDocument(doc, {10, 10, 500, 20});
        const TRect c = form_->Values();
        QCOMPARE(c.Left, 25);
        QCOMPARE(c.Top, 10);
        QCOMPARE(c.Right, 75);
        QCOMPARE(c.Bottom, 30);
    }

    void rectangleModeWorksOnTheCommandsDocument()
    {
        TAstroDocument* doc = fixture_.Open(101, 41, [](int32_t, int32_t) { return 0.0f; });
        IFormRect& seam = *form_;
        seam.SetupRectangleMode(doc, {10, 10, 500, 20});
        QVERIFY(form_->RectDoc == doc);
        // The limits are the last valid indices, one less than the image's size.
        QVERIFY(form_->EdX2.MaxValue == 100);
        QVERIFY(form_->EdY2.MaxValue == 40);
        QCOMPARE(form_->Values().Left, 25);
        QCOMPARE(form_->Values().Right, 75);
    }

    void recentLineNeedsFourNumbers()
    {
        GlobalOptions.RecentRects[0] = {1, 2, 3, 4};
        TAstroDocument* doc = fixture_.Open(100, 100, [](int32_t, int32_t) { return 0.0f; });
        form_->SetDocument(doc, {10, 10, 50, 50});
        QCOMPARE(form_->CBRecent.count(), 1);
        QCOMPARE(form_->CBRecent.itemText(0), QStringLiteral(" 1 , 2     3 , 4"));
        form_->show();
        // With three numbers the line is ignored and Left stays 10; the fourth number below makes
        // it take effect.
        form_->CBRecent.setItemText(0, QStringLiteral(" 7 , 8     9"));
        form_->CBRecentChange();
        QCOMPARE(form_->Values().Left, 10);
        form_->CBRecent.setItemText(0, QStringLiteral(" 7 , 8     9 , 12"));
        form_->CBRecentChange();
        QCOMPARE(form_->Values().Left, 7);
        QCOMPARE(form_->Values().Bottom, 12);
    }

    void cancelClearsTheHighlight()
    {
        TAstroDocument* doc = fixture_.Open(100, 100, [](int32_t, int32_t) { return 0.0f; });
        form_->SetDocument(doc, {10, 10, 50, 50});
        QCOMPARE(test::ChildOf(doc)->HighlightRect.X1, 10);
        vcl::SetModalHook([](vcl::TForm& f) { f.SetModalResult(vcl::mrCancel); });
        QCOMPARE(form_->ShowModal(), vcl::mrCancel);
        QCOMPARE(test::ChildOf(doc)->HighlightRect.X1, -1);
        QVERIFY(form_->RectDoc == nullptr);
    }
};

ORVETICA_GUI_TEST_MAIN(TestRectDialog)
#include "tst_fRect.moc"
