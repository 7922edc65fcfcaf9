#include "platform/LoadedLibrary.h"

#include <dlfcn.h>

void VantLib::Platform::keepThisLibraryLoaded()
{
    Dl_info info{};

    if (dladdr (reinterpret_cast<const void*> (&keepThisLibraryLoaded), &info) == 0 ||
        info.dli_fname == nullptr)
        return;

    // The library is loaded already: this only marks it never to be unloaded, and takes a
    // reference that is never given back.
    dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
