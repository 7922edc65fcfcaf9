#pragma once

#include "core/DebugDeletionBroadcaster.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <vector>

namespace VantLib
{

/** A named group of persistent settings: one juce::ValueTree behind a recursive lock, read and
    written through typed accessors.

    The tree is shared between the message thread, worker threads that read parameters and the
    host's state threads, so every accessor takes the lock. The object itself is the primary
    change broadcaster (something in the tree changed); stateReplacedBroadcaster fires only when
    replaceState swapped the whole tree. changeCount lets readers poll for changes: a typed setter
    that changes a value raises it by two (one for the write, one for the tree's notification).

    A settings object may be built as a child of another one: it then works on the node of its
    type inside the parent's tree and shares the parent's lock, so that parent and child are never
    changed concurrently. A child must not outlive its parent.
*/
class Settings : public juce::ChangeBroadcaster,
                 public juce::ValueTree::Listener,
                 public DebugDeletionBroadcaster
{
public:
    class ValueTreePropertyValueSourceVant;

    explicit Settings (const juce::Identifier& type);
    Settings (const juce::Identifier& type, Settings& parent);
    ~Settings() override;

    bool getBoolProperty (const juce::Identifier& id, bool defaultValue) const;
    int getInt (const juce::Identifier& id, int defaultValue) const;
    double getDoubleProperty (const juce::Identifier& id, double defaultValue) const;
    float getFloat (const juce::Identifier& id, float defaultValue) const;
    juce::String getString (const juce::Identifier& id, const juce::String& defaultValue) const;

    /** The setters write and count only a value that differs from the stored one (compared in the
        setter's own type), but always run the callback registered for the key. */
    void setBoolProperty (const juce::Identifier& id, bool value);
    void setIntProperty (const juce::Identifier& id, int value);
    void setDouble (const juce::Identifier& id, double value);
    void setFloat (const juce::Identifier& id, float value);
    void setString (const juce::Identifier& id, const juce::String& value);

    /** A deep copy of the tree stored under id, or an invalid tree when none is stored. */
    juce::ValueTree getChildTree (const juce::Identifier& id) const;

    /** Stores newTree itself (not a copy) as the only child of a wrapper node of type id.
        Returns false, with no count and no message, when an equivalent tree is stored already. */
    bool setChildTree (const juce::Identifier& id, const juce::ValueTree& newTree);

    /** Writes defaultValue into a missing property without counting it as a change: neither this
        object nor its parents count it or send a change message (values bound to the property
        still hear it). For a view that binds a value to a property it needs to exist. A property
        that exists is left alone. */
    void addMissingPropertyUncounted (const juce::Identifier& id, const juce::var& defaultValue);

    /** A value bound to one property of the current tree object. Remake it when
        stateReplacedBroadcaster fires; release it before this object is destroyed. */
    juce::Value getPropertyAsValue (const juce::Identifier& id);

    /** Replaces the whole tree: by newState itself when share is true, else by a deep copy; an
        invalid newState leaves an empty tree of this object's type. Runs every key callback,
        tells the dependent broadcasters, counts once, sends both change messages and hands each
        child settings object its node of the new tree. */
    void replaceState (const juce::ValueTree& newState, bool share = false);

    /** A deep copy of the whole tree, taken under the lock. */
    juce::ValueTree getStateCopy() const;

    /** Runs callback whenever a setter is called for key (changed or not) and on replaceState.
        It runs on the calling thread with the lock held, so it must be quick. */
    void setPropertyCallback (const juce::Identifier& key, std::function<void()> callback);

    /** A further broadcaster that replaceState tells (asynchronously) after replacing the tree. */
    void addDependentBroadcaster (juce::ChangeBroadcaster& broadcaster);

    juce::ChangeBroadcaster stateReplacedBroadcaster;

private:
    juce::CriticalSection embeddedLock;

public:
    /** Held by every accessor; callers may hold it for compound operations. A child settings
        object refers to its parent's lock. */
    juce::CriticalSection& lock;

    /** The settings; read and write it only under lock. */
    juce::ValueTree tree;

    std::atomic<int> changeCount{0};

    void valueTreePropertyChanged (juce::ValueTree& treeWhosePropertyHasChanged,
                                   const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

private:
    template <typename ValueType, typename Convert>
    void writeIfDifferent (const juce::Identifier& id, const ValueType& value, const juce::var& valueToStore,
                           Convert convertStored);

    void runCallbackFor (const juce::Identifier& key) const;
    void attachChild (Settings& child);
    void detachChild (Settings& child);

    Settings* parent = nullptr;
    bool fillingInDefault = false;
    std::map<juce::String, std::function<void()>> keyCallbacks;
    std::vector<juce::ChangeBroadcaster*> dependentBroadcasters;
    std::vector<Settings*> children;

    JUCE_DECLARE_NON_COPYABLE (Settings)
};

} // namespace VantLib
