/*
 * Runs the rules behind the demosaic and automatic alignment options against the real dialogs,
 * without a user. A modal hook recognises the dialog by its type, notes what it shows and sets its
 * result; the rule then changes the session, which the tests check. The options, the alignment
 * state, the colour camera hint and the installed services are global, so cleanup puts them back
 * after each test.
 */
#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "dialogs/AlignEngine.h"
#include "dialogs/IFormAlign.h"
#include "dialogs/fAlign.h"
#include "imaging/DemosaicSettings.h"
#include "imaging/fDemosaic.h"
#include "preprocessing/PreprocOptionDialogs.h"
#include "preprocessing/PreprocOptionRules.h"
#include "preprocessing/TPreprocSession.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TForm.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <memory>
#include <string>

using namespace ov;

namespace {

// The dialogs the option rules open, the real ones, answered by the modal
// hook.
class TestPreprocOptionDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    std::unique_ptr<TDemosaicSettings> settings_;
    // Built on *settings_, so it must be gone before init replaces the settings; cleanup sees to
    // that. It stays null in tests that need no demosaic dialog.
    std::unique_ptr<TFormDemosaic> demosaic_;

    // Runs Act with the demosaic dialog's answer Result, noting what the
    // dialog offered while it was shown.
    struct TShown
    {
        bool Offered = false;
        QString OpenCaption;
        int32_t Count = 0;
    };
    TShown shown_;
    void AnswerDemosaic(vcl::TModalResult result)
    {
        // Clearing here makes Count start again with each prepared answer. The hook itself stays
        // installed until another replaces it or cleanup removes it.
        shown_ = {};
        vcl::SetModalHook([this, result](vcl::TForm& form) {
            auto* dialog = dynamic_cast<TFormDemosaic*>(&form);
            if (dialog == nullptr) return;
            ++shown_.Count;
            // isVisibleTo asks whether the button would show if the dialog did, so the note does
            // not depend on the dialog being on screen.
            shown_.Offered = dialog->ButOpenPreproc.isVisibleTo(dialog);
            shown_.OpenCaption = dialog->ButOpenPreproc.Text();
            dialog->SetModalResult(result);
        });
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        settings_ = std::make_unique<TDemosaicSettings>();
    }
    void cleanup()
    {
        // The hook goes first, because it may hold references to locals of a test that has already
        // returned.
        vcl::SetModalHook(nullptr);
        demosaic_.reset();
        vcl::TFormFactory<IFormAlign>::Release();
        vcl::TFormFactory<IFormAlign>::Install(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalAlign();
        ResetGlobalOptions();
        SetColourCameraHint(false);
    }

    void withoutTheDialogNothingIsAsked()
    {
        QVERIFY(!ShowPreprocDemosaicDialog("/frames/a.fit", nullptr));
        TPreprocSession s;
        // Set beforehand, as by the user's click, so that the check below shows the rule switching
        // it off.
        s.CBDemosaicRGB = true;
        DemosaicRGBByHand(
            s, [](const std::string& sample) { return ShowPreprocDemosaicDialog(sample, nullptr); });
        QVERIFY(!s.CBDemosaicRGB);
    }

    void demosaicRGBOffersTheFirstImage()
    {
        demosaic_.reset(vcl::CreateForm<TFormDemosaic>(nullptr, *settings_));
        TPreprocSession s;
        s.Lists[kListImages] = {"/frames/m42_0001.fit", "/frames/m42_0002.fit"};
        s.CBDemosaicRGB = true;
        s.CBDemosaicCMY = true;
        SetColourCameraHint(true);
        const TDemosaicDialog dialog = [](const std::string& sample) {
            return ShowPreprocDemosaicDialog(sample, nullptr);
        };

        // OK keeps RGB on, switches CMY off as its rival and clears the colour camera hint. The
        // first of the two images is the one offered.
        AnswerDemosaic(vcl::mrOk);
        DemosaicRGBByHand(s, dialog);
        QCOMPARE(shown_.Count, 1);
        QVERIFY(shown_.Offered);
        QVERIFY2(shown_.OpenCaption.contains("m42_0001.fit"), qPrintable(shown_.OpenCaption));
        QVERIFY(s.CBDemosaicRGB);
        QVERIFY(!s.CBDemosaicCMY);
        QVERIFY(!ColourCameraHint());
        // The offer is forgotten when the dialog closes.
        QVERIFY(demosaic_->PreprocFileName.empty());

        // An open image is no sample: nothing offered; Cancel switches off.
        s.Lists[kListImages] = {"[ #3 m42 ]"};
        // The OK run cleared CMY, so it is set again to show that Cancel switches off RGB alone.
        s.CBDemosaicCMY = true;
        AnswerDemosaic(vcl::mrCancel);
        DemosaicRGBByHand(s, dialog);
        QCOMPARE(shown_.Count, 1);
        QVERIFY(!shown_.Offered);
        QVERIFY(!s.CBDemosaicRGB);
        QVERIFY(s.CBDemosaicCMY);
    }

    void autoAlignmentShowsTheAlignmentDialog()
    {
        InstallFormAlign();
        int32_t shown = 0;
        vcl::TModalResult answer = vcl::mrCancel;
        // answer is captured by reference, so changing it later changes what the same hook
        // replies: first Cancel, which leaves kAlignNone, then OK, which gives kAlignAuto.
        vcl::SetModalHook([&](vcl::TForm& form) {
            if (dynamic_cast<TFormAlign*>(&form) == nullptr) return;
            ++shown;
            form.SetModalResult(answer);
        });
        TPreprocSession s;
        QVERIFY(!AutoAlignByHand(s));
        QCOMPARE(s.AlignMode, int32_t(kAlignNone));
        answer = vcl::mrOk;
        QVERIFY(AutoAlignByHand(s));
        QCOMPARE(s.AlignMode, int32_t(kAlignAuto));
        QCOMPARE(shown, 2);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestPreprocOptionDialogs)
#include "tst_PreprocOptionDialogs.moc"
