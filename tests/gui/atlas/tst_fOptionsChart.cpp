// The atlas options dialog: its captions and controls from the options, the
// private folder of an empty folder edit, the OK paths on the atlas, Preview
// then Cancel, the defaults of each tab, the presets and remembered folders of
// the catalogue lists, the packed name captions and the folder buttons.

#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "atlas/DeepSkyTable.h"
#include "atlas/TNGCIC.h"
#include "atlas/fOptionsChart.h"
#include "base/options/ProgramFolders.h"
#include "base/options/TOVOptions.h"
#include "vcl/RecordingUiServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;

namespace {

// The atlas window as calls, with the display option Preview set while it
// redraws.
class TOptionsChartAtlas : public IOptionsChartTarget
{
public:
    // Names are kept in call order, so a test compares the whole sequence and catches a step that
    // is extra, absent or misplaced.
    std::vector<std::string> Calls;
    bool Visible = true;
    // One entry for each Redraw, read during the call. Preview puts the options back before it
    // returns, so a look at ShowVST afterwards could not tell what the atlas was drawn with.
    std::vector<bool> VariableStarsAtRedraw;
    bool IsVisible() const override { return Visible; }
    void RecreateProviders() override { Calls.emplace_back("Recreate"); }
    void ConfigureProviders() override { Calls.emplace_back("Configure"); }
    void ClearMinorPlanets() override { Calls.emplace_back("ClearMinorPlanets"); }
    void UpdateEphemerides() override { Calls.emplace_back("UpdateEphemerides"); }
    void StampSiteHint() override { Calls.emplace_back("StampSiteHint"); }
    void Recentre() override { Calls.emplace_back("Recentre"); }
    void Redraw() override
    {
        Calls.emplace_back("Redraw");
        VariableStarsAtRedraw.push_back(GlobalOptions.Atlas.ShowVST);
    }
};

using TCalls = std::vector<std::string>;

// Drives one dialog instance for each test against a recording atlas and recording user interface
// services. QCOMPARE and QVERIFY leave only the function they stand in, so a check that fails
// inside a lambda given to Show ends that lambda, and the rest of the test still runs.
class TestFormOptionsChart : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> userDir_;
    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    std::unique_ptr<TFormOptionsChart> form_;
    TOptionsChartAtlas atlas_;

    // Replaces the dialog with a new one that reads GlobalOptions as they stand now, so options
    // set beforehand show in its controls. The atlas target is attached only after construction.
    void Make()
    {
        form_.reset(vcl::CreateForm<TFormOptionsChart>(nullptr));
        form_->AtlasTarget = [this] { return &atlas_; };
    }

    // Shows the dialog; Act answers it (Cancel unless it closes it).
    vcl::TModalResult Show(const std::function<void(TFormOptionsChart&)>& act)
    {
        // The hook keeps act by reference and works on form_, the only dialog that Show opens.
        test::AnswerModals([&](vcl::TForm&) { act(*form_); });
        const vcl::TModalResult result = form_->ShowModal();
        // Must go before Show returns, because the hook refers to act, which belongs to the caller
        // and may be a temporary.
        vcl::SetModalHook(nullptr);
        return result;
    }

private slots:
    // The order matters: the user folder, the options and the services are in place before Make
    // builds the dialog from them. okPaths also calls this by hand for each case, so it has to
    // restore every field a case can change.
    void init()
    {
        userDir_ = std::make_unique<QTemporaryDir>();
        qputenv("ORVETICA_USER_DIR", (userDir_->path() + "/user").toUtf8());
        ResetGlobalOptions();
        ResetLastFolderCatalogs();
        // These folders are plain text for the edits and are not created here. As they are not
        // empty, LoadAndDefaultFolders keeps them.
        GlobalOptions.Catalog1.FileDir = "/data/ucac4/";
        GlobalOptions.Catalog2.FileDir = "/data/usnob/";
        GlobalOptions.Catalog2.FormatID = kCat2UsnoB;
        GlobalOptions.Atlas.MPCOrbDir = "/data/mpc/";
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        ui_->Fonts = {"Arial", "DejaVu Sans", "Tahoma"};
        vcl::SetUiServices(ui_.get());
        // A fresh recorder empties both lists and makes the atlas visible again. The object stays
        // at the same address, so the pointer handed out by AtlasTarget remains valid.
        atlas_ = TOptionsChartAtlas();
        Make();
    }
    // Takes things down in reverse: the dialog goes while its services are still installed, and
    // the pointer to ui_ is cleared before the next init replaces that object. The temporary
    // folder goes last, after the environment variable that names it.
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        form_.reset();
        vcl::SetUiServices(nullptr);
        qunsetenv("ORVETICA_USER_DIR");
        userDir_.reset();
    }

    // Looks at the dialog as Make left it, never shown, so these values come from construction
    // alone.
    void controlsComeFromTheOptions()
    {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Star atlas"));
        QVERIFY(!form_->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(form_->GBCat1.Text(), QStringLiteral("Stars - Catalog 1"));
        QCOMPARE(form_->GBCat2.Text(), QStringLiteral("Stars - Catalog 2"));
        QCOMPARE(form_->LabMag2.Text(), QStringLiteral("Magnitude (Min, Max, Band)"));
        QCOMPARE(form_->RBCoordHMS.Text(), QStringLiteral("h , m , s"));
        // QCOMPARE wants the same type on both sides, hence the cast of the catalogue constant to
        // int.
        QCOMPARE(form_->CBCat1.ItemIndex(), int(kCat1Ucac4));
        QCOMPARE(form_->CBMagBand1.ItemCount(), 8);
        QCOMPARE(form_->CBMagBand1.Item(1), QStringLiteral("Aperture"));
        QCOMPARE(form_->CBMagBand1.Item(7), QStringLiteral("-"));
        QCOMPARE(form_->CBCat2.ItemIndex(), int(kCat2UsnoB));
        QCOMPARE(form_->EdCatDir2.Text(), QStringLiteral("/data/usnob/"));
        // init sets no magnitude limits, so 16 and 6 are the values that ResetGlobalOptions
        // leaves.
        QCOMPARE(form_->EDMagMax1.GetValue(), 16.0);
        QCOMPARE(form_->EDMagMin2.GetValue(), 6.0);
        QCOMPARE(form_->CBFontName.Text(), QStringLiteral("Tahoma"));
        QVERIFY(form_->RBMPNName.Checked());
        // The text has the hex digits of the number in the same order: 0xD0D0F0 reads as #D0D0F0.
        QCOMPARE(form_->EdImagesColor.Text(), QStringLiteral("#D0D0F0"));
        QCOMPARE(form_->PCOptions.ActivePageIndex(), 0);
    }

    // "OpenNGC" chosen without its file: the dialog says which table answers
    // instead, and says nothing once the program's own table is chosen.
    void theNGCTableInUseIsNamed()
    {
        // A program folder that holds the program's own table and nothing else, so the OpenNGC
        // choice has no file to read.
        QTemporaryDir program;
        QVERIFY(QFile::copy(QStringLiteral(ORVETICA_TEST_DATA "/../../resources/atlas/orvetic6.dat"),
                            program.path() + "/orvetic6.dat"));
        // The slash is added by hand, as QTemporaryDir gives its path without one.
        GlobalOptions.ProgramFolder = program.path().toStdString() + "/";
        // Reset after ProgramFolder has changed, and again at the end of the test, so that no
        // table loaded for one folder is carried over to another.
        ResetNGCInstance();
        ResetDeepSkyTable();
        GlobalOptions.Atlas.OrveticaNGC = false;
        std::vector<bool> shown;
        QString note;
        // isVisible is true for a child only while its window is shown too, so the states are
        // gathered during the showing and compared after it.
        Show([&](TFormOptionsChart& form) {
            shown.push_back(form.LabNGCInUse.isVisible());
            note = form.LabNGCInUse.Text();
            QTest::mouseClick(&form.RBCatOV, Qt::LeftButton);
            shown.push_back(form.LabNGCInUse.isVisible());
            QTest::mouseClick(&form.RBCatOpen, Qt::LeftButton);
            shown.push_back(form.LabNGCInUse.isVisible());
            form.ButCa.Click();
        });
        // On opening, after choosing the program's own table, and after going back to OpenNGC.
        QCOMPARE(shown, (std::vector<bool>{true, false, true}));
        QCOMPARE(note, QStringLiteral("OpenNGC not installed: Orvetica 7/8 in use"));
        ResetNGCInstance();
        ResetDeepSkyTable();
    }

    void anEmptyFolderEditLoadsThePrivateFolder()
    {
        GlobalOptions.Catalog1.FileDir.clear();
        GlobalOptions.Atlas.MPCOrbDir.clear();
        // The dialog was built in init while both folders were still set, so the load has to be
        // asked for again.
        form_->LoadAndDefaultFolders();
        // ORVETICA_USER_DIR names "/user" inside the temporary folder, and the private folder is
        // "Temp/" below that.
        const QString temp = userDir_->path() + "/user/Temp/";
        QCOMPARE(form_->EdCatDir1.Text(), temp);
        QCOMPARE(form_->EdMPCOrbDir.Text(), temp);
        // In Qt's permission flags the two low hex digits belong to group and others. A folder
        // open to its owner alone, 0x7700, masked with 0x0077 gives 0.
        QCOMPARE(QFile::permissions(temp) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(form_->EdCatDir2.Text(), QStringLiteral("/data/usnob/"));
    }

    void okWithoutChangesReconfiguresAndRedraws()
    {
        QCOMPARE(Show([](TFormOptionsChart& form) { form.ButOk.Click(); }), vcl::mrOk);
        // An unchanged dialog neither recreates the providers nor recentres the chart; it ends in
        // a plain Redraw.
        QCOMPARE(atlas_.Calls, (TCalls{"Configure", "Redraw"}));
    }

    // Each case makes one change, presses OK and compares the complete list of atlas calls. The
    // same kind of edit can lead to different calls for the two catalogues: a new folder recreates
    // the providers for the first one, set to UCAC 4, but only reconfigures and recentres for the
    // second one, set to USNO B.
    void okPaths()
    {
        struct TCase
        {
            const char* Name;
            std::function<void(TFormOptionsChart&)> Change;
            TCalls Calls;
        };
        // The sequence shared by the changes that need new providers. Configure has to follow
        // Recreate, so that it is the new providers that get the settings.
        const TCalls recreate{"Recreate", "Configure", "Recentre"};
        const TCase cases[] = {
            {"magnitude of the first", [](TFormOptionsChart& f) { f.EDMagMin1.SetValue(3); },
             TCalls{"Configure", "Recentre"}},
            {"band of the second",
             [](TFormOptionsChart& f) {
                 f.CBMagBand2.SetItemIndex(1);
                 // The test calls the change handler itself, with the band list as sender, so the
                 // case does not depend on a selection made from code raising the event.
                 f.EdCatDir1Change(&f.CBMagBand2);
             },
             recreate},
            {"limit of USNO B", [](TFormOptionsChart& f) { f.EDMagMax2.SetValue(19); }, recreate},
            {"uncertain objects", [](TFormOptionsChart& f) { f.CBNonStar1.SetChecked(true); }, recreate},
            {"folder of USNO B", [](TFormOptionsChart& f) { f.EdCatDir2.SetText("/x/"); },
             TCalls{"Configure", "Recentre"}},
            {"folder of the first", [](TFormOptionsChart& f) { f.EdCatDir1.SetText("/y/"); }, recreate},
            {"orbit files", [](TFormOptionsChart& f) { f.RBCometSoft.SetChecked(true); },
             TCalls{"ClearMinorPlanets", "Configure", "Recentre"}},
            {"site", [](TFormOptionsChart& f) { f.State.SiteChanged = true; },
             TCalls{"Configure", "UpdateEphemerides", "StampSiteHint", "Recentre"}},
        };
        for (const TCase& c : cases) {
            // Every case needs untouched options, an empty call list and a new dialog, since the
            // OK of the case before has written its change into GlobalOptions.
            init();
            Show([&](TFormOptionsChart& form) {
                c.Change(form);
                form.ButOk.Click();
            });
            // QVERIFY2 returns from the test at the first mismatch and prints the name of the
            // case; the framework's own cleanup then takes down the fixture.
            QVERIFY2(atlas_.Calls == c.Calls, c.Name);
            cleanup();
        }
        // The last pass has taken the fixture down. It is built once more so that the cleanup the
        // framework runs after this test finds what it finds after any other.
        init();
    }

    void okWritesTheOptionsAndRemembersTheFoldersOfNewProviders()
    {
        Show([](TFormOptionsChart& form) {
            // A new folder for the first catalogue is one of the changes that recreate the
            // providers, and with it the folders are remembered in CatDir3.
            form.EdCatDir1.SetText("/data/other/");
            form.EDMagMax1.SetValue(14.5);
            form.CBVariableStars.SetChecked(true);
            form.ButFontB.Click();
            // Text that is no colour is refused quietly: OK still goes through and the option ends
            // up as 0xD0D0F0.
            form.EdImagesColor.SetText("nonsense");
            form.ButOk.Click();
        });
        QCOMPARE(GlobalOptions.Catalog1.FileDir, std::string("/data/other/"));
        QCOMPARE(GlobalOptions.Catalog1.CatDir3, std::string("/data/other/"));
        // The second catalogue's folder is remembered as well, although only the first one was
        // edited.
        QCOMPARE(GlobalOptions.Catalog2.CatDir3, std::string("/data/usnob/"));
        QCOMPARE(GlobalOptions.Catalog1.MaxMag, 14.5);
        QVERIFY(GlobalOptions.Atlas.ShowVST);
        QVERIFY(GlobalOptions.Atlas.FontBold);
        QCOMPARE(GlobalOptions.Atlas.ImagesColor, 0xD0D0F0);
    }

    void previewThenCancelRedrawsWithTheOldSettings()
    {
        Show([](TFormOptionsChart& form) {
            QVERIFY(form.ButPreview.isEnabled());
            form.CBVariableStars.SetChecked(true);
            form.ButPreviewClick();
            // The edited value is in the options only while Preview redraws. By the time the click
            // returns the old one is back, even though the dialog is still open.
            QVERIFY(!GlobalOptions.Atlas.ShowVST);
            form.ButCa.Click();
        });
        QCOMPARE(atlas_.Calls, (TCalls{"Redraw", "Redraw"}));
        // Preview draws with the edited option and Cancel draws again without it. Without that
        // second redraw the chart would keep showing settings that were given up.
        QCOMPARE(atlas_.VariableStarsAtRedraw, (std::vector<bool>{true, false}));
        // Cancel resets the control as well as the atlas, so the hidden dialog holds no leftover
        // edit.
        QVERIFY(!form_->CBVariableStars.Checked());

        // Without a preview Cancel leaves the atlas alone; a hidden atlas
        // offers no preview.
        atlas_.Calls.clear();
        // Set before Show, because the state of the Preview button is checked as soon as the
        // dialog is up.
        atlas_.Visible = false;
        Show([](TFormOptionsChart& form) {
            QVERIFY(!form.ButPreview.isEnabled());
            form.EDMagMax1.SetValue(12);
            form.ButCa.Click();
        });
        QVERIFY(atlas_.Calls.empty());
        // The 12 that was typed is gone from the edit, and it never reached the options.
        QCOMPARE(form_->EDMagMax1.GetValue(), 16.0);
        QCOMPARE(GlobalOptions.Catalog1.MaxMag, 16.0);
    }

    void closingFromTheWindowManagerCancels()
    {
        Show([](TFormOptionsChart& form) {
            form.CBVariableStars.SetChecked(true);
            form.ButPreviewClick();
            // Closing the window takes the same way out as the Cancel button, including the second
            // redraw after a preview.
            form.close();
        });
        QCOMPARE(atlas_.Calls, (TCalls{"Redraw", "Redraw"}));
        QCOMPARE(atlas_.VariableStarsAtRedraw, (std::vector<bool>{true, false}));
        QVERIFY(!GlobalOptions.Atlas.ShowVST);
        // The edit is not where the next showing starts.
        Show([](TFormOptionsChart& form) {
            QVERIFY(!form.CBVariableStars.Checked());
            form.ButCa.Click();
        });
    }

    void okKeepsWhatTheAtlasChangedWhileTheDialogWasHidden()
    {
        // The atlas's keys toggle these between two showings.
        GlobalOptions.Atlas.ShowVST = true;
        // Flipped rather than set to a fixed value, so it differs from what the dialog saw at
        // construction whatever the default is. StarsColor below is handled alike: 0 becomes 1 and
        // anything else becomes 0.
        GlobalOptions.Atlas.ShowBayerLabel = !GlobalOptions.Atlas.ShowBayerLabel;
        GlobalOptions.Atlas.StarsColor = GlobalOptions.Atlas.StarsColor != 0 ? 0 : 1;
        GlobalOptions.Atlas.StarsSaturation = 70;
        GlobalOptions.Atlas.StarsHalo = 20;
        // A copy, not a reference: OK writes into GlobalOptions.Atlas, and a reference would only
        // compare the result with itself.
        const TAtlasOptions changed = GlobalOptions.Atlas;
        // The dialog was built in init, before these changes. If a showing did not load the
        // options again, OK would write the older values over them.
        QCOMPARE(Show([](TFormOptionsChart& form) { form.ButOk.Click(); }), vcl::mrOk);
        QCOMPARE(GlobalOptions.Atlas.ShowVST, changed.ShowVST);
        QCOMPARE(GlobalOptions.Atlas.ShowBayerLabel, changed.ShowBayerLabel);
        QCOMPARE(GlobalOptions.Atlas.StarsColor, changed.StarsColor);
        QCOMPARE(GlobalOptions.Atlas.StarsSaturation, 70);
        QCOMPARE(GlobalOptions.Atlas.StarsHalo, 20);
    }

    // ButDefault works on the active page alone. Each half edits controls of both pages, presses
    // the button and checks that one page went back while the other kept its edits.
    void defaultValuesOfTheVisibleTabOnly()
    {
        Show([](TFormOptionsChart& form) {
            form.PCOptions.SetActivePageIndex(1);
            form.EdSwitchFOV1.SetValue(9);
            form.CBNonStar2.SetChecked(true);
            form.CBMPNPacked.SetChecked(true);
            form.CBVariableStars.SetChecked(true);
            form.EdStarsHalo.SetValue(10);
            form.ButDefault.Click();
            // Page 1 is active: its field goes from 9 back to 3, while the variable stars box and
            // the halo of 10, which belong to page 0, stay as edited.
            QCOMPARE(form.EdSwitchFOV1.GetValue(), 3.0);
            QVERIFY(!form.CBNonStar2.Checked());
            QVERIFY(!form.CBMPNPacked.Checked());
            QCOMPARE(form.EdMPExtraMag.GetValue(), 3.5);
            QVERIFY(form.CBVariableStars.Checked());
            QCOMPARE(form.EdStarsHalo.GetIntValue(), 10);

            form.PCOptions.SetActivePageIndex(0);
            form.EdSwitchFOV1.SetValue(7);
            form.ButDefault.Click();
            // With page 0 active it is the other way round: the halo goes from 10 to 50, and the 7
            // typed on page 1 stays.
            QVERIFY(!form.CBVariableStars.Checked());
            QCOMPARE(form.EdStarsHalo.GetIntValue(), 50);
            QCOMPARE(form.EdSwitchFOV1.GetValue(), 7.0);
            form.ButCa.Click();
        });
    }

    void catalogueListsPresetAndFillTheirFolders()
    {
        // The first catalogue starts on another entry, so that picking UCAC 4 further down is a
        // real change. CatDir3 holds the folder that the pick should bring back.
        GlobalOptions.Catalog1.FormatID = kCat1Gsc;
        GlobalOptions.Catalog1.CatDir3 = "/data/remembered/";
        // The dialog from init still shows the earlier options, so it has to load these.
        form_->LoadFromOptions();
        Show([](TFormOptionsChart& form) {
            // A refresh keeps the band and presets nothing.
            form.CBMagBand2.SetItemIndex(1);
            // A null sender marks the refresh. The limit stays at 22, although the preset for this
            // same catalogue is 18.
            form.CBCat2Change(nullptr);
            QCOMPARE(form.CBMagBand2.ItemIndex(), 1);
            QCOMPARE(form.EDMagMax2.GetValue(), 22.0);
            // The user's choice: band 0 and the preset.
            form.CBCat2.SetItemIndex(kCat2UsnoB);
            // With the list itself as sender the call counts as a choice: the band goes from 1 to
            // 0 and the limit from 22 to 18. The web catalogue chosen next brings its own limit,
            // 16.
            form.CBCat2Change(&form.CBCat2);
            QCOMPARE(form.CBMagBand2.ItemIndex(), 0);
            QCOMPARE(form.EDMagMax2.GetValue(), 18.0);
            form.CBCat2.SetItemIndex(kCat2GaiaDR3Web);
            form.CBCat2Change(&form.CBCat2);
            QCOMPARE(form.EDMagMax2.GetValue(), 16.0);

            // "UCAC 4" by hand fills its folder once.
            form.CBCat1.setFocus();
            // Checked on its own, so that a focus the window did not grant shows up here and not
            // as a wrong folder below.
            QVERIFY(form.CBCat1.hasFocus());
            form.CBCat1.SetItemIndex(kCat1Ucac4);
            form.CBCat1Change(&form.CBCat1);
            QCOMPARE(form.EdCatDir1.Text(), QStringLiteral("/data/remembered/"));
            form.EdCatDir1.SetText("/typed/");
            // The same entry reported again must not overwrite the folder the user has typed
            // since.
            form.CBCat1Change(&form.CBCat1);
            QCOMPARE(form.EdCatDir1.Text(), QStringLiteral("/typed/"));
            form.ButCa.Click();
        });
    }

    void packedNameCaptions()
    {
        // Setting the box from code is enough to change the captions; the dialog need not be
        // shown. In the packed form J95 stands for 1995, O01 for O1, and the closing 0 for no
        // fragment.
        form_->CBMPNPacked.SetChecked(true);
        QCOMPARE(form_->RBMPNCode.Text(), QStringLiteral("CJ95O010"));
        QCOMPARE(form_->RBMPNCodeName.Text(), QStringLiteral("CJ95O010 Morvane"));
        form_->CBMPNPacked.SetChecked(false);
        QCOMPARE(form_->RBMPNCode.Text(), QStringLiteral("C/1995 O1"));
        QCOMPARE(form_->RBMPNCodeName.Text(), QStringLiteral("C/1995 O1 Morvane"));
    }

    void siteLine()
    {
        GlobalOptions.Observatory.Origin.clear();
        form_->ShowSite();
        QCOMPARE(form_->LabName.Text(), QStringLiteral("Name ?"));
        // Without a site the caption shows zeros padded to three and two whole digits. Real values
        // are not padded: 7.44 gives +7.44000.
        QCOMPARE(form_->LabLon.Text(), QStringLiteral("+000.00000   +00.00000"));
        GlobalOptions.Observatory.Origin = "Bern";
        GlobalOptions.Observatory.UseCoordinatesParallax = true;
        GlobalOptions.Observatory.Lon = 7.44;
        GlobalOptions.Observatory.Lat = 46.95;
        form_->ShowSite();
        QCOMPARE(form_->LabName.Text(), QStringLiteral("Bern"));
        QCOMPARE(form_->LabLon.Text(), QStringLiteral("+7.44000   +46.95000"));
    }

    void folderButtonsStartAtAnExistingFolder()
    {
        const QString existing = userDir_->path() + "/";
        form_->EdCatDir1.SetText(existing);
        // One answer is queued for two dialogs. The first takes it, and the second finds none and
        // counts as cancelled.
        ui_->FolderAnswers.push_back(std::string("/data/gsc"));
        form_->ButBrowseFolder.Click();
        QCOMPARE(ui_->FolderDialogs.at(0).Folder, existing.toStdString());
        QCOMPARE(ui_->FolderDialogs.at(0).Title, std::string("Star atlas"));
        // The dialog's answer has no closing slash; the edit gets one.
        QCOMPARE(form_->EdCatDir1.Text(), QStringLiteral("/data/gsc/"));
        // A folder that does not exist starts at the home folder; Cancel keeps the edit.
        form_->ButCatMP.Click();
        QCOMPARE(ui_->FolderDialogs.at(1).Folder, HomeFolder());
        QCOMPARE(form_->EdMPCOrbDir.Text(), QStringLiteral("/data/mpc/"));
    }

    void theLastTabIsRemembered()
    {
        Show([](TFormOptionsChart& form) {
            form.PCOptions.SetActivePageIndex(1);
            // The page is remembered even though the dialog is cancelled, unlike the settings on
            // it.
            form.ButCa.Click();
        });
        QVERIFY(GlobalOptions.Atlas.OptionsPageCatalogs);
        // A new dialog starts from the options alone, so page 1 can have come from nowhere else.
        Make();
        QCOMPARE(form_->PCOptions.ActivePageIndex(), 1);
    }
};

} // namespace

// The test class is declared in this source file, so its moc output has to be included here, below
// the class. Without it the meta-object is undefined when linking.
ORVETICA_GUI_TEST_MAIN(TestFormOptionsChart)
#include "tst_fOptionsChart.moc"
