#pragma once

#include "app/dialogs/ImageSelector.h"
#include "dialogs/IFormSelect.h"
#include "vcl/TButton.h"
#include "vcl/TCustomControl.h"
#include "vcl/TForm.h"

#include <QWidget>

namespace ov {

class TFormSelect;

// The selector's grid: a header row of column titles over one row per
// listed document, the cursor row highlighted, sizes other than the
// reference's in the warning colour, a one-pixel frame around it.
class TSelectGrid : public vcl::TCustomControl
{
public:
    TSelectGrid(TFormSelect& form, QWidget* parent);

    // The design width the column widths scale from.
    static constexpr int32_t kDesignWidth = 366;

    int32_t RowHeight();
    // The column under X; the row under Y (0 the header).
    int32_t ColumnAt(int32_t x) const;
    int32_t RowAt(int32_t y);
    int32_t ColumnWidth(int32_t column) const;

    // The cursor's data row (1 .. list length; 0 without documents).
    int32_t Row = 0;

protected:
    void Paint() override;

private:
    TFormSelect& form_;
};

// "Select an image": one of the open documents, listed with serial, name,
// size and observation date, sortable by any column; the document under
// the cursor is marked in its own window. Made once at start.
class TFormSelect : public vcl::TForm, public IFormSelect
{
public:
    explicit TFormSelect(QWidget* parent = nullptr);

    QWidget BotPanel{this};
    vcl::TButton ButOk{&BotPanel};
    vcl::TButton ButCa{&BotPanel};
    TSelectGrid dg{*this, this};

    TImageSelector Selector;

    vcl::TModalResult Execute(TAstroDocument* reference, const std::string& caption,
                              bool compareSize) override;
    TAstroDocument* Chosen() const override;

    // Rows 1 .. n: the document under the cursor becomes the row's and its
    // window comes to the front.
    void SelectRow(int32_t row);
    void FillList();

    void dgMouseDown(vcl::TMouseButton button, int32_t x, int32_t y);
    void dgKeyUp(int32_t& key);
    void dgKeyPress(char16_t& key);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyPress(char16_t& key) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ButOkClick();
    // The window of the document under the cursor marked or not.
    void MarkCurrent(bool selected);

    TAstroDocument* reference_ = nullptr;
    bool compareSize_ = false;
    std::string caption_;
};

// The selector made at start; null before.
TFormSelect* FormSelect();
// Has the commands make the selector on first use (at start).
void InstallFormSelect();

} // namespace ov
