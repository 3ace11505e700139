#pragma once

#include "devicewindows/IFormScript.h"
#include "script/ScriptOutput.h"
#include "script/TScriptRunControl.h"
#include "vcl/SystemColors.h"
#include "vcl/TForm.h"
#include "vcl/TTimer.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QSplitter;

namespace ov {

class TXMButton;

namespace vcl {
class TMemo;
class TPaintBox;
class TPanel;
class TTextEditor;
struct TCharAttr;
} // namespace vcl

// The script window: the editor with the script text, the output pane and
// the run buttons. It owns the run control (TScriptRunControl), which runs
// the script in slices between turns of the event loop; events posted by
// the device windows and the 200 ms timer resume its waits. There is at
// most one; ShowScriptWindow makes and shows it.
class TFormScript : public vcl::TForm, public IFormScript, public IScriptRunView, public IScriptOutput
{
public:
    explicit TFormScript(QWidget* parent = nullptr);
    ~TFormScript() override;

    // The editor's indicators of the running line, the error line and the
    // search matches.
    static constexpr int kRunningIndicator = 8;
    static constexpr int kErrorIndicator = 9;
    static constexpr int kSearchIndicator = 10;

    // Controls.
    vcl::TTextEditor* MemoSource = nullptr;
    vcl::TMemo* MemoOutput = nullptr;
    QSplitter* Splitter1 = nullptr;
    vcl::TPanel* PanelTop = nullptr;
    TXMButton* ButRun = nullptr;
    TXMButton* ButStop = nullptr;
    TXMButton* ButPause = nullptr;
    TXMButton* ButLib = nullptr;
    TXMButton* ButMenu = nullptr;
    // The caret's row and column, drawn.
    vcl::TPaintBox* PBox = nullptr;
    QLabel* LabPause = nullptr;
    vcl::TTimer TimerScript{this};
    QMenu* MenuMain = nullptr;
    QMenu* MenuLib = nullptr;
    QAction* ItemUndo = nullptr;
    QAction* ItemUndoList = nullptr;
    QAction* ItemAutoscroll = nullptr;
    QAction* ItemClearOutput = nullptr;
    QAction* ItemDarkTheme = nullptr;

    // Fields.
    TScriptRunControl Runner{*this, *this};
    int32_t OutputLineCount = 0;
    QString CaretText;
    std::string SearchText;
    std::string LastSearchText;
    bool PrintDetected = false;
    bool PrintDetectArmed = true;
    bool EditedSinceSnapshot = false;
    std::function<void()> OnStop;

    // Entry points.
    bool CompileAndRun(bool clear) override;
    void RunScriptByName(const std::string& name) override;
    bool LoadLibraryScript(int32_t n);
    bool LoadScriptFile(const std::string& path) override;
    void SetSource(const std::vector<std::string>& lines);
    void ClearOutput() override;
    void SetOutputLines(int32_t n) override;
    bool IsActiveWindow() const override;
    bool IsWaiting() const { return Runner.IsWaiting(); }
    bool IsBusy() const { return Runner.IsBusy(); }
    void StopScript() { Runner.StopScript(); }
    void DetectPrintStatements();
    void UpdateLibraryMenu();
    void ApplyTheme();
    bool DarkThemeActive() const;
    // Finds Text from the first line (FromStart) or the row after the caret.
    void FindText(const std::string& text, bool fromStart);
    // Keeps the editor's text as the newest of six versions (unforced: at
    // most one per 5 s).
    void SnapshotSource(bool forced);
    // Loads example N of the menu.
    void DemoScript(int32_t n);
    std::string SourceText() override;
    const std::array<std::string, 6>& Versions() const { return versions_; }

    // Handlers.
    void ButRunClick();
    void ButStopClick() { Runner.StopScript(); }
    void ButPauseClick();
    void TimerScriptTimer();

    // IFormScript
    void SetClosing() override;
    void PostEvent(uint8_t code) override { Runner.PostEvent(code); }
    uint8_t ExecutorState() const override { return Runner.State(); }
    std::string VariableText(const std::string& name, bool& found) const override
    {
        return Runner.Script.GetVariableText(name, found);
    }

    // IScriptOutput
    void Write(const std::string& text) override;
    std::string Text() override { return outputText_; }

    // IScriptRunView
    void RunStateChanged() override;
    void ShowScriptError(const std::string& text) override;
    void ScheduleRunLoop() override;
    void ShowRunningLine(int32_t line) override;
    void WakeForEvents() override;

    // The caret's row and column into the caret box, when they moved.
    void ShowCaretPosition();

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void FormCreate() override;
    void FormShow() override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void SetCaption(const std::string& fileName);
    void FlushOutput();
    void MarkLines();
    void PBoxPaint();
    void SaveLastScript();
    void LoadLastScript();
    void CenterPausePanel();
    // The keyword, string and comment colours of one line of the editor.
    void MemoSourceGetLineAttr(const std::string& line, std::vector<vcl::TCharAttr>& attrs) const;

    vcl::TColor keywordColor_ = 0;
    vcl::TColor stringColor_ = 0;
    vcl::TColor commentColor_ = 0;
    std::string outputText_;
    QString pendingOutput_;
    bool outputCleared_ = false;
    bool flushScheduled_ = false;
    bool loopScheduled_ = false;
    std::array<std::string, 6> versions_;
    std::array<QDateTime, 6> versionTimes_;
    uint32_t versionTick_ = 0;
    bool versionTaken_ = false;
    int32_t caretRow_ = -1, caretColumn_ = -1;
    std::vector<QAction*> libraryItems_;
    std::vector<QAction*> versionItems_;
};

// The script window, null while it does not exist.
TFormScript* ScriptWindow();

// Installs ShowScriptWindow's maker (the program does at start); the window
// is made on first use and freed by DestroyScriptWindow.
void InstallScriptWindow();
void DestroyScriptWindow();

} // namespace ov
