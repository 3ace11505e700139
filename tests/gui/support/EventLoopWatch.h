#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace ov::test {

// How long the GUI thread's event loop stood still: a 20 ms timer runs
// from construction, and Longest is the longest pause between its ticks (or
// since the last one), in milliseconds.
class TEventLoopWatch
{
public:
    TEventLoopWatch()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, since_.restart());
            ++ticks_;
        });
        since_.start();
        timer_.start();
    }
    qint64 Longest() const { return std::max(longest_, since_.elapsed()); }
    int Ticks() const { return ticks_; }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
    int ticks_ = 0;
};

} // namespace ov::test
