/*
 * Loads an impulse file in one pass: the XML header first, then the sample data, read as bare
 * records or as sized blocks depending on the header's version. Samples collect in one vector per
 * channel, each growth checked against a budget derived from the file's length, and are copied
 * into the impulse once the data ends. A last check compares the channel and sample counts with
 * those the header announces. load() holds the lock throughout, and the getters then answer from
 * what it left behind. Refusals inside the file are explained in the log rather than in errorText.
 */
#include "impulse/ToviImpulseFileReader.h"

#include "impulse/ImpulseFormatConstants.h"
#include "impulse/ImpulseMemoryBudget.h"
#include "impulse/MemoryException.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace VantLib
{

namespace
{
/** Text from bytes that must be UTF-8: empty when they are not, since JUCE's string code steps
    over a damaged sequence's terminator and reads past the end. */
juce::String textFromUTF8 (juce::MemoryOutputStream& bytes)
{
    // The length is taken before the terminator is appended, so the zero is not part of the text.
    // The data pointer is fetched after the write, which may move the storage.
    const auto length = bytes.getDataSize();
    bytes.writeByte (0);
    const auto* text = static_cast<const char*> (bytes.getData());

    if (! juce::CharPointer_UTF8::isValidString (text, (int) length))
        return {};

    return juce::String::fromUTF8 (text, (int) length);
}

/** A zero-terminated text field (or the rest of the stream); empty when it is longer than
    maxBytes. */
juce::String readText (juce::InputStream& stream, size_t maxBytes = std::numeric_limits<size_t>::max())
{
    // readByte() also gives 0 at the end of the stream, so a field cut off by the end of the file
    // finishes like a terminated one.
    auto c = stream.readByte();

    if (c == 0)
        return {}; // the common empty field, without building anything

    juce::MemoryOutputStream bytes;

    for (; c != 0; c = stream.readByte())
    {
        // The rest of the field stays unread, so the stream can't be used for further fields after
        // this. Only the header is read with a limit, and there the empty text ends the load. With
        // maxBytes 3, "abc" is accepted and "abcd" refused.
        if (bytes.getDataSize() >= maxBytes)
            return {};

        bytes.writeByte (c);
    }

    return textFromUTF8 (bytes);
}

bool isDigitsOnly (const juce::String& text)
{
    // An empty text passes too, and readLeadingInteger() then makes it 0.
    return text.containsOnly ("0123456789");
}

/** The number at the start of the text, as atoi reads it, but saturated instead of overflowing. */
juce::int64 readLeadingInteger (const juce::String& text)
{
    auto t = text.getCharPointer();

    while (t.isWhitespace())
        ++t;

    const bool negative = *t == '-';

    if (*t == '-' || *t == '+')
        ++t;

    juce::int64 value = 0;

    // Capping at every step keeps value * 10 far inside 64 bits however many digits follow. "12x"
    // gives 12, "-5" gives -5, and a text without leading digits gives 0.
    for (; t.isDigit(); ++t)
        value = juce::jmin<juce::int64> (value * 10 + (*t - '0'), (juce::int64) 1 << 40);

    return negative ? -value : value;
}

juce::int64 bytesLeft (juce::InputStream& stream)
{
    const auto total = stream.getTotalLength();
    // A stream of unknown length counts as having nothing left, so sizes limited by this become 0.
    return total < 0 ? 0 : juce::jmax<juce::int64> (0, total - stream.getPosition());
}

/** JUCE's MemoryBlock base-64 form ("<byte count>.<characters>"), refusing a byte count that the
    characters cannot fill (JUCE would reserve whatever the count says). */
bool decodeBase64Block (const juce::String& text, juce::MemoryBlock& result)
{
    const auto dot = text.indexOfChar ('.');

    if (dot < 0)
        return false;

    const auto countText = text.substring (0, dot);
    const auto numChars = (juce::int64) (text.length() - dot - 1);

    // Each character carries 6 bits, rounded up to whole bytes: 4 characters allow (24 + 7) / 8 =
    // 3 bytes, so a count of 4 is refused. At most 10 digits keeps the count itself from
    // overflowing.
    if (! isDigitsOnly (countText) || countText.length() > 10 ||
        countText.getLargeIntValue() > (numChars * 6 + 7) / 8)
        return false;

    return result.fromBase64Encoding (text);
}

/** How deeply the elements of an XML text nest, roughly: enough to refuse texts that would
    recurse through the XML parser until the stack runs out. */
int nestingDepthOf (const juce::String& text)
{
    int depth = 0, deepest = 0;
    juce::juce_wchar previous = 0;

    // Looks at pairs of neighbouring characters: "<" before a name opens an element, "</" and "/>"
    // close one, "<?" and "<!" do neither. In "<a><b/></a>" the depth goes 1, 2, 1, 0, and the
    // answer is 2.
    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
    {
        const auto c = *t;

        if (previous == '<')
        {
            if (c == '/')
                --depth;
            else if (c != '?' && c != '!')
                deepest = juce::jmax (deepest, ++depth);
        }
        else if (previous == '/' && c == '>')
        {
            --depth;
        }

        previous = c;
    }

    return deepest;
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    constexpr int maxNesting = 64;

    // Empty text is how readText() and inflateHeader() report failure, so their failures arrive
    // here and become a null element.
    if (text.isEmpty() || nestingDepthOf (text) > maxNesting)
        return {};

    return juce::XmlDocument (text).getDocumentElement();
}

/** The header text carried by a "cfh_data" value: the token, then the zlib-compressed header in
    base-64 form; the text ends at its first zero byte. Empty when anything does not fit. */
juce::String inflateHeader (const juce::String& value, int maxBytes)
{
    const juce::String token (ImpulseFormatConstants::toviCompressedHeaderToken);

    if (! value.startsWith (token))
        return {};

    juce::MemoryBlock compressed;

    if (! decodeBase64Block (value.substring (token.length()), compressed))
        return {};

    // Reads straight from compressed without copying it, so that block must outlive the inflater.
    juce::MemoryInputStream source (compressed, false);
    juce::GZIPDecompressorInputStream inflater (source);
    juce::MemoryOutputStream text;

    char buffer[4096];

    // A few compressed bytes can inflate to a huge text, so the size is tested on every round. The
    // text can pass maxBytes by at most one buffer before the loop stops, and the check below then
    // refuses it.
    while (! inflater.isExhausted() && text.getDataSize() <= (size_t) maxBytes)
    {
        const auto n = inflater.read (buffer, sizeof (buffer));

        // Without this, a read that delivers nothing on a stream not yet exhausted would loop
        // forever.
        if (n <= 0)
            break;

        const auto* zero = static_cast<const char*> (std::memchr (buffer, 0, (size_t) n));
        text.write (buffer, zero != nullptr ? (size_t) (zero - buffer) : (size_t) n);

        if (zero != nullptr)
            break;
    }

    if (text.getDataSize() > (size_t) maxBytes)
        return {};

    return textFromUTF8 (text);
}

/** The rate as single precision holds it; 0 for a value single precision cannot hold. */
double roundedSampleRate (double rate)
{
    // The range is tested before the cast because converting a double beyond float's range is
    // undefined. 48000.1 becomes 48000.1015625; 1e39 and NaN become 0.
    return std::isfinite (rate) && std::abs (rate) <= (double) FLT_MAX ? (double) (float) rate : 0.0;
}
} // namespace

ToviImpulseFileReader::ToviImpulseFileReader()
    : header (std::make_unique<juce::XmlElement> ("ToviImpulseFile"))
{
    // This default header lets getHeader() and getBoolAttribute() work before the first load.
    header->setAttribute ("version", "2.1");
}

ToviImpulseFileReader::~ToviImpulseFileReader() = default;

bool ToviImpulseFileReader::load (const juce::String& path)
{
    const juce::ScopedLock sl (lock);
    errorText.clear();
    bool ok = false;

    try
    {
        ok = readFile (path);
    }
    catch (...)
    {
        // The assignment below is skipped when an exception leaves this method, so the status is
        // set here. The half-read samples go too, and takeImpulse() then gives null.
        status = failed;
        channelsRead = {};
        impulse.reset();
        throw;
    }

    // Overrides the status that checkPool() set on its way: only the answer of readFile() counts.
    status = ok ? loaded : failed;

    if (ok)
        header->setAttribute ("filename", path);

    return ok;
}

std::unique_ptr<AudioSampleBufferVant> ToviImpulseFileReader::takeImpulse()
{
    const juce::ScopedLock sl (lock);
    // Ownership moves to the caller, so a second call without a load in between gives null.
    return std::move (impulse);
}

juce::MemoryBlock ToviImpulseFileReader::getPicture() const
{
    const juce::ScopedLock sl (lock);
    juce::MemoryBlock picture;

    // The picture is kept as text and decoded on each call; whatever a failed decoding left in the
    // block is dropped.
    if (pictureText.isNotEmpty() && ! decodeBase64Block (pictureText, picture))
        picture.reset();

    return picture;
}

bool ToviImpulseFileReader::getBoolAttribute (const juce::String& name, bool defaultValue) const
{
    // readFile() calls this while load() already holds the lock, which works because a
    // CriticalSection can be entered again by the same thread.
    const juce::ScopedLock sl (lock);

    if (header == nullptr)
        return false;

    const auto value = header->getStringAttribute (name);

    if (value == "true")
        return true;

    if (value == "false")
        return false;

    return defaultValue;
}

int ToviImpulseFileReader::getStatus() const
{
    const juce::ScopedLock sl (lock);
    return status;
}

juce::String ToviImpulseFileReader::getLog() const
{
    const juce::ScopedLock sl (lock);
    return log.toUTF8();
}

juce::String ToviImpulseFileReader::getErrorText() const
{
    const juce::ScopedLock sl (lock);
    return errorText;
}

bool ToviImpulseFileReader::readFile (const juce::String& path)
{
    log.reset();
    errorText.clear();

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
    {
        errorText = "File not found: " + path;
        return false;
    }

    juce::FileInputStream file{juce::File (path)};

    if (! file.openedOk())
    {
        log << "Input Stream konnte nicht erstellt werden\n";
        return false;
    }

    // Texts are read byte by byte and samples word by word: buffered, not a system call each.
    juce::BufferedInputStream stream (file, 8192);
    // Must be set before any record is read, since makeRoomFor() measures against it.
    maxImpulseBytes = ImpulseMemoryBudget::maxSampleBytes (file.getTotalLength(),
                                                           ImpulseMemoryBudget::toviBytesPerFileByte);

    log << "Read Header";
    auto element = readHeader (stream);

    if (element == nullptr)
    {
        log << "ParseError\n";
        return false;
    }

    // Replaced before the data is read: the sample rate, the "crypted" flag and the version below
    // all come from the new header.
    header = std::move (element);
    impulse = std::make_unique<AudioSampleBufferVant> (
        1, 0, roundedSampleRate (header->getDoubleAttribute ("samplerate")));
    // Starts with one empty channel and drops anything left from an earlier load. A file without
    // sample records thus gives 1 channel of 0 samples.
    channelsRead.assign (1, {});
    lengthRead = 0;

    const bool crypted = getBoolAttribute ("crypted", false);

    // Version 2.1 is read as blocks; 2.0, or a header without a version, as plain records.
    if (header->hasAttribute ("version") && header->getDoubleAttribute ("version") > 2.0)
    {
        log << "Version > 2.0\n";
        readBlocks (stream, crypted);
    }
    else
    {
        log << "Kompatiblitaesmodus 2.0\n";
        readRecords (stream, crypted);
    }

    // Must come before checkPool(), which takes its counts from the finished impulse.
    moveChannelsIntoImpulse();
    return checkPool();
}

std::unique_ptr<juce::XmlElement> ToviImpulseFileReader::readHeader (juce::InputStream& stream)
{
    auto element = parseXml (readText (stream, (size_t) maxInflatedHeaderBytes));

    if (element != nullptr)
    {
        const auto compressed = element->getStringAttribute ("cfh_data");

        // The inflated header replaces the outer element completely. If it can't be decoded, the
        // result is null and the load fails instead of falling back to the outer one.
        if (compressed.isNotEmpty())
            element = parseXml (inflateHeader (compressed, maxInflatedHeaderBytes));
    }

    return element;
}

void ToviImpulseFileReader::readRecords (juce::InputStream& stream, bool crypted)
{
    // Each round consumes at least one byte, so the loop ends on damaged data too. Records carry
    // no overall size, so an unknown text is skipped up to its zero byte and the next one tried as
    // a tag.
    while (! stream.isExhausted())
    {
        if (hasRoomInRecordLog())
            log << "Position " << juce::String (stream.getPosition()) << "\n";

        if (readText (stream) != "AUDIODATA")
            continue; // a record of its tag alone

        if (hasRoomInRecordLog())
            log << "Read AudioData\n";

        // Channel and count are read in separate statements because the order in which function
        // arguments are evaluated is not fixed, and both reads advance the stream.
        const auto channel = readLeadingInteger (readText (stream));
        const auto count = readLeadingInteger (readText (stream));
        readSamples (stream, channel, count, crypted);
    }
}

void ToviImpulseFileReader::readBlocks (juce::InputStream& stream, bool crypted)
{
    while (! stream.isExhausted())
    {
        if (hasRoomInRecordLog())
            log << "Position " << juce::String (stream.getPosition()) << "\n";

        const auto block = readBlock (stream);

        // Ends the reading but not the load: the channels read so far are kept, and checkPool()
        // decides whether they suffice.
        if (block == nullptr)
        {
            log << "Can't open Memoryblock\n";
            return;
        }

        // Reads from the block without copying it. A wrong count inside the payload can't reach
        // into the next block, because this stream ends with the block.
        juce::MemoryInputStream payload (*block, false);
        const auto tag = readText (payload);

        if (tag == "AUDIODATA")
        {
            if (hasRoomInRecordLog())
                log << "Read AudioData\n";

            readAudioBlock (payload, crypted);
        }
        else if (tag == "PICTURE")
        {
            if (hasRoomInRecordLog())
                log << "Read Picture\n";

            pictureText = readPictureBlock (payload, tag);
        }
        else if (hasRoomInRecordLog())
        {
            log << "unknown Block " << tag << "\n";
        }
    }
}

std::unique_ptr<juce::MemoryBlock> ToviImpulseFileReader::readBlock (juce::InputStream& stream)
{
    const auto marker = readText (stream);

    if (marker != "BLOCK")
    {
        log << "unkown tag " << marker << "\n"; // once: the block loop stops here
        return {};
    }

    if (hasRoomInRecordLog())
        log << "read BLOCK-tag\n";

    const auto sizeText = readText (stream);

    // A sign or stray character makes the size unusable, and without it the start of the next
    // block is unknown.
    if (! isDigitsOnly (sizeText))
        return {};

    // A block never holds more than the rest of the file.
    const auto size = juce::jmin (readLeadingInteger (sizeText), bytesLeft (stream));
    // Zero-filled, so bytes that a short read does not deliver are zeros.
    auto block = std::make_unique<juce::MemoryBlock> ((size_t) size, true);
    stream.read (block->getData(), (int) size);
    return block;
}

void ToviImpulseFileReader::readAudioBlock (juce::InputStream& payload, bool crypted)
{
    const auto channelText = readText (payload);
    const auto countText = readText (payload);

    if (hasRoomInRecordLog())
    {
        log << "channelstr =" << channelText << "\n";
        log << "floatsizestr =" << countText << "\n";
    }

    // Stricter than readRecords(): "-1" or "2x" drops the whole block here, while there the
    // leading number is used.
    if (! isDigitsOnly (channelText) || ! isDigitsOnly (countText))
        return;

    readSamples (payload, readLeadingInteger (channelText), readLeadingInteger (countText), crypted);
}

juce::String ToviImpulseFileReader::readPictureBlock (juce::InputStream& payload, const juce::String& tag)
{
    return tag == "PICTURE" ? readText (payload) : juce::String();
}

void ToviImpulseFileReader::readSamples (juce::InputStream& stream, juce::int64 channel, juce::int64 count,
                                         bool crypted)
{
    // No more words than have at least one byte left in the stream; a word cut short reads as 0.
    count = juce::jlimit<juce::int64> (0, juce::jmin<juce::int64> ((bytesLeft (stream) + 3) / 4, 0x7fffffff),
                                       count);

    if (channel < 0 || channel >= maxChannels)
    {
        // Skipping the words keeps the stream at the start of the next record.
        stream.skipNextBytes (count * 4); // damaged: the record's samples are ignored
        return;
    }

    makeRoomFor ((int) channel, (int) count);
    // Fetched after makeRoomFor(), whose resizing can move the vectors. Writing starts at sample
    // 0, so a second record for a channel overwrites the first, and a longer first one keeps its
    // tail.
    auto* dest = channelsRead[(size_t) channel].data();

    for (juce::int64 i = 0; i < count; ++i)
    {
        char bytes[4];

        if (stream.read (bytes, 4) != 4)
        {
            dest[i] = 0.0f; // a missing word is silence, also in a crypted file
            continue;
        }

        // The file stores little-endian words on every platform. The XOR has to act on the
        // integer; memcpy then takes the bits over as a float without converting the value.
        auto word = juce::ByteOrder::littleEndianInt (bytes);

        if (crypted)
            word ^= ImpulseFormatConstants::toviSampleWord;

        std::memcpy (dest + i, &word, 4);
    }
}

void ToviImpulseFileReader::makeRoomFor (int channel, int count)
{
    const auto numChannels = juce::jmax ((int) channelsRead.size(), channel + 1);
    const auto length = juce::jmax (lengthRead, count);

    // The impulse will hold every channel at the longest length: one long channel and one far
    // channel of a single word must not turn a small file into gigabytes.
    if ((juce::int64) numChannels * (juce::int64) length * (juce::int64) sizeof (float) > maxImpulseBytes)
    {
        log << "Impulse of " << numChannels << " x " << length << " samples exceeds what the file can hold\n";
        throw MemoryException();
    }

    channelsRead.resize ((size_t) numChannels);
    lengthRead = length;

    auto& samples = channelsRead[(size_t) channel];

    // Grows this channel only to its own count, not to the longest length, and never shrinks it.
    if (samples.size() < (size_t) count)
        samples.resize ((size_t) count, 0.0f);
}

void ToviImpulseFileReader::moveChannelsIntoImpulse()
{
    auto& samples = impulse->samples;
    // The new space is cleared, so shorter channels end in silence: channels of 3 and 5 samples
    // make 2 x 5, the first with two zeros at its end.
    samples.setSize ((int) channelsRead.size(), lengthRead, false, true, false);

    for (size_t ch = 0; ch < channelsRead.size(); ++ch)
    {
        auto& read = channelsRead[ch];
        std::copy (read.begin(), read.end(), samples.getWritePointer ((int) ch));
        read = {}; // released at once
    }

    channelsRead = {};
}

bool ToviImpulseFileReader::hasRoomInRecordLog() const
{
    // Asked before a line is written, so the log can pass the limit by what was let through last.
    return log.getDataSize() < maxRecordLogBytes;
}

bool ToviImpulseFileReader::checkPool()
{
    const auto channels = impulse->samples.getNumChannels();
    const auto length = impulse->samples.getNumSamples();

    log << "NumChannels " << channels << "\n";
    log << "NumSamples " << length << "\n";
    // Provisional: load() turns it into failed when one of the checks below answers false.
    status = loaded;

    const auto* pool = header->getChildByName ("IRSamplePool");

    if (pool == nullptr)
    {
        log << "keinen IRSamplePool\n";
        return false;
    }

    // maxChannels keeps the real count at 256 or less, so the default for a missing number never
    // matches.
    const auto number = pool->getIntAttribute ("number", 99999);

    if (number != channels)
    {
        log << "channels in xml (" << number << " != channels in blocks (" << channels << ")\n";
        return false;
    }

    // The loop goes on after a mismatch so that the log names every one. A missing NumSamples
    // counts as 0, and a pool without AudioSampleData entries passes.
    bool allMatch = true;

    for (const auto* data : pool->getChildWithTagNameIterator ("AudioSampleData"))
    {
        const auto samplesInXml = data->getIntAttribute ("NumSamples", 0);

        if (samplesInXml != length)
        {
            log << "samples in xml (" << samplesInXml << ") != samples in blocks (" << length << ")\n";
            allMatch = false;
        }
    }

    return allMatch;
}

} // namespace VantLib
