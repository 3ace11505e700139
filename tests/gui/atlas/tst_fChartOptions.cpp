// The atlas options dialog on the real atlas window: the options button opens
// it, a new catalogue choice makes new providers, a display change only
// redraws and Cancel after a preview redraws with the old settings.

#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "atlas/PlanetSeries.h"
#include "atlas/VizierAnswer.h"
#include "atlas/fChart.h"
#include "atlas/fOptionsChart.h"
#include "base/options/TOVOptions.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using namespace ov;

namespace {

// Works with two real forms: the atlas, whose button is pressed, and the dialog it finds through
// FormOptionsChart(). PressOptions links them, and each test judges the outcome by the global
// options and the engine's providers or bitmap.
class TestChartOptions : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    TFormChart* chart_ = nullptr;
    // Must exist before the button is pressed. It is deleted before the atlas in cleanup.
    TFormOptionsChart* options_ = nullptr;
    // Counts the windows shown since init, over several presses in one test.
    int32_t shown_ = 0;

    // Presses the atlas's options button; Act answers the dialog.
    void PressOptions(const std::function<void(TFormOptionsChart&)>& act)
    {
        // Installed before the press, because the dialog is answered while OnClick is still
        // running; act has returned by the time the press does.
        test::AnswerModals([&](vcl::TForm& form) {
            ++shown_;
            auto* dialog = dynamic_cast<TFormOptionsChart*>(&form);
            // A failed check leaves only this lambda, so act is skipped for a wrong window
            // although shown_ has already counted it.
            QVERIFY(dialog != nullptr);
            act(*dialog);
        });
        chart_->ButPref.OnClick(&chart_->ButPref);
        // Removed at once, since the hook holds references to this call's arguments.
        vcl::SetModalHook(nullptr);
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
        GlobalOptions.Catalog1.FormatID = 0;
        GlobalOptions.Catalog2.FormatID = 0;
        // A folder that does not exist, so no catalogue files of the machine can influence the
        // test.
        GlobalOptions.Catalog1.FileDir = "/nonexistent/";
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        chart_ = vcl::CreateForm<TFormChart>(nullptr);
        options_ = vcl::CreateForm<TFormOptionsChart>(nullptr);
        shown_ = 0;
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        delete options_;
        delete chart_;
        vcl::SetUiServices(nullptr);
        WebCatalogAnswer.Clear();
        ResetPlanetSeries();
        ResetGlobalOptions();
    }

    void theButtonShowsTheDialogAndANewCatalogueMakesNewProviders()
    {
        QCOMPARE(FormOptionsChart(), options_);
        const TSkyProvider* before = chart_->Engine.Providers[TAtlasEngine::kSlotCatalog1].get();
        PressOptions([](TFormOptionsChart& form) {
            form.CBCat1.SetItemIndex(kCat1Ucac4);
            // The change handler is called by hand after the index is set, as the form would run
            // it for a user's choice.
            form.CBCat1Change(&form.CBCat1);
            form.ButOk.Click();
        });
        QCOMPARE(shown_, 1);
        QCOMPARE(options_->ModalResult(), vcl::mrOk);
        QCOMPARE(GlobalOptions.Catalog1.FormatID, int32_t(kCat1Ucac4));
        const TSkyProvider* after = chart_->Engine.Providers[TAtlasEngine::kSlotCatalog1].get();
        QVERIFY(after != nullptr);
        // Only the addresses are compared; the old provider must not be used, as it may be gone.
        QVERIFY(after != before);
    }

    void aDisplayChangeKeepsTheProviders()
    {
        const TSkyProvider* before = chart_->Engine.Providers[TAtlasEngine::kSlotDeepSky].get();
        PressOptions([](TFormOptionsChart& form) {
            form.RBCoordDegrees.SetChecked(true);
            form.ButOk.Click();
        });
        QVERIFY(!GlobalOptions.Atlas.FormatHMS);
        // The same address means that the deep-sky provider was left in place and not built again.
        QCOMPARE(chart_->Engine.Providers[TAtlasEngine::kSlotDeepSky].get(), before);
    }

    void previewNeedsAShownAtlas()
    {
        // The atlas has not been shown yet, so the preview button must be disabled. This press is
        // the first of the two counted below.
        PressOptions([](TFormOptionsChart& form) { QVERIFY(!form.ButPreview.isEnabled()); });
        chart_->Show();
        // Kept through the dialog; the comparison near the end confirms that the engine still
        // draws into this same bitmap.
        vcl::TBitmap* drawn = chart_->Engine.GetBitmap();
        QVERIFY(drawn != nullptr);
        // Every byte of the drawing set to Value, or all of them Value.
        const auto fill = [drawn](uint8_t value) {
            for (int32_t row = 0; row < drawn->Height(); ++row)
                std::fill_n(drawn->ScanLine(row), drawn->BytesPerRow(), value);
        };
        // Stops at the first byte that differs, so one changed byte is enough to prove a new
        // drawing.
        const auto filled = [drawn](uint8_t value) {
            for (int32_t row = 0; row < drawn->Height(); ++row)
                if (std::any_of(drawn->ScanLine(row), drawn->ScanLine(row) + drawn->BytesPerRow(),
                                [value](uint8_t b) { return b != value; }))
                    return false;
            return true;
        };
        PressOptions([&](TFormOptionsChart& form) {
            QVERIFY(form.ButPreview.isEnabled());
            // Changes a setting that shows in the preview, and which Cancel must put back to off.
            form.CBStarsBayer.SetChecked(true);
            form.ButPreviewClick();
            QVERIFY(form.State.PreviewShown);
            // Wiped after the preview: only a new drawing brings the chart back.
            fill(0x5A);
            // Proves that the wipe reached the whole bitmap before Cancel is pressed, otherwise
            // the last check would prove nothing.
            QVERIFY(filled(0x5A));
            form.ButCa.Click();
        });
        QVERIFY(!GlobalOptions.Atlas.ShowBayerLabel);
        QCOMPARE(shown_, 2);
        QCOMPARE(chart_->Engine.GetBitmap(), drawn);
        QVERIFY(!filled(0x5A));
    }
};

} // namespace

// Builds the program's entry point around the class.
ORVETICA_GUI_TEST_MAIN(TestChartOptions)
#include "tst_fChartOptions.moc"
