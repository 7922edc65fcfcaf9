#pragma once

#include "core/FileAccessCallback.h"

#include <juce_core/juce_core.h>

namespace VantLib
{

/** Where an impulse file is: its absolute path when it was last seen, and its path relative to
    the base folder of one file library (the user's impulse folder or the content library).

    A project saved on one machine still finds its impulses on another where the library was
    installed elsewhere, as long as the file lies at the same place inside the same library.

    All fields are guarded by the location's own lock. A comparison or an assignment never holds
    the locks of both locations at once, so a == b and b == a on two threads cannot deadlock.
*/
class MultiPlatformFileLocation
{
public:
    using Callbacks = juce::Array<FileAccessCallback*>;

    /** The stored parts of a location, as saved with a project. */
    struct Fields
    {
        juce::String absolutePath;

        /** Relative to the reference library's base folder, '/' separated; "." for the folder
            itself; empty without a library. */
        juce::String relativePath;

        /** Not owned; the libraries outlive every location. */
        FileAccessCallback* referenceCallback = nullptr;
    };

    /** A location of nothing, without a library. */
    MultiPlatformFileLocation() = default;

    /** The location of a file, relative to the library whose base folder is the longest that
        the path starts with (ignoring case); without one, relative to the first library. */
    MultiPlatformFileLocation (const juce::String& path, const Callbacks& callbacks);

    /** A location restored from stored parts, taken as they are. */
    explicit MultiPlatformFileLocation (const Fields& storedFields);

    MultiPlatformFileLocation (const MultiPlatformFileLocation& other);
    MultiPlatformFileLocation& operator= (const MultiPlatformFileLocation& other);

    /** The full path at which the file is found now: its absolute path when a file is there,
        else its relative candidate. Empty, with errorText set to the reason, when neither holds
        a file or the location has no library. */
    juce::String resolveFile (juce::String& errorText) const;

    /** The library's base folder joined with the relative path, as a full path; empty without
        a library. */
    juce::String getRelativeCandidate() const;

    /** Equal absolute paths (ignoring case), equal relative paths (case included) and the same
        library. */
    bool operator== (const MultiPlatformFileLocation& other) const;
    bool operator!= (const MultiPlatformFileLocation& other) const { return ! operator== (other); }

    /** The absolute and the relative path, joined with ";". */
    juce::String getIdentityString() const;

    /** The last component of the absolute path. */
    juce::String getFileName() const;

    /** A consistent copy of all fields. */
    Fields getFields() const;

    /** Points the location at the place where its file was found again. */
    void setAbsolutePath (const juce::String& newAbsolutePath);

private:
    static juce::String relativeCandidateOf (const Fields& fields);

    juce::CriticalSection lock;
    Fields fields;
};

} // namespace VantLib
