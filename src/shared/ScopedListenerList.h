#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace VantLib
{

/** The entry list shared by the scoped listeners: callbacks keyed by the address of their source.

    A dispatch runs over a snapshot of the matching entries, so a callback may add entries or clear
    the list while it runs: new entries wait for the next dispatch, removed entries that have not
    run yet are skipped, and the removed callbacks are destroyed only when the dispatch is over
    (never while one of them is still running). Empty callbacks are refused when they are added,
    so a dispatch never meets one.
*/
template <typename Source>
class ScopedListenerList
{
public:
    ScopedListenerList() = default;

    /** Appends an entry; returns false and adds nothing for a null source or an empty callback. */
    bool add (Source* source, std::function<void()> callback)
    {
        if (source == nullptr || callback == nullptr)
            return false;

        auto entry = std::make_shared<Entry> (std::move (callback), *source);

        const juce::ScopedLock sl (lock);
        entries.push_back (std::move (entry));
        return true;
    }

    /** Calls unregister (source) for every entry in list order, then drops all entries, last first. */
    template <typename Unregister>
    void removeAll (Unregister&& unregister)
    {
        const juce::ScopedLock sl (lock);

        for (auto& entry : entries)
        {
            entry->removed = true;
            unregister (entry->source);
        }

        while (! entries.empty())
            entries.pop_back();
    }

    /** Runs, in list order, the callback of every entry whose source satisfies matches (source). */
    template <typename Matches>
    void dispatch (Matches&& matches)
    {
        const juce::ScopedLock sl (lock);

        std::vector<std::shared_ptr<Entry>> snapshot;

        for (auto& entry : entries)
            if (matches (entry->source))
                snapshot.push_back (entry);

        for (auto& entry : snapshot)
            if (! entry->removed)
                entry->callback();
    }

private:
    struct Entry
    {
        Entry (std::function<void()> c, Source& s)
            : callback (std::move (c))
            , source (s)
        {
        }

        std::function<void()> callback;
        Source& source;
        bool removed = false;
    };

    juce::CriticalSection lock;
    std::vector<std::shared_ptr<Entry>> entries;

    JUCE_DECLARE_NON_COPYABLE (ScopedListenerList)
};

} // namespace VantLib
