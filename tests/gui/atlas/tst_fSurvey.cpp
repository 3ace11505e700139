// The survey download window: its values to and from the survey options
// (lists clamped), the centre of the current image, a centre that does not
// read, and a download handed to the download object.

#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/mainwindow/MainForm.h"
#include "atlas/TBinaryDownload.h"
#include "atlas/fSurvey.h"
#include "base/options/TOVOptions.h"
#include "vcl/RecordingUiServices.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ov;

namespace {

// Tests the survey window on a download object of its own, except for the last test, which goes
// through the main window. Each test builds the window itself, because the options have to be set
// before construction.
class TestFormSurvey : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    std::unique_ptr<TBinaryDownload> download_;
    // Owned by the fixture and deleted in cleanup. A test that deletes the window earlier must set
    // this to null, or it would be deleted twice.
    TFormSurvey* form_ = nullptr;

private slots:
    void init()
    {
        ResetGlobalOptions();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        download_ = std::make_unique<TBinaryDownload>();
    }
    // The window goes before download_, since it was made on a reference to that object.
    void cleanup()
    {
        delete form_;
        form_ = nullptr;
        download_.reset();
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void madeWithTheOptionsAndRegistered()
    {
        TSurveyOptions& survey = GlobalOptions.Survey;
        survey.Index = 7;
        // Below the first entry of the list; the window shows entry 0 instead.
        survey.Format = -3;
        survey.Field = 30.0;
        survey.SizeX = 800;
        form_ = vcl::CreateForm<TFormSurvey>(*download_);
        QCOMPARE(FormSurvey(), static_cast<IFormSurvey*>(form_));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Survey download"));
        QCOMPARE(form_->CBSurvey.Text(), QStringLiteral("DSS2B"));
        QCOMPARE(form_->CBFormat.ItemIndex(), 0);
        QCOMPARE(form_->EdCoords.Text(), QStringLiteral("21 39 51.4 -22 28 25"));
        QCOMPARE(form_->EdField.GetValue(), 30.0);
        QCOMPARE(form_->EdSizeX.GetIntValue(), 800);
        // SizeY was not set above, so 400 is the default from the reset.
        QCOMPARE(form_->EdSizeY.GetIntValue(), 400);
        QVERIFY(!form_->ButStop.isEnabled());

        form_->Show();
        QVERIFY(form_->isVisible());
        QVERIFY(!form_->isModal());
        // Close only hides the window: it stays registered and can be shown again. Deleting it is
        // what ends the registration.
        form_->ButClose.Click();
        QVERIFY(!form_->isVisible());
        QCOMPARE(FormSurvey(), static_cast<IFormSurvey*>(form_));
        delete form_;
        form_ = nullptr;
        QCOMPARE(FormSurvey(), nullptr);
    }

    void valuesGoToTheOptions()
    {
        form_ = vcl::CreateForm<TFormSurvey>(*download_);
        form_->EdCoords.SetText("05 35 17.3 -05 23 28");
        // Entries outside the limits are pulled in or replaced when saved: a field of 500 becomes
        // 120, a height of 10 becomes 50, and a width that is no number becomes 600.
        form_->EdField.SetText("500");
        form_->EdSizeX.SetText("x");
        form_->EdSizeY.SetText("10");
        form_->CBSurvey.SetItemIndex(1);
        form_->CBFormat.SetItemIndex(2);
        form_->SaveToOptions();
        const TSurveyOptions& survey = GlobalOptions.Survey;
        QCOMPARE(survey.LastCoords, std::string("05 35 17.3 -05 23 28"));
        QCOMPARE(survey.Field, 120.0);
        QCOMPARE(survey.SizeX, 600);
        QCOMPARE(survey.SizeY, 50);
        QCOMPARE(survey.Index, 1);
        QCOMPARE(survey.Format, 2);
    }

    void currentImageNeedsAnImage()
    {
        form_ = vcl::CreateForm<TFormSurvey>(*download_);
        form_->EdCoords.SetText("kept");
        // No image is open, so the click ends in a message and must leave the typed centre alone.
        form_->ButImage.Click();
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Current image"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("One image is required for this operation"));
        QCOMPARE(form_->EdCoords.Text(), QStringLiteral("kept"));
    }

    void downloadSavesAndStartsOnlyWithACentre()
    {
        form_ = vcl::CreateForm<TFormSurvey>(*download_);
        form_->EdCoords.SetText("M 42");
        form_->ButDownload.Click();
        // The text is saved before it is read as coordinates, so even a centre that is refused is
        // kept for next time.
        QCOMPARE(GlobalOptions.Survey.LastCoords, std::string("M 42"));
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Survey download"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("Invalid coordinates: M 42"));
        // No beep means that the refused centre never got as far as the download object.
        QCOMPARE(ui_->Beeps, 0);
        QVERIFY(!download_->Running());

        // Without a target folder the download object only beeps: the query
        // reached it, and nothing leaves the machine.
        form_->EdCoords.SetText("05 35 17.3 -05 23 28");
        form_->ButDownload.Click();
        // Still the one box from the first try; the new beep comes from the download object.
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QCOMPARE(ui_->Beeps, 1);
        QVERIFY(!download_->Running());
    }

    // The main window's "Survey download" makes the window once, on its own
    // download object, which it gives the temporary folder.
    void theCommandMakesTheWindowOnTheMainWindowsDownload()
    {
        QTemporaryDir config;
        const QByteArray savedConfig = qgetenv("ORVETICA_CONFIG_DIR");
        // Set before the runtime and the main window start, so that they work on a temporary
        // configuration folder. The earlier value is put back at the end.
        qputenv("ORVETICA_CONFIG_DIR", config.path().toUtf8());
        GlobalOptions.InitRuntime();
        InitializeCommands();
        InstallSurveyWindow();
        {
            std::unique_ptr<TMainForm> main(vcl::CreateForm<TMainForm>());
            QCOMPARE(MainForm(), main.get());
            main->Show();
            QApplication::processEvents();
            main->RunMenuItem("SurveyDownload1");
            auto* survey = dynamic_cast<TFormSurvey*>(FormSurvey());
            QVERIFY(survey != nullptr);
            QCOMPARE(survey->parentWidget(), static_cast<QWidget*>(main.get()));
            QVERIFY(survey->isVisible());
            QCOMPARE(main->BinaryDownload().TargetFolder, GlobalOptions.TempDir());
            survey->ButClose.Click();
            QVERIFY(!survey->isVisible());
            main->RunMenuItem("SurveyDownload1");
            // The second run of the command shows the hidden window again instead of making
            // another.
            QCOMPARE(FormSurvey(), static_cast<IFormSurvey*>(survey));
            QVERIFY(survey->isVisible());
        }
        QCOMPARE(FormSurvey(), nullptr);
        // The maker is held outside the fixture, so it is emptied by hand and does not outlast
        // this test.
        FormSurveyMaker() = nullptr;
        FinalizeCommands();
        qputenv("ORVETICA_CONFIG_DIR", savedConfig);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormSurvey)
#include "tst_fSurvey.moc"
