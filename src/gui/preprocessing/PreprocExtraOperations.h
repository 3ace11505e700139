#pragma once

#include "preprocessing/ExtraOperations.h"
#include "preprocessing/FilterList.h"
#include "ui/QKButton.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TMenus.h"

#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov {

class TPreprocSession;

namespace vcl {
class TCustomForm;
}

// The "Filters" group of the preprocessing window's "Extra" page: the
// operations on offer ("Available"), the rows to apply ("Apply"), the
// "Enable" switch, the before/after choice for new rows and "Remove stars".
// A drag from the offered list onto the applied one, or a double click on
// the offered list, asks each selected operation's parameters and adds a
// row for each one not cancelled.
//
//   TPreprocExtraOperations filters(form, &pageExtra);
//   filters.FillAvailable();
//   filters.LoadFilterList(ExtraOperationsFileName());
//   filters.OnChange = [this] { UpdateActiveOptions(); };
//   ...
//   filters.StoreToSession(PreprocSession());
class TPreprocExtraOperations : public vcl::TGroupBox
{
public:
    TPreprocExtraOperations(vcl::TCustomForm* owner, QWidget* parent);
    ~TPreprocExtraOperations() override;

    vcl::TLabel LabAvailable{this};
    vcl::TListBox LBOpera{this};
    vcl::TLabel LabApply{this};
    // Four columns without headers: name, value, "After"/"Before", code.
    QTreeWidget OperaLV{this};
    TMyChkBox CBOpera{this};
    TMyRadButton RBAfter{this};
    TMyRadButton RBBefore{this};
    TMyChkBox CBRemoveStars{this};
    vcl::TPopupMenu PMOpera;
    vcl::TMenuItem MIDelete;
    vcl::TMenuItem MIDeleteAll;

    // Asks one operation's parameters; tests script it.
    TAskExtraOperation AskParams = AskExtraOperationParams;
    // Any change of the rows or of the three boxes (the memo follows).
    std::function<void()> OnChange;

    // The offered operations into LBOpera, each with its code.
    void FillAvailable();

    // The applied rows, as shown.
    std::vector<TFilterListRow> Rows() const;
    void SetRows(const std::vector<TFilterListRow>& rows);
    int32_t RowCount() const;

    // "Enable", the rows and "Remove stars" from / into the set-up (code
    // changes: no dialog, no reaction).
    void LoadFromSession(const TPreprocSession& s);
    void StoreToSession(TPreprocSession& s) const;

    // The rows from / into the extra-operations file (written only when its
    // content changes).
    void LoadFilterList(const std::string& fileName);
    bool SaveFilterList(const std::string& fileName) const;

    // Adds the selected offered operations (drag or double click).
    void AddSelectedOperations();
    // Del in the applied list, and the menu's "Delete": the selected row
    // goes, then the focused row is selected when rows remain.
    void DeleteSelectedRow();
    // The menu's "Delete all" and the window's "Reset".
    void DeleteAllRows();

    // The enable rule of "Enable" (also at creation).
    void CBOperaClick();
    // "Remove stars" switched on asks the star-finding dialog.
    void CBRemoveStarsClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The applied list takes the width the group is given.
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddRow(const TFilterListRow& row);
    void Changed();
};

} // namespace ov
