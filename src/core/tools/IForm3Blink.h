#pragma once

namespace ov {

class TAstroDocument;

// The three-image blink window as the blink command reaches it (made for
// one use through vcl::TFormFactory<IForm3Blink>); First is the size
// reference.
class IForm3Blink
{
public:
    virtual ~IForm3Blink() = default;

    // Blinks the three documents modally.
    virtual void Execute(TAstroDocument* first, TAstroDocument* second, TAstroDocument* third) = 0;
};

} // namespace ov
