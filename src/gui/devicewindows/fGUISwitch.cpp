/*
 * Drives the two switch windows, one per box number, that show a switch device's rows and set
 * them. A connect leads through UpdateControls to SetUpRows, which learns what the rows can do,
 * and then to ReadAll, which paints their states; the poll timer repeats the reading. Where
 * AscomReaderOf yields a reader, set-up, polling, commands and questions mostly run on workers;
 * other drivers are called directly. The finishing steps of those workers first check that the
 * driver is still the one they started with, and drop the answer otherwise. Rows holds the range,
 * kind and threshold that painting and commands rely on, so set-up has to come before them.
 */
#include "devicewindows/fGUISwitch.h"

#include "app/HelpTopics.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalSwitch.h"
#include "devicewindows/TAskStr.h"
#include "tools/TAsk1f.h"
#include "vcl/ControlColors.h"
#include "vcl/EOrvetica.h"
#include "vcl/MessageBoxes.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kSwitchWidth = 500;
constexpr int32_t kSwitchHeight = 190;
// The row controls are 22 pixels high, so a pitch of 26 leaves 4 between lines. A row ends 230
// pixels from its left edge (192 + 38 for the Off button), so the column step of 240 leaves 10
// between columns.
constexpr int32_t kSwitchPitch = 26;
constexpr int32_t kSwitchColumn = 240;
constexpr int32_t kSwitchHelpContext = 1304;

// Set by the constructors and cleared by the destructors below; not owning, and null while the
// window does not exist.
TFormGUISwitch1* switchWindow1 = nullptr;
TFormGUISwitch2* switchWindow2 = nullptr;

// Rows 0 to 3 down the left column, 4 to 7 down the right one, then the
// pairs 8/9 … 14/15 one line each.
QPoint RowPlace(int32_t row)
{
    if (row < 8) return {8 + (row / 4) * kSwitchColumn, 8 + (row % 4) * kSwitchPitch};
    return {8 + (row % 2) * kSwitchColumn, 8 + (4 + (row - 8) / 2) * kSwitchPitch};
}

} // namespace

TFormGUISwitch1* FormGUISwitch1()
{
    return switchWindow1;
}

TFormGUISwitch2* FormGUISwitch2()
{
    return switchWindow2;
}

TFormGUISwitch1::TFormGUISwitch1(QWidget* parent) : TFormGUISwitch(1, parent)
{
    switchWindow1 = this;
}

TFormGUISwitch1::~TFormGUISwitch1()
{
    // The test keeps a newer window registered if it took the pointer over before this one was
    // destroyed.
    if (switchWindow1 == this) switchWindow1 = nullptr;
}

TFormGUISwitch2::TFormGUISwitch2(QWidget* parent) : TFormGUISwitch(2, parent)
{
    switchWindow2 = this;
}

TFormGUISwitch2::~TFormGUISwitch2()
{
    if (switchWindow2 == this) switchWindow2 = nullptr;
}

// The row controls are created here and placed later by BuildLayout, so they exist before
// FormCreate wires them. A value label is a child of its coloured shape, which makes its position
// relative to that shape.
TFormGUISwitch::TFormGUISwitch(int32_t box, QWidget* parent) : TFormGUIDevice(parent), box_(box)
{
    vcl::TForm::SetCaption(box == 2 ? "Switches (2)" : "Switches");
    for (int32_t i = 0; i < kSwitchRows; ++i) {
        const size_t k = static_cast<size_t>(i);
        Labs[k] = std::make_unique<vcl::TLabel>(&TSDevice);
        Shapes[k] = std::make_unique<QWidget>(&TSDevice);
        LabVs[k] = std::make_unique<vcl::TLabel>(Shapes[k].get());
        ButOns[k] = std::make_unique<vcl::TButton>(&TSDevice);
        ButOffs[k] = std::make_unique<vcl::TButton>(&TSDevice);
    }
}

TFormGUISwitch::~TFormGUISwitch() = default;

TGlobalSwitch* TFormGUISwitch::Switch() const
{
    return GlobalSwitch(box_);
}

TSwitchOptions& TFormGUISwitch::Options() const
{
    // A reference to the global options, so what the handlers write through it is in effect at
    // once. A box number other than 2 gets the first set.
    return box_ == 2 ? GlobalOptions.Switch2 : GlobalOptions.Switch;
}

void TFormGUISwitch::BuildLayout()
{
    BuildSetupPage("Control", {"SIMULATOR", "ASCOM"}, kSwitchWidth, kSwitchHeight + 90);
    if (box_ == 2) LabModel.SetText(LabModel.Text() + " (2)");
    GBHardware.SetText("Active switches");
    EdCount.setGeometry(8, 46, 50, 22);
    EdCount.MinValue = 1;
    // This is the widest limit; SetCountLimit narrows it once a connected device has told how many
    // switches it has.
    EdCount.MaxValue = kSwitchRows;
    EdCount.Increment = 1;
    EdCount.AlwaysInteger = true;
    EdCount.SetDecimals(0);
    EdCount.SetValue(8);
    CBPoll.SetText("Read every");
    CBPoll.setGeometry(70, 46, 90, 22);
    EdPoll.setGeometry(164, 46, 50, 22);
    // Seconds. CBPollClick clamps to the same 0.5 to 5.0 before it sets the timer, so a change of
    // range has to be made in both places.
    EdPoll.MinValue = 0.5;
    EdPoll.MaxValue = 5.0;
    EdPoll.Increment = 0.5;
    EdPoll.SetDecimals(1);
    EdPoll.SetValue(2.0);
    CBMultiState.SetText("Multi-state");
    CBMultiState.setGeometry(230, 46, 110, 22);
    TimerSwitch.SetEnabled(false);

    for (int32_t i = 0; i < kSwitchRows; ++i) {
        const size_t k = static_cast<size_t>(i);
        const QPoint at = RowPlace(i);
        Labs[k]->setGeometry(at.x(), at.y() + 3, 90, 18);
        Shapes[k]->setGeometry(at.x() + 94, at.y(), 54, 22);
        Shapes[k]->setAutoFillBackground(true);
        // Rows look unknown, with a "?" as text, until a first reading or command paints them.
        vcl::SetControlColor(*Shapes[k], kSwitchUnknownColor);
        // The label fills the whole shape, so clicks on the coloured box arrive at the label,
        // where the event filter picks them up.
        LabVs[k]->setGeometry(0, 0, 54, 22);
        LabVs[k]->setAlignment(Qt::AlignCenter);
        LabVs[k]->SetText("?");
        ButOns[k]->setGeometry(at.x() + 152, at.y(), 38, 22);
        ButOffs[k]->setGeometry(at.x() + 192, at.y(), 38, 22);
        ButOns[k]->SetText("On");
        ButOffs[k]->SetText("Off");
        SetFontSize(*Labs[k], 8);
        SetFontSize(*LabVs[k], 8);
    }
    // Taken from RowPlace (34 - 8 = 26) so that the window grows by the same step the rows are
    // laid out with.
    rowPitch_ = RowPlace(1).y() - RowPlace(0).y();
    if (box_ == 2) SetFontSize(ButClose, 9);
}

void TFormGUISwitch::FormCreate()
{
    BuildLayout();
    // Must be taken before ShowRows first resizes the window. ShowRows adds to this fixed height
    // on each call, so repeated calls do not pile up.
    baseHeight_ = height();
    WirePatternControls();
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kSwitchHelpContext); };
    CBMultiState.OnClick = [this](vcl::TComponent*) { CBMultiStateClick(); };
    CBPoll.OnClick = [this](vcl::TComponent*) { CBPollClick(); };
    EdPoll.OnChange = [this](vcl::TComponent*) { CBPollClick(); };
    EdCount.OnChange = [this](vcl::TComponent*) { EdCountChange(); };
    TimerSwitch.OnTimer = [this](vcl::TComponent*) { TimerSwitchTimer(); };
    for (int32_t i = 0; i < kSwitchRows; ++i) {
        const size_t k = static_cast<size_t>(i);
        ButOns[k]->OnClick = [this, i](vcl::TComponent*) { ButOnClick(i, true); };
        ButOffs[k]->OnClick = [this, i](vcl::TComponent*) { ButOnClick(i, false); };
        // Clicks on the names and values are handled in eventFilter, which tells the rows apart by
        // the label's address.
        Labs[k]->installEventFilter(this);
        LabVs[k]->installEventFilter(this);
    }
    // Has to come before LoadOptions, which writes the stored thresholds into these rows;
    // resetting later would lose them.
    Rows.fill(TSwitchRow{});

    LoadOptions();
    CBModelChange();
    ShowRows();
    PCDevice.SetActivePageIndex(1);
    if (GlobalOptions.Camera.RememberWindowsDevices) PlaceAt(Options().WindowX, Options().WindowY);
    PrepareLook();
}

void TFormGUISwitch::FormShow()
{
    UpdateControls();
}

void TFormGUISwitch::LoadOptions()
{
    const TSwitchOptions& options = Options();
    // A stored count outside the range is pulled in, so a stored 0 shows one row.
    EdCount.SetValue(std::clamp(options.ActiveCount, 1, kSwitchRows));
    CBPoll.SetChecked(options.ReadActive);
    EdPoll.SetValue(options.ReadEvery);
    CBMultiState.SetChecked(options.MultiState);
    std::array<double, kSwitchRows> thresholds{};
    options.GetThresholds(thresholds);
    for (int32_t i = 0; i < kSwitchRows; ++i) {
        Labs[static_cast<size_t>(i)]->SetText(QString::fromStdString(options.GetName(i)));
        Rows[static_cast<size_t>(i)].Threshold = thresholds[static_cast<size_t>(i)];
    }
    LoadModel(true);
}

// Names and thresholds are not written here: LabClick and LabVRightClick store them as soon as
// they are changed.
void TFormGUISwitch::SaveOptions()
{
    TSwitchOptions& options = Options();
    options.ActiveCount = ActiveCount();
    options.ReadActive = CBPoll.Checked();
    options.ReadEvery = EdPoll.Value();
    options.MultiState = CBMultiState.Checked();
}

TFormGUISwitch::TModelOptions TFormGUISwitch::ModelOptions() const
{
    TSwitchOptions& options = Options();
    return {options.AscomName, options.Protocol, options.AscomChooser};
}

TGlobalDevice* TFormGUISwitch::Device()
{
    return Switch();
}

bool TFormGUISwitch::ConnectDevice(int32_t model, bool direct)
{
    TGlobalSwitch* device = Switch();
    return device != nullptr && device->Connect(model, direct, false);
}

void TFormGUISwitch::DeviceSetupDialog()
{
    if (TGlobalSwitch* device = Switch()) device->SetupDialog();
}

// Both buttons of every row, including rows that are hidden by the present count.
std::vector<QWidget*> TFormGUISwitch::DeviceControls()
{
    std::vector<QWidget*> controls;
    for (int32_t i = 0; i < kSwitchRows; ++i) {
        controls.push_back(ButOns[static_cast<size_t>(i)].get());
        controls.push_back(ButOffs[static_cast<size_t>(i)].get());
    }
    return controls;
}

// Clamped to 1..kSwitchRows, so a loop up to this count can index the row arrays without a further
// check.
int32_t TFormGUISwitch::ActiveCount()
{
    return std::clamp(EdCount.GetIntValue(), 1, kSwitchRows);
}

// The maximum is set first, then the shown count is pulled under it: with 8 rows shown and a limit
// of 4, the count becomes 4. Raising the limit again leaves the count at 4, because only the upper
// bound moves.
void TFormGUISwitch::SetCountLimit(int32_t limit)
{
    countLimit_ = SwitchCountLimit(limit);
    EdCount.MaxValue = countLimit_;
    EdCount.SetValue(std::clamp(EdCount.GetIntValue(), 1, countLimit_));
}

void TFormGUISwitch::ButConnectClick()
{
    // A ticked chooser box means a connect that is not direct. Model and options are stored only
    // when the connect succeeded, so a failed attempt leaves the stored choice alone.
    if (ConnectDevice(CBModel.ItemIndex(), !CBAscomChooser.Checked())) {
        SaveModel();
        SaveOptions();
    }
    TGlobalSwitch* device = Switch();
    const bool connected = device != nullptr && DeviceConnected();
    if (connected && AscomReaderOf<TAscomSwitch>(device->Switch())) {
        // The count, the rows' setup and their reading come from the box in
        // that order, off the GUI thread.
        connecting_ = true;
        // connecting_ is read during this call only, to ask for the count and a reading as well.
        // SetUpRows copies both wishes into its worker's steps, so the flag can be cleared right
        // after, while the worker may still be busy.
        UpdateControls();
        connecting_ = false;
        return;
    }
    // The limit must stand before UpdateControls, whose set-up loop runs up to the active count.
    // Without a connection the full number of rows is offered and ReadAll returns at once.
    SetCountLimit(connected ? device->SwitchCount() : kSwitchRows);
    UpdateControls();
    ReadAll();
}

void TFormGUISwitch::ButDisconnectClick()
{
    if (DeviceConnected()) {
        Switch()->Disconnect();
        SaveOptions();
        // Lifts the device's limit, so that the count, which UpdateControls makes editable again,
        // can go up to kSwitchRows.
        SetCountLimit(kSwitchRows);
    }
    UpdateControls();
}

void TFormGUISwitch::ButAscomPropsClick()
{
    DeviceSetupDialog();
    // The set-up dialog can change ranges and write access, so the rows are set up anew; the count
    // is not asked again and no reading follows.
    SetUpRows(false, false);
}

void TFormGUISwitch::UpdateControls()
{
    TFormGUIDevice::UpdateControls();
    const bool connected = DeviceConnected();
    // The count can be changed only while disconnected.
    EdCount.setEnabled(!connected);
    if (connected) {
        // Outside a connect both flags are false: the rows are set up, but neither the count nor
        // the states are asked for.
        SetUpRows(connecting_, connecting_);
        CBPollClick();
    } else {
        TimerSwitch.SetEnabled(false);
    }
}

void TFormGUISwitch::CBMultiStateClick()
{
    // Without the focus the change is not taken as the user's click, so setting the box from the
    // options does not start a set-up. When disconnected, the next connect sets the rows up with
    // the new mode anyway.
    if (!CBMultiState.hasFocus() || !DeviceConnected()) return;
    SetUpRows(false, true);
}

// Serves the tick box, the interval field and UpdateControls alike, so the timer's state follows
// from one place.
void TFormGUISwitch::CBPollClick()
{
    vcl::SetControlColor(EdPoll, CBPoll.Checked() ? vcl::clWindow : vcl::clBtnFace);
    // Seconds become whole milliseconds: 2.0 gives 2000, and the clamp keeps the result between
    // 500 and 5000 whatever the field holds.
    TimerSwitch.SetInterval(
        static_cast<uint32_t>(std::lround(std::clamp(EdPoll.Value(), 0.5, 5.0) * 1000.0)));
    TimerSwitch.SetEnabled(CBPoll.Checked() && DeviceConnected());
}

void TFormGUISwitch::TimerSwitchTimer()
{
    // A hidden window skips the reading but keeps its timer, so polling resumes by itself when the
    // window is shown again.
    if (isVisible()) ReadAll();
}

void TFormGUISwitch::EdCountChange()
{
    ShowRows();
}

void TFormGUISwitch::ShowRows()
{
    const int32_t count = ActiveCount();
    for (int32_t i = 0; i < kSwitchRows; ++i) {
        const size_t k = static_cast<size_t>(i);
        const bool shown = i == 0 || i < count;
        for (QWidget* control :
             {static_cast<QWidget*>(Labs[k].get()), Shapes[k].get(), static_cast<QWidget*>(ButOns[k].get()),
              static_cast<QWidget*>(ButOffs[k].get())})
            control->setVisible(shown);
    }
    // Counted from the height before any growth: two extra lines make the window 2 * 26 = 52
    // pixels taller, and a smaller count shrinks it back.
    const int32_t grown = baseHeight_ + SwitchExtraLines(count) * rowPitch_;
    setFixedSize(width(), grown);
    PCDevice.resize(PCDevice.width(), grown - 8);
}

void TFormGUISwitch::PaintSwitch(int32_t row, bool on, bool ok)
{
    if (row < 0 || row >= kSwitchRows) return;
    const TSwitchLook look = SwitchLook(on, ok);
    vcl::SetControlColor(*Shapes[static_cast<size_t>(row)], look.Shape);
    LabVs[static_cast<size_t>(row)]->SetText(QString::fromStdString(look.Text));
}

void TFormGUISwitch::PaintValue(int32_t row, double value, bool ok)
{
    if (row < 0 || row >= kSwitchRows) return;
    // The look depends on the row's stored data as well as on the value, so the row should have
    // been set up before it is painted.
    const TSwitchLook look = SwitchValueLook(Rows[static_cast<size_t>(row)], value, ok);
    vcl::SetControlColor(*Shapes[static_cast<size_t>(row)], look.Shape);
    LabVs[static_cast<size_t>(row)]->SetText(QString::fromStdString(look.Text));
}

void TFormGUISwitch::ConfigureRows()
{
    SetUpRows(false, false);
}

// Asks the device for each active row's write access and range and applies them through SetUpRow.
// countToo first asks how many switches there are; readAfter reads the states once the rows are
// set up. Does nothing while disconnected.
void TFormGUISwitch::SetUpRows(bool countToo, bool readAfter)
{
    TGlobalSwitch* device = Switch();
    if (device == nullptr || !DeviceConnected()) return;
    TSwitch* driver = device->Switch();
    // Null for a driver without such a reader, which is then called directly. The shared pointer
    // is copied into the worker, so the reader lives as long as the worker uses it.
    std::shared_ptr<TAscomSwitch> box = AscomReaderOf<TAscomSwitch>(driver);
    if (!box) {
        // Comes before the loop because it can lower ActiveCount, the loop's bound.
        if (countToo) SetCountLimit(device->SwitchCount());
        for (int32_t i = 0; i < ActiveCount(); ++i) {
            double minimum = 0;
            double maximum = 0;
            const bool writable = device->CanWrite(i);
            const bool minimumOk = device->GetMinValue(i, minimum);
            const bool maximumOk = device->GetMaxValue(i, maximum);
            SetUpRow(i, writable, minimumOk, minimum, maximumOk, maximum);
        }
        if (readAfter) ReadAll();
        return;
    }
    // A box that does not answer would hold the window for a time-out per
    // read, three a row: the rows are asked on a worker.
    struct TRowSetup
    {
        bool Writable = true;
        bool MinimumOk = false;
        double Minimum = 0.0;
        bool MaximumOk = false;
        double Maximum = 0.0;
    };
    struct TSetup
    {
        int32_t Count = 0;
        // Why the count could not be read.
        std::string Failure;
        std::vector<TRowSetup> Rows;
    };
    // Filled by the worker and read by the finishing step; both hold the shared pointer, so it
    // outlives this call.
    auto setup = std::make_shared<TSetup>();
    // Read from the control here, so that the worker does not touch the window.
    const int32_t asked = ActiveCount();
    setup_.Start(
        [box, setup, countToo, asked](const std::atomic<bool>& stop) {
            const TAscomStopScope stopScope(*box, stop);
            int32_t rows = asked;
            if (countToo) {
                try {
                    setup->Count = box->MaxSwitch();
                    // No more rows are asked than are both shown and present: with 8 shown and a
                    // limit of 5, five are asked.
                    rows = std::min(rows, SwitchCountLimit(setup->Count));
                } catch (const EOrvetica& e) {
                    setup->Failure = e.what();
                    // After a failed count no row is asked, which spares the waits for a box that
                    // has just failed to answer.
                    rows = 0;
                }
            }
            setup->Rows.resize(static_cast<size_t>(rows));
            for (int32_t i = 0; i < rows; ++i) {
                TRowSetup& row = setup->Rows[static_cast<size_t>(i)];
                row.Writable = box->CanWrite(i);
                row.MinimumOk = box->MinSwitchValue(i, row.Minimum);
                row.MaximumOk = box->MaxSwitchValue(i, row.Maximum);
            }
        },
        [this, setup, driver, countToo, readAfter] {
            TGlobalSwitch* now = Switch();
            // The device may have been disconnected or changed meanwhile; the answer then belongs
            // to another driver and is dropped.
            if (now == nullptr || now->Switch() != driver) return;
            if (!setup->Failure.empty()) {
                vcl::ShowErrorBox("ERROR", setup->Failure);
                // Leaves the limit and the rows as they were, and no reading follows.
                return;
            }
            if (countToo) SetCountLimit(setup->Count);
            // The limit just set, or a change during the wait, may make the active count differ
            // from the number of answers; the smaller one keeps both indexes in range.
            const size_t rows = std::min(setup->Rows.size(), static_cast<size_t>(ActiveCount()));
            for (size_t i = 0; i < rows; ++i) {
                const TRowSetup& row = setup->Rows[i];
                SetUpRow(static_cast<int32_t>(i), row.Writable, row.MinimumOk, row.Minimum, row.MaximumOk,
                         row.Maximum);
            }
            // Reading waits until here because PaintValue uses the ranges set in the loop above.
            if (readAfter) ReadAll();
        });
}

void TFormGUISwitch::SetUpRow(int32_t row, bool writable, bool minimumOk, double minimum, bool maximumOk,
                              double maximum)
{
    const size_t k = static_cast<size_t>(row);
    ButOns[k]->setEnabled(writable);
    ButOffs[k]->setEnabled(writable);
    // Besides returning the captions, this updates the row itself, whose Boolean is read for the
    // cursor below and later decides how SetRow sends a command.
    const TSwitchButtons captions =
        ConfigureSwitchRow(Rows[k], CBMultiState.Checked(), minimumOk, minimum, maximumOk, maximum);
    ButOns[k]->SetText(QString::fromStdString(captions.On));
    ButOffs[k]->SetText(QString::fromStdString(captions.Off));
    // The hand marks the values a click can change: writable rows that are more than on and off.
    LabVs[k]->setCursor(!Rows[k].Boolean && writable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFormGUISwitch::ReadAll()
{
    TGlobalSwitch* device = Switch();
    if (device == nullptr || !DeviceConnected()) return;
    TSwitch* driver = device->Switch();
    // The reader is looked up once per driver and kept. With a new driver the poll in progress is
    // dropped before the reader is replaced.
    if (driver != readerOf_) {
        poll_.Drop();
        readerOf_ = driver;
        reader_ = AscomReaderOf<TAscomSwitch>(driver);
    }
    if (reader_) {
        ReadOffThread(driver);
        return;
    }
    for (int32_t i = 0; i < ActiveCount(); ++i) {
        if (CBMultiState.Checked()) {
            double value = 0;
            const bool ok = device->GetSwitchValue(i, value);
            PaintValue(i, value, ok);
        } else {
            int32_t state = 0;
            const bool ok = device->GetSwitch(i, state);
            PaintSwitch(i, state != 0, ok);
        }
    }
}

void TFormGUISwitch::ReadOffThread(TSwitch* driver)
{
    // A box that does not answer would hold the window for a time-out per
    // row: the rows are asked on a worker and shown when it answers.
    struct TReading
    {
        bool Ok = false;
        double Value = 0.0;
    };
    auto readings = std::make_shared<std::vector<TReading>>(static_cast<size_t>(ActiveCount()));
    // The mode is fixed for the whole reading. If the box is ticked or cleared meanwhile, the
    // finishing step discards the answers, since a state of 0 or 1 must not be shown as a value,
    // nor a value as a state.
    const bool values = CBMultiState.Checked();
    poll_.Start(
        [reader = reader_, readings, values](const std::atomic<bool>& stop) {
            const TAscomStopScope stopScope(*reader, stop);
            for (size_t i = 0; i < readings->size(); ++i) {
                TReading& reading = (*readings)[i];
                const auto id = static_cast<int32_t>(i);
                int32_t state = 0;
                reading.Ok =
                    values ? reader->GetSwitchValue(id, reading.Value) : reader->GetSwitch(id, state);
                // A plain state is kept in the same field as a value; the finishing step turns it
                // back with a test against 0.
                if (!values) reading.Value = state;
            }
        },
        [this, readings, values, driver] {
            TGlobalSwitch* now = Switch();
            if (now == nullptr || now->Switch() != driver || values != CBMultiState.Checked()) return;
            const size_t shown = std::min(readings->size(), static_cast<size_t>(ActiveCount()));
            for (size_t i = 0; i < shown; ++i) {
                const TReading& reading = (*readings)[i];
                const auto row = static_cast<int32_t>(i);
                if (values)
                    PaintValue(row, reading.Value, reading.Ok);
                else
                    PaintSwitch(row, reading.Value != 0, reading.Ok);
            }
        });
}

void TFormGUISwitch::ButOnClick(int32_t row, bool on)
{
    if (Switch() == nullptr || row < 0 || row >= kSwitchRows) return;
    const TSwitchRow& state = Rows[static_cast<size_t>(row)];
    // For a row with a range, the buttons send its ends: with 0 to 100, On sends 100 and Off sends
    // 0. A boolean row ignores the value and uses the on flag.
    SetRow(row, on, on ? state.Maximum : state.Minimum);
}

void TFormGUISwitch::SetRow(int32_t row, bool on, double value)
{
    TGlobalSwitch* device = Switch();
    if (device == nullptr) return;
    const bool boolean = Rows[static_cast<size_t>(row)].Boolean;
    TSwitch* driver = device->Switch();
    std::shared_ptr<TAscomSwitch> box = AscomReaderOf<TAscomSwitch>(driver);
    if (!box) {
        // The row shows the state that was asked for, together with whether the call succeeded; it
        // is not read back.
        if (boolean)
            PaintSwitch(row, on, device->SetSwitch(row, on ? 1 : 0));
        else
            PaintValue(row, value, device->SetSwitchValue(row, value));
        return;
    }
    // A box that does not answer would hold the window for a time-out: the
    // switch is set from a worker and the row shows the end when it came.
    auto ok = std::make_shared<bool>(false);
    const bool started = command_.Start(
        [box, row, on, value, boolean, ok](const std::atomic<bool>& stop) {
            const TAscomStopScope stopScope(*box, stop);
            *ok = boolean ? box->SetSwitch(row, on) : box->SetSwitchValue(row, value);
        },
        [this, row, on, value, boolean, ok, driver] {
            TGlobalSwitch* now = Switch();
            if (now == nullptr || now->Switch() != driver) return;
            if (boolean) {
                // The worker called the box itself and not the device object, so the command is
                // logged here, once its result is known.
                now->LogSetSwitch(row, on ? 1 : 0, *ok);
                PaintSwitch(row, on, *ok);
            } else {
                now->LogSetSwitchValue(row, value, *ok);
                PaintValue(row, value, *ok);
            }
        });
    // Shown only while the command is still under way. If it had already finished, the dots would
    // cover its result, and if it was not started, the row keeps what it shows.
    if (started && command_.Busy()) LabVs[static_cast<size_t>(row)]->SetText("...");
}

// Gets an answer from the driver and hands it to a second step. With a reader, ask runs on a
// worker and must not touch the window, while then may open a dialog. TAnswer needs a default
// constructor and assignment, because the answer is created empty and filled later.
template <typename TAnswer>
void TFormGUISwitch::AskThen(std::function<TAnswer(TSwitch&)> ask, std::function<void(const TAnswer&)> then)
{
    TGlobalSwitch* device = Switch();
    TSwitch* driver = device != nullptr ? device->Switch() : nullptr;
    if (driver == nullptr) return;
    std::shared_ptr<TAscomSwitch> box = AscomReaderOf<TAscomSwitch>(driver);
    if (!box) {
        // Without a reader both steps run before this call returns.
        then(ask(*driver));
        return;
    }
    // The dialog opens once the box answered: one that does not answer
    // holds the window meanwhile no more than it holds the dialog.
    auto answer = std::make_shared<TAnswer>();
    ask_.Start(
        [box, ask = std::move(ask), answer](const std::atomic<bool>& stop) {
            const TAscomStopScope stopScope(*box, stop);
            *answer = ask(*box);
        },
        [this, answer, driver, then = std::move(then)] {
            TGlobalSwitch* now = Switch();
            // If the driver changed during the wait, then is not called and no dialog opens.
            if (now != nullptr && now->Switch() == driver) then(*answer);
        });
}

void TFormGUISwitch::LabClick(int32_t row)
{
    if (AskStr() == nullptr || row < 0 || row >= kSwitchRows) return;
    const auto askName = [this, row](const std::string& driverName) {
        // Looked up again because this may run well after the click, once the box has answered.
        TAskStr* ask = AskStr();
        if (ask == nullptr) return;
        vcl::TLabel& label = *Labs[static_cast<size_t>(row)];
        std::string caption = "Switch name ?";
        // The driver's own name is only a hint in the caption; the field starts with the name
        // shown in the window.
        if (!driverName.empty()) caption += "  [ " + driverName + " ]";
        ask->Setup(caption, label.Text().toStdString(), false);
        if (ask->ShowModal() != vcl::mrOk) return;
        label.SetText(QString::fromStdString(ask->Text));
        // The new name goes into the options at once and is not sent to the device.
        Options().SetName(row, ask->Text);
    };
    // Naming also works without a connection; there is then no driver name to show.
    if (Switch() == nullptr || !DeviceConnected()) {
        askName({});
        return;
    }
    AskThen<std::string>([row](TSwitch& box) { return box.GetSwitchName(row); }, askName);
}

void TFormGUISwitch::LabVClick(int32_t row)
{
    TGlobalSwitch* device = Switch();
    if (device == nullptr || Ask1f() == nullptr || row < 0 || row >= kSwitchRows) return;
    const TSwitchRow& state = Rows[static_cast<size_t>(row)];
    // A value can be typed only in multi-state mode, for a row with a range and while connected;
    // in other cases the click has no effect.
    if (!CBMultiState.Checked() || state.Boolean || !DeviceConnected()) return;
    struct TValueRead
    {
        bool Writable = false;
        double Value = 0.0;
    };
    AskThen<TValueRead>(
        [row](TSwitch& box) {
            TValueRead read;
            read.Writable = box.CanWrite(row);
            // A row that cannot be written is not read, as no dialog will open for it. If the read
            // fails, the dialog is still offered.
            if (read.Writable) box.GetSwitchValue(row, read.Value);
            return read;
        },
        [this, row](const TValueRead& read) {
            TAsk1f* ask = Ask1f();
            const TSwitchRow& now = Rows[static_cast<size_t>(row)];
            // Checked again because the mode or the row's set-up may have changed while the box
            // was asked. The range offered comes from the row as it is now.
            if (!read.Writable || ask == nullptr || !CBMultiState.Checked() || now.Boolean) return;
            ask->Setup(Labs[static_cast<size_t>(row)]->Text().toStdString() + " ?", "", now.Minimum,
                       now.Maximum, read.Value, 1, true, true, 0);
            if (ask->ShowModal() != vcl::mrOk) return;
            // The on flag has no effect here, since the row was just found not to be boolean and
            // SetRow then sends the value.
            SetRow(row, true, ask->Value);
        });
}

void TFormGUISwitch::LabVRightClick(int32_t row)
{
    TAsk1f* ask = Ask1f();
    if (ask == nullptr || row < 0 || row >= kSwitchRows) return;
    TSwitchRow& state = Rows[static_cast<size_t>(row)];
    // The threshold belongs to the window's display and not to the device, so no connection is
    // needed to change it.
    if (!CBMultiState.Checked() || state.Boolean) return;
    ask->Setup(Labs[static_cast<size_t>(row)]->Text().toStdString() + " - Low threshold ? (Red)", "",
               state.Minimum, state.Maximum, state.Threshold, 1, true, false, 0);
    if (ask->ShowModal() != vcl::mrOk) return;
    state.Threshold = ask->Value;
    // The options take the thresholds of all rows together, so the unchanged ones are collected
    // along with the new one.
    std::array<double, kSwitchRows> thresholds{};
    for (int32_t i = 0; i < kSwitchRows; ++i)
        thresholds[static_cast<size_t>(i)] = Rows[static_cast<size_t>(i)].Threshold;
    Options().SetThresholds(thresholds);
    if (TGlobalSwitch* device = Switch()) {
        double value = 0;
        const bool ok = device->GetSwitchValue(row, value);
        PaintValue(row, value, ok);
    }
}

bool TFormGUISwitch::eventFilter(QObject* watched, QEvent* event)
{
    // A name label takes the left button only and passes other presses on to the base class. A
    // value label takes every press: left asks for a value, right for the threshold, and others
    // are swallowed. Returning true keeps the press from going further.
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        for (int32_t i = 0; i < kSwitchRows; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (watched == Labs[k].get() && press->button() == Qt::LeftButton) {
                LabClick(i);
                return true;
            }
            if (watched == LabVs[k].get()) {
                if (press->button() == Qt::LeftButton) LabVClick(i);
                if (press->button() == Qt::RightButton) LabVRightClick(i);
                return true;
            }
        }
    }
    return TFormGUIDevice::eventFilter(watched, event);
}

} // namespace ov
