#pragma once

#include "dialogs/LiveScales.h"

#include <cstdint>

namespace ov {

// When a number edit's change moves its track bar (the dialogs' second
// variation point): the edit's handler sets the track bar unless the guard
// says the change came from that track bar.
enum class TTrackGuard : uint8_t
{
    // Skip when the track bar has the focus and the handler was given a
    // sender (the user drags the bar, which writes the edit).
    Sender,
    // Skip whenever the track bar has the focus.
    Focus,
    // Always set the track bar.
    None
};

// Whether an edit's change sets its track bar.
bool EditMovesTrack(TTrackGuard guard, bool trackFocused, bool hasSender);

// One parameter of a live dialog as it is shown twice: a number edit, whose
// value counts, and a track bar that follows it both ways. Dialogs describe
// their parameters as a table of these; the window sets its controls up from
// it.
struct TLiveParameter
{
    // The number edit: its range, spin step, significant digits, whether it
    // takes whole numbers only, and the value of a text that is no number.
    double EditMin = 0.0;
    double EditMax = 100.0;
    double Increment = 1.0;
    int32_t Precision = 15;
    bool Whole = false;
    double ErrValue = 0.0;
    // The track bar: its scale (positions and how they map to values), its
    // tick intervals and keyboard step.
    TTrackScale Scale;
    int32_t Marks = 0;
    int32_t TrackIncrement = 2;
    TTrackGuard Guard = TTrackGuard::Sender;
};

// Opacity in percent, read in whole percents from a bar of 1000 positions.
inline constexpr TLiveParameter kOpacityPercent{.EditMin = 0.0,
                                                .EditMax = 100.0,
                                                .Increment = 2.0,
                                                .Scale = TTrackScale::Times(0, 1000, 10),
                                                .Marks = 10,
                                                .TrackIncrement = 10};

} // namespace ov
