#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
/** Whether the library is loaded in this process (looked up without loading it). */
bool isLoaded (const char* path)
{
    auto* handle = dlopen (path, RTLD_LAZY | RTLD_NOLOAD);

    if (handle == nullptr)
        return false;

    dlclose (handle);
    return true;
}

/** Loads the library, calls its function of this name when there is one, and closes it. */
void openAndClose (const char* path, const char* functionToCall)
{
    auto* handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();

    if (functionToCall != nullptr)
    {
        auto* function = reinterpret_cast<void (*)()> (dlsym (handle, functionToCall));
        ASSERT_NE (function, nullptr) << dlerror();
        function();
    }

    EXPECT_EQ (dlclose (handle), 0);
}
} // namespace

TEST (LoadedLibrary, aLibraryThatAsksToBeKeptStaysLoadedAfterItsLastClose)
{
    // Once kept, a library cannot be unloaded again: the plain close comes first.
    openAndClose (TOVI_KEPT_LIBRARY, nullptr);
    EXPECT_FALSE (isLoaded (TOVI_KEPT_LIBRARY));

    openAndClose (TOVI_KEPT_LIBRARY, "keepLibraryLoaded");
    EXPECT_TRUE (isLoaded (TOVI_KEPT_LIBRARY));
}
