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

#include <QtTest>

#include <memory>

using namespace ov;

namespace {

class TestChartOptions : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    TFormChart* chart_ = nullptr;
    TFormOptionsChart* options_ = nullptr;
    int32_t shown_ = 0;

    // Presses the atlas's options button; Act answers the dialog.
    void PressOptions(const std::function<void(TFormOptionsChart&)>& act)
    {
        test::AnswerModals([&](vcl::TForm& form) {
            ++shown_;
            auto* dialog = dynamic_cast<TFormOptionsChart*>(&form);
            QVERIFY(dialog != nullptr);
            act(*dialog);
        });
        chart_->ButPref.OnClick(&chart_->ButPref);
        vcl::SetModalHook(nullptr);
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
        GlobalOptions.Catalog1.FormatID = 0;
        GlobalOptions.Catalog2.FormatID = 0;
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
            form.CBCat1Change(&form.CBCat1);
            form.ButOk.Click();
        });
        QCOMPARE(shown_, 1);
        QCOMPARE(options_->ModalResult(), vcl::mrOk);
        QCOMPARE(GlobalOptions.Catalog1.FormatID, int32_t(kCat1Ucac4));
        const TSkyProvider* after = chart_->Engine.Providers[TAtlasEngine::kSlotCatalog1].get();
        QVERIFY(after != nullptr);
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
        QCOMPARE(chart_->Engine.Providers[TAtlasEngine::kSlotDeepSky].get(), before);
    }

    void previewNeedsAShownAtlas()
    {
        PressOptions([](TFormOptionsChart& form) { QVERIFY(!form.ButPreview.isEnabled()); });
        chart_->Show();
        PressOptions([](TFormOptionsChart& form) {
            QVERIFY(form.ButPreview.isEnabled());
            form.CBStarsBayer.SetChecked(true);
            form.ButPreviewClick();
            QVERIFY(form.State.PreviewShown);
            form.ButCa.Click();
        });
        QVERIFY(!GlobalOptions.Atlas.ShowBayerLabel);
        QCOMPARE(shown_, 2);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestChartOptions)
#include "tst_fChartOptions.moc"
