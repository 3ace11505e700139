#pragma once

#include "app/plugins/IPluginDialogs.h"
#include "app/plugins/PluginDescription.h"
#include "app/plugins/PluginDialogEngine.h"
#include "ui/QKButton.h"
#include "ui/TBevel.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TTimer.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ov {

// The dialog an image plug-in describes in text (PluginDescription.h): one
// row per parameter (a number with spin buttons, a text, a check box or a
// list) over OK, Cancel, Help and, when it works on an image, Preview with
// its real-time toggle and Compare. There is one dialog per name, made at
// its first use and kept with its rows and values to the end: a name used
// again shows the rows as last left, whatever the new description says.
// The plug-in shows it from its pi_dialog (or from anywhere, as a plain
// parameter dialog), reads the values and enables rows through the host
// callback; the processing behind Preview, OK and Cancel is the engine's.
class TFormPlugin : public vcl::TForm, private IPluginDialogWindow
{
public:
    explicit TFormPlugin(QWidget* parent = nullptr);
    ~TFormPlugin() override;

    QWidget PanBot{this};
    TXMButton ButPreview{&PanBot};
    TXMButton ButRealtime{&PanBot};
    TXMButton ButCompare{&PanBot};
    TXMButton ButPlugHelp{&PanBot};
    TBevel Bevel1{&PanBot};
    TXMButton ButOK{&PanBot};
    TXMButton ButCa{&PanBot};
    vcl::TTimer Timer1{this};
    TQKLang QKLang1{this};

    // Builds (first use) and prepares the dialog for one modal run.
    void Setup(const std::string& name, const std::string& description, int32_t flags);
    // Rows from the description; nothing when the dialog has rows already.
    void ParseDescription(const std::string& description);
    // One row more, up to ten.
    void AddParamRow(const TPluginParam& param);
    // Row Number's (1-based) label and control in the enabled or disabled
    // look; other numbers do nothing.
    void EnableParam(int32_t number, bool enabled);
    // The address of row Number's value (see TPluginParamSlots); 0 for none.
    int64_t GetParam(int32_t number);
    std::string ValuesText() const;
    // The 1-based row of Control; 0 for a control of no row.
    int32_t RowOfControl(const QWidget* control) const;
    int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
    bool HelpEnabled() const { return ButPlugHelp.isEnabled(); }

    TPluginDialogEngine& Engine() { return engine_; }

    void ButOKClick();
    void ButCaClick() { Close(); }
    void ButPreviewClick() { engine_.Preview(); }
    void ButRealtimeClick();
    void ButCompareClick() { engine_.Compare(); }
    void ButPlugHelpClick();
    void Timer1Timer();
    // The shared change handler of the number, check box and list rows.
    void ParamChange(QWidget* control);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    // Shift and a click on the dialog: the values text in a box.
    void FormClick(bool shift);

    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TRow
    {
        TPluginParamKind Kind;
        QWidget* Control;
        vcl::TLabel* Label;
    };

    void ShowCompareButton(bool visible) override { ButCompare.SetVisible(visible); }
    void SetRealtimeDown(bool down);

    std::vector<TRow> rows_;
    std::string helpFile_;
    TPluginParamSlots slots_;
    TPluginDialogEngine engine_{*this};
};

// The dialogs of the program's plug-ins by name, compared without regard to
// case; it owns them. The main window makes one and installs it for the
// host callback.
class TPluginDialogs : public IPluginDialogs
{
public:
    TPluginDialogs();
    ~TPluginDialogs() override;
    TPluginDialogs(const TPluginDialogs&) = delete;
    TPluginDialogs& operator=(const TPluginDialogs&) = delete;

    // The dialog of Name; when there is none and Create is set, a new one.
    TFormPlugin* Find(const std::string& name, bool create);

    int64_t ShowDialog(const std::string& name, const std::string& description, int32_t flags) override;
    bool GetParam(const std::string& name, int32_t number, int64_t& address) override;
    void EnableParam(const std::string& name, int32_t number, bool enabled) override;

private:
    std::vector<std::pair<std::string, std::unique_ptr<TFormPlugin>>> dialogs_;
};

// The dialog of Name among the installed dialogs; null without them.
TFormPlugin* FindPluginDialog(const std::string& name, bool create);

} // namespace ov
