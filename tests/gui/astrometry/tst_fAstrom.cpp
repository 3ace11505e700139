/*
 * Drives the astrometry dialog through its widgets against documents whose answer is known
 * beforehand. A truth solution supplies the sky position of synthetic stars, the dialog fits those
 * stars, and the tests compare its labels, the document and the global options with what that
 * truth implies. ShowAstrometryDialog blocks while the dialog is open, so a test hands its clicks
 * and checks to AnswerModals first and looks at the lasting effects after the call returns. The
 * window comes from a form factory, which init fills and cleanup empties around each test.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "astrometry/AstrometryFile.h"
#include "astrometry/fAstrom.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"

#include "core/base/wcs/WcsTestSolutions.h"

#include <QtTest>

#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

using namespace ov;

namespace ov::test::tst_fastrom {

constexpr int32_t kSide = 1000;

TWcsSolution Truth(bool sip)
{
    // The middle of a 1000 pixel side counted from zero is 999 / 2.0 = 499.5. Dividing by 2.0
    // rather than 2 keeps the half pixel.
    TWcsSolution w = LinearSolution(150.0, 30.0, (kSide - 1) / 2.0, (kSide - 1) / 2.0, 1.5, 10.0);
    if (sip) AddModerateSip(w, false);
    return w;
}

// A document whose first N stars on a grid are references with catalogue
// positions from Truth.
std::unique_ptr<TAstroDocument> Field(const TWcsSolution& truth, int32_t n)
{
    std::unique_ptr<TAstroDocument> doc = TAstroDocument::CreateBlank(kSide, kSide, false, true);
    for (int32_t k = 0; k < n; ++k) {
        TStarItem star;
        // Six columns 170 pixels apart; k % 7 and k % 5 shift the stars a little so that they do
        // not form an exact lattice. Star 35 lands at x = 60 + 850 + 0 = 910, y = 60 + 850 + 0 =
        // 910, but star 36 would start a row at y = 1080, outside the image, so n must not exceed
        // 36.
        star.Xc = static_cast<float>(60 + (k % 6) * 170 + k % 7);
        star.Yc = static_cast<float>(60 + (k / 6) * 170 + k % 5);
        // The sky position is computed from the coordinates after they were narrowed to float, so
        // a star agrees with the truth without a rounding error of its own.
        truth.PixelToSkyDeg(star.Xc, star.Yc, star.RA, star.Dec);
        star.HasRADec = true;
        star.AstroRef = true;
        doc->Stars.Add(star);
    }
    return doc;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TFormAstrom& Window()
{
    // Ensure needs the factory filled by InstallAstrometryWindow in init. The form stays owned by
    // the factory, so the reference holds until cleanup releases it.
    auto* form = dynamic_cast<TFormAstrom*>(vcl::TFormFactory<IFormAstrom>::Ensure());
    if (form == nullptr) qFatal("the astrometry window was not made");
    return *form;
}

} // namespace ov::test::tst_fastrom

using namespace ov::test::tst_fastrom;

class TestFormAstrom : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;

private slots:
    void init()
    {
        ResetGlobalOptions();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        InstallAstrometryWindow();
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        // Release the form while the recording services are still installed, then empty the
        // factory, and detach the services last. The next init replaces ui_ and destroys the old
        // recorder, which must not be installed any longer by then.
        vcl::TFormFactory<IFormAstrom>::Release();
        vcl::TFormFactory<IFormAstrom>::Install(nullptr);
        vcl::SetUiServices(nullptr);
    }

    void okKeepsTheSolutionAndTheLimit()
    {
        auto doc = Field(Truth(false), 6);
        TFormAstrom& form = Window();
        // The checks run inside the lambda, so a failing QCOMPARE returns from the lambda and not
        // from the test, and the click that closes the dialog is then skipped.
        test::AnswerModals([&](vcl::TForm&) {
            QCOMPARE(form.LabelRef.Text(), QStringLiteral("Reference stars :   6"));
            QCOMPARE(form.LabelTot.Text(), QStringLiteral("Total stars :   6"));
            QCOMPARE(form.LabOC.Text(), QStringLiteral("O-C max"));
            QVERIFY(form.ButOk.isEnabled());
            QVERIFY(form.CBAutoOC.isEnabled());
            // Six references are enough for a linear solution but leave the distortion box
            // disabled; the 36 stars of a later test enable it.
            QVERIFY(!form.CBSIP.isEnabled());
            QCOMPARE(form.MemoOC.LineCount(), 2);
            QCOMPARE(form.MemoPol.LineCount(), 10);
            QCOMPARE(form.MemoPol.Lines().front(), QStringLiteral("WCS"));
            form.EdOC.SetValue(2.5);
            form.ButOk.Click();
        });
        QCOMPARE(ShowAstrometryDialog(doc.get()), vcl::mrOk);
        QVERIFY(doc->Image->HasWcs);
        QVERIFY(doc->IsModified());
        QVERIFY(!doc->AstrometryBound);
        // The limit typed in the dialog outlives it: OK stores 2.5 in the global options.
        QCOMPARE(GlobalOptions.PlateSolve.OCAstro, 2.5);
    }

    void cancelGivesTheDocumentBack()
    {
        auto doc = Field(Truth(false), 12);
        // Only the pixel position moves; RA and Dec still belong to the old place. The star
        // therefore misses the fit by about 30 pixels and is left out, which gives 11 / 12.
        doc->Stars.GetItem(4)->Xc += 30.0f;
        TFormAstrom& form = Window();
        test::AnswerModals([&](vcl::TForm&) {
            QVERIFY(doc->AstrometryBound);
            // The solution is already in the document while the dialog is open, so Cancel has
            // something to take back: the solution, the bound flag and the reference mark of the
            // rejected star.
            QVERIFY(doc->Image->HasWcs);
            QCOMPARE(form.LabelRef.Text(), QStringLiteral("Reference stars :   11 / 12"));
            form.ButCancel.Click();
        });
        QCOMPARE(ShowAstrometryDialog(doc.get()), vcl::mrCancel);
        QVERIFY(!doc->Image->HasWcs);
        QVERIFY(doc->Stars.GetItem(4)->AstroRef);
        QVERIFY(!doc->AstrometryBound);
        QVERIFY(!doc->IsModified());
    }

    void theUserTurnsDistortionsOnAndTheLimitToAutomatic()
    {
        const TWcsSolution truth = Truth(true);
        auto doc = Field(truth, 36);
        TFormAstrom& form = Window();
        test::AnswerModals([&](vcl::TForm&) {
            QVERIFY(form.CBSIP.isEnabled());
            // Even with distorted stars the dialog starts with the linear solution of 10 lines;
            // ticking the box refits and the text grows to 30.
            QCOMPARE(form.MemoPol.Lines().front(), QStringLiteral("WCS"));
            QTest::mouseClick(&form.CBSIP, Qt::LeftButton);
            QVERIFY(form.CBSIP.Checked());
            QCOMPARE(form.MemoPol.Lines().front(), QStringLiteral("WCS+SIP"));
            QCOMPARE(form.MemoPol.LineCount(), 30);
            QVERIFY(form.EdOC.isEnabled());
            QTest::mouseClick(&form.CBAutoOC, Qt::LeftButton);
            QVERIFY(!form.EdOC.isEnabled());
            QTest::mouseClick(&form.CBAutoOC, Qt::LeftButton);
            QVERIFY(form.EdOC.isEnabled());
            // The converter: a typed pixel gives its sky position.
            form.EdX.setFocus();
            form.EdX.selectAll();
            QTest::keyClicks(&form.EdX, "100");
            form.ButOk.Click();
        });
        QCOMPARE(ShowAstrometryDialog(doc.get()), vcl::mrOk);
        QVERIFY(doc->Image->Wcs.HasSip);
        double ra = 0.0, dec = 0.0;
        // Y was not typed, so it still has its starting value, the integer 1000 / 2 = 500. The
        // form outlives the modal call, which is why its fields can be read here. The tolerance of
        // 3e-5 degrees is about 0.1 arc seconds.
        truth.PixelToSkyDeg(100.0, kSide / 2, ra, dec);
        QVERIFY(std::fabs(form.EdRA.GetValue() - ra) < 3e-5);
        QVERIFY(std::fabs(form.EdDE.GetValue() - dec) < 3e-5);
    }

    void fewReferencesLeaveOnlyCancel()
    {
        auto doc = Field(Truth(false), 2);
        // Two stars are too few for a fit, so the dialog shows the solution the document brought
        // along, and Cancel must leave that one in place.
        doc->Image->Wcs = Truth(false);
        doc->Image->HasWcs = true;
        TFormAstrom& form = Window();
        test::AnswerModals([&](vcl::TForm&) {
            QVERIFY(!form.ButOk.isEnabled());
            QVERIFY(form.ButCancel.hasFocus());
            QCOMPARE(form.EdX.GetValue(), double(kSide / 2));
            // The converter starts at pixel 500 while the solution is centred on 499.5, so the
            // result is near 150 degrees but not equal to it.
            QVERIFY(std::fabs(form.EdRA.GetValue() - 150.0) < 0.01);
            QCOMPARE(form.MemoPol.LineCount(), 10);
            form.ButCancel.Click();
        });
        QCOMPARE(ShowAstrometryDialog(doc.get()), vcl::mrCancel);
        QVERIFY(doc->Image->HasWcs);
    }

    void coefficientFilesOpenAndSave()
    {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        auto doc = Field(Truth(false), 2);
        TWcsSolution sip = Truth(true);
        const std::string good = folder + "good.apo";
        QVERIFY(SaveAstrometryFile(good, AstrometryFileLines(sip)));
        const std::string bad = folder + "bad.APO";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the dialog reads it.
        std::ofstream(bad) << "WCS\n \n1\n2\n";
        TFormAstrom& form = Window();
        test::AnswerModals([&](vcl::TForm&) {
            QVERIFY(!form.ButOk.isEnabled());
            // Nothing to save yet: no dialog.
            form.ButSave.Click();
            QVERIFY(ui_->FileDialogs.empty());
            // Answers are queued before the click that asks for them. Here the bad file comes
            // first in a double selection: one message appears and no coefficients are shown,
            // although the second file is valid.
            ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{bad, good}});
            form.ButOpen.Click();
            QCOMPARE(ui_->Boxes.size(), size_t{1});
            QCOMPARE(ui_->Boxes[0].Text, "Incompatible file format\r" + bad);
            QCOMPARE(form.MemoPol.LineCount(), 0);
            ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{good}});
            form.ButOpen.Click();
            QVERIFY(form.ButOk.isEnabled());
            QCOMPARE(form.MemoPol.LineCount(), 30);
            ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{folder + "copy.apo"}});
            form.ButSave.Click();
            form.ButOk.Click();
        });
        QCOMPARE(ShowAstrometryDialog(doc.get()), vcl::mrOk);
        QVERIFY(doc->Image->HasWcs && doc->Image->Wcs.HasSip);
        // Reading a file and saving it again has to reproduce it byte for byte.
        QCOMPARE(FileBytes(folder + "copy.apo"), FileBytes(good));
        QVERIFY(ui_->FileDialogs.at(0).Params.MultiSelect);
        QCOMPARE(ui_->FileDialogs.at(0).Params.Filter, std::string(kAstrometryFileFilter));
    }
};

// The Q_OBJECT class lives in a .cpp file, so the moc output must be included below it for the
// test slots to be found.
ORVETICA_GUI_TEST_MAIN(TestFormAstrom)
#include "tst_fAstrom.moc"
