#pragma once

#include "impulse/AudioFileArrangement.h"

#include <memory>

namespace VantLib
{

/** The impulse that the last kernel build loaded, kept for the next builds: every parameter
    change makes a new kernel, and only a change of the arrangement, the rate or the pitch needs
    the files read again. Two builds never load at the same time. */
class AudioFileArrangementCache
{
public:
    struct Result
    {
        std::shared_ptr<AudioSampleBufferVant> impulse;
        bool truncated = false;

        /** A message naming the files and what went wrong reading them, when this load read
            them and the problems differ from the previous read's: a file that cannot be read is
            told once, not at every rebuild. */
        juce::String newErrors;
    };

    explicit AudioFileArrangementCache (const AudioFileArrangement::Callbacks& callbacks);
    virtual ~AudioFileArrangementCache() = default;

    /** The arrangement's impulse at rate, each item cut to maxSeconds: the cached one when the
        arrangement's fingerprint and the rate are those of the last load, else read again.
        Null when the impulse could not be read. */
    Result load (const AudioFileArrangement& arrangement, double rate, double maxSeconds);

    /** The arrangement as it was at the last load. */
    const AudioFileArrangement& getSnapshot() const noexcept { return snapshot; }

private:
    juce::CriticalSection lock;
    AudioFileArrangement snapshot;
    std::shared_ptr<AudioSampleBufferVant> impulse;
    bool truncated = false;
    juce::String lastReadErrors;
};

} // namespace VantLib
