#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"
#include "gui/support/WidgetTestSupport.h"

#include "astrometry/StarFiles.h"
#include "astrometry/TFormStars.h"
#include "astrometry/fFindStars.h"
#include "atlas/PlanetSeries.h"
#include "atlas/fChart.h"
#include "dialogs/fResize.h"
#include "documents/forms/IFormChart.h"
#include "documents/view/ImaPanel.h"
#include "script/fScript.h"
#include "vcl/FormRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace ov;

namespace ov::test::tst_imagewindowjourneys {

// A 2MASS piece with its sky coordinates (a TAN projection).
const std::string kSolved = test::DataFile("fits/scale.fits");
// A star field.
const std::string kStarField = test::DataFile("fits/a8280271.fits");
// A frame in pixel coordinates only, with no place in the sky.
const std::string kUnsolved = test::DataFile("fits/fixed-1890.fits");

bool OpenByMenu(test::TProgramFixture& program, const std::string& path)
{
    program.AnswerFile(path);
    return program.ClickMenu("Open1") && program.ActiveImage() != nullptr;
}

// A right click without moving in the middle of the active image: its
// context menu, or null when none came up.
QMenu* RightClickImage(test::TProgramFixture& program)
{
    QWidget& box = *program.ActiveImage()->ImPanel->PBox;
    const QPoint middle = box.rect().center();
    QTest::mouseMove(&box, middle);
    QTest::mousePress(&box, Qt::RightButton, Qt::NoModifier, middle);
    QTest::mouseRelease(&box, Qt::RightButton, Qt::NoModifier, middle);
    return test::TProgramFixture::WaitForPopupMenu();
}

QAction* ItemOf(QMenu& menu, const QString& caption)
{
    for (QAction* action : menu.actions())
        if (action->text().remove('&') == caption) return action;
    return nullptr;
}

// Clicks an item of an open menu as a user does.
void Choose(QMenu& menu, QAction& item)
{
    const QPoint at = menu.actionGeometry(&item).center();
    QTest::mouseMove(&menu, at);
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, at);
    test::TProgramFixture::Settle();
}

// Files dragged from a file manager and dropped on Target.
void DropFiles(QWidget& target, const std::vector<std::string>& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    const QPointF at = target.rect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    test::TProgramFixture::Settle();
}

// Stars of the star field that FitTestField writes: image pixels (rows
// counted from the bottom), away from the edges.
std::vector<QPoint> FitTestStars()
{
    std::vector<QPoint> stars;
    for (int y = 40; y < 600; y += 90)
        for (int x = 40 + (y / 90 % 2) * 45; x < 800; x += 90)
            stars.emplace_back(x, y);
    return stars;
}

// An 800 x 600 16-bit FITS star field (BZERO 32768) on a faint background.
void WriteFitTestField(const std::string& path)
{
    constexpr int kWidth = 800;
    constexpr int kHeight = 600;
    std::vector<double> values(size_t(kWidth) * kHeight, 1000.0);
    for (const QPoint& star : FitTestStars())
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx)
                values[size_t(star.y() + dy) * kWidth + size_t(star.x() + dx)] +=
                    40000.0 * std::exp(-(dx * dx + dy * dy) / 8.0);
    std::string file;
    for (const char* card : {"SIMPLE  =                    T", "BITPIX  =                   16",
                             "NAXIS   =                    2", "NAXIS1  =                  800",
                             "NAXIS2  =                  600", "BZERO   =                32768",
                             "BSCALE  =                    1", "END"}) {
        std::string line = card;
        line.resize(80, ' ');
        file += line;
    }
    file.resize(2880, ' ');
    for (const double value : values) {
        const auto stored = static_cast<uint16_t>(static_cast<int32_t>(std::lround(value)) - 32768);
        file += static_cast<char>(stored >> 8);
        file += static_cast<char>(stored & 0xFF);
    }
    file.resize((file.size() + 2879) / 2880 * 2880, '\0');
    QFile out(QString::fromStdString(path));
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(file.data(), qint64(file.size())), qint64(file.size()));
}

void ClickImage(TMainChild& image)
{
    QWidget* box = image.ImPanel->PBox;
    QTest::mouseMove(box, box->rect().center());
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    test::TProgramFixture::Settle();
}

// The brightest grey level the view shows within a pixel of Screen.
int BrightestAround(const QImage& view, const QPoint& screen)
{
    int brightest = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (view.rect().contains(screen + QPoint(dx, dy)))
                brightest = std::max(brightest, qGray(view.pixel(screen + QPoint(dx, dy))));
    return brightest;
}

// Where a command that turns, mirrors or scales the whole image puts the
// pixel X, Y of a Width x Height image.
enum class TMove
{
    Right90,
    Left90,
    Half180,
    MirrorX,
    MirrorY,
    Half
};

QPoint Moved(TMove move, const QPoint& p, int width, int height)
{
    switch (move) {
    case TMove::Right90:
        return {p.y(), width - 1 - p.x()};
    case TMove::Left90:
        return {height - 1 - p.y(), p.x()};
    case TMove::Half180:
        return {width - 1 - p.x(), height - 1 - p.y()};
    case TMove::MirrorX:
        return {width - 1 - p.x(), p.y()};
    case TMove::MirrorY:
        return {p.x(), height - 1 - p.y()};
    case TMove::Half:
        return {p.x() / 2, p.y() / 2};
    }
    return p;
}

// Image › Resize answered with half the size in place, as typed.
void AnswerResizeByHalf(test::TProgramFixture& program)
{
    program.AnswerForms([](vcl::TForm& form) {
        auto* resize = dynamic_cast<TFormResample*>(&form);
        if (resize == nullptr) return;
        if (resize->CBDuplicate.Checked()) QTest::mouseClick(&resize->CBDuplicate, Qt::LeftButton);
        QTest::mouseClick(&resize->EdRatioX, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([resize] { return resize->EdRatioX.hasFocus(); }, 5000));
        resize->EdRatioX.selectAll();
        QTest::keyClicks(&resize->EdRatioX, "50");
        QTest::keyClick(&resize->EdRatioX, Qt::Key_Tab);
        QTest::mouseClick(&resize->ButOk, Qt::LeftButton);
    });
}

} // namespace ov::test::tst_imagewindowjourneys

namespace iwj = ov::test::tst_imagewindowjourneys;
Q_DECLARE_METATYPE(iwj::TMove)

class TestImageWindowJourneys : public QObject
{
    Q_OBJECT

private slots:
    // The atlas draws the planets from the series the program ships.
    void initTestCase()
    {
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
    }
    void cleanupTestCase() { ResetPlanetSeries(); }

    // Window › Fit to window (Ctrl+F12) with the keys in the image, from
    // the zoom the window opened at and after the toolbar's Zoom +: the view
    // shows the whole image, every star where the image has it, also after
    // the next click in the image.
    void FitToWindowShowsTheWholeImage_data()
    {
        QTest::addColumn<bool>("zoomedFirst");
        QTest::newRow("as opened") << false;
        QTest::newRow("after Zoom +") << true;
    }
    void FitToWindowShowsTheWholeImage()
    {
        QFETCH(bool, zoomedFirst);
        QTemporaryDir folder;
        const std::string path = folder.filePath("field.fits").toStdString();
        iwj::WriteFitTestField(path);
        test::TProgramFixture program({path});
        TMainChild* image = program.ActiveImage();
        QVERIFY(image != nullptr);
        if (zoomedFirst) QVERIFY(program.ClickButton("ZoomPlus"));
        iwj::ClickImage(*image);
        program.Key(Qt::Key_F12, Qt::ControlModifier);
        iwj::ClickImage(*image);

        TImaPanel& panel = *image->ImPanel;
        QVERIFY2(panel.GetZoomPercent() < 100, qPrintable(QString::number(panel.GetZoomPercent())));
        QVERIFY(!panel.HBarState.Visible && !panel.VBarState.Visible);
        QVERIFY(image->windowTitle().endsWith(QString("[%1%]").arg(panel.GetZoomPercent())));
        const QImage view = test::TProgramFixture::Grab(*panel.PBox);
        QCOMPARE(view.width(), 800 * panel.Scale() / 960);
        QCOMPARE(view.height(), 600 * panel.Scale() / 960);
        for (const QPoint& star : iwj::FitTestStars()) {
            const TPoint screen = panel.ImageToScreen(star.x(), star.y());
            const QPoint at(screen.x, screen.y);
            QVERIFY2(
                iwj::BrightestAround(view, at) > 128,
                qPrintable(
                    QString("star %1,%2 dark at %3,%4").arg(star.x()).arg(star.y()).arg(at.x()).arg(at.y())));
            // Between the stars the sky is dark.
            const TPoint sky = panel.ImageToScreen(star.x() + 45, star.y() + 45);
            QVERIFY(iwj::BrightestAround(view, QPoint(sky.x, sky.y)) < 128);
        }
    }

    // The image turned, mirrored or resized in its window, by the toolbar
    // or the Image menu, then F: the view shows the changed image whole,
    // each star where the command put it and the sky between them dark.
    void TheViewShowsTheImageAsACommandReshapedIt_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<iwj::TMove>("move");
        QTest::newRow("90° right, toolbar") << "RightRot1" << true << iwj::TMove::Right90;
        QTest::newRow("90° right, menu") << "RightRot1" << false << iwj::TMove::Right90;
        QTest::newRow("90° left, toolbar") << "LeftRot1" << true << iwj::TMove::Left90;
        QTest::newRow("180°, menu") << "FullRot" << false << iwj::TMove::Half180;
        QTest::newRow("flip horizontal, toolbar") << "FlipHorizontal1" << true << iwj::TMove::MirrorX;
        QTest::newRow("flip vertical, menu") << "FlipVertical1" << false << iwj::TMove::MirrorY;
        QTest::newRow("resize by half, toolbar") << "Resize1" << true << iwj::TMove::Half;
    }
    void TheViewShowsTheImageAsACommandReshapedIt()
    {
        QFETCH(QString, item);
        QFETCH(bool, byButton);
        QFETCH(iwj::TMove, move);
        QTemporaryDir folder;
        const std::string path = folder.filePath("field.fits").toStdString();
        iwj::WriteFitTestField(path);
        test::TProgramFixture program({path});
        TMainChild* image = program.ActiveImage();
        QVERIFY(image != nullptr);
        iwj::AnswerResizeByHalf(program);
        const std::string name = item.toStdString();
        QVERIFY(byButton ? program.ClickButton(name) : program.ClickMenu(name));
        QCOMPARE(program.ActiveImage(), image);
        iwj::ClickImage(*image);
        program.Key(Qt::Key_F);

        const QPoint corner = iwj::Moved(move, {799, 599}, 800, 600);
        const QPoint origin = iwj::Moved(move, {0, 0}, 800, 600);
        const int width = std::max(corner.x(), origin.x()) + 1;
        const int height = std::max(corner.y(), origin.y()) + 1;
        QCOMPARE(image->GetDocument()->Width(), width);
        QCOMPARE(image->GetDocument()->Height(), height);
        TImaPanel& panel = *image->ImPanel;
        const QImage view = test::TProgramFixture::Grab(*panel.PBox);
        QCOMPARE(view.width(), width * panel.Scale() / 960);
        QCOMPARE(view.height(), height * panel.Scale() / 960);
        for (const QPoint& star : iwj::FitTestStars()) {
            const QPoint to = iwj::Moved(move, star, 800, 600);
            const TPoint screen = panel.ImageToScreen(to.x(), to.y());
            QVERIFY2(
                iwj::BrightestAround(view, QPoint(screen.x, screen.y)) > 128,
                qPrintable(
                    QString("star %1,%2 dark at %3,%4").arg(to.x()).arg(to.y()).arg(screen.x).arg(screen.y)));
            const QPoint skyAt = iwj::Moved(move, star + QPoint(45, 45), 800, 600);
            const TPoint sky = panel.ImageToScreen(skyAt.x(), skyAt.y());
            QVERIFY(iwj::BrightestAround(view, QPoint(sky.x, sky.y)) < 128);
        }
    }

    // The image's context menu offers the star atlas for an image that
    // knows where it lies in the sky, and the atlas opens there.
    void TheAtlasOpensAtASolvedImageFromItsContextMenu()
    {
        test::TProgramFixture program;
        QVERIFY(iwj::OpenByMenu(program, iwj::kUnsolved));
        QMenu* menu = iwj::RightClickImage(program);
        QVERIFY(menu != nullptr);
        QAction* atlas = iwj::ItemOf(*menu, "Star Atlas");
        QVERIFY(atlas != nullptr);
        QVERIFY(!atlas->isEnabled());
        menu->close();

        QVERIFY(iwj::OpenByMenu(program, iwj::kSolved));
        double ra = 0.0;
        double dec = 0.0;
        QVERIFY(program.ActiveImage()->GetDocument()->GetTargetCoordinates(ra, dec));
        menu = iwj::RightClickImage(program);
        QVERIFY(menu != nullptr);
        atlas = iwj::ItemOf(*menu, "Star Atlas");
        QVERIFY(atlas != nullptr && atlas->isEnabled());
        iwj::Choose(*menu, *atlas);
        auto* chart = dynamic_cast<TFormChart*>(FormChart());
        QVERIFY(chart != nullptr);
        QVERIFY(chart->isVisible());
        double shownRa = 0.0;
        double shownDec = 0.0;
        chart->Engine.Chart->GetCentre(shownRa, shownDec);
        QVERIFY2(std::abs(shownRa - ra) < 1e-3 && std::abs(shownDec - dec) < 1e-3,
                 qPrintable(QString("%1 %2 / %3 %4")
                                .arg(shownRa, 0, 'f', 8)
                                .arg(shownDec, 0, 'f', 8)
                                .arg(ra, 0, 'f', 8)
                                .arg(dec, 0, 'f', 8)));
    }

    // Palette › Open ... in the image's context menu: the dialog's ramp
    // shows the palette of the selected file, bottom entry 0, and the image
    // follows it until the dialog is cancelled.
    void ThePaletteDialogRampFollowsTheSelectedFile()
    {
        QTemporaryDir folder;
        const auto write = [&folder](const char* name, const char* text) {
            QFile file(QDir(folder.path()).filePath(name));
            if (file.open(QIODevice::WriteOnly)) file.write(text);
            return file.fileName();
        };
        const QString redBlue = write("redblue.pal", "Red to blue\n2\n0 255 0 0\n255 0 0 255\n");
        const QString greenRed = write("greenred.pal", "Green to red\n2\n0 0 255 0\n255 255 0 0\n");
        const QString notes = write("notes.txt", "no palette here\n");

        test::TProgramFixture program;
        QVERIFY(iwj::OpenByMenu(program, iwj::kStarField));
        TMainChild& child = *program.ActiveImage();
        const QImage before = test::TProgramFixture::Grab(*child.ImPanel);
        std::vector<QImage> ramps;
        std::vector<QImage> shown;
        child.PalDlg->Runner = [&](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            files.show();
            for (const QString& file : {redBlue, greenRed, notes}) {
                emit files.currentChanged(file);
                ramps.push_back(child.PalDlg->PaintBox().Buffer().copy());
                shown.push_back(test::TProgramFixture::Grab(*child.ImPanel));
            }
            files.hide();
            return int(QDialog::Rejected);
        };
        QMenu* menu = iwj::RightClickImage(program);
        QVERIFY(menu != nullptr);
        QAction* palette = iwj::ItemOf(*menu, "Palette");
        QVERIFY(palette != nullptr && palette->menu() != nullptr);
        iwj::Choose(*menu, *palette);
        QVERIFY(QTest::qWaitFor([palette] { return palette->menu()->isVisible(); }, 5000));
        QAction* open = iwj::ItemOf(*palette->menu(), "Open ...");
        QVERIFY(open != nullptr);
        iwj::Choose(*palette->menu(), *open);
        QCOMPARE(ramps.size(), size_t{3});

        const int h = ramps[0].height();
        const int w = ramps[0].width();
        QVERIFY(w > 7 && h > 9);
        // Entry 0 on row h - 5, entry 255 on row 4, from x 4 to w - 6.
        QCOMPARE(test::PixelColor(ramps[0], 4, h - 5), vcl::TColor{0x0000FF});
        QCOMPARE(test::PixelColor(ramps[0], w - 6, 4), vcl::TColor{0xFF0000});
        QCOMPARE(test::PixelColor(ramps[1], 4, h - 5), vcl::TColor{0x00FF00});
        QCOMPARE(test::PixelColor(ramps[1], w - 6, 4), vcl::TColor{0x0000FF});
        QVERIFY(test::PixelColor(ramps[0], 3, h - 5) != vcl::TColor{0x0000FF});
        // A file that is no palette clears the ramp.
        QVERIFY(test::PixelColor(ramps[2], 4, h - 5) != vcl::TColor{0x00FF00});
        QCOMPARE(test::PixelColor(ramps[2], 4, h - 5), test::PixelColor(ramps[2], 0, 0));
        // The image took each palette while it was selected, and its own back
        // on Cancel.
        QVERIFY(shown[0] != before);
        QVERIFY(shown[1] != shown[0]);
        QCOMPARE(test::TProgramFixture::Grab(*child.ImPanel), before);
    }

    // A star list dropped on the main window goes into the active image and
    // its Stars window; with no image open it is passed over.
    void ADroppedStarListFillsTheStarsWindowOfTheActiveImage()
    {
        QTemporaryDir folder;
        const std::string list = QDir(folder.path()).filePath("field.sta").toStdString();
        int32_t found = 0;
        {
            test::TProgramFixture program;
            TMainForm& main = program.Main();
            QVERIFY(iwj::OpenByMenu(program, iwj::kStarField));
            TAstroDocument* document = program.ActiveImage()->GetDocument();
            program.AnswerForms([](vcl::TForm& form) {
                if (auto* find = dynamic_cast<TFormFindStars*>(&form))
                    QTest::mouseClick(&find->ButOk, Qt::LeftButton);
            });
            QVERIFY(program.ClickMenu("FindStars1"));
            found = document->Stars.Count();
            QVERIFY(found > 0);
            QVERIFY(SaveStarFile(*document, list));
            document->ClearFoundStars();
            QVERIFY(vcl::FindForm<TFormStars>() == nullptr || !vcl::FindForm<TFormStars>()->isVisible());

            iwj::DropFiles(main, {list});
            QCOMPARE(document->Stars.Count(), found);
            auto* stars = vcl::FindForm<TFormStars>();
            QVERIFY(stars != nullptr && stars->isVisible());
            QCOMPARE(stars->Document(), document);
            // The header, a row a star and the empty row after them.
            QCOMPARE(stars->Table.RowCount, found + 2);
            QCOMPARE(main.MDIChildCount(), 1);
            QVERIFY(program.UnansweredDialogs().empty());
        }
        test::TProgramFixture program;
        iwj::DropFiles(program.Main(), {list});
        QCOMPARE(program.Main().MDIChildCount(), 0);
        QVERIFY(vcl::FindForm<TFormStars>() == nullptr || !vcl::FindForm<TFormStars>()->isVisible());
        QVERIFY(program.UnansweredDialogs().empty());
    }

    // A minimised script window hands the keyboard back to the active image
    // once the main window's focus timer has run.
    void AMinimisedScriptWindowGivesTheKeyboardBackToTheImage()
    {
        test::TProgramFixture program;
        TMainForm& main = program.Main();
        QVERIFY(iwj::OpenByMenu(program, iwj::kStarField));
        QWidget* image = main.MdiArea.activeSubWindow()->widget();
        QVERIFY(program.ClickMenu("DefineScript1"));
        auto* script = vcl::FindForm<TFormScript>();
        QVERIFY(script != nullptr && script->isVisible());
        test::TProgramFixture::Activate(*script);
        // Something else in the main window had the keyboard last.
        main.StatPanel.setFocus();
        QVERIFY(!main.TimerLostFocus.Enabled());

        script->showMinimized();
        // The window system takes the keys from the minimised window.
        QTRY_VERIFY_WITH_TIMEOUT(main.TimerLostFocus.Enabled(), test::kWindowSystemWait);
        program.Wait(250);
        QVERIFY(main.focusWidget() != image);
        program.Wait(100);
        QVERIFY(!main.TimerLostFocus.Enabled());
        QCOMPARE(main.focusWidget(), image);
    }
};

ORVETICA_GUI_TEST_MAIN(TestImageWindowJourneys)
#include "tst_ImageWindowJourneys.moc"
