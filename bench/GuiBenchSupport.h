#pragma once

#include <QApplication>

#include <cstdlib>

// Text, fonts and windows need the application object; the benchmarks run
// without a display. Name is the benchmark program's.
inline void EnsureGuiBenchApplication(const char* name)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    if (QCoreApplication::instance() != nullptr) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication application(argc, argv);
}
