#pragma once

// The start of every widget test. The test classes of one folder build into
// one program; each class registers itself under its name, and the program
// runs the one class its first argument names, in a process of its own (so
// ctest runs and reports each class apart, as if it were its own program):
//
//   class TestCanvas : public QObject { Q_OBJECT  private slots: ... };
//   ORVETICA_GUI_TEST_MAIN(TestCanvas)
//   #include "tst_TCanvas.moc"
//
//   test_gui_vcl TestCanvas [Qt Test options]
//
// The process has one QApplication on the offscreen platform with fixed
// looks, so pixels and text metrics are the same on every machine; the
// desktop walks alone (ORVETICA_GUI_TEST_LOOKS=program, on the display of
// smoke/desktop_session.sh) take the program's own looks instead.

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace ov::test {

// The family of the bundled test font, the application font of every widget test.
inline QString TestFontFamily()
{
    return QStringLiteral("DejaVu Sans");
}

struct TGuiTestClass
{
    const char* Name;
    const char* SourceFile;
    std::unique_ptr<QObject> (*Make)();
};

// The test classes linked into this program, in no particular order.
inline std::vector<TGuiTestClass>& GuiTestClasses()
{
    static std::vector<TGuiTestClass> classes;
    return classes;
}

struct TGuiTestRegistration
{
    TGuiTestRegistration(const char* name, const char* sourceFile, std::unique_ptr<QObject> (*make)())
    {
        GuiTestClasses().push_back({name, sourceFile, make});
    }
};

} // namespace ov::test

#define ORVETICA_GUI_TEST_MAIN(TestClass)                                                                    \
    static const ov::test::TGuiTestRegistration TestClass##Registration(                                     \
        #TestClass, __FILE__, []() -> std::unique_ptr<QObject> { return std::make_unique<TestClass>(); });
