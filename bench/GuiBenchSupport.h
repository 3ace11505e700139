#pragma once

#include <QApplication>

#include <cstdlib>

// Text, fonts and windows need the application object; the benchmarks run
// without a display. Name is the benchmark program's.
//
// The application is made once and never destroyed: a function-static one
// would be destroyed at exit after Qt's own statics (its input devices among
// them) and crash the program after the last result was printed. The
// process ends right after the benchmarks, so nothing is lost.
inline void EnsureGuiBenchApplication(const char* name)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    if (QCoreApplication::instance() != nullptr) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
}
