/*
 * Clicks the main window's menu items and toolbar buttons and checks the effect: which items are
 * enabled, what changes in documents and options, and which window opens. Images come from
 * OpenImage(); filter dialogs are replaced by recorders made through installed factories, and
 * modal forms are answered by a hook, so no test waits for a user. Factories, hooks and several
 * windows are global to the process and decide which items a main window enables. Tests therefore
 * install them at a chosen moment, before the window is made or before another image is opened,
 * and cleanup() removes them again.
 */
#include "gui/support/GuiTestMain.h"

#include "core/app/FakeFrame.h"
#include "core/support/ScriptedAskPrompts.h"
#include "tools/IFormMask.h"

#include "app/browser/fBrowse.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterTool.h"
#include "app/dialogs/fFullScr.h"
#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/MainMenuItems.h"
#include "app/mainwindow/ToolbarGlyphs.h"
#include "app/startup/SingleInstance.h"
#include "atlas/fOptionsChart.h"
#include "base/options/TOVOptions.h"
#include "devicewindows/ScriptEvents.h"
#include "dialogs/fNew.h"
#include "documents/forms/IFormStats.h"
#include "documents/forms/LiveDialogs.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/fJpeg.h"
#include "platform/Clock.h"
#include "script/fScript.h"
#include "tools/ToolWindowMaker.h"
#include "tools/fStats.h"
#include "tools/fZoom.h"
#include "ui/IMainForm.h"
#include "ui/QKDialogs.h"
#include "ui/TDMFile.h"
#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TCheckBox.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TPaintBox.h"
#include "vcl/TTimer.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

// The image that OpenImage() loads each time; the Open dialog sums it up as 20 x 21 x 16.
const std::string kScaleFits = std::string(ORVETICA_TEST_DATA) + "/fits/scale.fits";

// A live dialog that only records how it was launched; it holds its slot
// while it lives.
class TRecordedLiveDialog : public ILiveDialog
{
public:
    explicit TRecordedLiveDialog(TLiveDialog kind) : kind_(kind) {}
    ~TRecordedLiveDialog() override
    {
        // Clears the slot only while it still points to this object, so a recorder that dies late
        // cannot wipe out a newer dialog of the same kind.
        if (LiveDialog(kind_) == this) LiveDialog(kind_) = nullptr;
    }
    // Keeps a copy of every launch, so a test can read its settings, such as HighPass, after the
    // click has returned.
    void SetDocument(const TLiveLaunch& launch) override { Launches.push_back(launch); }
    void Show() override { ++Shows; }
    void DocumentClosing(TAstroDocument*) override {}

    std::vector<TLiveLaunch> Launches;
    int32_t Shows = 0;

private:
    TLiveDialog kind_;
};

// Each private slot is one test, run between init() and cleanup(). MakeMainForm() is left to the
// tests, since many of them install a factory or set an option that the window has to find at its
// start.
class TestMainMenus : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;
    std::unique_ptr<QTemporaryDir> config_;
    platform::TManualClock clock_{100000};
    std::unique_ptr<TMainForm> main_;
    // Owns the recorders; the program gets plain pointers to them. Entries stay until
    // CloseDialogs(), so a test can inspect them after the click.
    std::vector<std::unique_ptr<TRecordedLiveDialog>> dialogs_;

    // The main window comes up disabled. It is enabled here at once, because the tests act as a
    // user who already works with it.
    void MakeMainForm()
    {
        main_.reset(CreateForm<TMainForm>());
        main_->Show();
        main_->setEnabled(true);
        QApplication::processEvents();
    }
    // Opens the same file in a new window at each call, which also brings the menu states up to
    // date. The returned document lives only as long as its window.
    TAstroDocument* OpenImage()
    {
        TAstroDocument* document = OVMasterImage->OpenFile(kScaleFits, 0, false);
        QApplication::processEvents();
        return document;
    }
    // Installs a factory for Kind whose dialogs are kept for the test.
    void InstallDialog(TLiveDialog kind)
    {
        // Each call of the factory adds one recorder, so the size of dialogs_ tells how many
        // dialogs were made.
        SetLiveDialogFactory(kind, [this, kind]() -> ILiveDialog* {
            dialogs_.push_back(std::make_unique<TRecordedLiveDialog>(kind));
            return dialogs_.back().get();
        });
    }
    // Stands for the user closing the dialogs: the recorders' destructors free their slots, and a
    // later click makes a new recorder at index 0.
    void CloseDialogs() { dialogs_.clear(); }

private slots:
    void init()
    {
        config_ = std::make_unique<QTemporaryDir>();
        // A folder for each test, so toolbar layouts, recent files and options stored by one test
        // are not read by the next.
        qputenv("ORVETICA_CONFIG_DIR", config_->path().toUtf8());
        ResetGlobalOptions();
        GlobalOptions.InitRuntime();
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        platform::SetClock(&clock_);
        SetManualTimers(&clock_);
        InitializeCommands();
        InstanceMode = InstanceFirst;
    }
    void cleanup()
    {
        // The recorders go first, while the program is still complete, and free the slots they
        // hold.
        CloseDialogs();
        // Without a factory the filter items are disabled. One left behind would enable an item in
        // a test that expects it to wait, such as Gauss1.
        for (TLiveDialog kind : AllLiveDialogs())
            SetLiveDialogFactory(kind, {});
        ScriptWindowShower() = nullptr;
        if (TFormScript* script = FindForm<TFormScript>()) delete script;
        // Some tests leave their hook installed. It refers to local variables that no longer exist
        // by now, so it must not be called again.
        SetModalHook(nullptr);
        vcl::TFormFactory<IFormNew>::Release();
        vcl::TFormFactory<IFormNew>::Install({});
        // The JPEG window is kept after its first use, so it has to be deleted here; if no test
        // made one, this deletes a null pointer, which does nothing.
        delete FindForm<TFormJpeg>();
        for (IFormZoom* zoom : ZoomWindows().Windows())
            delete dynamic_cast<TFormZoom*>(zoom);
        ToolWindowMaker<IFormZoom>() = {};
        // After the tool windows, but before the commands, the timers and the clock that the main
        // window uses.
        main_.reset();
        FinalizeCommands();
        SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        SetUiServices(nullptr);
    }

    void EveryItemHasAHandlerOrIsListedAsWaiting()
    {
        MakeMainForm();
        for (const TMainMenuItem& def : MainMenuItems()) {
            vcl::TMenuItem& item = main_->Item(def.Name);
            const bool submenu = item.Count() > 0 || def.Name == "Reopen1" || def.Name == "MaskReopen1";
            // Separators and submenus need no handler. The two reopen menus are named above
            // because they may be empty, and a count of 0 would make them look like ordinary
            // items.
            if (def.Caption == "-" || submenu) continue;
            const bool waiting = IsUnwiredMainMenuItem(def.Name);
            // The comparison of two booleans is an exclusive or: an item has a handler or is
            // listed as waiting, but not both and not neither. The item's name is printed on
            // failure.
            QVERIFY2(static_cast<bool>(item.OnClick) != waiting, std::string(def.Name).c_str());
            if (waiting) QVERIFY2(!item.Enabled(), std::string(def.Name).c_str());
        }
        QCOMPARE(main_->MainMenu1.Items().Count(), 13);
        QCOMPARE(main_->Item("File1").Caption(), QString("&File "));
        // Access keys: the first free letter of each level.
        QCOMPARE(main_->Item("New1").Caption(), QString("&New"));
        QCOMPARE(main_->Item("Open1").Caption(), QString("&Open"));
        QCOMPARE(main_->Item("PasteAsNew1").Caption(), QString("&Paste as new image"));
        // The letter P already belongs to "Paste as new image" on the same level, so the next
        // letter of the word is taken: "P&aste into".
        QCOMPARE(main_->Item("PasteIntoSubmenu1").Caption(), QString("P&aste into"));
    }

    void ALiveFilterItemWaitsForItsDialog()
    {
        MakeMainForm();
        OpenImage();
        // An image is open here, so the missing dialog factory is the only reason left for the
        // item to be disabled.
        QVERIFY(!main_->Item("Gauss1").Enabled());
        InstallDialog(TLiveDialog::Gauss);
        // The next image window that opens brings the menus up to date.
        OpenImage();
        QVERIFY(main_->Item("Gauss1").Enabled());
        QVERIFY(main_->Item("Histogram1").Enabled() == false); // its window is not in the program yet
        main_->Item("Gauss1").Click();
        QCOMPARE(dialogs_.size(), size_t(1));
        QCOMPARE(dialogs_[0]->Shows, 1);
    }

    void NoImageLeavesOnlyTheAlwaysAvailableItems()
    {
        // With the factory in place, DDP1 can be disabled only for want of an image, which is what
        // this test is about.
        InstallDialog(TLiveDialog::Ddp);
        MakeMainForm();
        for (const char* name : {"DDP1", "Save16bit1", "Undo1", "Duplicate1", "WindowCascade1", "FileClose1",
                                 "OptimizeJPEG1", "AperturePhotometry1"})
            QVERIFY2(!main_->Item(name).Enabled(), name);
        for (const char* name :
             {"New1", "Open1", "ZoomMode1", "Toolbars1", "Toolb6", "MaskCreate1", "AnnHideAll1"})
            QVERIFY2(main_->Item(name).Enabled(), name);
        // The separator above the list of image windows is hidden while there is none to list;
        // TheWindowMenuListsSixImages sees it shown.
        QVERIFY(!main_->Item("N23").Visible());
        // The toolbar buttons follow their items.
        QVERIFY(!main_->ButtonOf("Save16bit1")->Action().isEnabled());
        QVERIFY(main_->ButtonOf("Open1")->Action().isEnabled());
    }

    // High pass and low pass share one dialog kind, and the HighPass flag of the launch tells them
    // apart. The button must set the flag and the low pass item must leave it off.
    void TheHighPassButtonOpensTheHighPassDialog()
    {
        InstallDialog(TLiveDialog::LowPass);
        MakeMainForm();
        OpenImage();
        main_->ButtonOf("Highpass1")->Click();
        QCOMPARE(dialogs_.size(), size_t(1));
        QVERIFY(dialogs_[0]->Launches.at(0).HighPass);
        // Frees the slot, so the second click makes its own recorder and at(0) below is that one
        // and not the first.
        CloseDialogs();
        main_->Item("Lowpass1").Click();
        QVERIFY(!dialogs_.at(0)->Launches.at(0).HighPass);
    }

    // Scripts reach the menu through the main window's interface, by the
    // item's name; an unknown name does nothing.
    void AMenuItemRunsByItsName()
    {
        InstallDialog(TLiveDialog::Gauss);
        MakeMainForm();
        OpenImage();
        IMainForm* form = ApplicationMainForm();
        QVERIFY(form != nullptr);
        form->RunMenuItem("NoSuchItem1");
        QCOMPARE(dialogs_.size(), size_t(0));
        // The name leads to the same handler as a click on the item, so one recorder is made and
        // shown once.
        form->RunMenuItem("Gauss1");
        QCOMPARE(dialogs_.size(), size_t(1));
        QCOMPARE(dialogs_[0]->Shows, 1);
    }

    void RemoveStarsWithShiftRemovesTheFoundStarsAtOnce()
    {
        InstallDialog(TLiveDialog::Remove);
        MakeMainForm();
        TAstroDocument* document = OpenImage();
        // Gives the command one star to remove. The test then counts undo levels: one more for the
        // direct removal, and one more again when the dialog is opened.
        document->Stars.AddPixelStar(10, 10, 6, 2, 8, 0);
        const int32_t levels = document->UndoLevelCount();
        ui_->SetKeyDown(VK_SHIFT, true);
        main_->Item("RemoveStars1").Click();
        // No dialog although its factory is installed: Shift alone removes the stars directly.
        QVERIFY(dialogs_.empty());
        QCOMPARE(document->UndoLevelCount(), levels + 1);
        // Ctrl+Shift goes to the dialog, which prepares an undo level first.
        ui_->SetKeyDown(VK_CONTROL, true);
        main_->Item("RemoveStars1").Click();
        QCOMPARE(dialogs_.size(), size_t{1});
        QCOMPARE(document->UndoLevelCount(), levels + 2);
    }

    void MaskViewAndGridSwitches()
    {
        MakeMainForm();
        OpenImage();
        // MaskLayerView is 0 for off, 1 for the layer and 2 for transparency, so the two items
        // exclude each other. Clicking the active one switches back to 0, while clicking the other
        // one goes directly from 1 to 2 and moves the check mark.
        main_->Item("ShowLayer1").Click();
        QCOMPARE(int(GlobalOptions.MaskLayerView), 1);
        QVERIFY(main_->Item("ShowLayer1").Checked());
        main_->Item("ShowLayer1").Click();
        QCOMPARE(int(GlobalOptions.MaskLayerView), 0);
        main_->Item("ShowLayer1").Click();
        main_->Item("ShowTransparency1").Click();
        QCOMPARE(int(GlobalOptions.MaskLayerView), 2);
        QVERIFY(!main_->Item("ShowLayer1").Checked());
        QVERIFY(main_->Item("ShowTransparency1").Checked());

        // Ctrl: marker off and coordinates on -> both on; again -> both off.
        GlobalOptions.Image.GridMarker = false;
        GlobalOptions.Image.GridCoordinates = true;
        ui_->SetKeyDown(VK_CONTROL, true);
        main_->Item("EquatorialGrid1").Click();
        QVERIFY(GlobalOptions.Image.GridMarker && GlobalOptions.Image.GridCoordinates);
        main_->Item("EquatorialGrid1").Click();
        QVERIFY(!GlobalOptions.Image.GridMarker && !GlobalOptions.Image.GridCoordinates);
        ui_->SetKeyDown(VK_CONTROL, false);
        // Without Ctrl only the marker changes: both were off, so afterwards the marker is on and
        // the coordinates are still off.
        main_->Item("EquatorialGrid1").Click();
        QVERIFY(GlobalOptions.Image.GridMarker);
        QVERIFY(!GlobalOptions.Image.GridCoordinates);

        // A click does not flip a check by itself: the handler sets it once.
        const bool grid = GlobalOptions.ShowGrid;
        // trigger() takes the way of a real click through the Qt action. If the action toggled its
        // own check as well, the mark would end up opposite to the option.
        main_->Item("Grid1").Action().trigger();
        QCOMPARE(GlobalOptions.ShowGrid, !grid);
        QCOMPARE(main_->Item("Grid1").Checked(), !grid);
    }

    // The check mark means "hidden", the opposite of AnnotationsVisible. If annotations are shown
    // at first, the button's click gives visible = false and checked = true, and the item's click
    // turns both back. Item and button must agree whichever of them was used.
    void HideAnnotationsTwiceRestoresTheSwitch()
    {
        MakeMainForm();
        OpenImage();
        const bool shown = GlobalOptions.AnnotationsVisible;
        main_->ButtonOf("AnnHideAll1")->Click();
        QCOMPARE(GlobalOptions.AnnotationsVisible, !shown);
        QCOMPARE(main_->ButtonOf("AnnHideAll1")->Action().isChecked(), shown);
        main_->Item("AnnHideAll1").Click();
        QCOMPARE(GlobalOptions.AnnotationsVisible, shown);
        QCOMPARE(main_->Item("AnnHideAll1").Checked(), !shown);
        QCOMPARE(main_->ButtonOf("AnnHideAll1")->Action().isChecked(), !shown);
    }

    void CopyAllAnnotationsCancelledCopiesNothing()
    {
        MakeMainForm();
        TAstroDocument* first = OpenImage();
        // The copy needs a second open image as its target; without one there would be nothing to
        // ask about.
        TAstroDocument* second = OpenImage();
        QVERIFY(first != nullptr && second != nullptr);
        ui_->Answers.push_back(IDCANCEL);
        main_->Item("AnnCopyTo1").Click();
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Confirm"));
        // rfind() with position 0 can only match at the very start, so this tests the beginning of
        // the text and leaves open which image is named after it.
        QVERIFY(ui_->Boxes[0].Text.rfind("Copy all annotations to:\r", 0) == 0);
        QVERIFY(!first->HasAnnotations() && !second->HasAnnotations());
    }

    // A shortcut and a menu click both end at the item's Qt action, and a disabled action does not
    // run when triggered. The handler is replaced by a counter, so a run would show without
    // touching an image.
    void ADisabledItemIgnoresItsShortcut()
    {
        MakeMainForm();
        main_->activateWindow();
        vcl::TMenuItem& undo = main_->Item("Undo1");
        QVERIFY(!undo.Enabled());
        QCOMPARE(undo.ShortCut(), QKeySequence(Qt::Key_F9));
        int32_t runs = 0;
        undo.OnClick = [&runs](vcl::TComponent*) { ++runs; };
        undo.Action().trigger();
        QCOMPARE(runs, 0);
        // Paste as new checks its own state too, for a call past the menu.
        main_->Item("PasteAsNew1").SetEnabled(false);
        main_->ButtonOf("PasteAsNew1")->Click();
        QCOMPARE(main_->MDIChildCount(), 0);
    }

    // The dialog takes over the window, so the menu bar is disabled while it is open. This may
    // happen only once the dialog exists: disabled after a failed start, the bar would have nobody
    // to enable it again.
    void HistogramStretchTakesTheMenuBarOnlyWhenItOpens()
    {
        // A factory that cannot make the window: the bar stays usable.
        SetLiveDialogFactory(TLiveDialog::HistoFilter, []() -> ILiveDialog* { return nullptr; });
        MakeMainForm();
        OpenImage();
        main_->Item("HistogramStretch1").Click();
        QVERIFY(main_->MenuBarEnabled());
        InstallDialog(TLiveDialog::HistoFilter);
        main_->Item("HistogramStretch1").Click();
        QVERIFY(!main_->MenuBarEnabled());
        CloseDialogs();
        // The recorder only frees its slot when it goes and does not give the bar back, so the
        // test does this itself.
        main_->SetMenuBarEnabled(true);
        QVERIFY(main_->MenuBarEnabled());
    }

    void TheWindowMenuListsSixImages()
    {
        MakeMainForm();
        std::vector<TAstroDocument*> documents;
        // Seven images are one more than the menu lists. The seventh still adds an entry, as the
        // count shows when one image is closed: 20 goes down to 19.
        for (int i = 0; i < 7; ++i)
            documents.push_back(OpenImage());
        QCOMPARE(main_->Window1.Count(), 20);
        QVERIFY(main_->Item("N23").Visible());
        documents.front()->Close();
        QApplication::processEvents();
        QCOMPARE(main_->Window1.Count(), 19);
    }

    void TheToolbarItemsShowAndHideTheirBars()
    {
        MakeMainForm();
        QVERIFY(main_->Item("Toolb3").Checked());
        main_->Item("Toolb3").Click();
        // isHidden() reads the bar's own state. isVisible() would also depend on the windows
        // around it.
        QVERIFY(main_->TBTBThird.isHidden());
        QVERIFY(!main_->Item("Toolb3").Checked());
        QVERIFY(main_->TBTWDock.isHidden());
        main_->ButtonOf("Toolb6")->Click();
        QVERIFY(!main_->TBTWDock.isHidden());
        QCOMPARE(main_->ButtonOf("BinPixel2")->Action().text(), QString("Binning 2 x 2"));
        // The hint has the VCL form with two parts, the short text before the bar and the long
        // text after it.
        QCOMPARE(main_->ButtonOf("Open1")->Hint(), QString("Open|Open"));
    }

    void ToolbarButtonsShowTheirGlyphsInThreeLooks()
    {
        // Has to outlive the main window, which is why this test destroys the window itself in its
        // last line and does not leave it to cleanup().
        TDMFile data;
        GlobalOptions.Misc.IconsMode = 3;
        MakeMainForm();
        QCOMPARE(main_->TBTBMain.iconSize(), QSize(28, 28));
        QCOMPARE(main_->TBTBMain.toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(main_->TBILMain.Height(), 28);
        const QIcon icon = main_->ButtonOf("ZoomPlus")->Action().icon();
        // One icon carries the three looks: normal, disabled and, under Qt's Active mode, the one
        // shown below the mouse. All are asked for at 28 pixels, the size of icon mode 3, so no
        // scaling blurs the comparison.
        QVERIFY(!icon.isNull());
        const QImage normal = icon.pixmap(28, 28, QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(28, 28, QIcon::Disabled).toImage();
        const QImage hot = icon.pixmap(28, 28, QIcon::Active).toImage();
        QCOMPARE(normal.size(), QSize(28, 28));
        QVERIFY(normal != disabled);
        QVERIFY(normal != hot);
        // The key colour is see-through, the ink is not.
        QCOMPARE(qAlpha(normal.pixel(0, 0)), 0);
        int32_t opaque = 0;
        for (int32_t y = 0; y < 28; ++y)
            for (int32_t x = 0; x < 28; ++x)
                opaque += qAlpha(normal.pixel(x, y)) == 255 ? 1 : 0;
        // More than 28 opaque pixels is more than one full row of the glyph, enough to rule out an
        // empty or almost empty picture.
        QVERIFY(opaque > 28);
        // The menu item shows the button's glyph, cell for cell.
        QCOMPARE(main_->Item("ZoomPlus").ImageIndex, ToolbarGlyphIndex("ZoomPlus"));
        QCOMPARE(main_->Item("ZoomPlus").Action().icon().pixmap(28, 28).toImage(), normal);
        // A smaller icon mode takes the 20-pixel strip.
        main_->SetIconsMode(1);
        QCOMPARE(main_->TBILMain.Height(), 20);
        // value(0) gives an invalid size for an empty list, so an icon without a picture fails the
        // comparison and does not crash the test.
        QCOMPARE(main_->ButtonOf("ZoomPlus")->Action().icon().availableSizes().value(0), QSize(20, 20));
        main_.reset();
    }

    // A tool window placed over the side panel has to follow it in two cases: when the panel's
    // grip is dragged and when the main window changes its width. The positions are compared in
    // screen coordinates, because the tool window is not a child of the panel.
    void ToolWindowsOnTheSidePanelTravelWithIt()
    {
        MakeMainForm();
        main_->resize(1200, 800);
        main_->ButtonOf("Toolb6")->Click();
        QApplication::processEvents();
        OpenImage();
        InstallStatisticsWindow();
        TOVMasterTool::ShowStatistics();
        QApplication::processEvents();
        TFormStats* tool = nullptr;
        StatisticsWindows().ForEach([&](IFormStats& window) { tool = dynamic_cast<TFormStats*>(&window); });
        QVERIFY(tool != nullptr);
        const int32_t panelLeft = main_->PanDock.mapToGlobal(QPoint(0, 0)).x();
        // Six pixels inside the panel's left edge is near enough to count as lying on it, yet off
        // the edge, so the later snap to the new edge can be seen.
        tool->move(panelLeft + 6, tool->y());
        // The grip dragged 30 pixels outwards: the window lands on the new
        // left edge with the panel's width.
        main_->PBDockResizeMouseDown(900);
        // The panel is on the right, so a move to the left, from 900 to 870, makes it wider.
        main_->PBDockResizeMouseMove(870);
        QApplication::processEvents();
        main_->PBDockResizeMouseUp();
        const int32_t newLeft = main_->PanDock.mapToGlobal(QPoint(0, 0)).x();
        QVERIFY(newLeft < panelLeft);
        QCOMPARE(tool->x(), newLeft);
        QCOMPARE(tool->width(), main_->PanDock.width());
        // A wider main window moves it along the panel on the right.
        const int32_t before = tool->x();
        main_->resize(main_->width() + 50, main_->height());
        QApplication::processEvents();
        // The panel keeps its width at the right border, so a main window wider by 50 pixels moves
        // panel and tool window by the same 50.
        QCOMPARE(tool->x(), before + 50);
        // Neither this test's main window nor cleanup() takes care of the statistics window, so
        // the test deletes it.
        delete tool;
    }

    // Runner takes the place of the dialog's modal run: it gets the real file dialog, plays the
    // user's selections and returns the result. The preview is read inside it, while the dialog is
    // in use, and compared after the command has returned.
    void TheOpenCommandPreviewsAndOpensEveryChosenFile()
    {
        MakeMainForm();
        TOpenAstroDialog& dialog = main_->OpenDialog();
        const QString folder = QFileInfo(QString::fromStdString(kScaleFits)).absolutePath();
        int32_t tagShown = -1;
        QString caption;
        QString summary;
        QImage picture;
        int32_t tagMissing = -1;
        QImage crossed;
        dialog.Runner = [&](QDialog& d) {
            auto& files = static_cast<QFileDialog&>(d);
            // Sends the signal that Qt gives when the user moves to another file, which is what
            // makes the preview load.
            emit files.currentChanged(QString::fromStdString(kScaleFits));
            tagShown = dialog.Tag;
            caption = dialog.CheckPreview().Caption();
            summary = dialog.HeaderLabel().Caption();
            picture = dialog.PicturePaintBox().grab().toImage();
            emit files.currentChanged(folder + QStringLiteral("/missing.fit"));
            tagMissing = dialog.Tag;
            crossed = dialog.PicturePaintBox().grab().toImage();
            files.setDirectory(folder);
            // Several names in quotes, as a user would type them into the name box. They are
            // relative, so the folder has to be set first.
            files.selectFile(QStringLiteral("\"scale.fits\" \"missing.fit\" \"arange.fits\""));
            return int(QDialog::Accepted);
        };
        main_->Open1Click();
        QCOMPARE(tagShown, 1);
        QCOMPARE(caption, QStringLiteral("scale.fits"));
        QVERIFY2(summary.startsWith(QStringLiteral("20 x 21 x 16    ")), qPrintable(summary));
        const QColor face = vcl::ToQColor(vcl::clBtnFace);
        // The middle pixel differs from the button face colour of the background, so a picture was
        // really drawn.
        QVERIFY(picture.pixelColor(picture.width() / 2, picture.height() / 2) != face);
        // No picture: a light red frame with its diagonals, the caption back to "Preview".
        QCOMPARE(tagMissing, 0);
        QCOMPARE(dialog.CheckPreview().Caption(), QStringLiteral("Preview"));
        // Four points prove the crossed frame: the corner, the middle where the diagonals meet,
        // and the top edge are light red. At a quarter of the width the diagonals pass at one and
        // three quarters of the height, so the point at half the height keeps the background
        // colour.
        QCOMPARE(crossed.pixelColor(1, 1), QColor(0xEC, 0xB8, 0xB8));
        QCOMPARE(crossed.pixelColor(crossed.width() / 2, crossed.height() / 2), QColor(0xEC, 0xB8, 0xB8));
        QCOMPARE(crossed.pixelColor(crossed.width() / 2, 1), QColor(0xEC, 0xB8, 0xB8));
        QCOMPARE(crossed.pixelColor(crossed.width() / 4, crossed.height() / 2), face);
        // The missing file is passed over; the next show starts in the folder left.
        QCOMPARE(main_->MDIChildCount(), 2);
        // Two of the three names opened a window, but the whole choice makes only one entry in the
        // recent list.
        QCOMPARE(main_->RecentMng.Entries().size(), size_t(1));
        QCOMPARE(dialog.InitialDir, folder.toStdString());
        // Cancel opens nothing.
        dialog.Runner = [](QDialog&) { return int(QDialog::Rejected); };
        main_->Open1Click();
        QCOMPARE(main_->MDIChildCount(), 2);
    }

    void TheScriptItemsOpenTheScriptWindow()
    {
        MakeMainForm();
        // Without an installed script window the item is disabled. The main window is then made
        // anew, since the second part is about what it finds at its start.
        QVERIFY(!main_->Item("DefineScript1").Enabled());
        main_.reset();
        // The next start finds the script window and the slot.
        InstallScriptWindow();
        // Only the second slot gets a file. Its item is enabled and takes the stored name, while
        // the first stays disabled under its default caption.
        GlobalOptions.Filters.ScriptFile2 = "/scripts/flat.bas";
        GlobalOptions.Filters.ScriptName2 = "Flats";
        MakeMainForm();
        QVERIFY(main_->Item("DefineScript1").Enabled());
        QVERIFY(!main_->Item("Script11").Enabled());
        QVERIFY(main_->Item("Script21").Enabled());
        QCOMPARE(main_->Item("Script21").Caption(), QString("Flats"));
        QCOMPARE(main_->Item("Script11").Caption(), QString("Script 1"));
        main_->Item("DefineScript1").Click();
        TFormScript* script = FindForm<TFormScript>();
        QVERIFY(script != nullptr);
        // The main window attaches itself to the script window when it opens it; the call below
        // then stands for a script that has come to its end.
        QVERIFY(static_cast<bool>(script->OnStop));
        // Status messages right after the start of the main window are dropped, so some time has
        // to pass before the text can appear.
        clock_.AdvanceMs(5000);
        script->OnStop();
        QCOMPARE(main_->LabInfo2.Text(), QString("Script ended"));
    }

    void TheDisplayBarFollowsTheActiveImage()
    {
        MakeMainForm();
        main_->UpdatePaletteBar();
        // Without an image the two marks rest at the ends of the bar: black at 0, white at the
        // full usable height.
        QCOMPARE(main_->Visu.BlackPosition, 0.0f);
        QCOMPARE(main_->Visu.WhitePosition, float(main_->Visu.UsableHeight()));
        TAstroDocument* document = OpenImage();
        const float min = document->Image->Minimum, max = document->Image->Maximum;
        // Cuts a quarter off each end of the image's range. With values from 0 to 100 this
        // displays 25 to 75, so both marks have to move inwards and black must stay below white.
        document->SetDisplayRange(min + (max - min) / 4, max - (max - min) / 4, 0);
        main_->UpdateDisplayBar();
        QVERIFY(main_->Visu.BlackPosition > 0.0f);
        QVERIFY(main_->Visu.WhitePosition < float(main_->Visu.UsableHeight()));
        QVERIFY(main_->Visu.BlackPosition < main_->Visu.WhitePosition);
    }

    void TheLastPaletteItemNamesTheFileOnceThereIsOne()
    {
        MakeMainForm();
        main_->UpdatePaletteBar();
        QVERIFY(!main_->FindItem("PalLast1")->Visible());
        GlobalOptions.Misc.LastPalette = "/home/observer/palettes/Ice.pal";
        // The item is brought up to date by this call, not by the change of the option. Its
        // caption is the file name alone, without the folders.
        main_->UpdatePaletteBar();
        QVERIFY(main_->FindItem("PalLast1")->Visible());
        QCOMPARE(main_->FindItem("PalLast1")->Caption(), QStringLiteral("Ice.pal"));
    }

    void MaskItemsReachThePalettesButtons()
    {
        MakeMainForm();
        SetMaskToolsFactory([]() -> IFormMask* { return new test::TFakeMaskTools(); });
        test::CallLog().clear();
        // The handlers are called directly, because no image is open and a click would depend on
        // the items being enabled. Each must reach its own button of the mask window; undo arrives
        // there as UndoRedo.
        main_->FindItem("MaskSmooth1")->OnClick(nullptr);
        main_->FindItem("MaskFormula1")->OnClick(nullptr);
        main_->FindItem("MaskUndo1")->OnClick(nullptr);
        QCOMPARE(test::CallLog(), (std::vector<std::string>{"Mask.Smooth", "Mask.Formula", "Mask.UndoRedo"}));
        // cleanup() knows nothing of the mask window, so the test removes the fake and its factory
        // itself.
        delete FormMask();
        SetMaskToolsFactory(nullptr);
    }

    // "Full screen" and the image window's V key show the active image full
    // screen, centred where the image window's view is.
    void FullScreenShowsTheActiveImageAtItsViewCentre()
    {
        MakeMainForm();
        TAstroDocument* document = OpenImage();
        document->SetZoom(2);
        const TPoint centre = document->GetViewCenter();
        std::vector<TAstroDocument*> shown;
        SetModalHook([&](TForm& form) {
            auto* view = dynamic_cast<TFormFullScreen*>(&form);
            // The hook is called for any modal form, so others are passed over.
            if (view == nullptr) return;
            shown.push_back(view->Document());
            const TPoint middle = view->ImPanel->GetViewCenter();
            // Two pixels are allowed for rounding, since the full screen view and the image window
            // differ in size and zoom.
            QVERIFY(std::abs(middle.x - centre.x) <= 2);
            QVERIFY(std::abs(middle.y - centre.y) <= 2);
            view->Close();
        });
        main_->Item("Fullscreen1").Click();
        document->SendKey('V', {});
        SetModalHook(nullptr);
        // One entry from the menu item and one from the key, both for the same document. Had
        // either way failed, the list would be shorter.
        QCOMPARE(shown, (std::vector<TAstroDocument*>{document, document}));
    }

    void BrowseOpensTheMarkedFilesOfAFolder()
    {
        QTemporaryDir folder;
        QVERIFY(QFile::copy(QString::fromStdString(kScaleFits), folder.filePath("scale.fits")));
        // The same picture under the second extension, so the browser has to list both .fits and
        // .fit.
        QVERIFY(QFile::copy(QString::fromStdString(kScaleFits), folder.filePath("copy.fit")));
        GlobalOptions.Files.OpenDir = folder.path().toStdString();
        MakeMainForm();
        int32_t listed = -1;
        SetModalHook([&](TForm& shown) {
            auto* browser = dynamic_cast<TFormBrowse*>(&shown);
            if (browser == nullptr) return;
            // The browser fills its list from a timer, so the manual time has to move on before
            // there is anything to count or mark.
            AdvanceTimers(250);
            listed = browser->LBFiles.ItemCount();
            browser->SetMarked(0, true);
            browser->SetMarked(1, true);
            browser->ButOpenClick();
        });
        main_->Item("Browse1").Click();
        SetModalHook(nullptr);
        QCOMPARE(listed, 2);
        QCOMPARE(main_->MDIChildCount(), 2);
        // The browser is kept after closing, so its chosen action must be back to none, or a later
        // run would begin with the old one.
        QCOMPARE(ExistingBrowser()->Action, TFormBrowse::kActionNone);
    }

    void NewAsksTheSizeAndAConfirmedDialogMakesADocument()
    {
        InstallFormNew();
        // The dialog remembers its last values in a static variable. It is reset before and after
        // the test, so neither this test nor a later one depends on the order in which they run.
        TFormNew::Last() = TNewImageParams{};
        MakeMainForm();
        QVERIFY(main_->Item("New1").Enabled());
        int32_t shown = 0;
        // Read by the hook through a reference. The first run presses Cancel and must leave no
        // window, although the fields were filled in; the second presses OK with the same values.
        bool confirm = false;
        SetModalHook([&](TForm& form) {
            auto* dialog = dynamic_cast<TFormNew*>(&form);
            if (dialog == nullptr) return;
            ++shown;
            dialog->EdX.SetValue(40);
            dialog->EdY.SetValue(30);
            dialog->CBColor.SetChecked(true);
            (confirm ? dialog->ButOk : dialog->ButCa).Click();
        });
        main_->Item("New1").Click();
        QCOMPARE(shown, 1);
        QCOMPARE(main_->MDIChildCount(), 0);
        confirm = true;
        main_->Item("New1").Click();
        QApplication::processEvents();
        QCOMPARE(shown, 2);
        QCOMPARE(main_->MDIChildCount(), 1);
        const TAstroDocument* document = ActiveDocument();
        QVERIFY(document != nullptr);
        QCOMPARE(document->Width(), 40);
        QCOMPARE(document->Height(), 30);
        QVERIFY(document->IsColor());
        TFormNew::Last() = TNewImageParams{};
    }

    // The window compresses the document's own display bitmap, and the
    // image window leaves its marks off only while the window shows.
    void SaveOptimizedJpegShowsTheViewModallyAndClearsTheMark()
    {
        GlobalOptions.Files.SaveMarks = true;
        MakeMainForm();
        TAstroDocument* document = OpenImage();
        QVERIFY(main_->Item("OptimizeJPEG1").Enabled());
        vcl::TBitmap* display = document->DisplayBitmap();
        QVERIFY(display != nullptr);
        // The first pixel of the top row, kept as the reference for the check after the window has
        // closed.
        const uint32_t rendered = *reinterpret_cast<const uint32_t*>(display->ScanLine(0));
        std::vector<TFormJpeg*> forms;
        bool marked = false;
        bool handed = false;
        size_t encodedBytes = 0;
        SetModalHook([&](TForm& form) {
            auto* jpeg = dynamic_cast<TFormJpeg*>(&form);
            if (jpeg == nullptr) return;
            forms.push_back(jpeg);
            marked = document->JpegPreviewShown;
            encodedBytes = jpeg->JpegBytes.size();
            jpeg->ButCompare.Click();
            // The same bitmap by address, so the window works on the display bitmap itself and not
            // on a copy.
            handed = jpeg->PreviewBitmap() == display;
            // Something drawn over the view meanwhile goes when the marks
            // are refreshed.
            *reinterpret_cast<uint32_t*>(display->ScanLine(0)) = rendered ^ 0x00FFFFFF;
            jpeg->ButOk.Click();
        });
        // OK asks where to save and writes the compressed bytes there.
        const QString saved = config_->filePath("export.jpg");
        // A single answer is queued for the first run. The second run finds none, which counts as
        // a cancelled file dialog.
        ui_->FileAnswers.push_back(TRecordingUiServices::TFileAnswer{{saved.toStdString()}});
        main_->ButtonOf("OptimizeJPEG1")->Click();
        QCOMPARE(forms.size(), size_t(1));
        QVERIFY(marked);
        QVERIFY(handed);
        QVERIFY(encodedBytes > 100);
        QVERIFY(!document->JpegPreviewShown);
        QCOMPARE(*reinterpret_cast<const uint32_t*>(display->ScanLine(0)), rendered);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes, QByteArray::fromStdString(forms[0]->JpegBytes));
        // A JPEG stream begins with the bytes FF D8, its start-of-image marker.
        QVERIFY(bytes.startsWith("\xFF\xD8"));
        file.close();
        // The window is made once and kept; a cancelled file dialog writes nothing.
        QVERIFY(QFile::remove(saved));
        main_->Item("OptimizeJPEG1").Click();
        QCOMPARE(forms.size(), size_t(2));
        QCOMPARE(forms[1], forms[0]);
        QCOMPARE(FormsOf<TFormJpeg>().size(), size_t(1));
        QVERIFY(!document->JpegPreviewShown);
        QVERIFY(!QFile::exists(saved));
        // A Cancel in the window asks for no file.
        const size_t dialogs = ui_->FileDialogs.size();
        SetModalHook([](TForm& form) {
            if (auto* jpeg = dynamic_cast<TFormJpeg*>(&form)) jpeg->ButCancel.Click();
        });
        main_->Item("OptimizeJPEG1").Click();
        // The number of file dialogs is unchanged, so Cancel ends the command before it asks for a
        // name.
        QCOMPARE(ui_->FileDialogs.size(), dialogs);
    }

    void AperturePhotometryOpensTheZoomWindowOnItsAnnulus()
    {
        // The zoom window remembers its last settings in static values; emptied here, so settings
        // of an earlier test cannot pass for those of this command.
        TFormZoom::LastValues() = {};
        MakeMainForm();
        OpenImage();
        // Without the zoom window in the program the item waits for it.
        QVERIFY(!main_->Item("AperturePhotometry1").Enabled());
        InstallZoomWindow();
        // Installing the window does not refresh the menu; opening another image does.
        OpenImage();
        QVERIFY(main_->Item("AperturePhotometry1").Enabled());
        test::TScriptedAskPrompts prompts;
        // Three numbers in the order of the question: aperture 7, gap 3, background 11. The last
        // one arrives as Ring.
        prompts.Answers.push_back(test::TScriptedAskPrompts::Ok({7, 3, 11}));
        main_->Item("AperturePhotometry1").Click();
        QCOMPARE(ZoomWindows().Count(), 1);
        auto* zoom = dynamic_cast<TFormZoom*>(ZoomWindows().Windows().front());
        QVERIFY(zoom != nullptr && zoom->isVisible());
        QCOMPARE(prompts.ManySetups.size(), size_t(1));
        QCOMPARE(prompts.ManySetups[0].Caption, std::string("Aperture, Gap, Background?"));
        QCOMPARE(zoom->Zoom.PointerKind, int32_t{zpAnnulus});
        QCOMPARE(zoom->Zoom.Aperture, 7);
        QCOMPARE(zoom->Zoom.Gap, 3);
        QCOMPARE(zoom->Zoom.Ring, 11);
        // The main window in front again: the zoom window keeps its cursor.
        zoom->PointerClick(zpCross);
        main_->activateWindow();
        QApplication::processEvents();
        // With Show doing nothing, the zoom window is not brought to the front by the command. It
        // then asks no second question and leaves the cross pointer alone.
        ToolWindowMaker<IFormZoom>().Show = [](IFormZoom&) {};
        main_->Item("AperturePhotometry1").Click();
        QCOMPARE(prompts.ManySetups.size(), size_t(1));
        QCOMPARE(zoom->Zoom.PointerKind, int32_t{zpCross});
    }

    void TheStarAtlasOptionsItemShowsItsDialog()
    {
        MakeMainForm();
        // The dialog already exists when the item is clicked, and the hook compares addresses, so
        // the item has to show this very form and not make another.
        const std::unique_ptr<TFormOptionsChart> options(CreateForm<TFormOptionsChart>(nullptr));
        int32_t shown = 0;
        SetModalHook([&](TForm& form) {
            if (&form != options.get()) return;
            ++shown;
            options->ButCa.Click();
        });
        QVERIFY(main_->Item("OptionsChart1").Enabled());
        main_->Item("OptionsChart1").Click();
        SetModalHook(nullptr);
        QCOMPARE(shown, 1);
    }
};

} // namespace

// As the test class is declared in this .cpp, its moc output is included after the class, below
// this line.
ORVETICA_GUI_TEST_MAIN(TestMainMenus)
#include "tst_MainMenus.moc"
