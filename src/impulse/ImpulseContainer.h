#pragma once

#include "impulse/AudioSampleBufferVant.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace VantLib
{

class Settings;

/** What was read from a ".tovi3" container; owned by the caller. */
struct ImpulseContainerContent
{
    std::unique_ptr<AudioSampleBufferVant> audio;
    juce::MemoryBlock image;
};

/** Reads a ".tovi3" file: one tree with root "KelvarnImpulseFormat", the impulse in "XAudioData"
    (scrambled) or "AudioData" (plain), the attributes in a child of the attribute settings' own
    type and the picture in "Image". Gives none, appending "Couldn't read file: \n" + path to
    errorText, when none of the wanted parts was found. A call that wants neither part only loads
    the attributes; it appends nothing when the file could be read. */
std::unique_ptr<ImpulseContainerContent> readImpulseContainerFile (const juce::File& file,
                                                                   juce::String& errorText, bool wantAudio,
                                                                   bool wantImage, Settings* attributes);

/** The same for a container held in memory (not copied); reports nothing. When attributes are
    given, the child of their type (or, when there is none, an empty tree) replaces their state. */
std::unique_ptr<ImpulseContainerContent> readImpulseContainer (const void* data, juce::int64 size,
                                                               bool wantAudio, bool wantImage,
                                                               Settings* attributes);

/** Writes the impulse, a copy of the attribute settings and the picture (when it has bytes) as a
    ".tovi3" file. The bytes go to a temporary file beside the target, which replaces the target
    only when it was written completely; otherwise the old file stays and "Couldn't write to
    file: " + path is appended to errorText. */
void writeImpulseContainer (const juce::File& file, const AudioSampleBufferVant& impulse,
                            const Settings& attributes, const juce::MemoryBlock& image,
                            juce::String& errorText);

} // namespace VantLib
