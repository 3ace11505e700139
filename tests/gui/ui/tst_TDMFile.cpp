#include "gui/support/GuiTestMain.h"
#include "gui/support/WidgetTestSupport.h"

#include "app/mainwindow/ToolbarGlyphs.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "ui/ButtonGlyphs.h"
#include "ui/CatalogBitmaps.h"
#include "ui/TDMFile.h"
#include "ui/TmUrlLabel.h"
#include "vcl/ControlColors.h"
#include "vcl/QtColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TCanvas.h"
#include "vcl/TCheckBox.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"
#include "vcl/TPaintBox.h"
#include "vcl/TPanel.h"
#include "vcl/UiServices.h"

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

using namespace ov;

namespace dm_file_test {

// A failed QVERIFY returns from this helper only, so the caller goes on with the failure already
// recorded. The local QFile flushes and closes when it is destroyed, so the text can be read as
// soon as this returns.
void WriteText(const QString& path, const char* text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace dm_file_test

class TestTDMFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        vcl::SetUiServices(&ui_);
        ResetGlobalOptions();
    }

    void cleanup()
    {
        // Qt Test runs all slots on one object, so ui_ lives on between tests. Anything left in
        // it, such as an unused answer, would reach the next one.
        ui_.ScreenPpi = 96;
        ui_.OpenedUrls.clear();
        ui_.FileDialogs.clear();
        ui_.FileAnswers.clear();
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void glyphStripsFollowTheScreenScale()
    {
        struct TCase
        {
            int32_t Ppi;
            int32_t Side;
        };
        // The side moves in steps, not in exact proportion: 120 ppi is 1.25 times 96, nominally
        // 20, yet gets the 16 strip, and 168 is 1.75 times, nominally 28, yet gets 32. The scale
        // is set before the TDMFile is built.
        for (const TCase& c : {TCase{96, 16}, TCase{120, 16}, TCase{144, 24}, TCase{168, 32}}) {
            ui_.ScreenPpi = c.Ppi;
            TDMFile data;
            QCOMPARE(DMFile(), &data);
            QCOMPARE(LightGlyphStrip()->Height(), c.Side);
            QCOMPARE(LightGlyphStrip()->Width(), 100 * c.Side);
            QCOMPARE(DarkGlyphStrip()->Height(), c.Side);
            // The light strip's key colour, and a drawn help icon in cell 1.
            QCOMPARE(GlyphTransparentColor(*LightGlyphStrip()), 0xF0F0F0u);
            QCOMPARE(GlyphTransparentColor(*DarkGlyphStrip()), 0x505050u);
            // Starts at 1 x 1, so the width checked below shows that LoadIconGlyph resizes the
            // bitmap it is given to the cell's side.
            vcl::TBitmap glyph(1, 1, vcl::TPixelFormat::pf32bit);
            QVERIFY(LoadIconGlyph("01_Help", glyph));
            QCOMPARE(glyph.Width(), c.Side);
        }
        // The module is reachable through DMFile() only while it lives; once the last one is
        // destroyed, it and the strip are null.
        QCOMPARE(DMFile(), nullptr);
        QCOMPARE(LightGlyphStrip(), nullptr);
    }

    void picturesAreLoaded()
    {
        TDMFile data;
        QCOMPARE(data.BMPHand.Bitmap().Width(), 11);
        QCOMPARE(data.BMPHand.Bitmap().PixelFormat(), vcl::TPixelFormat::pf24bit);
        for (const TBMPDat* title : {&data.BMPTitleLockOpen, &data.BMPTitleLockClosed, &data.BMPTitleMinimize,
                                     &data.BMPTitleMaximize, &data.BMPTitleClose, &data.BMPTitleRestore}) {
            QCOMPARE(title->Bitmap().Width(), 24);
            QCOMPARE(title->Bitmap().Height(), 18);
            QCOMPARE(GlyphTransparentColor(title->Bitmap()), 0xFFFFFFu);
        }
        // Every button's cell carries ink, the spare cells are blank, on the
        // light and the dark key.
        const int32_t glyphs = static_cast<int32_t>(ToolbarGlyphNames().size());
        for (const auto& [strip, side, key] :
             {std::tuple{&data.BMPIcon20, 20, 0xF0F0F0u}, std::tuple{&data.BMPIconDark20, 20, 0x505050u},
              std::tuple{&data.BMPIcon24, 24, 0xF0F0F0u}, std::tuple{&data.BMPIconDark24, 24, 0x505050u},
              std::tuple{&data.BMPIcon28, 28, 0xF0F0F0u}, std::tuple{&data.BMPIconDark28, 28, 0x505050u},
              std::tuple{&data.BMPIcon36, 36, 0xF0F0F0u}, std::tuple{&data.BMPIconDark36, 36, 0x505050u}}) {
            const vcl::TBitmap& bitmap = strip->Bitmap();
            QCOMPARE(bitmap.Width(), 100 * side);
            QCOMPARE(bitmap.Height(), side);
            QCOMPARE(GlyphTransparentColor(bitmap), key);
            for (int32_t cell = 0; cell < 100; ++cell) {
                int32_t ink = 0;
                for (int32_t y = 0; y < side; ++y)
                    for (int32_t x = 0; x < side; ++x)
                        ink += vcl::GetBitmapColor(bitmap, cell * side + x, y) != key ? 1 : 0;
                // A cell counts as drawn when more than side pixels differ from the key, so over
                // 20 of the 400 in a 20-pixel cell. Comparing the two conditions for equality
                // checks both directions: cells below the name count must pass the threshold, and
                // the rest, up to 99, must not.
                QVERIFY2((ink > side) == (cell < glyphs),
                         qPrintable(QString("cell %1 of %2").arg(cell).arg(side)));
            }
        }
        // Equal addresses, not just equal contents: the module hands out the shared catalogue
        // bitmaps rather than copies of its own.
        QCOMPARE(&data.BMPCatU2, &CatalogBitmaps().BMPCatU2);
        QCOMPARE(&data.BMPCatP2, &CatalogBitmaps().BMPCatP2);
    }

    void theGripIsSixEmbossedDots()
    {
        TDMFile data;
        const QImage& grip = data.GripBitmap();
        QCOMPARE(grip.size(), QSize(16, 16));
        QCOMPARE(test::PixelColor(grip, 0, 0), vcl::TColor{0xF0F0F0});
        QCOMPARE(test::PixelColor(grip, 10, 2), vcl::TColor{0xFFFFFF});
        // Highlight and shadow are offsets from the face: in hex, F0 + 10 stops at FF and F0 - 38
        // gives B8. With the face at 40, the same offsets give the 50 and 08 expected below.
        QCOMPARE(test::PixelColor(grip, 12, 4), vcl::TColor{0xB8B8B8});
        QCOMPARE(test::PixelColor(grip, 12, 2), vcl::TColor{0xF0F0F0});
        // After a scheme change the main window draws it again.
        vcl::SetSystemColor(vcl::COLOR_BTNFACE, 0x404040);
        data.DrawGripBitmap();
        QCOMPARE(test::PixelColor(grip, 0, 0), vcl::TColor{0x404040});
        QCOMPARE(test::PixelColor(grip, 2, 10), vcl::TColor{0x505050});
        QCOMPARE(test::PixelColor(grip, 4, 12), vcl::TColor{0x080808});
        vcl::ResetSystemColors();
    }

    void sharedDialogsStartInTheirFolderAndLeaveTheCurrentOne()
    {
        TDMFile data;
        QTemporaryDir options;
        const QString before = QDir::currentPath();
        // A queued answer makes the next dialog succeed with these files; with none queued, as in
        // the second ExecuteOpen, the dialog counts as cancelled. Each dialog is logged in call
        // order, the save included, hence the indexes 0, 1 and 2.
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{"/data/a.fit", "/data/b.fit"}});
        QVERIFY(data.ExecuteOpen("fit", "FITS|*.fit", "/data", true));
        QCOMPARE(QDir::currentPath(), before);
        const vcl::TFileDialogParams& asked = ui_.FileDialogs.at(0).Params;
        QCOMPARE(asked.InitialDir, std::string("/data"));
        QCOMPARE(asked.DefaultExt, std::string("fit"));
        QCOMPARE(asked.Filter, std::string("FITS|*.fit"));
        QVERIFY(asked.MultiSelect);
        QVERIFY(asked.FileName.empty());
        QCOMPARE(data.OpenFileName(), std::string("/data/a.fit"));
        QCOMPARE(data.OpenFiles().size(), size_t{2});
        // The close handler clears the folder; without one the options give it.
        QVERIFY(data.GenOpenDlg.InitialDir.empty());
        GlobalOptions.Files.OpenDir = options.path().toStdString();
        QVERIFY(!data.ExecuteOpen("txt", "Text|*.txt", "", false));
        QCOMPARE(ui_.FileDialogs.at(1).Params.InitialDir, options.path().toStdString());
        QVERIFY(!ui_.FileDialogs.at(1).Params.MultiSelect);

        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{"/data/guide.txt"}});
        QVERIFY(data.ExecuteSave("GuideLog.txt", "txt", "Text files  *.txt|*.txt", "/logs"));
        const vcl::TFileDialogParams& saved = ui_.FileDialogs.at(2).Params;
        QVERIFY(ui_.FileDialogs.at(2).Save);
        QCOMPARE(saved.FileName, std::string("GuideLog.txt"));
        QCOMPARE(saved.InitialDir, std::string("/logs"));
        QVERIFY(saved.OverwritePrompt);
        QCOMPARE(data.SaveFileName(), std::string("/data/guide.txt"));
        QCOMPARE(QDir::currentPath(), before);
    }

    void thePaletteDialogPreviewsTheSelectedPalette()
    {
        QTemporaryDir folder;
        const QString palette = folder.filePath(QStringLiteral("redblue.pal"));
        const QString other = folder.filePath(QStringLiteral("notes.txt"));
        // Each entry line gives the index and then red, green and blue, so entry 0 is red and
        // entry 255 blue.
        dm_file_test::WriteText(palette, "Red to blue\n2\n0 255 0 0\n255 0 0 255\n");
        dm_file_test::WriteText(other, "no palette here\n");
        TDMFile data;
        const QString before = QDir::currentPath();
        QImage shown;
        QImage cleared;
        QString startDir;
        QWidget* panelParent = nullptr;
        // Takes the place of the modal loop: it gets the prepared dialog, plays the user and
        // returns the dialog's result code.
        data.GenPalDlg.Runner = [&](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            startDir = files.directory().absolutePath();
            panelParent = data.GenPalDlg.PicturePanel().parentWidget();
            // Shown first so that the layout gives the preview its size before a selection paints
            // it.
            files.show();
            emit files.currentChanged(palette);
            // A deep copy, because the next selection paints into the same buffer.
            shown = data.GenPalDlg.PaintBox().Buffer().copy();
            emit files.currentChanged(other);
            cleared = data.GenPalDlg.PaintBox().Buffer().copy();
            files.selectFile(palette);
            files.hide();
            return int(QDialog::Accepted);
        };
        QCOMPARE(data.ExecutePalette(folder.path().toStdString()), palette.toStdString());
        QCOMPARE(startDir, QDir(folder.path()).absolutePath());
        QCOMPARE(QDir::currentPath(), before);
        QVERIFY(panelParent != nullptr);
        // The panel sits in the file dialog only during the run. It has to be taken out again,
        // because a Qt parent deletes its children when it is destroyed.
        QVERIFY(data.GenPalDlg.PicturePanel().parentWidget() == nullptr);
        // Entry 0 (red) on row h - 5, entry 255 (blue) on row 4, from x 4 to w - 6.
        const int h = shown.height();
        const int w = shown.width();
        QVERIFY(w > 7 && h > 9);
        QCOMPARE(test::PixelColor(shown, 4, h - 5), vcl::TColor{0x0000FF});
        QCOMPARE(test::PixelColor(shown, w - 6, 4), vcl::TColor{0xFF0000});
        QCOMPARE(test::PixelColor(shown, 3, h - 5), vcl::TColor{0xF0F0F0});
        QCOMPARE(test::PixelColor(shown, w - 5, 4), vcl::TColor{0xF0F0F0});
        // Selecting a file that is no palette clears the preview: the pixel that was red is back
        // to the background.
        QCOMPARE(test::PixelColor(cleared, 4, h - 5), vcl::TColor{0xF0F0F0});

        // Cancelled: an empty name.
        data.GenPalDlg.Runner = [](QDialog&) { return int(QDialog::Rejected); };
        QVERIFY(data.ExecutePalette("").empty());
    }

    void paletteBandsNeedRoom()
    {
        TAPalette palette;
        palette.SetKind(TAPalette::kGray, 0);
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        const vcl::TColor untouched = vcl::FromQColor(QColor(Qt::magenta));
        vcl::TCanvas canvas(image);
        // Width 7 and then height 9 are turned down, each with the other side large enough, so the
        // two limits are checked apart. The magenta fill makes any stray pixel show.
        PaintPaletteBands(canvas, 7, 10, palette);
        PaintPaletteBands(canvas, 10, 9, palette);
        QCOMPARE(vcl::FromQRgb(image.pixel(4, 5)), untouched);
        // Two rows: entry trunc(0 x 255 / 1) = 0 on row 5 and entry 255 on
        // row 4, each from x 4 to 10 - 6.
        PaintPaletteBands(canvas, 10, 10, palette);
        QCOMPARE(vcl::FromQRgb(image.pixel(4, 5)), vcl::TColor{0});
        QCOMPARE(vcl::FromQRgb(image.pixel(4, 4)), vcl::TColor{0xFFFFFF});
        // The neighbours to the left, to the right and below keep the fill, so the band is a
        // single column here.
        QCOMPARE(vcl::FromQRgb(image.pixel(3, 5)), untouched);
        QCOMPARE(vcl::FromQRgb(image.pixel(5, 5)), untouched);
        QCOMPARE(vcl::FromQRgb(image.pixel(4, 6)), untouched);
    }

    void theImageDialogPlacesItsPreviewBelowTheFiles()
    {
        TOpenAstroDialog dialog;
        QCOMPARE(dialog.CheckPreview().Caption(), QStringLiteral("Preview"));
        QVERIFY(dialog.CheckPreview().Checked());
        // Parts of the dialog, not of a form: translation passes them by.
        QVERIFY(dialog.HeaderLabel().Owner() == nullptr);
        QVERIFY(dialog.PicturePanel().Owner() == nullptr);
        QCOMPARE(dialog.PicturePaintBox().geometry(), QRect(5, 5, 208, 180));
        QRect memo;
        int panelWidth = 0;
        int panelHeight = 0;
        bool inside = false;
        std::vector<std::string> selections;
        dialog.OnSelectionChange = [&](vcl::TComponent*) { selections.push_back(dialog.SelectedFile()); };
        dialog.Runner = [&](QDialog& d) {
            d.show();
            inside = dialog.PicturePanel().parentWidget() == &d && dialog.PicturePanel().isVisible();
            panelWidth = dialog.PicturePanel().width();
            panelHeight = dialog.PicturePanel().height();
            memo = dialog.FITS_Header().geometry();
            emit static_cast<QFileDialog&>(d).currentChanged(QStringLiteral("/data/m31.fit"));
            d.hide();
            return int(QDialog::Rejected);
        };
        QVERIFY(!dialog.Execute());
        QVERIFY(inside);
        QCOMPARE(selections, std::vector<std::string>{"/data/m31.fit"});
        // The first placement measures from the memo's first left edge, 228.
        QCOMPARE(memo, QRect(220, 46, panelWidth - 12 - 228, panelHeight - 4 - 46));
        QCOMPARE(dialog.CheckPreview().width(), panelWidth - 228 - 16);

        // The old-style dialog runs without the preview.
        dialog.OldStyleDialog = true;
        // The flag is still true from the first run, so finding it false below also proves that
        // this runner was called.
        dialog.Runner = [&](QDialog& d) {
            inside = dialog.PicturePanel().parentWidget() == &d;
            return int(QDialog::Rejected);
        };
        QVERIFY(!dialog.Execute());
        QVERIFY(!inside);
    }

    void urlLabelsOpenOnlyWebAddresses()
    {
        TmUrlLabel label;
        label.setObjectName(QStringLiteral("mUrlLabel1"));
        label.SetCaption(QStringLiteral("mUrlLabel1"));
        label.SetURL(QStringLiteral("https://example.org/about"));
        // The caption followed the address while it was the label's name.
        QCOMPARE(label.Caption(), QStringLiteral("https://example.org/about"));
        label.SetCaption(QStringLiteral("Our site"));
        // The caption no longer equals the label's name, so a new address leaves it alone. The
        // blanks around the address are gone by the time it is opened.
        label.SetURL(QStringLiteral("  https://example.org/  "));
        QCOMPARE(label.Caption(), QStringLiteral("Our site"));
        int clicks = 0;
        label.OnClick = [&](vcl::TComponent*) { ++clicks; };
        QTest::mouseClick(&label, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QCOMPARE(ui_.OpenedUrls, std::vector<std::string>{"https://example.org/"});

        struct TCase
        {
            const char* Url;
            const char* Caption;
            bool Opens;
        };
        const TCase cases[] = {
            {"", "http://example.org/catalog", true},
            {"", "mailto:observer@example.org", true},
            {"", "/usr/bin/xterm", false},
            {"", "C:\\Windows\\notepad.exe", false},
            {"file:///etc/passwd", "Catalogue", false},
            {"javascript:alert(1)", "Catalogue", false},
            {"http://", "Catalogue", false},
            {"", "", false},
        };
        for (const TCase& c : cases) {
            ui_.OpenedUrls.clear();
            label.SetURL(QString::fromLatin1(c.Url));
            // Set after the address, because SetURL can overwrite the caption.
            label.SetCaption(QString::fromLatin1(c.Caption));
            label.Click();
            QCOMPARE(ui_.OpenedUrls.size(), size_t{c.Opens ? 1u : 0u});
        }
    }

    void urlLabelsLightUpUnderTheMouse()
    {
        TmUrlLabel label;
        QCOMPARE(vcl::ControlFontColor(label), vcl::TColor{0xFF0000});
        QVERIFY(label.font().bold() && label.font().underline());
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        // Both events are sent straight to the label, so the result does not depend on where the
        // real pointer is. In TColor's blue-green-red order the colour goes from blue to purple
        // and back.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&label, &enter);
        QCOMPARE(vcl::ControlFontColor(label), vcl::TColor{0x800080});
        QCoreApplication::sendEvent(&label, &leave);
        QCOMPARE(vcl::ControlFontColor(label), vcl::TColor{0xFF0000});
    }

private:
    vcl::TRecordingUiServices ui_;
};

ORVETICA_GUI_TEST_MAIN(TestTDMFile)
#include "tst_TDMFile.moc"
