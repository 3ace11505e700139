/*
 * Drives the 3D view window on a synthetic hill image and checks its picture, its limits, its keys
 * and its numbered picture export. Each test opens a document first, then shows the window through
 * the command layer, because the form takes its picture from that document. Antialiasing and the
 * mesh switch are static settings shared by the windows, so init or the test that changes them
 * sets them back. File dialogs are answered from a queue that must be filled before the click that
 * opens one.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/ToolWindowTestSupport.h"

#include "app/commands/TOVMasterTool.h"
#include "base/image/TAImage.h"
#include "imagefiles/ImaFiles.h"
#include "tools/ToolWindowMaker.h"
#include "tools/fGraph3d.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

using namespace ov;

class TestView3dWindow : public QObject, public test::TToolWindowFixture
{
    Q_OBJECT

    TAstroDocument* OpenHill(int32_t w, int32_t h)
    {
        // A bell of height 3000 on a floor of 100, centred at w / 2, h / 2. Dividing by 200 makes
        // its standard deviation 10 pixels, so the peak is 3100 and the corners are nearly flat.
        return Open(w, h, [w, h](int32_t x, int32_t y) {
            const double dx = x - w / 2.0, dy = y - h / 2.0;
            return static_cast<float>(100 + 3000 * std::exp(-(dx * dx + dy * dy) / 200.0));
        });
    }

    static TForm3d* Shown3d()
    {
        // The command returns no window, so the form is picked up from the end of the window list;
        // an empty list gives null, which the callers check.
        TOVMasterTool::Show3D();
        return View3dWindows().Count() > 0 ? dynamic_cast<TForm3d*>(View3dWindows().Windows().back())
                                           : nullptr;
    }

private slots:
    void init()
    {
        Init();
        // Set before each test because key A flips this shared setting in one of them.
        TForm3d::View3dAntialias() = true;
        InstallView3dWindow();
    }
    void cleanup()
    {
        Cleanup([] {
            for (IForm3d* w : View3dWindows().Windows())
                delete dynamic_cast<TForm3d*>(w);
            ToolWindowMaker<IForm3d>() = {};
        });
    }

    void firstPictureIsCentredAndFollowsTheCursor()
    {
        TAstroDocument* document = OpenHill(120, 90);
        TForm3d* form = Shown3d();
        QVERIFY(form != nullptr);
        QCOMPARE(form->Model.PosX, 60.0);
        QCOMPARE(form->Model.PosY, 45.0);
        QVERIFY(form->LabStat->text().startsWith(QStringLiteral("X = 60  Y = 45   Angle = 10.0")));
        // Something besides the empty grey was drawn.
        const QImage picture = form->Picture();
        int32_t drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                drawn +=
                    (picture.pixel(x, y) & 0xFFFFFF) != 0x2C2C2C && (picture.pixel(x, y) & 0xFFFFFF) != 0;
        QVERIFY(drawn > 100);
        // Row 500 lies below a 90 row image, so the position must be held at the last row, 89,
        // while column 10 is taken as given.
        document->UpdateZoomWindowsAt(10, 500, false, 0);
        QCOMPARE(form->Model.PosX, 10.0);
        QCOMPARE(form->Model.PosY, 89.0); // kept on the image
    }

    void largestViewUsesTheLargestGrid()
    {
        OpenHill(300, 300);
        TForm3d* form = Shown3d();
        QVERIFY(form != nullptr);
        // The two added heights make room for the status line and the top panel, leaving the view
        // itself 1900 by 1100 to fill before its limits cut it to 1800 by 1024.
        form->resize(1900, 1100 + kView3dStatusHeight + form->PanTop->height()); // beyond both limits
        // The resize may arrive through the event loop, so this waits for the width; the checks
        // after it rely on that wait.
        QTRY_COMPARE(form->Model.View.Width(), 1800);
        QCOMPARE(form->Model.View.Height(), 1024);
        QCOMPARE(form->Model.Mesh->VertexCount, 219 * 219);
    }

    void sequencesWriteAFullTurnAndStopAtAFailedWrite()
    {
        OpenHill(80, 60);
        TForm3d* form = Shown3d();
        QVERIFY(form != nullptr);
        form->resize(200, 160);
        QTemporaryDir dir;
        const std::string chosen = dir.filePath(QStringLiteral("orbit.bmp")).toStdString();
        Ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{chosen}, 1});
        form->SaveSequenceClick();
        const QStringList files =
            QDir(dir.path()).entryList({QStringLiteral("orbit*.bmp")}, QDir::Files, QDir::Name);
        // 72 pictures over 360 degrees is one for every 5 degrees, numbered from 000 to 071.
        QCOMPARE(files.size(), 72);
        QCOMPARE(files.front(), QStringLiteral("orbit000.bmp"));
        QCOMPARE(files.back(), QStringLiteral("orbit071.bmp"));
        TAImage frame;
        LoadBMP(dir.filePath(QStringLiteral("orbit071.bmp")).toStdString(), 0, nullptr, frame);
        QCOMPARE(frame.Width(), form->Model.View.Width());
        QCOMPARE(frame.Height(), form->Model.View.Height());
        QVERIFY(Ui.Boxes.empty());

        // Half a turn per step leaves two pictures in the full turn, 360 / 180.
        form->Model.SmallStep = 180;
        const std::string half = dir.filePath(QStringLiteral("half.bmp")).toStdString();
        Ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{half}, 1});
        form->SaveSequenceClick();
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("half*.bmp")}, QDir::Files).size(), 2);

        Ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{"/no/such/folder/x.bmp"}, 1});
        form->SaveSequenceClick();
        // The step is still 180, so two pictures were due; a single box shows that the first
        // failed write ended the run.
        QCOMPARE(Ui.Boxes.size(), size_t{1});
        QCOMPARE(Ui.Boxes[0].Caption, std::string("ERROR"));
        QCOMPARE(Ui.Cursors.back(), vcl::TCursorKind::Default);
    }

    void keysTurnAndZoomAndTheStatusStaysInACircle()
    {
        OpenHill(80, 60);
        TForm3d* form = Shown3d();
        QVERIFY(form != nullptr);
        form->Model.Angle = 0;
        // From 0 the key turns by -5 degrees, and the status must show the wrapped 355.0 and not a
        // negative angle.
        form->HandleKey(vcl::VK_RIGHT, {});
        QVERIFY(form->LabStat->text().contains(QStringLiteral("Angle = 355.0")));
        form->HandleKey('A', {});
        QVERIFY(!TForm3d::View3dAntialias());
        for (int i = 0; i < 12; ++i)
            form->HandleKey(vcl::VK_ADD, {});
        QCOMPARE(form->Model.Zoom, 15.0);
    }

    void keyOSwitchesToTheClassicCellsInEveryWindow()
    {
        OpenHill(80, 60);
        TForm3d* form = Shown3d();
        QVERIFY(form != nullptr);
        // Switched on first so that the key has something to turn off, and again at the end for
        // the tests that follow.
        TForm3d::View3dUseMesh() = true;
        form->HandleKey('O', {});
        QVERIFY(!TForm3d::View3dUseMesh());
        // Only palette colours and black remain after the recolouring.
        const QImage picture = form->Picture();
        std::set<uint32_t> palette;
        for (uint32_t c : form->Model.Palette.Packed)
            palette.insert(c & 0xFFFFFF);
        int32_t drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const uint32_t c = picture.pixel(x, y) & 0xFFFFFF;
                // The alpha byte was masked off on both sides. QVERIFY leaves the test at the
                // first pixel of a foreign colour, so blended edge colours would fail here.
                QVERIFY(c == 0 || palette.count(c) > 0);
                drawn += c != 0;
            }
        QVERIFY(drawn > 100);
        TForm3d::View3dUseMesh() = true;
    }
};

ORVETICA_GUI_TEST_MAIN(TestView3dWindow)
#include "tst_fGraph3d.moc"
