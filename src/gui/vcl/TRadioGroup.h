#pragma once

#include "vcl/TControl.h"

#include <QGroupBox>

#include <cstdint>
#include <vector>

class QRadioButton;
class QVBoxLayout;

namespace ov::vcl {

// A framed group of radio buttons, one per item, in one column under the
// group's caption; at most one is checked.
class TRadioGroup : public QGroupBox, public TControl
{
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    // The caption on the frame.
    QString Text() const override { return title(); }
    void SetText(const QString& text) override { setTitle(text); }

    // The checked item, -1 for none.
    int32_t ItemIndex() const;
    void SetItemIndex(int32_t index);

    int32_t ItemCount() const { return static_cast<int32_t>(buttons_.size()); }
    QString Item(int32_t index) const;
    void SetItem(int32_t index, const QString& text);
    void AddItem(const QString& text);

private:
    QVBoxLayout* layout_;
    std::vector<QRadioButton*> buttons_;
};

} // namespace ov::vcl
