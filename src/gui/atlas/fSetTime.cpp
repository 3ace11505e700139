/*
 * Edits a moment in time as six number fields and converts between them and a universal Julian
 * date. ExecuteSetTime fills the fields, runs the form modally and reads them back after OK. The
 * calendar, the recent dates and the active image's time are other ways to write the same fields,
 * and the last two then move the calendar along. The UT/LT choice and the offset matter only in
 * the two Julian date conversions. The recent dates live in the atlas options and are rewritten on
 * OK.
 */
#include "atlas/fSetTime.h"

#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "ui/Look.h"
#include "ui/Translate.h"

#include <QFontMetrics>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <string>
#include <vector>

namespace ov {

namespace {

// The room the step arrows of a number edit take beside its digits.
constexpr int32_t kSetTimeEditArrows = 34;

QString SetTimeText(std::string_view text)
{
    return QString::fromStdString(Translate(text));
}

// A QPointer turns null by itself when its form is destroyed, so ExecuteSetTime then builds a new
// form instead of using a dangling pointer.
QPointer<TFormSetTime>& SetTimeSlot()
{
    static QPointer<TFormSetTime> form;
    return form;
}

// Pointers into the global options, so that loading and saving share one order, newest first, and
// a write through them changes the options at once.
std::array<std::string*, 4> LastDates()
{
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    return {&atlas.LastDate1, &atlas.LastDate2, &atlas.LastDate3, &atlas.LastDate4};
}

} // namespace

TFormSetTime::TFormSetTime(QWidget* parent) : TForm(parent)
{
    setWindowTitle(SetTimeText("Set time"));
    GBDate.SetText(SetTimeText("Date and time"));
    // The calendar shows its day names and dates whole in the dialog's
    // font; the column beside it, the fields below it and the dialog follow.
    const QSize least = Calendar.minimumSizeHint();
    const int32_t calendarWidth = std::max(256, least.width());
    const int32_t calendarHeight = std::max(176, least.height());
    Calendar.setGeometry(8, 22, calendarWidth, calendarHeight);
    // A calendar at its least width of 256 puts the column at 8 + 256 + 10 = 274; one that needs
    // 300 puts it at 318.
    const int32_t column = 8 + calendarWidth + 10;
    LabLast.SetText(SetTimeText("Last used"));
    LabLast.setGeometry(column, 22, 150, 18);
    CBRecent.setGeometry(column, 40, 150, 26);
    ButMPTime.SetText(SetTimeText("Get from image"));
    ButMPTime.setGeometry(column, 84, 150, 28);
    // Off until UpdateImageTimeButton, run by FormShow, finds an active document with an
    // observation time.
    ButMPTime.SetEnabled(false);
    const int32_t fieldsTop = 22 + calendarHeight + 10;
    // The fields are as wide as their digits need in the dialog's font.
    const QFontMetrics metrics(GBDate.font());
    TNumEdit* edits[] = {&EdY, &EdM, &EdD, &EDhh, &EDmm, &EDss};
    int32_t left = 8;
    for (int32_t i = 0; i < 6; ++i) {
        const QString digits = QString::fromLatin1(i == 0 ? "0000" : "00");
        // Digits measuring 16 pixels need 16 + 34 = 50, which beats the least width of 44. The
        // wider gap after index 2, the day, sets the date apart from the time.
        const int32_t width =
            std::max(i == 0 ? 64 : 44, metrics.horizontalAdvance(digits) + kSetTimeEditArrows);
        edits[i]->setGeometry(left, fieldsTop, width, 26);
        left += width + (i == 2 ? 6 : 2);
    }
    dateEdits_.Setup();
    RbUT.setText("UT");
    RbLT.setText("LT");
    for (QRadioButton* zone : {&RbUT, &RbLT}) {
        left += 2;
        const int32_t width = std::max(44, zone->sizeHint().width());
        zone->setGeometry(left, fieldsTop + 2, width, 22);
        left += width;
    }
    // Both buttons have the group box as parent, so Qt keeps them exclusive. No handler watches
    // them: a switch leaves the digits as they are and changes only how they are converted.
    RbUT.setChecked(true);
    // With the column at 274 its 150 pixels and a margin end at 274 + 158 = 432, the least width;
    // a wider calendar or wider fields push the group out.
    const int32_t groupWidth = std::max({432, column + 158, left + 8});
    const int32_t groupHeight = fieldsTop + 26 + 12;
    GBDate.setGeometry(8, 8, groupWidth, groupHeight);
    const int32_t formWidth = groupWidth + 16;
    const int32_t buttonsTop = 8 + groupHeight + 10;
    setFixedSize(formWidth, buttonsTop + 28 + 8);
    ButOK.SetText("OK");
    ButOK.setGeometry(formWidth - 180, buttonsTop, 82, 28);
    ButOK.SetDefault(true);
    ButCa.SetText(SetTimeText("Cancel"));
    ButCa.setGeometry(formWidth - 90, buttonsTop, 82, 28);
    ButCa.ModalResult = vcl::mrCancel;
    ButCa.Cancel = true;

    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    // Qt emits clicked for the user's clicks but not for setSelectedDate, so CalendarFollowsFields
    // does not come back through CalendarClick.
    connect(&Calendar, &QCalendarWidget::clicked, this, [this](QDate date) { CalendarClick(date); });
    // Each handler captures its own edit, because EdYChange has to test the focus of the field
    // that changed.
    for (TNumEdit* edit : dateEdits_.Edits())
        edit->OnChange = [this, edit](vcl::TComponent*) { EdYChange(*edit); };
    CBRecent.OnChange = [this](vcl::TComponent*) { CBRecentChange(); };
    ButMPTime.OnClick = [this](vcl::TComponent*) { ButMPTimeClick(); };
}

void TFormSetTime::FormCreate()
{
    QKLang1.TranslateOwner();
    FirstShow = true;
    PrepareLook();
}

// Refreshes what may have changed while the dialog was hidden: the active document and the dates
// in the options.
void TFormSetTime::FormShow()
{
    if (FirstShow) Calendar.setSelectedDate(QDate::currentDate());
    FirstShow = false;
    UpdateImageTimeButton();
    LoadRecent();
    SetCalendarColors(Calendar);
}

double TFormSetTime::GetJulianDate() const
{
    // The offset is local time minus UT, so with LT checked and an offset of 0.25 day, 18:00 in
    // the fields means 12:00 UT.
    return JulianFromDateFields(dateEdits_.Read(), IsLocalTime() ? UTCOffset : 0.0);
}

void TFormSetTime::SetJulianDate(double jd)
{
    dateEdits_.Write(DateFieldsFromJulian(jd, IsLocalTime() ? UTCOffset : 0.0));
}

void TFormSetTime::UpdateImageTimeButton()
{
    const TAstroDocument* document = ActiveDocument();
    double jd = 0.0;
    ButMPTime.SetEnabled(document != nullptr && document->GetObservationTime(jd));
}

void TFormSetTime::LoadRecent()
{
    CBRecent.ClearItems();
    for (const std::string* text : LastDates())
        CBRecent.AddItem(QString::fromStdString(*text));
    CBRecent.SetItemIndex(0);
}

// Starts from the texts in the box, so LoadRecent must have filled it before; the final reload
// shows the new order.
void TFormSetTime::SaveRecent()
{
    std::vector<std::string> list;
    for (int32_t i = 0; i < CBRecent.ItemCount(); ++i)
        list.push_back(CBRecent.Item(i).toStdString());
    PushRecentText(list, RecentDateText(dateEdits_.Read()), 4);
    const auto dates = LastDates();
    // The index runs over the four options, so the list must hold at least four texts after the
    // push; LoadRecent supplies them by adding empty dates as items too.
    for (size_t i = 0; i < dates.size(); ++i)
        *dates[i] = list[i];
    LoadRecent();
}

// The only handler that stores the dates: leaving through Cancel keeps the options as they were.
void TFormSetTime::ButOKClick()
{
    SaveRecent();
    SetModalResult(vcl::mrOk);
}

void TFormSetTime::CalendarClick(const QDate& date)
{
    if (FirstShow) return;
    EdY.SetValue(date.year());
    EdM.SetValue(date.month());
    EdD.SetValue(date.day());
    // Focus moves to the day unless a date field already has it, so typing can go on from the
    // picked date.
    if (!EdY.hasFocus() && !EdM.hasFocus() && !EdD.hasFocus()) EdD.setFocus();
}

// Values written by code into a field without focus do not move the calendar from here.
// CBRecentChange and ButMPTimeClick move it themselves once all the fields are written.
void TFormSetTime::EdYChange(const TNumEdit& sender)
{
    if (!sender.hasFocus()) return;
    CalendarFollowsFields();
}

void TFormSetTime::CBRecentChange()
{
    // Filling the list can change the selection too; without visibility and focus such a change
    // must not overwrite the fields.
    if (!isVisible() || !CBRecent.hasFocus()) return;
    TDateFields fields = dateEdits_.Read();
    // Write comes only after a successful parse, so a text that is no date, such as an unused
    // entry, leaves the fields alone.
    if (!ParseRecentDate(CBRecent.Text().toStdString(), fields)) return;
    dateEdits_.Write(fields);
    CalendarFollowsFields();
}

void TFormSetTime::ButMPTimeClick()
{
    // Looked up again, since the active document may differ from the one that enabled the button.
    const TAstroDocument* document = ActiveDocument();
    double jd = 0.0;
    if (document == nullptr || !document->GetObservationTime(jd)) return;
    SetJulianDate(jd);
    CalendarFollowsFields();
}

void TFormSetTime::CalendarFollowsFields()
{
    const TDateFields f = dateEdits_.Read();
    // While typing, the fields can pass through a date such as 31 February; the calendar then
    // stays where it was.
    if (IsValidDate(f.Year, f.Month, f.Day)) Calendar.setSelectedDate(QDate(f.Year, f.Month, f.Day));
}

double ExecuteSetTime(QWidget* owner, double jd, double utcOffset)
{
    if (!SetTimeSlot()) SetTimeSlot() = vcl::CreateForm<TFormSetTime>(nullptr);
    TFormSetTime* form = SetTimeSlot().data();
    form->CenterOnForm(owner);
    // The offset must be set before the date: LT may still be checked from the last showing, and
    // SetJulianDate would then use the previous offset.
    form->UTCOffset = utcOffset;
    form->SetJulianDate(jd);
    if (form->ShowModal() != vcl::mrOk) return 0.0;
    return form->GetJulianDate();
}

TFormSetTime* FormSetTime()
{
    return SetTimeSlot().data();
}

} // namespace ov
