// The camera window's Sequence page: the sequence runner's buttons, the
// pause, the dither panel, the sequencer window's access and the operations
// the scripts and the target runner call.

#include "devicewindows/fGUIMain.h"

#include "devicewindows/fGUISeq.h"
#include "devicewindows/fGUITelescope.h"

#include "base/FileNameHelpers.h"
#include "base/options/TOVOptions.h"
#include "devices/IFormGUITelescope.h"
#include "devices/TASequence.h"
#include "devicewindows/TTelescopeControl.h"
#include "tools/DialogControls.h"
#include "vcl/UiServices.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

namespace ov {

namespace {

// Height of one layout row in pixels; controls are made a few pixels lower, which leaves the gap
// between rows.
constexpr int32_t kSeqPageRow = 24;

QString SeqPageText(const std::string& text)
{
    return QString::fromStdString(text);
}

// The sequencer window as the runner reaches it.
class TSequencerRunnerLink final : public IFormGUISeq
{
public:
    // The link holds a plain reference and owns nothing, so the sequencer window must outlive it.
    // Its overrides forward each call unchanged, which lets the runner work against the interface
    // without knowing the window class.
    explicit TSequencerRunnerLink(TFormGUISeq& window) : window_(window) {}
    bool IsEmpty() const override { return window_.IsEmpty(); }
    bool UsesFilterWheel() const override { return window_.UsesFilterWheel(); }
    bool UsesFocuser() const override { return window_.UsesFocuser(); }
    void BuildSequence(TASequence& sequence) override { window_.BuildSequence(sequence); }
    void ShowScriptPage() override { window_.ShowScriptPage(); }
    void SetRunning(bool running) override { window_.SetRunning(running); }
    void ShowProgress(const std::string& text, const TASequence& sequence) override
    {
        window_.ShowProgress(text, sequence);
    }
    bool AddRow(const std::string& filterText, int32_t count, double exposure, int32_t binning,
                const std::string& focusText) override
    {
        return window_.AddRow(filterText, count, exposure, binning, focusText);
    }
    void ClearRows() override { window_.ClearRows(); }
    void SetRepeat(int32_t n) override { window_.SetRepeat(n); }
    bool LoadFromFile(const std::string& fileName) override { return window_.LoadFromFile(fileName); }

private:
    TFormGUISeq& window_;
};

// A label's double click.
class TSeqFileClickFilter final : public QObject
{
public:
    explicit TSeqFileClickFilter(std::function<void()> action) : action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true consumes the double click, so the label does not handle it as well. Other
        // events go on to the base class and behave as usual.
        if (event->type() == QEvent::MouseButtonDblClick) {
            action_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

void PlaceSeqRow(QWidget& widget, int32_t column, int32_t row, int32_t width)
{
    PlaceRowControl(widget, 8 + column, row, kSeqPageRow, width);
}

} // namespace

void TFormGUIMain::BuildSequenceControls()
{
    LabSeqFile.SetText("File");
    PlaceSeqRow(LabSeqFile, 220, 3, 70);
    ButSeqPause.SetText("||");
    // Checkable lets the button stay pressed during a pause. ButSeqPauseClick and ShowPauseButton
    // set that state from the sequence.
    ButSeqPause.setCheckable(true);
    ButSeqPause.hide();
    PanPause.SetText("P A U S E D");
    PanPause.setGeometry(8, 8 + 6 * kSeqPageRow, 200, kSeqPageRow - 4);
    PanPause.hide();
    LabPause.setGeometry(0, 0, 200, kSeqPageRow - 4);
    // The palette is copied, changed and set back, so that the warning colour applies to this
    // label and not to other controls.
    QPalette alarm = LabPause.palette();
    alarm.setColor(QPalette::WindowText, Qt::red);
    LabPause.setPalette(alarm);
    BevelSeq.setGeometry(4, 4, 310, 6 * kSeqPageRow + 8);

    GBDither.SetText("Dithering");
    // The dither group takes the same corner and width as the sequence frame. The two therefore
    // trade places: ButDitherClick hides the frame and shows the group, while ButDitherOKClick and
    // PGMainChange turn that round.
    GBDither.setGeometry(4, 4, 310, 150);
    GBDither.hide();
    for (const char* mode : {"Orvetica autoguide", "PHD autoguide", "Blind dithering"})
        CBDitherMode.AddItem(mode);
    CBDitherMode.setGeometry(8, 18, 160, kSeqPageRow - 4);
    LabDither.setGeometry(8, 18 + kSeqPageRow, 290, kSeqPageRow - 4);
    EdDitherX.setRange(0, 9);
    EdDitherY.setRange(0, 9);
    CBDitherSpiral.SetText("Spiral");
    EdDitherRA.setRange(50, 3000);
    EdDitherRA.setSingleStep(100);
    EdDitherDec.setRange(50, 3000);
    EdDitherDec.setSingleStep(100);
    EdPHDAmount.setRange(1, 15);
    EdPHDPixel.setRange(0.3, 4.0);
    EdPHDPixel.setSingleStep(0.1);
    EdPHDPixel.setDecimals(1);
    EdPHDTime.setRange(1, 15);
    EdPHDTimeOut.setRange(10, 120);
    LabDitherPeriod.SetText("Every N frames");
    LabDitherPeriod.setGeometry(8, 18 + 3 * kSeqPageRow, 110, kSeqPageRow - 4);
    EdDitherPeriod.setRange(1, 100);
    EdDitherPeriod.setGeometry(120, 18 + 3 * kSeqPageRow, 60, kSeqPageRow - 4);
    ButDitherOK.SetText("OK");
    ButDitherOK.setGeometry(230, 18 + 4 * kSeqPageRow, 70, kSeqPageRow - 2);
}

// Connects the runner to this window. The sequencer window and the runner must exist by now, as
// both are dereferenced without a check; the telescope window may be absent.
void TFormGUIMain::WireSequenceRunner()
{
    sequencerLink_ = std::make_unique<TSequencerRunnerLink>(*sequencer_);
    TSequenceRunner& runner = *runner_;
    // The runner gets a plain pointer, while sequencerLink_ keeps the ownership. The link must
    // stay alive for as long as the runner may use it.
    runner.Sequencer = sequencerLink_.get();
    runner.PHD = phd2_.get();
    runner.OnPauseButton = [this](bool visible) { ShowPauseButton(visible); };
    // The runner names the field to focus by text, which keeps it free of widgets. A name other
    // than these two is ignored.
    runner.OnFocusControl = [this](const std::string& control) {
        if (control == "EdSeqFile") EdSeqFile.setFocus();
        if (control == "EdSeqDir") EdSeqDir.setFocus();
    };
    runner.OnDarkSeqUnticked = [this] { CBDarkSeq.SetChecked(false); };
    runner.OnRememberExposure = [this](double seconds) { RememberExposureTime(seconds); };
    runner.OnOpenScriptWindow = [this] { ButScriptsClick(); };
    runner.OnShowSequencePage = [this] { PGMain.SetActivePageIndex(kPageSequence); };
    // Handling events in the midst of the runner's work keeps the window alive, but it also means
    // that button handlers can run before the runner's current call has returned.
    runner.ProcessMessages = [] { QCoreApplication::processEvents(); };

    ButSeqPause.OnClick = [this](vcl::TComponent* sender) { ButSeqPauseClick(sender); };
    CBSequencer.OnClick = [this](vcl::TComponent*) { CBSequencerClick(); };
    CBDarkSeq.OnClick = [this](vcl::TComponent*) { CBAutosaveClick(); };
    CBPlateSolveSeq.OnClick = [this](vcl::TComponent*) { CBAutosaveClick(); };
    CBDitherGuide.OnClick = [this](vcl::TComponent*) { CBDitherGuideClick(); };
    ButDither.OnClick = [this](vcl::TComponent*) { ButDitherClick(); };
    CBDitherMode.OnChange = [this](vcl::TComponent*) { CBDitherModeChange(); };
    CBDitherSpiral.OnClick = [this](vcl::TComponent*) { CBDitherSpiralClick(); };
    ButDitherOK.OnClick = [this](vcl::TComponent*) { ButDitherOKClick(); };
    ButSeqSelectDir.OnClick = [this](vcl::TComponent*) { ButSeqSelectDirClick(); };
    // A label has no double click handler of its own here, so an event filter supplies it. The
    // same object serves as context for the two connections below, which end when it is destroyed.
    seqFileClicks_ = std::make_unique<TSeqFileClickFilter>([this] { LabSeqFileDblClick(); });
    // The filter goes before the pages and controls do, and its connections
    // with it: taking the pages down must not reach the runner.
    QObject::connect(&EdSeqMax, &QSpinBox::valueChanged, seqFileClicks_.get(), [this] { EdSeqMaxChange(); });
    QObject::connect(&PGMain, &QTabWidget::currentChanged, seqFileClicks_.get(), [this] { PGMainChange(); });
    // Installing a filter does not transfer ownership: seqFileClicks_ still owns it.
    LabSeqFile.installEventFilter(seqFileClicks_.get());
    if (telescope_) telescope_->Engine().ShowNextTarget = [this](const std::string&) { ShowNextTarget(); };
    // The options are loaded before the summary is written, because the caption of the dither
    // button is made from them.
    LoadDitherSettings();
    CBDitherGuideClick();
}

// Copies the page's controls into the runner's panel, the plain data the runner works from. A
// later edit of a control does not reach the panel until this runs again, except for the active
// page, which PGMainChange updates at once.
void TFormGUIMain::ReadSequencePanel()
{
    TSequencePanel& panel = runner_->Panel;
    panel.ActivePage = PGMain.ActivePageIndex();
    panel.Sequencer = CBSequencer.Checked();
    panel.DitherGuide = CBDitherGuide.Checked();
    panel.SeqMin = EdSeqMin.value();
    panel.SeqMax = EdSeqMax.value();
    panel.SeqFile = EdSeqFile.Text().toStdString();
    panel.SeqSep = EdSeqSep.Text().toStdString();
    panel.SeqDir = EdSeqDir.Text().toStdString();
}

void TFormGUIMain::ShowSequencePanel()
{
    const QString separator = SeqPageText(runner_->Panel.SeqSep);
    // The runner may have changed the separator. An equal text is left alone, so the field is not
    // rewritten while the user is in it.
    if (EdSeqSep.Text() != separator) EdSeqSep.SetText(separator);
}

// The operations that start something follow one order: read the controls into the panel, let the
// runner act on it, then show the engine's new state. Without the first step the runner would work
// with stale entries.
void TFormGUIMain::CheckSequenceStart(bool fromScript, std::string& message)
{
    ReadPanel();
    runner_->CheckSequenceStart(fromScript, message);
    ShowEngine();
}

bool TFormGUIMain::StartSequence(std::string& message)
{
    ReadPanel();
    // The result is kept until the display is refreshed, so a refused start also shows the
    // engine's state.
    const bool started = runner_->StartSequence(message);
    ShowEngine();
    return started;
}

void TFormGUIMain::StopSequence(bool refreshStart)
{
    runner_->StopSequence(refreshStart);
    ShowEngine();
}

void TFormGUIMain::AbortSequence()
{
    runner_->AbortSequence();
    ShowEngine();
}

void TFormGUIMain::PauseSequence()
{
    // The handler toggles, so the state has to be tested first: a second pause request would
    // otherwise resume the sequence. Without an active sequence the request does nothing.
    if (engine_->Sequence.IsActive() && !engine_->Sequence.Paused) ButSeqPauseClick(nullptr);
}

void TFormGUIMain::ResumeSequence()
{
    if (engine_->Sequence.IsActive() && engine_->Sequence.Paused) ButSeqPauseClick(nullptr);
}

// Serves the button as well as PauseSequence and ResumeSequence. The runner changes the state
// first; button, banner and label are then set from Sequence.Paused, so they agree with the engine
// even when the click has already flipped the checkable button by itself.
void TFormGUIMain::ButSeqPauseClick(vcl::TComponent* sender)
{
    runner_->TogglePause();
    const bool paused = engine_->Sequence.Paused;
    ButSeqPause.setChecked(paused);
    PanPause.setVisible(paused);
    LabPause.SetText(paused ? "P A U S E D" : "");
    PGMain.SetActivePageIndex(kPageSequence);
    // A null sender means the call came from code, and then the keyboard focus is not moved.
    if (sender != nullptr) PGMain.setFocus();
    ShowEngine();
}

// Makes room for the pause button between the start button and the time box by shortening the
// start button. With the time box at x = 200, the pause button sits at 200 - 5 - 24 = 171 and the
// start button ends at 171 - 5 = 166. When the pause button is hidden, the start button grows back
// to end at 195.
void TFormGUIMain::ShowPauseButton(bool visible)
{
    const int32_t gap = 5;
    const int32_t width = 24;
    // A pause asked for before the frame started stays shown.
    const bool paused = visible && engine_->Sequence.Paused;
    ButSeqPause.setChecked(paused);
    ButSeqPause.setVisible(visible);
    PanPause.setVisible(paused);
    ButSeqPause.setGeometry(CBTime.x() - gap - width, ButStart.y(), width, ButStart.height());
    const int32_t end = visible ? ButSeqPause.x() : CBTime.x();
    ButStart.resize(end - gap - ButStart.x(), ButStart.height());
}

void TFormGUIMain::PGMainChange()
{
    // Leaving the page with the dither group open drops its unconfirmed entries: the frame returns
    // and the edits are loaded again from the options.
    if (GBDither.isVisible()) {
        GBDither.hide();
        BevelSeq.show();
        LoadDitherSettings();
    }
    runner_->Panel.ActivePage = PGMain.ActivePageIndex();
    focusGuide_->Panel.CenterPanelVisible = false;
    PanelFocCen.hide();
    // A page control without the focus is taken to have been switched by code and not by the user.
    // The runner gets this along with the new page, which must be in its panel before the start
    // caption is worked out.
    const bool fromCode = !PGMain.hasFocus();
    runner_->RefreshStartCaption(fromCode);
    ButStart.SetText(SeqPageText(engine_->StartCaption));
}

void TFormGUIMain::Dither(bool wait)
{
    runner_->Dither(wait);
    ShowEngine();
}

void TFormGUIMain::StartCentering(bool automatic, double exposure, int32_t binning, double ra, double dec)
{
    ReadPanel();
    runner_->StartCentering(automatic, exposure, binning, ra, dec);
}

// Opens the sequencer for a caller other than the box itself. CBSequencerClick ignores a change
// made while the box lacks the focus, so ticking it is not enough and the opening handler is
// called directly.
void TFormGUIMain::ShowSequencer()
{
    PGMain.SetActivePageIndex(kPageSequence);
    CBSequencer.SetChecked(true);
    ButSequencerClick();
}

void TFormGUIMain::CBSequencerClick()
{
    // Ticking the box from code also runs this handler. The focus test lets a user's click through
    // and keeps the program's own changes from opening or closing the window.
    if (!CBSequencer.hasFocus() || sequencer_ == nullptr) return;
    if (CBSequencer.Checked())
        ButSequencerClick();
    else
        sequencer_->Close();
}

void TFormGUIMain::EdSeqMaxChange()
{
    // Both ends are read from the edits, since the range is set as a pair even though just the
    // upper end has changed.
    engine_->Sequence.SetRange(EdSeqMin.value(), EdSeqMax.value(), false);
}

void TFormGUIMain::ButSeqSelectDirClick()
{
    std::string folder = EdSeqDir.Text().toStdString();
    // The error_code overload does not throw on an unreadable path. A folder that does not exist
    // is cleared, so the dialog is not started from a dead path.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) folder.clear();
    if (!vcl::UiServices().FolderDialog("Select folder for Autosave", folder)) return;
    // The stored folder ends in a slash, so "/data/m31" becomes "/data/m31/" while a path that
    // already has one stays as it is. A cancelled dialog has returned above and leaves the edit
    // unchanged.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    EdSeqDir.SetText(SeqPageText(folder));
}

void TFormGUIMain::LabSeqFileDblClick()
{
    // The double click needs a visible telescope window and an idle sequence. The beep tells the
    // user why nothing changed.
    if (telescope_ == nullptr || !telescope_->isVisible() || engine_->Sequence.IsActive()) {
        vcl::UiServices().Beep();
        return;
    }
    ShowNextTarget();
}

void TFormGUIMain::ShowNextTarget()
{
    // The test is repeated here because the telescope engine also calls this directly, without
    // passing the double click. A running sequence keeps the file name it was started with.
    if (telescope_ == nullptr || engine_->Sequence.IsActive()) return;
    EdSeqFile.SetText(SeqPageText(MakeValidFileName(telescope_->ObjectName())));
}

// The edits of the three modes share one row at y = 18 + 2 * 24 = 66 and overlap there.
// CBDitherModeChange must run before the group is shown, as it leaves the edits of a single mode
// visible.
void TFormGUIMain::ButDitherClick()
{
    GBDither.raise();
    const int32_t y = 18 + 2 * kSeqPageRow;
    int32_t x = 8;
    // std::exchange returns the current x and moves it on, so the three controls land at 8, 88 and
    // 168.
    for (QWidget* edit : std::initializer_list<QWidget*>{&EdDitherX, &EdDitherY, &CBDitherSpiral})
        edit->setGeometry(std::exchange(x, x + 80), y, 70, kSeqPageRow - 4);
    x = 8;
    for (QWidget* edit : std::initializer_list<QWidget*>{&EdDitherRA, &EdDitherDec})
        edit->setGeometry(std::exchange(x, x + 80), y, 70, kSeqPageRow - 4);
    x = 8;
    for (QWidget* edit :
         std::initializer_list<QWidget*>{&EdPHDAmount, &EdPHDPixel, &EdPHDTime, &EdPHDTimeOut})
        edit->setGeometry(std::exchange(x, x + 72), y, 64, kSeqPageRow - 4);
    CBDitherModeChange();
    BevelSeq.hide();
    GBDither.show();
}

void TFormGUIMain::CBDitherModeChange()
{
    static const char* const kLabels[] = {"Maximum shift in pixels (x,y)  ",
                                          "Amount, Settle pixels, Settle time, TimeOut",
                                          "Pulse in ms (RA, Dec) for one pixel"};
    // With no selection the index is -1, which the clamp turns into mode 0; this also keeps the
    // lookup in the three labels within bounds.
    const int32_t mode = std::clamp(CBDitherMode.ItemIndex(), 0, 2);
    LabDither.SetText(kLabels[mode]);
    for (QWidget* edit : std::initializer_list<QWidget*>{&EdDitherX, &EdDitherY, &CBDitherSpiral})
        edit->setVisible(mode == 0);
    for (QWidget* edit :
         std::initializer_list<QWidget*>{&EdPHDAmount, &EdPHDPixel, &EdPHDTime, &EdPHDTimeOut})
        edit->setVisible(mode == 1);
    for (QWidget* edit : std::initializer_list<QWidget*>{&EdDitherRA, &EdDitherDec})
        edit->setVisible(mode == 2);
    // Whether the X and Y edits are usable depends on the mode too, so it is worked out again.
    CBDitherSpiralClick();
}

void TFormGUIMain::CBDitherSpiralClick()
{
    // The spiral takes the place of free X and Y shifts, so the two edits are open in mode 0 with
    // the spiral unticked.
    const bool free = CBDitherMode.ItemIndex() == 0 && !CBDitherSpiral.Checked();
    EdDitherX.setEnabled(free);
    EdDitherY.setEnabled(free);
}

void TFormGUIMain::ButDitherOKClick()
{
    // Storing comes first because the button's summary is made from the options and not from the
    // edits.
    StoreDitherSettings();
    GBDither.hide();
    BevelSeq.show();
    CBDitherGuide.SetChecked(true);
    // Called directly as well: if the box was already ticked, setting it again is no change and
    // would leave the old summary on the button.
    CBDitherGuideClick();
}

void TFormGUIMain::CBDitherGuideClick()
{
    ButDither.SetText(
        SeqPageText(TSequenceRunner::DitherSummary(GlobalOptions.Guide, CBDitherGuide.Checked())));
}

void TFormGUIMain::StoreDitherSettings()
{
    TGuideOptions& options = GlobalOptions.Guide;
    const int32_t mode = CBDitherMode.ItemIndex();
    options.DitherSizeX = EdDitherX.value();
    options.DitherSizeY = EdDitherY.value();
    options.DitherSizeRA = EdDitherRA.value();
    options.DitherSizeDec = EdDitherDec.value();
    options.DitherPeriod = EdDitherPeriod.value();
    options.DitherSpiral = CBDitherSpiral.Checked();
    // Each mode is held in two flags that are written together. Mode 0 clears all four, mode 1
    // sets the PHD pair and mode 2 the blind pair, so at most one pair is set after this.
    options.DitherPHD = options.DitherModePHD = mode == 1;
    options.DitherBlind = options.DitherModeBlind = mode == 2;
    options.DitherPHDAmount = EdPHDAmount.value();
    options.DitherPHDPixel = EdPHDPixel.value();
    options.DitherPHDTime = EdPHDTime.value();
    options.DitherPHDTimeOut = EdPHDTimeOut.value();
}

void TFormGUIMain::LoadDitherSettings()
{
    TGuideOptions& options = GlobalOptions.Guide;
    EdDitherX.setValue(options.DitherSizeX);
    EdDitherY.setValue(options.DitherSizeY);
    EdDitherRA.setValue(options.DitherSizeRA);
    EdDitherDec.setValue(options.DitherSizeDec);
    EdDitherPeriod.setValue(options.DitherPeriod);
    CBDitherSpiral.SetChecked(options.DitherSpiral);
    // These options are fractional but the edits take whole numbers: lrint rounds to the nearest,
    // so 2.6 is shown as 3, where a plain cast would give 2.
    EdPHDAmount.setValue(static_cast<int32_t>(std::lrint(options.DitherPHDAmount)));
    EdPHDPixel.setValue(options.DitherPHDPixel);
    EdPHDTime.setValue(static_cast<int32_t>(std::lrint(options.DitherPHDTime)));
    EdPHDTimeOut.setValue(static_cast<int32_t>(std::lrint(options.DitherPHDTimeOut)));
    int32_t mode = 0;
    // Either flag of a pair is enough to select its mode, and the missing one is set in the
    // options too, so later readers of one flag agree. PHD is tested first and wins when flags of
    // both modes are set.
    if (options.DitherPHD || options.DitherModePHD) {
        options.DitherPHD = options.DitherModePHD = true;
        mode = 1;
    } else if (options.DitherBlind || options.DitherModeBlind) {
        options.DitherBlind = options.DitherModeBlind = true;
        mode = 2;
    }
    CBDitherMode.SetItemIndex(mode);
    // Called directly so that label, visible edits and their enabled state fit the loaded mode
    // even if the index did not change.
    CBDitherModeChange();
}

} // namespace ov
