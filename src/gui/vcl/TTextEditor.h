#pragma once

#include "vcl/LookControl.h"
#include "vcl/SystemColors.h"
#include "vcl/TControl.h"

#include <Qsci/qsciscintilla.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov::vcl {

// No colour of its own: the editor's default shows.
inline constexpr TColor clNone = 0x1FFFFFFF;

// The colours of one character of a line; clNone keeps the editor's own.
struct TCharAttr
{
    TColor Fore = clNone;
    TColor Back = clNone;
};

// The program's text editor over QScintilla: plain text lines, a modified
// flag, per-character colours asked line by line (OnLineAttributes, called
// with the line's UTF-8 bytes and one attribute per byte), margin lines at
// chosen columns, and the first shown column settable. It is a control of
// the form it is made in, so the form's dark or light editors reach it and
// the skin gives it the flat border (the underline border with Tag 10).
//
//   TTextEditor editor(parent);
//   editor.OnLineAttributes = [](int32_t, const std::string& text, std::vector<TCharAttr>& attrs) {
//       if (text.starts_with("#")) for (TCharAttr& a : attrs) a.Fore = 0x808080;
//   };
//   editor.AddEdge(80, clSilver);
//   editor.SetLeftColumn(29);
class TTextEditor : public QsciScintilla, public TControl, public IEditorColors
{
public:
    explicit TTextEditor(QWidget* parent = nullptr);
    ~TTextEditor() override;

    // Paper, text, caret and margins take Back and Text; the selection the
    // system's highlight colours. System colours follow a later change of
    // the colour scheme, as a memo's do.
    void SetEditorColors(TColor back, TColor text) override;
    // The editor holds at least one line (an empty text holds none).
    bool HasLines() const;

    std::function<void(int32_t line, const std::string& text, std::vector<TCharAttr>& attrs)>
        OnLineAttributes;

    int32_t LineCount() const;
    std::string Line(int32_t index) const;
    std::vector<std::string> Lines() const;
    // Replaces every line in one step (one repaint, no undo history).
    void SetLines(const std::vector<std::string>& lines);
    // Adds Line and a line end at the end of the text, no undo history; an
    // empty last line takes it. Touches only the end, so a log growing line
    // by line costs no more per line as it grows.
    void AppendLine(const std::string& line);
    // A margin line at Column (characters from the left edge).
    void AddEdge(int32_t column, TColor color);
    // The first column shown at the left edge, the top row kept.
    int32_t LeftColumn() const;
    void SetLeftColumn(int32_t column);
    int32_t CaretRow() const;
    void SetCaretRow(int32_t row);
    int32_t CaretColumn() const;
    // The editor's font for every style, sized in points or pixels; the
    // colours are asked again.
    QFont EditorFont() const;
    void SetEditorFont(const QFont& font);
    // The lines' colours asked again (after a change of what they depend on).
    void Restyle();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool EndsWithLineBreak() const;
    void ApplyEditorColors();

    class TAttrLexer;
    TAttrLexer* lexer_;
    bool ownColors_ = false;
};

} // namespace ov::vcl
