#include "vcl/TButton.h"

#include "vcl/MessageBoxes.h"
#include "vcl/TForm.h"

#include <exception>

namespace ov::vcl {

TButton::TButton(QWidget* parent) : QPushButton(parent), TControl(*this, ParentForm(parent))
{
    // An error of the handler is shown here, as the application shows those
    // of other events: unwinding through Qt's delivery of the release would
    // skip Qt's own clean-up of the event.
    connect(this, &QPushButton::clicked, this, [this] {
        try {
            Click();
        } catch (const std::exception& error) {
            ShowErrorBox("ERROR", error.what());
        } catch (...) {
            ShowErrorBox("ERROR", "Unknown error");
        }
    });
}

void TButton::SetDefault(bool isDefault)
{
    default_ = isDefault;
    setDefault(isDefault);
}

void TButton::Click()
{
    if (auto* form = dynamic_cast<TForm*>(ParentForm(this))) form->SetModalResult(ModalResult);
    if (OnClick) OnClick(this);
}

} // namespace ov::vcl
