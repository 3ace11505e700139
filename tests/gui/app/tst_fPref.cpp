/*
 * Takes the options dialog through its cycle: filled from GlobalOptions, edited with live
 * previews, then stored on OK or put back on Cancel. A test sets the options it needs, calls
 * MakeForm(), and runs its steps through AnswerModal() or a modal hook while the form is open.
 * MakeForm() turns the dialog's outward calls into lines of log_, so a test can compare which
 * calls came and in what order. File and folder dialogs go to ui_, which hands out queued answers
 * in turn and acts as cancelled when none is queued. init() resets the options and user folder, so
 * the tests do not depend on each other's order.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "app/dialogs/ObservatoryFiles.h"
#include "app/dialogs/WorldMapGeometry.h"
#include "app/dialogs/fPref.h"
#include "app/dialogs/fWorldMap.h"
#include "base/LineCodings.h"
#include "base/options/ProgramFolders.h"
#include "base/options/TOVOptions.h"
#include "documents/forms/IFormChart.h"
#include "platform/TextFileUTF8.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace tst_fPref {

// Takes the place of the sky chart for as long as it lives. Only the two calls that a changed site
// leads to are logged; the other overrides are there to satisfy the interface.
class TFakeSiteChart : public IFormChart
{
public:
    explicit TFakeSiteChart(std::vector<std::string>& log) : log_(log) { SetFormChart(this); }
    // Unregisters on destruction, so a test that returns early at a failed check leaves no
    // dangling chart pointer behind.
    ~TFakeSiteChart() override { SetFormChart(nullptr); }
    void PostOverlayImage(TAstroDocument*) override {}
    void DocumentClosing(TAstroDocument*) override {}
    void HideMark() override {}
    void ShowMarkAt(double, double) override {}
    void IdentifyCentreObject() override {}
    void UpdateEphemerides() override { log_.push_back("UpdateEphemerides"); }
    void Recentre() override { log_.push_back("Recentre"); }

private:
    // Refers to the test's own log, which must outlive the chart. Chart calls and dialog calls
    // thus land in one list in their true order.
    std::vector<std::string>& log_;
};

// Shows Form modally and answers it with Act; a check that failed inside Act
// leaves the form open, so it is cancelled then and the test ends.
TModalResult AnswerModal(TForm& form, const std::function<void()>& act)
{
    // QVERIFY and QCOMPARE return only from the lambda they stand in, so a failure in act still
    // comes back here. A result already set by OK or Cancel is left as it is.
    return ov::test::RunModal(form, [&] {
        act();
        if (form.isVisible() && form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
    });
}

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps CR LF pairs as they are in the file, which the searches for "\r\n" rely
    // on. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace tst_fPref

class TestFormOptions : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> user_;
    std::unique_ptr<TRecordingUiServices> ui_;
    std::unique_ptr<TFormOptions> form_;
    // One entry for each outward call, in order. Tests compare the whole list, so an extra call
    // fails a test just as a missing one does.
    std::vector<std::string> log_;

    // The dialog made now from the options, its outside effects recorded
    // (the atlas's through the program's own target).
    void MakeForm()
    {
        // The form has no parent, so the unique_ptr is its only owner; a second call destroys the
        // earlier dialog.
        form_.reset(CreateForm<TFormOptions>(nullptr));
        TOptionsTargets& t = form_->Targets;
        t.SetIconsMode = [this](int32_t m) { log_.push_back("icons " + std::to_string(m)); };
        t.SetButtonsMode = [this](int32_t m) { log_.push_back("buttons " + std::to_string(m)); };
        // The conversion to int drops any fraction, so the log would show 70 for 70.9.
        t.SetDesktopBrightness = [this](double p) { log_.push_back("desktop " + std::to_string(int(p))); };
        t.UncheckBlackBorder = [this] { log_.push_back("black border off"); };
        t.SetInfoFontAll = [this](bool big) { log_.push_back(big ? "fonts big" : "fonts small"); };
        t.SetTabStyleAll = [this](int32_t v) { log_.push_back("tab style " + std::to_string(v)); };
        t.RedrawAll = [this] { log_.push_back("redraw"); };
        t.SiteChanged = [this] { log_.push_back("site changed"); };
    }

    std::string UserFile(const std::string& name) const
    {
        return user_->filePath(QString::fromStdString(name)).toStdString();
    }

private slots:
    void init()
    {
        // Replacing the old QTemporaryDir removes its folder from disk. The environment variable
        // is set before the options are reset and initialised, so that folders they derive from it
        // lie in the new one.
        user_ = std::make_unique<QTemporaryDir>();
        qputenv("ORVETICA_USER_DIR", user_->path().toUtf8());
        ResetGlobalOptions();
        GlobalOptions.InitRuntime();
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        log_.clear();
    }
    void cleanup()
    {
        // The dialog is destroyed while the services are still installed. The service pointer is
        // then cleared before the next init() replaces the object behind it.
        form_.reset();
        SetUiServices(nullptr);
    }

    // Previews are sent only for edits made in a focused control. Cancel then sends the stored
    // values again to undo them.
    void CancelPutsBackTheLivePreviewsOnly()
    {
        TMiscOptions& misc = GlobalOptions.Misc;
        misc.IconsMode = 2;
        misc.ButtonsMode = 1;
        misc.BigFonts = true;
        misc.DesktopBrightness = 70;
        misc.WindowBrightness = 80.5;
        MakeForm();
        const TModalResult result = tst_fPref::AnswerModal(*form_, [&] {
            // Filled by code, not by the user: no preview, no flag.
            form_->ButOk.setFocus();
            // The focus is on the OK button, so these two changes count as made by code and leave
            // the log empty.
            form_->EdLumDesktop.SetValue(10);
            form_->CBBigFonts.SetChecked(false);
            QVERIFY(log_.empty());
            form_->CBIcons.setFocus();
            // One step down from the stored icon mode 2 selects 3, which is previewed at once as
            // "icons 3".
            QTest::keyClick(&form_->CBIcons, Qt::Key_Down);
            form_->EdLumDesktop.setFocus();
            form_->EdLumDesktop.SetValue(40);
            form_->CBBigFonts.setFocus();
            // The box was cleared by code above, so ticking it is a real change and is previewed,
            // even though the stored option was true all along.
            form_->CBBigFonts.SetChecked(true);
            form_->ButCa.Click();
        });
        QCOMPARE(result, mrCancel);
        // The first three entries are the previews, in the order of the edits. The other four are
        // Cancel restoring icons, fonts, desktop and window brightness; 80.5 reaches the tab style
        // as 80. The button mode was not previewed and is not sent again.
        QCOMPARE(log_, (std::vector<std::string>{"icons 3", "desktop 40", "fonts big", "icons 2", "fonts big",
                                                 "desktop 70", "tab style 80"}));
        // Cancel puts the controls back too, not only what the previews had changed outside the
        // dialog.
        QCOMPARE(form_->EdLumDesktop.GetIntValue(), 70);
        QCOMPARE(form_->CBIcons.ItemIndex(), 2);
        QCOMPARE(misc.IconsMode, 2);
    }

    void ImageBorderPreviewUnchecksTheBlackBorder()
    {
        MakeForm();
        tst_fPref::AnswerModal(*form_, [&] {
            form_->EdLumWindow.setFocus();
            form_->EdLumWindow.SetValue(55);
            form_->ButOk.Click();
        });
        // Both entries come from the edit itself: the preview and the black border that it
        // switches off. OK stores 55 without sending anything more.
        QCOMPARE(log_, (std::vector<std::string>{"tab style 55", "black border off"}));
        QCOMPARE(GlobalOptions.Misc.WindowBrightness, 55.0);
    }

    void CancelLeavesTheOptionsAndTheNextShowShowsThem()
    {
        MakeForm();
        tst_fPref::AnswerModal(*form_, [&] {
            form_->CBDupOne.SetChecked(true);
            form_->EdGridX.SetValue(7);
            form_->EdObsOrigin.SetText("Elsewhere");
            form_->EdRawExt.SetText("abc");
            form_->ButCa.Click();
        });
        QVERIFY(!GlobalOptions.Image.DuplicateOneOps);
        QCOMPARE(GlobalOptions.Image.GridX, 2.0);
        QCOMPARE(GlobalOptions.Observatory.Origin, std::string());
        // Changed elsewhere while hidden: the next show has it.
        GlobalOptions.Files.JpegCompress = 42;
        // The same form object is shown again, so this value can appear in it only if the edits
        // are refilled on each show. Latitude is written with five decimals: -33.875 becomes
        // "-33.87500".
        GlobalOptions.Observatory.Lat = -33.875;
        tst_fPref::AnswerModal(*form_, [&] {
            QVERIFY(!form_->CBDupOne.Checked());
            QCOMPARE(form_->EdGridX.GetValue(), 2.0);
            QCOMPARE(form_->EdRawExt.Text(), QString("*.raw"));
            QCOMPARE(form_->EdCompJpeg.GetIntValue(), 42);
            QCOMPARE(form_->EdObsLat.Text(), QString("-33.87500"));
            // Filling the site edits with a new latitude does not count as a change by the user.
            QVERIFY(!form_->SiteChanged());
            form_->ButCa.Click();
        });
        // No edit was made with the focus, so there was no preview, and neither Cancel had
        // anything to undo.
        QVERIFY(log_.empty());
    }

    void OkStoresWithItsRules()
    {
        GlobalOptions.Misc.CoordsHMS = false;
        GlobalOptions.Misc.CoordsDegrees = true;
        GlobalOptions.Misc.WindowBrightness = 80;
        MakeForm();
        tst_fPref::AnswerModal(*form_, [&] {
            // HMS starts switched off, so unticking degrees would leave no coordinate format;
            // after OK, HMS is on.
            form_->CBCoordsDegrees.SetChecked(false);
            // One radio button feeds two options, ZoomWithWheel and WheelZoomMode, and both are
            // checked below.
            form_->RBWheelZoom.SetChecked(true);
            // This box and the next have the opposite sense of their options: ticking CBZoom100
            // clears Autozoom, and unticking CBGeocentric sets UseCoordinatesParallax.
            form_->CBZoom100.SetChecked(true);
            form_->CBGeocentric.SetChecked(false);
            form_->EdUndo32.SetValue(3);
            // The option holds a whole number, and 54.5 is stored as 54, not 55.
            form_->EdMarkerSaveOpacity.SetText("54.5");
            form_->EdMarkerColor.SetText("#0000ff");
            // Text that is not a colour must not end up in the option, which is 0x68BA68 after OK.
            form_->EdGridColor.SetText("no colour");
            form_->MemoMpc80.setPlainText("COD 999\nOBS Me");
            form_->CBRawImageKind.SetItemIndex(5);
            form_->ButOk.Click();
        });
        const TOVOptions& o = GlobalOptions;
        QVERIFY(o.Misc.CoordsHMS);
        QVERIFY(!o.Misc.CoordsDegrees);
        QVERIFY(o.Misc.ZoomWithWheel);
        QVERIFY(o.WheelZoomMode);
        QVERIFY(!o.Files.Autozoom);
        QVERIFY(o.Observatory.UseCoordinatesParallax);
        // Greyed in this build, still stored.
        QCOMPARE(o.Misc.UndoLevels32, 3);
        QCOMPARE(o.Image.MarkerSaveOpacity, 54);
        QCOMPARE(o.Image.MarkerColor, 0x0000FF);
        QCOMPARE(o.Image.GridColor, 0x68BA68);
        // The memo's line breaks are encoded before they are stored, so the expected text goes
        // through the same function.
        QCOMPARE(o.Observatory.MPCReport, EncodeLineBreaks("COD 999\nOBS Me"));
        QCOMPARE(o.Raw.ImageKind, 5);
        QCOMPARE(form_->CBRawImageKind.Item(5), QString("Color RGB planes"));
        // "Geocentric" changes the site; nothing was changed by the user with
        // the focus, so nothing is redrawn.
        QCOMPARE(log_, (std::vector<std::string>{"site changed"}));
    }

    // GridMarker and GridCoordinates can also change outside the dialog while it exists. OK
    // therefore writes the pair only if the user touched it here.
    void TheGridPairIsWrittenOnlyWhenTouched()
    {
        MakeForm();
        // Set after the dialog was made, so the dialog's own copy is out of date. An OK that wrote
        // it back would clear the marker again.
        GlobalOptions.Image.GridMarker = true; // the View menu, meanwhile
        tst_fPref::AnswerModal(*form_, [&] { form_->ButOk.Click(); });
        QVERIFY(GlobalOptions.Image.GridMarker);
        QVERIFY(log_.empty());

        // The dialog still shows its own pair; a click writes both.
        GlobalOptions.Image.GridMarker = false;
        GlobalOptions.Image.GridCoordinates = true;
        tst_fPref::AnswerModal(*form_, [&] {
            QVERIFY(!form_->CBMarkEQGrid.Checked());
            form_->CBMarkEQGrid.setFocus();
            form_->CBMarkEQGrid.SetChecked(true);
            QVERIFY(form_->GridTouched());
            QVERIFY(form_->DisplayChanged());
            form_->ButOk.Click();
        });
        QVERIFY(GlobalOptions.Image.GridMarker);
        // The pair is written as a whole: the coordinates set to true before the show are
        // overwritten by the dialog's own false.
        QVERIFY(!GlobalOptions.Image.GridCoordinates);
        QCOMPARE(log_, (std::vector<std::string>{"redraw"}));
    }

    void AWorldMapSiteReachesTheAtlas()
    {
        tst_fPref::TFakeSiteChart chart(log_);
        MakeForm();
        // Only this target goes back to the program's own function, which reaches the fake chart;
        // the others still write to the log.
        form_->Targets.SiteChanged = ProgramOptionsTargets().SiteChanged;
        QVERIFY(form_->CBGeocentric.Checked());
        // The hook runs for both modal forms and is entered again from within itself: the options
        // form opens the map, and the click on ButWorldMap returns only after the map has closed.
        // The cast tells the two apart.
        SetModalHook([&](TForm& shown) {
            if (auto* map = dynamic_cast<TFormWorldMap*>(&shown)) {
                // The map opens on the site in the dialog's edits, here the default of -10 and 45.
                QCOMPARE(map->Longitude, -10.0);
                QCOMPARE(map->Latitude, 45.0);
                map->MapMouseDown(mbLeft, 0, 299); // the first column, the equator
                map->XMButton1.Click();
            } else if (&shown == form_.get()) {
                form_->ButWorldMap.Click();
                QCOMPARE(form_->EdObsLon.Text(), QString("+180.00000"));
                QCOMPARE(form_->EdObsLat.Text(), QString("0.00000"));
                // Choosing a site on the map unticks the geocentric box, so OK also switches the
                // parallax option on.
                QVERIFY(!form_->CBGeocentric.Checked());
                form_->ButOk.Click();
            }
        });
        QCOMPARE(form_->ShowModal(), mrOk);
        // The hook captures locals of this test by reference, so it has to be removed before they
        // go out of scope.
        SetModalHook(nullptr);
        QCOMPARE(GlobalOptions.Observatory.Lon, 180.0);
        QCOMPARE(GlobalOptions.Observatory.Lat, 0.0);
        QVERIFY(GlobalOptions.Observatory.UseCoordinatesParallax);
        // The order matters here: the chart updates its ephemerides for the new site before it is
        // centred again.
        QCOMPARE(log_, (std::vector<std::string>{"UpdateEphemerides", "Recentre"}));
    }

    void EscapeOnTheMapLeavesTheSite()
    {
        MakeForm();
#ifdef ORVETICA_TEST_MAP_FOLDER
        GlobalOptions.ProgramFolder = ORVETICA_TEST_MAP_FOLDER;
#endif
        SetModalHook([&](TForm& shown) {
            if (auto* map = dynamic_cast<TFormWorldMap*>(&shown)) {
                // Copies the visible part of the surface row by row through PixelPtr, so the
                // comparison does not depend on how rows are laid out in memory.
                const auto pixels = [map] {
                    const TImg32& surface = map->Surface();
                    std::vector<uint32_t> all;
                    for (int32_t y = 0; y < surface.Height; ++y)
                        all.insert(all.end(), surface.PixelPtr(0, y), surface.PixelPtr(0, y) + surface.Width);
                    return all;
                };
                map->MapMouseDown(mbLeft, 900, 100);
                const std::vector<uint32_t> marked = pixels();
                // The braces make the product a size_t, the type QCOMPARE needs to match that of
                // size().
                QCOMPARE(marked.size(), size_t{kWorldMapWidth} * kWorldMapHeight);
                // A second site moves the marker: the first one leaves no trace.
                map->MapMouseDown(mbLeft, 300, 200);
                QVERIFY(pixels() != marked);
                map->MapMouseDown(mbLeft, 900, 100);
                // Back at the first site the picture must equal the first copy pixel for pixel,
                // which fails if any part of the marker at (300, 200) is left.
                QVERIFY(pixels() == marked);
                map->MapMouseDown(mbRight, 10, 10); // ignored
                // Still the site of the last left click. A pixel is 0.3 degrees, counted from
                // (600, 299): (900 - 600) * 0.3 = 90.0 and (299 - 100) * 0.3 = 59.7.
                QCOMPARE(map->LabPos.Text(), QString("+90.0  +59.7"));
                // Moving the mouse reports the position under it in LabTemp without choosing a
                // site; this point is the origin of the map's coordinates.
                map->MapMouseMove(600, 299);
                QCOMPARE(map->LabTemp.Text(), QString("0.0  0.0"));
                map->activateWindow();
                // The key is sent only once the map is the active window. Escape closes it, which
                // lets the click in the branch below return and the options form be cancelled.
                QVERIFY(QTest::qWaitForWindowActive(map));
                QTest::keyClick(map, Qt::Key_Escape);
            } else if (&shown == form_.get()) {
                form_->ButWorldMap.Click();
                form_->ButCa.Click();
            }
        });
        form_->ShowModal();
        SetModalHook(nullptr);
        QCOMPARE(form_->WorldMap()->ModalResult(), mrCancel);
        // Sites were marked on the map, but its result was Cancel, so the edits keep the values
        // they had before it opened.
        QCOMPARE(form_->EdObsLon.Text(), QString("-10.00000"));
        QCOMPARE(form_->EdObsLat.Text(), QString("+45.00000"));
    }

    void ObservatoryFilesRoundTrip()
    {
        MakeForm();
        const std::string file = UserFile("site.txt");
        tst_fPref::AnswerModal(*form_, [&] {
            form_->EdObsOrigin.SetText("Sydney");
            // Degrees, minutes and seconds are accepted: 33 + 52/60 + 30/3600 = 33.875, and the
            // sign applies to the whole. The longitude below comes to 151.20833 in the same way.
            form_->EdObsLat.SetText("-33 52 30");
            form_->EdObsLon.SetText("151 12 30");
            form_->EdGain.SetValue(1.7);
            ui_->FileAnswers.push_back(TRecordingUiServices::TFileAnswer{{file}});
            // Saving takes the values from the edits, not from the options, so it works although
            // the dialog is then cancelled.
            form_->ButSaveObs.Click();
            form_->ButCa.Click();
        });
        QCOMPARE(ui_->FileDialogs.at(0).Params.InitialDir, GlobalOptions.ObservatoryDir());
        QVERIFY(ui_->FileDialogs.at(0).Params.OverwritePrompt);
        const std::string text = tst_fPref::ReadAll(file);
        QVERIFY(text.find("Lat=-33.875\r\n") != std::string::npos);
        // The report header is left out of the file, so loading the file cannot replace the one in
        // the options.
        QVERIFY(text.find("MPCReport") == std::string::npos);
        QVERIFY(text.find("SNGain=1.7\r\n") != std::string::npos);

        // Loading with "Read from observatory files": the star options take
        // the S/N values at once, Cancel or not; the site waits for OK.
        tst_fPref::AnswerModal(*form_, [&] {
            // The first Cancel dropped the typed values, so what the edits show after loading can
            // come only from the file.
            form_->CBReadSNFromObs.SetChecked(true);
            ui_->FileAnswers.push_back(TRecordingUiServices::TFileAnswer{{file}});
            form_->ButOpenObs.Click();
            QCOMPARE(form_->EdObsLat.Text(), QString("-33.87500"));
            QCOMPARE(form_->EdObsLon.Text(), QString("+151.20833"));
            QCOMPARE(form_->EdObsOrigin.Text(), QString("Sydney"));
            QVERIFY(form_->SiteChanged());
            form_->ButCa.Click();
        });
        QCOMPARE(GlobalOptions.Stars.SNGain, 1.7);
        // The tick that allowed the S/N values to be taken over is itself an ordinary edit, and
        // Cancel drops it.
        QVERIFY(!GlobalOptions.Stars.StarSNFromObservatory);
        QCOMPARE(GlobalOptions.Observatory.Origin, std::string());
        QCOMPARE(GlobalOptions.Observatory.Lat, 45.0);
        QCOMPARE(GlobalOptions.Observatory.MPCReport, TObservatoryOptions::DefaultMPCHeader());
    }

    void AnUnreadableObservatoryFileShowsTheErrorBox()
    {
        MakeForm();
        tst_fPref::AnswerModal(*form_, [&] {
            ui_->FileAnswers.push_back(TRecordingUiServices::TFileAnswer{{UserFile("missing.txt")}});
            // The file does not exist. The load must end in one error box, with the edits and the
            // changed-site flag left as they were.
            QTest::mouseClick(&form_->ButOpenObs, Qt::LeftButton);
            QCOMPARE(form_->EdObsLat.Text(), QString("+45.00000"));
            form_->ButCa.Click();
        });
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QCOMPARE(ui_->Boxes[0].Caption, std::string("ERROR"));
        QVERIFY(!form_->SiteChanged());
    }

    void LoadObservatoryFileForAnotherDialog()
    {
        MakeForm();
        const std::string file = UserFile("scratch.txt");
        TObservatoryOptions site;
        site.CCDScaleX = 0.75;
        site.Origin = "Scratch";
        QVERIFY(SaveObservatoryFile(file, site));
        TObservatoryOptions scratch;
        // No answer is queued yet, so the file dialog counts as cancelled and the call returns
        // false. It is still recorded, as entry 0 of FileDialogs.
        QVERIFY(!form_->LoadObservatoryFile(scratch, false)); // cancelled
        ui_->FileAnswers.push_back(TRecordingUiServices::TFileAnswer{{file}});
        QVERIFY(form_->LoadObservatoryFile(scratch, false));
        QCOMPARE(scratch.CCDScaleX, 0.75);
        // The values went into the caller's object; the dialog's own edits are not filled.
        QCOMPARE(form_->EdObsOrigin.Text(), QString());
        QCOMPARE(ui_->FileDialogs.at(0).Params.Filter,
                 std::string("Observatory files, *.txt|*.txt|All files, *.*|*.*"));
    }

    void ExtensionEditsAreNormalisedOnLeaving()
    {
        MakeForm();
        tst_fPref::AnswerModal(*form_, [&] {
            form_->EdRawExt.setFocus();
            form_->EdRawExt.SetText(".raw");
            // Moving the focus away is what triggers the clean-up of the edit just left: ".raw"
            // gains its star, while a bare "x" falls back to "*.*".
            form_->EdExtDslr.setFocus();
            QCOMPARE(form_->EdRawExt.Text(), QString("*.raw"));
            form_->EdExtDslr.SetText("x");
            form_->ButOk.setFocus();
            QCOMPARE(form_->EdExtDslr.Text(), QString("*.*"));
            form_->ButOk.Click();
        });
        QCOMPARE(GlobalOptions.Raw.FileExt, std::string("*.raw"));
    }

    void DefaultValuesTouchTheirPageOnly()
    {
        GlobalOptions.Stars.R_BKG = 30;
        GlobalOptions.Stars.SNGain = 9;
        GlobalOptions.Files.AddVisuKeys = false;
        GlobalOptions.Image.DuplicateOneOps = true;
        GlobalOptions.Raw.Enabled = true;
        GlobalOptions.Raw.DimX = 100;
        MakeForm();
        // Each button resets only the edits of its own page. The options were set to other values
        // beforehand so that a reset can be seen, as with the gain going from 9 to 3.5.
        form_->ButDefaultStars.Click();
        QCOMPARE(form_->EdRadius3.GetIntValue(), 10);
        QCOMPARE(form_->EdGain.GetValue(), 3.5);
        QVERIFY(form_->CBDupOne.Checked());
        form_->ButDefaultFITS.Click();
        QVERIFY(form_->CBVisu.Checked());
        form_->ButDefaultRaw.Click();
        QVERIFY(!form_->CBRawEnable.Checked());
        // The raw page's defaults switch raw reading off but keep the image size that was entered.
        QCOMPARE(form_->EdRawX.GetIntValue(), 100);
        form_->ButDefaultsOpt.Click();
        QVERIFY(!form_->CBDupOne.Checked());
        // Nothing is stored before OK.
        QCOMPARE(GlobalOptions.Stars.R_BKG, 30);
        QVERIFY(!GlobalOptions.Files.AddVisuKeys);
    }

    void TheRingPreviewFollowsTheApertureEdits()
    {
        MakeForm();
        // A reference to the dialog's own surface, so the redraw after the edit is seen without
        // fetching it again.
        const TImg32& ring = form_->RingSurface();
        QVERIFY(ring.Width % 8 == 0 && ring.Height % 8 == 0);
        // The integer division rounds down to a multiple of 8: a box 215 wide gives 195 / 8 * 8 =
        // 192.
        QCOMPARE(ring.Width, (form_->GBPhotometry.width() - 20) / 8 * 8);
        // A point 30 pixels right of the centre, whose colour has to change when the first
        // diameter becomes 30.
        const uint32_t before = ring.GetPixel(ring.Width / 2 + 30, ring.Height / 2);
        form_->EdDiameter1.SetValue(30);
        QVERIFY(ring.GetPixel(ring.Width / 2 + 30, ring.Height / 2) != before);
    }

    void FolderAndFileButtons()
    {
        MakeForm();
        const std::string folder = user_->path().toStdString();
        // An edit's existing folder is where the browser starts; the choice
        // comes back with a trailing slash.
        form_->EdOpenDir.SetText(QString::fromStdString(folder));
        ui_->FolderAnswers.push_back(folder + "/images");
        form_->ButOpenDir.Click();
        QCOMPARE(ui_->FolderDialogs.at(0).Folder, folder);
        QCOMPARE(ui_->FolderDialogs.at(0).Title, std::string("Options"));
        QCOMPARE(form_->EdOpenDir.Text().toStdString(), folder + "/images/");
        form_->EdSaveDir.SetText("/no/such/folder");
        // No answer is queued, so the dialog is cancelled: the edit keeps its text, although its
        // missing folder could not be used as the starting point.
        form_->ButSaveDir.Click();
        QCOMPARE(ui_->FolderDialogs.at(1).Folder, StandInFolder("C:\\"));
        QCOMPARE(form_->EdSaveDir.Text(), QString("/no/such/folder"));
        // A typed user-files folder that is missing beeps; the browser starts
        // in the default one.
        form_->EdUserFiles.SetText(" /no/such/folder ");
        form_->ButBrowseUserFiles.Click();
        QCOMPARE(ui_->Beeps, 1);
        QCOMPARE(ui_->FolderDialogs.at(2).Folder, GlobalOptions.DefaultUserFilesDir());
        // A database in the star database folder is kept by its bare name.
        ui_->FileAnswers.push_back(
            TRecordingUiServices::TFileAnswer{{GlobalOptions.StarDatabaseDir() + "my.txt"}});
        form_->ButOpenDatabase.Click();
        QCOMPARE(form_->EdStarDatabase.Text(), QString("my.txt"));
        ui_->FileAnswers.push_back(TRecordingUiServices::TFileAnswer{{folder + "/other.txt"}});
        form_->ButOpenDatabase.Click();
        // Outside the star database folder the full path is kept, since a bare name would not tell
        // where the file is.
        QCOMPARE(form_->EdStarDatabase.Text().toStdString(), folder + "/other.txt");
    }

    void AFileDroppedOnTheAdesMemo()
    {
        MakeForm();
        const std::string psv = UserFile("header.PSV");
        platform::SaveStringListUTF8(psv, {"version=2017", "observatory", "! mpcCode Q62"});
        // The extension is matched whatever its case. Only the first of several dropped files is
        // read: the second does not exist, yet there is no beep.
        form_->AdesMemoDrop({psv, UserFile("second.txt")});
        QCOMPARE(form_->MemoMpcAdes.Text(), QString("version=2017\nobservatory\n! mpcCode Q62"));
        QCOMPARE(ui_->Beeps, 0);
        for (const std::vector<std::string>& files :
             {std::vector<std::string>{UserFile("header.doc")},
              std::vector<std::string>{UserFile("gone.txt")}, std::vector<std::string>{}}) {
            form_->AdesMemoDrop(files);
        }
        // One beep for each refused drop, the empty list included, and the memo keeps the text
        // loaded before.
        QCOMPARE(ui_->Beeps, 3);
        QCOMPARE(form_->MemoMpcAdes.Text(), QString("version=2017\nobservatory\n! mpcCode Q62"));
    }

    void ShowMarksAMissingUserFolderAndTheScreenScale()
    {
        GlobalOptions.Files.UserFilesDir = "/no/such/folder";
        MakeForm();
        tst_fPref::AnswerModal(*form_, [&] {
            // A user folder that does not exist is kept in the edit but shown in red.
            QCOMPARE(form_->EdUserFiles.palette().color(QPalette::Text), QColor(Qt::red));
            QVERIFY(form_->ButWindowsDPI.Text().startsWith("Windows DPI scaling"));
            QVERIFY(form_->ButWindowsDPI.Text().endsWith(" ..."));
            QCOMPARE(form_->LabPixelScale2.Text(), QString());
            QVERIFY(form_->LabPixelScale.Text().startsWith("Pixel scale  "));
            form_->ButCa.Click();
        });
    }

    void ShowOptionsLeavesTheRawPage()
    {
        MakeForm();
        tst_fPref::AnswerModal(*form_, [&] { form_->ButCa.Click(); });
        form_->PCOptions.setCurrentWidget(&form_->TabRaw);
        tst_fPref::AnswerModal(*form_, [&] {
            // A plain show keeps the page that was open last, here the raw page chosen while the
            // dialog was hidden.
            QCOMPARE(form_->PCOptions.currentWidget(), &form_->TabRaw);
            form_->ButCa.Click();
        });
        // The three calls below open the dialog modally by themselves, so a hook has to cancel it
        // each time or they would not return.
        SetModalHook([&](TForm&) { form_->ButCa.Click(); });
        form_->ShowOptions();
        // Unlike a plain show, ShowOptions moves from the raw page to the first one, while the
        // next two calls each open their own page.
        QCOMPARE(form_->PCOptions.currentIndex(), 0);
        form_->ShowObservatoryPage();
        QCOMPARE(form_->PCOptions.currentWidget(), &form_->TabObservatory);
        form_->ShowRawPage();
        QCOMPARE(form_->PCOptions.currentWidget(), &form_->TabRaw);
        SetModalHook(nullptr);
    }
};

// The .moc include after this line must stay below the class, whose Q_OBJECT code it supplies.
ORVETICA_GUI_TEST_MAIN(TestFormOptions)
#include "tst_fPref.moc"
