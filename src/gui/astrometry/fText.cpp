/*
 * Implements a text editor window that serves several roles, chosen by the kind given at
 * construction. The report and database windows enter themselves in shared pointers, through which
 * other code finds them, and the destructor takes them out again. Text arrives from files, dropped
 * files, report lines and timing messages. The editor's modified flag links these to closing:
 * AppendLine sets it, loading or saving a file clears it, and FormCloseQuery asks about saving
 * while it is set. Closing frees the window, so pointers to it end there.
 */
#include "astrometry/fText.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterTool.h"
#include "astrometry/MpcReportText.h"
#include "astrometry/ReportLineColors.h"
#include "base/Stopwatch.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fSave.h"
#include "platform/TextFileUTF8.h"
#include "tools/PrintTextLines.h"
#include "tools/fPrinter.h"
#include "ui/ScreenFonts.h"
#include "ui/Translate.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TPrinterSetupDialog.h"
#include "vcl/UiServices.h"

#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <string>

namespace ov {

namespace {

constexpr int32_t kTextHelpTopic = 712;
constexpr int32_t kDatabaseHelpTopic = 733;
constexpr int32_t kAddStarsHelpTopic = 732;
constexpr int32_t kReportEdge = 80;
constexpr vcl::TColor kReportEdgeColor = 0xC0C0C0;

// Whether the star database folder was offered once in this run.
bool& DatabaseFolderOffered()
{
    // Lives as long as the process, so a database window opened after the first was freed still
    // finds the flag set.
    static bool offered = false;
    return offered;
}

QString TextWindowText(const char* text)
{
    return QString::fromStdString(Translate(text));
}

// Local time as days since 30 December 1899, with the time of day as the fraction: 1 January 1900
// at 18:00 gives 2 + 64800000 / 86400000 = 2.75. Date and time come from one reading, so midnight
// cannot fall between them.
double LocalNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate epoch(1899, 12, 30);
    return static_cast<double>(epoch.daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

TFormText::TFormText(TTextKind kind, QWidget* parent) : TForm(parent), kind_(kind)
{
    // The newest window of the kind takes the shared pointer over.
    if (kind_ == TTextKind::MpcReport) MpcReportText() = this;
    if (kind_ == TTextKind::PhotometryDatabase) PhotometryDatabaseText() = this;
    setWindowFlag(Qt::Window);
    setModal(false);
    setAcceptDrops(true);
    KeyPreview = true;
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch of 1 gives the editor the spare height; the caret line below keeps its own.
    layout->addWidget(&REdit, 1);
    layout->addWidget(&SBCoord);
    REdit.setUtf8(true);
    REdit.OnLineAttributes = [this](int32_t, const std::string& text, std::vector<vcl::TCharAttr>& attrs) {
        const std::vector<TLineCharColor> colors = ReportLineColors(kind_, text, CurrentReportPalette());
        // The two lists may differ in length, so the loop stops at the shorter one. A colour equal
        // to kKeepColor leaves the editor's own in place.
        for (size_t i = 0; i < colors.size() && i < attrs.size(); ++i) {
            if (colors[i].Fore != kKeepColor) attrs[i].Fore = colors[i].Fore;
            if (colors[i].Back != kKeepColor) attrs[i].Back = colors[i].Back;
        }
    };
    // Turns off the editor's built-in menu in favour of PMMenu. The signal gives a position within
    // the editor, while the popup wants screen coordinates.
    REdit.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&REdit, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QPoint global = REdit.mapToGlobal(at);
        PMMenu.Popup(global.x(), global.y());
    });
    connect(&REdit, &QsciScintilla::cursorPositionChanged, this, [this](int, int) { ShowCaret(); });
    BuildMenu();
    ApplyFont();
    ShowCaret();
    // Timing reports may come from any thread; they reach the text on this
    // window's thread, and none arrives once the window is gone.
    SetTimingReceiver(this, [self = QPointer<TFormText>(this)](int64_t ms) {
        if (!self) return;
        // Queued, so the line is added from the window's event loop and not inside the caller's
        // timing code.
        QMetaObject::invokeMethod(
            self.data(),
            [self, ms] {
                // Tested again because the window can be closed between the posting and this call.
                if (self) self->AppendLine(std::to_string(ms));
            },
            Qt::QueuedConnection);
    });
}

TFormText::~TFormText()
{
    // Comes first, so that no new timing report is directed at a window being taken apart.
    ClearTimingReceiver(this);
    // Cleared only if it still points here; a later window may have taken the place, and its entry
    // must stay.
    if (MpcReportText() == this) MpcReportText() = nullptr;
    if (PhotometryDatabaseText() == this) PhotometryDatabaseText() = nullptr;
}

// Builds the popup menu from a table. An empty caption is filled in below, "-" makes a separator,
// and an empty key means no shortcut.
void TFormText::BuildMenu()
{
    const struct
    {
        vcl::TMenuItem* Item;
        const char* Caption;
        const char* Key;
    } items[] = {
        {&AddStars1, "Copy stars to the image", ""},
        {&N0, "-", ""},
        {&Open1, "Open", "Ctrl+O"},
        {&Save1, "Save", "Ctrl+S"},
        {&Print1, "Print", "Ctrl+P"},
        {&N1, "-", ""},
        {&Cut1, "Cut", "Ctrl+X"},
        {&Copy1, "Copy", "Ctrl+C"},
        {&Paste1, "Paste", "Ctrl+V"},
        {&N2, "-", ""},
        {&FontP1, "", ""},
        {&FontM1, "", ""},
        {&Help1, "Help", ""},
    };
    for (const auto& i : items) {
        if (*i.Caption) i.Item->SetCaption(i.Caption[0] == '-' ? QString("-") : TextWindowText(i.Caption));
        if (*i.Key) i.Item->SetShortCut(QKeySequence(i.Key));
        PMMenu.Items().Add(i.Item);
        // Adding the action to the form as well lets its shortcut work while the menu is closed.
        addAction(&i.Item->Action());
    }
    FontP1.SetCaption(TextWindowText("Font") + " +");
    FontM1.SetCaption(TextWindowText("Font") + " -");
    const bool database = kind_ == TTextKind::PhotometryDatabase;
    AddStars1.SetVisible(database);
    N0.SetVisible(database);
    AddStars1.OnClick = [this](vcl::TComponent*) { AddStars1Click(); };
    Open1.OnClick = [this](vcl::TComponent*) { Open1Click(); };
    Save1.OnClick = [this](vcl::TComponent*) { Save1Click(); };
    Print1.OnClick = [this](vcl::TComponent*) { Print1Click(); };
    Cut1.OnClick = [this](vcl::TComponent*) { REdit.cut(); };
    Copy1.OnClick = [this](vcl::TComponent*) { REdit.copy(); };
    Paste1.OnClick = [this](vcl::TComponent*) { REdit.paste(); };
    FontP1.OnClick = [this](vcl::TComponent*) { FontStep(1); };
    FontM1.OnClick = [this](vcl::TComponent*) { FontStep(-1); };
    // Captures the flag by value, since the local variable is gone by the time Help is chosen.
    Help1.OnClick = [database](vcl::TComponent*) {
        ShowHelpContext(database ? kDatabaseHelpTopic : kTextHelpTopic);
    };
    // Worked out at each opening, because the active document can change while this window stays
    // open. Copying stars needs an image with a WCS solution.
    PMMenu.OnPopup = [this] {
        const TAstroDocument* active = ActiveDocument();
        AddStars1.SetEnabled(active != nullptr && active->Image->HasWcs);
    };
}

void TFormText::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

std::vector<std::string> TFormText::Lines() const
{
    return REdit.Lines();
}

void TFormText::LoadLines(const std::vector<std::string>& lines)
{
    REdit.SetLines(lines);
}

void TFormText::AppendLine(const std::string& line)
{
    REdit.AppendLine(line);
    // Makes FormCloseQuery ask about lines added by the program just as it does for typed ones.
    REdit.setModified(true);
    // Rows count from 0, so a text of 12 lines has its last row at 11.
    const int32_t row = static_cast<int32_t>(REdit.lines()) - 1;
    REdit.SetCaretRow(row);
    REdit.ensureLineVisible(row);
}

bool TFormText::Modified() const
{
    return REdit.isModified();
}

void TFormText::SetModified(bool modified)
{
    REdit.setModified(modified);
}

void TFormText::MoveTo(int32_t left, int32_t top)
{
    move(left, top);
}

void TFormText::Show()
{
    TForm::Show();
}

void TFormText::NewMpcReport()
{
    const TObservatoryOptions& options = GlobalOptions.Observatory;
    // The mark at column 80 belongs to the fixed-width report format; ADES lines are not bound to
    // it.
    if (!options.FormatADES) REdit.AddEdge(kReportEdge, kReportEdgeColor);
    REdit.SetLines(NewMpcReportLines(options, LocalNow()));
}

void TFormText::TrimTrailingEmptyLines()
{
    std::vector<std::string> lines = REdit.Lines();
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function.
    ov::TrimTrailingEmptyLines(lines);
    REdit.SetLines(lines);
}

std::string TFormText::GetObservatoryCode() const
{
    return ObservatoryCodeOf(REdit.Lines());
}

void TFormText::AddReportLine(const std::string& line, const std::string& header)
{
    std::vector<std::string> lines = REdit.Lines();
    // Trims a copy, so that AdesLinesToAppend sees the last written line at the end. The editor's
    // text is not trimmed here.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    for (const std::string& l : AdesLinesToAppend(lines, line, header))
        AppendLine(l);
}

void TFormText::Open1Click()
{
    vcl::TFileDialogParams dialog;
    dialog.Filter = "Text files   *.txt *.sta *.pal *.psv *.ini *.log|*.txt;*.sta;*.pal;*.psv;*.ini;*.log|"
                    "All files  *.*|*.*";
    GlobalOptions.SetDialogInitialDir(dialog, false);
    if (kind_ == TTextKind::PhotometryDatabase && !DatabaseFolderOffered()) {
        dialog.InitialDir = GlobalOptions.StarDatabaseDir();
        // Set before the dialog opens, so a cancelled dialog also uses up the one offer of the
        // database folder.
        DatabaseFolderOffered() = true;
    }
    if (!vcl::UiServices().OpenFileDialog(dialog)) return;
    const std::optional<std::vector<std::string>> lines = platform::LoadStringListUTF8(dialog.FileName);
    // Leaves before the editor is touched, so a file that cannot be read costs no text.
    if (!lines) {
        vcl::ShowErrorBox("ERROR", Translate("Cannot read file") + "\r" + dialog.FileName);
        return;
    }
    REdit.SetLines(*lines);
    REdit.setModified(false);
    // Remembers the folder for the next text file: "/home/me/a.txt" gives "/home/me". The database
    // window is left out, so its folder does not replace the user's text folder.
    if (kind_ != TTextKind::PhotometryDatabase) {
        const size_t slash = dialog.FileName.find_last_of('/');
        if (slash != std::string::npos) GlobalOptions.Files.TextDir = dialog.FileName.substr(0, slash);
    }
}

bool TFormText::Save1Click()
{
    vcl::TFileDialogParams dialog;
    dialog.Filter = "Text files   *.txt; *.pal; *.sta; *.psv|*.txt;*.pal;*.sta;*.psv|All files   *.*|*.*";
    // Needs both the report window and the ADES option; a plain text window gets "txt" even with
    // the option on.
    const bool ades = kind_ == TTextKind::MpcReport && GlobalOptions.Observatory.FormatADES;
    // The dialog asks about the name written, extension included.
    dialog.DefaultExt = ades ? "psv" : "txt";
    dialog.OverwritePrompt = true;
    GlobalOptions.SetDialogInitialDir(dialog, true);
    if (!vcl::UiServices().SaveFileDialog(dialog)) return false;
    const std::string name = TextSaveName(dialog.FileName, ades);
    if (!platform::SaveStringListUTF8(name, REdit.Lines(), false)) {
        vcl::ShowWriteErrorBox();
        return false;
    }
    // Reached only after a successful write, so a failed save leaves the text marked as changed.
    REdit.setModified(false);
    return true;
}

void TFormText::Print1Click()
{
    if (EnsureFormPrinter().ShowModal() != vcl::mrOk) return;
    PrintTextLines(vcl::Printer(), REdit.Lines(), 0);
}

void TFormText::AddStars1Click()
{
    if (OVMasterTool != nullptr) OVMasterTool->StarsFromDatabase(nullptr);
}

void TFormText::FontStep(int32_t step)
{
    // A reference into the global options, so the new size also applies to windows opened later. A
    // step of 0 returns to the basic size.
    int32_t& delta = GlobalOptions.Misc.ReportFontDelta;
    delta = step == 0 ? 0 : StepReportFontDelta(delta, step);
    ApplyFont();
}

void TFormText::ApplyFont()
{
    QFont font(QString::fromStdString(ChooseMonoFont("AUTO")));
    font.setPointSize(kReportFontSize + GlobalOptions.Misc.ReportFontDelta);
    REdit.SetEditorFont(font);
}

void TFormText::ShowCaret()
{
    // The editor counts rows and columns from 0, the user from 1; the start of the text is shown
    // as 1 and 1.
    SBCoord.SetText(QString::fromStdString(CaretPositionText(Translate("Line"), Translate("Column"),
                                                             REdit.CaretRow() + 1, REdit.CaretColumn() + 1)));
}

bool TFormText::DropFile(const std::string& path)
{
    // Stays empty for a file of the wrong kind as well as for a failed read, so one test below
    // covers both.
    std::optional<std::vector<std::string>> lines;
    if (IsDroppableTextFile(path)) lines = platform::LoadStringListUTF8(path);
    if (!lines) {
        vcl::Beep();
        return false;
    }
    REdit.SetLines(*lines);
    REdit.setModified(false);
    return true;
}

void TFormText::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends no drop event for a drag that was not accepted here, so dragged plain text is not
    // taken.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormText::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    // Takes the first file when several are dropped.
    DropFile(urls.first().toLocalFile().toStdString());
    event->acceptProposedAction();
}

void TFormText::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    // Ctrl with Alt is let through, because AltGr arrives as that pair on Windows and is needed to
    // type characters. These keys reach the form before the editor thanks to KeyPreview, set in
    // the constructor.
    if (!shift.Contains(vcl::ssCtrl) || shift.Contains(vcl::ssAlt)) return;
    if (key == '0' || key == vcl::VK_NUMPAD0) {
        FontStep(0);
    } else if (key == vcl::VK_ADD || key == vcl::VK_OEM_PLUS) {
        FontStep(1);
    } else if (key == vcl::VK_SUBTRACT || key == vcl::VK_OEM_MINUS) {
        FontStep(-1);
    } else {
        return;
    }
    // Zero marks the key as used, so the editor does not act on it too. Keys not handled here
    // leave earlier and keep their value.
    key = 0;
}

void TFormText::FormCloseQuery(bool& canClose)
{
    canClose = true;
    const std::vector<std::string> lines = REdit.Lines();
    // An editor with nothing in it may report one empty line, so both forms count as empty and
    // close without a question.
    const bool empty = lines.empty() || (lines.size() == 1 && lines[0].empty());
    if (!REdit.isModified() || empty) return;
    // Without the program's question (made at start) one is made for this
    // answer and goes with it.
    std::unique_ptr<TFormSave> madeHere;
    TFormSave* dialog = FormSave();
    if (dialog == nullptr) {
        madeHere.reset(vcl::CreateForm<TFormSave>());
        dialog = madeHere.get();
    }
    dialog->SetCaption(windowTitle());
    dialog->ButSave.SetEnabled(false);
    const vcl::TModalResult answer = dialog->ShowModal();
    if (answer == vcl::mrCancel) {
        canClose = false;
        return;
    }
    // Three outcomes: Cancel has already kept the window open, OK goes on to save, and another
    // answer closes without saving because canClose is still true.
    if (answer != vcl::mrOk) return;
    raise();
    activateWindow();
    // A save that is cancelled or fails keeps the report.
    canClose = Save1Click();
}

void TFormText::FormClose(vcl::TCloseAction& action)
{
    // The window deletes itself after closing, and the destructor then clears the shared pointers.
    action = vcl::caFree;
}

void InstallTextWindows()
{
    SetTextWindowMaker([](TTextKind kind) -> IFormText* { return vcl::CreateForm<TFormText>(kind); });
}

void TFormText::CreateParams(vcl::TCreateParams& params)
{
    GlobalOptions.Misc.ApplyTaskbarStyle(params);
}

} // namespace ov
