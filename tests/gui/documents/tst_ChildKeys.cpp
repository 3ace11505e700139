#include "gui/support/GuiTestMain.h"

#include "core/support/FakeTelescopeWindow.h"
#include "core/support/ScriptedAskPrompts.h"

#include "core/base/wcs/WcsTestSolutions.h"
#include "gui/support/ChildTestSupport.h"

#include "app/commands/TOVMaster.h"
#include "astrometry/fEditStar.h"
#include "atlas/fGoto.h"
#include "base/SexagesimalTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/IFormGUITelescope.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ChildDialogs.h"
#include "documents/view/ChildPopup.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/TTabCache.h"
#include "documents/view/ZoomTable.h"
#include "documents/view/fChild.h"
#include "documents/view/fSave.h"
#include "tools/IFormEdPixel.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ov;

namespace ov::test {

// Notes each file a dialog previews, after the preview ran.
class TKeysPreviewUiServices : public vcl::TRecordingUiServices
{
public:
    std::function<void()> AfterPreview;
    bool OpenFileDialog(vcl::TFileDialogParams& params) override
    {
        if (params.OnSelectionChange && AfterPreview) {
            auto preview = params.OnSelectionChange;
            params.OnSelectionChange = [this, preview](const std::string& file) {
                preview(file);
                AfterPreview();
            };
        }
        return TRecordingUiServices::OpenFileDialog(params);
    }
};

// The pixel editor: where it was opened, nothing painted.
class TKeysEdPixel : public IFormEdPixel
{
public:
    // The position is static because the factory creates and owns the editor; the test can read it
    // without holding the instance.
    inline static int32_t X = -1, Y = -1;
    vcl::TModalResult Execute(TAstroDocument*, int32_t x, int32_t y) override
    {
        X = x;
        Y = y;
        return vcl::mrCancel;
    }
    bool Painted() const override { return false; }
    int32_t LastX() const override { return X; }
    int32_t LastY() const override { return Y; }
};

} // namespace ov::test

// Qt Test uses one object for all its tests, so ui_ and what it has recorded last from one test to
// the next, while the area and the frame are made anew each time.
class TestChildKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMdiArea> area_;
    std::unique_ptr<test::TChildTestFrame> frame_;
    test::TKeysPreviewUiServices ui_;
    QTemporaryDir tmp_;

    TAstroDocument* Open(int32_t w = 400, int32_t h = 300, float max = 1000.0f)
    {
        // Pixel values run through 0 to 99 hundredths of max in a repeating pattern: the default
        // 1000 gives 0 to 990, and a max of 0 gives an all-black image.
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(w, h, false, true);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                document->Image->Main->SetPixel(x, y,
                                                static_cast<float>((x * 7 + y * 3) % 100) * max / 100.0f);
        document->FilePath = "/data/M1.fit";
        // If no view can be made the unique_ptr still owns the document and frees it on return.
        // After release the document lives until it is closed.
        if (!document->CreateView(0, false)) return nullptr;
        TAstroDocument* shown = document.release();
        // The range is computed after the pixels are written, as it is taken from them.
        shown->ComputeImageRange();
        shown->SetDisplayRange(0.0f, max, 0);
        shown->ShowView();
        // The mouse is placed far beyond the 1200 by 800 area, so that it isn't over the image by
        // chance.
        ui_.MousePos = {5000, 5000};
        return shown;
    }

    // The key as the window system delivers it to the focused image.
    void Key(TMainChild& child, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The window is activated and the panel focused first, so that the key takes the same way
        // through shortcuts and focus as a typed one.
        area_->activateWindow();
        child.ImPanel->setFocus();
        QTest::keyClick(child.ImPanel, key, modifiers);
    }

    static TSelRect Rect(TAstroDocument* d) { return d->SelRect; }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        TabCache().Clear();
        // The services are used through a plain pointer to a member, which cleanup resets.
        vcl::SetUiServices(&ui_);
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1200, 800);
        area_->show();
        frame_ = std::make_unique<test::TChildTestFrame>(*area_);
        // Windows are made through this factory, so it has to be in place before the first call of
        // Open.
        InstallMainChildFactory(*area_);
        InitializeCommands();
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        // Drops the dialogs that a test installed, so the next test starts with none.
        ChildDialogs() = {};
        for (vcl::TMDIChildForm* form : vcl::MDIChildForms(*area_))
            if (auto* child = dynamic_cast<TMainChild*>(form); child && child->Document)
                child->Document->ClearModified();
        area_->closeAllSubWindows();
        // Closed windows are freed later, not at once. This lets them go while the frame and the
        // area still exist; the second call does the same for what those two release.
        test::FreeReleased();
        FinalizeCommands();
        SetMainChildFactory(nullptr);
        frame_.reset();
        area_.reset();
        test::FreeReleased();
        vcl::SetUiServices(nullptr);
    }

    void ctrlKeysOfTheMainKeyboardActAsThePadKeys()
    {
        TAstroDocument* d = Open();
        TMainChild& child = *test::ChildOf(d);
        Key(child, Qt::Key_5, Qt::ControlModifier);
        QVERIFY(d->HasRectSelection());
        // Half-size ClampInt(350 / 20, 30, 300) = 30 about the centre.
        QCOMPARE(Rect(d).Width(), 61);
        Key(child, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(Rect(d).Width(), 71);
        Key(child, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(Rect(d).Width(), 81);
        Key(child, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(Rect(d).Width(), 71);
        Key(child, Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier);
        QVERIFY(!d->HasRectSelection());
    }

    void ctrlSubtractLeavesNarrowRectanglesAlone()
    {
        TAstroDocument* d = Open();
        TMainChild& child = *test::ChildOf(d);
        // One step takes 10 from both sizes. 10 by 40 would be left with no width; 11 by 4 would
        // keep a column but lose its height, so neither side is changed.
        for (const auto& [w, h] : {std::pair{10, 40}, std::pair{11, 4}}) {
            // SelectRect takes both x values and then both y values, ends included, hence the -1.
            d->SelectRect(100, 100 + w - 1, 50, 50 + h - 1);
            Key(child, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
            QCOMPARE(Rect(d).Width(), w);
            QCOMPARE(Rect(d).Height(), h);
        }
    }

    void ctrlArrowsNudgeByTheZoomedStep()
    {
        TAstroDocument* d = Open(2000, 1200);
        TMainChild& child = *test::ChildOf(d);
        child.SetPanelZoom(PercentToZoomIndex(25));
        QCOMPARE(child.ImPanel->GetZoomPercent(), 25);
        d->SelectRect(100, 199, 100, 199);
        Key(child, Qt::Key_Up, Qt::ControlModifier);
        // At 25 % one screen pixel covers 4 image pixels, so the step is 4. Up raises Y1, as y
        // grows upwards.
        QCOMPARE(Rect(d).Y1, 104);
        Key(child, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        // Shift makes the step five times as long: 100 - 5 x 4 = 80.
        QCOMPARE(Rect(d).X1, 80);
        // The centre cross goes after a second.
        QVERIFY(child.TimerDeleteCrossHair.Enabled());
    }

    void ctrlDeleteClosesAskingOnlyWithoutShift()
    {
        TAstroDocument* a = Open();
        a->SetModified(true);
        int32_t asked = 0;
        vcl::SetModalHook([&](vcl::TForm& form) {
            ++asked;
            form.SetModalResult(vcl::mrCancel);
        });
        Key(*test::ChildOf(a), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        // Cancelling the question keeps the window open, so the same document can be used for the
        // second half.
        QCOMPARE(vcl::MDIChildForms(*area_).size(), size_t{1});
        // The QPointer turns null when the window is destroyed. The raw pointer a must not be used
        // after the close.
        QPointer<TMainChild> child = test::ChildOf(a);
        Key(*child, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        // The window is freed with a delay, so it has to be flushed before isNull can tell.
        test::FreeReleased();
        QCOMPARE(asked, 1);
        QVERIFY(child.isNull());
    }

    void arrowsScrollOnlyWithTheirBarAndAreConsumed()
    {
        TAstroDocument* small = Open(100, 80);
        TMainChild& child = *test::ChildOf(small);
        int32_t key = vcl::VK_DOWN;
        // FormKeyDown takes the key by reference and sets it to 0 to mark it as used, even when
        // there is no bar to scroll.
        child.FormKeyDown(key, {});
        QCOMPARE(key, 0);
        QCOMPARE(child.ImPanel->VBarState.Position, 0);

        TAstroDocument* big = Open(3000, 3000);
        TMainChild& wide = *test::ChildOf(big);
        // At this zoom the 3000 pixel image is higher than its window, so the vertical bar is
        // there to move.
        wide.SetPanelZoom(0);
        QVERIFY(wide.ImPanel->VBarState.Visible);
        const int32_t before = wide.ImPanel->VBarState.Position;
        key = vcl::VK_DOWN;
        wide.FormKeyDown(key, {});
        QCOMPARE(key, 0);
        QVERIFY(wide.ImPanel->VBarState.Position > before);
    }

    void spaceBringsBackTheLastRectangle()
    {
        TAstroDocument* d = Open();
        TMainChild& child = *test::ChildOf(d);
        d->SelectRect(10, 60, 20, 80);
        // The first Space takes the selection away but remembers it; the second puts back the same
        // corners.
        Key(child, Qt::Key_Space);
        QVERIFY(!d->HasRectSelection());
        Key(child, Qt::Key_Space);
        QVERIFY(d->HasRectSelection());
        QCOMPARE(Rect(d).X1, 10);
        QCOMPARE(Rect(d).Y2, 80);
    }

    void mainMenuShortcutsWinOverTheImageKeys()
    {
        TAstroDocument* d = Open(3000, 2000);
        TMainChild& child = *test::ChildOf(d);
        int32_t fullScreen = 0;
        int32_t pixels = 0;
        int32_t other = 0;
        // Application-wide, as the main window's items reach an image window.
        QAction f11(area_.get());
        f11.setShortcutContext(Qt::ApplicationShortcut);
        f11.setShortcut(QKeySequence("F11"));
        QObject::connect(&f11, &QAction::triggered, [&] { ++fullScreen; });
        QAction ctrlA(area_.get());
        ctrlA.setShortcutContext(Qt::ApplicationShortcut);
        ctrlA.setShortcut(QKeySequence("Ctrl+A"));
        QObject::connect(&ctrlA, &QAction::triggered, [&] { ++pixels; });
        // A shortcut that is no main-menu item's yields to the image.
        QAction r(area_.get());
        r.setShortcutContext(Qt::ApplicationShortcut);
        r.setShortcut(QKeySequence("R"));
        QObject::connect(&r, &QAction::triggered, [&] { ++other; });
        area_->addAction(&f11);
        area_->addAction(&ctrlA);
        area_->addAction(&r);
        // A known zoom is set first, as the level is compared at the end.
        child.ZoomReset();
        area_->activateWindow();
        // Qt matches shortcuts against the active window, so without this wait the keys could
        // arrive too early and trigger none of them.
        QVERIFY(QTest::qWaitForWindowActive(area_.get()));
        Key(child, Qt::Key_F11);
        Key(child, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(fullScreen, 1);
        QCOMPARE(pixels, 1);
        Key(child, Qt::Key_R);
        // The action on R doesn't fire, although it is application-wide just like the other two:
        // the image claims the key for itself.
        QCOMPARE(other, 0);
        QCOMPARE(child.ZoomLevel(), 0);
    }

    void contextMenuShowsStarItemsNearAStar()
    {
        TAstroDocument* d = Open();
        TMainChild& child = *test::ChildOf(d);
        d->AddStarAt(100, 100);
        // The count is checked first because GetItem(0) needs a star to exist.
        QVERIFY(d->Stars.Count() > 0);
        const TStarItem* star = d->Stars.GetItem(0);
        // 3 pixels from the star still counts as near and 4 does not. DoPopup works out the items'
        // visibility anew, so it has to run after each change of the hover point.
        child.HoverX = star->X + 3;
        child.HoverY = star->Y;
        child.PopupChild.DoPopup();
        QVERIFY(child.EditStar1.Visible());
        QVERIFY(child.MPCReportAdd1.Visible());
        child.HoverX = star->X + 4;
        child.PopupChild.DoPopup();
        QVERIFY(!child.EditStar1.Visible());
        QVERIFY(!child.MPCReportAdd1.Visible());
    }

    void commentKeyAndEditPixelsItemRunTheirCommands()
    {
        TAstroDocument* d = Open();
        TMainChild& child = *test::ChildOf(d);
        d->Image->Header.SetMinimal();
        test::TScriptedAskPrompts prompts;
        // The answer is queued before the key is sent, since the prompt is shown and answered
        // during the key's handling.
        prompts.Answers.push_back({true, {}, "seeing 2.1"});
        Key(child, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(prompts.StringSetups.size(), size_t{1});
        QCOMPARE(prompts.StringSetups[0].Caption, std::string("Comment ?"));
        const std::vector<std::string>& lines = d->Image->Header.Lines();
        QVERIFY(std::find(lines.begin(), lines.end(), "COMMENT seeing 2.1") != lines.end());

        vcl::TFormFactory<IFormEdPixel>::Install([] { return std::make_unique<test::TKeysEdPixel>(); });
        child.HoverX = 12;
        child.HoverY = 34;
        // The menu has to be refreshed before the click, because it is what enables the item; the
        // editor then gets the hover point.
        child.PopupChild.DoPopup();
        QVERIFY(child.Editpixels1.Enabled());
        child.Editpixels1.Click();
        QCOMPARE(test::TKeysEdPixel::X, 12);
        QCOMPARE(test::TKeysEdPixel::Y, 34);
        // The editor instance is released before its maker is removed, so the next test finds
        // neither.
        vcl::TFormFactory<IFormEdPixel>::Release();
        vcl::TFormFactory<IFormEdPixel>::Install(nullptr);
    }

    void gotoKeyAndEditStarItemAskThroughTheInstalledDialogs()
    {
        TAstroDocument* d = Open();
        TMainChild& child = *test::ChildOf(d);
        d->Image->Header.SetMinimal();
        d->AddStarAt(100, 100);
        QVERIFY(d->Stars.Count() > 0);
        const TStarItem* star = d->Stars.GetItem(0);
        std::vector<std::string> shown;
        // One hook serves both dialogs and tells them apart by type. Any other dialog is
        // cancelled, so an unexpected one can't hang the run.
        vcl::SetModalHook([&](vcl::TForm& form) {
            if (auto* find = dynamic_cast<TFormGoto*>(&form)) {
                shown.push_back("goto");
                find->ResultRA = 150.25;
                find->ResultDec = -20.5;
                form.SetModalResult(vcl::mrOk);
            } else if (auto* edit = dynamic_cast<TFormEditStar*>(&form)) {
                shown.push_back("edit star");
                edit->EdName.SetText("Polaris");
                edit->ButOk.Click();
            } else {
                form.SetModalResult(vcl::mrCancel);
            }
        });
        const auto runBoth = [&] {
            Key(child, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
            child.HoverX = star->X;
            child.HoverY = star->Y;
            child.PopupChild.DoPopup();
            // A QVERIFY that fails in a lambda leaves the lambda and not the test, which then goes
            // on but is still reported as failed.
            QVERIFY(child.EditStar1.Visible());
            child.EditStar1.Click();
        };
        // Before the program installs them, neither asks.
        runBoth();
        QVERIFY(shown.empty());
        double ra = 0.0;
        double dec = 0.0;
        // The header has no coordinates yet; this makes sure that the ones found later come from
        // the dialog.
        QVERIFY(!d->Image->Header.GetRaDecParsed(ra, dec));

        InstallChildGoto();
        InstallChildStarEditor();
        runBoth();
        QCOMPARE(shown, (std::vector<std::string>{"goto", "edit star"}));
        QVERIFY(d->Image->Header.GetRaDecParsed(ra, dec));
        // Coordinates are compared in degrees with a tolerance, as they are read back from header
        // text.
        QVERIFY(std::fabs(ra - 150.25) < 1e-3);
        QVERIFY(std::fabs(dec + 20.5) < 1e-3);
        QCOMPARE(d->Stars.GetItem(0)->GetName(), std::string("Polaris"));
    }

    void ccdRangeFollowsTheData()
    {
        const struct
        {
            float Max;
            bool Negative;
            // The upper end is 255 if the data are not negative and fit below it, as 247.5 does.
            // Otherwise it is 65535, which the second case gets for its single negative pixel
            // although its other values stay under 200.
            float High;
        } cases[] = {{60000.0f, false, 65535.0f}, {200.0f, true, 65535.0f}, {250.0f, false, 255.0f}};
        for (const auto& c : cases) {
            TAstroDocument* d = Open(64, 48, c.Max);
            if (c.Negative) {
                d->Image->Main->SetPixel(0, 0, -12.5f);
                // The pixel is written after Open has computed the range, so the range has to be
                // computed again before the negative value counts.
                d->ComputeImageRange();
            }
            DisplayRangeCcd(*d);
            // The lower end stays 0 even with -12.5 in the data.
            QCOMPARE(d->DisplayLow(), 0.0f);
            QCOMPARE(d->DisplayHigh(), c.High);
            QCOMPARE(d->DisplayMode(), 0);
        }
    }

    void negativeOnANegativePaletteReturnsToGrey()
    {
        TAstroDocument* d = Open(64, 48);
        ApplyPlainPalette(*d, 1);
        QVERIFY(d->Image->PaletteIsKind1());
        // The command works as a switch: applied to a palette that is already negative, it goes
        // back to kind 0.
        ApplyPlainPalette(*d, 1);
        QCOMPARE(d->PaletteKind(), 0);
    }

    void palettePreviewIsUndoneByCancelAndKeptByOk()
    {
        TAstroDocument* d = Open(64, 48);
        TMainChild& child = *test::ChildOf(d);
        const QString file = QDir(tmp_.path()).filePath("red.pal");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("red\n1\n0 255 0 0\n");
        out.close();
        const auto centrePixel = [&child] {
            // Reads the first pixel of row 24 from the bottom, half of the 48 rows, and masks off
            // the top byte so that colours alone are compared.
            return child.DisplayBitmap()->Pixels32FromBottom(24)[0] & 0xFFFFFFu;
        };
        const uint32_t grey = centrePixel();
        std::vector<uint32_t> previewed;
        QString startDir;
        // Runner takes the place of the dialog's own loop. Emitting currentChanged acts as
        // highlighting a file, and the pixel is read at once, while the dialog still counts as
        // open.
        child.PalDlg->Runner = [&](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            startDir = files.directory().absolutePath();
            files.show();
            emit files.currentChanged(file);
            previewed.push_back(centrePixel());
            files.hide();
            return int(QDialog::Rejected);
        };
        // The preview shows in the window while the dialog is open.
        QVERIFY(!child.LoadPaletteFile(d->Image->Visu.Palette));
        QCOMPARE(previewed.size(), size_t{1});
        QVERIFY(previewed[0] != grey);
        // Rejecting has to restore both the picture and the palette kind, not just the stored
        // setting.
        QCOMPARE(centrePixel(), grey);
        QCOMPARE(d->PaletteKind(), 0);
        QCOMPARE(startDir, QDir(QString::fromStdString(GlobalOptions.PaletteDir())).absolutePath());
        child.PalDlg->Runner = [&file](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).selectFile(file);
            return int(QDialog::Accepted);
        };
        // This time the file is accepted without being highlighted first, so the palette has to be
        // loaded from the chosen name.
        child.OpenPalClick();
        QCOMPARE(d->PaletteKind(), 7);
        QCOMPARE(GlobalOptions.Misc.LastPalette, file.toStdString());
        QVERIFY(centrePixel() != grey);
    }

    void aladinOpensTheTargetsUrl()
    {
        TAstroDocument* d = Open();
        d->Image->Wcs = test::LinearSolution(83.6, -5.4, 200, 150, 2.0, 0.0);
        // The menu item is enabled through the solution, so both the solution and its flag are set
        // before the popup.
        d->Image->HasWcs = true;
        TMainChild& child = *test::ChildOf(d);
        child.PopupChild.DoPopup();
        QVERIFY(child.Aladin1.Enabled());
        child.Aladin1.Click();
        QCOMPARE(ui_.OpenedUrls.size(), size_t{1});
        double ra = 0.0;
        double dec = 0.0;
        // The expected address is built from the document's own target, so this checks the field
        // width and the hand-over, not the target itself.
        QVERIFY(d->GetTargetCoordinates(ra, dec));
        // 400 pixels of 2 arcseconds: the field is 0.222 degrees wide.
        QCOMPARE(ui_.OpenedUrls[0], AladinLiteURL(ra, dec, 400 * 2.0 / 3600.0));
    }

    void centerTelescopeRefusesAFarMountAndSlewsANearOne()
    {
        test::TFakeTelescopeWindow telescope;
        const struct
        {
            // The mount is 1.2 degrees of right ascension away in both cases. At declination 0
            // that is 1.2 degrees on the sky and is refused; at 60 the cosine halves it to 0.6 and
            // the slew goes ahead.
            double Dec;
            bool Slews;
        } cases[] = {{0.0, false}, {60.0, true}};
        for (const auto& c : cases) {
            TAstroDocument* d = Open();
            d->Image->Wcs = test::LinearSolution(100.0, c.Dec, 200, 150, 2.0, 0.0);
            d->Image->HasWcs = true;
            d->CenterAllowed = true;
            TMainChild& child = *test::ChildOf(d);
            // This is the solution's reference pixel, so the clicked point lies at right ascension
            // 100.
            child.HoverX = 200;
            child.HoverY = 150;
            // 1.2 degrees of right ascension east of the clicked point.
            telescope.Ra = 101.2 / 15.0;
            telescope.Dec = c.Dec;
            telescope.Slews.clear();
            // Messages stay recorded across cases and tests, so they are cleared before being
            // counted.
            ui_.Boxes.clear();
            child.PopupChild.DoPopup();
            QVERIFY(child.Centertelescope1.Visible());
            QVERIFY(child.Centertelescope1.Enabled());
            child.Centertelescope1.Click();
            QCOMPARE(telescope.Slews.size(), size_t{c.Slews ? 1u : 0u});
            // A slew uses up the permission to centre, while a refusal leaves it for another try.
            QCOMPARE(d->CenterAllowed, !c.Slews);
            if (!c.Slews) {
                QCOMPARE(ui_.Boxes.size(), size_t{1});
                QVERIFY(ui_.Boxes[0].Text.find("Telescope is too far") == 0);
            }
        }
        telescope.Connected = false;
        TAstroDocument* d = Open();
        test::ChildOf(d)->PopupChild.DoPopup();
        QVERIFY(!test::ChildOf(d)->Centertelescope1.Visible());
    }

    void tabsFollowWindowsAndHomeEndSwitch()
    {
        TAstroDocument* a = Open(64, 48);
        TAstroDocument* b = Open(64, 48);
        TMainChild& first = *test::ChildOf(a);
        // Tabs follow the order in which the windows were opened, counted from 0.
        QCOMPARE(TabCache().IndexOf(&first), 0);
        QCOMPARE(TabCache().IndexOf(test::ChildOf(b)), 1);
        int32_t key = vcl::VK_END;
        first.FormKeyDown(key, {});
        // The cast makes both sides the same pointer type; End has activated the last window.
        QCOMPARE(frame_->ActiveMDIChild(), static_cast<IMainChild*>(test::ChildOf(b)));
        a->Close();
        // first is destroyed here with its window, so the cache alone is asked afterwards.
        test::FreeReleased();
        QCOMPARE(TabCache().Count(), 1);
    }

    void maskNotVisibleIsWrittenAtARepaintOnly()
    {
        // With max 0 the image is black, so each lit pixel in the counted rows belongs to the
        // hint.
        TAstroDocument* d = Open(200, 150, 0.0f);
        TMainChild& child = *test::ChildOf(d);
        d->Image->Mask.Allocate();
        d->Image->Mask.FillEllipse(50, 50, 100, 100, TAMask::kFull, false);
        d->Image->Mask.MarkChanged();
        // These two settings keep the mask from being shown, which is when the hint is wanted.
        GlobalOptions.ShowSelection = false;
        GlobalOptions.MaskLayerView = 0;
        const auto hintPixels = [&child] {
            int32_t n = 0;
            const QImage& buffer = child.ImPanel->PBox->Buffer();
            for (int32_t y = 5; y < 30 && y < buffer.height(); ++y)
                for (int32_t x = 0; x < buffer.width(); ++x)
                    n += (buffer.pixel(x, y) & 0xFFFFFFu) != 0 ? 1 : 0;
            return n;
        };
        child.RedrawPanel();
        QVERIFY(hintPixels() > 0);
        child.ImPanel->PBox->Canvas().Brush.Color = 0;
        // Blackens rows 0 to 39, which include the counted rows 5 to 29, so that a new hint would
        // show up. Redrawing the outline alone must not write one.
        child.ImPanel->PBox->Canvas().FillRect(TRect{0, 0, 400, 40});
        child.DrawMaskOutline(false);
        QCOMPARE(hintPixels(), 0);
    }
};

ORVETICA_GUI_TEST_MAIN(TestChildKeys)
#include "tst_ChildKeys.moc"
