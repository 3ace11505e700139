/*
 * Runs the script window, a source editor above an output pane, with menus for files, examples,
 * templates, fonts and library slots. Runner compiles and runs; the form hands it the source text,
 * timer ticks and queued RunLoop turns. RunStateChanged turns the runner's state into enabled
 * buttons and a read-only editor, and MarkLines redraws the line marks from the current line,
 * error line and search text. Earlier texts are kept in versions_, behind the undo list.
 * InstallScriptWindow registers the function that makes the single window on first show;
 * DestroyScriptWindow deletes it, which also saves the script.
 */
#include "script/fScript.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "devices/IFormGUITelescope.h"
#include "devicewindows/ScriptEvents.h"
#include "documents/forms/IFormGUIMain.h"
#include "platform/Clock.h"
#include "platform/TextFileUTF8.h"
#include "script/GenericSupport.h"
#include "script/ScriptAstroHooks.h"
#include "script/ScriptColouring.h"
#include "script/ScriptExamples.h"
#include "script/ScriptWindowPlacement.h"
#include "script/TFTelescope.h"
#include "script/fLibScript.h"
#include "script/fMonoFonts.h"
#include "ui/Look.h"
#include "ui/QKButton.h"
#include "ui/ScreenFonts.h"
#include "ui/TGripSplitter.h"
#include "ui/TranslatedText.h"
#include "vcl/Application.h"
#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtColors.h"
#include "vcl/TCanvas.h"
#include "vcl/TMainWindowForm.h"
#include "vcl/TMemo.h"
#include "vcl/TPaintBox.h"
#include "vcl/TPanel.h"
#include "vcl/TTextEditor.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>

namespace ov {

namespace {

// An example number as DemoScript receives it from kScriptExampleMenuOrder, not a menu position:
// the supernova search is the ninth caption.
constexpr int32_t kSupernovaExample = 7;

// Turns null by itself when the window is deleted, so the next show makes a new one.
QPointer<TFormScript> gScriptWindow;

// Running and error lines are marked in their first 80 characters.
constexpr int kMarkedColumns = 80;
// Least time between two versions that SnapshotSource takes on its own while the text is changing.
constexpr uint32_t kVersionPauseMs = 5000;

QColor Rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

QString ScriptQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Null until the window has been shown for the first time, and again after DestroyScriptWindow.
TFormScript* ScriptWindow()
{
    return gScriptWindow.data();
}

TFormScript::TFormScript(QWidget* parent) : vcl::TForm(parent)
{
    // Qt::Window keeps the form a top-level window even when it has a parent, and being non-modal
    // it leaves the other windows usable while a script runs.
    setWindowFlag(Qt::Window);
    setModal(false);
}

// The program closes: a move a script left running stops now, while the
// camera window and its telescope still exist.
void TFormScript::SetClosing()
{
    // Set before the moves are ended: a loop turn already queued by ScheduleRunLoop checks this
    // flag and does not enter RunLoop any more.
    Runner.AppClosing = true;
    TFTelescope::EndScriptMoves();
}

// Stops the timer and drops both stop callbacks first, so that nothing calls into a form being
// taken apart. The script is saved while the editor still exists, and the registered form is
// cleared only if it is this one.
TFormScript::~TFormScript()
{
    TimerScript.SetEnabled(false);
    Runner.OnStop = nullptr;
    OnStop = nullptr;
    SaveLastScript();
    if (FormScript() == this) SetFormScript(nullptr);
}

// The order matters: BuildMenus follows BuildControls, ApplyTheme needs the editor, the output
// pane and the dark theme item, and LoadLastScript needs the editor. SetFormScript comes last, so
// other code finds the form only when it is complete.
void TFormScript::FormCreate()
{
    BuildControls();
    BuildMenus();
    PrepareLook();
    for (TXMButton* button : {ButRun, ButStop, ButPause})
        button->CenterGlyph();
    setAcceptDrops(true);
    // Looks up the form's own OnStop at the time of the call, so it may be assigned or replaced
    // later.
    Runner.OnStop = [this] {
        if (OnStop) OnStop();
    };
    // The result is written back to the options, so ApplyTheme and the font dialog work with the
    // chosen name and not with the one stored before.
    GlobalOptions.Fonts.ScriptNameDark = ChooseMonoFont(GlobalOptions.Fonts.ScriptNameDark);
    GlobalOptions.Fonts.ScriptNameLight = ChooseMonoFont(GlobalOptions.Fonts.ScriptNameLight);
    ApplyTheme();
    LoadLastScript();
    ItemClearOutput->setChecked(GlobalOptions.Misc.ScriptCLS);
    TimerScript.SetInterval(TScriptRunControl::kTimerMs);
    TimerScript.OnTimer = [this](vcl::TComponent*) { TimerScriptTimer(); };
    TimerScript.SetEnabled(true);
    RunStateChanged();
    SetFormScript(this);
}

// The window may be shown while a script is running, when the library and the menu must stay
// disabled, as RunStateChanged also has it.
void TFormScript::FormShow()
{
    ButLib->setEnabled(!IsBusy());
    ButMenu->setEnabled(!IsBusy());
}

// Makes the widgets and connects their events. The button handlers reach MenuMain and MenuLib
// through the form when clicked, so BuildMenus can create those later.
void TFormScript::BuildControls()
{
    SetText(TranslatedText("Script"));
    resize(520, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PanelTop = new vcl::TPanel(this);
    auto* top = new QHBoxLayout(PanelTop);
    top->setContentsMargins(4, 4, 4, 4);
    const auto makeButton = [this, top](const char* caption, const char* name) {
        auto* button = new TXMButton(PanelTop);
        button->SetText(TranslatedText(caption));
        button->setObjectName(name);
        top->addWidget(button);
        return button;
    };
    ButRun = makeButton("Run", "ButRun");
    ButStop = makeButton("Stop", "ButStop");
    ButPause = makeButton("Pause", "ButPause");
    top->addStretch(1);
    PBox = new vcl::TPaintBox(PanelTop);
    PBox->setMinimumWidth(90);
    PBox->OnPaint = [this](vcl::TComponent*) { PBoxPaint(); };
    top->addWidget(PBox);
    ButLib = makeButton("Library", "ButLib");
    ButMenu = makeButton("Menu", "ButMenu");
    ButRun->OnClick = [this](vcl::TComponent*) { ButRunClick(); };
    ButStop->OnClick = [this](vcl::TComponent*) { ButStopClick(); };
    ButPause->OnClick = [this](vcl::TComponent*) { ButPauseClick(); };
    ButMenu->OnClick = [this](vcl::TComponent*) {
        MenuMain->popup(ButMenu->mapToGlobal(QPoint(0, ButMenu->height())));
    };
    ButLib->OnClick = [this](vcl::TComponent*) {
        // Slot names and files may have changed since the menu was last open, so the items are
        // refreshed before it pops up.
        UpdateLibraryMenu();
        MenuLib->popup(ButLib->mapToGlobal(QPoint(0, ButLib->height())));
    };
    layout->addWidget(PanelTop);

    Splitter1 = new TGripSplitter(Qt::Vertical, this);
    MemoSource = new vcl::TTextEditor(Splitter1);
    MemoSource->OnLineAttributes = [this](int32_t, const std::string& line,
                                          std::vector<vcl::TCharAttr>& attrs) {
        MemoSourceGetLineAttr(line, attrs);
    };
    // The marks are opaque boxes (alpha 255) drawn under the text, so the characters stay readable
    // on them. Each kind has its own indicator number and can be cleared and coloured separately.
    for (const auto& [indicator, style] : {std::pair{kRunningIndicator, QsciScintilla::FullBoxIndicator},
                                           std::pair{kErrorIndicator, QsciScintilla::FullBoxIndicator},
                                           std::pair{kSearchIndicator, QsciScintilla::FullBoxIndicator}}) {
        MemoSource->indicatorDefine(style, indicator);
        MemoSource->setIndicatorDrawUnder(true, indicator);
        MemoSource->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, indicator, 255);
    }
    // Two filters are needed: key presses arrive at the editor itself, mouse presses at its
    // viewport. eventFilter tells them apart by the watched object.
    MemoSource->installEventFilter(this);
    MemoSource->viewport()->installEventFilter(this);
    // Runs on typing and on every setText alike. The error line is cleared before MarkLines, which
    // would otherwise draw the old error mark again on changed text.
    QObject::connect(MemoSource, &QsciScintilla::textChanged, this, [this] {
        SnapshotSource(false);
        Runner.Script.ClearErrorLine();
        MarkLines();
    });
    QObject::connect(MemoSource, &QsciScintilla::cursorPositionChanged, this,
                     [this](int, int) { ShowCaretPosition(); });

    MemoOutput = new vcl::TMemo(Splitter1);
    MemoOutput->setReadOnly(true);
    Splitter1->addWidget(MemoSource);
    Splitter1->addWidget(MemoOutput);
    Splitter1->setStretchFactor(0, 4);
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);

    // Belongs to no layout, so that it can float over the editor; CenterPausePanel positions it by
    // hand.
    LabPause = new QLabel(QStringLiteral("P A U S E D"), this);
    LabPause->setAlignment(Qt::AlignCenter);
    LabPause->setStyleSheet(
        QStringLiteral("background: #c04040; color: white; font-weight: bold; padding: 8px"));
    LabPause->hide();
}

// Builds the main menu and the library menu once. Items whose state depends on the editor or the
// options are kept as members and brought up to date in aboutToShow, ApplyTheme or
// UpdateLibraryMenu.
void TFormScript::BuildMenus()
{
    MenuMain = new QMenu(this);
    QObject::connect(MenuMain->addAction(TranslatedText("Open")), &QAction::triggered, this, [this] {
        vcl::TFileDialogParams params;
        params.InitialDir = GlobalOptions.ScriptDir();
        params.Filter = "Text files  *.txt|*.txt|All files  *.*|*.*";
        if (vcl::UiServices().OpenFileDialog(params)) LoadScriptFile(params.FileName);
    });
    QObject::connect(MenuMain->addAction(TranslatedText("Save")), &QAction::triggered, this, [this] {
        vcl::TFileDialogParams params;
        params.InitialDir = GlobalOptions.ScriptDir();
        params.Filter = "Text files  *.txt|*.txt|All files  *.*|*.*";
        params.DefaultExt = "txt";
        params.OverwritePrompt = true;
        if (!vcl::UiServices().SaveFileDialog(params)) return;
        // The caption takes the new file name only after a successful write; on failure the old
        // one stays.
        if (!WriteScriptTextFile(params.FileName, SourceText()))
            vcl::UiServices().MessageBox("Script", "Cannot save file", vcl::MB_OK | vcl::MB_ICONERROR);
        else
            SetCaption(QFileInfo(ScriptQString(params.FileName)).fileName().toStdString());
    });
    QObject::connect(MenuMain->addAction(TranslatedText("New")), &QAction::triggered, this, [this] {
        if (vcl::UiServices().MessageBox(Translate("Confirm"), Translate("New script?"),
                                         vcl::MB_OKCANCEL | vcl::MB_ICONQUESTION) == vcl::IDOK)
            SetSource({});
    });
    ItemUndo = MenuMain->addAction(TranslatedText("Undo"));
    QObject::connect(ItemUndo, &QAction::triggered, this, [this] { MemoSource->undo(); });
    QMenu* undoList = MenuMain->addMenu(TranslatedText("Undo list"));
    ItemUndoList = undoList->menuAction();
    // The index is captured by value and item i stands for versions_[i], the newest at 0. The
    // items get their times as text when the menu opens.
    for (int i = 0; i < 6; ++i) {
        QAction* item = undoList->addAction(QString());
        QObject::connect(item, &QAction::triggered, this, [this, i] {
            // Works on a copy, because setText fires textChanged, and SnapshotSource may then
            // shift the entries of versions_.
            const std::string text = versions_[static_cast<size_t>(i)];
            MemoSource->setText(ScriptQString(text));
        });
        versionItems_.push_back(item);
    }
    QMenu* examples = MenuMain->addMenu(TranslatedText("Examples"));
    // Runs parallel to kScriptExampleMenuOrder: caption i belongs to the example number stored
    // there at i. The loop takes its length from that table, so a new entry there needs a caption
    // here at the same position.
    const char* const exampleCaptions[] = {
        "Camera",           "Telescope",         "Sequencer",         "Basic 1",
        "Basic 2",          "Basic 3",           "Basic 4",           "Basic 5",
        "Supernova search", "Asteroid search 1", "Asteroid search 2", "Automosaic 1",
        "Automosaic 2",     "Automosaic 3"};
    for (size_t i = 0; i < std::size(kScriptExampleMenuOrder); ++i) {
        const int32_t n = kScriptExampleMenuOrder[i];
        QObject::connect(examples->addAction(TranslatedText(exampleCaptions[i])), &QAction::triggered, this,
                         [this, n] { DemoScript(n); });
    }
    QMenu* templates = MenuMain->addMenu(TranslatedText("Templates"));
    QObject::connect(
        templates->addAction(TranslatedText("Selected images") + " 1"), &QAction::triggered, this, [this] {
            vcl::TFileDialogParams params;
            params.DefaultExt = "fit";
            params.MultiSelect = true;
            if (!vcl::UiServices().OpenFileDialog(params)) return;
            if (params.Files.size() < 2)
                vcl::UiServices().MessageBox("Script", Translate("Please select at least 2 images"),
                                             vcl::MB_OK | vcl::MB_ICONINFORMATION);
            SetSource(ScriptTemplateSelectedImages1(params.Files));
        });
    QObject::connect(templates->addAction(TranslatedText("Selected images") + " 2"), &QAction::triggered,
                     this, [this] { SetSource(ScriptTemplateSelectedImages2()); });
    QObject::connect(
        templates->addAction(TranslatedText("Selected folder") + " 1"), &QAction::triggered, this, [this] {
            std::string folder;
            if (vcl::UiServices().FolderDialog(Translate("Select a folder with some images"), folder))
                SetSource(ScriptTemplateSelectedFolder1(folder));
        });
    QObject::connect(templates->addAction(TranslatedText("Selected folder") + " 2"), &QAction::triggered,
                     this, [this] { SetSource(ScriptTemplateSelectedFolder2()); });
    MenuMain->addSeparator();
    ItemAutoscroll = MenuMain->addAction(TranslatedText("Autoscroll when run"));
    ItemAutoscroll->setCheckable(true);
    ItemAutoscroll->setChecked(true);
    ItemClearOutput = MenuMain->addAction(TranslatedText("Clear output panel"));
    ItemClearOutput->setCheckable(true);
    // triggered fires for the user's click but not for setChecked, so the setting of the check
    // mark in FormCreate does not write the option back.
    QObject::connect(ItemClearOutput, &QAction::triggered, this,
                     [](bool checked) { GlobalOptions.Misc.ScriptCLS = checked; });
    ItemDarkTheme = MenuMain->addAction(TranslatedText("Dark theme"));
    ItemDarkTheme->setCheckable(true);
    QObject::connect(ItemDarkTheme, &QAction::triggered, this, [this] {
        // The value is flipped in the option, not read from the item; ApplyTheme then sets the
        // check mark from the option.
        GlobalOptions.Misc.ScriptTheme = GlobalOptions.Misc.ScriptTheme == 1 ? 0 : 1;
        ApplyTheme();
    });
    QObject::connect(MenuMain->addAction(TranslatedText("Font") + " ..."), &QAction::triggered, this, [this] {
        TFontOptions& fonts = GlobalOptions.Fonts;
        // Filled by position, so the order must stay that of TChoice: light name, dark name, size
        // delta, bold light, bold dark.
        TFormMonoFonts::TChoice choice{fonts.ScriptNameLight, fonts.ScriptNameDark, fonts.ScriptSizeDelta,
                                       fonts.ScriptBoldLight, fonts.ScriptBoldDark};
        if (ShowMonoFontsDialog(DarkThemeActive(), choice) != vcl::mrOk) return;
        fonts.ScriptNameLight = choice.Light;
        fonts.ScriptNameDark = choice.Dark;
        fonts.ScriptSizeDelta = choice.SizeDelta;
        fonts.ScriptBoldLight = choice.BoldLight;
        fonts.ScriptBoldDark = choice.BoldDark;
        ApplyTheme();
    });
    QObject::connect(MenuMain->addAction(TranslatedText("Font") + " +"), &QAction::triggered, this, [this] {
        // The font is a local copy used for the step only. What lasts is ScriptSizeDelta, from
        // which ApplyTheme builds the editor's font again.
        QFont font = MemoSource->EditorFont();
        ChangeFontSizeStep(font, true, GlobalOptions.Fonts.ScriptSizeDelta);
        ApplyTheme();
    });
    QObject::connect(MenuMain->addAction(TranslatedText("Font") + " -"), &QAction::triggered, this, [this] {
        QFont font = MemoSource->EditorFont();
        ChangeFontSizeStep(font, false, GlobalOptions.Fonts.ScriptSizeDelta);
        ApplyTheme();
    });
    MenuMain->addSeparator();
    QObject::connect(MenuMain->addAction(TranslatedText("Other ...")), &QAction::triggered, this,
                     [] { ShowHelpContext(1210); });
    QObject::connect(MenuMain->addAction(TranslatedText("Help")), &QAction::triggered, this,
                     [] { ShowHelpContext(1200); });
    // Hides the unused versions and labels the others with the time they were taken. Versions fill
    // from the front, so the list is enabled exactly when its first item is visible.
    QObject::connect(MenuMain, &QMenu::aboutToShow, this, [this] {
        ItemUndo->setEnabled(MemoSource->isUndoAvailable());
        for (size_t i = 0; i < versionItems_.size(); ++i) {
            versionItems_[i]->setVisible(!versions_[i].empty());
            versionItems_[i]->setText(versionTimes_[i].toString(QStringLiteral("hh:mm:ss")));
        }
        ItemUndoList->setEnabled(!versionItems_.empty() && versionItems_.front()->isVisible());
    });

    MenuLib = new QMenu(this);
    QObject::connect(MenuLib->addAction(TranslatedText("Configure")), &QAction::triggered, this, [this] {
        if (ShowLibScriptDialog() == vcl::mrOk) UpdateLibraryMenu();
    });
    MenuLib->addSeparator();
    // Slots count from 1 to 8 and items from 0, so slot n is libraryItems_[n - 1], which
    // UpdateLibraryMenu relies on.
    for (int32_t n = 1; n <= 8; ++n) {
        QAction* item = MenuLib->addAction(QString());
        QObject::connect(item, &QAction::triggered, this, [this, n] { LoadLibraryScript(n); });
        libraryItems_.push_back(item);
    }
    UpdateLibraryMenu();
}

// A slot without a file shows as \"Script\" and its number and is disabled, so the menu never asks
// LoadLibraryScript for an empty path.
void TFormScript::UpdateLibraryMenu()
{
    for (int32_t n = 1; n <= 8; ++n) {
        QAction* item = libraryItems_[static_cast<size_t>(n - 1)];
        const bool hasFile = !GlobalOptions.Filters.GetScriptFile(n).empty();
        item->setText(hasFile ? ScriptQString(GlobalOptions.Filters.GetScriptName(n))
                              : TranslatedText("Script") + " " + QString::number(n));
        item->setEnabled(hasFile);
    }
}

std::string TFormScript::SourceText()
{
    return MemoSource->text().toStdString();
}

// A dark skin wins over the option: ScriptTheme 0 gives a light editor only under a light skin.
// The menu's check mark shows the option alone.
bool TFormScript::DarkThemeActive() const
{
    return GlobalOptions.Misc.ScriptTheme == 1 || IsDarkSkin();
}

// Sets fonts, colours and marks again from the options, the skin and the pause state, keeping
// nothing from the last call. It must therefore be called after a change to any of these, as the
// font items and ButPauseClick do.
void TFormScript::ApplyTheme()
{
    const bool dark = DarkThemeActive();
    const QPalette system = QApplication::palette();
    const QColor window = system.color(QPalette::Base), face = system.color(QPalette::Button);
    const QColor text = dark ? Rgb(239, 239, 239) : system.color(QPalette::Text);
    const bool paused = Runner.PauseDown;
    // A pause greys the source background, so the frozen state shows in the editor as well as on
    // the label.
    const QColor background = paused ? (dark ? Rgb(96, 96, 96) : face) : (dark ? Rgb(36, 36, 36) : window);
    QFont font(
        ScriptQString(dark ? GlobalOptions.Fonts.ScriptNameDark : GlobalOptions.Fonts.ScriptNameLight));
    font.setBold(dark ? GlobalOptions.Fonts.ScriptBoldDark : GlobalOptions.Fonts.ScriptBoldLight);
    SetFontSizeStep(font, GlobalOptions.Fonts.ScriptSizeDelta);
    // MemoSourceGetLineAttr reads these three colours, so they are set before Restyle below.
    keywordColor_ = vcl::FromQColor(dark ? Rgb(64, 220, 255) : Rgb(0, 0, 255));
    stringColor_ = vcl::FromQColor(dark ? Rgb(255, 152, 200) : Rgb(224, 0, 144));
    commentColor_ = vcl::FromQColor(dark ? Rgb(168, 152, 112) : Rgb(192, 128, 0));
    MemoSource->SetEditorFont(font);
    MemoSource->SetEditorColors(vcl::FromQColor(background), vcl::FromQColor(text));
    MemoSource->setIndicatorForegroundColor(dark ? Rgb(112, 120, 48) : Rgb(240, 255, 128), kRunningIndicator);
    // The light error mark is the window colour with green and blue lowered by 20, not below 0:
    // white (255, 255, 255) gives (255, 235, 235), a pale red.
    MemoSource->setIndicatorForegroundColor(
        dark ? Rgb(160, 64, 64)
             : QColor(window.red(), std::max(0, window.green() - 20), std::max(0, window.blue() - 20)),
        kErrorIndicator);
    MemoSource->setIndicatorForegroundColor(dark ? Rgb(64, 112, 64) : Rgb(176, 240, 176), kSearchIndicator);
    QPalette output = MemoOutput->palette();
    output.setColor(QPalette::Base, dark ? Rgb(64, 64, 64) : face);
    output.setColor(QPalette::Text, dark ? Rgb(224, 224, 192) : text);
    MemoOutput->setPalette(output);
    MemoOutput->setFont(font);
    ItemDarkTheme->setChecked(GlobalOptions.Misc.ScriptTheme == 1);
    MemoSource->Restyle();
    MarkLines();
}

// Colours one line for the editor: ScriptLineSpans finds the keywords, strings and comments, and
// the foreground of each byte they cover is set. Bytes outside the spans keep the attributes they
// came with.
void TFormScript::MemoSourceGetLineAttr(const std::string& line, std::vector<vcl::TCharAttr>& attrs) const
{
    const std::u16string units =
        QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).toStdU16String();
    // The spans count UTF-16 units, the attributes bytes of UTF-8: the byte
    // where each unit starts.
    std::vector<size_t> byteOf(units.size() + 1, 0);
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        // Length in UTF-8 of each unit. A surrogate pair takes 4 bytes, all counted at its first
        // half, so the second adds 0. For \"aé€\" the lengths 1, 2 and 3 make byteOf 0, 1, 3, 6.
        const size_t bytes = c < 0x80                      ? 1
                             : c < 0x800                   ? 2
                             : (c >= 0xD800 && c < 0xDC00) ? 4
                             : (c >= 0xDC00 && c < 0xE000) ? 0
                                                           : 3;
        byteOf[i + 1] = byteOf[i] + bytes;
    }
    for (const TScriptSpan& span : ScriptLineSpans(units)) {
        const vcl::TColor color = span.Kind == skKeyword  ? keywordColor_
                                  : span.Kind == skString ? stringColor_
                                                          : commentColor_;
        const size_t from = byteOf[static_cast<size_t>(span.Start)];
        // Cut to the size of attrs, so a span reaching past the attributes supplied writes nothing
        // beyond them.
        const size_t to = std::min(byteOf[static_cast<size_t>(span.Start + span.Length)], attrs.size());
        for (size_t b = from; b < to; ++b)
            attrs[b].Fore = color;
    }
}

// An empty name leaves the bare title. The search marks are dropped with the old caption, but
// LastSearchText stays, so F3 can go on with the same word.
void TFormScript::SetCaption(const std::string& fileName)
{
    SetText(fileName.empty() ? TranslatedText("Script")
                             : TranslatedText("Script") + " - " + ScriptQString(fileName));
    SearchText.clear();
    MarkLines();
}

// Puts the current text at the front of versions_ and lets the oldest drop out. Unforced calls
// come with every text change and do nothing until kVersionPauseMs has passed since the last
// version, so steady typing still yields one about every five seconds.
void TFormScript::SnapshotSource(bool forced)
{
    const uint32_t now = platform::TickCount();
    if (forced) {
        versionTaken_ = false;
    } else if (versionTaken_) {
        const uint32_t difference = now - versionTick_;
        // Takes the distance in either direction, so a wrap of the 32-bit tick counter does no
        // harm: a version at 0xFFFFFFF0 and a call at 0x10 differ by 0x20, which is 32 ms and too
        // soon.
        const uint32_t absolute = difference > 0x80000000u ? 0u - difference : difference;
        if (absolute < kVersionPauseMs) return;
    }
    // Goes from the back to the front, so each entry is moved on before its place is overwritten.
    for (size_t i = versions_.size() - 1; i > 0; --i) {
        versions_[i] = std::move(versions_[i - 1]);
        versionTimes_[i] = versionTimes_[i - 1];
    }
    versions_[0] = SourceText();
    versionTimes_[0] = QDateTime::currentDateTime();
    versionTick_ = now;
    versionTaken_ = true;
}

// Replaces the source by generated lines, for examples, templates and the empty new script. Text
// typed since the last forced version is stored first, so the undo list can bring it back.
void TFormScript::SetSource(const std::vector<std::string>& lines)
{
    if (EditedSinceSnapshot) {
        // Cleared before the replacement, so that a second one without typing in between does not
        // store another forced version.
        EditedSinceSnapshot = false;
        SnapshotSource(true);
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    MemoSource->setText(ScriptQString(text));
    MemoSource->setCursorPosition(0, 0);
    SetCaption({});
}

// Loads a file into the editor and returns whether there is a script to run. The file is read
// before anything else changes, so after a failure the text, the versions and the caption are as
// they were.
bool TFormScript::LoadScriptFile(const std::string& path)
{
    // Stands for the text already in the editor: nothing is loaded, and success lets
    // RunScriptByName go on to run it.
    if (path == "<CURRENT>") return true;
    const std::optional<std::string> text = ReadScriptTextFile(ScriptPath(path));
    if (!text) {
        vcl::UiServices().MessageBox(Translate("Script"), ScriptNotReadText(path, ScriptPath(path)),
                                     vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    if (EditedSinceSnapshot) {
        EditedSinceSnapshot = false;
        SnapshotSource(true);
    }
    MemoSource->setText(ScriptQString(*text));
    SetCaption(QFileInfo(ScriptQString(ScriptPath(path))).fileName().toStdString());
    return true;
}

// The range is checked here because n can come from callers other than the menu, which passes only
// 1 to 8.
bool TFormScript::LoadLibraryScript(int32_t n)
{
    if (n < 1 || n > 8) {
        vcl::UiServices().MessageBox("Script", "Script index not valid: #" + std::to_string(n),
                                     vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    return LoadScriptFile(GlobalOptions.Filters.GetScriptFile(n));
}

// Resolves the name, loads the file and then acts like a click on Run. Either failure shows a
// message and starts nothing, so the script that was in the editor is not run by mistake.
void TFormScript::RunScriptByName(const std::string& name)
{
    const std::string path = ResolveScriptName(name);
    if (path.empty()) {
        vcl::UiServices().MessageBox(Translate("Script"), ScriptNotFoundText(name),
                                     vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    if (LoadScriptFile(path)) ButRunClick();
}

// Puts example n into the editor without running it. An unknown number yields no lines and leaves
// the current source untouched.
void TFormScript::DemoScript(int32_t n)
{
    const std::vector<std::string> lines = ScriptExampleLines(ScriptExamplesText(), n);
    if (lines.empty()) return;
    SetSource(lines);
    MemoSource->setFocus();
    // The supernova search slews through the telescope window's targets: its
    // demonstration list is put there.
    if (n == kSupernovaExample) {
        // Each step can open the window that the next one looks up, so queued events are processed
        // in between and every window is tested before use.
        if (FormGUIMain() == nullptr && FormGUIMainMaker()) FormGUIMainMaker()();
        vcl::ProcessMessages();
        if (IFormGUIMain* camera = FormGUIMain()) camera->ClickTelescope();
        vcl::ProcessMessages();
        if (IFormGUITelescope* telescope = FormGUITelescope()) telescope->FillDemoTargets();
    }
    DetectPrintStatements();
    // Set here whatever PrintDetectArmed says, so every example that prints gets the larger output
    // pane on its next run.
    if (SourceText().find("print") != std::string::npos || SourceText().find("Print") != std::string::npos)
        PrintDetected = true;
}

// Works once per arming: after a hit it disarms itself. It looks for the two spellings anywhere in
// the text, so a comment containing the word counts too.
void TFormScript::DetectPrintStatements()
{
    if (!PrintDetectArmed) return;
    const std::string text = SourceText();
    if (text.find("print") == std::string::npos && text.find("Print") == std::string::npos) return;
    PrintDetected = true;
    PrintDetectArmed = false;
}

// Refuses while a script is busy, so a caller cannot replace a running program; false then means
// that nothing was started.
bool TFormScript::CompileAndRun(bool clear)
{
    if (IsBusy()) return false;
    return Runner.CompileAndRun(SourceText(), clear);
}

void TFormScript::ButRunClick()
{
    Runner.PressRun(GlobalOptions.Misc.ScriptCLS);
}

// Flips the runner's pause flag first, because ApplyTheme reads it for the background colour.
void TFormScript::ButPauseClick()
{
    Runner.SetPauseDown(!Runner.PauseDown);
    ApplyTheme();
}

// Centres the label in the area below the button bar, after adjustSize has given it its final
// size. With a form of 520 by 600, a bar of 40 and a label of 120 by 30 it goes to x 200, y 40 +
// 530 / 2 = 305.
void TFormScript::CenterPausePanel()
{
    LabPause->adjustSize();
    const int top = PanelTop->height();
    LabPause->move((width() - LabPause->width()) / 2, top + (height() - top - LabPause->height()) / 2);
    LabPause->raise();
}

// Derives every control from Runner.State(), where 0 means stopped, so it can be called at any
// time and as often as needed. While a script runs, the source is read-only and the library and
// the menu are disabled, which keeps the text in step with the marked lines.
void TFormScript::RunStateChanged()
{
    const uint8_t state = Runner.State();
    const bool stopped = state == 0;
    // Run also works during a timed wait, when the click goes to Runner.PressRun.
    ButRun->setEnabled(stopped || state == ssTimedWait);
    ButStop->setEnabled(!stopped);
    ButPause->setEnabled(!stopped);
    ButPause->SetDown(Runner.PauseDown);
    ButLib->setEnabled(stopped);
    ButMenu->setEnabled(stopped);
    MemoSource->setReadOnly(!stopped);
    // Width 0 hides the caret, which ShowRunningLine moves about while the script runs.
    MemoSource->setCaretWidth(stopped ? 1 : 0);
    PBox->setVisible(stopped);
    LabPause->setVisible(Runner.PauseDown && !stopped);
    if (LabPause->isVisible()) CenterPausePanel();
    // Before the first line of a run is shown, a script known to print gets an output pane of at
    // least 100 pixels. Sizes of 500 and 40 become 440 and 100. The flag is used up, so a pane the
    // user shrinks later is left alone.
    if (!stopped && Runner.LastShownLine == -1 && PrintDetected) {
        PrintDetected = false;
        const QList<int> sizes = Splitter1->sizes();
        if (sizes.size() == 2 && sizes[1] < 100) Splitter1->setSizes({sizes[0] + sizes[1] - 100, 100});
    }
    MarkLines();
}

// Flushes at once instead of waiting for the timer, so the error text is already in the pane when
// the modal message opens. The timer still queued then finds nothing to add.
void TFormScript::ShowScriptError(const std::string& text)
{
    Write(text);
    FlushOutput();
    MarkLines();
    vcl::UiServices().MessageBox("Script", text, vcl::MB_OK | vcl::MB_ICONERROR);
}

// Queues one turn of the runner's loop, so the event loop runs between turns and the window stays
// responsive. Requests made while one is waiting are merged into it. With the form as context, a
// waiting turn is dropped if the form is deleted.
void TFormScript::ScheduleRunLoop()
{
    if (loopScheduled_) return;
    loopScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before RunLoop, so that the loop can schedule its own next turn.
        loopScheduled_ = false;
        if (!Runner.AppClosing) Runner.RunLoop();
    });
}

// The queued call runs later in the form's thread, so this may be called from another thread and
// never dispatches events inside the caller.
void TFormScript::WakeForEvents()
{
    QMetaObject::invokeMethod(
        this, [this] { Runner.DispatchEvents(); }, Qt::QueuedConnection);
}

// Marks the running line and, with autoscroll on, brings it into view. Lines count from 1 here and
// from 0 in the editor; a value below 1 only refreshes the marks.
void TFormScript::ShowRunningLine(int32_t line)
{
    MarkLines();
    if (!ItemAutoscroll->isChecked() || line < 1) return;
    const int first = static_cast<int>(MemoSource->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
    const int visible = static_cast<int>(MemoSource->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    int row = first + 1 < line - 1 ? (line - 1) + visible / 4 : line - 1;
    row = std::clamp(row, 0, std::max(0, MemoSource->lines() - 1));
    MemoSource->setCursorPosition(row, 0);
    MemoSource->ensureLineVisible(row);
}

// Takes one line of output, or kClsMarker to empty the pane. The text is kept twice: outputText_
// holds everything since the last clear, pendingOutput_ only what the pane has not received yet.
void TFormScript::Write(const std::string& text)
{
    if (text == kClsMarker) {
        // Lines not yet shown are dropped with the rest. The flag makes FlushOutput empty the pane
        // before it adds lines written after the clear in the same turn.
        outputText_.clear();
        pendingOutput_.clear();
        outputCleared_ = true;
        OutputLineCount = 0;
    } else {
        // The break goes before a line, not after it, so the output never ends in an empty line of
        // its own: \"a\" then \"b\" sends \"a\" and \"\\nb\" to the pane.
        const std::string separated = OutputLineCount > 0 ? "\n" + text : text;
        outputText_ += (OutputLineCount > 0 ? "\r\n" : "") + text;
        pendingOutput_ += ScriptQString(separated);
        ++OutputLineCount;
    }
    // The pane is fed once per turn of the event loop, however many lines a
    // turn writes.
    if (flushScheduled_) return;
    flushScheduled_ = true;
    QTimer::singleShot(0, this, [this] { FlushOutput(); });
}

// Moves the waiting output into the pane, clearing first if asked to. Direct calls are fine at any
// time: with nothing waiting it changes nothing.
void TFormScript::FlushOutput()
{
    flushScheduled_ = false;
    if (outputCleared_) {
        MemoOutput->clear();
        outputCleared_ = false;
    }
    if (pendingOutput_.isEmpty()) return;
    // textCursor returns a copy, so the text is added at the end wherever the user last clicked in
    // the pane.
    QTextCursor cursor = MemoOutput->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(pendingOutput_);
    pendingOutput_.clear();
    MemoOutput->verticalScrollBar()->setValue(MemoOutput->verticalScrollBar()->maximum());
}

// Goes through Write, so that the clear keeps its place among lines that are still waiting.
void TFormScript::ClearOutput()
{
    Write(std::string(kClsMarker));
}

// Sizes the output pane for n lines, held to 1 to 200, plus 8 pixels. With a line spacing of 16, 5
// lines need 88, so panes of 500 and 100 become 512 and 88. The source is left at least 20.
void TFormScript::SetOutputLines(int32_t n)
{
    const int height = MemoOutput->fontMetrics().lineSpacing() * std::clamp(n, 1, 200) + 8;
    const QList<int> sizes = Splitter1->sizes();
    if (sizes.size() == 2) Splitter1->setSizes({std::max(20, sizes[0] + sizes[1] - height), height});
}

bool TFormScript::IsActiveWindow() const
{
    return isActiveWindow();
}

// Wipes the three kinds of marks and draws them again from the runner's lines and SearchText, so
// callers change that state first and then call this. It may be called before the editor exists.
void TFormScript::MarkLines()
{
    if (MemoSource == nullptr) return;
    const int lines = MemoSource->lines();
    for (const int indicator : {kRunningIndicator, kErrorIndicator, kSearchIndicator})
        MemoSource->clearIndicatorRange(0, 0, lines, 0, indicator);
    const auto markLine = [this, lines](int line1, int indicator) {
        // Lines count from 1 here; 0 or a line past the end, possible once the text has become
        // shorter, is left unmarked.
        if (line1 < 1 || line1 > lines) return;
        // The line text comes with its line break, which is cut off so that the mark ends with the
        // visible characters. An empty line gets no mark.
        const int length =
            static_cast<int>(MemoSource->text(line1 - 1).remove(QRegularExpression("[\r\n]+$")).size());
        MemoSource->fillIndicatorRange(line1 - 1, 0, line1 - 1, std::min(kMarkedColumns, length), indicator);
    };
    if (IsBusy()) markLine(Runner.Script.CurrentLine(), kRunningIndicator);
    if (Runner.Script.GetErrorLine() > 0) markLine(Runner.Script.GetErrorLine(), kErrorIndicator);
    if (!SearchText.empty()) {
        const std::u16string needle = ScriptQString(SearchText).toStdU16String();
        for (int line = 0; line < lines; ++line)
            for (const int32_t at : ScriptSearchMatches(MemoSource->text(line).toStdU16String(), needle))
                MemoSource->fillIndicatorRange(line, at, line, at + static_cast<int>(needle.size()),
                                               kSearchIndicator);
    }
}

// Goes to the next line containing the text, ignoring case, and marks its matches through
// SearchText. Ctrl+F searches from the top, F3 from the line after the caret, so further matches
// on the caret's line are passed over. The search does not wrap round.
void TFormScript::FindText(const std::string& text, bool fromStart)
{
    int row = 0, column = 0;
    MemoSource->getCursorPosition(&row, &column);
    const int first = fromStart ? 0 : row + 1;
    const QString needle = ScriptQString(text).toLower();
    for (int line = first; line < MemoSource->lines(); ++line) {
        const int at = static_cast<int>(MemoSource->text(line).toLower().indexOf(needle));
        if (needle.isEmpty() || at < 0) continue;
        SearchText = needle.toStdString();
        LastSearchText = SearchText;
        const int visible = static_cast<int>(MemoSource->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
        // Puts the match in the middle of the view: with 30 lines on screen, a match in row 100
        // makes row 85 the first visible one.
        MemoSource->setFirstVisibleLine(std::max(0, line - visible / 2));
        MemoSource->setCursorPosition(line, at);
        MarkLines();
        return;
    }
    vcl::UiServices().Beep();
    // A new search that fails forgets the word and its marks. An F3 that runs past the last match
    // only beeps and keeps them.
    if (fromStart) {
        SearchText.clear();
        LastSearchText.clear();
        MarkLines();
    }
}

// Called from the cursor signal and from the timer, so it returns early while the caret has not
// moved and repaints only on a change. Row 0, column 4 is shown as 1 : 5.
void TFormScript::ShowCaretPosition()
{
    int row = 0, column = 0;
    MemoSource->getCursorPosition(&row, &column);
    if (row == caretRow_ && column == caretColumn_) return;
    caretRow_ = row;
    caretColumn_ = column;
    CaretText = QStringLiteral("  %1 : %2  ").arg(row + 1).arg(column + 1);
    PBox->update();
}

// Draws the caret position in a frame that is open at the top. The clear brush keeps the text from
// painting a background of its own.
void TFormScript::PBoxPaint()
{
    vcl::TCanvas& canvas = PBox->Canvas();
    const int32_t w = PBox->width();
    const int32_t h = PBox->height();
    canvas.Pen.Color = vcl::clBtnShadow;
    canvas.MoveTo(0, 0);
    canvas.LineTo(0, h - 1);
    canvas.LineTo(w - 1, h - 1);
    canvas.LineTo(w - 1, -1);
    canvas.Brush.Style = vcl::bsClear;
    canvas.TextOut((w - canvas.TextWidth(CaretText)) / 2, h / 4, CaretText);
}

void TFormScript::TimerScriptTimer()
{
    Runner.Tick();
    if (!IsBusy() && MemoSource->hasFocus()) ShowCaretPosition();
}

// Handles F3, Ctrl+F and the font zoom before the editor sees them. Returning true swallows the
// key; everything else goes on to the base class and then to the editor.
bool TFormScript::eventFilter(QObject* watched, QEvent* event)
{
    // A click into the source ends the display of search matches; LastSearchText is kept for F3.
    if (watched == MemoSource->viewport() && event->type() == QEvent::MouseButtonPress &&
        !SearchText.empty()) {
        SearchText.clear();
        MarkLines();
    }
    if (watched == MemoSource && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Shift and Ctrl count for the shortcuts, so a keypad flag on the key does not get in
        // their way.
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        if (key->key() == Qt::Key_F3 && mods == Qt::NoModifier) {
            if (!LastSearchText.empty()) FindText(LastSearchText, false);
            return true;
        }
        if (key->key() == Qt::Key_F && mods == Qt::ControlModifier) {
            if (const auto text =
                    vcl::UiServices().InputBox(Translate("Find"), Translate("Find"), LastSearchText))
                FindText(*text, true);
            return true;
        }
        if (key->modifiers() & Qt::ControlModifier) {
            // Other Ctrl combinations leave the code at 0 and go on to the editor.
            int32_t code = key->key() == Qt::Key_0       ? '0'
                           : key->key() == Qt::Key_Plus  ? vcl::VK_ADD
                           : key->key() == Qt::Key_Minus ? vcl::VK_SUBTRACT
                                                         : 0;
            QFont font = MemoSource->EditorFont();
            if (code != 0 && HandleFontZoomKey(code, vcl::TShiftState{vcl::ssCtrl}, font, 0.5,
                                               GlobalOptions.Fonts.ScriptSizeDelta)) {
                ApplyTheme();
                return true;
            }
        }
        // Any key that produces text counts as an edit, which makes SetSource and LoadScriptFile
        // store the old text before they replace it.
        if (!key->text().isEmpty()) EditedSinceSnapshot = true;
        // The editor keeps to the first 256 character codes.
        for (const QChar c : key->text())
            if (c.unicode() >= 256) return true;
    }
    return vcl::TForm::eventFilter(watched, event);
}

void TFormScript::changeEvent(QEvent* event)
{
    vcl::TForm::changeEvent(event);
    // A minimised script window gives the image menus and, a moment later,
    // the keyboard back to the active image.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && OVMasterImage != nullptr) {
        OVMasterImage->ReenableImageControl();
        OVMasterImage->RefocusImageLater();
    }
}

void TFormScript::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Only the first of several dropped files is used, and only with the ending bas or txt in any
// case; anything else just beeps.
void TFormScript::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    const QString file = urls.first().toLocalFile();
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QStringLiteral("bas") || suffix == QStringLiteral("txt"))
        LoadScriptFile(file.toStdString());
    else
        vcl::UiServices().Beep();
    event->acceptProposedAction();
}

// Restores the script saved by SaveLastScript, or the welcome text when there is none; if neither
// can be read, the editor stays empty. The forced version makes the restored text available in the
// undo list.
void TFormScript::LoadLastScript()
{
    const std::string last = GlobalOptions.ConfigDir() + "LastScriptOV90.txt";
    std::optional<std::string> text = ReadScriptTextFile(last);
    if (!text) text = ReadScriptTextFile(GlobalOptions.ScriptDir() + "Welcome.txt");
    if (!text) return;
    MemoSource->setText(ScriptQString(*text));
    EditedSinceSnapshot = false;
    SnapshotSource(true);
}

// A text of one line or none is not saved, so closing an empty editor leaves the last saved script
// in place. The editor is null if the form was never fully created.
void TFormScript::SaveLastScript()
{
    if (MemoSource == nullptr || MemoSource->lines() <= 1) return;
    WriteScriptTextFile(GlobalOptions.ConfigDir() + "LastScriptOV90.txt", SourceText());
}

// Registers the function that shows the window, so that callers elsewhere need not know this
// class. The window is made on the first call and reused afterwards.
void InstallScriptWindow()
{
    InstallScriptAstroHooks();
    ScriptWindowShower() = [](vcl::TCustomForm* nextTo, bool reposition) {
        QWidget* main = vcl::FindForm<vcl::TMainWindowForm>();
        QWidget* reference = nextTo != nullptr ? &nextTo->Widget() : main;
        // A missing or hidden neighbour gives no useful position, so the main window takes its
        // place; without that one either, the window is not moved at all.
        if (reference == nullptr || !reference->isVisible()) reference = main;
        // Noted before the form is made, because PlaceScriptWindow treats a new window differently
        // from one that already has its place.
        const bool created = gScriptWindow.isNull();
        if (created) gScriptWindow = vcl::CreateForm<TFormScript>();
        TFormScript* window = gScriptWindow.data();
        if (reference != nullptr) {
            const QRect r = reference->frameGeometry();
            const QScreen* screen = reference->screen();
            const int screenHeight = screen != nullptr ? screen->availableGeometry().height() : 1080;
            const TScriptWindowBounds placed = PlaceScriptWindow(
                {window->x(), window->y(), window->width(), window->height()}, created, window->isVisible(),
                {r.left(), r.top(), r.width(), r.height()}, reference == main, reposition, screenHeight);
            window->resize(placed.Width, placed.Height);
            window->move(placed.Left, placed.Top);
        }
        window->UpdateLibraryMenu();
        window->Show();
        // Show alone may leave a minimised window minimised, so it is restored explicitly.
        if (window->isMinimized()) window->showNormal();
    };
}

// The window goes first, since its menus open the other two dialogs; its destructor saves the
// script. If it was never made, the pointer is null and the delete does nothing.
void DestroyScriptWindow()
{
    delete gScriptWindow.data();
    DestroyLibScriptDialog();
    DestroyMonoFontsDialog();
}

void TFormScript::CreateParams(vcl::TCreateParams& params)
{
    GlobalOptions.Misc.ApplyTaskbarStyle(params);
}

} // namespace ov
