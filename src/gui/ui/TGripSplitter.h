#pragma once

#include <QSplitter>

namespace ov {

// A splitter whose handle shows five small grip marks, 3 pixels apart,
// around its middle, in shades of the button face, so that it can be found
// between two panes of the same colour.
class TGripSplitter : public QSplitter
{
public:
    explicit TGripSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

} // namespace ov
