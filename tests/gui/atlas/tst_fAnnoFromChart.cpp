// The "Annotations" dialog of the atlas: previews that never pile up, Cancel
// giving back exactly the annotations the image had, OK applying a last
// change, the parameters saved only on request, the swatches' mouse buttons,
// the real-time preview after showing and the font choice.

#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "app/commands/TOVMasterModalCommand.h"
#include "astrometry/TSkyProvider.h"
#include "atlas/fAnnoFromChart.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "core/base/wcs/WcsTestSolutions.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;

namespace {

// A document of 400 x 300 pixels solved about RA 120, Dec 30 at 2" a pixel,
// with one annotation of its own.
std::unique_ptr<TAstroDocument> AnnoDocument()
{
    std::unique_ptr<TAstroDocument> doc = TAstroDocument::CreateBlank(400, 300, false, true);
    // The reference point lies on pixel (200, 150), the middle of the image.
    doc->Image->Wcs = test::LinearSolution(120.0, 30.0, 200.0, 150.0, 2.0, 0.0);
    doc->Image->HasWcs = true;
    doc->Annotations->AddCircleMark(20, 30, 5, 0xFF0000, 1);
    doc->Annotations->Last()->Text = "mine";
    // Cleared after the setup, so that a set flag later on can only come from the dialog.
    doc->Annotations->Modified = false;
    return doc;
}

// Lists are compared by their text forms, so a restored list counts as equal when its contents
// match, even if its items are new objects.
std::vector<std::string> TextForms(const TAnnotationList& list)
{
    return AnnotationListToStrings(list);
}

// Runs the real dialog on an in-memory document, with a lambda in place of the atlas as the source
// of objects. Most tests read the outcome from three places: the document's annotation list, the
// global options and the number of times the source was asked.
class TestFormAnnoFromChart : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    std::unique_ptr<TFormAnnoFromChart> form_;
    std::unique_ptr<TAstroDocument> doc_;
    std::vector<TSkyItem> objects_;
    // Counts calls to the object source. One application of the dialog asks once, so this is also
    // the number of applications.
    int32_t collected_ = 0;
    // Kept only to compare addresses; the pointers are never followed.
    std::vector<const TSkyItem*> buffers_;

    // Places an object by pixel: the document's solution turns (x, y) into sky coordinates, and
    // the dialog has to find the same pixel again. Needs doc_ to be set.
    TSkyItem ObjectAt(double x, double y, int32_t kind, const std::string& name)
    {
        TSkyItem item;
        doc_->Image->PixelToSkyDeg(x, y, item.RA, item.Dec);
        item.Kind = kind;
        item.Mag = 14.0f;
        item.Name = name;
        return item;
    }

    // Runs the dialog on the document; Act answers it (Cancel unless it
    // closes it).
    void Execute(const std::function<void(TFormAnnoFromChart&)>& act)
    {
        // Capturing by reference is enough here, because the dialog has ended and the hook is
        // cleared before this method returns.
        test::AnswerModals([&](vcl::TForm&) { act(*form_); });
        form_->Execute(doc_.get());
        vcl::SetModalHook(nullptr);
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        // The list must be in place before the form is created. It leaves out "Calibri", which
        // brings the form to its fallback font.
        ui_->Fonts = {"Arial", "DejaVu Sans", "Tahoma"};
        vcl::SetUiServices(ui_.get());
        form_.reset(vcl::CreateForm<TFormAnnoFromChart>(nullptr));
        doc_ = AnnoDocument();
        // Built after doc_, whose solution ObjectAt() uses. The order matters to the tests: the
        // galaxy comes first, the comet second.
        objects_ = {ObjectAt(100, 100, kSkyKindGalaxy, "NGC 2500"), ObjectAt(300, 200, kSkyKindComet, "12P")};
        collected_ = 0;
        buffers_.clear();
        form_->ObjectSource = [this](std::span<TSkyItem> dest, int32_t maxCount, bool, bool, bool) {
            ++collected_;
            buffers_.push_back(dest.data());
            // Hands out objects only if the dialog asks for at most 1000 and its buffer has room
            // for more than that. Any other request yields none, and the annotation counts in the
            // tests then fail.
            if (maxCount != 1000 || dest.size() <= 1000) return 0;
            std::copy(objects_.begin(), objects_.end(), dest.begin());
            return static_cast<int32_t>(objects_.size());
        };
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        // The form goes before the document it was given by pointer, and both go before the UI
        // services are detached.
        form_.reset();
        doc_.reset();
        vcl::SetUiServices(nullptr);
    }

    void createdWithTheOptions()
    {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Annotations"));
        QCOMPARE(form_->LabMagPerc.Text(), QStringLiteral("Magnitude %"));
        QCOMPARE(form_->CBKind.ItemCount(), 13);
        QCOMPARE(form_->CBKind.Item(5), QStringLiteral("Cross - V"));
        // No "Calibri" and no stored name: "Tahoma".
        QCOMPARE(form_->CBFonts.Text(), QStringLiteral("Tahoma"));
        QCOMPARE(form_->EdSize.GetIntValue(), 30);
        QCOMPARE(form_->EdFontSize.GetIntValue(), 11);
        QVERIFY(form_->CBDelete.Checked());
        QVERIFY(!form_->ButSaveParams.isEnabled());
        // Reading the controls back must return the option colours unchanged, which shows that
        // loading and reading the swatches undo each other.
        TAnnotationOptions params;
        form_->ParamsFromControls(params);
        QCOMPARE(params.AtlFigureColor, GlobalOptions.Annotation.AtlFigureColor);
        QCOMPARE(params.AtlDeepSkyColor, GlobalOptions.Annotation.AtlDeepSkyColor);
        QCOMPARE(params.AtlTextColor, GlobalOptions.Annotation.AtlTextColor);
    }

    void previewsStartFromTheSavedListAndCancelRestoresIt()
    {
        const std::vector<std::string> before = TextForms(*doc_->Annotations);
        Execute([&](TFormAnnoFromChart& form) {
            // Keeps the image's own annotation. Two previews must then give 1 + 2 = 3 entries; had
            // the second one built on the first, there would be 1 + 2 + 2 = 5.
            form.CBDelete.SetChecked(false);
            form.ButPreview.Click();
            form.ButPreview.Click();
            QCOMPARE(doc_->Annotations->Count(), 3);
            QCOMPARE(doc_->Annotations->Items[1]->Text, std::string("NGC 2500"));
            QCOMPARE(doc_->Annotations->Items[2]->Text, std::string("12P"));
            QCOMPARE(doc_->Annotations->Items[1]->Rect.CenterX(), 100);
            QCOMPARE(doc_->Annotations->Items[1]->Rect.CenterY(), 100);
            // A preview brings the image up to date with the controls, so nothing is left for OK
            // to apply.
            QVERIFY(!form.Changed);
            form.ButCa.Click();
        });
        QCOMPARE(form_->ModalResult(), vcl::mrCancel);
        QCOMPARE(collected_, 2);
        // Each application fills the same buffer, none made per keystroke.
        QCOMPARE(buffers_.at(1), buffers_.at(0));
        QCOMPARE(TextForms(*doc_->Annotations), before);
        QVERIFY(!doc_->Annotations->Modified);
        // Nothing went into the options.
        QVERIFY(GlobalOptions.Annotation.AtlDeletePrevious);
    }

    void closingFromTheTitleBarRestoresLikeCancel()
    {
        const std::vector<std::string> before = TextForms(*doc_->Annotations);
        Execute([&](TFormAnnoFromChart& form) {
            // "Delete previous annotations": the preview drops the image's own.
            form.ButPreview.Click();
            QCOMPARE(doc_->Annotations->Count(), 2);
            // Closes the window without a button; the dialog must turn this into mrCancel and put
            // the saved list back.
            form.close();
        });
        QCOMPARE(form_->ModalResult(), vcl::mrCancel);
        QCOMPARE(TextForms(*doc_->Annotations), before);
        QVERIFY(!doc_->Annotations->Modified);
    }

    void okAppliesOnlyWhenSomethingChanged()
    {
        Execute([&](TFormAnnoFromChart& form) {
            // Opened: the first application is still to come.
            QVERIFY(form.Changed);
            form.ButOK.Click();
        });
        QCOMPARE(form_->ModalResult(), vcl::mrOk);
        QCOMPARE(collected_, 1);
        // "Delete previous annotations": only the atlas's objects.
        QCOMPARE(doc_->Annotations->Count(), 2);
        QVERIFY(doc_->Annotations->Modified);

        // The preview applies once and clears Changed, so OK adds nothing: the count goes from 1
        // to 2.
        Execute([&](TFormAnnoFromChart& form) {
            form.ButPreview.Click();
            form.ButOK.Click();
        });
        QCOMPARE(collected_, 2);
        // The size is edited after the preview, so OK has to apply again: the count goes from 2 to
        // 3 with the preview and to 4 with OK.
        Execute([&](TFormAnnoFromChart& form) {
            form.ButPreview.Click();
            form.EdSize.SetValue(60);
            form.ButOK.Click();
        });
        QCOMPARE(collected_, 4);
        // Item 0 is the galaxy, since the image's own annotation was deleted. A size of 60 gives a
        // rectangle 61 wide.
        QCOMPARE(doc_->Annotations->Items[0]->Rect.Width(), 61);
    }

    void parametersReachTheOptionsOnlyThroughSave()
    {
        Execute([&](TFormAnnoFromChart& form) {
            form.ButBClick(form.ButB);
            form.ButBClick(form.ButO);
            QVERIFY(form.ButSaveParams.isEnabled());
            form.CBKind.SetItemIndex(2);
            form.EdMagPerc.SetValue(200);
            form.ButOK.Click();
        });
        QCOMPARE(doc_->Annotations->Items[0]->Kind, uint8_t{akSquare});
        QCOMPARE(doc_->Annotations->Items[0]->TextStyle, 5);
        // OK used the new style on the image, giving 5 for the two style buttons together, but
        // left the stored option at 0.
        QCOMPARE(GlobalOptions.Annotation.AtlTextStyle, 0);
        // The form is the same object, so its controls still hold the style, figure and percentage
        // from the first run. Saving therefore stores them together with the new width. This run
        // ends with Cancel, which must not take back what was saved.
        Execute([&](TFormAnnoFromChart& form) {
            form.EdWidth.SetValue(4);
            form.ButSaveParams.Click();
            QVERIFY(!form.ButSaveParams.isEnabled());
        });
        QCOMPARE(GlobalOptions.Annotation.AtlTextStyle, 5);
        QCOMPARE(GlobalOptions.Annotation.AtlFigureKind, 2);
        QCOMPARE(GlobalOptions.Annotation.AtlSizeMag, 200.0);
        QCOMPARE(GlobalOptions.Annotation.AtlFigureWidth, 4);
        QCOMPARE(GlobalOptions.Annotation.AtlTextName, std::string("Tahoma"));
    }

    void swatchesTakeTheirColours()
    {
        form_->LoadParams();
        TAnnotationOptions params;
        // The middle button copies the figure colour into the text swatch.
        GlobalOptions.Annotation.AtlFigureColor = 0x112233;
        // The swatches take their colours from the options only when loaded, so the changed option
        // needs a second LoadParams().
        form_->LoadParams();
        form_->PBColTextMouseUp(vcl::mbMiddle);
        form_->ParamsFromControls(params);
        QCOMPARE(params.AtlTextColor, 0x112233);
        // The dialog works in system colours: red and blue exchanged.
        ui_->ColorAnswers.push_back(vcl::TColor(0x0000FF));
        // The right button sets the text and figure swatches from one dialog. It opens with the
        // current colour, 0x112233 turned into 0x332211, and the answer 0x0000FF comes back as
        // 0xFF0000 in both.
        form_->PBColTextMouseUp(vcl::mbRight);
        QCOMPARE(ui_->ColorDialogs.back(), vcl::TColor(0x332211));
        form_->ParamsFromControls(params);
        QCOMPARE(params.AtlTextColor, 0xFF0000);
        QCOMPARE(params.AtlFigureColor, 0xFF0000);
        // The left button sets only its own; a cancelled dialog nothing.
        ui_->ColorAnswers.push_back(vcl::TColor(0x00FF00));
        // Each dialog uses up one queued answer, so an answer is queued right before its click.
        // 0x00FF00 reads the same with red and blue exchanged.
        form_->PBColFigureMouseUp(vcl::mbLeft);
        ui_->ColorAnswers.push_back(std::nullopt);
        form_->PBColDeepMouseUp(form_->PBColDeep);
        ui_->ColorAnswers.push_back(vcl::TColor(0x102030));
        // The deep-sky and comet swatches share one handler, and the argument tells which is
        // meant. The answer 0x102030 is stored as 0x302010.
        form_->PBColDeepMouseUp(form_->PBColComet);
        form_->ParamsFromControls(params);
        QCOMPARE(params.AtlFigureColor, 0x00FF00);
        QCOMPARE(params.AtlTextColor, 0xFF0000);
        QCOMPARE(params.AtlDeepSkyColor, GlobalOptions.Annotation.AtlDeepSkyColor);
        QCOMPARE(params.AtlCometColor, 0x302010);
    }

    void realTimePreviewFollowsTheShowingAndEveryChange()
    {
        platform::TManualClock clock;
        // Timers now advance only through AdvanceTimers(), so the delay can be tested to the exact
        // tick. The clock is a local variable and must be detached before the test returns.
        vcl::SetManualTimers(&clock);
        form_->ButRealtimeClick();
        QVERIFY(form_->ButRealtime.Down());
        QVERIFY(form_->ButPreview.Down());
        // No document yet: nothing to apply.
        QCOMPARE(collected_, 0);
        Execute([&](TFormAnnoFromChart& form) {
            QCOMPARE(collected_, 0);
            // The first preview comes 200 after showing: not at 199, but at 199 + 1. Another 1000
            // brings no second one, so the timer fires once per showing.
            vcl::AdvanceTimers(199);
            QCOMPARE(collected_, 0);
            vcl::AdvanceTimers(1);
            QCOMPARE(collected_, 1);
            vcl::AdvanceTimers(1000);
            QCOMPARE(collected_, 1);
            // A change is applied at once, without the clock moving. Item 1 is the comet, whose
            // text takes the comet colour when individual text colours are on.
            form.CBIndivText.SetChecked(true);
            QCOMPARE(collected_, 2);
            QCOMPARE(doc_->Annotations->Items[1]->TextColor,
                     uint32_t(GlobalOptions.Annotation.AtlCometColor));
            // With the real-time preview off, the next change is only remembered. The count stays
            // at 2 until OK applies it and makes it 3.
            form.ButRealtimeClick();
            form.CBIndivText.SetChecked(false);
            QCOMPARE(collected_, 2);
            form.ButOK.Click();
        });
        QCOMPARE(collected_, 3);
        vcl::SetManualTimers(nullptr);
    }

    void figureAndPositionListsDrawTheirGlyphs()
    {
        // Dark pixels of the closed list showing entry Index.
        const auto ink = [](vcl::TComboBox& list, int32_t index) {
            list.SetItemIndex(index);
            // Grabs the list as it is painted, and counts pixels with a grey value below 96 of 255
            // as dark.
            const QImage image = list.grab().toImage();
            int32_t dark = 0;
            for (int32_t y = 0; y < image.height(); ++y)
                for (int32_t x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
            return dark;
        };
        for (vcl::TComboBox* list : {&form_->CBKind, &form_->CBTextPos}) {
            list->resize(60, 22);
            list->show();
        }
        // Narrow: the glyph alone. "Circle" has ink, "None" has less.
        const int32_t circle = ink(form_->CBKind, 0);
        const int32_t none = ink(form_->CBKind, 12);
        QVERIFY2(circle > none, qPrintable(QString("%1 vs %2").arg(circle).arg(none)));
        QVERIFY(ink(form_->CBTextPos, 0) > ink(form_->CBTextPos, 5));
    }

    void theCommandRunsTheInstalledDialog()
    {
        // Goes through the installed factory instead of form_, so the command has to find and
        // create the dialog by itself.
        InstallFormAnnoFromChart();
        int32_t shown = 0;
        test::AnswerModals([&](vcl::TForm& form) {
            ++shown;
            QVERIFY(dynamic_cast<TFormAnnoFromChart*>(&form) != nullptr);
        });
        TOVMasterModalCommand::AnnotationsFromChart(doc_.get());
        vcl::SetModalHook(nullptr);
        // Frees the dialog the factory made and then installs an empty factory, so the other tests
        // don't inherit it.
        vcl::TFormFactory<IFormAnnoFromChart>::Release();
        vcl::TFormFactory<IFormAnnoFromChart>::Install({});
        QCOMPARE(shown, 1);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormAnnoFromChart)
#include "tst_fAnnoFromChart.moc"
