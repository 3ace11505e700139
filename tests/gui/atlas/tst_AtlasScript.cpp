// A script drives the real atlas window offscreen: it opens the atlas,
// points it at a field, reads its date and turns its picture into an image.

#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "app/mainwindow/MainForm.h"
#include "atlas/PlanetSeries.h"
#include "atlas/TAChart.h"
#include "atlas/VizierAnswer.h"
#include "atlas/fChart.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/forms/IFormChart.h"
#include "documents/uAstroDoc.h"
#include "script/BuiltinRegistry.h"
#include "script/ScriptOutput.h"
#include "script/TBasicScript.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace ov;

namespace {

// Compiles a short script against the real chart window and compares what it printed with the
// state of the window it drove. The output class keeps each printed text as one entry. init()
// installs the options, ephemerides, commands and chart window the script works with, and the test
// runs the script slice by slice before it looks at FormChart(), the printed lines and the active
// document. These pieces hang on global state, so cleanup() takes them down after the test.
class TAtlasScriptOutput : public IScriptOutput
{
public:
    std::vector<std::string> Lines;
    void Write(const std::string& text) override { Lines.push_back(text); }
    std::string Text() override { return {}; }
};

class TestAtlasScript : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(folder_.isValid());
        ResetGlobalOptions();
        // Set before InitRuntime(), so that whatever it looks up through these variables lands in
        // the temporary folder and not in the user's own.
        qputenv("ORVETICA_CONFIG_DIR", folder_.path().toUtf8());
        qputenv("ORVETICA_USER_DIR", folder_.path().toUtf8());
        GlobalOptions.InitRuntime();
        GlobalOptions.Catalog1.FormatID = 0;
        GlobalOptions.Catalog2.FormatID = 0;
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
        vcl::SetUiServices(&ui_);
        SetScriptBuiltins(nullptr);
        InitializeCommands();
        InstallChartWindow();
    }
    void cleanup()
    {
        // The script opened this window, so no local variable owns it. It goes while the commands
        // and UI services are still installed.
        if (auto* chart = dynamic_cast<TFormChart*>(FormChart())) delete chart;
        SetChartMaker(nullptr);
        FinalizeCommands();
        vcl::SetUiServices(nullptr);
        WebCatalogAnswer.Clear();
        ResetPlanetSeries();
        ResetGlobalOptions();
    }

    void openGotoDateAndPicture()
    {
        std::unique_ptr<TMainForm> main(vcl::CreateForm<TMainForm>());
        main->Show();
        // Counted before the script runs, so the expected value is one more than this, whatever
        // the starting number.
        const int32_t images = OVMasterImages->Count();
        TBasicScript script;
        TAtlasScriptOutput output;
        QVERIFY(script.Compile("atlas.open()\r\n"
                               "atlas.goto(5.5, -5, 2, 0)\r\n"
                               "print atlas.jd()\r\n"
                               "atlas.createimage()\r\n"
                               "print imagelist.count()\r\n",
                               &output));
        std::string error;
        // The limit of 1000 slices keeps a script that never ends from hanging the test.
        for (int32_t slice = 0; slice < 1000 && script.IsRunning(); ++slice)
            if (!script.RunSlice()) error = script.GetErrorText();
        QCOMPARE(error, std::string());

        auto* chart = dynamic_cast<TFormChart*>(FormChart());
        QVERIFY(chart != nullptr);
        QVERIFY(chart->isVisible());
        double ra = 0.0, dec = 0.0;
        chart->Engine.Chart->GetCentre(ra, dec);
        // The script gives right ascension in hours: 5.5 h * 15 = 82.5 degrees. Declination is
        // already in degrees.
        QVERIFY(std::fabs(ra - 82.5) < 1e-6);
        QVERIFY(std::fabs(dec + 5.0) < 1e-6);
        QVERIFY(std::fabs(chart->Engine.Chart->Field - 1.386) < 1e-9);

        // One entry for each print statement. A current Julian date has seven digits before the
        // point, so ten digits leave three decimals and a rounding error of at most 0.0005.
        QCOMPARE(output.Lines.size(), size_t{2});
        // Printed with ten significant digits.
        QVERIFY(std::fabs(std::stod(output.Lines[0]) - chart->GetDate()) < 1e-3);
        QCOMPARE(output.Lines[1], std::to_string(images + 1));
        TAstroDocument* picture = ActiveDocument();
        QVERIFY(picture != nullptr);
        QCOMPARE(picture->Image->Width(), chart->Engine.ChartBitmap->Width());
        QCOMPARE(picture->Image->Height(), chart->Engine.ChartBitmap->Height());
        main.reset();
    }

private:
    QTemporaryDir folder_;
    vcl::TRecordingUiServices ui_;
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestAtlasScript)
#include "tst_AtlasScript.moc"
