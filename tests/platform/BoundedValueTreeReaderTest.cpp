/*
 * Feeds serialised ValueTrees to a reader with limits and checks that good input comes back equal
 * and that bad input gives an invalid tree. One sample tree, written by JUCE itself, is read
 * whole, cut short and damaged at random. Chains of nested nodes probe the depth limit, and
 * handwritten bytes cover claims that JUCE would not write. The limits are fields of the reader,
 * so a test changes them on its own instance before calling read.
 */
#include "platform/BoundedValueTreeReader.h"

#include <gtest/gtest.h>

#include <random>

using VantLib::Platform::BoundedValueTreeReader;

namespace
{
juce::ValueTree sampleTree()
{
    juce::ValueTree root ("Root");
    root.setProperty ("Int", -123456, nullptr);
    // Needs more than 32 bits, so it cannot be stored as a plain int.
    root.setProperty ("Int64", (juce::int64) 0x123456789abLL, nullptr);
    root.setProperty ("True", true, nullptr);
    root.setProperty ("False", false, nullptr);
    root.setProperty ("Double", 44100.25, nullptr);
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "be" of "ber" would become part of the last escape.
    root.setProperty ("Text",
                      juce::String::fromUTF8 ("Kirche \xc3\xbc"
                                              "ber"),
                      nullptr);
    root.setProperty ("Empty", juce::String(), nullptr);
    // The zero in the middle shows that the block is read by its length and not as text that ends
    // at a zero.
    const char bytes[] = {1, 0, 2, (char) 0xff};
    root.setProperty ("Block", juce::MemoryBlock (bytes, sizeof (bytes)), nullptr);
    root.setProperty ("List", juce::Array<juce::var>{1, "two", juce::Array<juce::var>{3.0}}, nullptr);

    juce::ValueTree child ("Child");
    child.setProperty ("x", 1, nullptr);
    child.appendChild (juce::ValueTree ("Grandchild"), nullptr);
    root.appendChild (child, nullptr);
    root.appendChild (juce::ValueTree ("Second"), nullptr);
    return root;
}

juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// The depth counts the root, so 1 gives a single node. A ValueTree is a handle to shared data:
// moving node on to the new child leaves root holding the whole chain.
juce::MemoryBlock nested (int depth)
{
    juce::ValueTree root ("n");
    auto node = root;
    for (int i = 1; i < depth; ++i)
    {
        juce::ValueTree next ("n");
        node.appendChild (next, nullptr);
        node = next;
    }
    return bytesOf (root);
}
} // namespace

TEST (BoundedValueTreeReader, readsWhatJuceWritesWithEveryKindOfValue)
{
    const auto tree = sampleTree();
    auto bytes = bytesOf (tree);
    const auto read = BoundedValueTreeReader().read (bytes.getData(), bytes.getSize());

    ASSERT_TRUE (read.isValid());
    EXPECT_TRUE (read.isEquivalentTo (tree)) << read.toXmlString() << "\n" << tree.toXmlString();

    // Bytes after the tree are ignored.
    bytes.append ("trailing", 8);
    EXPECT_TRUE (BoundedValueTreeReader().read (bytes.getData(), bytes.getSize()).isEquivalentTo (tree));
}

TEST (BoundedValueTreeReader, aTreeCutShortAnywhereIsRefused)
{
    const auto bytes = bytesOf (sampleTree());

    // Runs from no bytes at all to one byte short, where only the last node's child count is
    // missing.
    for (size_t n = 0; n < bytes.getSize(); ++n)
        EXPECT_FALSE (BoundedValueTreeReader().read (bytes.getData(), n).isValid()) << n << " bytes";
}

// A compressed int begins with its number of bytes, whose top bit marks a negative value, and the
// lowest byte comes first: 4, 0, 0, 0, 0x40 reads as 0x40000000, or 2^30. Each such claim has to
// be measured against the bytes that are left before memory is reserved for it.
TEST (BoundedValueTreeReader, countsLargerThanTheDataAreRefusedWithoutReservingForThem)
{
    // type "T", properties: none, children: 2^30 (compressed int of 4 bytes), then nothing.
    const uint8_t manyChildren[] = {'T', 0, 0, 4, 0, 0, 0, 0x40};
    // type "T", 1 property "p" holding a binary block that claims 2^30 bytes.
    const uint8_t hugeBlock[] = {'T', 0, 1, 1, 'p', 0, 4, 0, 0, 0, 0x40, 8, 1, 2, 3};
    // type "T", 1 property "p" holding an array that claims 2^30 items.
    const uint8_t hugeArray[] = {'T', 0, 1, 1, 'p', 0, 1, 6, 7, 4, 0, 0, 0, 0x40, 0};
    // a negative child count and a five-byte compressed int.
    const uint8_t negative[] = {'T', 0, 0, 0x81, 1};
    // The value itself would be just 1; the width alone is the reason to refuse it.
    const uint8_t tooWide[] = {'T', 0, 5, 1, 0, 0, 0, 0};
    // a property without a name, and a type that is never terminated.
    const uint8_t noName[] = {'T', 0, 1, 0, 1, 2, 0};
    const uint8_t unterminated[] = {'T', 'T', 'T'};

    struct Case
    {
        const char* what;
        const uint8_t* data;
        // Kept beside the pointer, since an array's size is lost once it decays to one.
        size_t size;
    };
    const Case cases[] = {{"children", manyChildren, sizeof (manyChildren)},
                          {"block", hugeBlock, sizeof (hugeBlock)},
                          {"array", hugeArray, sizeof (hugeArray)},
                          {"negative", negative, sizeof (negative)},
                          {"wide", tooWide, sizeof (tooWide)},
                          {"no name", noName, sizeof (noName)},
                          {"unterminated", unterminated, sizeof (unterminated)}};

    for (const auto& c : cases)
        EXPECT_FALSE (BoundedValueTreeReader().read (c.data, c.size).isValid()) << c.what;
}

TEST (BoundedValueTreeReader, nestingDeeperThanTheLimitIsRefused)
{
    // The root does not count towards the limit: below, a maxDepth of 2 accepts three nodes and
    // refuses four. In the same way 65 nodes are the most that the default accepts.
    const auto fits = nested (65);
    const auto tooDeep = nested (66);
    EXPECT_TRUE (BoundedValueTreeReader().read (fits.getData(), fits.getSize()).isValid());
    EXPECT_FALSE (BoundedValueTreeReader().read (tooDeep.getData(), tooDeep.getSize()).isValid());

    // Far deeper than any stack could recurse through.
    juce::MemoryOutputStream deep;
    // Each five bytes are one node named "n" with no properties and one child. The explicit length
    // is needed because the text contains zeros. The last child is missing, so the data is invalid
    // in any case; what counts is that the reader returns instead of exhausting the stack.
    for (int i = 0; i < 200000; ++i)
        deep.write ("n\0\0\x01\x01", 5);
    EXPECT_FALSE (BoundedValueTreeReader().read (deep.getData(), deep.getDataSize()).isValid());

    BoundedValueTreeReader shallow;
    shallow.maxDepth = 2;
    const auto three = nested (3), four = nested (4);
    EXPECT_TRUE (shallow.read (three.getData(), three.getSize()).isValid());
    EXPECT_FALSE (shallow.read (four.getData(), four.getSize()).isValid());
}

TEST (BoundedValueTreeReader, inputAboveTheSizeLimitOrEmptyIsRefused)
{
    const auto bytes = bytesOf (sampleTree());
    BoundedValueTreeReader small;
    // One byte less than the input, which is otherwise valid, so only the size limit can cause the
    // refusal.
    small.maxInputBytes = bytes.getSize() - 1;
    EXPECT_FALSE (small.read (bytes.getData(), bytes.getSize()).isValid());
    EXPECT_FALSE (BoundedValueTreeReader().read (nullptr, 10).isValid());
    EXPECT_FALSE (BoundedValueTreeReader().read (bytes.getData(), 0).isValid());
}

TEST (BoundedValueTreeReader, damagedTreesNeverCrashTheReader)
{
    const auto original = bytesOf (sampleTree());
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 random (1234);

    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock bytes (original);
        auto* d = static_cast<uint8_t*> (bytes.getData());
        const int flips = 1 + (int) (random() % 8);

        for (int i = 0; i < flips; ++i)
            d[random() % bytes.getSize()] ^= (uint8_t) (1u << (random() % 8));

        // The length may be anything from 0 to the full size, which combines cutting short with
        // the flipped bits.
        const auto read = BoundedValueTreeReader().read (bytes.getData(), random() % (bytes.getSize() + 1));
        // Damage need not make a tree invalid, as a flipped bit inside a number only gives another
        // number. A tree that is accepted must still have a type name.
        if (read.isValid())
        {
            EXPECT_GE (read.getType().toString().length(), 1);
        }
    }
}

// A decoder that trusts such a lead byte would step over the terminating zero and read on past the
// text, so the bytes must be checked before a string is made from them.
TEST (BoundedValueTreeReader, namesAndTextsThatAreNotUtf8AreRefused)
{
    // A lead byte that promises three more bytes right before the terminator.
    const uint8_t badType[] = {'T', 0xf0, 0, 0, 0};
    const uint8_t badName[] = {'T', 0, 1, 1, 'p', 0xe2, 0, 1, 1, 2, 0};
    const uint8_t badText[] = {'T', 0, 1, 1, 'p', 0, 1, 3, 5, 0xc3, 0, 0};
    // Framed like the bad text but with the two-byte character complete, which shows that the
    // others fail for their encoding and not for their layout.
    const uint8_t goodText[] = {'T', 0, 1, 1, 'p', 0, 1, 4, 5, 0xc3, 0xbc, 0, 0};

    EXPECT_FALSE (BoundedValueTreeReader().read (badType, sizeof (badType)).isValid());
    EXPECT_FALSE (BoundedValueTreeReader().read (badName, sizeof (badName)).isValid());
    EXPECT_FALSE (BoundedValueTreeReader().read (badText, sizeof (badText)).isValid());

    const auto good = BoundedValueTreeReader().read (goodText, sizeof (goodText));
    ASSERT_TRUE (good.isValid());
    EXPECT_EQ (good.getProperty ("p").toString(), juce::String::fromUTF8 ("\xc3\xbc"));
}
