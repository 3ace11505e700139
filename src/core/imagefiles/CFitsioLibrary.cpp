#include "imagefiles/CFitsioLibrary.h"

#include <dlfcn.h>
#include <memory>

namespace ov {

static_assert(sizeof(long) == 8, "the library's axis arrays are arrays of 64-bit long here");

namespace {

template <typename F> bool BindSymbol(void* handle, const char* name, F& entry)
{
    entry = reinterpret_cast<F>(dlsym(handle, name));
    return entry != nullptr;
}

std::mutex& GlobalMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<TCFitsioLibrary>& GlobalLibrary()
{
    static std::unique_ptr<TCFitsioLibrary> library =
        std::make_unique<TCFitsioLibrary>(TCFitsioLibrary::kLibraryFile);
    return library;
}

} // namespace

TCFitsioLibrary::TCFitsioLibrary(std::string fileName) : fileName_(std::move(fileName)) {}

// The library stays loaded until the process ends, as the readers may still
// hold its functions.
TCFitsioLibrary::~TCFitsioLibrary() = default;

bool TCFitsioLibrary::Load()
{
    std::lock_guard lock(mutex_);
    if (attempts_ > 0) return loaded_;
    ++attempts_;
    handle_ = dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
    loaded_ = handle_ != nullptr && Bind();
    return loaded_;
}

int32_t TCFitsioLibrary::Attempts() const
{
    std::lock_guard lock(mutex_);
    return attempts_;
}

bool TCFitsioLibrary::Bind()
{
    return BindSymbol(handle_, "ffvers", ffvers) && BindSymbol(handle_, "ffdkopn", ffdkopn) &&
           BindSymbol(handle_, "ffdkinit", ffdkinit) && BindSymbol(handle_, "ffclos", ffclos) &&
           BindSymbol(handle_, "ffghdt", ffghdt) && BindSymbol(handle_, "ffmrhd", ffmrhd) &&
           BindSymbol(handle_, "ffgidm", ffgidm) && BindSymbol(handle_, "ffgisz", ffgisz) &&
           BindSymbol(handle_, "ffgkyjj", ffgkyjj) && BindSymbol(handle_, "ffgpxv", ffgpxv) &&
           BindSymbol(handle_, "ffcrim", ffcrim) && BindSymbol(handle_, "ffppx", ffppx) &&
           BindSymbol(handle_, "ffprec", ffprec) &&
           BindSymbol(handle_, "fits_set_compression_type", fits_set_compression_type) &&
           BindSymbol(handle_, "fits_set_quantize_level", fits_set_quantize_level);
}

TCFitsioLibrary& CFitsioLibrary()
{
    std::lock_guard lock(GlobalMutex());
    return *GlobalLibrary();
}

bool CFitsioLoad()
{
    return CFitsioLibrary().Load();
}

void CFitsioReplaceLibrary(std::string fileName)
{
    std::lock_guard lock(GlobalMutex());
    GlobalLibrary() = std::make_unique<TCFitsioLibrary>(std::move(fileName));
}

} // namespace ov
