/*
 * Keeps a file findable after its library has moved, by storing its absolute path together with a
 * path relative to one library's base folder. Constructing a location from a path picks the
 * library and works out the relative part. Resolving tries the absolute path first, then the
 * relative one against the base folder the library reports at that moment. It changes nothing, so
 * a caller that wants to keep a newly found place passes it to setAbsolutePath().
 * relativeCandidateOf() takes no lock itself: its callers hold it.
 */
#include "impulse/MultiPlatformFileLocation.h"

namespace VantLib
{

namespace
{
/** Paths come from stored projects and settings: only an absolute one names a file here. */
juce::File fileAt (const juce::String& path)
{
    // Any other text gives an empty File, for which existsAsFile() is false, so it counts as not
    // found.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

bool startsWithIgnoringCase (const juce::String& path, const juce::String& folder)
{
    return path.length() >= folder.length() && path.substring (0, folder.length()).equalsIgnoreCase (folder);
}
} // namespace

MultiPlatformFileLocation::MultiPlatformFileLocation (const juce::String& path, const Callbacks& callbacks)
{
    const juce::ScopedLock sl (lock);
    fields.absolutePath = path;

    FileAccessCallback* chosen = nullptr;
    juce::String chosenBase;

    // The longest matching base wins: with bases /imp and /imp/user, the path /imp/user/a.wav
    // takes the second and is stored as a.wav. Of equally long bases the first stays, since the
    // test is strictly greater.
    for (auto* callback : callbacks)
    {
        const auto base = callback->getBaseDirectoryPath();

        // Case is ignored: stored projects and the libraries' settings rely on it.
        if (base.isNotEmpty() && startsWithIgnoringCase (path, base) && base.length() > chosenBase.length())
        {
            chosen = callback;
            chosenBase = base;
        }
    }

    if (chosen == nullptr && ! callbacks.isEmpty())
    {
        // The path may lie outside this base; the relative part then climbs out of it:
        // /data/x/a.wav against /data/lib becomes ../x/a.wav.
        chosen = callbacks.getFirst();
        chosenBase = chosen->getBaseDirectoryPath();
    }

    if (chosen == nullptr)
        return;

    fields.referenceCallback = chosen;

    // A path that is not absolute leaves relativePath empty although the library is set; the
    // candidate is then the base folder itself, which is not a file.
    if (const auto file = fileAt (path); file != juce::File())
        fields.relativePath = file.getRelativePathFrom (fileAt (chosenBase));
}

MultiPlatformFileLocation::MultiPlatformFileLocation (const Fields& storedFields)
    : fields (storedFields)
{
}

MultiPlatformFileLocation::MultiPlatformFileLocation (const MultiPlatformFileLocation& other)
    : fields (other.getFields())
{
}

MultiPlatformFileLocation& MultiPlatformFileLocation::operator= (const MultiPlatformFileLocation& other)
{
    // The source is copied under its own lock first, so the two locks are never held together.
    auto copied = other.getFields();
    const juce::ScopedLock sl (lock);
    fields = std::move (copied);
    return *this;
}

MultiPlatformFileLocation::Fields MultiPlatformFileLocation::getFields() const
{
    const juce::ScopedLock sl (lock);
    return fields;
}

void MultiPlatformFileLocation::setAbsolutePath (const juce::String& newAbsolutePath)
{
    const juce::ScopedLock sl (lock);
    fields.absolutePath = newAbsolutePath;
}

juce::String MultiPlatformFileLocation::relativeCandidateOf (const Fields& f)
{
    if (f.referenceCallback == nullptr)
        return {};

    // Parsed as a full path, so that parent-folder steps are resolved.
    return fileAt (f.referenceCallback->getBaseDirectoryPath() + "/" + f.relativePath).getFullPathName();
}

juce::String MultiPlatformFileLocation::getRelativeCandidate() const
{
    const juce::ScopedLock sl (lock);
    return relativeCandidateOf (fields);
}

juce::String MultiPlatformFileLocation::resolveFile (juce::String& errorText) const
{
    const juce::ScopedLock sl (lock);

    if (fields.referenceCallback == nullptr)
    {
        errorText = "Couldn't resolve filename.";
        return {};
    }

    if (fields.absolutePath.isNotEmpty() && fileAt (fields.absolutePath).existsAsFile())
        return fields.absolutePath;

    if (const auto candidate = relativeCandidateOf (fields);
        candidate.isNotEmpty() && fileAt (candidate).existsAsFile())
        return candidate;

    // errorText is written only on the two failing ways out; on success the caller's text stays as
    // it was.
    errorText = "File not found";
    return {};
}

bool MultiPlatformFileLocation::operator== (const MultiPlatformFileLocation& other) const
{
    if (&other == this)
        return true;

    const auto mine = getFields();
    const auto theirs = other.getFields();

    return mine.absolutePath.equalsIgnoreCase (theirs.absolutePath) &&
           mine.relativePath == theirs.relativePath && mine.referenceCallback == theirs.referenceCallback;
}

juce::String MultiPlatformFileLocation::getIdentityString() const
{
    const juce::ScopedLock sl (lock);
    return fields.absolutePath + ";" + fields.relativePath;
}

juce::String MultiPlatformFileLocation::getFileName() const
{
    const juce::ScopedLock sl (lock);
    return fields.absolutePath.fromLastOccurrenceOf ("/", false, false);
}

} // namespace VantLib
