#include "platform/program/LazyLibrary.h"

#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace lumo::program {

namespace {
std::mutex loading;
}

void *LazyLibrary::Symbol(const char *name)
{
    {
        const std::lock_guard<std::mutex> lock(loading);
        if (!tried_) {
            tried_ = true;
            // Local: the library's names stay out of the program's namespace, so nothing the
            // program or another library defines is bound to them by accident.
            handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
            if (!handle_)
                std::fprintf(stderr, "lumo: the system library %s could not be loaded: %s\n", soname_, dlerror());
        }
    }
    if (!handle_)
        return nullptr;
    void *address = dlsym(handle_, name);
    if (!address)
        std::fprintf(stderr, "lumo: %s has no function %s\n", soname_, name);
    return address;
}

}  // namespace lumo::program
