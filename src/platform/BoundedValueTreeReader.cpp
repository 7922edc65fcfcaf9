/*
 * Parses JUCE's binary tree stream in one forward pass over memory that the caller owns. The entry
 * point checks the input size, then a Parser walks the bytes recursively: type name, property
 * count, properties, child count, children. The readers share one position and one failure flag.
 * Low-level helpers report trouble as an empty optional, the tree and value readers turn that into
 * the flag, and their callers test the flag after each nested read, so a failure deep inside
 * unwinds the whole parse.
 */
#include "platform/BoundedValueTreeReader.h"

#include <cstring>
#include <optional>
#include <string>

namespace VantLib::Platform
{

namespace
{
// JUCE's var stream markers.
enum Marker : uint8_t
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

// The fewest bytes a property (name, terminator, empty value) and a child tree (type, terminator,
// two zero counts) can take: counts above bytes left ÷ these are lies.
constexpr size_t minPropertyBytes = 3;
constexpr size_t minChildBytes = 4;

/** JUCE's string code steps over the terminator of a damaged UTF-8 sequence and reads past the
    end; such text is refused. The range must be followed by a zero byte. */
template <typename Byte>
bool isValidUTF8 (const Byte* start, const Byte* end)
{
    return juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (start), (int) (end - start));
}

class Parser
{
public:
    Parser (const uint8_t* d, size_t n, int depthLimit)
        : data (d)
        , size (n)
        , maxDepth (depthLimit)
    {
    }

    juce::ValueTree readTree (int depth)
    {
        // The root has depth 0; children, property values and array items are each one deeper than
        // what holds them. Checking before any byte is read bounds the stack that nested input can
        // use.
        if (depth > maxDepth)
            return fail();

        const auto type = readName();

        if (! type)
            return fail();

        juce::ValueTree tree{juce::Identifier (*type)};
        const auto numProperties = readCount (minPropertyBytes);

        if (! numProperties)
            return fail();

        for (int i = 0; i < *numProperties; ++i)
        {
            const auto name = readName();

            if (! name)
                return fail();

            auto value = readVar (depth + 1);

            // A void value is legitimate and looks just like the result of a failed read, so the
            // flag decides here, not the value.
            if (failed)
                return {};

            // A name that occurs twice keeps the later value, because setProperty replaces the
            // earlier one.
            tree.setProperty (juce::Identifier (*name), std::move (value), nullptr);
        }

        const auto numChildren = readCount (minChildBytes);

        if (! numChildren)
            return fail();

        for (int i = 0; i < *numChildren; ++i)
        {
            auto child = readTree (depth + 1);

            if (failed)
                return {};

            tree.appendChild (child, nullptr);
        }

        return tree;
    }

    bool hasFailed() const noexcept { return failed; }

private:
    // Not owned: the bytes must outlive the parser.
    const uint8_t* data;
    // position never exceeds size. Reads check the bytes left before they advance it, and
    // bytesLeft would wrap to a huge number if that were broken.
    size_t size, position = 0;
    int maxDepth;
    // Once set, it stays set for the life of the parser.
    bool failed = false;

    juce::ValueTree fail()
    {
        failed = true;
        return {};
    }

    juce::var failVar()
    {
        failed = true;
        return {};
    }

    size_t bytesLeft() const noexcept { return size - position; }

    std::optional<uint8_t> readByte()
    {
        if (bytesLeft() < 1)
            return std::nullopt;

        return data[position++];
    }

    // A size byte, whose low seven bits give the number of magnitude bytes and whose top bit is
    // the sign, then the magnitude, lowest byte first. For example 02 2C 01 is 0x2C + 0x01 * 256 =
    // 300, and 82 2C 01 is -300. A single 00 is zero.
    std::optional<juce::int64> readCompressedInt()
    {
        const auto sizeByte = readByte();

        if (! sizeByte)
            return std::nullopt;

        const int numBytes = *sizeByte & 0x7f;

        if (numBytes > 4 || bytesLeft() < (size_t) numBytes)
            return std::nullopt;

        juce::int64 value = 0;

        for (int i = 0; i < numBytes; ++i)
            value |= (juce::int64) data[position++] << (8 * i);

        // JUCE writes the magnitude with a sign bit; only values that fit an int are its own.
        value = (juce::int64) (int32_t) (uint32_t) value;
        return (*sizeByte & 0x80) != 0 ? -value : value;
    }

    /** A count of items that take at least minBytesEach: none when negative or more than the
        bytes left could hold. */
    std::optional<int> readCount (size_t minBytesEach)
    {
        const auto count = readCompressedInt();

        // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 10
        // bytes left and 4 per child, 10 / 4 = 2, so a count of 3 is refused before the loop
        // starts.
        if (! count || *count < 0 || (size_t) *count > bytesLeft() / minBytesEach)
            return std::nullopt;

        return (int) *count;
    }

    /** A zero-terminated UTF-8 name; none when empty or not terminated within the data. */
    std::optional<juce::String> readName()
    {
        const auto* start = data + position;
        const auto* end = static_cast<const uint8_t*> (std::memchr (start, 0, bytesLeft()));

        if (end == nullptr || end == start || ! isValidUTF8 (start, end))
            return std::nullopt;

        // Steps over the terminator too, so the next read starts on the byte after it. A refused
        // name leaves the position where it was.
        position += (size_t) (end - start) + 1;
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (start), (int) (end - start));
    }

    template <typename Type>
    std::optional<Type> readLittleEndian()
    {
        if (bytesLeft() < sizeof (Type))
            return std::nullopt;

        // Collecting single bytes needs no alignment of the data. For a 32-bit value the bytes FF
        // FF FF FF give 0x00000000FFFFFFFF, and copying the low four bytes yields -1.
        uint64_t bits = 0;

        for (size_t i = 0; i < sizeof (Type); ++i)
            bits |= (uint64_t) data[position++] << (8 * i);

        Type value;
        std::memcpy (&value, &bits, sizeof (Type)); // little-endian host
        return value;
    }

    juce::var readVar (int depth)
    {
        if (depth > maxDepth)
            return failVar();

        // The stored length counts the marker byte as well as the payload, so 0 means a void value
        // that has no marker at all.
        const auto numBytes = readCompressedInt();

        if (! numBytes || *numBytes < 0 || (size_t) *numBytes > bytesLeft())
            return failVar();

        if (*numBytes == 0)
            return {};

        // Dereferencing is sound because the length is at least 1 and no more than the bytes left.
        // For the same reason the payload fits in what remains after the marker.
        const auto marker = *readByte();
        const auto payload = (size_t) *numBytes - 1;

        switch (marker)
        {
            case markerInt:
                if (auto v = readLittleEndian<int32_t>())
                    return *v;
                break;

            case markerInt64:
                // On 64-bit Linux int64_t is long while juce::int64 is long long; without the cast
                // the choice of var constructor would be ambiguous.
                if (auto v = readLittleEndian<int64_t>())
                    return (juce::int64) *v;
                break;

            case markerDouble:
                if (auto v = readLittleEndian<double>())
                    return *v;
                break;

            case markerBoolTrue:
                return true;

            case markerBoolFalse:
                return false;

            case markerString:
            {
                const auto* start = reinterpret_cast<const char*> (data + position);
                const auto* terminator = static_cast<const char*> (std::memchr (start, 0, payload));
                // The copy supplies the zero byte that isValidUTF8 needs after its range, even
                // when the payload holds no terminator.
                const std::string text (start,
                                        terminator != nullptr ? (size_t) (terminator - start) : payload);
                // Skips the whole payload, including anything after an early terminator, to stay
                // in step with the stream.
                position += payload;
                if (! isValidUTF8 (text.data(), text.data() + text.size()))
                    break;

                return juce::String::fromUTF8 (text.c_str(), (int) text.size());
            }

            case markerBinary:
            {
                juce::MemoryBlock block (data + position, payload);
                position += payload;
                return block;
            }

            case markerArray:
            {
                // An item takes at least its length byte (a void item is just 00), hence the
                // minimum of 1.
                const auto count = readCount (1);

                if (! count)
                    break;

                juce::Array<juce::var> items;

                for (int i = 0; i < *count; ++i)
                {
                    items.add (readVar (depth + 1));

                    if (failed)
                        return {};
                }

                return items;
            }

            default: // a kind this reader does not know: skipped, as JUCE does
                position += payload;
                return {};
        }

        // Reached by the cases that break: too few bytes for a number, text that is not valid
        // UTF-8, or an impossible item count.
        return failVar();
    }
};
} // namespace

juce::ValueTree BoundedValueTreeReader::read (const void* bytes, size_t numBytes) const
{
    if (bytes == nullptr || numBytes == 0 || numBytes > maxInputBytes)
        return {};

    Parser parser (static_cast<const uint8_t*> (bytes), numBytes, maxDepth);
    auto tree = parser.readTree (0);
    return parser.hasFailed() ? juce::ValueTree() : tree;
}

} // namespace VantLib::Platform
