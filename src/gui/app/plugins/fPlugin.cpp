/*
 * Builds a parameter dialog from a plug-in's text description and hands the entered values back to
 * the plug-in. TPluginDialogs keeps one dialog for each name: ShowDialog finds or creates it, runs
 * Setup and shows it modally, while GetParam and EnableParam reach it by name. Setup makes the
 * parameter rows once and passes the flags to engine_, which decides on preview, realtime and
 * timer and receives the list events. The order of rows_ gives the parameter numbers, counted from
 * 1. Closing hides a dialog instead of destroying it, so its rows and values last until the next
 * showing.
 */
#include "app/plugins/fPlugin.h"

#include "base/FormPosition.h"
#include "base/options/TOVOptions.h"
#include "platform/FileServices.h"
#include "ui/Look.h"
#include "ui/ScreenScale.h"
#include "ui/TNumEdit.h"
#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <filesystem>

namespace ov {

namespace {

// Sizes at 100 % scaling; they go through ScaleByDpi before use.
constexpr int32_t kPluginClientWidth = 324;
constexpr int32_t kPluginClientHeight = 316;
constexpr int32_t kPanBotHeight = 79;

// The help files the dialog opens: those a reader is sure to exist for.
bool IsPluginHelpExtension(const std::string& name)
{
    // Lower case first, so that "README.TXT" passes as well.
    const std::string lower = LowerCaseAscii(name);
    for (const char* ext : {".txt", ".htm", ".html", ".pdf"})
        if (lower.ends_with(ext)) return true;
    return false;
}

// The name comes from the plug-in: a file of the program folder or of a
// folder inside it, never one that an absolute name, a ".." or a link leads
// out to.
bool IsInProgramFolder(const std::string& folder, const std::string& name)
{
    namespace fs = std::filesystem;
    if (name.empty() || fs::path(name).is_absolute()) return false;
    std::error_code error;
    // canonical() resolves links and ".." parts in both paths, so the comparison is between real
    // places. It fails for a path that does not exist, so a missing file counts as outside.
    const fs::path root = fs::canonical(folder, error);
    if (error) return false;
    const fs::path file = fs::canonical(fs::path(folder) / name, error);
    if (error) return false;
    // Compares whole path parts, not characters: for the folder /opt/ov, /opt/ov/help/a.txt is
    // inside, while /opt/ov2/a.txt already differs at its second part. The last test rejects the
    // folder itself.
    const auto [inRoot, inFile] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return inRoot == root.end() && inFile != file.end();
}

} // namespace

// Lays out the fixed controls. The parameter rows come later from ParseDescription, which also
// sets the final height and moves PanBot under the last row.
TFormPlugin::TFormPlugin(QWidget* parent) : TForm(parent)
{
    SetText("Plugin");
    resize(ScaleByDpi(kPluginClientWidth), ScaleByDpi(kPluginClientHeight));
    const int32_t w = ScaleByDpi(kPluginClientWidth);
    const int32_t s26 = ScaleByDpi(26);
    PanBot.setGeometry(0, height() - ScaleByDpi(kPanBotHeight), w, ScaleByDpi(kPanBotHeight));
    ButPreview.SetText("Preview");
    ButPreview.setGeometry(ScaleByDpi(8), ScaleByDpi(8), ScaleByDpi(90), s26);
    // Stays off until Setup knows from the engine whether the plug-in offers a preview.
    ButPreview.setEnabled(false);
    ButPreview.OnClick = [this](vcl::TComponent*) { ButPreviewClick(); };
    ButRealtime.SetIconName("02_Lock");
    ButRealtime.SetOffX(2);
    ButRealtime.SetHint("Realtime preview");
    ButRealtime.setGeometry(ScaleByDpi(98), ScaleByDpi(8), ScaleByDpi(30), s26);
    ButRealtime.SetVisible(false);
    ButRealtime.OnClick = [this](vcl::TComponent*) { ButRealtimeClick(); };
    ButCompare.SetText("Compare");
    ButCompare.SetIconName("03_Compare");
    ButCompare.setGeometry(ScaleByDpi(136), ScaleByDpi(8), ScaleByDpi(92), s26);
    ButCompare.SetVisible(false);
    ButCompare.OnClick = [this](vcl::TComponent*) { ButCompareClick(); };
    ButPlugHelp.SetText("Help");
    ButPlugHelp.SetBitmapKind(TBitmapKind::bkHelp);
    ButPlugHelp.setGeometry(w - ScaleByDpi(88), ScaleByDpi(8), ScaleByDpi(80), s26);
    ButPlugHelp.setEnabled(false);
    ButPlugHelp.OnClick = [this](vcl::TComponent*) { ButPlugHelpClick(); };
    Bevel1.SetShape(TBevelShape::bsTopLine);
    Bevel1.setGeometry(ScaleByDpi(8), ScaleByDpi(40), w - ScaleByDpi(16), ScaleByDpi(2));
    ButOK.SetText("OK");
    ButOK.SetBitmapKind(TBitmapKind::bkOk);
    ButOK.SetDefault(true);
    ButOK.setGeometry(w - ScaleByDpi(176), ScaleByDpi(46), ScaleByDpi(80), s26);
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    ButCa.SetText("Cancel");
    ButCa.SetBitmapKind(TBitmapKind::bkCancel);
    ButCa.Cancel = true;
    ButCa.setGeometry(w - ScaleByDpi(88), ScaleByDpi(46), ScaleByDpi(80), s26);
    ButCa.OnClick = [this](vcl::TComponent*) { ButCaClick(); };
    Timer1.SetInterval(100);
    // Setup starts the timer when the engine wants it.
    Timer1.SetEnabled(false);
    Timer1.OnTimer = [this](vcl::TComponent*) { Timer1Timer(); };
}

TFormPlugin::~TFormPlugin() = default;

void TFormPlugin::FormCreate()
{
    QKLang1.TranslateOwner();
    JoinButtons(ButPreview, ButRealtime);
    RestoreFormPos(GlobalOptions, *this);
    PrepareLook(true, true);
}

// The order matters: the rows must exist before they are searched for a list, and the engine must
// have taken over the flags before it is asked what to show.
void TFormPlugin::Setup(const std::string& name, const std::string& description, int32_t flags)
{
    SetText(QString::fromStdString(name));
    ParseDescription(description);
    slots_.Clear();
    const bool hasList = std::any_of(rows_.begin(), rows_.end(),
                                     [](const TRow& row) { return row.Kind == TPluginParamKind::List; });
    engine_.TakeOver(flags, hasList);
    ButPreview.setEnabled(engine_.PreviewEnabled());
    ButRealtime.SetVisible(engine_.RealtimeShown());
    Timer1.SetEnabled(engine_.TimerWanted());
}

void TFormPlugin::ParseDescription(const std::string& description)
{
    // The rows are built once for each dialog. At a later showing the description is ignored, and
    // the user finds the earlier values again.
    if (!rows_.empty()) return;
    ButPlugHelp.setEnabled(false);
    const TPluginDescription parsed = ParsePluginDescription(description);
    for (const TPluginParam& param : parsed.Params)
        AddParamRow(param);
    if (parsed.HasHelp) {
        helpFile_ = parsed.HelpFile;
        ButPlugHelp.setEnabled(true);
    }
    const int32_t rows = static_cast<int32_t>(rows_.size());
    // Each row takes 29 units, with 11 more for the margins: at 100 %, 5 rows need 156, and the
    // bottom panel's 79 make it 235.
    const int32_t clientHeight = ScaleByDpi(29 * rows + 11) + PanBot.height();
    setFixedSize(width(), clientHeight);
    PanBot.move(0, clientHeight - PanBot.height());
}

void TFormPlugin::AddParamRow(const TPluginParam& param)
{
    // Parameters beyond the limit are dropped without a message.
    if (rows_.size() >= static_cast<size_t>(kMaxPluginParams)) return;
    const auto i = static_cast<int32_t>(rows_.size());
    const int32_t w = width();
    // The dialog is the Qt parent of the label and the control and deletes them; rows_ just points
    // to them.
    auto* label = new vcl::TLabel(this);
    label->SetText(QString::fromStdString(param.Label));
    label->move(ScaleByDpi(7), ScaleByDpi(29 * i + 9));
    label->adjustSize();
    // At a width of 324 the control starts at 146 and is 168 wide, which leaves 10 pixels at the
    // right edge.
    const int32_t left = RoundClamped(0.45 * w);
    const int32_t top = ScaleByDpi(29 * i + 6);
    const int32_t wide = RoundClamped(0.52 * w);
    QWidget* control = nullptr;
    switch (param.Kind) {
    case TPluginParamKind::Number: {
        auto* edit = new TNumEdit(this);
        edit->MinValue = param.Minimum;
        edit->MaxValue = param.Maximum;
        edit->Increment = param.Increment;
        edit->ErrValue = param.Value;
        edit->SetValue(param.Value);
        edit->setGeometry(left, top, wide, edit->MinimumHeight());
        // Attached after SetValue, so that filling in the start value is not taken for a change.
        // The check box and the list below keep the same order.
        edit->OnChange = [this, edit](vcl::TComponent*) { ParamChange(edit); };
        control = edit;
        break;
    }
    case TPluginParamKind::Text: {
        // Text fields get no change handler: typing sends no event and starts no realtime preview,
        // and the text is read when the values are asked for.
        auto* edit = new vcl::TEdit(this);
        edit->SetText(QString::fromStdString(param.Text));
        edit->setGeometry(left, top, wide, edit->sizeHint().height());
        control = edit;
        break;
    }
    case TPluginParamKind::Check: {
        auto* box = new vcl::TCheckBox(this);
        box->SetChecked(param.Value != 0.0);
        box->setGeometry(left, top, RoundClamped(0.1 * w), ScaleByDpi(21));
        box->OnClick = [this, box](vcl::TComponent*) { ParamChange(box); };
        // A click on the label is one on the box.
        label->installEventFilter(this);
        control = box;
        break;
    }
    case TPluginParamKind::List: {
        auto* list = new vcl::TComboBox(this, vcl::csDropDownList);
        for (const std::string& item : param.Items)
            list->AddItem(QString::fromStdString(item));
        list->SetItemIndex(std::clamp(param.Selected, 0, list->ItemCount() - 1));
        list->setGeometry(left, top, wide, list->sizeHint().height());
        list->OnChange = [this, list](vcl::TComponent*) { ParamChange(list); };
        control = list;
        break;
    }
    }
    label->show();
    control->show();
    // The place in rows_ is the parameter's number less one, so rows may be added at the end but
    // not reordered.
    rows_.push_back({param.Kind, control, label});
}

void TFormPlugin::EnableParam(int32_t number, bool enabled)
{
    // Numbers count from 1, so 3 means rows_[2]. A number outside the rows is ignored.
    if (number < 1 || number > RowCount()) return;
    const TRow& row = rows_[static_cast<size_t>(number - 1)];
    vcl::SetControlsEnabledLook({row.Label, row.Control}, enabled);
}

// Reads the controls back into parameters and lets PluginValuesText format them. The casts rely on
// Kind, which AddParamRow stores together with a control of the matching class.
std::string TFormPlugin::ValuesText() const
{
    std::vector<TPluginParam> params;
    for (const TRow& row : rows_) {
        TPluginParam param;
        param.Kind = row.Kind;
        switch (row.Kind) {
        case TPluginParamKind::Number: {
            auto* edit = static_cast<TNumEdit*>(row.Control);
            param.Value = edit->GetValue();
            param.Minimum = edit->MinValue;
            param.Maximum = edit->MaxValue;
            break;
        }
        case TPluginParamKind::Text:
            param.Text = static_cast<vcl::TEdit*>(row.Control)->Text().toStdString();
            break;
        case TPluginParamKind::Check:
            param.Value = static_cast<vcl::TCheckBox*>(row.Control)->Checked() ? 1.0 : 0.0;
            break;
        case TPluginParamKind::List:
            param.Selected = static_cast<vcl::TComboBox*>(row.Control)->ItemIndex();
            break;
        }
        params.push_back(std::move(param));
    }
    return PluginValuesText(params);
}

int64_t TFormPlugin::GetParam(int32_t number)
{
    // The text is built anew at each call, so the result reflects what the controls hold at that
    // moment.
    return slots_.Get(ValuesText(), number);
}

// Gives the parameter number counted from 1, or 0 when the control belongs to none of the rows.
int32_t TFormPlugin::RowOfControl(const QWidget* control) const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Control == control) return static_cast<int32_t>(i) + 1;
    return 0;
}

// Focus tells a change by the user from one made by the program; without it neither the list event
// nor the realtime preview is started.
void TFormPlugin::ParamChange(QWidget* control)
{
    if (!isVisible()) return;
    const int32_t row = RowOfControl(control);
    const bool focused = control->hasFocus();
    // The list event goes out before the preview, so the plug-in hears of the new selection first.
    if (focused && row > 0 && rows_[static_cast<size_t>(row - 1)].Kind == TPluginParamKind::List)
        engine_.SendEvent(row);
    if (ButRealtime.isVisible() && ButRealtime.Down() && focused) ButPreviewClick();
}

void TFormPlugin::Timer1Timer()
{
    // While the dialog is not yet visible the timer keeps running and tries again at the next
    // tick.
    if (!isVisible()) return;
    // Switched off before the events are sent, so this happens once for each Setup and a tick
    // during an event cannot start it again.
    Timer1.SetEnabled(false);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Kind == TPluginParamKind::List) engine_.SendEvent(static_cast<int32_t>(i) + 1);
}

// The two buttons are joined and show the same pressed state, so they are set together.
void TFormPlugin::SetRealtimeDown(bool down)
{
    ButRealtime.SetDown(down);
    ButPreview.SetDown(down);
}

void TFormPlugin::ButRealtimeClick()
{
    SetRealtimeDown(!ButRealtime.Down());
    // Switching realtime off hands the focus to the preview button. Switching it on runs a preview
    // at once if one is still pending.
    if (!ButRealtime.Down())
        ButPreview.setFocus();
    else if (engine_.PreviewPending)
        ButPreviewClick();
}

void TFormPlugin::ButOKClick()
{
    // The engine decides whether OK ends the dialog with mrOk, the one result for which ShowDialog
    // returns 1.
    if (engine_.Ok(Text().toStdString()))
        SetModalResult(vcl::mrOk);
    else
        Close();
}

void TFormPlugin::ButPlugHelpClick()
{
    // The parts are joined without a separator, so ProgramFolder has to end with one.
    const std::string path = GlobalOptions.ProgramFolder + helpFile_;
    // The file must lie in the program folder, have one of the known endings and exist. Failing
    // any of these gives the same "not found" message.
    if (IsInProgramFolder(GlobalOptions.ProgramFolder, helpFile_) && IsPluginHelpExtension(helpFile_) &&
        platform::FileExists(path)) {
        vcl::UiServices().OpenUrl(path);
        return;
    }
    vcl::ShowErrorBox(Translate("Plugin"), Translate("File: ") + helpFile_ + Translate(" not found."));
}

void TFormPlugin::FormShow()
{
    ButCompare.SetVisible(false);
}

void TFormPlugin::FormClose(vcl::TCloseAction& action)
{
    engine_.Close();
    SetRealtimeDown(false);
    SaveFormPos(GlobalOptions, *this);
    // Hiding keeps the form alive for TPluginDialogs, which shows the same one again for this
    // name.
    action = vcl::caHide;
}

// A click on the form with Shift held shows the values text as the plug-in would get it.
void TFormPlugin::FormClick(bool shift)
{
    if (shift) vcl::ShowInfoBox(Translate("Plugin"), ValuesText());
}

void TFormPlugin::mousePressEvent(QMouseEvent* event)
{
    FormClick(event->modifiers().testFlag(Qt::ShiftModifier));
    TForm::mousePressEvent(event);
}

bool TFormPlugin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        for (const TRow& row : rows_)
            if (row.Label == watched && row.Kind == TPluginParamKind::Check) {
                auto* box = static_cast<vcl::TCheckBox*>(row.Control);
                // The box gets the focus before it changes, because ParamChange starts a preview
                // just for a focused control.
                box->setFocus();
                box->SetChecked(!box->Checked());
                return true;
            }
    return TForm::eventFilter(watched, event);
}

// --- The dialogs by name ---

TPluginDialogs::TPluginDialogs()
{
    // Registers this object as the one that PluginDialogs() returns, which is how FindPluginDialog
    // reaches it.
    SetPluginDialogs(this);
}

TPluginDialogs::~TPluginDialogs()
{
    // Another object may have been registered since; its registration is left in place.
    if (PluginDialogs() == this) SetPluginDialogs(nullptr);
}

// Names match without regard to ASCII case, and the spelling of the first call is kept. The
// returned pointer stays owned by dialogs_, and it remains good when the list grows, since the
// forms do not move.
TFormPlugin* TPluginDialogs::Find(const std::string& name, bool create)
{
    const std::string key = LowerCaseAscii(name);
    for (auto& [dialogName, dialog] : dialogs_)
        if (LowerCaseAscii(dialogName) == key) return dialog.get();
    if (!create) return nullptr;
    dialogs_.emplace_back(name, std::unique_ptr<TFormPlugin>(vcl::CreateForm<TFormPlugin>(nullptr)));
    return dialogs_.back().second.get();
}

// Blocks until the dialog is closed. Returns 1 for OK and 0 for any other ending.
int64_t TPluginDialogs::ShowDialog(const std::string& name, const std::string& description, int32_t flags)
{
    TFormPlugin* dialog = Find(name, true);
    dialog->Setup(name, description, flags);
    return dialog->ShowModal() == vcl::mrOk ? 1 : 0;
}

bool TPluginDialogs::GetParam(const std::string& name, int32_t number, int64_t& address)
{
    TFormPlugin* dialog = Find(name, false);
    // False means that no dialog of this name has been made yet; address is then left unchanged.
    if (dialog == nullptr) return false;
    address = dialog->GetParam(number);
    return true;
}

void TPluginDialogs::EnableParam(const std::string& name, int32_t number, bool enabled)
{
    if (TFormPlugin* dialog = Find(name, false)) dialog->EnableParam(number, enabled);
}

TFormPlugin* FindPluginDialog(const std::string& name, bool create)
{
    // The cast gives null when nothing is registered or when the registered object is of another
    // class. The result is then null even if create is set.
    auto* dialogs = dynamic_cast<TPluginDialogs*>(PluginDialogs());
    return dialogs != nullptr ? dialogs->Find(name, create) : nullptr;
}

} // namespace ov
