/*
 * Exercises the demosaic dialog together with the settings object it edits. A test fills a
 * document's frame with synthetic or real data and passes it to Run, which opens the dialog
 * modally and lets the test work the controls once the window is active. Effects are then read
 * from the shared settings, from the preview image and its refresh counter, and after OK from the
 * global options. The modal hook, the services, the factories and the options are process-wide, so
 * whatever a test installs has to be withdrawn before the next one.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "app/commands/TOVMaster.h"
#include "base/FileNameHelpers.h"
#include "base/options/TDemosaicOptions.h"
#include "base/options/TOVOptions.h"
#include "dialogs/IFormDemosaic.h"
#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fChild.h"
#include "imaging/Demosaic.h"
#include "imaging/DemosaicSettings.h"
#include "imaging/WhiteBalance.h"
#include "imaging/fDemosaic.h"
#include "platform/TextFileUTF8.h"
#include "ui/IMDIFrame.h"
#include "vcl/ControlColors.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TMDIChildForm.h"
#include "vcl/UiServices.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;
using ov::test::KeyTarget;

namespace {

// A document whose frame holds a smooth sky with noise.
std::unique_ptr<TAstroDocument> SkyDocument(int32_t w, int32_t h)
{
    // The fixed seed makes every document of one size identical. Noise lies between 900 and 1100,
    // and the ramp adds 0.05 per column, just under 20 at the right edge of a frame 400 wide.
    std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(w, h, false, true);
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> noise(900.0f, 1100.0f);
    TBWImage& frame = *document->Image->Main;
    for (int32_t i = 0; i < frame.Count; ++i)
        frame.Data[i] = noise(gen) + 0.05f * static_cast<float>(i % frame.Width);
    return document;
}

// Greens of the X-Trans 3 x 3 arrangement with its origin at (OX, OY), flat;
// the other places noisy.
void PaintXTransFrame(TBWImage& frame, int32_t ox, int32_t oy)
{
    // The contrast between flat greens and noisy other places is what lets the phase be found.
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> noise(0.0f, 5000.0f);
    for (int32_t y = 0; y < frame.Height; ++y) {
        for (int32_t x = 0; x < frame.Width; ++x) {
            // Adding 3 keeps the dividend from going negative, as % would then give a negative
            // remainder. For x = 0 and ox = 2 this is (0 - 2 + 3) % 3 = 1.
            const int32_t cx = (x - ox + 3) % 3, cy = (y - oy + 3) % 3;
            // Five of the nine places are green: the 2 x 2 block at the cell's origin and the
            // corner diagonally opposite.
            const bool green = (cx < 2 && cy < 2) || (cx == 2 && cy == 2);
            *frame.PixelPtr(x, y) = green ? 1000.0f : noise(gen);
        }
    }
}

// The Bayer mosaic of an RGB picture for a pattern index: each frame pixel
// the picture's channel at its place; picture rows top-down, frame rows from
// the bottom.
void Mosaic(const QImage& picture, int32_t pattern, TBWImage& frame)
{
    const TBayerPattern p = TBayerPattern::FromIndex(pattern);
    // The frame takes the picture's size, whatever size it had before.
    frame.SetSize(picture.width(), picture.height());
    for (int32_t y = 0; y < frame.Height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(picture.height() - 1 - y));
        for (int32_t x = 0; x < frame.Width; ++x) {
            // Green is the default. Each row has one other colour, on the columns whose parity
            // matches ColorColumn, and the row decides whether that is red or blue.
            int32_t v = qGreen(line[x]);
            if ((x & 1) == p.ColorColumn(y)) v = p.IsRedRow(y) ? qRed(line[x]) : qBlue(line[x]);
            *frame.PixelPtr(x, y) = static_cast<float>(v);
        }
    }
}

// The image windows of an MDI area as the program's frame lists them.
class TAreaFrame : public IMDIFrame
{
public:
    // Registers itself for the whole program and unregisters on destruction. It keeps only a
    // reference, so the area has to outlive it.
    explicit TAreaFrame(QMdiArea& area) : area_(area) { SetApplicationMDIFrame(this); }
    ~TAreaFrame() override { SetApplicationMDIFrame(nullptr); }
    IMainChild* ActiveMDIChild() const override
    {
        // The cast gives null when no window is active or when the active one is not an image
        // window.
        return dynamic_cast<TMainChild*>(ActiveMDIChildForm(area_));
    }
    int32_t MDIChildCount() const override { return static_cast<int32_t>(MDIChildForms(area_).size()); }
    IMainChild* MDIChild(int32_t index) const override
    {
        // The index has to be below MDIChildCount(), and a window of another class gives null.
        return dynamic_cast<TMainChild*>(MDIChildForms(area_).at(static_cast<size_t>(index)));
    }

private:
    QMdiArea& area_;
};

// Samples the middle of a cell, away from its border lines. It reads the grid's buffer as last
// painted, so the tests call Repaint first.
QRgb CellPixel(const TDrawGrid& grid, int32_t col, int32_t row)
{
    const TRect r = grid.CellRect(col, row);
    return grid.Buffer().pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

class TestFormDemosaic : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;
    // Declared before form_, which refers to it: members are destroyed in reverse order, so the
    // form goes first.
    std::unique_ptr<TDemosaicSettings> settings_;
    std::unique_ptr<TFormDemosaic> form_;

    // Shows the form on Document modally; Act runs once it is shown and active.
    TModalResult Run(TAstroDocument* document, int32_t mode, const std::function<void()>& act)
    {
        // The hook gets whichever form is shown modally and ignores all but the dialog under test.
        SetModalHook([&](TForm& shown) {
            if (&shown != form_.get()) return;
            // Keyboard focus only works in an active window, and several tests type into edits, so
            // act waits for activation.
            form_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form_.get()));
            act();
            // Ends a dialog that act left open, so Execute returns and a test that only looks
            // needs no button. A result already chosen by OK or Cancel is kept.
            if (form_->isVisible() && form_->ModalResult() == mrNone) form_->SetModalResult(mrCancel);
        });
        // Blocks until the dialog closes, so what the hook captured by reference stays valid while
        // it can be called.
        const TModalResult result = form_->Execute(document, nullptr, mode);
        // The hook refers to this call's arguments and must not outlive it.
        SetModalHook(nullptr);
        return result;
    }

    // The user picks Index in Combo.
    static void Choose(TComboBox& combo, int32_t index)
    {
        // Qt sends activated only for a choice made by the user, not for an index set from code,
        // so the signal is emitted by hand afterwards.
        combo.SetItemIndex(index);
        emit combo.activated(index);
    }

private slots:
    void init()
    {
        // Options are reset before the settings and the form are built, so both start from the
        // defaults and not from what an earlier test stored.
        ResetGlobalOptions();
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        settings_ = std::make_unique<TDemosaicSettings>();
        form_.reset(CreateForm<TFormDemosaic>(nullptr, *settings_));
    }
    void cleanup()
    {
        // The form goes first, while the services and the settings it refers to still exist.
        form_.reset();
        SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void theControlsShowTheOptionsAndTheTextsAreThePrograms()
    {
        QCOMPARE(form_->Caption(), QString("RGB Demosaic"));
        QCOMPARE(form_->LabHot.Text(), QString("Hot pixels %"));
        QCOMPARE(form_->CBDemosaicAlgorithm.ItemCount(), kDemosaicAlgorithmCount);
        QCOMPARE(form_->CBDemosaicAlgorithm.Item(3), QString("Four gradients 1x1"));
        QCOMPARE(form_->CBWBAlgorithm.Item(5), QString("User defined"));
        QCOMPARE(form_->CBBiasAlgorithm.Item(1), QString("Sky background"));
        // The four pattern buttons exclude each other; the defaults have the last one down.
        QVERIFY(form_->ButOff4.Down() && !form_->ButOff1.Down());
        QCOMPARE(form_->EdSaturation.GetValue(), 20.0);
        QCOMPARE(form_->EdSaturation.Increment, 2.0);
        QCOMPARE(form_->EdHotPixels.Increment, 10.0);
        QCOMPARE(form_->EdR.MaxValue, 1000.0);
        QCOMPARE(form_->EdR.Text(), QString("1.000"));

        TDemosaicOptions options;
        // The code counts from 0 and the buttons from 1, so code 1 presses ButOff2 and reads as P2
        // in the settings text.
        options.BayerCode = 1;
        options.DemosaicAlgorithm = 3;
        options.WBAlgorithm = kWhiteBalanceUser;
        options.UserMulR = 1.5;
        options.TrEnable = 1;
        options.PostCurves = true;
        form_->ApplySettings(options);
        QVERIFY(form_->ButOff2.Down() && !form_->ButOff4.Down());
        QCOMPARE(form_->CBDemosaicAlgorithm.ItemIndex(), 3);
        QCOMPARE(form_->CBWBAlgorithm.ItemIndex(), 5);
        QCOMPARE(form_->EdR.GetValue(), 1.5);
        // 0xA00000 marks values the user defined. Only the white balance is in user mode here, so
        // the bias edits keep the normal text colour.
        QCOMPARE(ControlFontColor(form_->EdR), TColor{0xA00000});
        QCOMPARE(ControlFontColor(form_->EdBiasR), clWindowText);
        QVERIFY(form_->CBColorCurves.Checked());
        // The form is not shown in this test, so the controls' own Visible() is asked; Qt's
        // isVisible() would be false for all of them.
        QVERIFY(!form_->DG1.Visible() && form_->DG2.Visible() && form_->LabXT1.Visible());
        QCOMPARE(form_->SettingsText(), std::string("P2  1x1g4  20  0 XT"));

        // An algorithm that ignores the balance paints its controls as the button face.
        Choose(form_->CBDemosaicAlgorithm, kDemosaicGreen);
        QCOMPARE(ControlColor(form_->EdSaturation), clBtnFace);
        QCOMPARE(ControlColor(form_->CBWBAlgorithm), clBtnFace);
        Choose(form_->CBDemosaicAlgorithm, kDemosaicBinning);
        QCOMPARE(ControlColor(form_->EdBiasB), clWindow);
    }

    void typingInAMultiplierSwitchesToUserDefinedButCodeDoesNot()
    {
        const auto document = SkyDocument(80, 60);
        Run(document.get(), TFormDemosaic::kModeMenu, [&] {
            // Starts from an estimating mode, so that a switch to user defined can be seen.
            Choose(form_->CBWBAlgorithm, kWhiteBalanceHistogram);
            // In estimating modes the dialog writes the computed multipliers into these edits
            // itself. If setting a value from code counted as typing, every estimate would switch
            // the mode to user defined.
            form_->EdR.SetValue(2.5);
            QCOMPARE(settings_->WBModeIndex(), kWhiteBalanceHistogram);
            QCOMPARE(form_->CBWBAlgorithm.ItemIndex(), kWhiteBalanceHistogram);

            form_->EdR.setFocus();
            QVERIFY(form_->EdR.hasFocus());
            // With the old text selected, the first key replaces it; otherwise the digits would be
            // added to it.
            form_->EdR.selectAll();
            const int32_t refreshes = form_->Preview().Refreshes;
            QTest::keyClicks(&form_->EdR, "1.75");
            QCOMPARE(settings_->WBModeIndex(), kWhiteBalanceUser);
            QCOMPARE(form_->CBWBAlgorithm.ItemIndex(), kWhiteBalanceUser);
            // A typed value has to arrive twice: in the scales in use and in the user scales that
            // belong to the settings' choice.
            QCOMPARE(settings_->Scales()[0], 1.75);
            QCOMPARE(settings_->Choice().UserScales[0], 1.75);
            // The mode colours all multiplier edits, so green changes colour although only red was
            // typed.
            QCOMPARE(ControlFontColor(form_->EdG), TColor{0xA00000});
            QVERIFY(form_->Preview().Refreshes > refreshes);
            // Signs are not typed.
            QTest::keyClicks(&form_->EdR, "-");
            QCOMPARE(form_->EdR.Text(), QString("1.75"));

            // Typing in a bias edit leaves the multipliers as typed.
            form_->EdBiasG.setFocus();
            form_->EdBiasG.selectAll();
            QTest::keyClicks(&form_->EdBiasG, "12");
            QCOMPARE(settings_->BiasModeIndex(), kBiasUser);
            QCOMPARE(form_->EdR.GetValue(), 1.75);
            form_->ButOK.Click();
        });
        // OK carries the typed values to the global options, where they remain after the dialog
        // has closed.
        QCOMPARE(GlobalOptions.Demosaic.UserMulR, 1.75);
        QCOMPARE(GlobalOptions.Demosaic.UserBiasG, 12.0);
    }

    void theBalanceUsedShowsInTheEditsOfEstimatingModes()
    {
        const auto document = SkyDocument(80, 60);
        Run(document.get(), TFormDemosaic::kModeMenu, [&] {
            QCOMPARE(form_->EdR.GetValue(), settings_->Scales()[0]);
            // Rules out a pass by accident: the edit starts at 1.000, so a balance of exactly 1
            // would match even if nothing had been written.
            QVERIFY(settings_->Scales()[0] != 1.0);
            QCOMPARE(form_->EdBiasG.GetValue(), settings_->Biases()[1]);
            QCOMPARE(ControlFontColor(form_->EdR), clWindowText);
        });
    }

    void keysAndWheelStepTheDisplayOrZoom()
    {
        const auto document = SkyDocument(400, 300);
        Run(document.get(), TFormDemosaic::kModeMenu, [&] {
            TImaPanel& panel = *form_->ImPanel;
            // Focus on a button keeps the keys away from the number edits, which are tested
            // separately below.
            form_->ButHelp.setFocus();
            QWidget* target = KeyTarget(*form_);
            struct TKeyCase
            {
                Qt::Key Key;
                Qt::KeyboardModifiers Modifiers;
                // Brightness and Contrast are the running totals expected after the key, not the
                // change it makes. The rows therefore depend on their order and end at 0 and -1.
                int32_t Brightness;
                int32_t Contrast;
            } keys[] = {{Qt::Key_PageUp, Qt::NoModifier, 0, 1},
                        {Qt::Key_PageUp, Qt::ShiftModifier, 1, 1},
                        {Qt::Key_PageDown, Qt::ShiftModifier, 0, 1},
                        {Qt::Key_PageDown, Qt::NoModifier, 0, 0},
                        {Qt::Key_PageDown, Qt::NoModifier, 0, -1}};
            for (const TKeyCase& k : keys) {
                const float black = form_->Preview().Image.BlackLevel();
                const float white = form_->Preview().Image.WhiteLevel();
                QTest::keyClick(target, k.Key, k.Modifiers);
                QCOMPARE(settings_->BrightnessSteps, k.Brightness);
                QCOMPARE(settings_->ContrastSteps, k.Contrast);
                // Shift moves the black level, otherwise the white one moves.
                const bool shift = k.Modifiers == Qt::ShiftModifier;
                // Checks both directions: the level that should move did, and the other one did
                // not.
                QCOMPARE(form_->Preview().Image.BlackLevel() != black, shift);
                QCOMPARE(form_->Preview().Image.WhiteLevel() != white, !shift);
            }

            struct TZoomCase
            {
                Qt::Key Key;
                Qt::KeyboardModifiers Modifiers;
                int32_t From;
                int Direction; // the new zoom against From: 1 above, 0 the same, -1 below
            } zooms[] = {{Qt::Key_Plus, Qt::KeypadModifier, 0, 1}, {Qt::Key_Minus, Qt::KeypadModifier, 0, -1},
                         {Qt::Key_Minus, Qt::NoModifier, 0, -1},   {Qt::Key_R, Qt::NoModifier, 5, 0},
                         {Qt::Key_0, Qt::KeypadModifier, -300, 0}, {Qt::Key_F, Qt::NoModifier, 5, -1},
                         {Qt::Key_G, Qt::NoModifier, 5, -1}};
            // Each row sets its own starting zoom, so these rows do not depend on their order.
            for (const TZoomCase& z : zooms) {
                panel.SetZoom(z.From);
                QTest::keyClick(target, z.Key, z.Modifiers);
                // R and 0 must return to zoom 0 from wherever they start, so they are compared
                // with 0: from -300, direction 0 means the zoom is now exactly 0. The other keys
                // are compared with their starting zoom.
                const int32_t zoom = z.Key == Qt::Key_R || z.Key == Qt::Key_0 ? 0 : z.From;
                const int direction = panel.GetZoom() > zoom ? 1 : panel.GetZoom() < zoom ? -1 : 0;
                QCOMPARE(direction, z.Direction);
            }
            // Fit shows the whole preview, fill at least as large.
            panel.SetZoom(5);
            QTest::keyClick(target, Qt::Key_F);
            const int32_t fitted = panel.GetZoom();
            // The preview has half the document's size, so a frame 400 wide gives 200 pixels,
            // which have to fit into the panel at the chosen scale.
            QVERIFY(200.0 * panel.GetScale() <= panel.ClientWidth);
            QTest::keyClick(target, Qt::Key_G);
            QVERIFY(panel.GetZoom() >= fitted);

            // In a number edit the zoom keys still zoom, and go no further.
            form_->EdSaturation.setFocus();
            QVERIFY(form_->EdSaturation.hasFocus());
            panel.SetZoom(0);
            QTest::keyClick(&form_->EdSaturation, Qt::Key_Plus, Qt::KeypadModifier);
            QVERIFY(panel.GetZoom() > 0);
            // The unchanged text shows that the plus did not reach the edit as well.
            QCOMPARE(form_->EdSaturation.Text(), QString("20"));
            // The key table left the contrast at -1, so one step up gives 0: Page Up works from
            // within an edit too.
            QTest::keyClick(&form_->EdSaturation, Qt::Key_PageUp);
            QCOMPARE(settings_->ContrastSteps, 0);
            QCOMPARE(form_->EdSaturation.Text(), QString("20"));

            // The wheel: ignored in an edit; otherwise zoom or display steps by the options.
            bool handled = true;
            // handled starts as true so that the false checked next must have been set by the
            // handler.
            form_->FormMouseWheel({}, 120, handled);
            QVERIFY(!handled);
            form_->ButHelp.setFocus();
            GlobalOptions.WheelZoomMode = false;
            form_->FormMouseWheel({}, 120, handled);
            QVERIFY(handled);
            QCOMPARE(settings_->ContrastSteps, 1);
            // Brightness stood at 0 after the key table, so one step down with Shift gives -1,
            // while the contrast keeps the 1 from the turn before.
            form_->FormMouseWheel(TShiftState{ssShift}, -120, handled);
            QCOMPARE(settings_->BrightnessSteps, -1);
            GlobalOptions.WheelZoomMode = true;
            panel.SetZoom(0);
            form_->FormMouseWheel({}, -120, handled);
            QVERIFY(panel.GetZoom() < 0);
            // In zoom mode the wheel leaves the display steps where they were.
            QCOMPARE(settings_->ContrastSteps, 1);
        });
        // The zoom is kept for the next showing and for the result's window.
        QCOMPARE(settings_->SavedZoom, form_->ImPanel->GetZoom());
    }

    void theLayoutShowsItsControlsAndTheFoundPhase()
    {
        auto document = SkyDocument(120, 90);
        Run(document.get(), TFormDemosaic::kModeMenu, [&] {
            QVERIFY(form_->DG1.isVisible() && form_->ButOff4.isVisible() && form_->LabOff3.isVisible());
            QVERIFY(!form_->DG2.isVisible() && !form_->LabXT1.isVisible());
            const int32_t refreshes = form_->Preview().Refreshes;
            Choose(form_->CBXTrans, kLayoutXTrans);
            QVERIFY(settings_->XTrans());
            // One choice of layout costs exactly one rendering, although it also swaps the grids,
            // buttons and labels.
            QCOMPARE(form_->Preview().Refreshes, refreshes + 1);
            QVERIFY(!form_->DG1.isVisible() && !form_->ButOff3.isVisible() && !form_->ButOff4.isVisible());
            QVERIFY(!form_->LabOff1.isVisible());
            QVERIFY(form_->DG2.isVisible() && form_->LabXT1.isVisible() && form_->LabXT2.isVisible());
            // The X-Trans labels take over the places of the pattern labels they replace.
            QCOMPARE(form_->LabXT2.y(), form_->LabOff2.y());
            // Noise has no phase: the grid and the labels are grey.
            form_->DG2.Repaint();
            for (int32_t c = 0; c < 3; ++c)
                QCOMPARE(CellPixel(form_->DG2, c, 1), qRgb(160, 160, 160));
            QCOMPARE(ControlFontColor(form_->LabXT1), clGrayText);
            form_->ButCancel.Click();
        });
        // Cancel takes back the layout, although the choice had already reached the settings and
        // the preview.
        QCOMPARE(settings_->LayoutIndex(), 0);

        // Now the frame has a real phase, with its origin at (1, 2).
        PaintXTransFrame(*document->Image->Main, 1, 2);
        // Chosen while the dialog is closed; the next showing has to open with it and look for the
        // phase by itself.
        Choose(form_->CBXTrans, kLayoutXTrans);
        Run(document.get(), TFormDemosaic::kModeMenu, [&] {
            QVERIFY(settings_->XTransPhaseFound());
            form_->DG2.Repaint();
            // Three different greys replace the uniform 160 of a frame without a phase.
            QCOMPARE(CellPixel(form_->DG2, 0, 0), qRgb(128, 128, 128));
            QCOMPARE(CellPixel(form_->DG2, 1, 0), qRgb(152, 152, 152));
            QCOMPARE(CellPixel(form_->DG2, 0, 2), qRgb(100, 100, 100));
            QCOMPARE(ControlFontColor(form_->LabXT2), clWindowText);
        });
    }

    void thePatternScoresAndCells()
    {
        auto document = SkyDocument(96, 64);
        // About 3000 is added to one place in each 2 x 2 cell, which lifts it from roughly 1000 to
        // 4000 and makes the pattern unmistakable.
        TBWImage& frame = *document->Image->Main;
        // Strong red at the red places of pattern 1 (even rows, even columns).
        for (int32_t y = 0; y < frame.Height; y += 2) {
            for (int32_t x = 0; x < frame.Width; x += 2)
                *frame.PixelPtr(x, y) += 3000.0f;
        }
        Run(document.get(), TFormDemosaic::kModeMenu, [&] {
            form_->DG1.Repaint();
            // The lower row shows frame row 2: its bright red place, then green.
            QVERIFY(qRed(CellPixel(form_->DG1, 0, 1)) > 200);
            QVERIFY(qRed(CellPixel(form_->DG1, 1, 1)) < 100);
            const int32_t best = BestPatternIndex(settings_->Scores());
            vcl::TLabel* labels[4] = {&form_->LabOff1, &form_->LabOff2, &form_->LabOff3, &form_->LabOff4};
            for (int32_t i = 0; i < 4; ++i) {
                QCOMPARE(labels[i]->Text(), QString::fromStdString(settings_->ScoreText(i)));
                // At most one label is lit: the best score, and only when the scores are clear
                // enough. Otherwise all four stay grey.
                const bool lit = i == best && PatternIsClear(settings_->Scores());
                QCOMPARE(ControlFontColor(*labels[i]), lit ? clWindowText : clGrayText);
            }
        });
        // Without a document every score is 25 % and grey; the form is one panel wide.
        Run(nullptr, TFormDemosaic::kModeRecording, [&] {
            QCOMPARE(form_->LabOff3.Text(), QString("25%"));
            QCOMPARE(ControlFontColor(form_->LabOff4), clGrayText);
            // There is no preview to show, so the window is the side panel plus less than 20
            // pixels.
            QVERIFY(form_->width() < form_->PanelSide.width() + 20);
            form_->DG1.Repaint();
            QCOMPARE(CellPixel(form_->DG1, 1, 0), qRgb(160, 160, 160));
        });
    }

    void okStoresTheOptionsAndCancelKeepsEverything()
    {
        const auto document = SkyDocument(80, 60);
        QCOMPARE(Run(document.get(), TFormDemosaic::kModeMenu,
                     [&] {
                         // Moves away from the default pattern 4, so that the stored 0 below can
                         // only come from this click.
                         form_->ButOff1.Click();
                         QVERIFY(form_->ButOff1.Down() && !form_->ButOff4.Down());
                         form_->ButOK.Click();
                     }),
                 mrOk);
        // OK has to reach both the program's options and the live settings.
        QCOMPARE(GlobalOptions.Demosaic.BayerCode, 0);
        QCOMPARE(settings_->PatternIndex(), 0);
        // The closed dialog holds no preview memory.
        QVERIFY(form_->Preview().Image.HasSize(16, 16));

        // Answers the options dialog with Cancel at once, so pattern 0 stays the baseline for the
        // next showing.
        SetModalHook([](TForm& shown) { shown.SetModalResult(mrCancel); });
        QVERIFY(form_->ExecuteForOptions(nullptr));
        SetModalHook(nullptr);
        const TModalResult result = Run(document.get(), TFormDemosaic::kModeMenu, [&] {
            form_->ButOff3.Click();
            Choose(form_->CBDemosaicAlgorithm, kDemosaicRed);
            form_->ButCancel.Click();
        });
        QCOMPARE(result, mrCancel);
        // Cancel is checked in three places: the stored options, the live settings and the
        // controls. Each has to show the state from before the dialog opened, not the defaults,
        // which would be pattern 4.
        QCOMPARE(GlobalOptions.Demosaic.BayerCode, 0);
        QCOMPARE(GlobalOptions.Demosaic.DemosaicAlgorithm, 0);
        QCOMPARE(settings_->PatternIndex(), 0);
        QCOMPARE(settings_->AlgorithmIndex(), 0);
        QVERIFY(form_->ButOff1.Down());
        QCOMPARE(form_->CBDemosaicAlgorithm.ItemIndex(), 0);
    }

    void theCommandsReachTheProgramsOneDialog()
    {
        InstallDemosaicDialog();
        IFormDemosaic* link = TFormFactory<IFormDemosaic>::Ensure();
        QVERIFY(link != nullptr);
        // The same address proves that the link works on the settings of the existing form instead
        // of creating a second set.
        QCOMPARE(&link->Settings(), settings_.get());
        const auto document = SkyDocument(80, 60);
        float black = 0.0f, white = 0.0f;
        SetModalHook([&](TForm& shown) {
            QCOMPARE(&shown, static_cast<TForm*>(form_.get()));
            form_->ButOff2.Click();
            // The levels are read while the dialog is open, because its preview image is given up
            // on closing.
            black = form_->Preview().Image.Visu.Black;
            white = form_->Preview().Image.Visu.White;
            form_->ButOK.Click();
        });
        QCOMPARE(link->Execute(document.get()), mrOk);
        QCOMPARE(settings_->PatternIndex(), 1);
        QCOMPARE(link->GetSettings(), settings_->GetSettings());
        // Shows that the captured levels are a real range; two zeros would make the comparisons
        // below meaningless.
        QVERIFY(white > black);
        // The result takes the levels the preview showed, though the closed
        // dialog gave its preview memory back.
        TAImage result;
        link->CopyPreviewLevels(result);
        QCOMPARE(result.Visu.Black, black);
        QCOMPARE(result.Visu.White, white);

        // A recorded operation asks the settings alone.
        SetModalHook([](TForm& shown) { shown.SetModalResult(mrCancel); });
        QCOMPARE(link->ExecuteForOptions(), mrCancel);
        SetModalHook([&](TForm&) {
            // Without a document there is nothing to preview, so the image panel stays hidden.
            QVERIFY(!form_->ImPanel->isVisible());
            form_->ButOK.Click();
        });
        QCOMPARE(link->ExecuteForOptions(), mrOk);
        SetModalHook(nullptr);
        // The link is dropped first and then the installed creator, so later tests find the
        // factory empty and nothing leads to the form that cleanup deletes.
        TFormFactory<IFormDemosaic>::Release();
        TFormFactory<IFormDemosaic>::Install(nullptr);
    }

    void setupFilesAreOpenedAndSaved()
    {
        // Deletes its folder with all files on leaving the test, so it has to stay in scope until
        // the last comparison.
        QTemporaryDir folder;
        const std::string path = folder.filePath("setup.txt").toStdString();
        TDemosaicSettings source;
        // Every value differs from its default, so each control checked below proves that the file
        // was read.
        source.SetPatternIndex(2);
        source.SetAlgorithmIndex(kDemosaicTwoGradients);
        source.SetSaturation(44.0);
        source.SetBiasModeIndex(kBiasUser);
        source.SetBias(0, 64.0);
        QVERIFY(source.SaveSetupFile(path));

        const auto document = SkyDocument(80, 60);
        // The answers are used in order: opening takes the first path and saving the second.
        ui_->FileAnswers.push_back(TRecordingUiServices::TFileAnswer{{path}});
        ui_->FileAnswers.push_back(TRecordingUiServices::TFileAnswer{{path + ".copy"}});
        Run(document.get(), TFormDemosaic::kModeMenu, [&] {
            const int32_t refreshes = form_->Preview().Refreshes;
            form_->ButOpenConfig.Click();
            // The file changes several settings, but they are applied together and rendered once.
            QCOMPARE(form_->Preview().Refreshes, refreshes + 1);
            QVERIFY(form_->ButOff3.Down());
            QCOMPARE(form_->CBDemosaicAlgorithm.ItemIndex(), kDemosaicTwoGradients);
            QCOMPARE(form_->EdSaturation.GetValue(), 44.0);
            QCOMPARE(form_->EdBiasR.GetValue(), 64.0);
            QCOMPARE(ControlFontColor(form_->EdBiasR), TColor{0xA00000});
            form_->ButSaveConfig.Click();
            form_->ButOK.Click();
        });
        QCOMPARE(ui_->FileDialogs.size(), size_t{2});
        QVERIFY(!ui_->FileDialogs[0].Save && ui_->FileDialogs[1].Save);
        QCOMPARE(ui_->FileDialogs[0].Params.Filter,
                 std::string("Demosaic setup, *.txt|*.txt|All files, *.*|*.*"));
        QCOMPARE(ui_->FileDialogs[1].Params.InitialDir, GlobalOptions.DemosaicDir());
        // Saving what was just loaded gives the same lines, so nothing is lost on the way through
        // the dialog.
        QCOMPARE(platform::LoadStringListUTF8(path + ".copy"), platform::LoadStringListUTF8(path));

        // A file that cannot be read is an error and changes nothing.
        ui_->FileAnswers.push_back(TRecordingUiServices::TFileAnswer{{path + ".missing"}});
        Run(document.get(), TFormDemosaic::kModeMenu, [&] {
            const int32_t refreshes = form_->Preview().Refreshes;
            form_->ButOpenConfig.Click();
            QCOMPARE(form_->Preview().Refreshes, refreshes);
            // Pattern 3 is still down because the showing before ended with OK and stored it.
            QVERIFY(form_->ButOff3.Down());
        });
        // One box in total also shows that the successful opening and saving raised none.
        QCOMPARE(ui_->Boxes.size(), size_t{1});
        QCOMPARE(ui_->Boxes[0].Caption, std::string("ERROR"));
    }

    void onlyAChangeOfTheHalfSizePreviewRendersAgain()
    {
        const auto document = SkyDocument(80, 60);
        Run(document.get(), TFormDemosaic::kModeMenu, [&] {
            // The first choice after the settings were applied always renders.
            Choose(form_->CBDemosaicAlgorithm, kDemosaicBinning);
            // Counted only after that first choice, so its rendering does not enter the numbers
            // below.
            const int32_t refreshes = form_->Preview().Refreshes;
            // Binning and two gradients share one half-size preview, so changing between them must
            // not render, in either direction.
            Choose(form_->CBDemosaicAlgorithm, kDemosaicTwoGradients);
            QCOMPARE(form_->Preview().Refreshes, refreshes);
            Choose(form_->CBDemosaicAlgorithm, kDemosaicBinning);
            QCOMPARE(form_->Preview().Refreshes, refreshes);
            // The red algorithm gives another preview, so this choice must render exactly once.
            Choose(form_->CBDemosaicAlgorithm, kDemosaicRed);
            QCOMPARE(form_->Preview().Refreshes, refreshes + 1);
            // Hot pixels typed refresh only with the preview box ticked.
            form_->CBHotPreview.SetChecked(false);
            form_->EdHotPixels.setFocus();
            form_->EdHotPixels.selectAll();
            QTest::keyClicks(&form_->EdHotPixels, "30");
            // The typed value reaches the settings at once even when the preview does not follow.
            QCOMPARE(settings_->HotPixels(), 30.0);
            QCOMPARE(form_->Preview().Refreshes, refreshes + 1);
            form_->EdSaturation.setFocus();
            // One key gives one refresh, which makes the count exact; a second digit could add
            // another.
            QTest::keyClicks(&form_->EdSaturation, "5");
            QCOMPARE(form_->Preview().Refreshes, refreshes + 2);
        });
    }

    void theFrameOfPreprocessingIsOffered()
    {
        // A temporary program folder with an empty help page: the test looks only at which path is
        // opened, and the recording services note it instead of starting a browser.
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkpath("Help"));
        QFile page(program.filePath("Help/925.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        GlobalOptions.ProgramFolder = program.path().toStdString() + "/";
        form_->PreprocFileName = "/data/lights/orion_light_frame_number_0001.fits";
        Run(nullptr, TFormDemosaic::kModePreprocessing, [&] {
            QVERIFY(form_->ButOpenPreproc.isVisible());
            QVERIFY(!form_->ButSaveConfig.isVisible());
            // The button shows the bare file name without its folder, shortened in the middle to
            // 20 characters.
            QCOMPARE(form_->ButOpenPreproc.Text(), "Open  " + QString::fromStdString(ShortenMiddle(
                                                                  "orion_light_frame_number_0001.fits", 20)));
            form_->ButHelp.Click();
        });
        // A showing uses the offered name up, so it has to be set again before each one. The menu
        // mode below does not offer it at all.
        QVERIFY(form_->PreprocFileName.empty());
        QCOMPARE(ui_->OpenedUrls, std::vector<std::string>{program.filePath("Help/925.html").toStdString()});
        form_->PreprocFileName = "/data/lights/m42.fits";
        Run(nullptr, TFormDemosaic::kModeMenu, [&] {
            QVERIFY(!form_->ButOpenPreproc.isVisible());
            QVERIFY(form_->ButSaveConfig.isVisible());
        });
    }

    void theOfferedFrameOpensForThePreviewAndClosesWithTheDialog()
    {
        // Declared before the frame that refers to it, so it is destroyed after it.
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        const TAreaFrame frame(area);
        // Opening a file through the commands needs both: the factory that makes windows in this
        // area and the commands themselves.
        InstallMainChildFactory(area);
        InitializeCommands();
        const std::string path = std::string(ORVETICA_TEST_DATA) + "/fits/test0.fits";
        form_->PreprocFileName = path;
        Run(nullptr, TFormDemosaic::kModePreprocessing, [&] {
            QVERIFY(form_->Document() == nullptr);
            form_->ButOpenPreproc.Click();
            TAstroDocument* opened = form_->Document();
            QVERIFY(opened != nullptr);
            QCOMPARE(opened->FilePath, path);
            // The preview has half the width and height of the opened frame, one pixel for each 2
            // x 2 cell.
            QVERIFY(form_->Preview().Image.HasSize(opened->Image->Width() / 2, opened->Image->Height() / 2));
            QVERIFY(form_->Preview().Refreshes > 0);
            QVERIFY(!form_->ButOpenPreproc.isVisible() && form_->ButSaveConfig.isVisible());
            // With a document the window grows from the side panel alone to at least twice that
            // width, to make room for the preview.
            QVERIFY(form_->width() >= 2 * form_->PanelSide.width());
            QCOMPARE(MDIChildForms(area).size(), size_t{1});
        });
        // Qt deletes such windows only when control returns to an event loop, and none runs here,
        // so the pending deletions are carried out by hand before counting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(MDIChildForms(area).empty());
        QVERIFY(form_->Document() == nullptr);
        // Undone in reverse order of the setup. The factory has to go before the test ends, since
        // it refers to the local area.
        FinalizeCommands();
        SetMainChildFactory(nullptr);
    }

    void aRealPictureMosaickedPreviewsItsCells()
    {
        QImage picture(QStringLiteral(ORVETICA_TEST_DATA "/png/astronaut.png"));
        QVERIFY(!picture.isNull());
        // Mosaic reads the scan lines as QRgb, which needs this 32-bit format.
        picture = picture.convertToFormat(QImage::Format_RGB32);
        TDemosaicOptions plain;
        // Balance, bias and saturation are switched off so that the preview holds the frame's raw
        // values and can be compared exactly.
        plain.WBAlgorithm = kWhiteBalanceNone;
        plain.BiasAlgorithm = kBiasNone;
        plain.Saturation = 0.0;
        for (int32_t pattern = 0; pattern < 4; ++pattern) {
            auto document = TAstroDocument::CreateBlank(picture.width(), picture.height(), false, true);
            TBWImage& frame = *document->Image->Main;
            Mosaic(picture, pattern, frame);
            plain.BayerCode = pattern;
            plain.DemosaicAlgorithm = kDemosaicBinning;
            form_->ApplySettings(plain);
            // Prepares the preview without a modal loop, so the checks can follow directly in the
            // test.
            form_->Prepare(document.get(), nullptr, TFormDemosaic::kModeMenu);
            const TAImage& preview = form_->Preview().Image;
            QVERIFY(preview.HasSize(256, 256) && preview.IsColor());
            const TBayerPattern p = TBayerPattern::FromIndex(pattern);
            bool exact = true;
            for (int32_t i = 0; i < 256 && exact; ++i) {
                for (int32_t j = 0; j < 256 && exact; ++j) {
                    // Preview pixel (j, i) covers the 2 x 2 cell at (2j, 2i); blue lies diagonally
                    // opposite red. With red at column 0, row 0 and j = 3, i = 5, red is at (6,
                    // 10) and blue at (7, 11).
                    const int32_t rx = 2 * j + p.RedColumn, ry = 2 * i + p.RedRow;
                    const int32_t bx = 2 * j + 1 - p.RedColumn, by = 2 * i + 1 - p.RedRow;
                    // The greens are the other two corners, (7, 10) and (6, 11) in that example.
                    // Half the sum of two 8-bit values is exact in a float, so == is sound.
                    const float g = (frame.GetPixelFast(bx, ry) + frame.GetPixelFast(rx, by)) * 0.5f;
                    exact = preview.Red->GetPixelFast(j, i) == frame.GetPixelFast(rx, ry) &&
                            preview.Blue->GetPixelFast(j, i) == frame.GetPixelFast(bx, by) &&
                            preview.Main->GetPixelFast(j, i) == g;
                }
            }
            QVERIFY2(exact, qPrintable(QString("pattern %1").arg(pattern)));

            // Kept apart from the form, whose own image is overwritten by the updates that follow.
            auto binned = preview.CreateLike(true, false);
            plain.DemosaicAlgorithm = kDemosaicBilinear;
            form_->ApplySettings(plain);
            form_->UpdatePreview(true);
            // Bilinear has to give the same half-size preview as binning.
            QVERIFY(form_->Preview().Image.SameContent(*binned));

            // Takes the next pattern, with 3 going back to 0. The preview must differ now, which
            // shows that the equality above was not just an image that never changes.
            plain.BayerCode = (pattern + 1) % 4;
            form_->ApplySettings(plain);
            form_->UpdatePreview(true);
            QVERIFY(!form_->Preview().Image.SameContent(*binned));
            // The document lives for one pass of the loop only, so the form is closed before it is
            // destroyed.
            form_->Close();
        }
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormDemosaic)
#include "tst_FormDemosaic.moc"
