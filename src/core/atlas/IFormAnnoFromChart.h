#pragma once

namespace ov {

class TAstroDocument;

// The dialog that copies the atlas's objects onto an image as annotations
// (made once through vcl::TFormFactory<IFormAnnoFromChart>). It keeps the
// document's annotation list for undo itself.
class IFormAnnoFromChart
{
public:
    virtual ~IFormAnnoFromChart() = default;

    // Runs modally for Document.
    virtual void Execute(TAstroDocument* document) = 0;
};

} // namespace ov
