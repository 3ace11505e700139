#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;
class TPreprocStatistics;

// The tool-window commands as the star, atlas, telescope and preprocessing
// engines reach them; TOVMasterTool implements them.
class IOVMasterTool
{
public:
    virtual ~IOVMasterTool() = default;

    virtual void StarsToTextEditor(TAstroDocument* document) = 0;
    virtual void StarToTextEditor(double ra, double dec, double magnitude, const std::string& name) = 0;
    virtual int32_t PHD2Guide() = 0;
    virtual void PreprocessingReport(std::vector<std::string> log,
                                     std::unique_ptr<TPreprocStatistics> statistics, bool numbered,
                                     const std::string& resultName) = 0;
};

} // namespace ov
