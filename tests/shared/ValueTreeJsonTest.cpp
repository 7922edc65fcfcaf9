/*
 * Compares the text that valueTreeToJSONString makes from small in-memory trees with literal JSON,
 * character for character. A node's properties come first, then its children as objects keyed by
 * their type, while the root's own type "Data" never appears. Lines end in CRLF, the root's
 * members are indented by six spaces and its closing brace by four, so a changed layout fails even
 * where the JSON would still mean the same. The binary test instead parses the text and decodes
 * the bytes again.
 */
#include "shared/ValueTreeJson.h"

#include <gtest/gtest.h>

using VantLib::valueTreeToJSONString;

TEST (ValueTreeJson, writesPropertiesThenNestedChildrenWithTheExactLayout)
{
    juce::ValueTree deeper ("Deeper");
    // 5000000000 lies above 2^32 = 4294967296, so a step through a 32-bit integer would change the
    // digits.
    deeper.setProperty ("big", (juce::int64) 5000000000, nullptr);

    juce::ValueTree inner ("Inner");
    inner.setProperty ("x", 0.1, nullptr);
    inner.appendChild (deeper, nullptr);

    juce::ValueTree tree ("Data");
    tree.setProperty ("name", juce::String::fromUTF8 ("Hall \"big\"\n\\ \t\xc3\xa9"), nullptr);
    tree.setProperty ("count", 42, nullptr);
    tree.setProperty ("negative", -7, nullptr);
    tree.setProperty ("gain", 0.5, nullptr);
    // A whole double keeps its ".0" in the text, which tells it apart from an integer such as 42.
    tree.setProperty ("level", 2.0, nullptr);
    tree.setProperty ("on", true, nullptr);
    tree.setProperty ("off", false, nullptr);
    tree.appendChild (inner, nullptr);
    // A child with neither properties nor children still gets its key and a pair of braces on
    // separate lines.
    tree.appendChild (juce::ValueTree ("Empty"), nullptr);

    const juce::String expected = "{\r\n"
                                  "      \"name\": \"Hall \\\"big\\\"\\n\\\\ \\t\\u00e9\",\r\n"
                                  "      \"count\": 42,\r\n"
                                  "      \"negative\": -7,\r\n"
                                  "      \"gain\": 0.5,\r\n"
                                  "      \"level\": 2.0,\r\n"
                                  "      \"on\": true,\r\n"
                                  "      \"off\": false,\r\n"
                                  "      \"Inner\": {\r\n"
                                  "        \"x\": 0.1,\r\n"
                                  "        \"Deeper\": {\r\n"
                                  "          \"big\": 5000000000\r\n"
                                  "        }\r\n"
                                  "      },\r\n"
                                  "      \"Empty\": {\r\n"
                                  "      }\r\n"
                                  "    }";

    EXPECT_EQ (valueTreeToJSONString (tree), expected);
}

TEST (ValueTreeJson, aPropertyAndAChildWithAPropertyGiveTheDocumentedText)
{
    juce::ValueTree child ("B");
    child.setProperty ("c", "x", nullptr);
    juce::ValueTree tree ("Data");
    tree.setProperty ("a", 1, nullptr);
    tree.appendChild (child, nullptr);

    EXPECT_EQ (valueTreeToJSONString (tree),
               "{\r\n      \"a\": 1,\r\n      \"B\": {\r\n        \"c\": \"x\"\r\n      }\r\n    }");
}

TEST (ValueTreeJson, writesDoublesInTheirShortestFormWithoutCuttingDecimals)
{
    struct Case
    {
        double value;
        const char* text;
    };

    // One third needs sixteen digits to read back as the same double, while 0.1 must not grow a
    // tail of digits.
    for (auto c : {Case{0.5, "0.5"}, Case{2.0, "2.0"}, Case{0.1, "0.1"}, Case{-1.25, "-1.25"},
                   Case{0.123456, "0.123456"}, Case{1.0 / 3.0, "0.3333333333333333"}})
    {
        juce::ValueTree tree ("Data");
        tree.setProperty ("v", c.value, nullptr);

        EXPECT_EQ (valueTreeToJSONString (tree), "{\r\n      \"v\": " + juce::String (c.text) + "\r\n    }")
            << c.text;
    }
}

TEST (ValueTreeJson, childrenSharingATypeBecomeOneArrayInPlaceAndAChildReplacesThePropertyOfItsName)
{
    // The type of clash equals the name of the property set on the tree below, so its object takes
    // over that property's first place. The second "B" is appended after "C" but joins the array
    // at the place of the first "B".
    juce::ValueTree first ("B"), second ("B"), clash ("a"), lone ("C");
    first.setProperty ("c", "first", nullptr);
    second.setProperty ("c", "second", nullptr);
    clash.setProperty ("d", 1, nullptr);

    juce::ValueTree tree ("Data");
    tree.setProperty ("a", 1, nullptr);
    tree.appendChild (first, nullptr);
    tree.appendChild (clash, nullptr);
    tree.appendChild (lone, nullptr);
    tree.appendChild (second, nullptr);

    const juce::String expected = "{\r\n"
                                  "      \"a\": {\r\n"
                                  "        \"d\": 1\r\n"
                                  "      },\r\n"
                                  "      \"B\": [\r\n"
                                  "        {\r\n"
                                  "          \"c\": \"first\"\r\n"
                                  "        },\r\n"
                                  "        {\r\n"
                                  "          \"c\": \"second\"\r\n"
                                  "        }\r\n"
                                  "      ],\r\n"
                                  "      \"C\": {\r\n"
                                  "      }\r\n"
                                  "    }";

    EXPECT_EQ (valueTreeToJSONString (tree), expected);
}

TEST (ValueTreeJson, invalidTreeGivesAnEmptyObject)
{
    EXPECT_EQ (valueTreeToJSONString (juce::ValueTree()), "{\r\n    }");
}

TEST (ValueTreeJson, binaryDataIsWrittenAsAStringSoTheTextStaysJson)
{
    // The leading zero byte would end a C string at once, so bytes handled as plain text would be
    // lost.
    const char bytes[] = {0, 1, 2, 3, 'x'};
    juce::ValueTree tree ("Data");
    tree.setProperty ("SampleData", juce::var (juce::MemoryBlock (bytes, sizeof (bytes))), nullptr);

    const auto parsed = juce::JSON::parse (valueTreeToJSONString (tree));
    ASSERT_TRUE (parsed.isObject());

    juce::MemoryBlock readBack;
    // This reads JUCE's own base 64 form, in which the byte count and a dot precede the data.
    ASSERT_TRUE (readBack.fromBase64Encoding (parsed["SampleData"].toString()));
    EXPECT_EQ (readBack, juce::MemoryBlock (bytes, sizeof (bytes)));
}
