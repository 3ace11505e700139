#include "gui/support/GuiTestMain.h"
#include "gui/support/LiveDialogGuiFixture.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TAutosaver.h"
#include "dialogs/IFormLRGB.h"
#include "dialogs/fLRGB.h"
#include "dialogs/fTrichro.h"
#include "documents/forms/IFormTric.h"
#include "platform/Clock.h"
#include "vcl/KeyCodes.h"
#include "vcl/TForm.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

using namespace ov;

namespace ov::test::composition_dialogs {

// Runs Body on the dialog while it is shown modally.
template <class Form> void WhenShown(std::function<void(Form&)> body)
{
    vcl::SetModalHook([body](vcl::TForm& shown) {
        auto* form = dynamic_cast<Form*>(&shown);
        QVERIFY(form != nullptr);
        body(*form);
    });
}

} // namespace ov::test::composition_dialogs

using ov::test::composition_dialogs::WhenShown;

class TestCompositionDialogs : public QObject, public test::TLiveDialogGuiFixture
{
    Q_OBJECT

    // A grey channel image whose pixels are Base + i mod 50, named Name.
    TAstroDocument* OpenChannel(const std::string& name, float base, int32_t w = 24, int32_t h = 18)
    {
        TAstroDocument* document = Open(w, h);
        TBWImage& plane = *document->Image->Main;
        for (int32_t i = 0; i < plane.Count; ++i)
            plane.Data[i] = base + static_cast<float>(i % 50);
        document->FilePath = "/data/" + name;
        document->Image->UpdateMinMax();
        document->Image->AutoLevels();
        return document;
    }

    struct TChannels
    {
        TAstroDocument *R, *G, *B;
    };
    TChannels OpenRgbSet()
    {
        TAstroDocument* b = OpenChannel("M42B.fit", 300.0f);
        TAstroDocument* r = OpenChannel("M42R.fit", 100.0f);
        TAstroDocument* g = OpenChannel("M42G.fit", 200.0f);
        return {r, g, b};
    }

private slots:
    void init()
    {
        Init();
        GlobalAutosaver.Lines.clear();
        ResetTrichromyModel();
        ResetLrgbModel();
        InstallFormTric();
        InstallFormLRGB();
        vcl::SetManualTimers(&clock_);
    }
    void cleanup()
    {
        vcl::SetManualTimers(nullptr);
        vcl::SetModalHook(nullptr);
        vcl::TFormFactory<IFormTric>::Release();
        vcl::TFormFactory<IFormTric>::Install(nullptr);
        vcl::TFormFactory<IFormLRGB>::Release();
        vcl::TFormFactory<IFormLRGB>::Install(nullptr);
        Cleanup();
    }

    // Three images named alike but for the channel letter fill the channels
    // without a question; OK composes them plane by plane into a new image
    // and hands the post-processing choice to the command.
    void trichromyAssignsTheChannelsAndComposesOnOk()
    {
        const TChannels set = OpenRgbSet();
        WhenShown<TFormTric>([&](TFormTric& form) {
            QVERIFY(form.ButImR.Text().contains("M42R"));
            QVERIFY(form.ButImG.Text().contains("M42G"));
            QVERIFY(form.ButImB.Text().contains("M42B"));
            QCOMPARE(form.PreviewImage.Width(), 24);
            QCOMPARE(form.PreviewImage.Height(), 18);
            QVERIFY(form.PreviewImage.IsColor());
            QCOMPARE(form.PreviewImage.Red->Data[7], set.R->Image->Main->Data[7]);
            QCOMPARE(form.PreviewImage.Blue->Data[7], set.B->Image->Main->Data[7]);
            // Every channel set: manual steps are offered in manual mode only.
            QVERIFY(!form.ButRedLeft.isEnabled());
            form.RBAlignManual.SetChecked(true);
            QVERIFY(form.ButRedLeft.isEnabled());
            QVERIFY(form.ButBluBlink.isEnabled());
            form.CBClamp.SetChecked(true);
            form.ButOK.Click();
        });
        QVERIFY(ShowTrichromy(true));
        QCOMPARE(TrichromyModel().Red.Get(), set.R);
        QCOMPARE(TrichromyModel().Green.Get(), set.G);
        QCOMPARE(TrichromyModel().Blue.Get(), set.B);
        QCOMPARE(TrichromyModel().GetSettingsText(),
                 std::string("1 0 0  0 1 0  0 0 1  5 -1 -1 -1  5 -1 -1 -1"));
        IFormTric* tric = FormTric();
        QVERIFY(tric != nullptr);
        QVERIFY(tric->PostProcessing().Clamp);
        QVERIFY(!tric->PostProcessing().Balance);

        TAImage result;
        TrichromyModel().ComposeInto(result);
        tric->CopyPreviewLevels(result);
        QCOMPARE(result.Width(), 24);
        for (int32_t i : {0, 99, 24 * 18 - 1}) {
            QCOMPARE(result.Red->Data[i], set.R->Image->Main->Data[i]);
            QCOMPARE(result.Main->Data[i], set.G->Image->Main->Data[i]);
            QCOMPARE(result.Blue->Data[i], set.B->Image->Main->Data[i]);
        }
        // The preview took the green image's levels, and so does the result.
        QCOMPARE(result.BlackLevel(), set.G->Image->BlackLevel());
        QCOMPARE(result.WhiteLevel(), set.G->Image->WhiteLevel());
        // The post-processing boxes come back at the next creation.
        vcl::TFormFactory<IFormTric>::Release();
        WhenShown<TFormTric>([](TFormTric& form) {
            QVERIFY(form.CBClamp.Checked());
            form.ButCancel.Click();
        });
        QVERIFY(!ShowTrichromy(true));
    }

    // Cancel and an OK without any channel both answer no; the script's way
    // shows nothing and answers whether all three channels were found.
    void trichromyCancelAndTheScriptWay()
    {
        int32_t shown = 0;
        WhenShown<TFormTric>([&](TFormTric& form) {
            ++shown;
            QCOMPARE(form.ButImG.Text(), QString("[ Green ]"));
            form.ButOK.Click();
        });
        QVERIFY(!ShowTrichromy(true));
        QCOMPARE(shown, 1);
        QVERIFY(!ShowTrichromy(false));

        OpenRgbSet();
        QVERIFY(ShowTrichromy(false));
        QCOMPARE(shown, 1);
        WhenShown<TFormTric>([&](TFormTric& form) {
            ++shown;
            form.ButCancel.Click();
        });
        QVERIFY(!ShowTrichromy(true));
        QCOMPARE(shown, 2);
        QVERIFY(TrichromyModel().HasAllChannels());
    }

    // With one open image a channel button takes it at once; the preview
    // follows the reference's size.
    void trichromyChannelButtonTakesTheOnlyImage()
    {
        WhenShown<TFormTric>([&](TFormTric& form) {
            TAstroDocument* sky = OpenChannel("Sky.fit", 50.0f, 30, 12);
            form.ButImB.Click();
            QCOMPARE(TrichromyModel().Blue.Get(), sky);
            QVERIFY(form.ButImB.Text().contains("Sky"));
            QCOMPARE(form.ReferenceDocument(), sky);
            QCOMPARE(form.PreviewImage.Width(), 30);
            QCOMPARE(form.PreviewImage.Blue->Data[31], sky->Image->Main->Data[31]);
            QCOMPARE(form.PreviewImage.Main->Data[31], 0.0f);
            form.ButReset.Click();
            QCOMPARE(form.ReferenceDocument(), nullptr);
            QCOMPARE(form.ButImB.Text(), QString("[ Blue ]"));
            form.ButRgbCmy.Click();
            QCOMPARE(form.ButImB.Text(), QString("[ Yellow ]"));
            form.ButCancel.Click();
        });
        QVERIFY(!ShowTrichromy(true));
        QVERIFY(TrichromyModel().CMYMode);
    }

    // The green image closing while the dialog is open: its channel shows
    // the placeholder again, alignment returns to none, red is the reference
    // and the preview composes without it.
    void trichromyDropsAClosedChannel()
    {
        const TChannels set = OpenRgbSet();
        WhenShown<TFormTric>([&](TFormTric& form) {
            form.RBAlignManual.SetChecked(true);
            TrichromyModel().RedMatrix.AddTranslation(2.0, 0.0);
            set.G->Close();
            QCOMPARE(TrichromyModel().Green.Get(), nullptr);
            QVERIFY(form.RBAlignNone.Checked());
            QVERIFY(TrichromyModel().RedMatrix.IsIdentity());
            QCOMPARE(form.ReferenceDocument(), set.R);
            QCOMPARE(form.ButImG.Text(), QString("[ Green ]"));
            QCOMPARE(form.PreviewImage.Main->Data[3], 0.0f);
            QVERIFY(!form.ButRedLeft.isEnabled());
            form.ButOK.Click();
        });
        QVERIFY(ShowTrichromy(true));
        FlushDeletes();
    }

    // In manual mode the shift buttons move the red (or blue) channel and
    // its labels; blinking shows the red channel tinted red, then the green
    // one tinted green.
    void trichromyManualStepsAndBlink()
    {
        OpenRgbSet();
        WhenShown<TFormTric>([&](TFormTric& form) {
            form.RBAlignManual.SetChecked(true);
            const QString before = form.LabRedShiftX.Text();
            form.ButRedRight.Click();
            QVERIFY(form.LabRedShiftX.Text() != before);
            QVERIFY(!TrichromyModel().RedMatrix.IsIdentity());
            QVERIFY(TrichromyModel().BlueMatrix.IsIdentity());
            form.ButBluUp.Click();
            QVERIFY(!TrichromyModel().BlueMatrix.IsIdentity());

            form.ButRedBlink.Click();
            QVERIFY(form.ButRedBlink.Down());
            QVERIFY(form.TimerBlink.Enabled());
            vcl::AdvanceTimers(700);
            const uint32_t red = form.PreviewBitmap.Pixels32FromBottom(3)[5];
            QCOMPARE((red >> 8) & 0xFFu, ((red >> 16) & 0xFFu) / 2);
            QCOMPARE(red & 0xFFu, ((red >> 16) & 0xFFu) / 2);
            vcl::AdvanceTimers(700);
            const uint32_t green = form.PreviewBitmap.Pixels32FromBottom(3)[5];
            QCOMPARE((green >> 16) & 0xFFu, ((green >> 8) & 0xFFu) / 4);
            // The other blink button takes over; releasing it stops the timer.
            form.ButBluBlink.Click();
            QVERIFY(!form.ButRedBlink.Down());
            form.ButBluBlink.Click();
            QVERIFY(!form.TimerBlink.Enabled());
            form.ButCancel.Click();
        });
        QVERIFY(!ShowTrichromy(true));
    }

    // Typing a multiplier switches the scale to "User defined" and OK keeps
    // the values in the options; Page Up steps the preview's contrast and
    // "+" typed in an edit stays with the edit.
    void trichromyTypedMultiplierAndKeys()
    {
        OpenRgbSet();
        WhenShown<TFormTric>([&](TFormTric& form) {
            QVERIFY(Activate(form));
            form.EdWBalR.setFocus();
            form.EdWBalR.selectAll();
            QTest::keyClicks(&form.EdWBalR, "1.5");
            QCOMPARE(form.CBWBAlgorithm.ItemIndex(), TTrichromyModel::kAlgorithmUser);
            QCOMPARE(TrichromyModel().UserMul[0], 1.5f);
            QCOMPARE(TrichromyModel().Multipliers[0], 1.5f);
            QTest::keyClicks(&form.EdWBalR, "+");
            QCOMPARE(form.EdWBalR.Value(), 1.5);
            const int32_t zoom = form.ImPanel->GetZoom();
            QTest::keyClick(&form.EdRedG, Qt::Key_Plus);
            QCOMPARE(form.ImPanel->GetZoom(), zoom);
            const float white = form.PreviewImage.WhiteLevel();
            form.ImPanel->setFocus();
            QTest::keyClick(form.ImPanel, Qt::Key_PageUp);
            QVERIFY(form.PreviewImage.WhiteLevel() > white);
            form.ButOK.Click();
        });
        QVERIFY(ShowTrichromy(true));
        QCOMPARE(GlobalOptions.Trichromy.UserMulR, 1.5);
        QCOMPARE(GlobalOptions.Trichromy.UserMulG, 1.0);
    }

    // The LRGB dialog takes the luminance's size and levels, a manual shift
    // reaches the composite and its model, and OK answers yes.
    void lrgbComposesAndShiftsOnOk()
    {
        TAstroDocument* luminance = OpenChannel("L.fit", 1000.0f, 20, 16);
        TAstroDocument* colour = OpenChannel("C.fit", 10.0f, 20, 16);
        WhenShown<TFormLRGB>([&](TFormLRGB& form) {
            QCOMPARE(form.windowTitle(), QString("Combine LRGB"));
            QCOMPARE(form.PreviewImage.Width(), 20);
            QCOMPARE(form.PreviewImage.Height(), 16);
            QCOMPARE(form.PreviewImage.BlackLevel(), luminance->Image->BlackLevel());
            QVERIFY(!form.ButRedLeft.isEnabled());
            form.RBAlignManual.SetChecked(true);
            QVERIFY(form.ButRedLeft.isEnabled());
            form.ButRedRight.Click();
            QVERIFY(!LrgbModel().ColourMatrix.IsIdentity());
            form.RBRgb.SetChecked(true);
            QCOMPARE(form.GetSettingsText(), std::string("RGB 5"));
            form.ButOK.Click();
        });
        QVERIFY(ShowCombineLRGB(colour, luminance));
        QCOMPARE(LrgbModel().Model, 2);
        QVERIFY(!LrgbModel().ColourMatrix.IsIdentity());
        TAImage result;
        luminance->Image->CopyLevelsTo(result);
        QVERIFY(LrgbModel().ComposeDocuments(result));
        QCOMPARE(result.Width(), 20);
        QVERIFY(result.IsColor());
    }

    // OK keeps the confirmed settings with the other dialogs' controls in
    // the interface settings (written at the program's end); Cancel keeps
    // nothing.
    void lrgbStoresItsControlsWhenConfirmed()
    {
        TAstroDocument* luminance = OpenChannel("L.fit", 1000.0f, 20, 16);
        TAstroDocument* colour = OpenChannel("C.fit", 10.0f, 20, 16);
        const auto choose = [](TFormLRGB& form) {
            QTest::mouseClick(&form.RBYuv, Qt::LeftButton);
            QTest::mouseClick(&form.RBAlignManual, Qt::LeftButton);
            QTest::mouseClick(&form.EdDenoise, Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
            QTest::keyClick(&form.EdDenoise, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&form.EdDenoise, "20");
        };
        WhenShown<TFormLRGB>([&](TFormLRGB& form) {
            choose(form);
            QTest::mouseClick(&form.ButCancel, Qt::LeftButton);
        });
        QVERIFY(!ShowCombineLRGB(colour, luminance));
        QVERIFY(GlobalAutosaver.Lines.empty());

        WhenShown<TFormLRGB>([&](TFormLRGB& form) {
            choose(form);
            QCOMPARE(form.GetSettingsText(), std::string("YUV 20"));
            QTest::mouseClick(&form.ButOK, Qt::LeftButton);
        });
        QVERIFY(ShowCombineLRGB(colour, luminance));
        std::map<std::string, std::string> stored;
        for (const std::string& line : GlobalAutosaver.Lines) {
            const size_t percent = line.find('%');
            std::string form, control;
            QVERIFY(TAutosaver::DecodeIdent(line.substr(0, percent), form, control));
            QCOMPARE(form, std::string("FORMLRGB"));
            stored[control] = line.substr(percent + 1);
        }
        const std::map<std::string, std::string> expected = {
            {"RBLAB", "0"},       {"RBYUV", "1"},         {"RBRGB", "0"},      {"EDDENOISE", "20"},
            {"RBALIGNNONE", "0"}, {"RBALIGNMANUAL", "1"}, {"RBALIGNAUTO", "0"}};
        QCOMPARE(stored, expected);
    }

    // Blinking alternates the aligned colour image and the luminance's
    // display bitmap every 700 ms; Cancel answers no and stops it.
    void lrgbBlinksAndCancels()
    {
        TAstroDocument* luminance = OpenChannel("L.fit", 1000.0f, 20, 16);
        TAstroDocument* colour = OpenChannel("C.fit", 10.0f, 20, 16);
        // What the two windows show.
        for (auto [document, pixel] : {std::pair{luminance, 0x123456u}, std::pair{colour, 0xFF0000u}}) {
            vcl::TBitmap& shown = *document->DisplayBitmap();
            shown.SetSize(20, 16);
            for (int32_t y = 0; y < 16; ++y)
                std::fill_n(shown.Pixels32FromBottom(y), 20, pixel);
        }
        WhenShown<TFormLRGB>([&](TFormLRGB& form) {
            form.RBAlignManual.SetChecked(true);
            form.UpdateAlignLabels();
            form.ButRedBlink.Click();
            QVERIFY(form.TimerBlink.Enabled());
            vcl::AdvanceTimers(700);
            QCOMPARE(form.BlinkCount, 1);
            QCOMPARE(form.PreviewBitmap.Pixels32FromBottom(0)[0], 0xFF0000u);
            vcl::AdvanceTimers(700);
            QCOMPARE(form.BlinkCount, 2);
            QCOMPARE(form.PreviewBitmap.Pixels32FromBottom(15)[19], 0x123456u);
            form.ButCancel.Click();
        });
        QVERIFY(!ShowCombineLRGB(colour, luminance));
        auto* form = dynamic_cast<TFormLRGB*>(vcl::TFormFactory<IFormLRGB>::Ensure());
        QVERIFY(form != nullptr);
        QVERIFY(!form->TimerBlink.Enabled());
        QVERIFY(!form->ButRedBlink.Down());
        QCOMPARE(form->PreviewImage.Width(), 16);
    }

private:
    platform::TManualClock clock_{1000};
};

ORVETICA_GUI_TEST_MAIN(TestCompositionDialogs)
#include "tst_CompositionDialogs.moc"
