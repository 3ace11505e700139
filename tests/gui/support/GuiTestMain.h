#pragma once

// The start of every widget test: one QApplication on the offscreen platform
// with fixed looks, so pixels and text metrics are the same on every machine.
//
//   class TestCanvas : public QObject { Q_OBJECT  private slots: ... };
//   ORVETICA_GUI_TEST_MAIN(TestCanvas)
//   #include "tst_TCanvas.moc"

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

namespace ov::test {

// The family of the bundled test font, the application font of every widget test.
inline QString TestFontFamily()
{
    return QStringLiteral("DejaVu Sans");
}

// Before the QApplication exists: no display, no scaling by the screen.
inline void PrepareGuiTestEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

// Fusion style, the bundled font at 9 points unhinted, the default system
// colours in the palette.
inline void SetUpGuiTestApplication()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(ORVETICA_TEST_FONT));
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(TestFontFamily())) {
        std::fprintf(stderr, "Cannot load the test font %s\n", ORVETICA_TEST_FONT);
        std::exit(1);
    }
    QFont font(TestFontFamily());
    font.setPointSize(9);
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    ov::vcl::ResetSystemColors();
    ov::vcl::ApplySystemColorsToApplication();
}

} // namespace ov::test

#define ORVETICA_GUI_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        ov::test::PrepareGuiTestEnvironment();                                                               \
        ov::vcl::TApplication app(argc, argv);                                                               \
        ov::test::SetUpGuiTestApplication();                                                                 \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
