/*
 * Checks the behaviour of Settings around its public ValueTree: typed setters and getters, bound
 * values, child trees, nested settings and replacement of the whole state. A counted write raises
 * changeCount at once, while the change message arrives when the message loop runs, so the tests
 * deliver pending messages before they read a message counter. Nested settings work on a node
 * inside their parent's tree, so a property written there is also seen by the parent. Replacing a
 * state swaps the tree object itself, which matters to whoever holds a tree or a value from
 * before.
 */
#include "core/Settings.h"
#include "core/PluginState.h"
#include "core/PresetIndepenentState.h"
#include "support/ChangeCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

using VantLib::Settings;

namespace
{
const juce::Identifier settingsType ("TestSettings");
const juce::Identifier key ("Key");

using MessageCounter = tovi::test::ChangeCounter;

/** Delivers every pending asynchronous message. */
void deliverPendingMessages()
{
    // ASSERT_TRUE can be used here because the function returns void. A failure leaves this helper
    // alone, and the calling test runs on with the failure recorded.
    ASSERT_TRUE (tovi::test::drainPendingMessages());
}

// One run of the setter test: stored is put into the tree, write acts on the settings, and then
// the rise of changeCount and the stored value, including its type, are compared.
struct SetterCase
{
    const char* name;
    juce::var stored; // void: the key is absent
    std::function<void (Settings&)> write;
    // A setter that really changes the value counts 2, a property written straight into the tree
    // counts 1, and a setter that finds an equal value counts 0.
    int expectedCountChange;
    juce::var expectedStored;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SetterCase. It makes a failure show the case's name.
void PrintTo (const SetterCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsSetter : public ::testing::TestWithParam<SetterCase>
{
};

const double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST_P (SettingsSetter, writesAndCountsOnlyRealChanges)
{
    const auto& c = GetParam();
    Settings settings (settingsType);

    if (! c.stored.isVoid())
        settings.tree.setProperty (key, c.stored, nullptr);

    // Clears what preparing the tree may have queued, so that the counter attached next sees the
    // messages of the write alone.
    deliverPendingMessages();
    MessageCounter messages (settings);
    // Preparing the tree may already have counted, so the test compares the difference and not the
    // absolute count.
    const int countBefore = settings.changeCount.load();

    c.write (settings);
    deliverPendingMessages();

    EXPECT_EQ (settings.changeCount.load() - countBefore, c.expectedCountChange);
    // Messages are asynchronous and merge while pending: a rise of 2, or of 4 for two writes in a
    // row, still gives a single message.
    EXPECT_EQ (messages.count, c.expectedCountChange > 0 ? 1 : 0);

    const auto stored = settings.tree[key];

    // NaN is unequal to itself, so the comparison in the other branch would fail even where NaN
    // was stored correctly.
    if (c.expectedStored.isDouble() && std::isnan (static_cast<double> (c.expectedStored)))
        EXPECT_TRUE (stored.isDouble() && std::isnan (static_cast<double> (stored)));
    else
        EXPECT_TRUE (stored.equalsWithSameType (c.expectedStored)) << stored.toString();
}

// A setter compares in its own type before it writes. A stored 2.7 reads as the int 2, so setting
// 2 writes nothing and 2.7 stays, whereas 3 replaces it. Likewise a stored 0.1 narrows to 0.1f and
// the text "12" reads as 12, so both are kept with their type.
INSTANTIATE_TEST_SUITE_P (
    Cases, SettingsSetter,
    ::testing::Values (SetterCase{"boolEqualChangesNothing", true,
                                  [] (Settings& s) { s.setBoolProperty (key, true); }, 0, true},
                       SetterCase{"absentKeyIsWrittenAndCountedTwice", juce::var(),
                                  [] (Settings& s) { s.setIntProperty (key, 3); }, 2, 3},
                       SetterCase{"intEqualToTruncatedDoubleKeepsTheDouble", 2.7,
                                  [] (Settings& s) { s.setIntProperty (key, 2); }, 0, 2.7},
                       SetterCase{"intThatDiffersReplacesTheDouble", 2.7,
                                  [] (Settings& s) { s.setIntProperty (key, 3); }, 2, 3},
                       SetterCase{"floatEqualAfterNarrowingWritesNothing", 0.1,
                                  [] (Settings& s) { s.setFloat (key, 0.1f); }, 0, 0.1},
                       SetterCase{"floatIsStoredWidened", 1, [] (Settings& s) { s.setFloat (key, 0.1f); }, 2,
                                  static_cast<double> (0.1f)},
                       SetterCase{"doubleEqualChangesNothing", 0.25,
                                  [] (Settings& s) { s.setDouble (key, 0.25); }, 0, 0.25},
                       SetterCase{"nanIsWrittenOverNan", notANumber,
                                  [] (Settings& s) { s.setDouble (key, notANumber); }, 2, notANumber},
                       SetterCase{"nanCountsEachTime", juce::var(),
                                  [] (Settings& s)
                                  {
                                      // NaN never compares equal, so the second write counts like
                                      // the first: 2 + 2 = 4.
                                      s.setDouble (key, notANumber);
                                      s.setDouble (key, notANumber);
                                  },
                                  4, notANumber},
                       SetterCase{"stringComparisonIsCaseSensitive", "abc",
                                  [] (Settings& s) { s.setString (key, "ABC"); }, 2, "ABC"},
                       SetterCase{"stringEqualChangesNothing", "abc",
                                  [] (Settings& s) { s.setString (key, "abc"); }, 0, "abc"},
                       SetterCase{"numberStoredAsTextComparesAsNumber", "12",
                                  [] (Settings& s) { s.setIntProperty (key, 12); }, 0, "12"},
                       SetterCase{"directTreeWriteCountsOnce", juce::var(),
                                  [] (Settings& s)
                                  {
                                      // This write goes past the setters, so the lambda takes the
                                      // settings' lock itself.
                                      const juce::ScopedLock sl (s.lock);
                                      s.tree.setProperty (key, 5, nullptr);
                                  },
                                  1, 5}),
    [] (const ::testing::TestParamInfo<SetterCase>& paramInfo)
    { return std::string (paramInfo.param.name); });

TEST (Settings, gettersConvertStoredValuesAndFallBackToDefaults)
{
    Settings settings (settingsType);
    settings.tree.setProperty ("int", 7, nullptr);
    settings.tree.setProperty ("zero", 0, nullptr);
    settings.tree.setProperty ("double", 2.9, nullptr);
    settings.tree.setProperty ("text", "12abc", nullptr);

    // In this first group each default differs from the expected result, so a fallback cannot pass
    // for a conversion.
    EXPECT_TRUE (settings.getBoolProperty ("int", false));
    EXPECT_FALSE (settings.getBoolProperty ("zero", true));
    // The conversion cuts the fraction off: 2.9 gives 2, not 3.
    EXPECT_EQ (settings.getInt ("double", 0), 2);
    // Text is read up to the first character that is no digit, so "12abc" gives 12.
    EXPECT_EQ (settings.getInt ("text", 0), 12);
    EXPECT_EQ (settings.getFloat ("double", 0.0f), 2.9f);
    EXPECT_EQ (settings.getString ("int", {}), "7");

    EXPECT_TRUE (settings.getBoolProperty ("absent", true));
    EXPECT_EQ (settings.getInt ("absent", -4), -4);

    // A number beyond int's range is read as its nearest end, a stored NaN as the default.
    const std::tuple<juce::var, int> outOfRange[] = {
        {1.0e300, std::numeric_limits<int>::max()},
        {-1.0e9 * 1.0e9, std::numeric_limits<int>::min()},
        {(juce::int64) 1 << 40, std::numeric_limits<int>::max()},
        {std::numeric_limits<double>::quiet_NaN(), -4},
        {std::numeric_limits<double>::infinity(), -4},
    };

    // 1.0e300 and 2 to the power of 40 end at int's maximum, and -1.0e18 at its minimum. Infinity
    // is not brought to an end of the range: like NaN it gives the default, -4.
    for (const auto& [stored, expected] : outOfRange)
    {
        settings.tree.setProperty ("far", stored, nullptr);
        EXPECT_EQ (settings.getInt ("far", -4), expected) << stored.toString();
    }

    EXPECT_EQ (settings.getDoubleProperty ("absent", 1.5), 1.5);
    EXPECT_EQ (settings.getFloat ("absent", 0.1f), 0.1f);
    EXPECT_EQ (settings.getString ("absent", "x"), "x");
}

TEST (Settings, keyCallbackRunsForEverySetterCallEvenWhenNothingChanges)
{
    Settings settings (settingsType);
    int calls = 0;
    settings.setPropertyCallback (key, [&] { ++calls; });

    settings.setBoolProperty (key, true);
    settings.setBoolProperty (key, true);
    settings.setIntProperty ("other", 1);

    // The second write of true changed nothing but still ran the callback, while the write to
    // "other" did not, as callbacks belong to one key.
    EXPECT_EQ (calls, 2);
}

TEST (Settings, boundValueChangeCountsOnceAndReachesValueListeners)
{
    Settings settings (settingsType);
    auto value = settings.getPropertyAsValue (key);

    struct Listener : juce::Value::Listener
    {
        void valueChanged (juce::Value&) override { ++calls; }
        int calls = 0;
    } listener;

    value.addListener (&listener);

    // Assigning to a juce::Value writes through to the property it is bound to; it does not bind
    // the value to something else.
    value = 42;
    deliverPendingMessages();

    // One and not two, because the write reached the tree without passing a setter.
    EXPECT_EQ (settings.changeCount.load(), 1);
    EXPECT_EQ (settings.getInt (key, 0), 42);
    EXPECT_EQ (listener.calls, 1);

    // Now the other way round: a write by a setter has to show in the bound value and reach its
    // listener.
    settings.setIntProperty (key, 43);
    deliverPendingMessages();

    EXPECT_EQ (static_cast<int> (value.getValue()), 43);
    EXPECT_EQ (listener.calls, 2);

    // The listener is declared after the value and so destroyed before it; it has to be removed
    // while it still exists.
    value.removeListener (&listener);
}

TEST (Settings, grandchildPropertyChangeCountsButAddingAChildDoesNot)
{
    Settings settings (settingsType);
    juce::ValueTree child ("Child"), grandchild ("Grandchild");
    child.appendChild (grandchild, nullptr);

    MessageCounter messages (settings);
    // Adding a child is a change of structure, not of a property, and by itself neither counts nor
    // sends a message.
    settings.tree.appendChild (child, nullptr);
    deliverPendingMessages();

    EXPECT_EQ (settings.changeCount.load(), 0);
    EXPECT_EQ (messages.count, 0);

    // A ValueTree variable is a handle to a shared node, so this writes into the settings' tree
    // two levels below its root.
    grandchild.setProperty ("x", 1, nullptr);
    deliverPendingMessages();

    EXPECT_EQ (settings.changeCount.load(), 1);
    EXPECT_EQ (messages.count, 1);
}

TEST (Settings, childTreeIsStoredAsTheCallersObjectInsideAWrapper)
{
    Settings settings (settingsType);
    const juce::Identifier id ("InterconnectionLayout");

    juce::ValueTree layout ("Layout");
    layout.setProperty ("code", 2000, nullptr);

    MessageCounter messages (settings);
    EXPECT_TRUE (settings.setChildTree (id, layout));
    deliverPendingMessages();

    EXPECT_EQ (messages.count, 1);
    // Adding a child to the tree does not count by itself, so this 1 comes from setChildTree().
    EXPECT_EQ (settings.changeCount.load(), 1);

    const auto wrapper = settings.tree.getChildWithName (id);
    ASSERT_EQ (wrapper.getNumChildren(), 1);
    // The == of ValueTree asks whether both handles refer to the same node, whereas
    // isEquivalentTo() compares the contents. The checks here need both.
    EXPECT_EQ (wrapper.getChild (0), layout) << "the stored child is the caller's tree object";

    const auto copy = settings.getChildTree (id);
    EXPECT_TRUE (copy.isEquivalentTo (layout));
    EXPECT_NE (copy, layout) << "the getter hands out a copy";

    // The caller keeps editing its tree: the stored one changes with it.
    layout.setProperty ("code", 1000, nullptr);
    EXPECT_EQ (static_cast<int> (settings.getChildTree (id)["code"]), 1000);
}

TEST (Settings, equivalentChildTreeChangesNothing)
{
    Settings settings (settingsType);
    const juce::Identifier id ("VolumeEnvelope");

    juce::ValueTree first ("Envelope");
    first.setProperty ("points", 3, nullptr);
    settings.setChildTree (id, first);
    deliverPendingMessages();

    MessageCounter messages (settings);
    const int countBefore = settings.changeCount.load();

    // The same node and a copy of it are both equivalent to what is stored, so each call returns
    // false and leaves the tree alone.
    EXPECT_FALSE (settings.setChildTree (id, first));
    EXPECT_FALSE (settings.setChildTree (id, first.createCopy()));
    deliverPendingMessages();

    EXPECT_EQ (settings.changeCount.load(), countBefore);
    EXPECT_EQ (messages.count, 0);

    juce::ValueTree second ("Envelope");
    second.setProperty ("points", 4, nullptr);
    EXPECT_TRUE (settings.setChildTree (id, second));
    // The new envelope takes the place of the old one; the wrapper does not collect children.
    EXPECT_EQ (settings.tree.getChildWithName (id).getNumChildren(), 1);
    EXPECT_EQ (settings.tree.getChildWithName (id).getChild (0), second);
}

TEST (Settings, invalidChildTreeEmptiesTheWrapper)
{
    Settings settings (settingsType);
    const juce::Identifier id ("LowPassEnvelope");

    settings.setChildTree (id, juce::ValueTree ("Envelope"));
    // Returns true because a stored tree is removed, which is a change.
    EXPECT_TRUE (settings.setChildTree (id, {}));

    EXPECT_FALSE (settings.getChildTree (id).isValid());
    EXPECT_EQ (settings.tree.getChildWithName (id).getNumChildren(), 0);
    // An id that was never stored reads like an emptied one, so a caller cannot tell the two apart
    // by the result.
    EXPECT_FALSE (settings.getChildTree ("NeverStored").isValid());
}

TEST (Settings, childTreeWithAParentMovesOutOfIt)
{
    Settings settings (settingsType);
    juce::ValueTree owner ("Owner"), moved ("Moved");
    owner.appendChild (moved, nullptr);

    // A node can have only one parent, so storing it takes it out of owner. A caller who wants to
    // keep its own tree whole has to pass a copy.
    EXPECT_TRUE (settings.setChildTree ("Slot", moved));

    EXPECT_EQ (owner.getNumChildren(), 0);
    EXPECT_EQ (settings.tree.getChildWithName ("Slot").getChild (0), moved);
}

TEST (Settings, replaceStateSendsOnePrimaryAndOneReplacedMessageEvenForAnEqualTree)
{
    Settings settings (settingsType);
    settings.setIntProperty (key, 1);
    deliverPendingMessages();

    MessageCounter primary (settings);
    // A broadcaster of its own lets listeners tell a replaced state from an ordinary edit; the
    // primary message is sent for both.
    MessageCounter replaced (settings.stateReplacedBroadcaster);
    const int countBefore = settings.changeCount.load();

    // The copy equals the current state. Unlike the setters, replaceState() does not skip equal
    // content, so listeners can rely on a message for each call.
    settings.replaceState (settings.getStateCopy());
    deliverPendingMessages();

    EXPECT_EQ (primary.count, 1);
    EXPECT_EQ (replaced.count, 1);
    EXPECT_EQ (settings.changeCount.load() - countBefore, 1);
    EXPECT_EQ (settings.getInt (key, 0), 1);
}

TEST (Settings, replaceStateTakesACopyUnlessShared)
{
    Settings settings (settingsType);
    juce::ValueTree source (settingsType);
    source.setProperty (key, "a", nullptr);
    source.appendChild (juce::ValueTree ("Child"), nullptr);

    // By default the settings take a copy, so the caller's later edits stay out of them.
    settings.replaceState (source);
    EXPECT_TRUE (settings.tree.isEquivalentTo (source));
    EXPECT_NE (settings.tree, source);

    // With true the settings adopt the caller's node itself, and from then on both work on the
    // same tree.
    settings.replaceState (source, true);
    EXPECT_EQ (settings.tree, source);

    // The settings keep listening to the shared tree.
    const int countBefore = settings.changeCount.load();
    source.setProperty (key, "b", nullptr);
    EXPECT_EQ (settings.changeCount.load() - countBefore, 1);
}

TEST (Settings, replaceStateWithAnInvalidTreeEmptiesButKeepsTheType)
{
    Settings settings (settingsType);
    settings.setString (key, "value");
    settings.setChildTree ("Slot", juce::ValueTree ("Child"));
    deliverPendingMessages();

    MessageCounter primary (settings);
    MessageCounter replaced (settings.stateReplacedBroadcaster);
    const int countBefore = settings.changeCount.load();

    // An invalid tree brings no type, so the settings keep theirs. The property and the child go
    // together as one replacement, hence a count of 1 and not one for each.
    settings.replaceState ({});
    deliverPendingMessages();

    EXPECT_EQ (settings.tree.getType(), settingsType);
    EXPECT_EQ (settings.tree.getNumProperties(), 0);
    EXPECT_EQ (settings.tree.getNumChildren(), 0);
    EXPECT_EQ (settings.getString (key, "default"), "default");
    EXPECT_EQ (settings.changeCount.load() - countBefore, 1);
    EXPECT_EQ (primary.count, 1);
    EXPECT_EQ (replaced.count, 1);
}

TEST (Settings, valueMadeBeforeReplaceStateKeepsTheOldTree)
{
    Settings settings (settingsType);
    settings.setIntProperty (key, 1);
    // The value is bound to the node that is the settings' tree at this moment, not to the
    // settings object.
    auto oldValue = settings.getPropertyAsValue (key);

    juce::ValueTree newState (settingsType);
    newState.setProperty (key, 2, nullptr);
    settings.replaceState (newState);

    EXPECT_EQ (static_cast<int> (oldValue.getValue()), 1);

    // This reaches the old node alone, so the settings still read 2. Whoever holds a bound value
    // has to fetch a new one after a replacement.
    oldValue = 5;
    EXPECT_EQ (settings.getInt (key, 0), 2);
    EXPECT_EQ (static_cast<int> (settings.getPropertyAsValue (key).getValue()), 2);
}

TEST (Settings, replaceStateRunsCallbacksAndTellsDependentBroadcasters)
{
    Settings settings (settingsType);
    juce::ChangeBroadcaster dependent;
    MessageCounter dependentMessages (dependent);
    settings.addDependentBroadcaster (dependent);

    int firstCalls = 0, secondCalls = 0;
    settings.setPropertyCallback ("first", [&] { ++firstCalls; });
    settings.setPropertyCallback ("second", [&] { ++secondCalls; });

    // Neither key exists before or after this call, yet both callbacks run: a replacement counts
    // as a possible change of every key that has one.
    settings.replaceState ({});
    deliverPendingMessages();

    EXPECT_EQ (firstCalls, 1);
    EXPECT_EQ (secondCalls, 1);
    EXPECT_EQ (dependentMessages.count, 1);
}

TEST (Settings, childSettingsWorkOnTheirNodeInsideTheParentTree)
{
    Settings parent (settingsType);
    Settings child ("ChildSettings", parent);

    // Parent and child work on one tree, so they have to share one lock.
    EXPECT_EQ (&child.lock, &parent.lock);
    EXPECT_EQ (parent.tree.getChildWithName ("ChildSettings"), child.tree);

    child.setIntProperty (key, 3);
    EXPECT_EQ (static_cast<int> (parent.getStateCopy().getChildWithName ("ChildSettings")[key]), 3);
    // The child's setter counts twice in the child, but the parent merely hears the one property
    // change in its tree.
    EXPECT_EQ (parent.changeCount.load(), 1) << "the parent sees the child's property change";
}

TEST (Settings, aMissingPropertyIsAddedUncountedInTheSettingsAndItsParentsAndAPresentOneIsKept)
{
    Settings parent (settingsType);
    Settings child ("ChildSettings", parent);
    Settings grandchild ("GrandchildSettings", child);
    child.setIntProperty ("Other", 1);
    deliverPendingMessages();
    // The write to "Other" above has already counted in both, so these are the values that must
    // not move.
    const int parentCount = parent.changeCount.load(), childCount = child.changeCount.load();
    MessageCounter parentMessages (parent), childMessages (child), grandchildMessages (grandchild);
    struct ValueCounter : juce::Value::Listener
    {
        void valueChanged (juce::Value&) override { ++count; }
        int count = 0;
    } boundMessages;
    // Bound while the property is still absent, so that the listener hears the default arrive.
    auto bound = grandchild.getPropertyAsValue (key);
    bound.addListener (&boundMessages);

    grandchild.addMissingPropertyUncounted (key, 0.25);
    // The property now holds 0.25, so this call keeps it and drops 0.75.
    grandchild.addMissingPropertyUncounted (key, 0.75);
    deliverPendingMessages();

    EXPECT_TRUE (grandchild.tree[key].equalsWithSameType (0.25));
    EXPECT_EQ (grandchild.changeCount.load(), 0);
    EXPECT_EQ (child.changeCount.load(), childCount);
    EXPECT_EQ (parent.changeCount.load(), parentCount);
    // No counter can be negative, so a sum of 0 means that none of the three levels sent a
    // message.
    EXPECT_EQ (parentMessages.count + childMessages.count + grandchildMessages.count, 0)
        << "a filled-in default is no edit of the model";
    EXPECT_EQ (boundMessages.count, 1) << "a value bound to the property shows the default";
    EXPECT_TRUE (bound.getValue().equalsWithSameType (0.25));
    bound.removeListener (&boundMessages);

    grandchild.setDouble (key, 0.5);
    EXPECT_EQ (grandchild.changeCount.load(), 2) << "later writes count as before";
}

TEST (Settings, parentReplaceStateHandsEachChildItsNode)
{
    Settings parent (settingsType);
    Settings present ("Present", parent);
    Settings missing ("Missing", parent);

    MessageCounter presentReplaced (present.stateReplacedBroadcaster);

    juce::ValueTree newState (settingsType);
    juce::ValueTree presentNode ("Present");
    presentNode.setProperty (key, 9, nullptr);
    newState.appendChild (presentNode, nullptr);

    // The new state has a node for Present but none for Missing, which covers both ways a child
    // can get its node.
    parent.replaceState (newState);
    deliverPendingMessages();

    EXPECT_EQ (present.getInt (key, 0), 9);
    // The parent took a copy of newState, so the child now works on the node in that copy and not
    // on presentNode.
    EXPECT_EQ (present.tree, parent.tree.getChildWithName ("Present"));

    EXPECT_TRUE (parent.tree.getChildWithName ("Missing").isValid()) << "a missing node is appended empty";
    EXPECT_EQ (missing.tree, parent.tree.getChildWithName ("Missing"));
    EXPECT_EQ (missing.tree.getNumProperties(), 0);

    // A child announces the replacement through its own broadcaster too, so its listeners need not
    // watch the parent.
    EXPECT_EQ (presentReplaced.count, 1);
}

TEST (Settings, childReplacingItsOwnStateStaysInsideTheParentTree)
{
    Settings parent (settingsType);
    Settings child ("ChildSettings", parent);
    parent.setIntProperty ("before", 1);

    juce::ValueTree loaded ("ChildSettings");
    loaded.setProperty (key, 4, nullptr);
    child.replaceState (loaded);

    const auto saved = parent.getStateCopy();
    // The loaded node replaces the child's old one. A second node beside it would leave the parent
    // saving two states of the same type.
    EXPECT_EQ (saved.getNumChildren(), 1);
    EXPECT_EQ (static_cast<int> (saved.getChildWithName ("ChildSettings")[key]), 4);
    EXPECT_EQ (child.tree, parent.tree.getChildWithName ("ChildSettings"));
}

TEST (Settings, subclassesKeepTheirTypesAndDefaults)
{
    VantLib::PluginState state ("Tovi3");
    VantLib::PresetIndepenentState independent ("PresetIndependentState", 1020, 768);

    EXPECT_EQ (state.tree.getType().toString(), "Tovi3");
    EXPECT_EQ (independent.tree.getType().toString(), "PresetIndependentState");
    // The sizes given to the constructor have to come back here, with the object's own default
    // members passed for an absent key.
    EXPECT_EQ (independent.getInt ("GuiWidth", independent.defaultGuiWidth), 1020);
    EXPECT_EQ (independent.getInt ("GuiHeight", independent.defaultGuiHeight), 768);
}
