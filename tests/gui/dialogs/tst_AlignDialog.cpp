/*
 * Drives the real alignment dialog and the real align-all command, with fakes for the message
 * boxes, windows and main frame. Each test opens synthetic star fields that differ only by a known
 * shift, and lets a modal hook act as the user while the dialog is up. Results are then read from
 * the controls, the recorded boxes and text windows, the history and the pixels. The options, the
 * alignment engine and the form factory are global, so init sets them up afresh and cleanup takes
 * them down in a fixed order.
 */
#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "base/options/TOVOptions.h"
#include "core/app/FakeFrame.h"
#include "core/astrometry/SyntheticStars.h"
#include "core/support/RecordingTextWindow.h"
#include "dialogs/AlignEngine.h"
#include "dialogs/fAlign.h"
#include "documents/uAstroDoc.h"
#include "ui/RadioGroups.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TForm.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace ov;

// The alignment dialog over the shared engine: its method-dependent
// controls, a failing OK, and "Align all images" through the real command
// with the user played by the modal hook.
class TestAlignDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    // init creates this before the frame and cleanup destroys it after, so the fake windows'
    // factory outlives the frame that lists the views.
    std::unique_ptr<test::TFakeWindowFactory> windows_;
    std::unique_ptr<test::TFakeMDIFrame> frame_;

    // A field of 200 x 160 with the stars moved by (DX, DY); no stars at all
    // with Empty.
    TAstroDocument* Open(const std::string& name, double dx, double dy, bool empty = false)
    {
        // The unique_ptr holds the document until its view exists and is in the frame, so a failed
        // CreateView deletes it and gives nullptr. After release() the caller has a plain pointer
        // that the tests never delete.
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(200, 160, false, true);
        // Every call passes the same arguments, because the tests need the same stars in each
        // field, with (DX, DY) as the only difference.
        std::vector<test::TTrueStar> stars =
            empty ? std::vector<test::TTrueStar>{}
                  : test::RandomStars(25, 200, 160, 15.0, 8000.0, 40000.0, 1.2, 1.5, 5);
        for (test::TTrueStar& s : stars) {
            s.X += dx;
            s.Y += dy;
        }
        test::MakeField(*document->Image, 200, 160, stars, test::QuietSky(100.0));
        document->FilePath = "/data/" + name;
        if (!document->CreateView(0, false)) return nullptr;
        frame_->Add(document->View);
        return document.release();
    }

    // The summed absolute difference of the two images away from the edges.
    static double Distance(const TAstroDocument& a, const TAstroDocument& b)
    {
        // A border of 10 pixels is left out, since a shifted image has nothing to compare where
        // the field moved in from outside; the largest shift used here is 5. Both images must be
        // at least 190 x 150.
        double sum = 0.0;
        for (int32_t y = 10; y < 150; ++y)
            for (int32_t x = 10; x < 190; ++x)
                sum += std::fabs(a.Image->Main->GetPixel(x, y) - b.Image->Main->GetPixel(x, y));
        return sum;
    }

    // Works only after init has installed the form, as the cast is not checked. Repeated calls
    // have to give the same form: one test sets the pair through one call and shows the dialog
    // through the next.
    static TFormAlign& Form() { return *dynamic_cast<TFormAlign*>(vcl::TFormFactory<IFormAlign>::Ensure()); }

    // The hook stays installed until it is replaced or cleared, so whatever the user function
    // captures by reference must live through each ShowModal. Forms of another type pass through
    // untouched.
    static void Play(std::function<void(TFormAlign&)> user)
    {
        vcl::SetModalHook([user](vcl::TForm& shown) {
            if (auto* form = dynamic_cast<TFormAlign*>(&shown)) user(*form);
        });
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        ResetGlobalAlign();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        // Only the plain pointer is handed over, so ui_ must stay alive until cleanup sets the
        // services back to nullptr.
        vcl::SetUiServices(ui_.get());
        windows_ = std::make_unique<test::TFakeWindowFactory>();
        frame_ = std::make_unique<test::TFakeMDIFrame>();
        InitializeCommands();
        InstallFormAlign();
    }
    void cleanup()
    {
        // The hook goes first because it may hold references to locals of the test that has just
        // ended. The form is released while its factory is still installed, and the commands end
        // before the frame and the windows.
        vcl::SetModalHook(nullptr);
        vcl::TFormFactory<IFormAlign>::Release();
        vcl::TFormFactory<IFormAlign>::Install(nullptr);
        FinalizeCommands();
        frame_.reset();
        windows_.reset();
        vcl::SetUiServices(nullptr);
        ResetGlobalAlign();
    }

    void methodClicksSetTheControls()
    {
        TFormAlign& form = Form();
        struct TCase
        {
            int32_t method;
            bool starPattern;
            bool distortEnabled;
            bool fromImage;
            bool starShape;
            const char* label1;
        };
        // Methods 0 and 1 show GBOpt2 and the others GBOpt1, never both. Only method 1 enables the
        // distortion boxes, and only method 5 hides ButFromImage.
        const TCase cases[] = {
            {0, true, false, true, false, "Star_1: X,Y"},
            {1, true, true, true, false, "Star_1: X,Y"},
            {2, false, false, true, true, "Star 1: X,Y"},
            {3, false, false, true, true, "Star 1: X,Y"},
            {4, false, false, true, false, "Point 1: X,Y"},
            {5, false, false, false, false, "Point 1: X,Y"},
            {6, false, false, true, false, "Rectangle: X1,Y1"},
        };
        for (const TCase& c : cases) {
            SetRadioGroupValue(form.GBAlignMethod, c.method, 1);
            QCOMPARE(form.GetMethodIndex(), c.method);
            // The form is never shown here, so isVisible() would be false for every control;
            // isHidden() tells whether the control itself was hidden.
            QCOMPARE(!form.GBOpt2.isHidden(), c.starPattern);
            QCOMPARE(!form.GBOpt1.isHidden(), !c.starPattern);
            QCOMPARE(form.CBDistort.isEnabled(), c.distortEnabled);
            QCOMPARE(form.CBLandscape.isEnabled(), c.distortEnabled);
            QCOMPARE(!form.ButFromImage.isHidden(), c.fromImage);
            QCOMPARE(!form.CBStarShape.isHidden(), c.starShape);
            QCOMPARE(form.LabRef1.text(), QString(c.label1));
        }
    }

    void settingsTextReachesTheControls()
    {
        TFormAlign& form = Form();
        // The first number is the method counted from 1, so 4 selects index 3. The second is X1,
        // the sixth Y2, the seventh R2, and the final 0 leaves the star shape box unticked.
        QVERIFY(GlobalAlign().SetSettingsText("4 120 140 50 80 21 60 0"));
        form.SettingsToControls();
        QCOMPARE(form.GetMethodIndex(), 3);
        QCOMPARE(form.EdX1.GetIntValue(), 120);
        QCOMPARE(form.EdR2.GetIntValue(), 60);
        QVERIFY(!form.CBStarShape.Checked());
        form.EdY2.SetValue(33);
        // Only the edited Y2 may change on the way back, 21 to 33; the other seven numbers must
        // survive the round trip.
        form.ControlsToSettings();
        QCOMPARE(GlobalAlign().GetSettingsText(), std::string("4 120 140 50 80 33 60 0"));
    }

    void failedOkKeepsTheDialogOpen()
    {
        TAstroDocument* reference = Open("ref.fit", 0, 0);
        TAstroDocument* empty = Open("empty.fit", 0, 0, true);
        bool stayed = false;
        Play([&](TFormAlign& form) {
            SetRadioGroupValue(form.GBAlignMethod, 1, 1);
            form.ButOK.Click();
            // A modal result still at mrNone after the OK click means that the dialog refused to
            // close. Cancel then ends it, which is why ShowModal gives mrCancel below.
            stayed = form.ModalResult() == vcl::mrNone;
            form.ButCa.Click();
        });
        // The image to align comes first and the reference second; the error box carries the name
        // of the first.
        Form().SetPair(empty, reference);
        QCOMPARE(Form().ShowModal(), vcl::mrCancel);
        QVERIFY(stayed);
        QCOMPARE(ui_->Boxes.size(), size_t{1});
        QCOMPARE(ui_->Boxes[0].Caption, empty->GetDisplayName());
        QCOMPARE(ui_->Boxes[0].Text, std::string("Cannot align images with this reference"));
        // OK wrote the options all the same.
        QCOMPARE(GlobalOptions.Align.Radius, 50);
    }

    void alignAllAlignsThoseWithStarsAndLogsTheRest()
    {
        TAstroDocument* reference = Open("ref.fit", 0, 0);
        TAstroDocument* first = Open("a.fit", 4, -3);
        TAstroDocument* second = Open("b.fit", -2, 5);
        TAstroDocument* empty = Open("empty.fit", 0, 0, true);
        test::TRecordingTextWindows texts;
        Play([](TFormAlign& form) {
            // The log box is offered only while the dialog serves all images, and the last check
            // of this test finds it hidden again.
            QVERIFY(!form.CBLog.isHidden());
            form.CBLog.SetChecked(true);
            form.ButOK.Click();
        });
        // Measured on the first image only but used as the yardstick for both, as the shifts are
        // of like length: 5 pixels for (4, -3) and about 5.4 for (-2, 5).
        const double before = Distance(*first, *reference);
        OVMasterImages->AlignAllImages(reference);
        for (TAstroDocument* aligned : {first, second}) {
            QCOMPARE(aligned->History().Count(), 1);
            QCOMPARE(int{aligned->History().GetItem(0)->FilterKind}, 69);
            QVERIFY(aligned->CanUndo());
            // The remaining difference must be under a fifth of the unaligned one. It cannot be
            // expected to reach zero, since shifting resamples the pixels.
            QVERIFY(Distance(*aligned, *reference) < 0.2 * before);
        }
        QCOMPARE(empty->History().Count(), 0);
        QVERIFY(texts.Last() != nullptr);
        const std::vector<std::string> log = texts.Last()->Text;
        QVERIFY(!log.empty());
        QCOMPARE(log.back(), empty->GetDisplayName() + "  Error");
        // rfind from position 0 tests for a prefix. Either aligned image may come just before the
        // failed one, so the order of those two is left open.
        QVERIFY(log[log.size() - 2].rfind(first->GetDisplayName() + "  ", 0) == 0 ||
                log[log.size() - 2].rfind(second->GetDisplayName() + "  ", 0) == 0);
        QVERIFY(Form().CBLog.isHidden());
    }

    void referenceClosedDuringTheDialogAlignsNothing()
    {
        TAstroDocument* reference = Open("ref.fit", 0, 0);
        TAstroDocument* other = Open("a.fit", 4, -3);
        // Taken before the dialog opens, so that the hook can close the window without going
        // through the document.
        IMainChild* referenceWindow = reference->View;
        Play([&](TFormAlign& form) {
            referenceWindow->Close();
            form.ButOK.Click();
        });
        OVMasterImages->AlignAllImages(reference);
        QCOMPARE(other->History().Count(), 0);
        QVERIFY(!other->CanUndo());
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after the class.
ORVETICA_GUI_TEST_MAIN(TestAlignDialog)
#include "tst_AlignDialog.moc"
