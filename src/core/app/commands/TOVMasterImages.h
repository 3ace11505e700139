#pragma once

#include "documents/IOVMasterImages.h"
#include "ui/CommandSlot.h"

#include "app/commands/TOVMasterGroup.h"
#include "vcl/WindowState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;

// The commands on all open image documents: counting, finding and choosing
// documents, applying display settings and zoom to all, closing them and
// aligning all on one. Every operation restarts the group walk; operations
// must not be nested.
class TOVMasterImages : public TOVMasterGroup, public IOVMasterImages
{
public:
    // --- Finding and choosing ---

    int32_t Count() const override;
    bool Contains(const TAstroDocument* document) override;
    // Every entry is an open document; false for an empty list.
    bool ContainsAll(const std::vector<TAstroDocument*>& documents);
    // The last document whose display name is Text.
    TAstroDocument* FindByDisplayName(const std::string& text) override;
    // The first document whose file name (or, with AlsoScriptName, first
    // its script-given name) is Text, ignoring case.
    TAstroDocument* FindByFileName(const std::string& text, bool alsoScriptName);
    // The N-th document (from 1) by image serial. Raises "FindFromIndex"
    // when the walk and the window count disagree.
    TAstroDocument* FindByIndex(int32_t n);
    // Among grey documents, the one whose name holds Letter most often;
    // null with fewer than three documents open.
    TAstroDocument* FindByChannelLetter(char letter) override;
    // The trichromy set of Document's name (M42_R.fit, M42_G.fit, M42_B.fit).
    bool FindRGBSet(TAstroDocument* document, TAstroDocument*& red, TAstroDocument*& green,
                    TAstroDocument*& blue) override;
    // The last document that is neither First (null: the active one) nor
    // Second.
    TAstroDocument* OtherDocument(TAstroDocument* first, TAstroDocument* second) override;
    // The other document whose image has the highest serial.
    TAstroDocument* NewestOtherDocument(TAstroDocument* document);
    // Two documents with an observation time and exactly one point each.
    bool FindTwoTimedDocuments(TAstroDocument*& first, TAstroDocument*& second) override;
    // A second image for Document: the other one of two, else the "Select an
    // image" dialog; null when refused or cancelled. With Caption and one
    // image the "Two images" message.
    TAstroDocument* ChooseImage(TAstroDocument* document, const std::string& caption,
                                const std::string& dialogCaption, int32_t mode) override;
    TAstroDocument* ChooseAnyImage();
    // Every display name with a carriage return after it.
    std::string DisplayNameList();
    // "[ " + display name + " ]" of every document appended.
    void AddDocumentEntries(std::vector<std::string>& list);

    // --- Acting on all documents ---

    // The visualization range dialog in its equalize mode for Document: the
    // levels chosen for it go to every other image. Needs two images.
    void EqualizeDisplay(TAstroDocument* document);
    void ApplyDisplayToAll(TAstroDocument* document) override;
    void ApplyDisplayRangeToAll(TAstroDocument* document, double low, double high, bool sigmaMode) override;
    void ZoomAll(int32_t zoom, TAstroDocument* document, bool sameSizeOnly) override;
    // Every other window scrolled to the top-down image position (X, Y) plus
    // its offset bias; without Force only windows of Document's image size.
    void ScrollAll(int32_t x, int32_t y, TAstroDocument* document, bool force) override;
    // Every other window keeps its present offset from Document's view in
    // later ScrollAll calls.
    void AlignScrollToDocument(TAstroDocument* document) override;
    void UpdateAll();
    void UpdateDisplayAll() override;
    void RedrawAll();
    void StoreDisplayAll() override;
    void RestoreDisplayAll() override;
    void SetInfoFontAll(bool large);
    void ClearSelectionsAll();
    // With Discard the windows close without asking to save. Messages are
    // handled between documents; a window that closed meanwhile is skipped.
    void CloseAll(bool discard);
    void SetWindowStateAll(vcl::TWindowState state);
    // Every image window restyled at Value percent brightness (negative: the
    // option) and repainted.
    void SetTabStyleAll(int32_t value);
    // Every other document aligned on Reference through the alignment
    // dialog, each with an undo level and history item of its own; with the
    // dialog's log box a log in the text editor.
    void AlignAllImages(TAstroDocument* reference);

private:
    TCommandSlotFill<IOVMasterImages> slot_{this};
};

} // namespace ov
