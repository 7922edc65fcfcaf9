#include "kernel/AudioFileArrangementCache.h"

namespace VantLib
{

AudioFileArrangementCache::AudioFileArrangementCache (const AudioFileArrangement::Callbacks& callbacks)
    : snapshot (callbacks)
{
}

AudioFileArrangementCache::Result AudioFileArrangementCache::load (const AudioFileArrangement& arrangement,
                                                                   double rate, double maxSeconds)
{
    const juce::ScopedLock sl (lock);

    const bool cachedServes = impulse != nullptr && snapshot.getHashCode() == arrangement.getHashCode() &&
                              impulse->sampleRate == rate;

    if (! cachedServes)
    {
        // The snapshot is taken first and read from, so that the impulse always belongs to the
        // fingerprint stored with it, even when the arrangement changes meanwhile.
        snapshot.copyFrom (arrangement);
        impulse.reset();

        juce::String ignoredErrors;
        bool ignoredResampled = false;
        bool loadTruncated = false;
        impulse = snapshot.createAudioBuffer (true, ignoredErrors, ignoredResampled, loadTruncated, rate,
                                              maxSeconds);
        truncated = loadTruncated;
    }

    return {impulse, truncated};
}

} // namespace VantLib
