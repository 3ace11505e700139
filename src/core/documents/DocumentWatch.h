#pragma once

namespace ov {

class IMainChild;
class TAstroDocument;

// Held across a pump of messages: whether the document may still be used
// afterwards. A document with a window is open while that window is still an
// MDI child of the frame, still shows it and has not begun to close; the
// window is never dereferenced before it was found among the children. A
// document without a window cannot be closed by the user and stays usable.
class TDocumentWatch
{
public:
    explicit TDocumentWatch(TAstroDocument* document);
    bool StillOpen() const;
    // The document watched; use it only while StillOpen.
    TAstroDocument* Document() const { return document_; }

private:
    TAstroDocument* document_;
    IMainChild* view_;
};

} // namespace ov
