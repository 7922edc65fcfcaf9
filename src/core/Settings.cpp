/*
 * Keeps a group of settings in a JUCE value tree, with typed reads, writes that skip equal values,
 * and replacement of the whole tree. The setters share one routine that compares, stores, counts
 * and then runs the key's callback. A child group works on a node inside its parent's tree under
 * the parent's lock, so replacing the parent's tree also hands each child its new node.
 */
#include "core/Settings.h"

#include "core/ValueTreePropertyValueSourceVant.h"

#include <cmath>
#include <limits>

namespace VantLib
{

Settings::Settings (const juce::Identifier& type)
    : lock (embeddedLock)
    , tree (type)
{
    tree.addListener (this);
}

Settings::Settings (const juce::Identifier& type, Settings& parentSettings)
    : lock (parentSettings.lock)
    , tree (type)
{
    tree.addListener (this);
    // May swap the tree made above for a node the parent already holds, so stored settings win
    // over an empty tree.
    parentSettings.attachChild (*this);
}

Settings::~Settings()
{
    const juce::ScopedLock sl (lock);

    // Children are members of their parent's owner and go first; one left here would keep a
    // reference to this object's lock.
    jassert (children.empty());

    tree.removeListener (this);

    if (parent != nullptr)
        parent->detachChild (*this);
}

bool Settings::getBoolProperty (const juce::Identifier& id, bool defaultValue) const
{
    const juce::ScopedLock sl (lock);
    return tree.hasProperty (id) ? static_cast<bool> (tree[id]) : defaultValue;
}

int Settings::getInt (const juce::Identifier& id, int defaultValue) const
{
    const juce::ScopedLock sl (lock);

    if (! tree.hasProperty (id))
        return defaultValue;

    // A stored number beyond int's range is read as its nearest end, one that is none as the
    // default, rather than cast out of range.
    const auto& stored = tree[id];

    // The clamp comes before the cast, and both ends of int's range are exact as doubles: 1.0e12
    // gives 2147483647, 2.9 gives 2.
    if (stored.isDouble())
    {
        const auto value = static_cast<double> (stored);

        if (! std::isfinite (value))
            return defaultValue;

        return static_cast<int> (juce::jlimit ((double) std::numeric_limits<int>::min(),
                                               (double) std::numeric_limits<int>::max(), value));
    }

    if (stored.isInt64())
        return static_cast<int> (juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                               (juce::int64) std::numeric_limits<int>::max(),
                                               static_cast<juce::int64> (stored)));

    // Other types go through juce::var's own conversion, so a stored text "12" gives 12.
    return static_cast<int> (stored);
}

double Settings::getDoubleProperty (const juce::Identifier& id, double defaultValue) const
{
    const juce::ScopedLock sl (lock);
    return tree.hasProperty (id) ? static_cast<double> (tree[id]) : defaultValue;
}

float Settings::getFloat (const juce::Identifier& id, float defaultValue) const
{
    return static_cast<float> (getDoubleProperty (id, static_cast<double> (defaultValue)));
}

juce::String Settings::getString (const juce::Identifier& id, const juce::String& defaultValue) const
{
    const juce::ScopedLock sl (lock);
    return tree.hasProperty (id) ? tree[id].toString() : defaultValue;
}

template <typename ValueType, typename Convert>
void Settings::writeIfDifferent (const juce::Identifier& id, const ValueType& value,
                                 const juce::var& valueToStore, Convert convertStored)
{
    const juce::ScopedLock sl (lock);

    // A NaN never compares equal, so it is written (and counted) every time.
    const bool alreadyEqual = tree.hasProperty (id) && convertStored (tree[id]) == value;

    if (! alreadyEqual)
    {
        tree.setProperty (id, valueToStore, nullptr);
        ++changeCount;
    }

    // Runs after the write and still under the lock, so the callback reads the new value.
    runCallbackFor (id);
}

void Settings::setBoolProperty (const juce::Identifier& id, bool value)
{
    writeIfDifferent (id, value, value, [] (const juce::var& v) { return static_cast<bool> (v); });
}

void Settings::setIntProperty (const juce::Identifier& id, int value)
{
    writeIfDifferent (id, value, value, [] (const juce::var& v) { return static_cast<int> (v); });
}

void Settings::setDouble (const juce::Identifier& id, double value)
{
    writeIfDifferent (id, value, value, [] (const juce::var& v) { return static_cast<double> (v); });
}

void Settings::setFloat (const juce::Identifier& id, float value)
{
    // Stored as a double, since juce::var has no float type, but compared as a float: a stored 0.1
    // equals 0.1f and keeps its double precision.
    writeIfDifferent (id, value, static_cast<double> (value),
                      [] (const juce::var& v) { return static_cast<float> (static_cast<double> (v)); });
}

void Settings::setString (const juce::Identifier& id, const juce::String& value)
{
    writeIfDifferent (id, value, value, [] (const juce::var& v) { return v.toString(); });
}

juce::ValueTree Settings::getChildTree (const juce::Identifier& id) const
{
    const juce::ScopedLock sl (lock);
    const auto wrapper = tree.getChildWithName (id);

    // A wrapper that setChildTree emptied reads as if nothing were stored.
    if (wrapper.isValid() && wrapper.getNumChildren() > 0)
        return wrapper.getChild (0).createCopy();

    return {};
}

bool Settings::setChildTree (const juce::Identifier& id, const juce::ValueTree& newTree)
{
    const juce::ScopedLock sl (lock);
    auto wrapper = tree.getChildWithName (id);

    if (wrapper.isValid())
    {
        if (wrapper.getNumChildren() == 1)
        {
            const auto stored = wrapper.getChild (0);

            // The identity test spares the deep comparison when the stored node itself is passed
            // back. An invalid newTree matches nothing and goes on to clear the wrapper.
            if (stored == newTree || (newTree.isValid() && stored.isEquivalentTo (newTree)))
                return false;
        }

        for (int i = wrapper.getNumChildren(); --i >= 0;)
            wrapper.removeChild (i, nullptr);
    }
    else
    {
        wrapper = juce::ValueTree (id);
        tree.appendChild (wrapper, nullptr);
    }

    // With an invalid newTree the wrapper stays behind empty, and the call still counts and
    // returns true.
    if (newTree.isValid())
    {
        // The caller's tree object itself is stored; one that belongs elsewhere moves here.
        auto child = newTree;
        auto oldParent = child.getParent();

        if (oldParent.isValid())
            oldParent.removeChild (child, nullptr);

        wrapper.appendChild (child, nullptr);
    }

    // Counted and sent by hand, because this class ignores the tree's child-added and
    // child-removed events.
    ++changeCount;
    sendChangeMessage();
    return true;
}

void Settings::addMissingPropertyUncounted (const juce::Identifier& id, const juce::var& defaultValue)
{
    const juce::ScopedLock sl (lock);

    if (tree.hasProperty (id))
        return;

    // A child's tree lies inside its parents' trees, so their listeners hear the write too: none
    // of them counts it or sends a change message, which the model would take for an edit.
    for (auto* s = this; s != nullptr; s = s->parent)
        s->fillingInDefault = true;

    // The listeners are called before setProperty returns, so the flags need to be up just for
    // this line.
    tree.setProperty (id, defaultValue, nullptr);

    for (auto* s = this; s != nullptr; s = s->parent)
        s->fillingInDefault = false;
}

juce::Value Settings::getPropertyAsValue (const juce::Identifier& id)
{
    const juce::ScopedLock sl (lock);
    return juce::Value (new ValueTreePropertyValueSourceVant (*this, tree, id));
}

void Settings::replaceState (const juce::ValueTree& newState, bool share)
{
    const juce::ScopedLock sl (lock);

    tree.removeListener (this);

    auto newTree =
        newState.isValid() ? (share ? newState : newState.createCopy()) : juce::ValueTree (tree.getType());

    // A child keeps its settings inside the parent's tree, so that saving the parent saves them:
    // a replaced child tree takes the old node's place there.
    if (parent != nullptr && ! share)
    {
        // The recursion below sets share and passes a node that already sits in the parent's tree,
        // so it skips this step.
        auto parentTree = tree.getParent();

        if (parentTree.isValid())
        {
            const auto index = parentTree.indexOf (tree);
            parentTree.removeChild (index, nullptr);
            parentTree.addChild (newTree, index, nullptr);
        }
    }

    tree = newTree;
    tree.addListener (this);

    // A copy, so that a callback may register others during the loop. Callbacks see the new tree
    // here, while child objects still hold their old nodes.
    const auto callbacks = keyCallbacks;

    for (const auto& entry : callbacks)
        if (entry.second)
            entry.second();

    for (auto* broadcaster : dependentBroadcasters)
        broadcaster->sendChangeMessage();

    ++changeCount;
    sendChangeMessage();
    stateReplacedBroadcaster.sendChangeMessage();

    const auto currentChildren = children;

    for (auto* child : currentChildren)
    {
        const auto childType = child->tree.getType();
        auto childTree = tree.getChildWithName (childType);

        // A child whose type is absent from the new state gets an empty node: its getters return
        // their defaults, and later writes still land in the parent's tree.
        if (! childTree.isValid())
        {
            childTree = juce::ValueTree (childType);
            tree.appendChild (childTree, nullptr);
        }

        // Shared, so that the child works on the very node inside this tree; the call then goes on
        // to the child's own children.
        child->replaceState (childTree, true);
    }
}

juce::ValueTree Settings::getStateCopy() const
{
    const juce::ScopedLock sl (lock);
    return tree.createCopy();
}

void Settings::setPropertyCallback (const juce::Identifier& key, std::function<void()> callback)
{
    const juce::ScopedLock sl (lock);
    // A later callback for the same key replaces the earlier one, and an empty function turns it
    // off, as both callers skip those.
    keyCallbacks[key.toString()] = std::move (callback);
}

void Settings::addDependentBroadcaster (juce::ChangeBroadcaster& broadcaster)
{
    const juce::ScopedLock sl (lock);
    // Kept as a plain pointer, so the broadcaster must still exist at each later replaceState.
    dependentBroadcasters.push_back (&broadcaster);
}

// JUCE also reports changes in nodes below the tree, so a setter that changes a value in a child
// raises the child's count by two and its parent's by one.
void Settings::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    if (fillingInDefault)
        return;

    ++changeCount;
    sendChangeMessage();
}

void Settings::runCallbackFor (const juce::Identifier& key) const
{
    const auto found = keyCallbacks.find (key.toString());

    if (found == keyCallbacks.end() || ! found->second)
        return;

    // A copy, so that the callback may register callbacks itself.
    const auto callback = found->second;
    callback();
}

void Settings::attachChild (Settings& child)
{
    const juce::ScopedLock sl (lock);

    child.parent = this;
    children.push_back (&child);

    // The lookup goes by type, so children of one parent need different types to keep their
    // settings apart.
    auto existing = tree.getChildWithName (child.tree.getType());

    if (existing.isValid())
    {
        // The listener belongs to the tree handle, so it comes off before the handle turns to the
        // parent's node and goes back on after.
        child.tree.removeListener (&child);
        child.tree = existing;
        child.tree.addListener (&child);
    }
    else
    {
        tree.appendChild (child.tree, nullptr);
    }
}

void Settings::detachChild (Settings& child)
{
    const juce::ScopedLock sl (lock);
    // The child's parent pointer stays set, which is harmless as the one caller is the child's
    // destructor.
    children.erase (std::remove (children.begin(), children.end(), &child), children.end());
}

} // namespace VantLib
