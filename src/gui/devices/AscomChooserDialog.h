#pragma once

#include "devices/AlpacaDiscovery.h"
#include "devices/AscomChooser.h"
#include "vcl/QtUiServices.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

#include <functional>
#include <string>
#include <vector>

namespace ov {

// The chooser's window for one kind: the devices of that kind that answered
// the discovery, and the host, port and device number of the choice, which
// the user may also type. A preselected ProgID fills the fields and selects
// its device. OK is enabled only while the fields make a valid ProgID.
class TAscomChooserForm : public QDialog
{
public:
    TAscomChooserForm(const std::string& deviceType, std::vector<TAlpacaChoice> choices,
                      const std::string& preselect);

    QLabel DevicesLabel{this};
    QListWidget Devices{this};
    QLabel HostLabel{this};
    QLineEdit Host{this};
    QLabel PortLabel{this};
    QSpinBox Port{this};
    QLabel NumberLabel{this};
    QSpinBox Number{this};
    QDialogButtonBox Buttons{this};

    // The ProgID the fields make; empty when they make none.
    std::string ProgId() const;

private:
    void Fill(const std::string& progId);
    void Changed();

    std::string type_;
    std::vector<TAlpacaChoice> choices_;
};

// The chooser the program installs: discovers the devices, shows the form
// through the dialog runner and answers the ProgID of an accepted choice.
class TAscomChooserDialog : public IAscomChooser
{
public:
    using TDeviceLister = std::function<std::vector<TAlpacaChoice>(const std::string& deviceType)>;

    // Lister: the devices to offer (empty: the network's, by discovery).
    explicit TAscomChooserDialog(vcl::TDialogRunner runner = vcl::ExecDialog, TDeviceLister lister = {});

    std::string Choose(const std::string& preselect) override;

private:
    vcl::TDialogRunner runner_;
    TDeviceLister lister_;
};

// Makes the chooser reachable from the device drivers.
void InstallAscomChooser();

} // namespace ov
