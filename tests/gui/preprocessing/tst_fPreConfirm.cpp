/*
 * Drives the preprocessing confirmation window through its labels, preview, centroid tools, keys
 * and answers, and the three-button question beside it. Most tests take the one window from the
 * form factory, call Prepare(), give it made-up star frames and read its state back. The last test
 * lets a real preprocessing run open the window and answers it from a timer. A fixture, a manual
 * clock and the factory are set up before each test and taken down after it.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/FakeFrameFixture.h"

#include "base/image/TAImage.h"
#include "base/options/MarkedStar.h"
#include "documents/view/ImaPanel.h"
#include "platform/Clock.h"
#include "preprocessing/AskThreeButtons.h"
#include "preprocessing/IFormPreConfirm.h"
#include "preprocessing/PreConfirmModel.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/TPreprocessor.h"
#include "preprocessing/fPreConfirm.h"
#include "vcl/FormFactory.h"
#include "vcl/TPaintBox.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <deque>
#include <string>

using namespace ov;

namespace ov::test::tst_fpreconfirm {

// Ensure() gives the window as the factory holds it, so tests share this way in. The reference is
// good until cleanup() releases the form; without a window of the right type the process stops at
// once, as no test could go on.
TFormPreConfirm& Window()
{
    auto* form = dynamic_cast<TFormPreConfirm*>(vcl::TFormFactory<IFormPreConfirm>::Ensure());
    if (form == nullptr) qFatal("the confirmation window was not made");
    return *form;
}

// A frame with a star of a known centre on a flat sky.
void StarFrame(TAImage& image, int32_t w, int32_t h, double cx, double cy, float level)
{
    image.Resize(w, h, false);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            // The star rises 800 above the sky at its centre, so level 100 gives 900 there when
            // the centre falls on a pixel. Centres may be fractional, such as 24.4, and rounding
            // keeps the added light in whole steps.
            image.Main->SetPixel(x, y, level + static_cast<float>(std::round(800.0 * std::exp(-r2 / 3.0))));
        }
    image.UpdateMinMax();
    image.AutoLevels();
}

} // namespace ov::test::tst_fpreconfirm

using ov::test::tst_fpreconfirm::StarFrame;
using ov::test::tst_fpreconfirm::Window;

class TestFormPreConfirm : public QObject
{
    Q_OBJECT

    test::TFakeFrameFixture fixture_;
    // Time moves only as code advances it, so waits in the window can be measured exactly.
    platform::TManualClock clock_;

private slots:
    void init()
    {
        fixture_.Init();
        platform::SetClock(&clock_);
        InstallFormPreConfirm();
    }
    // The window is released before its factory is emptied, and both before the clock and the
    // fixture it may still use are taken away.
    void cleanup()
    {
        vcl::TFormFactory<IFormPreConfirm>::Release();
        vcl::TFormFactory<IFormPreConfirm>::Install(nullptr);
        ReleaseAskThreeButtons();
        platform::SetClock(nullptr);
        fixture_.Cleanup();
    }

    void framesDataShowsInTheLabels()
    {
        TFormPreConfirm& w = Window();
        w.Prepare(false, false);
        QVERIFY(w.isVisible());
        QVERIFY(!w.ButOK.Enabled());
        QVERIFY(!w.ButSkip.Enabled());
        QCOMPARE(w.LabFileNameCap.Text(), QStringLiteral("File name:"));
        // Offsets are shown with their signs turned: 1.5 and -2 read as -1.50 and 2.00. A factor
        // of 0 shows as "-", and a long path is shortened around "...".
        w.ShowImage("/data/night/a-rather-long-name-of-a-light-frame-0001.fit", 1.5, -2, 1.02, 0, 0, false);
        QCOMPARE(w.LabDxDy.Text(), QStringLiteral("dx, dy = -1.50  2.00"));
        QCOMPARE(w.LabOpt.Text(), QStringLiteral("(SDF) 1.0200  / -"));
        QVERIFY(w.LabFileName.Text().size() <= 33);
        QVERIFY(w.LabFileName.Text().contains(QStringLiteral("...")));
        // An offset of 9999 in both directions is the mark of a failed alignment and is shown as
        // an error, not as a number.
        w.ShowImage("b.fit", 9999, 9999, 0, 0, 0, false);
        QCOMPARE(w.LabDxDy.Text(), QStringLiteral("ERROR !"));
        QCOMPARE(w.LabOpt.Text(), QStringLiteral("- "));
        // The last argument marks a rejected frame; its text then takes the place of the two
        // factors, though both are given.
        w.ShowImage("c.fit", 0, 0, 1.1, 0.9, 7, true);
        QCOMPARE(w.LabOpt.Text(), QStringLiteral("Skip (Reject bad images)"));
        w.SetStepText("Dark");
        QCOMPARE(w.LabOpt.Text(), QStringLiteral("Dark..."));
        w.SetProgress(1, 4, true);
        QCOMPARE(w.GaPre.Progress(), 450);
        w.CombineProgress(500);
        QCOMPARE(w.GaPre.Progress(), 950);
        // Closing the window leaves the answer at stop, so whoever asks afterwards does not go on
        // waiting.
        w.CloseIfVisible();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.Answer(), int(kConfirmStop));
    }

    void previewExpandsAndCollapses()
    {
        TFormPreConfirm& w = Window();
        w.Prepare(true, true);
        QVERIFY(!w.PreviewShown());
        QVERIFY(w.AlignControlsShown());
        QVERIFY(!w.ButSkip.Enabled());
        TAImage frame;
        // The star is put at 20, 20 on purpose: the mark must land in the middle of the 60 x 40
        // frame, at 30, 20, and not on the star.
        StarFrame(frame, 60, 40, 20, 20, 100);
        w.SetImage(frame, true);
        QVERIFY(w.PreviewShown());
        QCOMPARE(w.DisplayBitmap().Width(), 60);
        QCOMPARE(w.FramesShown(), 1);
        // The mark of a new window lies outside the frame: it moves in.
        QCOMPARE(w.Mark().x, 30);
        QCOMPARE(w.Mark().y, 20);
        w.ButPrevClick();
        QVERIFY(!w.PreviewShown());
        // The frame is a local, while the window lives until cleanup(), so the image is taken out
        // before the test returns.
        w.ClearImage();
        w.CloseIfVisible();
    }

    // The star last marked by hand on an image of the frame's size shows as
    // a red cross on the first frame only.
    void markedStarCrossOnTheFirstFrame()
    {
        // The mark carries the size of the image it was made on. It has to equal the 60 x 40 of
        // the frames below, or the cross would not belong to them.
        SetMarkedStar({15.0, 12.0, 60, 40});
        TFormPreConfirm& w = Window();
        w.Prepare(true, true);
        TAImage frame;
        StarFrame(frame, 60, 40, 40, 30, 100);
        w.SetImage(frame, true);
        // Repaints, then samples three pixels to the right of the mark, on the arm of the cross
        // instead of its centre. The mask drops the alpha byte, leaving plain RGB.
        const auto crossPixel = [&w] {
            w.ImPanel->PBox->Repaint();
            const TPoint p = w.ImPanel->ImageToScreenF(15.0f, 12.0f);
            return w.ImPanel->PBox->Buffer().pixel(p.x + 3, p.y) & 0xFFFFFF;
        };
        QCOMPARE(crossPixel(), 0xFF0000u);
        TAImage second;
        StarFrame(second, 60, 40, 40, 30, 100);
        w.SetImage(second, false);
        QVERIFY(crossPixel() != 0xFF0000u);
        // The marked star is shared by the whole program, so it is cleared here to keep it out of
        // later tests.
        ClearMarkedStar();
        w.ClearImage();
        w.CloseIfVisible();
    }

    void centroidButtonsAndKeys()
    {
        TFormPreConfirm& w = Window();
        w.Prepare(true, true);
        TAImage frame;
        StarFrame(frame, 60, 40, 24.4, 17.7, 100);
        w.SetImage(frame, true);
        QCOMPARE(w.CentroidSize(), 5);
        // The size moves in steps of two and stops at 1: 5, 3, 1, and the third click changes
        // nothing. Five clicks on the other button then give 3, 5, 7, 9, 11.
        w.ButC2Click();
        w.ButC2Click();
        w.ButC2Click();
        QCOMPARE(w.CentroidSize(), 1);
        QCOMPARE(w.LabMa.Text(), QStringLiteral("Centroid: 1 pixels"));
        for (int i = 0; i < 5; ++i)
            w.ButC1Click();
        QCOMPARE(w.CentroidSize(), 11);
        // The mark goes near the star: a click, then the arrows.
        w.ImPanel->OnPBoxMouseDown(nullptr, vcl::mbLeft, {}, 23, 16);
        QCOMPARE(w.Mark().x, 23);
        // Keys are sent to the OK button, since the window has to catch them whichever control has
        // the focus. Up adds one to y, from 16 to 17, so image rows count from the bottom.
        QTest::keyClick(&w.ButOK, Qt::Key_Up);
        QTest::keyClick(&w.ButOK, Qt::Key_Right);
        QCOMPARE(w.Mark().x, 24);
        QCOMPARE(w.Mark().y, 17);
        // Page keys change the brightness, and with Shift the contrast: Shift+PageDown takes the
        // contrast to -1, PageUp the brightness to 1.
        QTest::keyClick(&w.ButOK, Qt::Key_PageDown, Qt::ShiftModifier);
        QTest::keyClick(&w.ButOK, Qt::Key_PageUp);
        QCOMPARE(w.BrightnessSteps(), 1);
        QCOMPARE(w.ContrastSteps(), -1);
        // The wheel acts as the page keys unless it zooms.
        const auto wheel = [&w](int delta, Qt::MouseButtons buttons) {
            // A delta of 120 is one notch of the wheel. The middle button plays the part of Shift,
            // so the two notches below undo the two page keys and both counts return to 0.
            QWheelEvent event(QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                              buttons, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&w, &event);
        };
        wheel(-120, Qt::NoButton);
        wheel(120, Qt::MiddleButton);
        QCOMPARE(w.ContrastSteps(), 0);
        QCOMPARE(w.BrightnessSteps(), 0);
        GlobalOptions.WheelZoomMode = true;
        const int32_t zoom = w.ImPanel->GetZoom();
        wheel(120, Qt::NoButton);
        QVERIFY(w.ImPanel->GetZoom() > zoom);
        QCOMPARE(w.ContrastSteps(), 0);
        // The first frame: Esc is refused, Enter answers with the centroid.
        w.EnableAnswers(true);
        QTest::keyClick(&w.ButOK, Qt::Key_Escape);
        QCOMPARE(w.Answer(), int(kConfirmWaiting));
        QTest::keyClick(&w.ButOK, Qt::Key_Return);
        QCOMPARE(w.Answer(), int(kConfirmAccept));
        // The centroid of this frame becomes the reference that later offsets are measured from,
        // so its own offset is 0.
        w.StoreReference();
        QCOMPARE(w.OffsetX(), 0.0);

        // A later frame with the star 3 pixels right, 2 down: the offsets.
        TAImage second;
        // Offsets are reference minus current: 24.4 - 27.4 = -3 across and 17.7 - 15.7 = 2 up. The
        // checks allow 0.05, because the centroid is worked out from rounded pixels.
        StarFrame(second, 60, 40, 27.4, 15.7, 100);
        w.SetImage(second, false);
        w.ImPanel->OnPBoxMouseDown(nullptr, vcl::mbLeft, {}, 27, 16);
        w.ButOKClick();
        QVERIFY(std::fabs(w.OffsetX() + 3.0) < 0.05);
        QVERIFY(std::fabs(w.OffsetY() - 2.0) < 0.05);
        w.ClearImage();
        w.CloseIfVisible();
    }

    void skipDimsTheFrameAndStopEnds()
    {
        TFormPreConfirm& w = Window();
        w.Prepare(false, true);
        TAImage frame;
        StarFrame(frame, 30, 20, 10, 10, 100);
        w.SetImage(frame, true);
        // Column 10 of row 10 from the bottom is the centre of the star, where dimming shows best.
        const uint32_t before = w.DisplayBitmap().Pixels32FromBottom(10)[10];
        // False means this is not the first frame, so Esc is accepted as a skip.
        w.EnableAnswers(false);
        const uint32_t start = clock_.Ms();
        QTest::keyClick(&w.ButOK, Qt::Key_Escape);
        QCOMPARE(w.Answer(), int(kConfirmSkip));
        // The skip holds the dimmed frame for 100 ms, counted on the manual clock.
        QCOMPARE(clock_.Ms() - start, 100u);
        const uint32_t after = w.DisplayBitmap().Pixels32FromBottom(10)[10];
        // Dimming multiplies a colour byte by 170 / 256 in whole numbers, so 255 would become 169.
        QCOMPARE(after & 0xFF, (before & 0xFF) * 170 / 256);
        w.ButStop.click();
        QCOMPARE(w.Answer(), int(kConfirmStop));
        w.ClearImage();
        w.CloseIfVisible();
    }

    // The three-button question keeps its captions unless all three are new.
    void threeButtonsQuestion()
    {
        // One entry for each question asked below: press button 2, press button 3, then 0 to close
        // the window without a press, which answers 0.
        std::deque<int32_t> presses = {2, 3, 0};
        vcl::SetModalHook([&presses](vcl::TForm& form) {
            auto& ask = dynamic_cast<TAskThreeButtons&>(form);
            // The form is reused, so the answer to the last question must be gone before the next
            // one is shown.
            QCOMPARE(ask.Result, 0);
            const int32_t press = presses.front();
            presses.pop_front();
            if (press == 2) ask.But2.click();
            if (press == 3) ask.But3.click();
            if (press == 0) ask.Close();
        });
        QCOMPARE(AskThreeButtons("a.fit", "Images are not the same size", "", "", ""), 2);
        TAskThreeButtons& ask = AskThreeButtonsForm();
        QCOMPARE(ask.windowTitle(), QStringLiteral("a.fit"));
        QCOMPARE(ask.LabMsg.Text(), QStringLiteral("Images are not the same size"));
        QCOMPARE(ask.But1.Text(), QStringLiteral("Accept all"));
        QCOMPARE(AskThreeButtons("b", "m", "One", "Two", "Three"), 3);
        QCOMPARE(ask.But3.Text(), QStringLiteral("Three"));
        // One caption is empty, so none of the three is taken and "One" and "Two" remain from the
        // question before.
        QCOMPARE(AskThreeButtons("c", "m", "X", "", "Z"), 0);
        QCOMPARE(ask.But1.Text(), QStringLiteral("One"));
        QCOMPARE(ask.But2.Text(), QStringLiteral("Two"));
    }

    // A run of four frames with "Confirm all images", answered in the real
    // window by Enter, Esc, Enter and the Stop button.
    void runAnsweredInTheWindow()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string folder = dir.path().toStdString();
        TPreprocSession session;
        session.CBRemoveNegative = false;
        session.EdTempDir = folder;
        session.CBAsk = true;
        for (int i = 0; i < 4; ++i) {
            TAImage image;
            image.Resize(8, 6, false);
            image.Main->Fill(10.0f * (i + 1));
            image.UpdateMinMax();
            const std::string path = folder + "/c" + std::to_string(i) + ".fit";
            QVERIFY(image.SaveToFits(path, false));
            session.Lists[kListImages].push_back(path);
        }
        std::vector<std::string> lines;
        // The run gets the session itself and also its saved text, with the lines joined by CR LF.
        session.SaveSession(lines);
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";

        TFormPreConfirm& w = Window();
        // The answers in order, one per frame; -1 stands for a click on Stop, which has no key
        // here.
        std::deque<int> keys = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Return, -1};
        std::vector<bool> skipEnabled;
        QTimer answerer;
        answerer.setInterval(0);
        // Run() does not return until the frames are answered, so the answers come from a timer
        // that fires while the window waits. Ticks between two questions find Waiting() false and
        // do nothing. The state of Skip is noted before answering, as the answer may change it.
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            if (keys.empty() || !w.Waiting()) return;
            skipEnabled.push_back(w.ButSkip.Enabled());
            const int key = keys.front();
            keys.pop_front();
            if (key < 0)
                w.ButStop.click();
            else
                QTest::keyClick(&w.ButOK, static_cast<Qt::Key>(key));
        });
        answerer.start();
        TPreprocessor run(session);
        QCOMPARE(run.Run(0, false, text), 1);
        answerer.stop();
        // An empty queue proves that the window asked four times, once for each frame.
        QVERIFY(keys.empty());
        // The first frame cannot be skipped; the later ones can.
        QCOMPARE(skipEnabled, (std::vector<bool>{false, true, true, true}));
        // Frames 1 and 3 combined; 2 skipped; the stop at 4 ends the run.
        QCOMPARE(run.CombinedCount, 2);
        QVERIFY(!w.isVisible());
    }
};

ORVETICA_GUI_TEST_MAIN(TestFormPreConfirm)
#include "tst_fPreConfirm.moc"
