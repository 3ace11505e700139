/*
 * Shows the header lines of a document in a text editor and writes the edited lines back as a
 * whole. SetDocument first stores changed text in the old document, then takes the new one and
 * loads its lines; FormClose stores changed text too. The editor's own modified flag decides
 * whether anything is written, so loading, saving and clearing all reset it. Events of the editor
 * and its panel pass through eventFilter, which refuses typing on protected rows, opens the menu
 * and turns press, move and release on the strip below the editor into sideways scrolling.
 */
#include "tools/fHeader.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "platform/ReplacingFile.h"
#include "tools/HeaderCards.h"
#include "tools/ToolWindowMaker.h"
#include "ui/Look.h"
#include "ui/ScreenFonts.h"
#include "ui/ScreenScale.h"
#include "ui/TranslatedText.h"
#include "vcl/Application.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtColors.h"
#include "vcl/QtInput.h"
#include "vcl/UiServices.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace ov {

namespace {

constexpr int32_t kHeaderHelp = 216;
constexpr int32_t kHeaderStripHeight = 6;
// Fixed-format FITS cards right-align numbers to column 30 and end at column 80; the two edges
// make text running past either one visible.
constexpr int32_t kHeaderValueEdgeColumn = 30;
constexpr int32_t kHeaderCardEdgeColumn = 80;
constexpr vcl::TColor kHeaderValueEdgeColor = 0xC0C0C0; // silver
constexpr vcl::TColor kHeaderCardEdgeColor = 0x808080;
constexpr int32_t kHeaderExportMinLines = 5;

} // namespace

// PanMemo is the editor's parent and must exist first; it does, because the class declares it
// before MemoHeader.
TFormHeader::TFormHeader(QWidget* parent)
    : TToolWindowOf(HeaderWindows(), kHeaderWindowValues, Sizes(), parent), PanMemo(new QWidget(this)),
      MemoHeader(new vcl::TTextEditor(PanMemo))
{
    resize(306, 286 + PanTop->height());
    setMinimumSize(270, 106);
    PanMemo->setCursor(Qt::SizeHorCursor);
    PanMemo->installEventFilter(this);
    MemoHeader->setCursor(Qt::IBeamCursor);
    // The strip under the editor does the sideways scrolling, so both the Qt bar and Scintilla's
    // own are switched off.
    MemoHeader->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoHeader->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 0UL);
    MemoHeader->setTabWidth(3);
    MemoHeader->AddEdge(kHeaderValueEdgeColumn, kHeaderValueEdgeColor);
    MemoHeader->AddEdge(kHeaderCardEdgeColumn, kHeaderCardEdgeColor);
    // Spans count columns from 1 with both ends included, while attrs counts from 0. A span 11 to
    // 30 on a line of 20 characters is cut to 20 and colours attrs[10] to attrs[19]. Each span
    // sets either the background or the text colour, and where two set the same one the later
    // wins.
    MemoHeader->OnLineAttributes = [](int32_t, const std::string& text, std::vector<vcl::TCharAttr>& attrs) {
        for (const TCardSpan& span : HeaderCardSpans(text, vcl::SysColor(vcl::clBtnFace))) {
            const int32_t last = std::min(span.Last, static_cast<int32_t>(attrs.size()));
            for (int32_t c = span.First; c <= last; ++c)
                (span.Background ? attrs[static_cast<size_t>(c - 1)].Back
                                 : attrs[static_cast<size_t>(c - 1)].Fore) = span.Color;
        }
    };
    // Keys reach the editor widget and mouse events its viewport, so both need the filter.
    MemoHeader->installEventFilter(this);
    MemoHeader->viewport()->installEventFilter(this);
    // Only the change to modified is handled here; LoadHeaderLines and SaveHeaderLines disable the
    // item again themselves.
    QObject::connect(MemoHeader, &QsciScintilla::modificationChanged, this, [this](bool modified) {
        if (modified) Undo1.SetEnabled(true);
    });

    // The table order is the menu order. Separators have no action and get no OnClick, and the two
    // font items stay without a caption until FormCreate sets it.
    const struct
    {
        vcl::TMenuItem* item;
        QString caption;
        std::function<void()> action;
    } menu[] = {
        {&Undo1, TranslatedText("Undo"), [this] { Undo1Click(); }},
        {&Sep1, QStringLiteral("-"), nullptr},
        {&Protect1, TranslatedText("Protect header"), [this] { Protect1Click(); }},
        {&Sep2, QStringLiteral("-"), nullptr},
        {&Cut1, TranslatedText("Cut"), [this] { MemoHeader->cut(); }},
        {&Copy1, TranslatedText("Copy"), [this] { MemoHeader->copy(); }},
        {&Paste1, TranslatedText("Paste"), [this] { MemoHeader->paste(); }},
        {&Export1, TranslatedText("Export to file"), [this] { Export1Click(); }},
        {&Sep3, QStringLiteral("-"), nullptr},
        {&FontP1, QString(), [this] { FontStep(true); }},
        {&FontM1, QString(), [this] { FontStep(false); }},
        {&Sep4, QStringLiteral("-"), nullptr},
        {&Help1, TranslatedText("Help"), [] { ShowHelpContext(kHeaderHelp); }},
    };
    for (const auto& m : menu) {
        m.item->SetCaption(m.caption);
        // The action is copied into the handler because the table is gone once the constructor
        // returns.
        if (m.action) m.item->OnClick = [action = m.action](vcl::TComponent*) { action(); };
        PMMenu.Items().Add(m.item);
    }
    Cut1.SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy1.SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1.SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_V));
    Protect1.SetChecked(true);
    Undo1.SetEnabled(false);
    PMMenu.OnPopup = [this] { PMMenuPopup(); };
}

TToolWindowSizes& TFormHeader::Sizes()
{
    static TToolWindowSizes sizes;
    return sizes;
}

void TFormHeader::FormCreate()
{
    ApplyFont();
    FontP1.SetCaption(TranslatedText("Font") + QStringLiteral(" +"));
    FontM1.SetCaption(TranslatedText("Font") + QStringLiteral(" -"));
    StartFrame(*PanMemo);
    LayoutMemo();
}

void TFormHeader::ApplyFont()
{
    QFont font(QString::fromStdString(ChooseMonoFont("AUTO")));
    SetFontSizeStep(font, GlobalOptions.Fonts.HeaderSizeDelta);
    MemoHeader->SetEditorFont(font);
}

// Leaves the strip free below the editor: with an unscaled strip of 6, a panel 200 high gives an
// editor of 194. A panel lower than the strip gives height 0, not a negative one.
void TFormHeader::LayoutMemo()
{
    const int32_t strip = ScaleByDpi(kHeaderStripHeight);
    MemoHeader->setGeometry(0, 0, PanMemo->width(), std::max(PanMemo->height() - strip, 0));
}

void TFormHeader::resizeEvent(QResizeEvent* event)
{
    TToolWindowOf::resizeEvent(event);
    LayoutMemo();
}

void TFormHeader::SetDocument(TAstroDocument* document, bool force)
{
    TAstroDocument* old = Document();
    // This must run before TakeDocument, since SaveHeaderLines writes to whatever Document()
    // returns at that moment. Asking ToolWindowTakesDocument beforehand keeps the edits in the
    // editor when the switch would be refused.
    if (document != old && old != nullptr && IsModified() && !IsPinned() &&
        ToolWindowTakesDocument(IsPinned(), old, document, force)) {
        // The old document now holds edits not yet saved to its file: it
        // must ask before it closes, as after the window's own close.
        old->SetModified(true);
        SaveHeaderLines();
    }
    if (!TakeDocument(document, force)) return;
    LoadHeaderLines(false);
}

bool TFormHeader::IsModified() const
{
    return MemoHeader->isModified();
}

void TFormHeader::SetModified(bool flag)
{
    MemoHeader->setModified(flag);
}

// Replaces the editor text with the document's header and does nothing without a document. The
// menu's Undo also comes here, so it drops all edits since the last load or save at once instead
// of stepping back.
void TFormHeader::LoadHeaderLines(bool keepRow)
{
    const TAstroDocument* document = Document();
    if (document == nullptr) return;
    // Row and column are read before SetLines, because replacing the text may move the caret.
    const int32_t row = MemoHeader->CaretRow();
    const TFitsStrings& header = document->Image->Header;
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(header.Count()));
    for (int32_t i = 0; i < header.Count(); ++i)
        lines.push_back(header[i]);
    const int32_t column = MemoHeader->CaretColumn();
    MemoHeader->SetLines(lines);
    MemoHeader->setCursorPosition(0, column);
    MemoHeader->SetCaretRow(keepRow ? row : kProtectedHeaderRows);
    // A header loaded afresh shows from its first line, the caret on the
    // first line that may be edited.
    if (!keepRow) MemoHeader->setFirstVisibleLine(0);
    // Must follow SetLines, which may itself mark the text as modified and so enable Undo.
    SetModified(false);
    Undo1.SetEnabled(false);
}

// Rebuilds the header from the editor lines without checking them. The document's modified flag is
// not touched here; SetDocument and FormClose set it before they call this.
void TFormHeader::SaveHeaderLines()
{
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    TFitsStrings& header = document->Image->Header;
    header.Clear();
    for (std::string& line : MemoHeader->Lines())
        header.Add(std::move(line));
    Undo1.SetEnabled(false);
    SetModified(false);
}

void TFormHeader::ClearContent()
{
    MemoHeader->SetLines({});
    // Without this reset, a later close or switch could take the emptied editor for an edit and
    // write it over a header.
    SetModified(false);
}

void TFormHeader::PMMenuPopup()
{
    // Four lines leave the export disabled, five enable it.
    Export1.SetEnabled(MemoHeader->LineCount() >= kHeaderExportMinLines);
}

void TFormHeader::Export1Click()
{
    vcl::TFileDialogParams dialog;
    dialog.Filter = "Text files|*.txt|All files|*.*";
    dialog.DefaultExt = "txt";
    dialog.OverwritePrompt = true;
    GlobalOptions.SetDialogInitialDir(dialog, true);
    if (!vcl::UiServices().SaveFileDialog(dialog)) return;
    // Exports the text as it stands in the editor, including edits not yet stored in the document.
    // Every line, the last one too, ends with CR LF.
    std::string text;
    for (const std::string& line : MemoHeader->Lines())
        text += line + "\r\n";
    platform::TReplacingFile out(dialog.FileName);
    // The steps stop at the first failure, and a failure of any of them shows the same error box.
    if (!(out.Open() && out.Write(text) && out.Commit(false))) vcl::ShowWriteErrorBox();
}

void TFormHeader::FontStep(bool up)
{
    QFont font = MemoHeader->EditorFont();
    ChangeFontSizeStep(font, up, GlobalOptions.Fonts.HeaderSizeDelta);
    MemoHeader->SetEditorFont(font);
}

void TFormHeader::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    // Tested before the font keys, whose branch also accepts Ctrl with Shift. The key is consumed
    // even without a document, and the lines are reloaded only if EditComment returns true.
    if (key == 'F' && shift.Contains(vcl::ssCtrl) && shift.Contains(vcl::ssShift)) {
        key = 0;
        if (Document() != nullptr && TOVMasterModalCommand::EditComment(Document())) LoadHeaderLines(true);
        return;
    }
    if (shift.Contains(vcl::ssCtrl)) {
        QFont font = MemoHeader->EditorFont();
        if (HandleFontZoomKey(key, shift, font, 0.0, GlobalOptions.Fonts.HeaderSizeDelta)) {
            MemoHeader->SetEditorFont(font);
            key = 0;
            return;
        }
    }
    TToolWindowOf::FormKeyDown(key, shift);
}

bool TFormHeader::RefuseKey(const QKeyEvent& event)
{
    if (!HeaderTypingRefused(Protect1.Checked(), MemoHeader->CaretRow())) return false;
    const int key = event.key();
    // Arrow keys carry no text and Ctrl or Alt combinations are exempt, so on a protected row the
    // caret can still move away and Ctrl+C still copies.
    const bool typed = key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter ||
                       (!event.text().isEmpty() && event.text().at(0).isPrint() &&
                        !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
    if (!typed) return false;
    vcl::UiServices().Beep();
    return true;
}

void TFormHeader::StripMouseDown(int32_t x)
{
    stripPressed_ = true;
    stripX_ = x;
    // The column at the press is the base for the whole drag: each move applies the full distance
    // from the press, so rounding does not add up.
    stripColumn_ = MemoHeader->LeftColumn();
    stripClock_.start();
}

void TFormHeader::StripMouseMove(int32_t x)
{
    if (!stripPressed_) return;
    MemoHeader->SetLeftColumn(HeaderStripColumn(stripColumn_, x - stripX_, ScaleByDpi(8)));
}

void TFormHeader::StripMouseUp(int32_t x)
{
    if (!stripPressed_) return;
    stripPressed_ = false;
    // The press duration, the distance moved and the place on the strip decide the click column; a
    // negative result leaves the scroll position as it is.
    const int32_t column =
        HeaderStripClickColumn(static_cast<uint32_t>(stripClock_.elapsed()), x - stripX_, x, width());
    if (column >= 0) MemoHeader->SetLeftColumn(column);
}

bool TFormHeader::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here, so the refused key never reaches the editor.
    if ((watched == MemoHeader || watched == MemoHeader->viewport()) && event->type() == QEvent::KeyPress &&
        RefuseKey(*static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == MemoHeader->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        const QPoint at = QCursor::pos();
        PMMenu.Popup(at.x(), at.y());
        return true;
    }
    if (watched == PanMemo) {
        // The cast holds for mouse events only, so the lambda is called just in the three mouse
        // cases.
        const auto mouseX = [event] { return static_cast<QMouseEvent*>(event)->position().toPoint().x(); };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            StripMouseDown(mouseX());
            return true;
        case QEvent::MouseMove:
            StripMouseMove(mouseX());
            return true;
        case QEvent::MouseButtonRelease:
            StripMouseUp(mouseX());
            return true;
        case QEvent::Resize:
            // The panel can change size without the window doing so. The event then goes on to the
            // base class, unlike the mouse events above.
            LayoutMemo();
            break;
        default:
            break;
        }
    }
    return TToolWindowOf::eventFilter(watched, event);
}

void TFormHeader::FormClose(vcl::TCloseAction& action)
{
    // The edits go into the document before the base class handles the close. Marking the document
    // modified keeps them from being lost unasked when it closes later.
    if (IsModified() && Document() != nullptr) {
        Document()->SetModified(true);
        SaveHeaderLines();
    }
    TToolWindowOf::FormClose(action);
}

void InstallHeaderWindow()
{
    // Registers two functions: one creates the window at the main window's corner, if there is
    // one, the other shows it. The reference cast throws if handed another implementation of
    // IFormHeader.
    ToolWindowMaker<IFormHeader>() = {[]() -> IFormHeader* {
                                          auto* form =
                                              vcl::CreateForm<TFormHeader>(vcl::ApplicationMainWindow());
                                          if (const QWidget* main = vcl::ApplicationMainWindow())
                                              form->move(main->pos());
                                          return form;
                                      },
                                      [](IFormHeader& w) { dynamic_cast<TFormHeader&>(w).ShowToolWindow(); }};
}

} // namespace ov
