// The preprocessing window's preview offscreen over FITS files the test
// writes: entering and leaving the mode, previewing files and failures, the
// stretch carried by the wheel, the zoom keys, the header box, the box and
// stack choices and the reject cross.

#include "gui/support/GuiTestMain.h"
#include "gui/support/PreprocWindowFixture.h"

#include "base/image/TAImage.h"
#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "documents/view/ImaPanel.h"
#include "imagefiles/FileInfo.h"
#include "imagefiles/OpenImageFile.h"
#include "platform/Clock.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/fPreproc.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TPaintBox.h"
#include "vcl/UiServices.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace ov;

namespace ov::test::tst_fpreprocpreview {

// A 40 x 30 frame of Level with a little ramp, written as FITS.
std::string WriteFrame(const QTemporaryDir& dir, const std::string& name, float level)
{
    // The values run from level at pixel (0, 0) to level + 68 at (39, 29), so a frame of 1000
    // spans 1000 to 1068. The corner pixel holds the bare level, and a test can tell from it which
    // file is loaded.
    TAImage image;
    image.Resize(40, 30, false);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            image.Main->SetPixel(x, y, level + static_cast<float>(x + y));
    image.UpdateMinMax();
    const std::string path = dir.path().toStdString() + "/" + name;
    // The helper returns a string, so QVERIFY, which leaves its function with a plain return,
    // cannot be used here. qFatal ends the whole run instead.
    if (!image.SaveToFits(path, false)) qFatal("cannot write %s", path.c_str());
    return path;
}

} // namespace ov::test::tst_fpreprocpreview

using ov::test::tst_fpreprocpreview::WriteFrame;

// Qt Test runs init before and cleanup after each test function, while dir_ lives as long as the
// class. Files written by one test are therefore still there in the next, and WriteFrame reuses
// the same names.
class TestFormPreprocPreview : public QObject, ov::test::TPreprocWindowFixture
{
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void previewModeTakesTheWorkAreaAndGivesTheBoundsBack()
    {
        TFormPreproc& form = ShownForm();
        QVERIFY(form.ButPreview.isVisible());
        // A position away from the origin makes a restored place distinguishable from a default
        // one.
        form.move(37, 41);
        const QRect before = form.geometry();
        // Starting on the options page gives the later check of the files page something to prove:
        // entering the preview has to switch pages.
        form.PageControl1.SetActivePageIndex(TFormPreproc::kPageOptions);
        const QPoint alignAt = form.GBAlign.pos();
        form.ButPreview.Click();
        QVERIFY(form.PreviewMode());
        QVERIFY(form.ButPreview.Down());
        QCOMPARE(form.geometry(), form.screen()->availableGeometry());
        QCOMPARE(form.PageControl1.ActivePageIndex(), TFormPreproc::kPageFiles);
        QVERIFY(form.ImgPanel->isVisible());
        QVERIFY(!form.PanBoxMode.isVisible());
        QVERIFY(form.PanStack.isVisible());
        // The blank image waits in the panel.
        QVERIFY(form.Preview.Image()->HasSize(600, 600));
        QCOMPARE(form.PreviewSurface().Width(), 600);
        // The option groups move to the middle of the large window.
        QVERIFY(form.GBAlign.pos() != alignAt);
        // isHidden() tells only whether the widget itself was hidden, so the check does not depend
        // on the page being the one in front.
        QVERIFY(!form.PSOptions.isHidden());
        form.ButPreview.Click();
        QVERIFY(!form.PreviewMode());
        QCOMPARE(form.geometry(), before);
        QCOMPARE(form.GBAlign.pos(), alignAt);
        QVERIFY(!form.ImgPanel->isVisible());
        QVERIFY(form.PanBoxMode.isVisible());
        // A second round comes back to the same place.
        form.ButPreview.Click();
        form.ButPreview.Click();
        QCOMPARE(form.geometry(), before);
        QCOMPARE(form.GBAlign.pos(), alignAt);
    }

    void filesPreviewOnceAndFailuresShowTheBlankImage()
    {
        const std::string a = WriteFrame(dir_, "m31_001.fits", 1000);
        const std::string b = WriteFrame(dir_, "m31_002.fits", 2000);
        const std::string broken = dir_.path().toStdString() + "/broken.fits";
        // These 30 bytes hold one card and no END, far short of the 2880-byte block a FITS header
        // needs, so opening the file fails.
        std::ofstream(broken) << "SIMPLE  =                    T";
        TFormPreproc& form = ShownForm();
        form.ButPreview.Click();
        form.PreviewFile(a);
        QVERIFY(form.Preview.Image()->HasSize(40, 30));
        QVERIFY(form.LBHeader.count() > 3);
        QCOMPARE(form.LBHeader.item(0)->text().left(17), QString("  40 x 30 x 16   "));
        QCOMPARE(form.PreviewSurface().Width(), 40);
        // The same path again changes nothing, not even a level set by hand.
        form.Preview.Image()->SetWhiteLevel(12345.0f);
        form.PreviewFile(a);
        QCOMPARE(form.Preview.Image()->WhiteLevel(), 12345.0f);
        form.PreviewFile(b);
        // The ramp adds nothing at (0, 0), so exactly 2000 means the second file has replaced the
        // first, which has 1000 there.
        QCOMPARE(form.Preview.Image()->Main->GetPixel(0, 0), 2000.0f);
        form.PreviewFile(broken);
        QVERIFY(form.Preview.Image()->HasSize(600, 600));
        QCOMPARE(form.LBHeader.count(), 0);
        // An empty name only beeps; a separator does nothing.
        form.PreviewFile("");
        // The count covers the whole test so far: the broken file above showed the blank image
        // without a beep of its own.
        QCOMPARE(ui_->Beeps, 1);
        form.PreviewFile("_._o_._2");
        QCOMPARE(form.Preview.LastPath, std::string(""));
    }

    void twoWheelStepsCarryOverToTheNextFile()
    {
        // Both frames have the same pixels, so a differing white level can come only from the
        // stretch and not from the contents.
        const std::string a = WriteFrame(dir_, "m31_001.fits", 1000);
        const std::string b = WriteFrame(dir_, "m31_002.fits", 1000);
        TFormPreproc& form = ShownForm();
        form.ButPreview.Click();
        form.PreviewFile(a);
        form.ImgPanel->setFocus();
        for (int32_t i = 0; i < 2; ++i) {
            // An angle delta of 120 is one notch of an ordinary wheel. Each negative notch raises
            // StretchStep by one, so two of them give 2.
            QWheelEvent wheel(QPointF(20, 20), form.ImgPanel->PBox->mapToGlobal(QPointF(20, 20)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(form.ImgPanel->PBox, &wheel);
        }
        QCOMPARE(form.Preview.StretchStep, 2);
        const float steppedWhite = form.Preview.Image()->WhiteLevel();
        form.PreviewFile(b);
        QCOMPARE(form.Preview.Image()->WhiteLevel(), steppedWhite);
        // Opening the same file outside the window gives its level without any steps. Without this
        // comparison the test would also pass if the wheel changed nothing.
        TAImage plain;
        QCOMPARE(OpenImageInto(b, plain), std::string());
        QVERIFY(plain.WhiteLevel() != steppedWhite);
        // Page Up is a step back; a new showing starts from 0.
        QTest::keyClick(form.ImgPanel, Qt::Key_PageUp);
        QCOMPARE(form.Preview.StretchStep, 1);
        // The window is only hidden and shown, not made anew, so the step goes from 1 to 0 because
        // of the showing itself.
        form.hide();
        form.show();
        QCOMPARE(form.Preview.StretchStep, 0);
    }

    void zoomKeysSetAutoZoom()
    {
        TFormPreproc& form = ShownForm();
        form.ButPreview.Click();
        form.PreviewFile(WriteFrame(dir_, "m31_001.fits", 1000));
        // The hint is shown by hand so that its disappearance after the first zoom key can be
        // observed.
        form.PanHint.setVisible(true);
        form.ImgPanel->setFocus();
        // The keys alternate so that each one has to change the flag: R clears it, F sets it, plus
        // clears it, Ctrl+F12 sets it and minus clears it.
        QTest::keyClick(form.ImgPanel, Qt::Key_R);
        QVERIFY(!form.Preview.AutoZoom);
        QCOMPARE(form.ImgPanel->GetZoom(), 0);
        QVERIFY(!form.PanHint.isVisible());
        QTest::keyClick(form.ImgPanel, Qt::Key_F);
        QVERIFY(form.Preview.AutoZoom);
        QTest::keyClick(form.ImgPanel, Qt::Key_Plus, Qt::KeypadModifier);
        QVERIFY(!form.Preview.AutoZoom);
        QTest::keyClick(form.ImgPanel, Qt::Key_F12, Qt::ControlModifier);
        QVERIFY(form.Preview.AutoZoom);
        QTest::keyClick(form.ImgPanel, Qt::Key_Minus);
        QVERIFY(!form.Preview.AutoZoom);
    }

    void headerBoxShowsTheFilesCards()
    {
        const std::string a = WriteFrame(dir_, "m31_001.fits", 1000);
        // The options are set before the window is made, so that it starts with the bias panel
        // showing and the header box hidden.
        GlobalOptions.Preprocessing.LayoutModeNormal = 0;
        GlobalOptions.Preprocessing.ThreeMode = 0;
        TFormPreproc& form = ShownForm();
        QVERIFY(form.PanBias.isVisible());
        QVERIFY(!form.LBHeader.isVisible());
        // The file is loaded outside the preview mode and while the header box is hidden; the box
        // has its lines once it is chosen.
        form.PreviewFile(a);
        form.ChooseBoxMode(2);
        QCOMPARE(form.ThreeMode, 1);
        QVERIFY(form.LBHeader.isVisible());
        QVERIFY(form.LabHeader.isVisible());
        QVERIFY(!form.PanBias.isVisible());
        std::vector<std::string> expected;
        QVERIFY(FileInfoText(expected, a, nullptr));
        QCOMPARE(form.LBHeader.count(), static_cast<int>(expected.size()));
        QCOMPARE(form.LBHeader.item(1)->text().toStdString(), expected[1]);
        // "None" widens the images panel to Panel2; "Dark frame" hides the bias.
        form.ChooseBoxMode(3);
        QVERIFY(!form.LBHeader.isVisible());
        // QRect::right() is x + width - 1, so 1 is added to get the true edge: x 100 and width 50
        // give 149, and the edge is 150. The panel ends 3 pixels past the left side of Panel2.
        QCOMPARE(form.PanImages.geometry().right() + 1, form.Panel2.x() + 3);
        form.ChooseBoxMode(0);
        QCOMPARE(form.LayoutModeNormal, 1);
        QVERIFY(!form.PanBias.isVisible());
        // The numbers go to the options when the window closes.
        form.Close();
        QCOMPARE(GlobalOptions.Preprocessing.LayoutModeNormal, 1);
        // Choosing the dark frame afterwards left the "None" choice alone: the two numbers are
        // kept independently.
        QCOMPARE(GlobalOptions.Preprocessing.ThreeMode, 2);
    }

    void stackButtonsShowOneList()
    {
        TFormPreproc& form = ShownForm();
        form.ButPreview.Click();
        form.ButStackFlat.Click();
        // The preview keeps its choice in LayoutModePreview, apart from the LayoutModeNormal used
        // by the box modes.
        QCOMPARE(form.LayoutModePreview, 2);
        QVERIFY(form.PanFlat.isVisible());
        QVERIFY(!form.PanDark.isVisible() && !form.PanFDark.isVisible() && !form.PanBias.isVisible());
        QVERIFY(form.PanImages.isVisible());
        // Stacked, the flat panel reaches to Panel1.
        QCOMPARE(form.PanFlat.geometry().right() + 1, form.Panel1.x() + 5);
        form.ButStackAll.Click();
        QCOMPARE(form.LayoutModePreview, 1);
        QVERIFY(form.PanDark.isVisible() && form.PanFDark.isVisible());
        QVERIFY(!form.PanBias.isVisible());
        // Back in preview the last list is shown alone again.
        form.ButStackDark.Click();
        // The first click leaves the preview and the second enters it again.
        form.ButPreview.Click();
        form.ButPreview.Click();
        QVERIFY(form.PanDark.isVisible());
        QVERIFY(!form.PanFlat.isVisible());
    }

    void markedBrowserFileIsCrossedOut()
    {
        const std::string a = WriteFrame(dir_, "m31_001.fits", 1000);
        TFormPreproc& form = ShownForm();
        form.ButPreview.Click();
        form.ChangeFolder(dir_.path().toStdString());
        form.LBFiles.SetDirectory(dir_.path().toStdString());
        // The folder may hold files from earlier tests, so the position is looked up by name and
        // not assumed to be 0.
        const int32_t index = form.LBFiles.IndexOf("m31_001.fits");
        QVERIFY(index >= 0);
        form.LBFiles.setFocus();
        // Selecting the entry is enough to preview the file; the test makes no call to PreviewFile
        // here.
        form.LBFiles.SetItemIndex(index);
        QCOMPARE(form.Preview.LastPath, a);
        form.ImgPanel->PBox->Repaint();
        const QImage& plain = form.ImgPanel->PBox->Buffer();
        // The cross is looked for at the centre of the buffer. The check before marking makes sure
        // the image does not have that colour there anyway.
        const QPoint middle(plain.width() / 2, plain.height() / 2);
        QVERIFY(plain.pixelColor(middle) != QColor(224, 128, 80));
        // Any non-null object marks the entry, and the list's own address serves as one. The mark
        // shows at the next repaint, without previewing the file again.
        form.LBFiles.SetObject(index, &form.LBFiles);
        form.ImgPanel->PBox->Repaint();
        QCOMPARE(form.ImgPanel->PBox->Buffer().pixelColor(middle), QColor(224, 128, 80));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's output has to be included at the end,
// after the class.
ORVETICA_GUI_TEST_MAIN(TestFormPreprocPreview)
#include "tst_fPreprocPreview.moc"
