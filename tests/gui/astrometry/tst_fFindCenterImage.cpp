// "Get from image": the plate-solve dialog offers the active image's target
// coordinates only when it has some.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ChildTestSupport.h"

#include "app/commands/TOVMaster.h"
#include "astrometry/FindCenterParameters.h"
#include "astrometry/fFindCenter.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fChild.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QMdiArea>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace ov;

namespace {

// Each test opens one document in a real MDI area, so that it becomes the active one, and then
// asks the form factory for the dialog. Nothing passes the document to the dialog directly.
class TestFormFindCenterImage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMdiArea> area_;
    std::unique_ptr<test::TChildTestFrame> frame_;
    vcl::TRecordingUiServices ui_;

    // Returns null when no view can be made. Otherwise the unique_ptr has let go of the document
    // before it is shown, so a test must not delete the pointer it gets.
    TAstroDocument* Open(bool withPointing)
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(16, 16, false, true);
        document->Image->Fill(0.0f);
        if (withPointing) {
            document->Image->Header.SetMinimal();
            document->Image->Header.SetString("OBJCTRA", "05 35 17.3", true);
            document->Image->Header.SetString("OBJCTDEC", "-05 23 28", true);
        }
        document->FilePath = "/data/frame.fit";
        // The unique_ptr still owns the document here, so this early return also frees it.
        if (!document->CreateView(0, false)) return nullptr;
        TAstroDocument* shown = document.release();
        shown->ShowView();
        return shown;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        vcl::SetUiServices(&ui_);
        area_ = std::make_unique<QMdiArea>();
        area_->resize(800, 600);
        area_->show();
        frame_ = std::make_unique<test::TChildTestFrame>(*area_);
        InstallMainChildFactory(*area_);
        InitializeCommands();
        InstallFormFindCenter();
    }
    void cleanup()
    {
        vcl::TFormFactory<IFormFindCenter>::Release();
        vcl::TFormFactory<IFormFindCenter>::Install(nullptr);
        // Clears the modified marks before the windows close, so that no changed document is left
        // to ask about.
        for (vcl::TMDIChildForm* form : vcl::MDIChildForms(*area_))
            if (auto* child = dynamic_cast<TMainChild*>(form); child && child->Document)
                child->Document->ClearModified();
        area_->closeAllSubWindows();
        test::FreeReleased();
        FinalizeCommands();
        SetMainChildFactory(nullptr);
        // The frame was built on a reference to the area, so it goes first.
        frame_.reset();
        area_.reset();
        test::FreeReleased();
        vcl::SetUiServices(nullptr);
    }

    void getFromImageTakesTheTargetCoordinates()
    {
        TAstroDocument* document = Open(true);
        QVERIFY(document != nullptr);
        QVERIFY(ActiveDocument() == document);
        double headerRA = 0.0, headerDec = 0.0;
        QVERIFY(document->GetTargetCoordinates(headerRA, headerDec));
        auto* form = dynamic_cast<TFormFindCenter*>(vcl::TFormFactory<IFormFindCenter>::Ensure());
        QVERIFY(form != nullptr);
        // A centre far from the header's target, so that the match after the click can only come
        // from the button.
        form->SetCentre(1.0, 2.0);
        QVERIFY(!form->ButCurrent.isHidden());
        // Hours become degrees by the factor 15: 5.588139 h gives 83.822083. The minus stands
        // outside the sum, so that minutes and seconds count southwards too: -5.391111.
        const double ra = (5 + 35 / 60.0 + 17.3 / 3600.0) * 15.0;
        const double dec = -(5 + 23 / 60.0 + 28 / 3600.0);
        QVERIFY(std::abs(form->ImageRA - ra) < 1e-9);
        QVERIFY(std::abs(form->ImageDec - dec) < 1e-9);
        form->ButCurrent.Click();
        QCOMPARE(form->CBObject.currentText().toStdString(), ImageCentreText(ra, dec));
        QVERIFY(std::abs(form->CentreRA - ra) < 1e-3);
        QVERIFY(std::abs(form->CentreDec - dec) < 1e-3);
    }

    void noTargetNoButton()
    {
        // The document is open and active as in the test above and the same centre is set; just
        // the two header keywords are left out.
        QVERIFY(Open(false) != nullptr);
        auto* form = dynamic_cast<TFormFindCenter*>(vcl::TFormFactory<IFormFindCenter>::Ensure());
        form->SetCentre(1.0, 2.0);
        QVERIFY(form->ButCurrent.isHidden());
    }
};

} // namespace

// Q_OBJECT stands in a source file here, so the moc output has to be included after the class.
ORVETICA_GUI_TEST_MAIN(TestFormFindCenterImage)
#include "tst_fFindCenterImage.moc"
