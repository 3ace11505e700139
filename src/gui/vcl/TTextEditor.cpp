/*
 * Wraps a Scintilla widget as an editor of text lines that go in and out as UTF-8 strings without
 * their line ends. Colours come from a callback: when Scintilla wants text styled, the lexer asks
 * OnLineAttributes line by line and turns runs of equal colours into numbered styles, created on
 * demand. Such a style keeps the font and colours it was created with, so the font and colour
 * setters finish with Restyle, which drops the styles and has the text styled again. Positions and
 * lengths in the SCI_ messages are bytes, not characters.
 */
#include "vcl/TTextEditor.h"

#include "vcl/ControlColors.h"
#include "vcl/QtColors.h"

#include <Qsci/qscilexercustom.h>

#include <QEvent>
#include <QKeyEvent>

#include <algorithm>
#include <map>
#include <utility>

namespace ov::vcl {

namespace {

// Scintilla reserves styles 32..39 (default, line numbers, braces, ...).
constexpr int kEditorFirstFreeStyle = 1;
constexpr int kEditorReservedFirst = 32;
constexpr int kEditorReservedLast = 39;
constexpr int kEditorLastStyle = 127;

} // namespace

// Turns the editor's per-character colours into Scintilla styles, one style
// per pair of colours met so far.
class TTextEditor::TAttrLexer : public QsciLexerCustom
{
public:
    explicit TAttrLexer(TTextEditor& editor) : QsciLexerCustom(&editor), editor_(editor) {}

    const char* language() const override { return "Attributes"; }
    QString description(int style) const override
    {
        return style == 0 ? QStringLiteral("Default") : QString();
    }

    void styleText(int start, int end) override
    {
        if (!editor_.OnLineAttributes) return;
        // The range is widened to whole lines, because the callback colours a complete line at a
        // time.
        const int first = static_cast<int>(editor_.SendScintilla(SCI_LINEFROMPOSITION, start));
        const int last = static_cast<int>(editor_.SendScintilla(SCI_LINEFROMPOSITION, end));
        std::vector<TCharAttr> attrs;
        for (int line = first; line <= last; ++line) {
            const long begin = editor_.SendScintilla(SCI_POSITIONFROMLINE, line);
            const std::string text = editor_.Line(line);
            // Each byte starts without colours of its own, so the handler sets just what it wants
            // coloured. It must keep the vector's size: the runs below are measured by attrs, the
            // line end by text.
            attrs.assign(text.size(), TCharAttr{});
            editor_.OnLineAttributes(line, text, attrs);
            startStyling(static_cast<int>(begin));
            size_t i = 0;
            while (i < attrs.size()) {
                size_t j = i + 1;
                // Extends the run while both colours stay equal: in a line of 10 bytes with the
                // first 3 red, this gives one run of 3 and one of 7.
                while (j < attrs.size() && attrs[j].Fore == attrs[i].Fore && attrs[j].Back == attrs[i].Back)
                    ++j;
                setStyling(static_cast<int>(j - i), StyleOf(attrs[i]));
                i = j;
            }
            // The line end keeps the default look.
            const long next = editor_.SendScintilla(SCI_POSITIONFROMLINE, line + 1);
            // The bytes between the text and the next line's start: for "abc" with a CR LF, begin
            // 10 and next 15 leave 15 - 10 - 3 = 2. A negative next means that no line follows,
            // and the text's length stands in for it.
            const long rest = (next < 0 ? editor_.SendScintilla(SCI_GETLENGTH) : next) - begin -
                              static_cast<long>(text.size());
            if (rest > 0) setStyling(static_cast<int>(rest), 0);
        }
    }

    // Numbering starts over afterwards, so the text must be restyled at once; otherwise bytes
    // styled earlier would show whatever colours their number is given next.
    void Forget() { styles_.clear(); }

private:
    int StyleOf(const TCharAttr& attr)
    {
        // Plain text uses style 0 and takes up no number.
        if (attr.Fore == clNone && attr.Back == clNone) return 0;
        const auto key = std::make_pair(attr.Fore, attr.Back);
        if (const auto it = styles_.find(key); it != styles_.end()) return it->second;
        int style = kEditorFirstFreeStyle + static_cast<int>(styles_.size());
        // Jumps over the reserved block: the 32nd pair gets 1 + 31 = 32, which becomes 40.
        if (style >= kEditorReservedFirst) style += kEditorReservedLast - kEditorReservedFirst + 1;
        // The numbers last for 119 pairs (1 to 31 and 40 to 127); a further pair shows as plain
        // text.
        if (style > kEditorLastStyle) return 0;
        styles_.emplace(key, style);
        // A coloured span has the font of the plain text (style 0).
        editor_.SendScintilla(SCI_STYLESETFONT, style, font(0).family().toUtf8().constData());
        for (const auto& [get, set] : {std::pair{SCI_STYLEGETSIZEFRACTIONAL, SCI_STYLESETSIZEFRACTIONAL},
                                       std::pair{SCI_STYLEGETWEIGHT, SCI_STYLESETWEIGHT},
                                       std::pair{SCI_STYLEGETITALIC, SCI_STYLESETITALIC}})
            editor_.SendScintilla(set, style, editor_.SendScintilla(get, 0UL));
        // Scintilla's colours are $00BBGGRR as TColor's are.
        editor_.SendScintilla(SCI_STYLESETFORE, style,
                              attr.Fore != clNone ? static_cast<long>(attr.Fore)
                                                  : editor_.SendScintilla(SCI_STYLEGETFORE, STYLE_DEFAULT));
        // A colour left at clNone is read from STYLE_DEFAULT now and fixed in the style.
        // ApplyEditorColors therefore sets STYLE_DEFAULT before it calls Restyle.
        editor_.SendScintilla(SCI_STYLESETBACK, style,
                              attr.Back != clNone ? static_cast<long>(attr.Back)
                                                  : editor_.SendScintilla(SCI_STYLEGETBACK, STYLE_DEFAULT));
        return style;
    }

    TTextEditor& editor_;
    // Foreground and background, in this order, to the style number made for them.
    std::map<std::pair<TColor, TColor>, int> styles_;
};

TTextEditor::TTextEditor(QWidget* parent)
    : QsciScintilla(parent), TControl(*this, ParentForm(parent)), lexer_(new TAttrLexer(*this))
{
    // With UTF-8 in Scintilla, the byte length of Line matches the positions the lexer counts in.
    setUtf8(true);
    setEolMode(QsciScintilla::EolWindows);
    setMarginWidth(0, 0);
    setMarginWidth(1, 0);
    setMarginWidth(2, 0);
    setLexer(lexer_);
}

// The lexer is a QObject child of the editor and is freed with it.
TTextEditor::~TTextEditor() = default;

void TTextEditor::SetEditorColors(TColor back, TColor text)
{
    // Stored as a memo's colours are, so a change of the colour scheme
    // (which sets the palette again) resolves system colours anew.
    ownColors_ = true;
    SetControlColor(*this, back);
    SetControlFontColor(*this, text);
    ApplyEditorColors();
}

void TTextEditor::ApplyEditorColors()
{
    const QColor back = ToQColor(ControlColor(*this));
    const QColor text = ToQColor(ControlFontColor(*this));
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, back);
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, text);
    lexer_->setDefaultPaper(back);
    lexer_->setDefaultColor(text);
    // Style 0 is what styleText gives to uncoloured text and line ends, so it needs the colours as
    // well as the lexer's defaults.
    lexer_->setPaper(back, 0);
    lexer_->setColor(text, 0);
    setCaretForegroundColor(text);
    setSelectionBackgroundColor(ToQColor(clHighlight));
    setSelectionForegroundColor(ToQColor(clHighlightText));
    setMarginsBackgroundColor(back);
    setMarginsForegroundColor(text);
    // Spans without colours of their own take the new ones.
    Restyle();
}

void TTextEditor::changeEvent(QEvent* event)
{
    QsciScintilla::changeEvent(event);
    // Until SetEditorColors has been called, a palette change leaves the editor's styles alone.
    if (event->type() == QEvent::PaletteChange && ownColors_) ApplyEditorColors();
}

void TTextEditor::keyPressEvent(QKeyEvent* event)
{
    // A key pressed with Ctrl (and Shift or not) runs the editor's command or
    // nothing: it never types its character, as Ctrl with the main keyboard's
    // plus (Shift held) or with a digit would. Ctrl with Alt stays: it is
    // AltGr where a layout types its characters with it.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if ((held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier)) &&
        !event->text().isEmpty()) {
        // The copy keeps the key, so shortcuts still match, but has an empty text, so there is
        // nothing to insert.
        QKeyEvent command(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                          event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                          event->isAutoRepeat(), static_cast<quint16>(event->count()), event->device());
        QsciScintilla::keyPressEvent(&command);
        // Qt looks at the original event to decide whether the key goes on to the parent, so the
        // copy's answer is carried over.
        event->setAccepted(command.isAccepted());
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

bool TTextEditor::HasLines() const
{
    return SendScintilla(SCI_GETLENGTH) > 0;
}

int32_t TTextEditor::LineCount() const
{
    // Scintilla counts the empty line after a final line end as a line.
    const int32_t count = static_cast<int32_t>(lines());
    // "a" followed by a line end is two lines to Scintilla and counts as 1 here. An empty text
    // also counts as 1, since it has no line end; HasLines tells it apart.
    return count > 0 && Line(count - 1).empty() && EndsWithLineBreak() ? count - 1 : count;
}

bool TTextEditor::EndsWithLineBreak() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    // Looking at the last byte is enough for CR LF too, as it ends in '\n'.
    return length > 0 && SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(length - 1)) == '\n';
}

std::string TTextEditor::Line(int32_t index) const
{
    // QScintilla returns the line with its line end, which is stripped here; an index outside the
    // text gives an empty string.
    std::string line = text(index).toStdString();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

std::vector<std::string> TTextEditor::Lines() const
{
    std::vector<std::string> result;
    const int32_t count = LineCount();
    result.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        result.push_back(Line(i));
    return result;
}

void TTextEditor::SetLines(const std::vector<std::string>& lines)
{
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line ends go between the lines, so "a" and "b" leave "b" without one; AppendLine allows
        // for that.
        if (i > 0) joined += "\r\n";
        joined += lines[i];
    }
    setText(QString::fromStdString(joined));
    // This also marks the text as unmodified.
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

void TTextEditor::AppendLine(const std::string& line)
{
    // LineCount is at least 1 even for an empty text, so this index is never negative.
    const int32_t last = LineCount() - 1;
    std::string tail = line + "\r\n";
    // Three cases when adding "x": an empty last line is removed, line end included, and "x" takes
    // its place; after an unfinished "a" a line end goes in first; after a finished "a" the new
    // line is simply appended.
    if (Line(last).empty()) {
        const long from = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(last));
        SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(from), SendScintilla(SCI_GETLENGTH) - from);
    } else if (!EndsWithLineBreak()) {
        tail = "\r\n" + tail;
    }
    const QByteArray bytes = QString::fromStdString(tail).toUtf8();
    // The length is in UTF-8 bytes, hence the size of the converted array and not of the QString.
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

void TTextEditor::AddEdge(int32_t column, TColor color)
{
    setEdgeMode(QsciScintilla::EdgeMultipleLines);
    // Each call adds a line and keeps the earlier ones.
    SendScintilla(SCI_MULTIEDGEADDLINE, static_cast<unsigned long>(column), static_cast<long>(color));
}

int32_t TTextEditor::LeftColumn() const
{
    // At least 1, as it is the divisor below.
    const long width = std::max<long>(SendScintilla(SCI_TEXTWIDTH, STYLE_DEFAULT, "M"), 1);
    // With an "M" 8 pixels wide, an offset of 232 is column 29; a partly hidden column is rounded
    // down, so 235 gives 29 too.
    return static_cast<int32_t>(SendScintilla(SCI_GETXOFFSET) / width);
}

void TTextEditor::SetLeftColumn(int32_t column)
{
    const long width = SendScintilla(SCI_TEXTWIDTH, STYLE_DEFAULT, "M");
    // The reverse of LeftColumn: column 29 at 8 pixels gives 232, and a negative column counts as
    // 0.
    SendScintilla(SCI_SETXOFFSET, static_cast<unsigned long>(std::max(column, 0)) * width);
}

int32_t TTextEditor::CaretRow() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return line;
}

void TTextEditor::SetCaretRow(int32_t row)
{
    const int32_t column = CaretColumn();
    // Uses Scintilla's own count, not LineCount, so the caret can also go to the empty line after
    // a final line end.
    const int32_t last = std::max(static_cast<int32_t>(lines()) - 1, 0);
    setCursorPosition(std::clamp(row, 0, last), column);
}

int32_t TTextEditor::CaretColumn() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return index;
}

QFont TTextEditor::EditorFont() const
{
    return lexer_->defaultFont();
}

void TTextEditor::SetEditorFont(const QFont& font)
{
    // Scintilla sizes its styles in points alone: a font sized in pixels
    // (point size -1) would come out a few pixels high.
    QFont sized = font;
    // At 96 dpi, 16 pixels become 16 * 72 / 96 = 12 points.
    if (sized.pointSizeF() <= 0.0 && sized.pixelSize() > 0)
        sized.setPointSizeF(sized.pixelSize() * 72.0 / std::max(logicalDpiY(), 1));
    setFont(sized);
    // EditorFont reads this one back, while StyleOf copies the font of style 0, so both are set
    // before Restyle.
    lexer_->setDefaultFont(sized);
    lexer_->setFont(sized, 0);
    Restyle();
}

void TTextEditor::Restyle()
{
    // Forgetting comes first, so that the styling started by recolor builds new styles instead of
    // finding the old ones.
    lexer_->Forget();
    recolor();
}

} // namespace ov::vcl
