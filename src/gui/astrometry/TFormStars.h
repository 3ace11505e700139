#pragma once

#include "astrometry/TStarTable.h"
#include "documents/forms/IFormStars.h"
#include "tools/ToolWindowForm.h"
#include "vcl/TMenus.h"
#include "vcl/TTimer.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QTableView;

namespace ov {

class TStarGridModel;
class TStarGridHeader;
class THandlePanel;
struct TStarItem;

// The "Stars" window: the found stars of one document in a table, one row a
// star, with the columns the Fields menu chooses (shared by every Stars
// window). A click highlights a star on the image, Ctrl+click marks up to 20
// stars for the menu's commands, a header click sorts the list by that
// column (again: the other way), Shift+click in the A or P column toggles
// the reference flags. Wide tables scroll by columns with the slim bar
// PanHBar below the grid. It follows the active image window unless locked
// to its document (the caption's pin).
class TFormStars : public TToolWindowForm, public IFormStars
{
public:
    explicit TFormStars(QWidget* parent = nullptr);
    ~TFormStars() override;

    static TToolWindowSizes& Sizes();
    // Where the last Stars window was when it lost the focus; a new window
    // opens there (none until a window was deactivated).
    static std::optional<QPoint>& SavedPosition();
    // The designed width of the first column, before the factors.
    static constexpr int32_t kDesignedColumnWidth = 64;

    TStarTable Table;
    THandlePanel* PanClient;
    THandlePanel* PanDG;
    QTableView* DG;
    THandlePanel* PanHBar;
    vcl::TTimer TimerHBar{this};

    vcl::TPopupMenu PMMenu{this};
    vcl::TMenuItem Edit1{this};
    vcl::TMenuItem Delete1{this};
    vcl::TMenuItem DeleteCurrent1{this};
    vcl::TMenuItem DeleteToLast1{this};
    vcl::TMenuItem DeleteAll1{this};
    vcl::TMenuItem CopyClipboard1{this};
    vcl::TMenuItem CopySelected1{this};
    vcl::TMenuItem CopyAll1{this};
    vcl::TMenuItem N1{this};
    vcl::TMenuItem CopyCell1{this};
    vcl::TMenuItem CopyRaDecMag1{this};
    vcl::TMenuItem CalibReset1{this};
    vcl::TMenuItem CalibResetCurrent1{this};
    vcl::TMenuItem CalibResetAll1{this};
    vcl::TMenuItem Simbad1{this};
    vcl::TMenuItem MPCreport1{this};
    vcl::TMenuItem N2{this};
    vcl::TMenuItem Find1{this};
    vcl::TMenuItem Statistics1{this};
    vcl::TMenuItem Separation1{this};
    vcl::TMenuItem AddToDatabase1{this};
    vcl::TMenuItem N3{this};
    vcl::TMenuItem Open1{this};
    vcl::TMenuItem Save1{this};
    vcl::TMenuItem CopyFrom1{this};
    vcl::TMenuItem N4{this};
    vcl::TMenuItem Fields1{this};
    vcl::TMenuItem CXY1{this};
    vcl::TMenuItem RADec1{this};
    vcl::TMenuItem RADechms1{this};
    vcl::TMenuItem OC1{this};
    vcl::TMenuItem FWHM1{this};
    vcl::TMenuItem SN1{this};
    vcl::TMenuItem PSNR1{this};
    vcl::TMenuItem BV1{this};
    vcl::TMenuItem Name1{this};
    vcl::TMenuItem Markstars1{this};
    vcl::TMenuItem N5{this};
    vcl::TMenuItem Help1{this};

    // The translated "Name", the last column's header.
    std::string NameTitle;
    double BaseWidth = kDesignedColumnWidth;
    std::vector<int32_t> ColumnWidths;
    bool HeaderPressed = false;

    // --- IFormStars ---
    TAstroDocument* Document() const override { return TToolWindowForm::Document(); }
    void SetDocument(TAstroDocument* document, bool force) override;
    void Refresh() override;
    void DocumentChanged(TAstroDocument* document) override;
    void DocumentClosing(TAstroDocument* document) override;
    bool ExpandForDocument(TAstroDocument* document) override;
    bool CollapseForDocument(TAstroDocument* document) override;
    int32_t SelectedStarIndex() const override;
    void SelectStarAt(int32_t x, int32_t y) override;
    void MoveSelection(bool forward) override;
    void RestoreSelection() override;
    void FollowMainWindow() override { FollowMainForm(); }
    int32_t Width() const override { return TToolWindowForm::Width(); }
    void SetFocus() override { TToolWindowForm::SetFocus(); }

    bool IsLocked() const { return ChildWindow.Pinned; }
    // Grid font 9 points when Big, else 8.
    void SetFontSize(bool big);
    // The columns of the fields that have one, at their widths.
    void SetupColumns();
    // Rows follow the star count; repaints.
    void ReloadGrid();
    // After a file was read or stars were deleted: no marks, the grid
    // reloaded, the title with Row.
    void ReloadAndSelect(int32_t row);
    void UpdateTitle();
    void UpdateTitleSelected(int32_t row);

    // --- The grid's columns ---
    int32_t FirstVisibleColumn() const;
    void SetFirstVisibleColumn(int32_t column);
    int32_t FirstColumnToFit() const;
    int32_t CurrentColumn() const;
    // The current row becomes Row; the current column moves to the first
    // visible one unless it lies between that and FirstColumnToFit, so that
    // the grid does not scroll sideways.
    void SelectRow(int32_t row);
    // The bar's place and visibility after the first visible column
    // changed (TimerHBar).
    void TimerHBarTimer();

    // --- Mouse and keys on the grid (also for tests) ---
    void GridMouseDown(int32_t row, int32_t column, bool shift, bool ctrl);
    void GridDblClick(int32_t row);
    void HeaderClick(int32_t column);
    // A wheel turn: Up when away from the user.
    bool GridWheel(bool up, bool shift, bool ctrl);
    // True when the key was taken.
    bool GridKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void GridKeyUp(int key, Qt::KeyboardModifiers modifiers);

    // --- The menu ---
    void PMMenuPopup();
    void Edit1Click();
    void DeleteCurrent1Click();
    void DeleteToLast1Click();
    void DeleteAll1Click();
    void CalibResetClick(bool all);
    void CopyFrom1Click();
    void Open1Click();
    void Save1Click();
    // The field item at Item in StarFieldItems.
    void FieldClick(size_t item);
    // The menu's field items in the order of StarFieldItems.
    std::array<vcl::TMenuItem*, 9> FieldItems()
    {
        return {&CXY1, &RADec1, &RADechms1, &OC1, &FWHM1, &SN1, &PSNR1, &BV1, &Name1};
    }
    void Markstars1Click();
    void Find1Click();

    // The star dialog "Edit star" opens on a star; tests replace it.
    static std::function<bool(TStarItem&)>& StarEditor();

protected:
    void FormCreate() override;
    void FormShow() override;
    void changeEvent(QEvent* event) override;
    void FormDestroy() override;
    void FormClose(vcl::TCloseAction& action) override;
    void ClearContent() override;
    void TakeActiveDocument(TAstroDocument* active) override { SetDocument(active, false); }
    void LeaveFamily() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    void BuildGrid();
    void CaptionUp(vcl::TMouseButton button, int32_t x);
    void ZoomImage(bool in);
    void ToggleReference(int32_t field, int32_t index);
    void BarPress(int32_t x);
    void BarMove(int32_t x);
    void BarRelease(int32_t x, int32_t y, bool onPanel);
    void PlaceBar(int32_t x);
    void CentreBarVertically();

    TStarGridModel* model_ = nullptr;
    TStarGridHeader* header_ = nullptr;
    // The drag of the scroll bar.
    bool dragging_ = false;
    int32_t pressX_ = 0;
    int32_t pressY_ = 0;
    int32_t pressFirstColumn_ = 0;
    int32_t pressBarX_ = 0;
    uint64_t pressTime_ = 0;
    int32_t lastFirstColumn_ = -1;
    // The saved position is taken once, at the first showing.
    bool firstShow_ = true;
};

// Installs the Stars window's maker for the show command.
void InstallStarsWindow();

} // namespace ov
