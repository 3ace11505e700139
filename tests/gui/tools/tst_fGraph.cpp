/*
 * Checks the profile window, which samples an image along a row or a line and shows the values in
 * a chart. The fixture opens documents from a function of x and y, so the expected samples can be
 * worked out by hand. The tests then read the window's values, axis and end points after saving,
 * zooming or changing the line through its dialog. The last placement is shared by the whole
 * class, so it is reset before a window is created.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ToolWindowTestSupport.h"

#include "core/support/ScriptedAskPrompts.h"
#include "tools/fGraph.h"
#include "tools/fRect.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ov;

class TestProfileWindow : public QObject
{
    Q_OBJECT

    test::TToolWindowFixture fixture_;
    std::unique_ptr<TFormProfile> form_;

private slots:
    void init()
    {
        fixture_.Init();
        // This is static state, so without the reset a placement set by an earlier test would
        // carry over.
        TFormProfile::LastPlacement() = {};
        form_.reset(vcl::CreateForm<TFormProfile>(nullptr));
    }
    void cleanup()
    {
        // The form is handed over as a callback, so the fixture decides at which point of its own
        // cleanup the window is destroyed.
        fixture_.Cleanup([this] { form_.reset(); });
        vcl::SetModalHook(nullptr);
    }

    void flatRowGetsAFixedRangeAndAFileOfItsSamples()
    {
        TAstroDocument* doc = fixture_.Open(37, 9, [](int32_t, int32_t) { return 500.0f; });
        QVERIFY(doc);
        form_->ShowXProfile(doc, 4);
        QCOMPARE(form_->Values().size(), size_t{37});
        const vcl::TChartData& data = form_->Chart1.Data;
        // Equal samples span no height, so the axis is fixed at one below and one above the value:
        // 499 to 501 for 500.
        QVERIFY(!data.LeftAxis.Automatic);
        QCOMPARE(data.ShownRange(true).Min, 499.0);
        QCOMPARE(data.ShownRange(true).Max, 501.0);
        QCOMPARE(data.Title.at(0), std::string("X Profile:   Y = 4"));

        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("row"));
        fixture_.Ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{name.toStdString()}, 1});
        form_->ButSaveClick();
        QFile file(name + QStringLiteral(".txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 1 + 37 + 1); // header, samples, and the empty rest after the last break
        QCOMPARE(lines[1], QByteArray("500\r"));

        // The picture type appends ".bmp" to a bare name.
        fixture_.Ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{name.toStdString()}, 2});
        form_->ButSaveClick();
        QVERIFY(QFile::exists(name + QStringLiteral(".bmp")));
        // The window remembers the type chosen last, here the picture.
        QVERIFY(!form_->SaveAsText);
    }

    void lineProfileCountsRoundedLengthPlusOne()
    {
        TAstroDocument* doc = fixture_.Open(40, 30, [](int32_t x, int32_t y) { return float(x + 100 * y); });
        form_->ShowLineProfile(doc, 2, 4, 12, 7);
        // From (2, 4) to (12, 7) the length is the root of 100 + 9, about 10.44. It rounds to 10,
        // and counting both ends gives 11 samples.
        QCOMPARE(form_->Values().size(), size_t{11});
        QVERIFY(form_->Chart1.Data.LeftAxis.Automatic);
        QCOMPARE(form_->Chart1.Data.Title.at(0).substr(0, 27), std::string("Profile: [2,4] [12,7]  L,A "));
        // An end beyond the image is clipped along the line.
        form_->ShowLineProfile(doc, 5, 5, 500, 5);
        // The last column is 39, so the line covers x = 5 to 39, which is 35 samples.
        QCOMPARE(form_->X2, 39);
        QCOMPARE(form_->Values().size(), size_t{35});
    }

    void zoomGivesEachUnitTwoZPixels()
    {
        TAstroDocument* doc = fixture_.Open(1000, 3, [](int32_t x, int32_t) { return float(x % 17); });
        form_->ShowXProfile(doc, 1);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        test::TScriptedAskPrompts prompts;
        prompts.Answers.push_back(prompts.Ok({2}));
        form_->ZoomToUnits();
        QCOMPARE(prompts.OneSetups.at(0).Caption, std::string("Zoom ?"));
        QCOMPARE(prompts.OneSetups.at(0).Maximum, 4.0);
        // A thousand samples have 999 units between them, and zoom 2 gives each 4 pixels: 999 * 4
        // = 3996. The check retries because the new layout may arrive only after further events.
        QTRY_COMPARE(qRound(form_->Chart1.PlotArea().width()), 3996);
    }

    void changeProfileOfAClosedOrReplacedDocumentOnlyBeeps()
    {
        TAstroDocument* doc = fixture_.Open(20, 20, [](int32_t, int32_t) { return 1.0f; });
        form_->ShowLineProfile(doc, 1, 1, 10, 10);
        const std::vector<double> before = form_->Values();
        // Another document now at the address: its serial differs.
        doc->Serial += 1000;
        form_->ButChangeClick();
        QCOMPARE(fixture_.Ui.Beeps, 1);
        // The window forgets the document but keeps the values it shows. The second click then
        // beeps because there is no document left.
        QVERIFY(form_->Document == nullptr);
        QCOMPARE(form_->Values(), before);
        form_->ButChangeClick();
        QCOMPARE(fixture_.Ui.Beeps, 2);
    }

    void changeProfileFollowsTheDialogAndCancelRestores()
    {
        TAstroDocument* doc = fixture_.Open(60, 40, [](int32_t x, int32_t) { return float(x); });
        form_->ShowLineProfile(doc, 10, 10, 30, 10);
        int32_t liveX2 = -1;
        vcl::SetModalHook([&liveX2, this](vcl::TForm& f) {
            auto& rect = dynamic_cast<TFormRect&>(f);
            rect.EdX2.SetValue(50); // live: the window follows
            // Read while the dialog is still open, this proves that the window follows the edit
            // before OK or Cancel.
            liveX2 = form_->X2;
            f.SetModalResult(vcl::mrCancel);
        });
        form_->ButChangeClick();
        QCOMPARE(liveX2, 50);
        QCOMPARE(form_->X2, 30);
        // An X1 of -1 means that no line is highlighted, so closing the dialog must also remove
        // its mark from the image.
        QCOMPARE(test::ChildOf(doc)->HighlightLine.X1, -1);
    }

    void placementFollowsTheLastWindow()
    {
        TFormProfile::LastPlacement() = {100, 150, 0, 0};
        form_->ShowPlaced();
        // A new window is shifted by 30 pixels both ways from the last one: 100 + 30 and 150 + 30.
        QCOMPARE(form_->pos(), QPoint(130, 180));
    }
};

ORVETICA_GUI_TEST_MAIN(TestProfileWindow)
#include "tst_fGraph.moc"
