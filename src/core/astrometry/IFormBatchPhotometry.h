#pragma once

#include <functional>
#include <memory>

namespace ov {

class TBatchPhotometry;

// The result window of a batch photometry run ("Batch photometry") as the
// command layer reaches it: a new one per run, owned by the application.
class IFormBatchPhotometry
{
public:
    virtual ~IFormBatchPhotometry() = default;

    // Takes the run's measurements; the window owns them from then on.
    virtual void SetBatch(std::unique_ptr<TBatchPhotometry> batch) = 0;
    // Fills the table of fluxes, one row per frame.
    virtual void FillFluxTable() = 0;
    virtual void Show() = 0;
};

// Makes a new result window; the window's unit installs it. Empty without a
// screen: the run's measurements are then dropped.
inline std::function<IFormBatchPhotometry*()>& FormBatchPhotometryMaker()
{
    static std::function<IFormBatchPhotometry*()> maker;
    return maker;
}

} // namespace ov
