#pragma once

#include "atlas/DateFieldEdits.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TButton.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

#include <QCalendarWidget>
#include <QRadioButton>

namespace ov {

// "Set time": the date and time the star atlas shows, typed in universal or
// local time, picked on a month calendar, taken from the active image's
// observation time or from one of the last four dates entered. One dialog
// lives from its first use to the end of the program, so the time scale and
// the calendar persist between showings.
//
//   const double jd = ExecuteSetTime(atlas, chartJD, LocalUTCOffset());
//   if (jd != 0.0) SetChartDate(jd);
class TFormSetTime : public vcl::TForm
{
public:
    explicit TFormSetTime(QWidget* parent = nullptr);

    TQKLang QKLang1{this};
    vcl::TGroupBox GBDate{this};
    QCalendarWidget Calendar{&GBDate};
    vcl::TLabel LabLast{&GBDate};
    vcl::TComboBox CBRecent{&GBDate};
    vcl::TButton ButMPTime{&GBDate};
    TNumEdit EdY{&GBDate};
    TNumEdit EdM{&GBDate};
    TNumEdit EdD{&GBDate};
    TNumEdit EDhh{&GBDate};
    TNumEdit EDmm{&GBDate};
    TNumEdit EDss{&GBDate};
    QRadioButton RbUT{&GBDate};
    QRadioButton RbLT{&GBDate};
    vcl::TButton ButOK{this};
    vcl::TButton ButCa{this};

    // True from creation until the first show: only that show puts the
    // calendar on today.
    bool FirstShow = true;
    // Local time minus UT in days, given by the caller.
    double UTCOffset = 0.0;

    bool IsLocalTime() const { return RbLT.isChecked(); }
    // The fields as a universal Julian date, and back (to the nearest second).
    double GetJulianDate() const;
    void SetJulianDate(double jd);
    void UpdateImageTimeButton();
    // The list from LastDate1 to LastDate4, the first selected.
    void LoadRecent();
    // The fields' date first in the list and in LastDate1 to LastDate4.
    void SaveRecent();

    // The handlers, public for the tests that press them.
    void ButOKClick();
    void CalendarClick(const QDate& date);
    void EdYChange(const TNumEdit& sender);
    void CBRecentChange();
    void ButMPTimeClick();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    // The calendar on the fields' date when they form one.
    void CalendarFollowsFields();

    TDateFieldEdits dateEdits_{EdY, EdM, EdD, EDhh, EDmm, EDss};
};

// Makes the dialog when needed (owned by the application), centres it on
// Owner, fills the fields from JD (shown UTCOffset days later in "LT") and
// shows it modally: the universal Julian date of the fields after OK, 0
// otherwise.
double ExecuteSetTime(QWidget* owner, double jd, double utcOffset);
// The dialog, made on first use; null before.
TFormSetTime* FormSetTime();

} // namespace ov
