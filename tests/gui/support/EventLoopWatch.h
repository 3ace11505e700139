#pragma once

#include "core/devices/FakeAlpacaServer.h"

#include <QString>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace ov::test {

// Whether the GUI thread's event loop ran while a device held a call: a
// 20 ms timer runs from construction and notes when it ticked. A call made
// on the GUI thread stops every tick for as long as the device holds it, so
// a hold the loop never ticked through is that fault, however busy the
// machine; a loop that runs ticks dozens of times in each.
class TEventLoopWatch
{
public:
    using TTime = std::chrono::steady_clock::time_point;

    TEventLoopWatch()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { ticks_.push_back(std::chrono::steady_clock::now()); });
        timer_.start();
    }

    bool TickedBetween(TTime from, TTime to) const
    {
        return std::any_of(ticks_.begin(), ticks_.end(),
                           [&](TTime tick) { return tick > from && tick < to; });
    }

    // The members of the holds the loop did not tick through, comma
    // separated; empty when it ticked in each. Within, when given, looks at
    // each hold's first part only: a hold longer than the caller's
    // time-out also goes on once a blocked caller has given up. A hold
    // still under way is left out: the loop that asks is not blocked in it.
    QString StoodStillThrough(const std::vector<TFakeAlpacaServer::TStall>& stalls,
                              std::chrono::milliseconds within = std::chrono::hours(1)) const
    {
        const TTime now = std::chrono::steady_clock::now();
        QString still;
        for (const TFakeAlpacaServer::TStall& stall : stalls) {
            const TTime end = std::min(stall.End, stall.Begin + within);
            if (end < now && !TickedBetween(stall.Begin, end))
                still += (still.isEmpty() ? "" : ", ") + QString::fromStdString(stall.Member);
        }
        return still;
    }

private:
    QTimer timer_;
    std::vector<TTime> ticks_;
};

} // namespace ov::test
