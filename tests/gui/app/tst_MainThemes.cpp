// The main window's Language menu, colour themes and Help menu, offscreen.

#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/mainwindow/HelpMenu.h"
#include "app/mainwindow/MainForm.h"
#include "app/startup/SingleInstance.h"
#include "app/startup/SplashSteps.h"
#include "app/startup/TRegyData.h"
#include "base/options/TOVOptions.h"
#include "platform/Clock.h"
#include "ui/ColorSchemes.h"
#include "ui/Look.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/SystemColors.h"
#include "vcl/TCustomForm.h"
#include "vcl/TTimer.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

using namespace ov;
using namespace ov::vcl;

namespace {

// Creates the file with one byte of content. The temporary stream closes at the end of the
// statement, so the file is complete on return.
void Touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

// Runs the main window over two temporary directories, one for the configuration and one standing
// for the program folder. init stops short of creating the window: each test calls MakeMainForm
// itself, after preparing the files, the recorded language or the colour scheme that the window
// should find when it starts.
class TestMainThemes : public QObject
{
    Q_OBJECT
    std::unique_ptr<TRecordingUiServices> ui_;
    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QTemporaryDir> program_;
    platform::TManualClock clock_{100000};
    std::unique_ptr<TMainForm> main_;

    // An empty name gives the folder itself with a trailing slash, the form init stores in
    // ProgramFolder.
    std::string ProgramPath(const std::string& name) const
    {
        return program_->path().toStdString() + "/" + name;
    }
    // The new window is created before reset deletes the old one, so a test that wants a clean
    // restart must empty main_ first.
    void MakeMainForm()
    {
        main_.reset(CreateForm<TMainForm>());
        main_->Show();
        QApplication::processEvents();
    }
    // Every theme goes through this one handler, which gets the menu item as its sender; the item
    // passed is the sole difference between the calls.
    void ClickTheme(const char* name) { main_->UIRed2Click(&main_->Item(name)); }

private slots:
    void init()
    {
        config_ = std::make_unique<QTemporaryDir>();
        program_ = std::make_unique<QTemporaryDir>();
        qputenv("ORVETICA_CONFIG_DIR", config_->path().toUtf8());
        ResetGlobalOptions();
        GlobalOptions.InitRuntime();
        GlobalOptions.ProgramFolder = ProgramPath("");
        GlobalOptions.LanguageFolder = ProgramPath("Language/");
        QDir().mkpath(QString::fromStdString(GlobalOptions.LanguageFolder));
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        platform::SetClock(&clock_);
        SetManualTimers(&clock_);
        InitializeCommands();
        InstanceMode = InstanceFirst;
    }
    void cleanup()
    {
        // The window goes first, while the services and the clock it was created with are still
        // installed. Scheme 0 and light title bars are then restored, because colours and title
        // bars are state of the whole process and would carry over into the next test.
        main_.reset();
        ApplySysColorScheme(0);
        SetAllFormsDarkTitleBar(false);
        FinalizeCommands();
        SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        SetUiServices(nullptr);
    }

    void LanguageFilesBecomeItemsAndTheChoiceIsRecorded()
    {
        // The second name differs in letter case and must still be found, while the .txt file must
        // be passed over. With the English item that needs no file here, this gives 1 + 2 = 3 menu
        // items.
        Touch(GlobalOptions.LanguageFolder + "QLng9_IT.ini");
        Touch(GlobalOptions.LanguageFolder + "qlng9_DE.INI");
        Touch(GlobalOptions.LanguageFolder + "QLng9_IT.txt");
        // Recorded before the window exists, because the check on the Italian item is expected as
        // soon as the menu is built. Loading first lets Save start from the stored values.
        TRegyData recorded;
        recorded.Load();
        recorded.Language = "IT";
        recorded.Save("/");
        MakeMainForm();

        TMenuItem& menu = main_->Item("language1");
        QCOMPARE(menu.Count(), 3);
        QCOMPARE(menu.Items(0)->Caption(), QString("&English"));
        QCOMPARE(menu.Items(0)->Hint(), QString("EN - English"));
        QVERIFY(!menu.Items(0)->Checked());
        QCOMPARE(menu.Items(1)->Caption(), QString("&Italiano"));
        QCOMPARE(menu.Items(1)->Hint(), QString("IT - Italiano"));
        QVERIFY(menu.Items(1)->Checked());
        QCOMPARE(menu.Items(2)->Caption(), QString("&Deutsch"));
        QVERIFY(!menu.Items(2)->Checked());

        // Cancelled: nothing changes; confirmed: checked and recorded.
        ui_->Answers = {2, 1};
        menu.Items(2)->Click();
        QVERIFY(menu.Items(1)->Checked());
        menu.Items(2)->Click();
        // Two boxes for two clicks: the cancelled choice was asked about as well.
        QCOMPARE(ui_->Boxes.size(), size_t(2));
        QCOMPARE(ui_->Boxes[1].Caption, std::string("Confirm"));
        QCOMPARE(ui_->Boxes[1].Text, std::string("New language (next session) : DE - Deutsch"));
        QVERIFY(menu.Items(2)->Checked());
        QVERIFY(!menu.Items(1)->Checked());
        // A fresh object loads the record, so this tests what was stored and not the state of the
        // menu. The code DE is stored without the name shown in the hint.
        TRegyData data;
        data.Load();
        QCOMPARE(data.Language, std::string("DE"));
    }

    void ThemesRecolourTheProgramAndAreForgottenUnlessRemembered()
    {
        MakeMainForm();
        // Taken before a theme is chosen, as the reference for both the change and the return.
        const QColor normal = QApplication::palette().color(QPalette::Window);
        ClickTheme("UIDarkest1");
        // The Tag of the normal item serves as a flag: 1 while a theme is applied, 0 once the
        // normal colours are back.
        QCOMPARE(main_->Item("UINormal1").Tag, 1);
        QVERIFY(main_->Item("UIDarkest1").Checked());
        QVERIFY(FormsDarkTitleBar());
        QVERIFY(QApplication::palette().color(QPalette::Window) != normal);
        ClickTheme("UINormal1");
        QCOMPARE(main_->Item("UINormal1").Tag, 0);
        QVERIFY(!main_->Item("UIDarkest1").Checked());
        QVERIFY(!FormsDarkTitleBar());
        QCOMPARE(QApplication::palette().color(QPalette::Window), normal);
        // Red 1 also darkens the title bars, Orange 1 does not.
        ClickTheme("UIRed1");
        QVERIFY(FormsDarkTitleBar());
        ClickTheme("UIOrange1");
        QVERIFY(!FormsDarkTitleBar());
        ClickTheme("UINormal1");
        QVERIFY(main_->close());
        QCOMPARE(GlobalOptions.Misc.LastTheme, 0);
    }

    void ARememberedThemeIsStoredAndAppliedAtTheNextStart()
    {
        MakeMainForm();
        const QColor normal = QApplication::palette().color(QPalette::Window);
        // Remembering is switched on before the theme is picked; closing the window then leaves
        // UIRed2 in LastTheme as 4.
        main_->RememberTheme1Click();
        ClickTheme("UIRed2");
        QVERIFY(main_->close());
        QCOMPARE(GlobalOptions.Misc.LastTheme, 4);
        QVERIFY(GlobalOptions.Misc.RememberTheme);
        // The close put the saved colours back.
        QCOMPARE(QApplication::palette().color(QPalette::Window), normal);
        // Destroys the first window before the second is created. GlobalOptions is not reset in
        // between, so the second window starts from the values the first one left in memory.
        main_.reset();

        MakeMainForm();
        QVERIFY(main_->Item("UIRed2").Checked());
        QVERIFY(main_->Item("RememberTheme1").Checked());
        QCOMPARE(main_->Item("UINormal1").Tag, 1);
    }

    void ResetWritesTheDefaultColours()
    {
        // A scheme of the program left applied by an earlier run.
        BuildSysColorSchemes();
        // The schemes are built before one is applied, and both happen before the window is
        // created, so that it starts with scheme 3 in force and shows the reset item.
        ApplySysColorScheme(3);
        MakeMainForm();
        QVERIFY(main_->Item("UIReset1").Visible());
        main_->UIReset1Click();
        QVERIFY(SysColorScheme(0) == kDefaultSchemeTable);
        QVERIFY(!main_->Item("UIReset1").Enabled());
        QCOMPARE(main_->Item("UINormal1").Tag, 0);
        // The element list and the default table run in parallel: the position of COLOR_WINDOW in
        // the first is the index of its default colour in the second.
        const auto window = std::find(kSchemeElements.begin(), kSchemeElements.end(), COLOR_WINDOW);
        QCOMPARE(SysColor(clWindow),
                 kDefaultSchemeTable[static_cast<size_t>(window - kSchemeElements.begin())]);
    }

    void HelpOpensTheManualAndTheSitesThroughTheDesktop()
    {
        MakeMainForm();
        main_->PDFManual1Click();
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QCOMPARE(ui_->Boxes[0].Caption, std::string("PDF manual"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("PDF manual not found"));
        // With the file present the command gets past the first message. UrlsOpen = false then
        // makes the open fail, which leads to the second message, yet the path is still recorded
        // in OpenedUrls.
        Touch(ProgramPath(HelpFilePdf));
        ui_->UrlsOpen = false;
        main_->PDFManual1Click();
        QCOMPARE(ui_->Boxes.size(), size_t(2));
        QCOMPARE(ui_->Boxes[1].Text, std::string("PDF reader not found"));
        QCOMPARE(ui_->OpenedUrls.back(), ProgramPath(HelpFilePdf));
        main_->WebSite1Click();
        main_->WebSiteMirror1Click();
        // Opening still fails here, but the two site commands show no message, so the boxes stay
        // at 2 while the opened addresses grow from 1 to 3.
        QCOMPARE(ui_->Boxes.size(), size_t(2));
        QCOMPARE(ui_->OpenedUrls.size(), size_t(3));
        QCOMPARE(ui_->OpenedUrls[1], std::string(kProductWebSite));
        QCOMPARE(ui_->OpenedUrls[2], std::string(kProductWebSiteMirror));

        // Compared with the value found beforehand, so the test holds whichever way the option
        // starts.
        const bool before = GlobalOptions.Misc.GuideOnTop;
        main_->AlwaysOnTop1Click();
        QCOMPARE(GlobalOptions.Misc.GuideOnTop, !before);
        QCOMPARE(main_->Item("AlwaysOnTop1").Checked(), !before);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestMainThemes)
#include "tst_MainThemes.moc"
