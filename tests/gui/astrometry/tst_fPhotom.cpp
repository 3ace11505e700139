/*
 * Runs the photometry dialog on a document with three reference stars, one of them far off the
 * common line, and checks that Cancel takes the fit back while OK keeps it. The form is made
 * through the factory before the dialog is run, and the modal hook works on that same form: it
 * looks at the controls and presses a button.
 */
#include "gui/support/GuiTestMain.h"

#include "astrometry/fPhotom.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"

#include <QtTest>

#include <cmath>
#include <memory>

using namespace ov;

namespace ov::test::tst_fphotom {

// The stars lie on Mag = 20 - 2.5 log10(Flux), shifted by the offsets. Flux 1000 gives 12.5; flux
// 2000 gives 11.747 and, with its 1.5, 13.247, which makes it the outlier.
std::unique_ptr<TAstroDocument> ReferenceDocument()
{
    std::unique_ptr<TAstroDocument> doc = TAstroDocument::CreateBlank(8, 8, false, true);
    const double offsets[] = {0.0, 1.5, 0.05};
    for (int32_t i = 0; i < 3; ++i) {
        TStarItem star;
        star.Flux = 1000.0 * (i + 1);
        star.Mag = 20.0 - 2.5 * std::log10(star.Flux) + offsets[i];
        star.PhotoRef = true;
        star.HasMag = true;
        doc->Stars.Add(star);
    }
    return doc;
}

} // namespace ov::test::tst_fphotom

class TestFormPhotom : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;

private slots:
    void init()
    {
        ResetGlobalOptions();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        InstallPhotometryDialog();
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        vcl::TFormFactory<IFormPhotom>::Release();
        vcl::TFormFactory<IFormPhotom>::Install(nullptr);
        vcl::SetUiServices(nullptr);
    }

    void controlsMirrorTheFitAndCancelRestores()
    {
        auto doc = test::tst_fphotom::ReferenceDocument();
        GlobalOptions.Misc.LinearPhotometry = true;
        auto* form = dynamic_cast<TFormPhotom*>(vcl::TFormFactory<IFormPhotom>::Ensure());
        QVERIFY(form != nullptr);
        vcl::SetModalHook([&](vcl::TForm&) {
            // The star shifted by 1.5 is left out of the fit, so 2 of 3 remain.
            QCOMPARE(form->Label2.Text(), QStringLiteral("Reference stars :   2 / 3"));
            QVERIFY(form->ButOk.isEnabled());
            QVERIFY(form->CBLinear.Checked());
            QVERIFY(!form->EdPoly0.isReadOnly());
            // The linear option holds the slope at -2.5. A free line through the first and third
            // stars would come to about -2.395.
            QCOMPARE(form->EdPoly1.GetValue(), -2.5);
            QVERIFY(!form->MemoOC.toPlainText().isEmpty());
            form->ButCancel.Click();
        });
        // True here although the dialog is cancelled, so the result does not tell OK from Cancel.
        QVERIFY(ShowPhotometryDialog(doc.get(), false));
        QVERIFY(!doc->Image->HasPhotometry);
        // The outlier is a reference star again after Cancel.
        QVERIFY(doc->Stars.GetItem(1)->PhotoRef);
        QVERIFY(!doc->PhotometryBound);
    }

    void okKeepsTheCalibration()
    {
        auto doc = test::tst_fphotom::ReferenceDocument();
        auto* form = dynamic_cast<TFormPhotom*>(vcl::TFormFactory<IFormPhotom>::Ensure());
        // The hook stays set, so it also covers the second call below.
        vcl::SetModalHook([&](vcl::TForm&) { form->ButOk.Click(); });
        QVERIFY(ShowPhotometryDialog(doc.get(), false));
        QVERIFY(doc->Image->HasPhotometry);
        QVERIFY(doc->Image->Modified);
        // The script path through the same dialog.
        auto second = test::tst_fphotom::ReferenceDocument();
        QVERIFY(ShowPhotometryDialog(second.get(), true));
        QVERIFY(second->Image->HasPhotometry);
    }
};

ORVETICA_GUI_TEST_MAIN(TestFormPhotom)
#include "tst_fPhotom.moc"
