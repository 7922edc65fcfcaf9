// A shared library for LoadedLibraryTest: it asks to be kept loaded when told to.

#include "platform/LoadedLibrary.h"

extern "C" __attribute__ ((visibility ("default"))) void keepLibraryLoaded()
{
    VantLib::Platform::keepThisLibraryLoaded();
}
