/*
 * Runs the device chooser with a lambda in the user's place: RunChooser builds the dialog over two
 * fixed devices, and Choose hands the form to that lambda, which fills fields and returns a dialog
 * result. Choose then yields the chosen ProgID, or an empty string when nothing valid was chosen.
 * Checks on the form's state therefore sit inside the lambda, while the outcome is compared after
 * Choose returns.
 */
#include "gui/support/GuiTestMain.h"

#include "devices/AscomChooserDialog.h"

#include <QPushButton>
#include <QtTest>

using namespace ov;

namespace {

// Display text first, ProgID second. The tests rely on the order (row 0 is Mount A), and host,
// port and number all differ so that a mix-up of rows shows.
const std::vector<TAlpacaChoice> kChooserDevices = {
    {"Mount A (10.0.0.5:11111, #0)", "Alpaca.telescope.0@10.0.0.5:11111"},
    {"Mount B (10.0.0.6:32323, #1)", "Alpaca.telescope.1@10.0.0.6:32323"},
};

class TestAscomChooserDialog : public QObject
{
    Q_OBJECT

    // A chooser over the fixed devices whose runner does Answer to the form.
    static std::string RunChooser(const std::string& preselect,
                                  const std::function<int(TAscomChooserForm&)>& answer,
                                  std::string* askedType = nullptr)
    {
        // The cast to a reference throws std::bad_cast if the runner is ever given another kind of
        // dialog.
        TAscomChooserDialog chooser(
            [&](QDialog& dialog) { return answer(dynamic_cast<TAscomChooserForm&>(dialog)); },
            [&](const std::string& type) {
                if (askedType) *askedType = type;
                return kChooserDevices;
            });
        chooser.DeviceType = "Telescope";
        return chooser.Choose(preselect);
    }

private slots:
    void preselectionFillsTheFieldsAndMarksItsDevice()
    {
        std::string type;
        const std::string chosen = RunChooser(
            "Alpaca.telescope.1@10.0.0.6:32323",
            [](TAscomChooserForm& form) {
                // QCOMPARE leaves its function with a bare return on failure, which a lambda
                // returning int cannot compile, hence the inner void lambda.
                [&] {
                    QCOMPARE(form.windowTitle(), QString("ASCOM Telescope Chooser"));
                    QCOMPARE(form.Devices.count(), 2);
                    QCOMPARE(form.Devices.currentRow(), 1);
                    QCOMPARE(form.Host.text(), QString("10.0.0.6"));
                    QCOMPARE(form.Port.value(), 32323);
                    QCOMPARE(form.Number.value(), 1);
                }();
                return int(QDialog::Accepted);
            },
            &type);
        QCOMPARE(type, std::string("Telescope"));
        QCOMPARE(chosen, std::string("Alpaca.telescope.1@10.0.0.6:32323"));
    }

    void aClickedDeviceOrTypedFieldsAreTheChoice()
    {
        QCOMPARE(RunChooser("",
                            [](TAscomChooserForm& form) {
                                form.Devices.setCurrentRow(0);
                                return int(QDialog::Accepted);
                            }),
                 std::string("Alpaca.telescope.0@10.0.0.5:11111"));
        QCOMPARE(RunChooser("Alpaca.telescope.0@10.0.0.5:11111",
                            [](TAscomChooserForm& form) {
                                form.Host.setText("observatory.local");
                                form.Number.setValue(3);
                                // Editing the fields drops the row selection (-1 is no row). The
                                // port was not touched, so 11111 from the preselection stays in
                                // the result.
                                [&] { QCOMPARE(form.Devices.currentRow(), -1); }();
                                return int(QDialog::Accepted);
                            }),
                 std::string("Alpaca.telescope.3@observatory.local:11111"));
        // A ProgID of another kind is not taken as the preselection.
        QCOMPARE(RunChooser("Alpaca.focuser.0@10.0.0.5:11111",
                            [](TAscomChooserForm& form) {
                                [&] { QCOMPARE(form.Host.text(), QString()); }();
                                return int(QDialog::Accepted);
                            }),
                 std::string());
    }

    void cancelOrAHostThatIsNoHostGivesNothing()
    {
        QCOMPARE(RunChooser("Alpaca.telescope.0@10.0.0.5:11111",
                            [](TAscomChooserForm&) { return int(QDialog::Rejected); }),
                 std::string());
        QCOMPARE(RunChooser("",
                            [](TAscomChooserForm& form) {
                                form.Host.setText("evil/host?x");
                                [&] { QVERIFY(!form.Buttons.button(QDialogButtonBox::Ok)->isEnabled()); }();
                                form.Host.setText("10.0.0.9");
                                [&] { QVERIFY(form.Buttons.button(QDialogButtonBox::Ok)->isEnabled()); }();
                                // Accepted is returned here although OK is disabled for this host,
                                // so the empty result shows that Choose checks the host itself and
                                // does not rely on the button.
                                form.Host.setText("evil/host?x");
                                return int(QDialog::Accepted);
                            }),
                 std::string());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestAscomChooserDialog)
#include "tst_AscomChooserDialog.moc"
