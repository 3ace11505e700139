#pragma once

namespace ov {

class TOVMasterImage;
class TOVMasterImages;
class TOVMasterAnnotation;
class TOVMasterAnnotations;
class TOVMasterMask;
class TOVMasterLiveFilter;
class TOVMasterModalCommand;
class TOVMasterTool;

// The one way menus, image windows, device windows, macros, plug-ins, the
// remote link and scripts act on documents: eight command singletons, made
// and freed together by their owner.
class TOVMaster
{
public:
    // Makes the singletons in this order: image, images, annotation,
    // annotations, mask, live filter, modal command, tool.
    TOVMaster();
    // Frees them in the same order; each reference is cleared before its
    // object goes.
    ~TOVMaster();
    TOVMaster(const TOVMaster&) = delete;
    TOVMaster& operator=(const TOVMaster&) = delete;
};

// The singletons; null outside InitializeCommands .. FinalizeCommands.
inline TOVMaster* OVMaster = nullptr;
inline TOVMasterImage* OVMasterImage = nullptr;
inline TOVMasterImages* OVMasterImages = nullptr;
inline TOVMasterAnnotation* OVMasterAnnotation = nullptr;
inline TOVMasterAnnotations* OVMasterAnnotations = nullptr;
inline TOVMasterMask* OVMasterMask = nullptr;
inline TOVMasterLiveFilter* OVMasterLiveFilter = nullptr;
inline TOVMasterModalCommand* OVMasterModalCommand = nullptr;
inline TOVMasterTool* OVMasterTool = nullptr;

// Counted: the first call makes the owner and its singletons, the call
// that brings the count back to zero frees them. The program calls each
// once; tests pair them round every case for fresh singletons.
void InitializeCommands();
void FinalizeCommands();

} // namespace ov
