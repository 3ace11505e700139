#pragma once

namespace ov {

class TOrveticaLink;

// The window that carries the remote link for the run, as the telescope
// window reaches it to hand the link to its engine. The program's link
// window implements it; the telescope window finds it among the live forms
// (none in a run without it).
class ILinkWindow
{
public:
    virtual ~ILinkWindow() = default;

    virtual TOrveticaLink& RemoteLink() = 0;
};

} // namespace ov
