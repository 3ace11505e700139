#pragma once

#include "vcl/TControl.h"

#include <QTableWidget>

#include <cstdint>
#include <functional>

class QPainter;

namespace ov::vcl {

// A grid of editable text cells without fixed rows or columns, scroll bars
// or headers, every cell DefaultColWidth x DefaultRowHeight pixels. Col and
// Row are the current cell. Events:
//   OnKeyDown(key, modifiers) -> true when it consumed the key (before
//     anything else sees it, also while a cell is being edited);
//   OnKeyPress(key) for each typed character: set it to 0 to drop it, or
//     change it (before the cell's editor gets it);
//   OnSetEditText(col, row) after the user changed a cell's text (never for
//     SetCell);
//   OnDrawCell(col, row, painter, rect) after the cell is drawn.
class TStringGrid : public QTableWidget, public TControl
{
public:
    explicit TStringGrid(QWidget* parent = nullptr);

    void SetSize(int32_t cols, int32_t rows);
    int32_t ColCount() const { return columnCount(); }
    int32_t RowCount() const { return rowCount(); }
    QString Cell(int32_t col, int32_t row) const;
    void SetCell(int32_t col, int32_t row, const QString& text);

    int32_t Col() const { return currentColumn(); }
    int32_t Row() const { return currentRow(); }
    void SetCurrent(int32_t col, int32_t row) { setCurrentCell(row, col); }

    int32_t DefaultColWidth() const { return colWidth_; }
    int32_t DefaultRowHeight() const { return rowHeight_; }
    void SetDefaultColWidth(int32_t width);
    void SetDefaultRowHeight(int32_t height);

    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    std::function<void(char16_t& key)> OnKeyPress;
    std::function<void(int32_t col, int32_t row)> OnSetEditText;
    std::function<void(int32_t col, int32_t row, QPainter& painter, const QRect& rect)> OnDrawCell;

    // A key event as the grid and its cell editor see it: OnKeyDown, then the
    // character through OnKeyPress. False when the key was consumed or its
    // character dropped.
    bool FilterKey(QKeyEvent& event);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TStringGridDelegate;
    int32_t colWidth_ = 64;
    int32_t rowHeight_ = 24;
    bool fromCode_ = false;
};

} // namespace ov::vcl
