#pragma once

#include "atlas/DateFields.h"

#include <array>
#include <functional>

class QObject;

namespace ov {

class TNumEdit;

// The six number edits of a date and time (year, month, day, hours,
// minutes, seconds) of the find and chart-date dialogs, read and written
// through TDateFields. Their spin buttons step through the calendar with
// the carries of DateFields.h instead of their own step.
//
//   TDateFieldEdits date{EdY, EdM, EdD, EDhh, EDmm, EDss};
//   date.Setup();
//   date.OnStep = [this] { FindObject(); };
//   date.Write(DateFieldsFromJulian(jd, offset));
class TDateFieldEdits
{
public:
    TDateFieldEdits(TNumEdit& year, TNumEdit& month, TNumEdit& day, TNumEdit& hours, TNumEdit& minutes,
                    TNumEdit& seconds);

    // Whole numbers with step 1 in the ranges of the fields (years 1800 to
    // 2200) and the calendar steps on the spin buttons.
    void Setup();
    TDateFields Read() const;
    // Each field written, limited to its range.
    void Write(const TDateFields& fields);
    // Object is one of the six edits.
    bool Holds(const QObject* object) const;
    // One of the six edits has the input focus.
    bool AnyFocused() const;
    // Each edit in the order year to seconds.
    const std::array<TNumEdit*, 6>& Edits() const { return edits_; }

    // After a spin step has written the fields.
    std::function<void()> OnStep;

private:
    void Step(void (*step)(TDateFields&, bool), bool up);

    std::array<TNumEdit*, 6> edits_;
};

} // namespace ov
