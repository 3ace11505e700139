/*
 * Puts the telescope simulator into a window of its own. The installed maker gives a simulator a
 * view that owns a form, and the form holds a reference back to that simulator. The form's timer
 * drives the simulator on and then copies its texts to the labels; the simulator can also ask for
 * a refresh through the view. The simulator must outlive its form, since timer and click both call
 * into it.
 */
#include "devices/fGUITelSimu.h"

#include "ui/ScreenFonts.h"
#include "ui/ScreenScale.h"

#include <QApplication>
#include <QFont>
#include <QMainWindow>

namespace ov {

namespace {

constexpr int32_t kSimFormWidth = 280;
constexpr int32_t kSimLineHeight = 16;

// The simulator's window as the simulator sees it.
class TTelSimuFormView final : public ITelSimuView
{
public:
    explicit TTelSimuFormView(TTelescopeSimulator& simulator)
        : form_(vcl::CreateForm<TFormGUITelSimu>(simulator))
    {
    }
    // The form dies with the view, whether shown or hidden. Copying is ruled out because two views
    // would delete the same form.
    ~TTelSimuFormView() override { delete form_; }
    TTelSimuFormView(const TTelSimuFormView&) = delete;
    TTelSimuFormView& operator=(const TTelSimuFormView&) = delete;

    void Show() override { form_->Show(); }
    bool Visible() const override { return form_->isVisible(); }
    void Changed(bool immediately) override
    {
        form_->ShowTexts();
        // Paints now instead of at the next pass of the event loop, so the position shows even
        // while the caller keeps the GUI thread busy.
        if (immediately) form_->LabRaDec.repaint();
    }

private:
    TFormGUITelSimu* form_;
};

QWidget* SimMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget)) return widget;
    // With no main window the form is not moved.
    return nullptr;
}

} // namespace

TFormGUITelSimu::TFormGUITelSimu(TTelescopeSimulator& simulator, QWidget* parent)
    : TForm(parent), simulator_(simulator)
{
    vcl::TForm::SetCaption("Telescope Simulator");
    TimerGoto.SetInterval(200);
    TimerGoto.OnTimer = [this](vcl::TComponent*) { TimerGotoTimer(); };
}

void TFormGUITelSimu::FormCreate()
{
    const int32_t percent = ScreenScalePercent();
    // Integer scaling, rounded down: at 125 percent a line of 16 becomes 20. Up to 101 percent
    // sizes stay as they are.
    const auto scaled = [&](int32_t v) { return percent > 101 ? v * percent / 100 : v; };
    vcl::TLabel* lines[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7};
    for (int32_t i = 0; i < 7; ++i)
        lines[i]->setGeometry(scaled(8), scaled(4 + i * kSimLineHeight), scaled(kSimFormWidth - 16),
                              scaled(kSimLineHeight));
    // Below the seven lines: 8 + 7 * 16 gives a top of 120 before scaling.
    LabRaDec.setGeometry(scaled(8), scaled(8 + 7 * kSimLineHeight), scaled(kSimFormWidth - 16), scaled(20));
    QFont mono(QString::fromStdString(ChooseMonoFont("")));
    mono.setBold(true);
    LabRaDec.setFont(mono);
    LabRaDec.OnPress = [this] { simulator_.LabRaDecMouseDown(); };
    setFixedSize(scaled(kSimFormWidth), scaled(12 + 8 * kSimLineHeight + 12));
    if (QWidget* main = SimMainWindow()) move(main->pos() + QPoint(100, 150));
    PrepareLook();
    ShowTexts();
}

void TFormGUITelSimu::FormClose(vcl::TCloseAction& action)
{
    // Hiding keeps the form alive, as the view still points to it.
    action = vcl::caHide;
}

void TFormGUITelSimu::ShowTexts()
{
    vcl::TLabel* lines[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7};
    for (size_t i = 0; i < 7; ++i)
        lines[i]->SetText(QString::fromStdString(simulator_.Lines[i]));
    LabRaDec.SetText(QString::fromStdString(simulator_.PositionText));
}

void TFormGUITelSimu::TimerGotoTimer()
{
    simulator_.TimerGotoTimer();
    ShowTexts();
}

void InstallTelescopeSimulatorWindow()
{
    TelSimuViewMaker() = [](TTelescopeSimulator& simulator) -> std::unique_ptr<ITelSimuView> {
        return std::make_unique<TTelSimuFormView>(simulator);
    };
}

} // namespace ov
