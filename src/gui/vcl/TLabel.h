#pragma once

#include "vcl/TControl.h"

#include <QLabel>

namespace ov::vcl {

// A static text. Texts come from files and translations, so they are never
// read as markup.
class TLabel : public QLabel, public TControl
{
public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Text() const override { return text(); }
    void SetText(const QString& text) override { setText(text); }
};

} // namespace ov::vcl
