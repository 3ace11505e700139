/*
 * Drives the prompt forms as a user would and checks what they show, return and remember. A test
 * configures a form with its setup calls, shows it with RunModal, and lets the callback type
 * values and press buttons while the form is open; results are read from the form afterwards.
 * Remembered values are kept per form class in static memories, so they pass from one showing to
 * the next and have to be cleared between tests. Warnings and opened pages end up in a recording
 * UI service.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "app/dialogs/AskPromptsDialogs.h"
#include "app/dialogs/TAskManyf.h"
#include "base/LineCodings.h"
#include "base/options/TOVOptions.h"
#include "devicewindows/TAskStr.h"
#include "devicewindows/TAskText.h"
#include "dialogs/TAsk2f.h"
#include "tools/TAsk1f.h"
#include "ui/AskPrompts.h"
#include "vcl/Application.h"
#include "vcl/EOrvetica.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;
using ov::test::RunModal;

class TestAskDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;

private slots:
    // Qt Test calls init before and cleanup after each test slot. Without the clearing, a value
    // accepted under a caption in one test would replace the start value of the same caption in
    // another.
    void init()
    {
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        TAsk1f::Memory().Clear();
        TAsk2f::Memory().Clear();
        TAskManyf::Memory() = {};
        TAskStr::Memory() = {};
    }
    // Takes back what is set for the whole process, also after a test that stopped at a failed
    // check. The service pointer goes first, because the next init destroys the recorder it refers
    // to.
    void cleanup()
    {
        SetUiServices(nullptr);
        SetFormsDarkTitleBar(false);
    }

    // The memory of this form holds two captions. Radius and Size alternate and both keep their
    // values; Depth then drops Radius, whose last acceptance is the older one.
    void twoCaptionsTakingTurnsKeepTheirValues()
    {
        std::unique_ptr<TAsk1f> ask(CreateForm<TAsk1f>(nullptr));
        // A form made by the factory becomes the one that Ask1f hands to the rest of the program.
        QCOMPARE(Ask1f(), ask.get());
        // Shows the prompt under Caption and accepts Typed; returns what it
        // showed first.
        const auto accept = [&](const char* caption, double start, double typed) {
            ask->Setup(caption, "px", 0, 100, start, 1, true, true, 0);
            const double shown = ask->Ed1.GetValue();
            const TModalResult result = RunModal(*ask, [&] {
                ask->Ed1.SetValue(typed);
                ask->ButOK.Click();
            });
            // A failed QCOMPARE executes a plain return, which does not fit a lambda that returns
            // double. The inner lambda absorbs it, so the test goes on after a failure here.
            [&] { QCOMPARE(result, mrOk); }();
            return shown;
        };
        QCOMPARE(accept("Radius ?", 1, 5), 1.0);
        QCOMPARE(accept("Size ?", 2, 7), 2.0);
        QCOMPARE(accept("Radius ?", 1, 6), 5.0);
        QCOMPARE(accept("Size ?", 2, 8), 7.0);
        // A third caption pushes the older one out.
        QCOMPARE(accept("Depth ?", 3, 9), 3.0);
        // Radius is gone and shows its start value 1. Accepting it drops Size in turn, so Depth
        // still has its 9 on the next line.
        QCOMPARE(accept("Radius ?", 1, 4), 1.0);
        QCOMPARE(accept("Depth ?", 3, 2), 9.0);
        // Without remember the start value shows.
        ask->Setup("Depth ?", "", 0, 100, 3, 1, true, false, 0);
        QCOMPARE(ask->Ed1.GetValue(), 3.0);
        // Cancel leaves the result and the memory alone.
        ask->Setup("Depth ?", "", 0, 100, 3, 1, true, true, 0);
        QCOMPARE(RunModal(*ask,
                          [&] {
                              ask->Ed1.SetValue(50);
                              ask->ButCa.Click();
                          }),
                 mrCancel);
        // The 50 typed before Cancel reaches neither the result nor the memory; both keep the 2
        // accepted last.
        QCOMPARE(ask->Value, 2.0);
        QCOMPARE(*TAsk1f::Memory().Recall("Depth ?"), 2.0);
    }

    void aContextTextShowsOnceAndIsNoKey()
    {
        std::unique_ptr<TAsk1f> ask(CreateForm<TAsk1f>(nullptr));
        ask->SetContext("N 12.50°");
        ask->Setup(" Angle ?", "°", -360, 360, 0, 0.5, true, true, 0);
        QCOMPARE(ask->Caption(), QStringLiteral(" Angle ?  (N 12.50°)"));
        RunModal(*ask, [&] {
            ask->Ed1.SetValue(30);
            ask->ButOK.Click();
        });
        QCOMPARE(ask->Caption(), QStringLiteral(" Angle ?"));
        // The caption is set up again without a context. The 30 was accepted while the context was
        // on display, and it is found here only because the memory uses the plain caption as its
        // key.
        ask->Setup(" Angle ?", "°", -360, 360, 0, 0.5, true, true, 0);
        QCOMPARE(ask->Caption(), QStringLiteral(" Angle ?"));
        QCOMPARE(ask->Ed1.GetValue(), 30.0);
    }

    void aValueOutOfRangeWarnsOnceThenIsLimited()
    {
        std::unique_ptr<TAsk1f> ask(CreateForm<TAsk1f>(nullptr));
        ask->SetupInt("Stars ?", "", 1, 10, 20, 1, false, 0);
        // A start outside the limits shows limited.
        QCOMPARE(ask->Ed1.Text(), QStringLiteral("10"));
        TModalResult open = mrNone;
        const TModalResult result = RunModal(*ask, [&] {
            ask->Ed1.setFocus();
            ask->Ed1.selectAll();
            QTest::keyClicks(&ask->Ed1, "0");
            // The selected text was replaced by 0, which is below the minimum of 1. Enter warns
            // and has to leave the form open.
            QTest::keyClick(&ask->Ed1, Qt::Key_Return);
            // Read while the form is still showing, because the result of RunModal tells only how
            // it closed in the end.
            open = ask->ModalResult();
            QCOMPARE(ui_->Boxes.size(), size_t{1});
            // The second attempt closes the form with the value limited to 1. It must not warn
            // again, so the count of boxes checked below stays at one.
            QTest::mouseClick(&ask->ButOK, Qt::LeftButton);
        });
        QCOMPARE(open, mrNone);
        QCOMPARE(result, mrOk);
        QCOMPARE(ui_->Boxes.size(), size_t{1});
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Stars ?"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("\nIncorrect value"));
        QCOMPARE(ask->Value, 1.0);
        QCOMPARE(ask->IntValue, 1);

        ask->Setup("Shift ?", "", -10, 10, 0, 0.1, true, false, 0);
        RunModal(*ask, [&] {
            ask->Ed1.SetValue(-2.7);
            ask->ButOK.Click();
        });
        // IntValue cuts the fraction off toward zero: -2.7 gives -2, where rounding would give -3.
        QCOMPARE(ask->IntValue, -2);
    }

    void escapeInTheEditCancels()
    {
        std::unique_ptr<TAsk1f> ask(CreateForm<TAsk1f>(nullptr));
        ask->SetupInt("Stars ?", "", 1, 10, 5, 1, false, 0);
        const TModalResult result = RunModal(*ask, [&] {
            ask->Ed1.setFocus();
            // The key goes to the edit, which has the focus while a user types, and from there it
            // has to cancel the whole form.
            QTest::keyClick(&ask->Ed1, Qt::Key_Escape);
        });
        QCOMPARE(result, mrCancel);
    }

    void theHelpButtonShowsWithAContext()
    {
        std::unique_ptr<TAsk1f> ask(CreateForm<TAsk1f>(nullptr));
        ask->SetupInt("Stars ?", "", 1, 10, 5, 1, false, 0);
        QVERIFY(ask->ButHelp.isHidden());
        // The last setup argument is the help context. With 0 the form ends where the hidden
        // button would begin; with another number it grows to the button's right edge plus 9.
        QCOMPARE(ask->width(), ask->ButHelp.x());
        ask->SetupInt("Stars ?", "", 1, 10, 5, 1, false, 2042);
        QVERIFY(!ask->ButHelp.isHidden());
        QCOMPARE(ask->width(), ask->ButHelp.x() + ask->ButHelp.width() + 9);
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkpath("Help"));
        QFile page(program.filePath("Help/2042.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        // An empty page is enough, since the recorder notes the path and opens nothing.
        page.close();
        const std::string savedFolder = GlobalOptions.ProgramFolder;
        GlobalOptions.ProgramFolder = program.path().toStdString() + "/";
        ask->ButHelp.Click();
        // The folder is global, so it is restored before the comparison, which leaves the function
        // when it fails.
        GlobalOptions.ProgramFolder = savedFolder;
        QCOMPARE(ui_->OpenedUrls, std::vector<std::string>{program.filePath("Help/2042.html").toStdString()});
    }

    // Follows a prompt from the core interface to the form and back: a setup structure goes in,
    // the installed prompts fill and show the matching form, and the accepted values return
    // through the reference parameters.
    void theCorePromptsReachTheDialogs()
    {
        // The forms are created up front because the actions below press buttons through these
        // pointers. The prompts therefore have to use the existing forms; with a second instance,
        // the wrong one would be clicked.
        std::unique_ptr<TAsk1f> ask1(CreateForm<TAsk1f>(nullptr));
        std::unique_ptr<TAsk2f> ask2(CreateForm<TAsk2f>(nullptr));
        std::unique_ptr<TAskManyf> many(CreateForm<TAskManyf>(nullptr));
        std::unique_ptr<TAskStr> text(CreateForm<TAskStr>(nullptr));
        InstallAskPrompts();
        // Each shown prompt gets its answer from Act.
        std::function<void(TForm&)> act;
        // The hook runs at each modal showing and holds act by reference, so it is set once and
        // act is replaced before each prompt. It waits for the window to become active before
        // anything is clicked.
        SetModalHook([&](TForm& shown) {
            shown.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&shown));
            act(shown);
        });

        TAskOneSetup one;
        one.Caption = "Radius ?";
        one.Minimum = 1;
        one.Maximum = 49;
        one.Start = 3;
        act = [&](TForm&) {
            QCOMPARE(ask1->Ed1.GetValue(), 3.0);
            ask1->Ed1.SetValue(7);
            ask1->ButOK.Click();
        };
        double value = 0;
        QVERIFY(AskPrompts().AskOne(one, value));
        QCOMPARE(value, 7.0);
        act = [&](TForm&) { ask1->ButCa.Click(); };
        // Cleared because it still holds the 7 from before; the check after Cancel could not show
        // otherwise that nothing was written.
        value = 0;
        QVERIFY(!AskPrompts().AskOne(one, value));
        QCOMPARE(value, 0.0);

        TAskTwoSetup two;
        two.Caption = "Binning ?";
        two.Minimum1 = 1;
        two.Maximum1 = 8;
        two.Start1 = 2;
        // The second value runs up to 1 and starts there, which shows as a ticked box and comes
        // back as 1.0.
        two.Maximum2 = 1;
        two.Start2 = 1;
        two.CheckBox = true;
        two.CheckBoxCaption = "Average";
        act = [&](TForm&) {
            QCOMPARE(ask2->CB2.Text(), QStringLiteral("Average"));
            QVERIFY(ask2->CB2.Checked());
            ask2->ButOk.Click();
        };
        double v1 = 0, v2 = 0;
        QVERIFY(AskPrompts().AskTwo(two, v1, v2));
        QCOMPARE(v1, 2.0);
        QCOMPARE(v2, 1.0);

        TAskManySetup three;
        three.Caption = "Border";
        three.Fields = {{10, 0, 100, 1, true}, {20, 0, 100, 1, true}, {30, 0, 100, 1, true}};
        act = [&](TForm&) {
            QCOMPARE(many->Text(), QStringLiteral("Border"));
            // Only the second field is edited, so 20 turns into 25 while 10 and 30 come back as
            // they started.
            many->Ed2.SetValue(25);
            many->ButOk.Click();
        };
        std::vector<double> values;
        QVERIFY(AskPrompts().AskMany(three, values));
        QCOMPARE(values, (std::vector<double>{10, 25, 30}));

        TAskManySetup angle;
        angle.Caption = "Angle,  X,Y";
        // The two centre fields have 0 for both limits, and in this mode that must not clamp them:
        // 40.5 and 20 come back whole.
        angle.Fields = {{15, -360, 360, 0.5, false}, {40.5, 0, 0, 0.5, false}, {20, 0, 0, 0.5, false}};
        angle.Remember = false;
        angle.AngleCentre = true;
        angle.Hint = "( 12.00° )";
        act = [&](TForm&) {
            QVERIFY(many->LabRot.isVisible());
            QCOMPARE(many->LabRot.Text(), QStringLiteral("( 12.00° )"));
            QVERIFY(many->Ed1.width() < many->Ed2.width());
            QVERIFY(!many->Ed4.isVisible());
            many->ButOk.Click();
        };
        QVERIFY(AskPrompts().AskMany(angle, values));
        QCOMPARE(values, (std::vector<double>{15, 40.5, 20}));

        TAskStringSetup line;
        line.Caption = "Object";
        line.Start = "M 42";
        act = [&](TForm&) { text->ButOK.Click(); };
        std::string answer;
        QVERIFY(AskPrompts().AskString(line, answer));
        QCOMPARE(answer, std::string("M 42"));

        // The hook refers to the local act and the installed prompts outlive the test, so both are
        // removed before the function ends. The empty factory leaves nothing behind for later
        // tests.
        SetModalHook(nullptr);
        TFormFactory<IAskPrompts>::Release();
        TFormFactory<IAskPrompts>::Install({});
    }

    void theSecondValueAsACheckBox()
    {
        std::unique_ptr<TAsk2f> ask(CreateForm<TAsk2f>(nullptr));
        // Outside check-box mode the box follows the value but changes nothing.
        ask->Setup("Size ?", 1, 100, 10, 1, 0, 100, 20, 1, false, false, false, 0);
        QVERIFY(ask->CB2.Checked());
        QCOMPARE(ask->Ed2.GetValue(), 20.0);

        // Each value takes minimum, maximum, start and step in that order: 1, 8, 2, 1 and then 0,
        // 1, 1, 1. The range 0 to 1 lets the second one act as a check box.
        ask->Setup("Binning ?", 1, 8, 2, 1, 0, 1, 1, 1, true, false, true, 0);
        ask->SetCheckBoxMode("Average");
        QVERIFY(ask->Ed2.isHidden());
        QVERIFY(!ask->CB2.isHidden());
        QCOMPARE(ask->CB2.Text(), QStringLiteral("Average"));
        QVERIFY(ask->CB2.Checked());
        const TModalResult result = RunModal(*ask, [&] {
            // The click aims at the box near the left edge, since the middle of the widget may lie
            // beyond its caption.
            QTest::mouseClick(&ask->CB2, Qt::LeftButton, {}, QPoint(5, ask->CB2.height() / 2));
            ask->ButOk.Click();
        });
        QCOMPARE(result, mrOk);
        QCOMPARE(ask->Value2, 0.0);
        QVERIFY(!ask->Checked());
        QCOMPARE(ask->IntValue1, 2);
        // Check-box mode lasts for one showing. Afterwards the edit is back and the box is hidden
        // under its usual caption, so the next caller gets two plain values.
        QVERIFY(!ask->Ed2.isHidden());
        QVERIFY(ask->CB2.isHidden());
        QCOMPARE(ask->CB2.Text(), QStringLiteral("Enabled"));
        int32_t x1, x2, y1, y2;
        ask->IntValue2 = 5;
        // IntValue1 is still 2 from the prompt, so this is a rectangle of 2 by 5 pixels around
        // (100, 50) with both ends included: 99 to 100 across and 48 to 52 down. With an even size
        // the extra pixel lies on the low side.
        ask->CentredRect(100, 50, x1, x2, y1, y2);
        QCOMPARE(x1, 99);
        QCOMPARE(x2, 100);
        QCOMPARE(y1, 48);
        QCOMPARE(y2, 52);
    }

    void twoValuesWarnUnderTheProgramsName()
    {
        std::unique_ptr<TAsk2f> ask(CreateForm<TAsk2f>(nullptr));
        ask->Setup("X , Y ?", 0, 99, 5, 1, 0, 49, 5, 1, false, false, true, 0);
        const TModalResult result = RunModal(*ask, [&] {
            ask->Ed2.setFocus();
            ask->Ed2.selectAll();
            QTest::keyClicks(&ask->Ed2, "70");
            // 70 is above the maximum of 49. Enter in the edit warns and limits the value, and
            // Enter on the button then closes the form without a second box.
            QTest::keyClick(&ask->Ed2, Qt::Key_Return);
            QTest::keyClick(&ask->ButOk, Qt::Key_Return);
        });
        QCOMPARE(result, mrOk);
        QCOMPARE(ui_->Boxes.size(), size_t{1});
        // This form heads its warning with the program's name, where TAsk1f uses the caption of
        // the prompt.
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Orvetica"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("Incorrect value"));
        QCOMPARE(ask->IntValue2, 49);
        ask->Setup("X , Y ?", 0, 99, 5, 1, 0, 49, 5, 1, false, false, true, 0);
        // The memory has the limited 49, neither the typed 70 nor the start value 5.
        QCOMPARE(ask->Ed2.GetValue(), 49.0);
    }

    void manyFieldsCountRememberAndReset()
    {
        std::unique_ptr<TAskManyf> ask(CreateForm<TAskManyf>(nullptr));
        // 1 and 7 lie directly outside the accepted range. QFAIL leaves the test, so it is reached
        // only if SetFieldCount did not throw.
        for (const int32_t count : {1, 7}) {
            try {
                ask->SetFieldCount(count);
                QFAIL("a field count outside 2..6 was taken");
            } catch (const EOrvetica& e) {
                QCOMPARE(std::string(e.what()), std::string("Number of fields"));
            }
        }
        // The caption has to come before the fields, because a field looks up its remembered value
        // under it. Under "Other" further down, field 2 finds nothing and shows 7 instead of the
        // accepted -30.
        ask->SetCaption("Border");
        ask->SetField(1, 10, 0, 1000, 1, true, true);
        ask->SetFieldSymmetric(2, -4, true, true);
        ask->SetFieldUnit(4, 1, true);
        ask->SetFieldCount(4);
        QVERIFY(!ask->Ed4.isHidden());
        QVERIFY(ask->Ed5.isHidden());
        // The form ends a tenth of an edit's width to the right of the last visible edit, and the
        // button panel is lined up with that new edge.
        QCOMPARE(ask->width(), ask->Ed4.x() + qRound(ask->Ed4.width() * 1.1));
        QCOMPARE(ask->PanelButtons.x() + ask->PanelButtons.width(), ask->width());
        RunModal(*ask, [&] {
            ask->Ed1.SetValue(20);
            ask->Ed2.SetValue(-30);
            ask->ButOk.Click();
        });
        double v1, v2, v3, v4;
        ask->GetValues4(v1, v2, v3, v4);
        // Field 3 was never set up in this test, so v3 is read but not compared.
        QCOMPARE(v1, 20.0);
        QCOMPARE(v2, -30.0);
        QCOMPARE(v4, 1.0);
        ask->SetField(1, 10, 0, 1000, 1, true, true);
        QCOMPARE(ask->Ed1.GetValue(), 20.0);
        // The last argument decides between the memory and the start value: true gave the accepted
        // 20, false gives 10.
        ask->SetField(1, 10, 0, 1000, 1, true, false);
        QCOMPARE(ask->Ed1.GetValue(), 10.0);
        ask->SetCaption("Other");
        ask->SetField(2, 7, -100, 100, 1, true, true);
        QCOMPARE(ask->Ed2.GetValue(), 7.0);
        // Values read through the edits are limited to their ranges.
        ask->Ed2.setText("500");
        ask->GetValues3(v1, v2, v3);
        // The raw text never went through SetValue. The limit of 100 comes from the SetField call
        // for field 2 above and is applied on reading.
        QCOMPARE(v2, 100.0);
    }

    void anAngleAndCentreWithoutAnImage()
    {
        std::unique_ptr<TAskManyf> ask(CreateForm<TAskManyf>(nullptr));
        // Noted first, because this mode narrows the angle edit by 15 and closing the form has to
        // give the old width back.
        const int32_t width = ask->Ed1.width();
        ask->SetCaption("Rotate");
        ask->SetupAngleCentre(nullptr, 12.5, 0, 0, true, "North is up");
        // There is no image to take a centre from, so a centre of 0, 0 shows as -1. A centre given
        // as 100, 80 is shown as it is further down.
        QCOMPARE(ask->Ed2.GetValue(), -1.0);
        QCOMPARE(ask->Ed3.GetValue(), -1.0);
        QCOMPARE(ask->Ed1.width(), ask->Ed2.width() - 15);
        QVERIFY(!ask->LabRot.isHidden());
        RunModal(*ask, [&] { ask->ButOk.Click(); });
        QVERIFY(ask->LabRot.isHidden());
        QCOMPARE(ask->Ed1.width(), width);
        ask->SetupAngleCentre(nullptr, 0, 100, 80, true, "");
        // The angle comes from the memory and beats the start value 0. The centre does not: it
        // shows the 100 passed in, not the -1 accepted before.
        QCOMPARE(ask->Ed1.GetValue(), 12.5);
        QCOMPARE(ask->Ed2.GetValue(), 100.0);
        QVERIFY(ask->LabRot.isHidden());
    }

    void fieldsWithFractionsShowADecimal()
    {
        std::unique_ptr<TAskManyf> ask(CreateForm<TAskManyf>(nullptr));
        // Each group is start, minimum, maximum and step. 2.5 with a step of 0.5 needs a decimal
        // place, while the whole numbers in the second group need none.
        ask->SetFields3({2.5, 0, 10, 0.5}, {3, 0, 10, 1}, {1, 0, 10, 1}, false, false);
        QCOMPARE(ask->Ed1.Decimals(), 1);
        QCOMPARE(ask->Ed2.Decimals(), 0);
        QVERIFY(ask->Ed4.isHidden());
    }

    void theCoordinateCheckWantsASignedPair()
    {
        std::unique_ptr<TAskStr> ask(CreateForm<TAskStr>(nullptr));
        ask->Setup("Coordinates", "", false);
        QVERIFY(ask->ButOK.isEnabled());
        ask->EnableCoordinateCheck();
        // The check takes effect at once and not only on the next key press, so the empty text
        // already blocks OK.
        QVERIFY(!ask->ButOK.isEnabled());
        struct TCase
        {
            const char* Text;
            bool Accepted;
        };
        // The second coordinate needs a written sign, plus or minus. A sign on the first one does
        // not replace it, and 25 is too large for the hours.
        for (const TCase& c : {TCase{"12 30 00 45 00 00", false}, TCase{"12 30 00 +45 00 00", true},
                               TCase{"12 30 00 -45 00 00", true}, TCase{"-12 30 00 45 00 00", false},
                               TCase{"25 00 00 +45 00 00", false}, TCase{"M 31", false}}) {
            ask->Ed1.SetText(QString::fromLatin1(c.Text));
            QVERIFY2(ask->ButOK.isEnabled() == c.Accepted, c.Text);
        }
        // Enter does nothing while OK is disabled; Esc cancels, and the check
        // ends with the showing.
        ask->Ed1.SetText("12 30");
        const TModalResult result = RunModal(*ask, [&] {
            QTest::keyClick(&ask->Ed1, Qt::Key_Return);
            QCOMPARE(ask->ModalResult(), mrNone);
            QTest::keyClick(&ask->Ed1, Qt::Key_Escape);
        });
        QCOMPARE(result, mrCancel);
        QVERIFY(ask->ButOK.isEnabled());
        ask->Ed1.SetText("anything");
        QVERIFY(ask->ButOK.isEnabled());
    }

    void aTextIsRememberedUnderItsCaption()
    {
        std::unique_ptr<TAskStr> ask(CreateForm<TAskStr>(nullptr));
        ask->Setup("Object", "M 1", true);
        QCOMPARE(ask->Ed1.Text(), QStringLiteral("M 1"));
        const TModalResult result = RunModal(*ask, [&] {
            ask->Ed1.SetText("NGC 7000");
            QTest::keyClick(&ask->Ed1, Qt::Key_Return);
        });
        QCOMPARE(result, mrOk);
        QCOMPARE(ask->Text, std::string("NGC 7000"));
        // Enter is handled inside a single-line edit here and must not cause the beep of an unused
        // key, which the recorder would have counted.
        QCOMPARE(ui_->Beeps, 0);
        ask->Setup("Object", "M 1", true);
        QCOMPARE(ask->Ed1.Text(), QStringLiteral("NGC 7000"));
        ask->Setup("Target", "M 1", true);
        QCOMPARE(ask->Ed1.Text(), QStringLiteral("M 1"));
    }

    void theTextPromptOffersItsTemplate()
    {
        // Texts enter and leave this prompt with their line breaks encoded, which is why Result
        // can be compared with the template directly.
        const std::string templ = EncodeLineBreaks("1 L\r\n2 R\r\n3 G\r\n4 B\r\n5 Ha");
        TAskText& ask = AskTextSetup("Focuser presets", "", templ);
        // The first AskTextSetup call creates the form and later calls return the same one. The
        // pointer takes ownership so that the form does not outlive the test.
        std::unique_ptr<TAskText> owned(&ask);
        QCOMPARE(AskText(), &ask);
        QCOMPARE(ask.Caption(), QStringLiteral("Focuser presets"));
        QVERIFY(!ask.ButOK.isEnabled());
        QVERIFY(!ask.ButTemplate.isHidden());
        QCOMPARE(&AskTextSetup("Focuser presets", EncodeLineBreaks("1 L\r\n2 R"), templ), &ask);
        // OK stays off with no text and with two of the template's five lines; it comes on once
        // all five are there.
        QVERIFY(!ask.ButOK.isEnabled());
        QCOMPARE(ask.Memo1.LineCount(), 2);

        const TModalResult result = RunModal(ask, [&] {
            QTest::mouseClick(&ask.ButTemplate, Qt::LeftButton);
            QCOMPARE(ask.Memo1.LineCount(), 5);
            QVERIFY(ask.ButOK.isEnabled());
            // The template button has done its work once its text is in the memo, so it
            // disappears.
            QVERIFY(ask.ButTemplate.isHidden());
            ask.ButOK.Click();
        });
        QCOMPARE(result, mrOk);
        QCOMPARE(ask.Result, templ);
        AskTextSetup("Focuser presets", ask.Result, templ);
        QCOMPARE(ask.Memo1.Lines().at(4), QStringLiteral("5 Ha"));
        QVERIFY(ask.ButOK.isEnabled());
    }

    void promptsTakeTheCommonLookAndCentreOnTheMainWindow()
    {
        std::unique_ptr<TAsk1f> plain(CreateForm<TAsk1f>(nullptr));
        // 168 is 1.75 times the usual 96, and the icons answer with twice their size. A form takes
        // density and title bar when it is created, so the one made before keeps its old look.
        ui_->ScreenPpi = 168;
        SetFormsDarkTitleBar(true);
        std::unique_ptr<TAsk1f> large(CreateForm<TAsk1f>(nullptr));
        QCOMPARE(large->ButHelp.iconSize(), plain->ButHelp.iconSize() * 2);
        QVERIFY(large->DarkTitleBar());
        QVERIFY(!plain->DarkTitleBar());

        QWidget main;
        main.setGeometry(100, 100, 800, 600);
        main.show();
        SetApplicationMainWindow(&main);
        plain->SetupInt("Stars ?", "", 1, 10, 5, 1, false, 0);
        QPoint centre;
        RunModal(*plain, [&] {
            // The position is read while the form is open, since centring happens as part of the
            // showing.
            centre = plain->frameGeometry().center();
            plain->ButCa.Click();
        });
        // The main window is a local widget, so its pointer is withdrawn before the check, which
        // leaves the function when it fails.
        SetApplicationMainWindow(nullptr);
        // Halving odd sizes can shift a centre by a pixel, hence the small tolerance.
        QVERIFY((centre - main.frameGeometry().center()).manhattanLength() <= 2);
    }
};

// The moc output is included after this because the Q_OBJECT class is declared in a source file
// and has no header for moc to process.
ORVETICA_GUI_TEST_MAIN(TestAskDialogs)
#include "tst_AskDialogs.moc"
