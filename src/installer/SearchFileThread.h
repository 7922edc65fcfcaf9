#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Walks a folder tree on a worker thread behind a modal window with a cancel button, collecting
    the entries whose names match some wildcard patterns.

    The window stays invisible for the first second, so a short search shows nothing. Symbolic
    links are never followed: a walk stays inside the tree it was given.
*/
class SearchFileThread : public juce::ThreadWithProgressWindow
{
public:
    struct Result
    {
        int numFound = 0;       ///< items this search appended to the results list
        bool cancelled = false; ///< the user pressed "Cancel" before the walk ended
    };

    /** Searches directory for entries of the kind whatToLookFor (juce::File::findDirectories or
        juce::File::findFiles) whose names match one of the wildcards (separated by ";" or ","),
        letter case ignored; appends them to results. Call on the message thread; returns when
        the walk has ended or was cancelled. */
    static Result find (const juce::File& directory, juce::Array<juce::File>& results, int whatToLookFor,
                        bool recursive, const juce::String& wildcards);

    SearchFileThread (const juce::File& directory, juce::Array<juce::File>& results, int whatToLookFor,
                      bool recursive, const juce::String& wildcards);
    ~SearchFileThread() override;

    /** Runs this search (what find does with the object it builds). */
    Result search();

    const juce::StringArray& getPatterns() const noexcept { return patterns; }

    void run() override;

protected:
    /** Called on the worker after each entry it examined. */
    virtual void entryExamined() {}

    /** Called on the message thread when the window becomes visible. */
    virtual void windowShown() {}

    /** The clock the first second is measured on, in milliseconds; tests step their own. */
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

private:
    bool matches (const juce::String& fileName) const;

    int examinedCount = 0;
    const juce::File directory;
    juce::Array<juce::File>& results;
    const int whatToLookFor;
    const bool recursive;
    juce::StringArray patterns;

    JUCE_DECLARE_NON_COPYABLE (SearchFileThread)
};
