#pragma once

#include "vcl/Events.h"
#include "vcl/TButton.h"
#include "vcl/TLabel.h"

#include <QWidget>

namespace ov {

// A push button that also reports the mouse going down and up on it, with
// the button and the keys held: the direction buttons of the telescope
// window move while they are held.
class TMoveButton : public vcl::TButton
{
public:
    explicit TMoveButton(QWidget* parent = nullptr) : vcl::TButton(parent) {}

    vcl::TMouseEvent OnMouseDown;
    vcl::TMouseEvent OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A label that reports the mouse going down on it (the telescope window's
// hidden test moves of the active-optics unit).
class TMouseLabel : public vcl::TLabel
{
public:
    explicit TMouseLabel(QWidget* parent = nullptr) : vcl::TLabel(parent) {}

    vcl::TMouseEvent OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace ov
