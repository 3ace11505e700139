/*
 * Shows the filter wheel's settings on two tab pages and passes what the user does there on to
 * engine_, which does the work with the wheel. FormCreate builds the layout, hooks up the
 * callbacks, loads the saved settings and only then publishes the engine through SetFormGUIWheel.
 * After that a change in a control runs ReadControls, which copies the whole set of controls into
 * the engine before the engine is told. In the other direction the engine calls back with the
 * filter count, connection changes and name changes. The loading_ flag keeps the two directions
 * apart while the controls are being filled.
 */
#include "devicewindows/fGUIWheel.h"

#include "devicewindows/fGUISeq.h"

#include "app/HelpTopics.h"
#include "base/options/TOVOptions.h"
#include "devices/THomeyerFW.h"
#include "tools/DialogControls.h"
#include "vcl/ControlColors.h"
#include "vcl/Cursors.h"

#include <algorithm>
#include <tuple>

namespace ov {

namespace {

constexpr int32_t kWheelFormWidth = 300;
constexpr int32_t kWheelPageHeight = 330;
constexpr int32_t kWheelRow = 24;
constexpr int32_t kWheelPorts = 24;
constexpr int32_t kWheelHelpContext = 1008;

QString WheelText(const std::string& text)
{
    return QString::fromStdString(text);
}

// Callers give a row index instead of pixels, so changing kWheelRow moves all the rows together.
void PlaceWheelRow(QWidget& widget, int32_t left, int32_t row, int32_t width)
{
    PlaceRowControl(widget, left, row, kWheelRow, width);
}

// The models whose port list means nothing.
bool ModelWithoutPort(int32_t model)
{
    return model == FilterWheelModelCamera || model == FilterWheelModelSimulator ||
           model == FilterWheelModelAscom || model == FilterWheelModelStarlight;
}

} // namespace

// The numbered buttons and edits have TSFilters as their Qt parent but belong to the unique_ptr
// arrays. The arrays are declared after TSFilters, so they are destroyed first and the page finds
// no children left to delete.
TFormGUIWheel::TFormGUIWheel(QWidget* parent) : TForm(parent)
{
    vcl::TForm::SetCaption("Filter wheel");
    for (int32_t k = 0; k < kFilterRows; ++k) {
        Buttons[static_cast<size_t>(k)] = std::make_unique<vcl::TButton>(&TSFilters);
        Edits[static_cast<size_t>(k)] = std::make_unique<vcl::TEdit>(&TSFilters);
    }
}

TFormGUIWheel::~TFormGUIWheel() = default;

void TFormGUIWheel::BuildLayout()
{
    // addTab makes the page a child of the tab widget although it is a member of the form. PCWheel
    // must stay declared before both pages: they are then destroyed first and detach themselves,
    // and the tab widget does not try to delete them.
    PCWheel.addTab(&TSSetup, "Setup");
    PCWheel.addTab(&TSFilters, "Names");
    PCWheel.setGeometry(4, 4, kWheelFormWidth - 8, kWheelPageHeight);

    LabModel.SetText("Model");
    PlaceWheelRow(LabModel, 8, 0, 60);
    PlaceWheelRow(CBModel, 70, 0, 200);
    // The position in this list is the model number: ReadControls stores the item index as Model,
    // and CBModelChange compares it with the FilterWheelModel constants. The names must therefore
    // come in the order of those constants.
    for (const std::string_view name : FilterWheelModelNames())
        CBModel.AddItem(WheelText(std::string(name)));
    LabComPort.SetText("Port");
    PlaceWheelRow(LabComPort, 8, 1, 60);
    PlaceWheelRow(CBComPort, 70, 1, 90);
    // The engine keeps the item index, not the port number: "COM 1" is index 0 and "COM 3" is
    // stored as 2.
    for (int32_t port = 1; port <= kWheelPorts; ++port)
        CBComPort.AddItem(QString("COM %1").arg(port));
    LabFilters.SetText("Filters used");
    PlaceWheelRow(LabFilters, 8, 2, 90);
    EdFilters.setRange(1, kFilterRows);
    PlaceWheelRow(EdFilters, 100, 2, 60);

    GBHardware.SetText("Options");
    // The group starts below the three rows above it, at 8 + 3 * 24 = 80, and is 7 * 24 = 168
    // high. Rows of the controls inside it count from the top of the group.
    GBHardware.setGeometry(8, 8 + 3 * kWheelRow, kWheelFormWidth - 32, 7 * kWheelRow);
    LabMoveTime.SetText("Estimated rotation time");
    PlaceWheelRow(LabMoveTime, 8, 1, 150);
    EDMoveTime.MinValue = 0.0;
    EDMoveTime.MaxValue = 600.0;
    EDMoveTime.Increment = 0.5;
    PlaceWheelRow(EDMoveTime, 170, 1, 60);
    CBCommandSameFilter.SetText("Send command on same filter");
    PlaceWheelRow(CBCommandSameFilter, 8, 2, 230);
    // CBModelChange moves this box up for one model and back for the others. It works from this
    // remembered top, since working from the current y would shift the box further with each
    // change.
    commandSameFilterTop_ = CBCommandSameFilter.y();
    // From here on controls for different models share rows 3 and 4: the Homeyer set, the ASCOM
    // pair and the two boxes of the USB wheel. They overlap by design, and CBModelChange shows at
    // most one of these sets.
    ButHomeyer.SetText("Calibration");
    PlaceWheelRow(ButHomeyer, 8, 3, 90);
    LabHomeyer.SetText("Timing");
    PlaceWheelRow(LabHomeyer, 104, 3, 50);
    EDHomeyer.setRange(1, 2000000000);
    PlaceWheelRow(EDHomeyer, 156, 3, 90);
    ButAscom.SetText(" ASCOM properties");
    PlaceWheelRow(ButAscom, 8, 3, 140);
    CBAscomChooser.SetText("ASCOM Chooser");
    PlaceWheelRow(CBAscomChooser, 8, 4, 150);
    CBRotateSameDirection.SetText("Always rotate in same direction");
    PlaceWheelRow(CBRotateSameDirection, 8, 3, 230);
    CBFirstDevice.SetText("First device");
    PlaceWheelRow(CBFirstDevice, 8, 4, 150);

    const int32_t buttonsRow = 11;
    // Each button as wide as its caption needs: "Disconnect" the most.
    const std::tuple<vcl::TButton*, const char*, int32_t> buttons[] = {{&ButConnect, "Connect", 62},
                                                                       {&ButDisconnect, "Disconnect", 78},
                                                                       {&ButClose, "Close", 56},
                                                                       {&ButHelp, "Help", 56}};
    // The buttons follow each other with gaps of 4: they start at 8, 74, 156 and 216, and the last
    // ends at 272, inside the form width of 300.
    int32_t left = 8;
    for (const auto& [button, caption, buttonWidth] : buttons) {
        button->SetText(caption);
        PlaceWheelRow(*button, left, buttonsRow, buttonWidth);
        left += buttonWidth + 4;
    }
    for (vcl::TButton* button : {&ButConnect, &ButDisconnect, &ButClose}) {
        QFont font = button->font();
        font.setPointSize(9);
        button->setFont(font);
    }

    for (int32_t k = 0; k < kFilterRows; ++k) {
        vcl::TButton& button = *Buttons[static_cast<size_t>(k)];
        vcl::TEdit& edit = *Edits[static_cast<size_t>(k)];
        button.SetText(QString::number(k + 1));
        PlaceWheelRow(button, 8, k, 40);
        PlaceWheelRow(edit, 56, k, 200);
    }
    // The tab widget ends at 4 + 330 = 334, so a height of 338 leaves the same margin of 4 below
    // it as above.
    setFixedSize(kWheelFormWidth, kWheelPageHeight + 8);
}

void TFormGUIWheel::FormCreate()
{
    // The layout comes before the handlers are connected. Setting a range that starts at 1 lifts a
    // spin box from 0 to 1 and emits valueChanged, which would otherwise run ReadControls and copy
    // half-built controls into the engine.
    BuildLayout();
    engine_.OnRows = [this](int32_t count) { Recolour(count); };
    engine_.OnConnection = [this] { ShowConnection(); };
    // The sequencer window may not exist yet, in which case there is nothing to update.
    engine_.OnNamesChanged = [] {
        if (TFormGUISeq* sequencer = FormGUISeq()) sequencer->SetFilterNames();
    };

    ButConnect.OnClick = [this](vcl::TComponent*) { ButConnectClick(); };
    ButDisconnect.OnClick = [this](vcl::TComponent*) { ButDisconnectClick(); };
    ButClose.OnClick = [this](vcl::TComponent*) { Close(); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ButHelpClick(); };
    ButHomeyer.OnClick = [this](vcl::TComponent*) { ButHomeyerClick(); };
    ButAscom.OnClick = [this](vcl::TComponent*) { ButAscomClick(); };
    CBModel.OnChange = [this](vcl::TComponent*) { CBModelChange(); };
    CBComPort.OnChange = [this](vcl::TComponent*) {
        if (!loading_) ReadControls();
    };
    CBAscomChooser.OnClick = [this](vcl::TComponent*) { CBAscomChooserClick(); };
    // These options share one handler because it copies all the controls anyway and need not know
    // which one changed.
    for (vcl::TCheckBox* box : {&CBCommandSameFilter, &CBRotateSameDirection, &CBFirstDevice})
        box->OnClick = [this](vcl::TComponent*) { CBCommandSameFilterClick(); };
    EDMoveTime.OnChange = [this](vcl::TComponent*) { CBCommandSameFilterClick(); };
    QObject::connect(&EDHomeyer, &QSpinBox::valueChanged, this, [this] { CBCommandSameFilterClick(); });
    QObject::connect(&EdFilters, &QSpinBox::valueChanged, this, [this] { CBCommandSameFilterClick(); });
    QObject::connect(&PCWheel, &QTabWidget::currentChanged, this, [this] { PCWheelChange(); });
    for (int32_t k = 0; k < kFilterRows; ++k) {
        // k is captured by value, so each button keeps its own number; the engine counts filters
        // from 1.
        Buttons[static_cast<size_t>(k)]->OnClick = [this, k](vcl::TComponent*) { Button1Click(k + 1); };
        Edits[static_cast<size_t>(k)]->OnChange = [this](vcl::TComponent*) { Edit2Change(); };
    }

    LoadSettings();
    // loading_ is false again here, so this call not only arranges the controls for the loaded
    // model but also writes the values back as the controls hold them. A stored filter count of 0
    // is shown as 1 and reaches the engine as 1.
    CBModelChange();
    if (GlobalOptions.Camera.RememberWindowsDevices)
        PlaceAt(GlobalOptions.FilterWheel.WindowX, GlobalOptions.FilterWheel.WindowY);
    PCWheel.SetActivePageIndex(0);
    ShowConnection();
    // Greys all the filter rows until the engine reports a count through OnRows.
    Recolour(0);
    SetFormGUIWheel(&engine_);
    PrepareLook();
}

void TFormGUIWheel::FormShow()
{
    RefreshCameraModelName();
}

void TFormGUIWheel::FormClose(vcl::TCloseAction& action)
{
    // Closing from the Names page changes no tab, so the check for edited names is made here too.
    // The form is only hidden, so the engine lives on.
    PCWheelChange();
    action = vcl::caHide;
}

void TFormGUIWheel::FormDestroy()
{
    // Withdraws the pointer only if it is still this window's engine, so that another engine
    // registered in the meantime stays in place.
    if (FormGUIWheel() == &engine_) SetFormGUIWheel(nullptr);
}

void TFormGUIWheel::LoadSettings()
{
    // Filling a control can fire its change handler. Without the flag the first one would run
    // ReadControls and overwrite engine fields not yet shown with the old contents of their
    // controls.
    loading_ = true;
    engine_.LoadSettings(GlobalOptions.FilterWheel);
    EDMoveTime.SetValue(engine_.MoveTime);
    CBCommandSameFilter.SetChecked(engine_.CommandOnSameFilter);
    CBRotateSameDirection.SetChecked(engine_.RotateInSameDirection);
    CBFirstDevice.SetChecked(engine_.FirstDevice);
    EDHomeyer.setValue(engine_.HomeyerTiming);
    EdFilters.setValue(std::clamp(engine_.FiltersUsed, 1, kFilterRows));
    for (int32_t k = 0; k < kFilterRows; ++k)
        Edits[static_cast<size_t>(k)]->SetText(WheelText(engine_.Names[static_cast<size_t>(k)]));
    CBModel.SetItemIndex(engine_.Model);
    CBComPort.SetItemIndex(engine_.PortIndex);
    CBAscomChooser.SetChecked(engine_.AscomChooser);
    loading_ = false;
}

void TFormGUIWheel::ReadControls()
{
    // A combo box with nothing selected gives -1, which is stored as entry 0; the same holds for
    // the port.
    engine_.Model = std::max(CBModel.ItemIndex(), 0);
    engine_.PortIndex = std::max(CBComPort.ItemIndex(), 0);
    engine_.AscomChooser = CBAscomChooser.Checked();
    engine_.FiltersUsed = EdFilters.value();
    engine_.MoveTime = EDMoveTime.Value();
    engine_.CommandOnSameFilter = CBCommandSameFilter.Checked();
    engine_.RotateInSameDirection = CBRotateSameDirection.Checked();
    engine_.FirstDevice = CBFirstDevice.Checked();
    engine_.HomeyerTiming = EDHomeyer.value();
    for (int32_t k = 0; k < kFilterRows; ++k)
        engine_.Names[static_cast<size_t>(k)] = Edits[static_cast<size_t>(k)]->Text().toStdString();
}

void TFormGUIWheel::ButConnectClick()
{
    ReadControls();
    // A click of the user asks; the program's own connects (ConnectIfNeeded)
    // go through the engine without a box.
    engine_.Connect(true);
}

void TFormGUIWheel::ButDisconnectClick()
{
    engine_.Disconnect();
}

void TFormGUIWheel::Button1Click(int32_t n)
{
    vcl::THourglass hourglass;
    engine_.ButtonClick(n);
}

void TFormGUIWheel::CBModelChange()
{
    const int32_t model = CBModel.ItemIndex();
    if (!loading_) ReadControls();
    // The colour is only a hint: the port box stays enabled, and its index is still read.
    const vcl::TColor portColour = ModelWithoutPort(model) ? vcl::clBtnFace : vcl::clWindow;
    vcl::SetControlColor(CBComPort, portColour);
    vcl::SetControlColor(LabComPort, portColour);
    for (QWidget* homeyer : {static_cast<QWidget*>(&ButHomeyer), static_cast<QWidget*>(&LabHomeyer),
                             static_cast<QWidget*>(&EDHomeyer)})
        homeyer->setVisible(model == FilterWheelModelHomeyer);
    const bool hid = model == FilterWheelModelStarlight;
    CBRotateSameDirection.setVisible(hid);
    CBFirstDevice.setVisible(hid);
    // Room for the two boxes of the USB wheel.
    CBCommandSameFilter.move(CBCommandSameFilter.x(),
                             hid ? commandSameFilterTop_ - height() / 18 : commandSameFilterTop_);
    ButAscom.setVisible(model == FilterWheelModelAscom);
    CBAscomChooser.setVisible(model == FilterWheelModelAscom);
    // Comes last because the group title depends on whether the chooser box was hidden just above.
    CBAscomChooserClick();
}

void TFormGUIWheel::CBAscomChooserClick()
{
    if (!loading_) ReadControls();
    const std::string& progId = GlobalOptions.FilterWheel.AscomName;
    // isHidden tells whether the box itself was hidden, even while the window or its page is not
    // on screen. isVisible would be false then, and the title would lose the driver name.
    if (!CBAscomChooser.isHidden() && !CBAscomChooser.Checked() && !progId.empty())
        GBHardware.SetText(WheelText("Options - " + progId + " "));
    else
        GBHardware.SetText("Options");
}

void TFormGUIWheel::ButHomeyerClick()
{
    vcl::THourglass hourglass;
    // A new value fires valueChanged, which carries the timing into the engine, so no ReadControls
    // is needed here.
    EDHomeyer.setValue(CalibrateLoopUnit());
}

void TFormGUIWheel::ButAscomClick()
{
    engine_.SetupDialog();
}

void TFormGUIWheel::Edit2Change()
{
    if (loading_) return;
    ReadControls();
    engine_.NamesEdited();
}

void TFormGUIWheel::CBCommandSameFilterClick()
{
    if (loading_) return;
    ReadControls();
    engine_.OptionsEdited();
}

void TFormGUIWheel::PCWheelChange()
{
    engine_.CheckNamesChanged();
}

void TFormGUIWheel::ButHelpClick()
{
    ShowHelpContext(kWheelHelpContext);
}

void TFormGUIWheel::RefreshCameraModelName()
{
    CBModel.SetItem(FilterWheelModelCamera, WheelText(engine_.CameraModelName()));
}

void TFormGUIWheel::ShowConnection()
{
    const bool connected = engine_.IsConnected();
    ButConnect.setEnabled(!connected);
    ButDisconnect.setEnabled(connected);
}

void TFormGUIWheel::Recolour(int32_t count)
{
    // Row k is grey when it lies beyond count: with count 5, rows 1 to 5 look normal and row 6
    // onwards is grey. Only the colours change, so names in grey rows can still be edited.
    for (int32_t k = 1; k <= kFilterRows; ++k) {
        const bool greyed = count < k;
        vcl::TEdit& edit = *Edits[static_cast<size_t>(k - 1)];
        vcl::SetControlColor(edit, greyed ? vcl::clBtnFace : vcl::clWindow);
        vcl::SetControlFontColor(edit, greyed ? vcl::clGrayText : vcl::clWindowText);
        vcl::SetControlFontColor(*Buttons[static_cast<size_t>(k - 1)],
                                 greyed ? vcl::clGrayText : vcl::clWindowText);
    }
    ButAscom.setEnabled(engine_.IsConnected());
}

void TFormGUIWheel::CreateParams(vcl::TCreateParams& params)
{
    GlobalOptions.Misc.ApplyTaskbarStyle(params);
}

} // namespace ov
