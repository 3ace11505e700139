#include "gui/support/GuiTestMain.h"

#include "app/startup/ProgramLooks.h"
#include "vcl/Application.h"
#include "vcl/SystemColors.h"
#include "vcl/SystemPalette.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStyleFactory>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ORVETICA_GUI_TEST_LOOKS=program: the windows as a user's desktop shows
// them, for the walks that measure them there (see desktop_session.sh): the
// program's own font, colours and style on the display given, its faces
// those of the caller's FONTCONFIG_FILE, hinted as that file says.
bool WithProgramLooks()
{
    return qEnvironmentVariable("ORVETICA_GUI_TEST_LOOKS") == QLatin1String("program");
}

// Before the QApplication exists: no display, no scaling by the screen, and
// no font of the machine's (every face a window names falls back to the
// bundled ones).
void PrepareGuiTestEnvironment()
{
    if (!WithProgramLooks()) qputenv("FONTCONFIG_FILE", ORVETICA_TEST_FONTCONFIG);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

// Fusion style, the bundled font at 9 points unhinted, the default system
// colours in the palette.
void SetUpGuiTestApplication()
{
    if (WithProgramLooks()) {
        ov::vcl::ResetSystemColors();
        ov::ApplyProgramLooks();
        return;
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(ORVETICA_TEST_FONT));
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(ov::test::TestFontFamily())) {
        std::fprintf(stderr, "Cannot load the test font %s\n", ORVETICA_TEST_FONT);
        std::exit(1);
    }
    QFont font(ov::test::TestFontFamily());
    font.setPointSize(9);
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    ov::vcl::ResetSystemColors();
    ov::vcl::ApplySystemColorsToApplication();
}

const ov::test::TGuiTestClass* FindGuiTestClass(const char* name)
{
    for (const ov::test::TGuiTestClass& c : ov::test::GuiTestClasses())
        if (std::strcmp(c.Name, name) == 0) return &c;
    return nullptr;
}

int ListGuiTestClasses(const char* program)
{
    std::fprintf(stderr, "usage: %s <test class> [Qt Test options]\ntest classes:\n", program);
    for (const ov::test::TGuiTestClass& c : ov::test::GuiTestClasses())
        std::fprintf(stderr, "  %s\n", c.Name);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const ov::test::TGuiTestClass* chosen = argc > 1 ? FindGuiTestClass(argv[1]) : nullptr;
    if (!chosen) return ListGuiTestClasses(argv[0]);
    // Qt Test reads the options after the class name as its own.
    std::vector<char*> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    PrepareGuiTestEnvironment();
    ov::vcl::TApplication app(count, args.data());
    SetUpGuiTestApplication();
    const std::unique_ptr<QObject> tests = chosen->Make();
    QTest::setMainSourcePath(chosen->SourceFile);
    return QTest::qExec(tests.get(), count, args.data());
}
