/*
 * Gives a plain-text edit change notification and string-list lines.
 */
#include "vcl/TMemo.h"

namespace ov::vcl {

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), TControl(*this, ParentForm(parent))
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (OnChange) OnChange(this);
    });
}

QStringList TMemo::Lines() const
{
    QString text = toPlainText();
    if (text.isEmpty()) return {};
    // Only one break goes: "a\n\n" gives "a" and an empty line, "\n" one empty line.
    if (text.endsWith(u'\n')) text.chop(1);
    return text.split(u'\n');
}

} // namespace ov::vcl
