/*
 * Checks the dialog that sets a document's display levels, once with its OK spreading them to
 * another open image and once editing a single document with a live preview. Each showing needs
 * its modal hook set beforehand, because the call that opens the dialog returns after the hook has
 * closed it. The results are then read from the documents' display range and from a counter in the
 * callback.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/FakeFrameFixture.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "tools/fEqualize.h"

#include <QtTest>

#include <memory>

using namespace ov;

class TestEqualize : public QObject
{
    Q_OBJECT

    test::TFakeFrameFixture fixture_;

    TAstroDocument* Open(float low, float high, int32_t type)
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(10, 10, false, true);
        for (int32_t i = 0; i < 100; ++i)
            document->Image->Main->Data[i] = static_cast<float>(i * 10);
        // The loop writes straight into Data, so the stored minimum and maximum are refreshed
        // here, to 0 and 990.
        document->Image->UpdateMinMax();
        document->SetDisplayRange(low, high, type);
        if (!document->CreateView(0, false)) return nullptr;
        fixture_.Frame->Add(document->View);
        return document.release();
    }

    static TFormEqualize* Form()
    {
        return dynamic_cast<TFormEqualize*>(vcl::TFormFactory<IFormEqualize>::Ensure());
    }

private slots:
    void init()
    {
        fixture_.Init();
        InstallFormEqualize();
    }
    void cleanup()
    {
        vcl::TFormFactory<IFormEqualize>::Release();
        vcl::TFormFactory<IFormEqualize>::Install(nullptr);
        fixture_.Cleanup();
    }

    void equalizeOkCopiesTheLevelsToEveryImage()
    {
        TAstroDocument* a = Open(100, 1100, 3);
        // The second document starts with a different low, high and mode, so each check after OK
        // proves a copied value.
        TAstroDocument* b = Open(0, 10, 0);
        vcl::SetModalHook([](vcl::TForm& form) {
            auto& eq = dynamic_cast<TFormEqualize&>(form);
            QCOMPARE(eq.windowTitle(), QStringLiteral("Equalize visualization"));
            QCOMPARE(eq.HelpContext, 325);
            QCOMPARE(eq.EdAdu1.Increment, 25.0);
            QCOMPARE(eq.EdAdu2.Increment, 50.0);
            // Mode 3 of the document appears in EdExp as -3.
            QCOMPARE(eq.EdExp.GetIntValue(), -3);
            QCOMPARE(eq.LabExp.text(), QStringLiteral("EXP"));
            eq.ButOkClick();
        });
        OVMasterImages->EqualizeDisplay(a);
        QCOMPARE(b->DisplayLow(), 100.0f);
        QCOMPARE(b->DisplayHigh(), 1100.0f);
        QCOMPARE(b->DisplayMode(), 3);
    }

    void singleModeOkUntouchedChangesNothingAndCancelRestores()
    {
        TAstroDocument* a = Open(100, 1100, 1002);
        int32_t calls = 0;
        vcl::SetModalHook([](vcl::TForm& form) {
            auto& eq = dynamic_cast<TFormEqualize&>(form);
            QCOMPARE(eq.HelpContext, 322);
            // Mode 1002 appears as 0 in EdExp, so writing the mode back from the form would lose
            // it. An untouched OK must therefore leave the document alone and make no callback.
            QCOMPARE(eq.EdExp.GetIntValue(), 0);
            eq.ButOkClick();
        });
        QCOMPARE(AskVisualizationRange(
                     a, false, *a->Image, [&] { ++calls; }, true),
                 vcl::mrOk);
        QCOMPARE(calls, 0);
        QCOMPARE(a->DisplayMode(), 1002);

        // Percentiles previewed in real time, then Cancel.
        vcl::SetModalHook([](vcl::TForm& form) {
            auto& eq = dynamic_cast<TFormEqualize&>(form);
            eq.RBPerc.SetChecked(true);
            eq.ButRealtimeClick();
            QVERIFY(eq.ButPreview.Down());
            eq.EdPerc1.SetValue(0);
            eq.EdPerc2.SetValue(100);
            eq.CBExp.SetChecked(true);
            eq.Preview();
            double low = 0, high = 0;
            // The start values differ from the expected ones, so the checks on method, high and
            // type fail if GetValues leaves them unset.
            int32_t method = 0, type = -1;
            eq.GetValues(low, high, method, type);
            QCOMPARE(method, 2);
            QCOMPARE(high, 100.0);
            QCOMPARE(type, 0);
            eq.ButCancelClick();
        });
        QCOMPARE(AskVisualizationRange(
                     a, false, *a->Image, [&] { ++calls; }, false),
                 vcl::mrCancel);
        // The first showing left the counter at 0. The check is a lower bound because the exact
        // number of previews is not fixed here.
        QVERIFY(calls >= 2);
        // The preview worked with percentiles and changed the type, so Cancel has to bring back
        // low, high and mode together.
        QCOMPARE(a->DisplayLow(), 100.0f);
        QCOMPARE(a->DisplayHigh(), 1100.0f);
        QCOMPARE(a->DisplayMode(), 1002);
    }
};

ORVETICA_GUI_TEST_MAIN(TestEqualize)
#include "tst_fEqualize.moc"
