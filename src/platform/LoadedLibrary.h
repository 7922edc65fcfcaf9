#pragma once

namespace VantLib::Platform
{

/** Keeps the shared library this code is linked into loaded until the process ends, whatever the
    host unloads: for a thread of ours that may still run the library's code after the last plug-in
    is gone. An executable stays as it is. Any thread.
*/
void keepThisLibraryLoaded();

} // namespace VantLib::Platform
