/*
 * Ties six number edits to one TDateFields value. Setup gives them their ranges and routes their
 * spin clicks to Step, which reads all six, applies a calendar step, writes all six back and then
 * calls OnStep. The edits are held by pointer and must outlive this object.
 */
#include "atlas/DateFieldEdits.h"

#include "astrometry/ReportDialogEdits.h"
#include "ui/TNumEdit.h"

namespace ov {

TDateFieldEdits::TDateFieldEdits(TNumEdit& year, TNumEdit& month, TNumEdit& day, TNumEdit& hours,
                                 TNumEdit& minutes, TNumEdit& seconds)
    : edits_{&year, &month, &day, &hours, &minutes, &seconds}
{
}

void TDateFieldEdits::Setup()
{
    // Rows follow the order of edits_, as do kSteps and the arrays in Read and Write. The day goes
    // up to 31 whatever the month.
    static constexpr std::array<std::array<double, 3>, 6> kRanges = {
        {{1800, 2200, 2000}, {1, 12, 1}, {1, 31, 1}, {0, 23, 0}, {0, 59, 0}, {0, 59, 0}}};
    using TStep = void (*)(TDateFields&, bool);
    static constexpr std::array<TStep, 6> kSteps = {nullptr,   StepMonth,   StepDay,
                                                    StepHours, StepMinutes, StepSeconds};
    for (size_t i = 0; i < edits_.size(); ++i) {
        TNumEdit& edit = *edits_[i];
        SetupDialogNumber(edit, kRanges[i][0], kRanges[i][1], kRanges[i][2], 0);
        // The year has no calendar step and gets no handler. The handler keeps this, so the object
        // must stay at its address after Setup.
        if (const TStep step = kSteps[i])
            edit.OnIncDecClick = [this, step, &edit](vcl::TComponent*) { Step(step, edit.StepIsUp()); };
    }
}

TDateFields TDateFieldEdits::Read() const
{
    TDateFields f;
    int32_t* out[] = {&f.Year, &f.Month, &f.Day, &f.Hours, &f.Minutes, &f.Seconds};
    for (size_t i = 0; i < edits_.size(); ++i)
        *out[i] = edits_[i]->GetIntValue();
    return f;
}

void TDateFieldEdits::Write(const TDateFields& f)
{
    const int32_t values[] = {f.Year, f.Month, f.Day, f.Hours, f.Minutes, f.Seconds};
    for (size_t i = 0; i < edits_.size(); ++i)
        edits_[i]->SetValue(values[i]);
}

bool TDateFieldEdits::Holds(const QObject* object) const
{
    for (const TNumEdit* edit : edits_)
        if (static_cast<const QObject*>(edit) == object) return true;
    return false;
}

bool TDateFieldEdits::AnyFocused() const
{
    for (const TNumEdit* edit : edits_)
        if (edit->hasFocus()) return true;
    return false;
}

void TDateFieldEdits::Step(void (*step)(TDateFields&, bool), bool up)
{
    TDateFields f = Read();
    step(f, up);
    // Every field is written, since a carry can change more than the one stepped.
    Write(f);
    if (OnStep) OnStep();
}

} // namespace ov
