/*
 * Checks that JSON text is read into a ValueTree only as far as it fits a reference tree. The
 * reference supplies the known child types, property names and kinds of value, and the text
 * supplies the values. makeReference() builds the reference the tests share, while small helpers
 * build texts right at a limit or just over it. A result carries an outcome and a tree, along with
 * a count of ignored keys and the path of a refused value.
 */
#include "shared/ValueTreeJsonReader.h"
#include "shared/ValueTreeJson.h"

#include <gtest/gtest.h>

using VantLib::ValueTreeJsonReader;
using Outcome = ValueTreeJsonReader::Outcome;

namespace
{
// The first byte is zero, so a blob handled as a C string would come back empty. There is no
// terminator, which makes sizeof 5.
const char blobBytes[] = {0, 1, 2, 3, 'x'};

/** A state with every kind of value, two children of one type (each knowing a key of its own)
    and a grandchild. */
juce::ValueTree makeReference()
{
    juce::ValueTree first ("Item"), second ("Item"), envelope ("Env"), point ("Point");
    first.setProperty ("gain", 0.5, nullptr);
    second.setProperty ("gain", 2.0, nullptr);
    second.setProperty ("extra", "second only", nullptr);
    point.setProperty ("x", 0.1, nullptr);
    envelope.appendChild (point, nullptr);

    juce::ValueTree tree ("Data");
    tree.setProperty ("a", 1, nullptr);
    // Too large for 32 bits, so the property holds a 64-bit integer, unlike a.
    tree.setProperty ("big", (juce::int64) 5000000000, nullptr);
    tree.setProperty ("s", "text", nullptr);
    tree.setProperty ("on", true, nullptr);
    tree.setProperty ("list", juce::Array<juce::var>{1, 2.5, "three"}, nullptr);
    tree.setProperty ("blob", juce::var (juce::MemoryBlock (blobBytes, sizeof (blobBytes))), nullptr);
    tree.appendChild (first, nullptr);
    tree.appendChild (second, nullptr);
    tree.appendChild (envelope, nullptr);
    return tree;
}

juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    // The stream also records the type of each value, so an int read back as a double would differ
    // here even though the numbers are equal.
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

juce::String repeated (const juce::String& text, int times)
{
    return juce::String::repeatedString (text, times);
}

/** A string member of the given length in bytes. */
juce::String stringMember (const juce::String& name, int numBytes)
{
    // With a one-letter name the text is 9 bytes longer than the string, so a string of
    // maxTextBytes already puts the text over that limit.
    return "{\"" + name + "\": \"" + repeated ("a", numBytes) + "\"}";
}

/** The array member "list" with n numbers. */
juce::String listOf (int n)
{
    juce::StringArray numbers;

    for (int i = 0; i < n; ++i)
        numbers.add (juce::String (i));

    return "{\"list\": [" + numbers.joinIntoString (",") + "]}";
}

/** The member "list" nested in arrays so that the text is depth levels deep. */
juce::String nestedList (int depth)
{
    // The object itself is the first level, hence depth - 1 arrays: depth 3 gives {"list": [[]]}.
    return "{\"list\": " + repeated ("[", depth - 1) + repeated ("]", depth - 1) + "}";
}
} // namespace

TEST (ValueTreeJsonReader, anExportReadsBackToTheSameBytesWithRepeatedChildrenAndBinaryData)
{
    const auto reference = makeReference();
    const auto result = ValueTreeJsonReader::read (VantLib::valueTreeToJSONString (reference), reference);

    ASSERT_EQ (result.outcome, Outcome::read);
    EXPECT_EQ (result.numIgnored, 0);
    EXPECT_EQ (bytesOf (result.tree), bytesOf (reference));
}

TEST (ValueTreeJsonReader, keysUnknownAtTheirPathAreIgnoredAndCounted)
{
    // zz counts once, whatever it contains. Item is known at the root but not inside Env, so the
    // one in there is ignored along with its gain. Two Points are fine although the reference has
    // one.
    const auto text = R"({
        "a": 7, "zz": {"deep": [1, 2]},
        "Item": [{"gain": 1, "q": 2}, {"extra": "pooled over both items"}],
        "Env": {"Item": {"gain": 3}, "Point": [{"x": 0.25}, {"x": 0.75}]}
    })";

    const auto result = ValueTreeJsonReader::read (text, makeReference());
    ASSERT_EQ (result.outcome, Outcome::read);
    EXPECT_EQ (result.numIgnored, 3) << "zz, Item/q and Env/Item";

    juce::ValueTree first ("Item"), second ("Item"), envelope ("Env"), early ("Point"), late ("Point");
    first.setProperty ("gain", 1, nullptr);
    second.setProperty ("extra", "pooled over both items", nullptr);
    early.setProperty ("x", 0.25, nullptr);
    late.setProperty ("x", 0.75, nullptr);
    envelope.appendChild (early, nullptr);
    envelope.appendChild (late, nullptr);

    juce::ValueTree expected ("Data");
    // Only what the text holds is expected; big, s and the other properties of the reference are
    // not filled in.
    expected.setProperty ("a", 7, nullptr);
    expected.appendChild (first, nullptr);
    expected.appendChild (second, nullptr);
    expected.appendChild (envelope, nullptr);

    EXPECT_TRUE (result.tree.isEquivalentTo (expected)) << result.tree.toXmlString();
}

TEST (ValueTreeJsonReader, textsItRefusesAndWhy)
{
    struct Case
    {
        const char* name;
        juce::String text;
        Outcome outcome;
        juce::String invalidPath;
    };

    const auto limit = (int) ValueTreeJsonReader::maxTextBytes;
    const auto longString = (int) ValueTreeJsonReader::maxStringBytes;

    // Where a text breaks several rules, the size and depth limits come first: the one over 1 MiB
    // also holds an overlong string, and 33 nested objects also put an object where a number
    // belongs. 9223372036854775808 is one above the largest 64-bit integer; its negative is
    // refused too, although 64 bits could hold it. 1e999 is refused as a value, since a double
    // ends near 1.8e308. A blob is its byte count, a dot and characters of six bits each, so
    // 999999999.AB claims far more than its 12 bits.
    const Case cases[] = {
        {"empty", "", Outcome::noTree, {}},
        {"blanks", " \r\n ", Outcome::noTree, {}},
        {"no JSON", "Hall #vocal", Outcome::noTree, {}},
        {"broken object", "{\"a\": 1", Outcome::noTree, {}},
        {"array at the root", "[1,2]", Outcome::noTree, {}},
        {"empty object", "{}", Outcome::noTree, {}},
        {"no known key", "{\"unknown\": 1, \"Other\": {\"a\": 1}}", Outcome::noTree, {}},
        {"over 1 MiB", stringMember ("s", limit), Outcome::tooLarge, {}},
        {"33 levels", nestedList (33), Outcome::tooDeep, {}},
        {"33 levels of objects", repeated ("{\"a\":", 33) + "1" + repeated ("}", 33), Outcome::tooDeep, {}},
        {"integer beyond 64 bits", "{\"a\": 9223372036854775808}", Outcome::noTree, {}},
        {"negative integer beyond 64 bits", "{\"a\": -9223372036854775808}", Outcome::noTree, {}},
        {"integer part beyond 64 bits", "{\"a\": 99999999999999999999.5}", Outcome::noTree, {}},
        {"exponent beyond an int", "{\"a\": 1e1234567890}", Outcome::noTree, {}},
        {"minus without a digit", "{\"a\": - x}", Outcome::noTree, {}},
        {"number for a string", "{\"s\": 1}", Outcome::invalidValue, "s"},
        {"string for a number", "{\"a\": \"1\"}", Outcome::invalidValue, "a"},
        {"number for a bool", "{\"on\": 1}", Outcome::invalidValue, "on"},
        {"null for a number", "{\"a\": null}", Outcome::invalidValue, "a"},
        {"number beyond a double", "{\"a\": 1e999}", Outcome::invalidValue, "a"},
        {"number beyond a double in an array", "{\"list\": [1, -1e999]}", Outcome::invalidValue, "list"},
        {"object for a property", "{\"a\": {\"b\": 1}}", Outcome::invalidValue, "a"},
        {"object in an array", "{\"list\": [1, {\"b\": 1}]}", Outcome::invalidValue, "list"},
        {"number for a child", "{\"Item\": 5}", Outcome::invalidValue, "Item"},
        {"mixed array for children", "{\"Item\": [{\"gain\": 1}, 2]}", Outcome::invalidValue, "Item"},
        {"bad value in the third child", "{\"Item\": [{}, {}, {\"gain\": \"loud\"}]}", Outcome::invalidValue,
         "Item[2]/gain"},
        {"bad value in a grandchild", "{\"Env\": {\"Point\": {\"x\": true}}}", Outcome::invalidValue,
         "Env/Point/x"},
        {"string over 64 KiB", stringMember ("s", longString + 1), Outcome::invalidValue, "s"},
        {"array over 4096 elements", listOf (4097), Outcome::invalidValue, "list"},
        {"no base-64 text", "{\"blob\": \"zzz\"}", Outcome::invalidValue, "blob"},
        {"base-64 text claiming more bytes than it holds", "{\"blob\": \"999999999.AB\"}",
         Outcome::invalidValue, "blob"},
        {"base-64 text with a foreign character", "{\"blob\": \"1.A*\"}", Outcome::invalidValue, "blob"},
    };

    const auto reference = makeReference();

    for (const auto& c : cases)
    {
        const auto result = ValueTreeJsonReader::read (c.text, reference);
        EXPECT_EQ (result.outcome, c.outcome) << c.name;
        // Empty unless a value was invalid. Children in an array appear with their index from 0,
        // as in Item[2]/gain, and a single child without one, as in Env/Point/x.
        EXPECT_EQ (result.invalidPath, c.invalidPath) << c.name;
        // A refused text leaves no partial tree behind, even when the members before the bad one
        // were fine.
        EXPECT_FALSE (result.tree.isValid()) << c.name;
    }
}

TEST (ValueTreeJsonReader, valuesAtTheLimitsAreTaken)
{
    struct Case
    {
        const char* name;
        juce::String text;
    };

    const auto limit = (int) ValueTreeJsonReader::maxTextBytes;
    const auto longString = (int) ValueTreeJsonReader::maxStringBytes;
    // This is 9, which makes the first text exactly maxTextBytes long: 8 characters, limit - 9
    // blanks and the closing brace.
    const auto padding = juce::String ("{\"s\": \"\"}").length();

    // Brackets inside a string must not count as levels, or the 80 in the third text would be far
    // over 32. An escaped quote does not end the string, so the bracket after it does not count
    // either. For a number the value matters and not its length: the long run of zeros still means
    // 1, and the digits of a fraction are not held to 64 bits.
    const Case cases[] = {
        {"1 MiB of text", "{\"s\": \"\"" + repeated (" ", limit - padding) + "}"},
        {"32 levels", nestedList (32)},
        {"brackets inside strings", "{\"s\": \"" + repeated ("[{", 40) + "\\\"'[\"}"},
        {"brackets inside a single-quoted string", "{\"s\": '" + repeated ("[", 40) + "\\'\"'}"},
        {"largest 64-bit integer", "{\"a\": 9223372036854775807}"},
        {"smallest integer after a minus", "{\"a\": -9223372036854775807}"},
        {"leading zeros", "{\"a\": 000000000000000000000000000001}"},
        {"long fraction and exponent", "{\"a\": 1.2345678901234567890123456789e-0000000000300}"},
        {"64 KiB string", stringMember ("s", longString)},
        {"4096 elements", listOf (4096)},
        {"empty binary", "{\"blob\": \"0.\"}"},
        {"empty array of children", "{\"a\": 2, \"Item\": []}"},
    };

    const auto reference = makeReference();

    for (const auto& c : cases)
        EXPECT_EQ (ValueTreeJsonReader::read (c.text, reference).outcome, Outcome::read) << c.name;
}

TEST (ValueTreeJsonReader, takenValuesKeepTheirParsedKind)
{
    // a is an int in the reference, yet 2.0 stays a double: the reference decides that a number is
    // allowed here, not which kind it becomes. Elements of an array may be of mixed kinds and may
    // be arrays themselves.
    const auto result = ValueTreeJsonReader::read (
        R"({"a": 2.0, "big": -9223372036854775807, "list": [[1], [true, "x"]], "blob": "2.A.."})",
        makeReference());
    ASSERT_EQ (result.outcome, Outcome::read);

    EXPECT_TRUE (result.tree["a"].isDouble());
    EXPECT_EQ (static_cast<juce::int64> (result.tree["big"]), -9223372036854775807LL);
    EXPECT_EQ (result.tree["list"].size(), 2);
    EXPECT_EQ (result.tree["list"][1][1].toString(), "x");

    // Null unless the property holds binary data, so this also shows that the text was decoded.
    // The 2 before the dot is the byte count, and the three characters after it carry 18 bits,
    // enough for those 16.
    const auto* blob = result.tree["blob"].getBinaryData();
    ASSERT_NE (blob, nullptr);
    // JUCE's alphabet starts ".AB...": six bits at a time from the lowest, "A" is 1 and "." is 0.
    EXPECT_EQ (*blob, juce::MemoryBlock ("\x01\x00", 2));
}
