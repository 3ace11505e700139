/*
 * Checks that the two missing-border boxes switch each other off on a click by hand, and that both
 * may stay on when code sets them. A small form holds real check boxes and a session. Its click
 * handler copies the boxes into the session, applies the rule if the clicked box has the focus,
 * then writes the session back to the boxes and rebuilds the memo.
 */
#include "gui/support/GuiTestMain.h"

#include "preprocessing/PreprocActiveOptions.h"
#include "preprocessing/PreprocOptionRules.h"
#include "preprocessing/TPreprocSession.h"
#include "ui/QKButton.h"
#include "vcl/TForm.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace ov;

namespace {

// The two missing-border boxes in a plain form, wired as the preprocessing
// window wires them: a click reacts only while the box has the focus (by
// hand), and the memo follows every change.
struct TBordersHost
{
    // Built first and destroyed last, since the three boxes below are given its address as they
    // are made.
    vcl::TForm Form;
    TMyChkBox CBCopyMissingBorders{&Form};
    TMyChkBox CBCutMissingBorders{&Form};
    TMyChkBox CBOther{&Form};
    TPreprocSession Session;
    std::vector<std::string> Memo;

    TBordersHost()
    {
        CBCopyMissingBorders.SetText("Copy missing borders");
        CBCutMissingBorders.SetText("Cut missing borders");
        CBCopyMissingBorders.setGeometry(8, 8, 200, 20);
        CBCutMissingBorders.setGeometry(8, 32, 200, 20);
        CBOther.setGeometry(8, 56, 200, 20);
        Session.AlignMode = kAlignAuto;
        CBCopyMissingBorders.OnClick = [this](vcl::TComponent*) { Clicked(CBCopyMissingBorders, false); };
        CBCutMissingBorders.OnClick = [this](vcl::TComponent*) { Clicked(CBCutMissingBorders, true); };
        Form.resize(240, 90);
        Form.show();
        // A third box takes the focus, so setting the other two by code reaches Clicked() with
        // neither of them focused and the rule stays out.
        CBOther.setFocus();
    }

    void Clicked(TMyChkBox& box, bool cut)
    {
        Session.CBCopyMissingBorders = CBCopyMissingBorders.Checked();
        Session.CBCutMissingBorders = CBCutMissingBorders.Checked();
        if (box.hasFocus()) MissingBordersByHand(Session, cut);
        // SetChecked() can call back into Clicked() for the other box. That box has no focus, so
        // the nested call reads the same states again and the rule does not run twice.
        CBCopyMissingBorders.SetChecked(Session.CBCopyMissingBorders);
        CBCutMissingBorders.SetChecked(Session.CBCutMissingBorders);
        TPreprocOptionTexts texts;
        texts.AlignMethodCaption = "Stars";
        Memo = UpdateActiveOptions(Session, texts);
    }
};

class TestPreprocOptionRules : public QObject
{
    Q_OBJECT

private slots:
    void aLoadKeepsBothBordersAClickByHandSwitchesTheOtherOff()
    {
        TBordersHost host;
        QVERIFY(QTest::qWaitForWindowActive(&host.Form));
        // As a session load sets them: by code, no reaction.
        host.CBCopyMissingBorders.SetChecked(true);
        host.CBCutMissingBorders.SetChecked(true);
        QVERIFY(host.CBCopyMissingBorders.Checked() && host.CBCutMissingBorders.Checked());
        QCOMPARE(host.Memo, (std::vector<std::string>{"Align:  Stars", "Copy missing borders",
                                                      "Cut missing borders", "Remove negative pixels"}));

        // By hand: the click gives the box the focus before it reacts.
        host.CBCutMissingBorders.SetChecked(false);
        // Copy is still on here, so the session briefly holds both as true before the rule, told
        // cut = true, turns Copy off.
        QTest::mouseClick(&host.CBCutMissingBorders, Qt::LeftButton, {}, QPoint(6, 10));
        QVERIFY(host.CBCutMissingBorders.Checked());
        QVERIFY(!host.CBCopyMissingBorders.Checked());
        QTest::mouseClick(&host.CBCopyMissingBorders, Qt::LeftButton, {}, QPoint(6, 10));
        QVERIFY(host.CBCopyMissingBorders.Checked());
        QVERIFY(!host.CBCutMissingBorders.Checked());
        QCOMPARE(host.Memo, (std::vector<std::string>{"Align:  Stars", "Copy missing borders",
                                                      "Remove negative pixels"}));
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestPreprocOptionRules)
#include "tst_PreprocOptionRules.moc"
