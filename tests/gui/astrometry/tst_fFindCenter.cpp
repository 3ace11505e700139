/*
 * Exercises the dialog that collects plate solving parameters, and the small field-of-view
 * calculator it opens. Values exist in two places, the form's fields and GlobalOptions.PlateSolve,
 * and much of the checking is about when one is copied to the other: OK passes on just a part, the
 * save button passes on the parameters, and opening a file changes the fields alone. Modal windows
 * are answered through a hook set before they open, and file dialogs through queued answers. A
 * fake telescope window counts the calibrations the form triggers.
 */
#include "gui/support/GuiTestMain.h"

#include "core/support/FakeTelescopeWindow.h"

#include "astrometry/fFindCenter.h"
#include "astrometry/fFovCalc.h"
#include "base/Colors.h"
#include "base/ParallelFor.h"
#include "base/options/TOVOptions.h"
#include "platform/TextFileUTF8.h"
#include "vcl/ControlColors.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ov;

namespace {

TFormFindCenter* FindCenterDialog()
{
    // Ensure relies on InstallFormFindCenter having run in init. The factory owns the form and
    // cleanup releases it, so tests do not delete the pointer.
    return dynamic_cast<TFormFindCenter*>(vcl::TFormFactory<IFormFindCenter>::Ensure());
}

class TestFormFindCenter : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;

private slots:
    void init()
    {
        ResetGlobalOptions();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        InstallFormFindCenter();
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        vcl::TFormFactory<IFormFindCenter>::Release();
        vcl::TFormFactory<IFormFindCenter>::Install(nullptr);
        vcl::SetUiServices(nullptr);
        // The calculator keeps its last inputs in static storage that outlives the form. Without
        // this reset the estimate test would leave 1000 behind, and the starting values it expects
        // would depend on the order of the tests.
        TFormFovCalc::RememberedFocal() = TFormFovCalc::kStartFocal;
        TFormFovCalc::RememberedWidth() = TFormFovCalc::kStartWidth;
    }

    void firstShowLoadsClampedOptionsAndOkKeepsOnlyCoresAndName()
    {
        // More cores than the machine has: the field must come up limited to ProcessorCount(),
        // which is also its maximum.
        GlobalOptions.PlateSolve.CPUCores = 999;
        GlobalOptions.PlateSolve.FieldX = 42.5;
        GlobalOptions.PlateSolve.SearchName = "VEGA";
        // The fake window has to exist before the dialog is confirmed, because OK reports one
        // calibration to it.
        test::TFakeTelescopeWindow telescope;
        TFormFindCenter* form = FindCenterDialog();
        QVERIFY(form != nullptr);
        vcl::SetModalHook([&](vcl::TForm&) {
            QCOMPARE(form->EdCores.GetIntValue(), ProcessorCount());
            QCOMPARE(form->EdCores.MaxValue, static_cast<double>(ProcessorCount()));
            QCOMPARE(form->EdFieldX.GetValue(), 42.5);
            QCOMPARE(form->CBObject.currentText(), QStringLiteral("VEGA"));
            QVERIFY(form->LabCoords.Text().endsWith(QStringLiteral("   Star")));
            QVERIFY(!form->ButSaveParams.isEnabled());
            QVERIFY(!form->ButCurrent.isVisible());
            form->EdFieldX.SetValue(20.0);
            // The save button is disabled while the fields match the options and wakes up as soon
            // as one differs.
            QVERIFY(form->ButSaveParams.isEnabled());
            form->EdCores.SetValue(1);
            // Clear the old name first, since the keys would otherwise be added to VEGA.
            form->CBObject.setEditText(QString());
            QTest::keyClicks(form->CBObject.lineEdit(), QStringLiteral("12 34 56 +12 34 56"));
            form->ButOk.Click();
        });
        QCOMPARE(form->ShowModal(), vcl::mrOk);
        QCOMPARE(GlobalOptions.PlateSolve.CPUCores, 1);
        QCOMPARE(GlobalOptions.PlateSolve.SearchName, std::string("12 34 56 +12 34 56"));
        // OK stored the cores and the search name, but the field width stays 42.5 in the options
        // although the form went on with 20.0. Keeping it would have taken the save button.
        QCOMPARE(GlobalOptions.PlateSolve.FieldX, 42.5);
        QCOMPARE(telescope.Calibrations, 1);
        QVERIFY(form->CBObject.findText(QStringLiteral("12 34 56 +12 34 56")) >= 0);
        // Typed coordinates are read as hours and degrees: 12 h 34 min 56 s = 12.58222 h, times 15
        // gives 188.7333 degrees.
        QVERIFY(std::abs(form->CentreRA - (12 + 34 / 60.0 + 56 / 3600.0) * 15.0) < 1e-9);
        QCOMPARE(form->Values().FieldX, 20.0);
    }

    void typedLettersBecomeCapitalsAndOneCharacterIsGrey()
    {
        TFormFindCenter* form = FindCenterDialog();
        // Starting from a centre far away from Vega proves that the typed name moved it.
        form->SetCentre(10.0, 20.0);
        QCOMPARE(form->CentreRA, 10.0);
        QCOMPARE(form->CentreDec, 20.0);
        form->CBObject.setEditText(QString());
        QTest::keyClicks(form->CBObject.lineEdit(), QStringLiteral("vega"));
        QCOMPARE(form->CBObject.currentText(), QStringLiteral("VEGA"));
        QVERIFY(std::abs(form->CentreRA - 279.23) < 0.01);
        QCOMPARE(vcl::ControlFontColor(form->LabCoords), vcl::clWindowText);
        form->CBObject.setEditText(QString());
        QTest::keyClicks(form->CBObject.lineEdit(), QStringLiteral("v"));
        QCOMPARE(form->CBObject.currentText(), QStringLiteral("V"));
        QCOMPARE(vcl::ControlFontColor(form->LabCoords), vcl::clGrayText);
        // A single letter is too short to look up. The label turns grey, but the centre stays on
        // the last object found instead of jumping or being cleared.
        QVERIFY(std::abs(form->CentreRA - 279.23) < 0.01);
    }

    void parametersTextAndTints()
    {
        TFormFindCenter* form = FindCenterDialog();
        form->SetCentre(0.0, -5.5);
        form->EdFieldX.SetValue(13.46);
        form->EdErrorPerc.SetValue(2.0);
        form->CBFlippedMode.SetItemIndex(2);
        // The field is rounded to one decimal, 13.46 to 13.5, and a declination of -5.5 is written
        // as -05 30. Of the two flip modes tried here, index 1 adds the word Flipped and index 2
        // adds nothing.
        QCOMPARE(form->ParametersText(), std::string("13.5 +- 2%  180°  3x3  00 00.0 -05 30"));
        form->CBFlippedMode.SetItemIndex(1);
        QCOMPARE(form->ParametersText(), std::string("13.5 +- 2%  180°  3x3  Flipped , 00 00.0 -05 30"));

        QCOMPARE(vcl::ControlColor(form->EdErrorPerc), vcl::clWindow);
        form->EdErrorPerc.SetValue(4.0);
        // The tint grows with the tolerance: 2 % is plain, 4 % is yellow and 30 % is red.
        QCOMPARE(vcl::ControlColor(form->EdErrorPerc), YellowTintColor());
        form->EdErrorPerc.SetValue(30.0);
        QCOMPARE(vcl::ControlColor(form->EdErrorPerc), RedTintColor());
        form->EdPixelRatio.SetValue(1.02);
        QCOMPARE(vcl::ControlColor(form->EdPixelRatio), RedTintColor());
        form->EdMinStars.SetValue(4);
        QCOMPARE(vcl::ControlColor(form->EdMinStars), RedTintColor());
        form->EdErrorPerc.SetValue(2.0);
        // The tint of the star count depends on the tolerance too: 4 stars are red at 30 % and
        // plain again at 2 %. A change of one field must therefore refresh the colour of the
        // other.
        QCOMPARE(vcl::ControlColor(form->EdMinStars), vcl::clWindow);
        QVERIFY(!form->CBMeridian.isEnabled());
        form->EdMaxRot.SetValue(90);
        // The box is disabled at the 180° shown in the text above and becomes available once the
        // rotation is limited to 90.
        QVERIFY(form->CBMeridian.isEnabled());
    }

    void lastFieldButton()
    {
        TFormFindCenter* form = FindCenterDialog();
        form->SetCentre(0.0, 0.0);
        form->LastField = 13.456;
        form->UpdateLastFieldButton();
        // The button shows two decimals for 13.456 but one for 25.44, so the precision depends on
        // the size of the field.
        QCOMPARE(form->ButSetLast.Text(), QStringLiteral("13.46 +- 2%"));
        QVERIFY(form->ButSetLast.isEnabled());
        form->ButSetLast.Click();
        QCOMPARE(form->EdFieldX.GetValue(), 13.46);
        QCOMPARE(form->EdErrorPerc.GetValue(), 2.0);
        QVERIFY(!form->ButSetLast.isEnabled());
        form->UpdateLastFieldButton();
        // The field now holds the rounded 13.46 while LastField is still 13.456. The button stays
        // disabled, so the comparison must use the rounded value; comparing the raw numbers would
        // enable it again.
        QVERIFY(!form->ButSetLast.isEnabled());
        form->LastField = 25.44;
        form->UpdateLastFieldButton();
        QCOMPARE(form->ButSetLast.Text(), QStringLiteral("25.4 +- 2%"));
        QVERIFY(form->ButSetLast.isEnabled());
    }

    void saveParametersAndParameterFiles()
    {
        test::TFakeTelescopeWindow telescope;
        const QTemporaryDir folder;
        TFormFindCenter* form = FindCenterDialog();
        form->SetCentre(0.0, 0.0);
        form->EdFieldX.SetValue(33.3);
        form->EdMaxRot.SetValue(45);
        // In contrast to OK this copies the parameters into the options. Both sides then agree, so
        // the button goes back to disabled, and one calibration is reported.
        form->ButSaveParams.Click();
        QCOMPARE(GlobalOptions.PlateSolve.FieldX, 33.3);
        QCOMPARE(GlobalOptions.PlateSolve.ErrorRot, 45);
        QVERIFY(!form->ButSaveParams.isEnabled());
        QCOMPARE(telescope.Calibrations, 1);

        const std::string saved = folder.path().toStdString() + "/wide.txt";
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{saved}});
        form->ButSaveFile.Click();
        QCOMPARE(ui_->FileDialogs.back().Params.InitialDir, GlobalOptions.PlateSolveDir());
        const auto lines = platform::LoadStringListUTF8(saved);
        QVERIFY(lines.has_value());
        // The file is plain text with one key=value entry per line, which the next step relies on
        // when it writes a file by hand.
        QVERIFY(std::find(lines->begin(), lines->end(), "FieldX=33.3") != lines->end());

        const std::string greedy = folder.path().toStdString() + "/greedy.txt";
        QVERIFY(platform::SaveStringListUTF8(greedy, {"[PlateSolveOptions]", "CPUCores=999", "FieldX=12.5"}));
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{greedy}});
        form->ButOpenFile.Click();
        // Values from a file go through the same limit as the options, so 999 cores become
        // ProcessorCount().
        QCOMPARE(form->EdCores.GetIntValue(), ProcessorCount());
        QCOMPARE(form->EdFieldX.GetValue(), 12.5);
        // Opening a file fills the form alone; the options keep the 33.3 saved earlier.
        QCOMPARE(GlobalOptions.PlateSolve.FieldX, 33.3);

        // A folder given in place of a file cannot be read. The user gets an error box and the
        // fields keep the values of the last good file.
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{folder.path().toStdString()}});
        form->ButOpenFile.Click();
        QCOMPARE(ui_->Boxes.back().Caption, std::string("ERROR"));
        QCOMPARE(form->EdFieldX.GetValue(), 12.5);
    }

    void estimateTakesTheCalculatorsField()
    {
        TFormFindCenter* form = FindCenterDialog();
        form->SetCentre(0.0, 0.0);
        vcl::SetModalHook([&](vcl::TForm& shown) {
            auto* calculator = dynamic_cast<TFormFovCalc*>(&shown);
            QVERIFY(calculator != nullptr);
            QCOMPARE(calculator->EdFocal.GetValue(), 2000.0);
            QCOMPARE(calculator->EdWidth.GetValue(), 7.85);
            // The field is the width over the focal length as an angle: 7.85 / 2000 = 0.003925
            // rad, about 13.5 arc minutes. Halving the focal length to 1000 doubles it to 27.0.
            QCOMPARE(calculator->LabFov.Text(), QStringLiteral("13.5"));
            calculator->EdFocal.SetValue(1000.0);
            QCOMPARE(calculator->LabFov.Text(), QStringLiteral("27.0"));
            calculator->ButOk.Click();
        });
        form->ButEstimate.Click();
        QCOMPARE(form->EdFieldX.GetValue(), 27.0);
        // A calculated field is a rough guess, so accepting it also widens the tolerance to 20 %.
        QCOMPARE(form->EdErrorPerc.GetValue(), 20.0);
        QCOMPARE(TFormFovCalc::RememberedFocal(), 1000.0);

        // The second hook cancels the calculator; the tolerance set to 2 must then stay, showing
        // that a cancelled estimate writes nothing back.
        vcl::SetModalHook([&](vcl::TForm& shown) { shown.SetModalResult(vcl::mrCancel); });
        form->EdErrorPerc.SetValue(2.0);
        form->ButEstimate.Click();
        QCOMPARE(form->EdErrorPerc.GetValue(), 2.0);
    }

    void ctrlClickOnOptionsRevealsManualStars()
    {
        TFormFindCenter* form = FindCenterDialog();
        // A Qt widget counts as visible only when its parents are shown too, so without this the
        // last visibility check could not succeed.
        form->show();
        QVERIFY(!form->CBManualStars.isVisible());
        QTest::mouseClick(&form->GBOptions, Qt::LeftButton, Qt::NoModifier, QPoint(300, 130));
        QVERIFY(!form->CBManualStars.isVisible());
        // Same button and same point as the click before, so the Ctrl key alone makes the
        // difference.
        QTest::mouseClick(&form->GBOptions, Qt::LeftButton, Qt::ControlModifier, QPoint(300, 130));
        QVERIFY(form->CBManualStars.isVisible());
        form->CBManualStars.SetChecked(true);
        QVERIFY(form->Values().ManualStars);
        form->hide();
    }
};

} // namespace

// As the test class is defined in this .cpp file, its moc output has to be included after it.
ORVETICA_GUI_TEST_MAIN(TestFormFindCenter)
#include "tst_fFindCenter.moc"
