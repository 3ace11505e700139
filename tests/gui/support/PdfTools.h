#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace ov::test {

// What poppler's tools read from a printed PDF; empty when they cannot, so a
// test can tell a missing tool from a wrong page.
inline QString PopplerOutput(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString PdfText(const QString& pdf, bool keepLayout = false)
{
    QStringList arguments;
    if (keepLayout) arguments << QStringLiteral("-layout");
    arguments << pdf << QStringLiteral("-");
    return PopplerOutput(QStringLiteral("pdftotext"), arguments);
}

inline QString PdfPages(const QString& pdf)
{
    for (const QString& line : PopplerOutput(QStringLiteral("pdfinfo"), {pdf}).split('\n'))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed();
    return {};
}

} // namespace ov::test
