#include "app/headless/HeadlessChild.h"

#include "app/headless/HeadlessDesk.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ZoomTable.h"

namespace ov {

THeadlessChild::THeadlessChild(THeadlessDesk& desk) : desk_(desk) {}

THeadlessChild::~THeadlessChild()
{
    // A window that took its document frees it, as an image window does.
    if (document_ == nullptr || document_->View != this) return;
    document_->View = nullptr;
    delete document_;
}

void THeadlessChild::Release()
{
    closing_ = true;
    desk_.Remove(*this);
}

void THeadlessChild::Close()
{
    if (closing_) return;
    // A held document closes when its last hold ends.
    if (document_ != nullptr && document_->View == this && document_->IsHeld()) {
        document_->Close();
        return;
    }
    closing_ = true;
    desk_.Remove(*this);
    if (document_ != nullptr && document_->View == this) document_->Close();
}

void THeadlessChild::Show()
{
    desk_.Activate(*this);
}

void THeadlessChild::BringToFront()
{
    if (!closing_) desk_.Activate(*this);
}

double THeadlessChild::ZoomFactor() const
{
    return ZoomIndexToScale(zoom_) / static_cast<double>(kZoomUnit);
}

TPoint THeadlessChild::GetViewCenter() const
{
    if (document_ == nullptr) return {0, 0};
    return {document_->Width() / 2, document_->Height() / 2};
}

} // namespace ov
