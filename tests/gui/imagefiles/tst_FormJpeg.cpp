/*
 * Runs the JPEG save form through its modal life and checks what it encodes, shows and returns. A
 * test builds a synthetic picture, hands its address to the form with SetBitmap and calls Show,
 * which performs the test's steps while the form is open and then clicks a button. The encoded
 * bytes and the labels can still be read after closing, but the preview bitmap exists only while
 * the form is open, so preview checks run inside the steps. Form, options and recording services
 * are set up anew for each test.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/PictureLoaders.h"
#include "imagefiles/fJpeg.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/SystemColors.h"
#include "vcl/TPaintBox.h"
#include "vcl/TBitmap.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace ov;
using namespace ov::vcl;

namespace {

// A picture with detail everywhere, so that the compression shows in the size.
TBitmap Picture(int32_t w, int32_t h, uint32_t seed)
{
    // The generator state runs on from row to row, so the seed fixes the whole picture and equal
    // seeds give equal pictures.
    TBitmap bitmap(w, h, TPixelFormat::pf32bit);
    uint32_t v = seed;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps without undefined behaviour. The noise comes from bits 16
            // to 21, because the low bits of such a generator repeat after short periods; it
            // reaches green only, as 0 to 63.
            v = v * 1103515245u + 12345u;
            bitmap.Pixels32FromBottom(y)[x] =
                ((x * 3 + y) & 0xFF) << 16 | ((v >> 16) & 0x3F) << 8 | (y & 0xFF);
        }
    return bitmap;
}

class TestFormJpeg : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;
    // Created without a parent, so cleanup has to delete it.
    TFormJpeg* form_ = nullptr;

    // Shows the form modally and answers with Button after Act.
    TModalResult Show(const std::function<void()>& act, TButton& button)
    {
        // A failed check inside act returns from that lambda only. The click still follows, so the
        // form is answered even then.
        return test::RunModal(*form_, [&] {
            act();
            button.Click();
        });
    }

private slots:
    void init()
    {
        // The options come first because the form takes its starting compression from them.
        ResetGlobalOptions();
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        form_ = CreateForm<TFormJpeg>(nullptr);
    }
    void cleanup()
    {
        // The form goes while the services are still installed. They are then withdrawn, so no
        // pointer to the old object remains when the next init replaces ui_.
        delete form_;
        SetUiServices(nullptr);
    }

    void showingEncodesAtTheOptionsCompressionAndOkKeepsTheFile()
    {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Save JPEG"));
        QCOMPARE(form_->TBJpeg.Value(), GlobalOptions.Files.JpegCompress);
        const TBitmap picture = Picture(120, 80, 1);
        // The form keeps this address rather than a copy of its own, so the picture must outlive
        // the showing.
        form_->SetBitmap(&picture);
        QCOMPARE(Show([] {}, form_->ButOk), mrOk);
        QVERIFY(form_->JpegBytes.size() > 100);
        // The 10 % is the value the reset options give; no test step has moved the slider.
        QCOMPARE(form_->STCompression.text(), QStringLiteral("Compression = 10 %"));
        QCOMPARE(form_->STFileSize.text(), QStringLiteral("File size = %1").arg(form_->JpegBytes.size()));
        const auto decoded = JpegDecodeBitmap(form_->JpegBytes);
        QVERIFY(decoded != nullptr);
        QCOMPARE(decoded->Width(), 120);
        QCOMPARE(decoded->Height(), 80);
        // Closing lets the copy go.
        QVERIFY(form_->PreviewBitmap() == nullptr);
    }

    void captionRoundsTheSizeToKilobytes()
    {
        // A kilobyte is 1024 bytes here: 511 / 1024 is just under 0.5 and gives 0, 1535 / 1024 is
        // just under 1.5 and gives 1, and 1536 / 1024 is exactly 1.5 and goes up to 2.
        form_->ShowFileSize(30, 511);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Save JPEG - 0 kb"));
        form_->ShowFileSize(30, 1535);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Save JPEG - 1 kb"));
        form_->ShowFileSize(30, 1536);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Save JPEG - 2 kb"));
        QCOMPARE(form_->STFileSize.text(), QStringLiteral("File size = 1536"));
        QCOMPARE(form_->STCompression.text(), QStringLiteral("Compression = 30 %"));
    }

    void everyShowEncodesAgainAtTheSameCompression()
    {
        const TBitmap first = Picture(64, 48, 1);
        const TBitmap second = Picture(64, 48, 2);
        form_->SetBitmap(&first);
        Show([] {}, form_->ButCancel);
        // A copy is needed because the next showing replaces JpegBytes. Both pictures have the
        // same size and differ only by seed, so different bytes prove a second encoding.
        const std::string firstBytes = form_->JpegBytes;
        form_->SetBitmap(&second);
        Show([] {}, form_->ButCancel);
        QVERIFY(form_->JpegBytes != firstBytes);
        QCOMPARE(form_->LastCompression(), 10);
    }

    void wheelStepsTheCompressionWithinItsRange()
    {
        const TBitmap picture = Picture(64, 48, 3);
        form_->SetBitmap(&picture);
        Show(
            [&] {
                bool handled = false;
                // Turning the wheel up lowers the compression: 10 becomes 9. With the third
                // argument true the step is 5, so the turn down below gives 9 + 5 = 14.
                form_->FormMouseWheel({}, 120, false, handled);
                QVERIFY(handled);
                QCOMPARE(form_->TBJpeg.Value(), 9);
                QCOMPARE(form_->LastCompression(), 9);
                form_->FormMouseWheel({}, -120, true, handled);
                QCOMPARE(form_->TBJpeg.Value(), 14);
                // At either end of the range, 1 and 100, a further turn outwards has to leave the
                // value alone.
                form_->TBJpeg.SetValue(1);
                form_->FormMouseWheel({}, 120, true, handled);
                QCOMPARE(form_->TBJpeg.Value(), 1);
                // Kept from compression 1, the largest file, to compare with the one at 100 below.
                const std::string best = form_->JpegBytes;
                form_->TBJpeg.SetValue(100);
                form_->FormMouseWheel({}, -120, false, handled);
                QCOMPARE(form_->TBJpeg.Value(), 100);
                QCOMPARE(form_->LastCompression(), 100);
                // Compression 100 % is quality 1.
                QVERIFY(form_->JpegBytes.size() * 3 < best.size());
                // With Ctrl the wheel zooms and leaves the compression.
                const int32_t zoom = form_->ImPanel->GetZoom();
                form_->FormMouseWheel(TShiftState{ssCtrl}, -120, false, handled);
                QVERIFY(handled);
                QVERIFY(form_->ImPanel->GetZoom() < zoom);
                QCOMPARE(form_->TBJpeg.Value(), 100);
                QCOMPARE(form_->STZoom.text(),
                         QStringLiteral("Zoom %1 %").arg(form_->ImPanel->GetZoomPercent()));
            },
            form_->ButOk);
    }

    void compareShowsThePictureUntilTheSliderMoves()
    {
        const TBitmap picture = Picture(64, 48, 4);
        form_->SetBitmap(&picture);
        Show(
            [&] {
                // Comparing addresses tells the two apart: the preview is normally the decoded
                // JPEG, a bitmap of its own, and while comparing it is the very picture passed in.
                QVERIFY(form_->PreviewBitmap() != &picture);
                form_->ButCompare.Click();
                QVERIFY(form_->Comparing());
                QVERIFY(form_->PreviewBitmap() == &picture);
                bool handled = false;
                form_->FormMouseWheel({}, -120, false, handled);
                QVERIFY(!form_->Comparing());
                QVERIFY(form_->PreviewBitmap() != &picture);
            },
            form_->ButCancel);
    }

    // The panel shows the picture as the JPEG gives it back: a flat colour
    // larger than the panel fills it with that colour, not the blank the
    // panel had.
    void thePreviewShowsTheCompressedPicture()
    {
        TBitmap picture(1600, 1200, TPixelFormat::pf32bit);
        for (int32_t y = 0; y < picture.Height(); ++y)
            std::fill_n(picture.Pixels32FromBottom(y), picture.Width(), 0x3060C0u);
        form_->SetBitmap(&picture);
        Show(
            [&] {
                // The click at the end of the first pass turns comparing on, so the second pass
                // samples the original picture.
                for (const bool comparing : {false, true}) {
                    QCOMPARE(form_->Comparing(), comparing);
                    const QImage shot = form_->ImPanel->PBox->grab().toImage();
                    const QColor shown = shot.pixelColor(shot.width() / 2, shot.height() / 2);
                    // The expected colour is 0x3060C0 split into its channels; the margin of 8
                    // allows for the loss in the JPEG's colour conversion and quantisation.
                    QVERIFY2(std::abs(shown.red() - 0x30) <= 8 && std::abs(shown.green() - 0x60) <= 8 &&
                                 std::abs(shown.blue() - 0xC0) <= 8,
                             qPrintable(shown.name()));
                    form_->ButCompare.Click();
                }
            },
            form_->ButCancel);
    }

    void largePicturesShowTheHourglassWhileEncoding()
    {
        // 1999 x 2000 is 3,998,000 pixels and must leave the cursor alone; 2000 x 2000 is
        // 4,000,000 and must change it. The limit lies between them.
        const TBitmap small(1999, 2000, TPixelFormat::pf24bit);
        form_->SetBitmap(&small);
        Show([] {}, form_->ButCancel);
        QVERIFY(ui_->Cursors.empty());
        const TBitmap large(2000, 2000, TPixelFormat::pf24bit);
        form_->SetBitmap(&large);
        Show([] {}, form_->ButCancel);
        QCOMPARE(ui_->Cursors, (std::vector<TCursorKind>{TCursorKind::Wait, TCursorKind::Default}));
    }

    void keysZoomAndTheViewportTakesTheDarkenedShadowColour()
    {
        const TBitmap picture = Picture(400, 300, 6);
        form_->SetBitmap(&picture);
        Show(
            [&] {
                // The factor 2.56 turns a percentage into a weight out of 256, so 50 % gives 128.
                const int32_t weight =
                    static_cast<int32_t>(std::nearbyint(GlobalOptions.Misc.WindowBrightness * 2.56));
                QCOMPARE(form_->ImPanel->Color, ColorBlend(SysColor(clBtnShadow), 0, weight));
                QCOMPARE(form_->ImPanel->GetZoom(), 0);
                QTest::keyClick(test::KeyTarget(*form_), Qt::Key_Plus);
                QVERIFY(form_->ImPanel->GetZoom() > 0);
                QCOMPARE(form_->STZoom.text(),
                         QStringLiteral("Zoom %1 %").arg(form_->ImPanel->GetZoomPercent()));
                QTest::keyClick(test::KeyTarget(*form_), Qt::Key_R);
                QCOMPARE(form_->ImPanel->GetZoom(), 0);
                QCOMPARE(form_->STZoom.text(), QStringLiteral("Zoom 100 %"));
            },
            form_->ButCancel);
    }

    void escapeCancels()
    {
        const TBitmap picture = Picture(32, 32, 5);
        form_->SetBitmap(&picture);
        // RunModal is used directly because Show would click a button afterwards; here the Escape
        // key alone has to end the dialog.
        const TModalResult result =
            test::RunModal(*form_, [&] { QTest::keyClick(test::KeyTarget(*form_), Qt::Key_Escape); });
        QCOMPARE(result, mrCancel);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormJpeg)
#include "tst_FormJpeg.moc"
