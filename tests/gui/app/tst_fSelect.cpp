/*
 * Drives the image selection form with simulated mouse clicks while it is shown modally, and
 * checks which documents it lists, which one it returns and how it colours their sizes. init puts
 * the services, the clock and the frame in place before it creates the form, and cleanup undoes
 * this in reverse order. Each test opens its documents in the frame first, then makes its checks
 * in a callback that runs while the form is open. Double clicks are timed by the manual clock, so
 * a test sets the gap between clicks itself.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "app/commands/TOVMaster.h"
#include "app/dialogs/fSelect.h"
#include "base/options/TOVOptions.h"
#include "core/app/FakeFrame.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <memory>

using namespace ov;
using namespace ov::vcl;
using ov::test::RunModal;

namespace {

// A check that failed inside the modal hook leaves the form open: close it
// so that the test ends.
struct TCloser
{
    TForm& Form;
    // A failed QCOMPARE or QVERIFY returns from the callback at once, and this destructor runs on
    // that way out too. A result already set is left as it is.
    ~TCloser()
    {
        if (Form.isVisible() && Form.ModalResult() == mrNone) Form.SetModalResult(mrCancel);
    }
};

class TestFormSelect : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;
    std::unique_ptr<test::TFakeWindowFactory> windows_;
    std::unique_ptr<test::TFakeMDIFrame> frame_;
    std::unique_ptr<TFormSelect> form_;
    // init does not set it back, so tests can rely on time differences only.
    platform::TManualClock clock_{10000};

    // A document of that size in a window of the frame (activated last).
    TAstroDocument* Open(int32_t w, int32_t h, const std::string& name)
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(w, h, false, true);
        document->FilePath = "/data/" + name;
        // Without a view the document is destroyed on return, as the unique_ptr still owns it;
        // release comes only after the view is in the frame.
        if (!document->CreateView(0, false)) return nullptr;
        frame_->Add(document->View);
        return document.release();
    }

    // The grid's point at the middle of data row Row (0 the header), column 1.
    QPoint RowPoint(int32_t row)
    {
        // Data rows count from 1 here, list entries from 0: row 2 is Selector.List[1].
        return {form_->dg.ColumnWidth(0) + 10, 1 + row * form_->dg.RowHeight() + form_->dg.RowHeight() / 2};
    }

    void Press(int32_t row) { QTest::mouseClick(&form_->dg, Qt::LeftButton, {}, RowPoint(row)); }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        platform::SetClock(&clock_);
        windows_ = std::make_unique<test::TFakeWindowFactory>();
        frame_ = std::make_unique<test::TFakeMDIFrame>();
        InitializeCommands();
        form_.reset(CreateForm<TFormSelect>(nullptr));
    }
    void cleanup()
    {
        form_.reset();
        FinalizeCommands();
        frame_.reset();
        windows_.reset();
        platform::SetClock(nullptr);
        SetUiServices(nullptr);
    }

    void listsAgainstTheWalkAndDoubleClickChooses()
    {
        TAstroDocument* one = Open(10, 10, "one.fit");
        TAstroDocument* two = Open(10, 10, "two.fit");
        TAstroDocument* three = Open(20, 10, "three.fit");
        const TModalResult result = RunModal(*form_, [&] {
            QCOMPARE(form_->windowTitle(), QString("Select an image"));
            QCOMPARE(static_cast<int>(form_->Selector.List.size()), 3);
            const TCloser closer(*form_);
            QCOMPARE(form_->Selector.List[0], three);
            QCOMPARE(form_->Selector.List[1], two);
            QCOMPARE(form_->Selector.List[2], one);
            // Two clicks 600 ms apart only select; 500 ms apart choose.
            Press(2);
            clock_.AdvanceMs(600);
            Press(2);
            QVERIFY(form_->isVisible());
            // The gap counts from the last click, not the first: the clicks fall at T, T+600 and
            // T+1100, and a gap of exactly 500 ms still chooses.
            clock_.AdvanceMs(500);
            Press(2);
        });
        QCOMPARE(result, mrOk);
        QCOMPARE(form_->Chosen(), two);
    }

    void sizesOfAnotherSizeShowInTheWarningColourAndCancelShowsTheReference()
    {
        Open(2000, 1000, "wide.fit");
        Open(1000, 1000, "same.fit");
        TAstroDocument* reference = Open(1000, 1000, "ref.fit");
        TModalResult result = mrNone;
        // Execute runs the form modally itself, so the checks go in through the hook. It captures
        // locals by reference and must be removed before the test returns.
        SetModalHook([&](TForm& shown) {
            if (&shown != form_.get()) return;
            form_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form_.get()));
            const TCloser closer(*form_);
            QCOMPARE(form_->windowTitle(), QString("Pick"));
            // The reference is listed last, marked.
            QCOMPARE(form_->Selector.List[2], reference);
            form_->dg.Repaint();
            const QImage& buffer = form_->dg.Buffer();
            const int32_t sizeLeft = form_->dg.ColumnWidth(0) + form_->dg.ColumnWidth(1) + 1;
            // One matching pixel in the size cell is enough; the mask drops the alpha byte that
            // QImage::pixel returns.
            const auto hasColour = [&](int32_t row, QRgb colour) {
                for (int32_t y = 1 + row * form_->dg.RowHeight(); y < 1 + (row + 1) * form_->dg.RowHeight();
                     ++y)
                    for (int32_t x = sizeLeft; x < sizeLeft + form_->dg.ColumnWidth(2); ++x)
                        if ((buffer.pixel(x, y) & 0xFFFFFF) == colour) return true;
                return false;
            };
            // 0x4060D0 is $00BBGGRR: red D0, green 60, blue 40.
            const QRgb warning = 0xD06040;
            QVERIFY(hasColour(2, warning));  // wide.fit, listed second
            QVERIFY(!hasColour(1, warning)); // same.fit
            form_->ButCa.Click();
        });
        result = form_->Execute(reference, "Pick", true);
        SetModalHook(nullptr);
        QCOMPARE(result, mrCancel);
        QVERIFY(test::CallLog().size() > 0);
        bool shownAgain = false;
        for (const std::string& call : test::CallLog())
            if (call == "Child3.Show") shownAgain = true;
        QVERIFY(shownAgain);
    }

    void headerClicksSortBySize()
    {
        // Width decides and height breaks the tie: 1000x800, 1000x1200, 1200x100. Ordering by area
        // or by height would put c.fit first, and ordering the sizes as text b.fit.
        Open(1200, 100, "c.fit");
        Open(1000, 1200, "b.fit");
        Open(1000, 800, "a.fit");
        RunModal(*form_, [&] {
            const TCloser closer(*form_);
            const int32_t sizeX = form_->dg.ColumnWidth(0) + form_->dg.ColumnWidth(1) + 10;
            QTest::mouseClick(&form_->dg, Qt::LeftButton, {}, QPoint(sizeX, 3));
            QCOMPARE(form_->Selector.List[0]->GetFileName(), std::string("a.fit"));
            QTest::mouseClick(&form_->dg, Qt::LeftButton, {}, QPoint(sizeX, 3));
            QCOMPARE(form_->Selector.List[0]->GetFileName(), std::string("c.fit"));
            form_->ButOk.Click();
        });
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormSelect)
#include "tst_fSelect.moc"
