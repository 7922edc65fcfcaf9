#pragma once

#include <juce_core/juce_core.h>

namespace VantLib::Platform
{

/** Replaces a file's whole content so that a reader sees either the old file or the complete new
    one, never a part.

    The bytes go to a new file beside the target; every write is checked for its full length
    (juce::FileOutputStream lets a short write pass, which a full disk produces), the data is
    flushed to the disk, and only then does the new file take the target's name. On any failure
    the target is left as it was and the new file is removed. An existing target's permissions
    are kept; a new file gets the usual ones (0666 less the umask). The folder must exist.
*/
juce::Result replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes);

} // namespace VantLib::Platform
