/*
 * Checks how a name falls apart into hash tags and the rest, how the tags become search keys, and
 * how a name is matched against one key. All three tests run tables of names, and every failure
 * prints the name it came from. A tag begins at a word's start, so a hash inside a word, as in
 * "C#m", belongs to the name.
 */
#include "gui/frame/HashTags.h"

#include <gtest/gtest.h>

using VantLib::carriesHashTag;
using VantLib::getHashTagKeys;
using VantLib::splitHashTags;

TEST (HashTags, aNameSplitsIntoItsTagWordsAndTheRest)
{
    struct Case
    {
        juce::String text, tags, name;
    };

    // 58 times five characters make 290 before the first hash, and the expected name loses only
    // its trailing space.
    const juce::String longName = juce::String::repeatedString ("Hall ", 58) + "#big #x";

    // Removing a tag keeps the white space on both sides of it, hence the two spaces in "Big
    // Hall".
    const Case cases[] = {
        {"Big Hall #vocal #long", "#vocal #long", "Big Hall"},
        {"Big Hall", "", "Big Hall"},
        {"#vocal Choir", "#vocal", "Choir"},
        {"Big #dark Hall", "#dark", "Big  Hall"},
        {"C#m Pad", "", "C#m Pad"},
        {"A#b", "", "A#b"},
        {"Room\t#dark\tLong", "#dark", "Room\t\tLong"},
        {"Pad #", "#", "Pad"},
        {"##double", "##double", ""},
        {"#a#b", "#a#b", ""},
        {"  ", "", ""},
        {"", "", ""},
        {longName, "#big #x", longName.upToFirstOccurrenceOf ("#", false, false).trim()},
    };

    for (const auto& c : cases)
    {
        const auto split = splitHashTags (c.text);
        EXPECT_EQ (split.tags, c.tags) << c.text;
        EXPECT_EQ (split.name, c.name) << c.text;
    }
}

TEST (HashTags, keysAreTheTagsWithoutTheirFirstHashInLowerCaseEachOnce)
{
    struct Case
    {
        juce::String text;
        juce::StringArray keys;
    };

    // A lone hash is a tag word but leaves an empty key, which is dropped.
    const Case cases[] = {
        {"Big Hall #Vocal #long #vocal", {"vocal", "long"}},
        {"C#m Pad", {}},
        {"Pad # #\t#x", {"x"}},
        {"##Double", {"#double"}},
        {"Room\t#Dark", {"dark"}},
    };

    for (const auto& c : cases)
        EXPECT_EQ (getHashTagKeys (c.text), c.keys) << c.text;
}

TEST (HashTags, aNameCarriesATagWhenOneOfItsTagWordsIsThatTagInAnyCase)
{
    struct Case
    {
        const char* name;
        bool carriesVocal;
    };

    const Case cases[] = {
        {"Choir #Vocal", true},  {"Choir #vocals", false}, {"Choir #vocal #dark", true},
        {"Choir\t#VOCAL", true}, {"Choir#vocal", false},   {"Choir #dark", false},
        {"#vocal", true},        {"Choir # vocal", false}, {"Choir ##vocal", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (carriesHashTag (c.name, "vocal"), c.carriesVocal) << c.name;
}
