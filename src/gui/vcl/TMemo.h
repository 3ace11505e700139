#pragma once

#include "vcl/Events.h"
#include "vcl/TControl.h"

#include <QPlainTextEdit>
#include <QStringList>

namespace ov::vcl {

// A multi-line plain-text edit. OnChange follows every change of the text,
// typed or set from code. Lines are those of a string list: a line break at
// the very end starts no further line, and an empty text has none.
class TMemo : public QPlainTextEdit, public TControl
{
public:
    explicit TMemo(QWidget* parent = nullptr);

    QString Text() const override { return toPlainText(); }
    void SetText(const QString& text) override { setPlainText(text); }

    QStringList Lines() const;
    int32_t LineCount() const { return static_cast<int32_t>(Lines().size()); }

    TNotifyEvent OnChange;
};

} // namespace ov::vcl
