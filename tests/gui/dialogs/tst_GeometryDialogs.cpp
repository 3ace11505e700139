/*
 * Builds the geometry dialogs and the CMY dialog one at a time, feeds each an image size, defaults
 * or a blank document, and checks its edits, its returned parameters and what it remembers. The
 * modal hook has to be set before ShowModal or Execute, because it runs inside that call and
 * presses the button that ends it. Remembered values live in class statics, GlobalOptions and
 * GlobalAutosaver and outlive a form. Options and autosaver lines are therefore reset before a
 * test, and tests set the statics they rely on.
 */
#include "gui/support/GuiTestMain.h"

#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "core/app/FakeFrame.h"
#include "dialogs/fBorder.h"
#include "dialogs/fCMYSynth.h"
#include "dialogs/fFlip.h"
#include "dialogs/fNew.h"
#include "dialogs/fRecPol.h"
#include "dialogs/fResize.h"
#include "documents/uAstroDoc.h"
#include "ui/RadioGroups.h"
#include "vcl/FormRegistry.h"
#include "vcl/QtColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/SystemColors.h"
#include "vcl/TForm.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <memory>

using namespace ov;

// The geometry parameter and CMY demosaic dialogs, each shown modally with
// the user played by the modal hook: the values they start from and the
// rules that tie their controls together.
class TestGeometryDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;

    // The unique_ptr is the form's owner, so a form lasts until the end of its test and can be
    // read after ShowModal has returned.
    template <class T> static std::unique_ptr<T> Make()
    {
        return std::unique_ptr<T>(vcl::CreateForm<T>(nullptr));
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        GlobalAutosaver.Lines.clear();
        // SetUiServices gets a raw pointer, so the recorder must exist first and ui_ must keep it
        // alive until cleanup unregisters it.
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
    }
    void cleanup()
    {
        // Hooks here are lambdas belonging to one test; removing the hook keeps it from answering
        // a dialog of the next one.
        vcl::SetModalHook(nullptr);
        vcl::SetUiServices(nullptr);
        GlobalAutosaver.Lines.clear();
    }

    void polarStartsAtTheCentreWithTheRadiusToTheFarthestBorder()
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(1000, 600, false, true);
        auto form = Make<TFormRecPol>();
        // A static that outlives the form. OK replaces this 2.0 with the 3.5 entered in the hook,
        // and the edit still shows 3.5 after the second SetDocument.
        TFormRecPol::LastPixelsPerDegree() = 2.0;
        form->SetDocument(*document);
        QCOMPARE(form->EdX.GetIntValue(), 500);
        QCOMPARE(form->EdY.GetIntValue(), 300);
        // From x = 500 the left border is 500 away and the last column, 999, is 499 away; the
        // vertical distances are about 300, so 500 wins.
        QCOMPARE(form->EdRadius.GetIntValue(), 500);
        vcl::SetModalHook([](vcl::TForm& shown) {
            auto& polar = dynamic_cast<TFormRecPol&>(shown);
            polar.EdPixDeg.SetValue(3.5);
            polar.ButOk.Click();
        });
        QCOMPARE(form->ShowModal(), vcl::mrOk);
        QCOMPARE(form->GetParameters().Radius, 500);
        QCOMPARE(TFormRecPol::LastPixelsPerDegree(), 3.5);
        // A selected point is the centre.
        document->SelectPoint(100, 50);
        form->SetDocument(*document);
        QCOMPARE(form->EdX.GetIntValue(), 100);
        // The farthest border is now the right one: 1000 - 1 - 100 = 899.
        QCOMPARE(form->EdRadius.GetIntValue(), 899);
        QCOMPARE(form->EdPixDeg.GetValue(), 3.5);
    }

    void resizeKeepsTheAspectAndRoundsHalvesToEven()
    {
        auto form = Make<TFormResample>();
        struct TCase
        {
            int32_t w, h, x, y;
        };
        // Half of 1001 is 500.5 and half of 601 is 300.5. Both go to the even neighbour, 500 and
        // 300, where rounding halves up would give 501 and 301.
        for (const TCase c : {TCase{1000, 600, 500, 300}, TCase{1001, 601, 500, 300}}) {
            form->SetImageSize(30000, c.w, c.h);
            form->EdRatioX.SetValue(50);
            form->RatioChanged(true);
            QCOMPARE(form->EdX.GetIntValue(), c.x);
            QCOMPARE(form->EdY.GetIntValue(), c.y);
            QCOMPARE(form->EdRatioY.GetValue(), 50.0);
        }
        // The image is still 1001 x 601 from the last pass. 250 / 1001 is 24.975 %, which the
        // ratio edit holds as 25.0, and 601 scaled likewise is about 150, so Y follows X.
        form->EdX.SetValue(250);
        form->SizeChanged(true);
        QCOMPARE(form->EdRatioX.GetValue(), 25.0);
        QCOMPARE(form->EdY.GetIntValue(), 150);
    }

    void resizeInParameterModeComputesNothing()
    {
        auto form = Make<TFormResample>();
        form->SetImageSize(30000, 1000, 600);
        form->SetParameterMode();
        form->SetParameters({640, 480, 5, 3, 1, 2});
        QVERIFY(form->ParameterMode);
        vcl::SetModalHook([](vcl::TForm& shown) {
            auto& resize = dynamic_cast<TFormResample&>(shown);
            QVERIFY(resize.LabX.isHidden());
            QVERIFY(!resize.CBLancKernel.isHidden());
            // With the image 1000 wide, a ratio change would normally rewrite the size. In
            // parameter mode the entered 640 has to stay.
            resize.RatioChanged(true);
            QCOMPARE(resize.EdX.GetIntValue(), 640);
            resize.ButOk.Click();
        });
        QCOMPARE(form->ShowModal(), vcl::mrOk);
        QCOMPARE(form->GetParameters(), (std::array<double, 6>{640, 480, 5, 3, 1, 2}));
        // Parameter mode lasts for one showing; the form drops it on return, while the six values
        // remain readable.
        QVERIFY(!form->ParameterMode);
        QCOMPARE(form->Parameters().GammaMode(), 2);
    }

    void newImageTakesTheFirstImageAndKeepsWhatItShowed()
    {
        // Last is shared by all instances of the form, so it is emptied here and again at the end
        // to keep this test's 800 x 24000 out of later ones.
        TFormNew::Last() = TNewImageParams{};
        auto form = Make<TFormNew>();
        QVERIFY(!form->HasDefaults());
        form->SetDefaults(800, 600, true);
        QVERIFY(form->HasDefaults());
        vcl::SetModalHook([](vcl::TForm& shown) {
            auto& dialog = dynamic_cast<TFormNew&>(shown);
            QCOMPARE(dialog.EdX.GetIntValue(), 800);
            QVERIFY(dialog.CBColor.Checked());
            dialog.EdY.SetValue(99999);
            dialog.ButCa.Click();
        });
        QCOMPARE(form->ShowModal(), vcl::mrCancel);
        // The typed 99999 is limited to 24000, and the values shown survive even though the dialog
        // was cancelled.
        QCOMPARE(form->ImageHeight(), 24000);
        QCOMPARE(form->ImageWidth(), 800);
        TFormNew::Last() = TNewImageParams{};
    }

    void borderMarginsGiveTheNewSize()
    {
        TFormBorder::Last() = TBorderParams{};
        GlobalOptions.Filters.BorderMethod = 1;
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(1000, 500, false, true);
        auto form = Make<TFormBorder>();
        vcl::SetModalHook([](vcl::TForm& shown) {
            auto& border = dynamic_cast<TFormBorder&>(shown);
            QCOMPARE(border.GetMethod(), int32_t{kBorderAdd});
            SetRadioGroupValue(border.PanelMethod, kBorderCut, 1);
            border.EdL.SetValue(10);
            border.EdR.SetValue(30);
            // Cutting takes both margins off the width: 1000 - 10 - 30 = 960. MarginDiffX is right
            // minus left, 30 - 10 = 20. The height loses only the upper margin, 500 - 5 = 495.
            QCOMPARE(border.EdSizeX.GetIntValue(), 960);
            QCOMPARE(border.MarginDiffX, 20);
            border.EdU.SetValue(5);
            QCOMPARE(border.EdSizeY.GetIntValue(), 495);
            SetRadioGroupValue(border.PanelMethod, kBorderOverwrite, 1);
            // Overwriting paints the border inside the image, so the same margins leave the width
            // at 1000.
            QCOMPARE(border.EdSizeX.GetIntValue(), 1000);
            border.EdAdu.SetValue(7.5);
            border.ButOk.Click();
        });
        QCOMPARE(form->Execute(document.get()), vcl::mrOk);
        // The margins come first, with the untouched one as 0. The method appears as 3 here but as
        // 2 in GlobalOptions, so the two numberings must not be mixed.
        QCOMPARE(form->GetParameters(), (std::array<double, 6>{10, 30, 5, 0, 3, 7.5}));
        QCOMPARE(GlobalOptions.Filters.BorderMethod, 2);
        TFormBorder::Last() = TBorderParams{};
    }

    void flipRemembersAChoiceMadeUnavailable()
    {
        auto form = Make<TFormFlip>();
        // An unavailable box is shown unchecked and disabled, but its earlier choice is kept aside
        // and returns when SetAvailability allows it again below.
        form->SetAvailability(false, true, true);
        QVERIFY(!form->CBMask.isEnabled());
        QVERIFY(!form->CBMask.Checked());
        QVERIFY(form->CBAstrometry.Checked());
        vcl::SetModalHook([](vcl::TForm& shown) {
            auto& flip = dynamic_cast<TFormFlip&>(shown);
            // With neither direction chosen there is nothing to do, so OK is disabled until one of
            // them is set.
            flip.RBHor.SetChecked(false);
            flip.RBVer.SetChecked(false);
            QVERIFY(!flip.ButOk.isEnabled());
            flip.RBVer.SetChecked(true);
            flip.CBStars.SetChecked(false);
            QVERIFY(flip.ButOk.isEnabled());
            flip.ButOk.Click();
        });
        QCOMPARE(form->ShowModal(), vcl::mrOk);
        QVERIFY(!form->IsHorizontal());
        QVERIFY(form->IsVertical());
        form->SetAvailability(true, true, true);
        QVERIFY(form->CBMask.Checked());
        QVERIFY(!form->CBStars.Checked());
    }

    void cmyGridsLimitsAndTheStore()
    {
        auto form = Make<TFormCMYSynth>();
        vcl::SetModalHook([](vcl::TForm& shown) {
            auto& cmy = dynamic_cast<TFormCMYSynth&>(shown);
            // Without an image the measured grid shows the button face.
            cmy.DG1.Repaint();
            QCOMPARE(QColor(cmy.DG1.Buffer().pixel(10, 10)), vcl::ToQColor(vcl::clBtnFace));
            cmy.EdY.SetValue(3);
            cmy.RB2x2.SetChecked(true);
            // A 2x2 pattern has offsets 0 and 1 only, so choosing it lowers the 3 entered above to
            // 1.
            QCOMPARE(cmy.EdY.GetIntValue(), 1);
            // The expected grid follows the method and the lowered offset.
            cmy.DG2.Repaint();
            const int32_t expected = CmyExpectedLevel(kCmy2x2, 0, 0, 0, 1);
            QCOMPARE(qGray(cmy.DG2.Buffer().pixel(10, 10)), expected);
            cmy.ButOk.Click();
        });
        QCOMPARE(form->Execute(nullptr), vcl::mrOk);
        QCOMPARE(form->GetSettingsText(), std::string("2x2  0 1  0 40"));
        // init emptied the autosaver, so the settings read back here can only come from the OK
        // just pressed.
        TCmySynthSettings stored;
        stored.LoadFromStore(GlobalAutosaver);
        QCOMPARE(GetCmySettingsText(stored), std::string("2x2  0 1  0 40"));
    }
};

ORVETICA_GUI_TEST_MAIN(TestGeometryDialogs)
#include "tst_GeometryDialogs.moc"
