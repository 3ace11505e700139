/*
 * Lets the user choose an Alpaca device and returns its ProgID, or an empty string if the dialog
 * is not accepted. Choose fetches the device list, builds the form and hands it to the runner.
 * Inside the form the host, port and number fields decide the result: a click in the list merely
 * fills them through Fill. Each change of a field runs Changed, which sets the OK button and the
 * highlighted row from them.
 */
#include "devices/AscomChooserDialog.h"

#include "devices/AscomDriver.h"
#include "vcl/FormFactory.h"

#include <QGridLayout>
#include <QPushButton>

#include <algorithm>
#include <cctype>

namespace ov {

namespace {

QString ChooserText(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string ChooserTypeLower(std::string text)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char may have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

TAscomChooserForm::TAscomChooserForm(const std::string& deviceType, std::vector<TAlpacaChoice> choices,
                                     const std::string& preselect)
    : type_(ChooserTypeLower(deviceType)), choices_(std::move(choices))
{
    setWindowTitle(ChooserText("ASCOM " + deviceType + " Chooser"));
    // Reads the member, since the parameter has already been moved from.
    DevicesLabel.setText(choices_.empty() ? "No device of this kind answered on the network."
                                          : "Devices found:");
    for (const TAlpacaChoice& choice : choices_)
        Devices.addItem(ChooserText(choice.Label));
    HostLabel.setText("Host:");
    PortLabel.setText("Port:");
    Port.setRange(1, 65535);
    // Alpaca's default port; a ProgID accepted by Fill replaces it.
    Port.setValue(11111);
    NumberLabel.setText("Device number:");
    // The upper end is the largest 32-bit signed integer, the most a QSpinBox can take.
    Number.setRange(0, 2147483647);
    Buttons.setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto* grid = new QGridLayout(this);
    grid->addWidget(&DevicesLabel, 0, 0, 1, 2);
    grid->addWidget(&Devices, 1, 0, 1, 2);
    grid->addWidget(&HostLabel, 2, 0);
    grid->addWidget(&Host, 2, 1);
    grid->addWidget(&PortLabel, 3, 0);
    grid->addWidget(&Port, 3, 1);
    grid->addWidget(&NumberLabel, 4, 0);
    grid->addWidget(&Number, 4, 1);
    grid->addWidget(&Buttons, 5, 0, 1, 2);

    // Runs before the signals are connected, so the first values are written without a call of
    // Changed for each; the call at the end of the constructor covers them together.
    Fill(preselect);
    connect(&Devices, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && static_cast<size_t>(row) < choices_.size())
            Fill(choices_[static_cast<size_t>(row)].ProgId);
    });
    connect(&Host, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(&Port, &QSpinBox::valueChanged, this, [this] { Changed(); });
    connect(&Number, &QSpinBox::valueChanged, this, [this] { Changed(); });
    connect(&Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(&Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Changed();
}

// An id that does not parse, or that names another type of device, leaves the fields as they are.
// The type is compared in lower case, the form in which type_ is kept.
void TAscomChooserForm::Fill(const std::string& progId)
{
    TAlpacaAddress address;
    if (!ParseAlpacaProgId(progId, address) || address.Type != type_) return;
    // Once connected, each setter that alters a value runs Changed. With only some of the fields
    // written the row may be dropped for a moment; it is found again after the last change.
    Host.setText(ChooserText(address.Host));
    Port.setValue(address.Port);
    Number.setValue(address.Number);
}

std::string TAscomChooserForm::ProgId() const
{
    // The members are given as type, number, host and port, which is not the order on screen.
    // Parsing the result again lets the parser decide whether the entries form a usable id.
    const std::string progId =
        AlpacaProgId({type_, Number.value(), Host.text().trimmed().toStdString(), Port.value()});
    TAlpacaAddress address;
    return ParseAlpacaProgId(progId, address) ? progId : std::string();
}

void TAscomChooserForm::Changed()
{
    const std::string progId = ProgId();
    Buttons.button(QDialogButtonBox::Ok)->setEnabled(!progId.empty());
    // The list shows which discovered device the fields name, if any.
    int row = -1;
    // The loop does not stop at a match, so of two equal ids the later row is chosen; without a
    // match the row stays -1, which clears the selection.
    for (size_t i = 0; i < choices_.size(); ++i)
        if (choices_[i].ProgId == progId) row = static_cast<int>(i);
    if (Devices.currentRow() != row) {
        // Without the blocker the new row would call Fill, which would write into the fields while
        // the user is typing in them. It lifts at the end of this block.
        const QSignalBlocker blocker(&Devices);
        Devices.setCurrentRow(row);
    }
}

TAscomChooserDialog::TAscomChooserDialog(vcl::TDialogRunner runner, TDeviceLister lister)
    : runner_(std::move(runner)), lister_(std::move(lister))
{
    // Replacing an empty lister here lets Choose call it without a test.
    if (!lister_) lister_ = [](const std::string& type) { return FindAlpacaDevices(type); };
}

std::string TAscomChooserDialog::Choose(const std::string& preselect)
{
    // The list is fetched once, before the form is shown, and does not change while it is open.
    TAscomChooserForm form(DeviceType, lister_(DeviceType), preselect);
    if (runner_(form) != QDialog::Accepted) return {};
    // The form is a local object that outlives the runner's call, so its fields can still be read.
    return form.ProgId();
}

void InstallAscomChooser()
{
    // Registers only a way to make the chooser; each call of the function gives a new object, so
    // no choice carries over from an earlier one.
    vcl::TFormFactory<IAscomChooser>::Install([] { return std::make_unique<TAscomChooserDialog>(); });
}

} // namespace ov
