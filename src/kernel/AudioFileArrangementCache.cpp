#include "kernel/AudioFileArrangementCache.h"

namespace VantLib
{
namespace
{
/** One message for the user: the files, then each distinct problem once (the reader reports
    every item of a file, and some problems without the file's name). */
juce::String describeReadErrors (const AudioFileArrangement& arrangement, const juce::String& readErrors)
{
    juce::StringArray names, problems;

    for (const auto& location : arrangement.getFileLocations (true))
        names.add (location.getFileName());

    problems.addLines (readErrors);
    problems.trim();
    problems.removeEmptyStrings();
    problems.removeDuplicates (false);

    return "The impulse " + names.joinIntoString (", ") + " could not be read:\n" +
           problems.joinIntoString ("\n");
}
} // namespace

AudioFileArrangementCache::AudioFileArrangementCache (const AudioFileArrangement::Callbacks& callbacks)
    : snapshot (callbacks)
{
}

AudioFileArrangementCache::Result AudioFileArrangementCache::load (const AudioFileArrangement& arrangement,
                                                                   double rate, double maxSeconds)
{
    const juce::ScopedLock sl (lock);
    juce::String newErrors;

    const bool cachedServes = impulse != nullptr && snapshot.getHashCode() == arrangement.getHashCode() &&
                              impulse->sampleRate == rate;

    if (! cachedServes)
    {
        // The snapshot is taken first and read from, so that the impulse always belongs to the
        // fingerprint stored with it, even when the arrangement changes meanwhile.
        snapshot.copyFrom (arrangement);
        impulse.reset();

        juce::String readErrors;
        bool ignoredResampled = false;
        bool loadTruncated = false;
        impulse =
            snapshot.createAudioBuffer (true, readErrors, ignoredResampled, loadTruncated, rate, maxSeconds);
        truncated = loadTruncated;

        // A read cut short by a build that was asked to stop is never kept for the next build.
        if (juce::Thread::currentThreadShouldExit())
        {
            impulse.reset();
            return {};
        }

        if (readErrors != lastReadErrors && readErrors.isNotEmpty())
            newErrors = describeReadErrors (snapshot, readErrors);

        lastReadErrors = readErrors;
    }

    return {impulse, truncated, newErrors};
}

} // namespace VantLib
