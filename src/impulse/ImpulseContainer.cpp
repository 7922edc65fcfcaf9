/*
 * Reads and writes an impulse container as one serialized tree. Both readers go through
 * parseContainer, which parses the bytes once and picks out the wanted parts; the file reader adds
 * loading and the error text. The writer builds its tree from the same identifiers and key,
 * serializes it in memory and then replaces the target file. The identifiers are therefore part of
 * the file format: if one changes, that part is no longer found in existing files.
 */
#include "impulse/ImpulseContainer.h"

#include "core/Settings.h"
#include "impulse/ImpulseBufferTree.h"
#include "impulse/ImpulseFormatConstants.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedValueTreeReader.h"

namespace VantLib
{

namespace
{
const juce::Identifier rootType{"KelvarnImpulseFormat"};
const juce::Identifier versionKey{"Version"};
const juce::Identifier scrambledAudioType{"XAudioData"};
const juce::Identifier plainAudioType{"AudioData"};
const juce::Identifier imageType{"Image"};
const juce::Identifier imageDataKey{"Data"};

// Keeps two outcomes apart: readable says that the bytes parsed as a tree, while content stays
// null unless wanted audio or a wanted image was found in it.
struct ParseResult
{
    std::unique_ptr<ImpulseContainerContent> content;
    bool readable = false;
};

ParseResult parseContainer (const void* data, juce::int64 size, bool wantAudio, bool wantImage,
                            Settings* attributes)
{
    ParseResult result;
    // The cast would turn a negative size into a huge one, so only positive sizes reach the
    // reader. Otherwise root is an invalid tree, in which the lookups below find nothing.
    const auto root =
        size > 0 ? Platform::BoundedValueTreeReader().read (data, (size_t) size) : juce::ValueTree();
    result.readable = root.isValid();

    auto content = std::make_unique<ImpulseContainerContent>();
    bool found = false;

    if (wantAudio)
    {
        // Scrambled audio wins when a container has both kinds. The found flag records that the
        // child exists, not what the constructor made of its contents.
        if (const auto scrambled = root.getChildWithName (scrambledAudioType); scrambled.isValid())
        {
            content->audio =
                std::make_unique<AudioSampleBufferVant> (scrambled, ImpulseFormatConstants::containerKey);
            found = true;
        }
        else if (const auto plain = root.getChildWithName (plainAudioType); plain.isValid())
        {
            content->audio = std::make_unique<AudioSampleBufferVant> (plain, 0);
            found = true;
        }
    }

    if (wantImage)
    {
        // Needs no checks in between: a missing child is an invalid tree, its property is void,
        // and a void value has no binary data.
        if (const auto* block = root.getChildWithName (imageType).getProperty (imageDataKey).getBinaryData())
        {
            content->image = *block;
            found = true;
        }
    }

    if (attributes != nullptr)
    {
        juce::Identifier type;
        {
            // The lock covers only the reading of the type and is released before replaceState is
            // called.
            const juce::ScopedLock sl (attributes->lock);
            type = attributes->tree.getType();
        }

        // Runs for unparsable bytes too, and never sets found, so attributes alone do not produce
        // a content object.
        attributes->replaceState (root.getChildWithName (type));
    }

    if (found)
        result.content = std::move (content);

    return result;
}
} // namespace

std::unique_ptr<ImpulseContainerContent> readImpulseContainer (const void* data, juce::int64 size,
                                                               bool wantAudio, bool wantImage,
                                                               Settings* attributes)
{
    // Drops the readable flag, so a caller can't tell unreadable bytes from a container without
    // the wanted parts.
    return parseContainer (data, size, wantAudio, wantImage, attributes).content;
}

std::unique_ptr<ImpulseContainerContent> readImpulseContainerFile (const juce::File& file,
                                                                   juce::String& errorText, bool wantAudio,
                                                                   bool wantImage, Settings* attributes)
{
    juce::MemoryBlock bytes;
    // A file that can't be opened leaves bytes empty; size 0 then counts as unreadable and is
    // reported below.
    file.loadFileAsData (bytes);

    auto result =
        parseContainer (bytes.getData(), (juce::int64) bytes.getSize(), wantAudio, wantImage, attributes);

    // Loading only the attributes answers none by design; that is no failure when the file was read.
    const bool attributesOnly = ! wantAudio && ! wantImage && attributes != nullptr;

    // A readable file that lacks the wanted picture is reported as well, although its attributes
    // have already been handed over by then.
    if (result.content == nullptr && ! (attributesOnly && result.readable))
        errorText << "Couldn't read file: "
                  << "\n"
                  << file.getFullPathName();

    return std::move (result.content);
}

void writeImpulseContainer (const juce::File& file, const AudioSampleBufferVant& impulse,
                            const Settings& attributes, const juce::MemoryBlock& image,
                            juce::String& errorText)
{
    juce::ValueTree root (rootType);
    root.setProperty (versionKey, 1, nullptr);

    juce::ValueTree audio (scrambledAudioType);
    audioBufferToValueTree (audio, impulse.samples, impulse.sampleRate, ImpulseFormatConstants::containerKey);
    root.appendChild (audio, nullptr);

    if (auto attributeTree = attributes.getStateCopy(); attributeTree.isValid())
        root.appendChild (attributeTree, nullptr);

    // An empty picture is left out, so a later read finds no image instead of an empty one.
    if (image.getSize() > 0)
    {
        juce::ValueTree picture (imageType);
        picture.setProperty (imageDataKey, image, nullptr);
        root.appendChild (picture, nullptr);
    }

    juce::MemoryOutputStream bytes;
    root.writeToStream (bytes);

    // A short write (full disk) must not leave a truncated impulse behind, and a re-saved file
    // keeps its permissions.
    const bool written = Platform::replaceFileAtomically (file, bytes.getData(), bytes.getDataSize()).wasOk();

    if (! written)
        errorText << "Couldn't write to file: " << file.getFullPathName();
}

} // namespace VantLib
