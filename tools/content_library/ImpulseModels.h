#pragma once

#include "content_library/BandSynthesiser.h"
#include "content_library/SpaceTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace ContentLibrary
{

/** Room: the direct sound, the image sources of the shoebox up to the mixing time (every
    bounce takes the surfaces' absorption, every metre the air's) and a diffuse tail whose decay
    per band follows Eyring's formula with air absorption, at the level of the diffuse field
    (16 pi / room constant against the direct sound at 1 m). */
juce::AudioBuffer<float> renderRoom (const Room& room, BandSynthesiser& synthesiser);

/** Outdoors: the direct sound, its reflection from the ground, one echo from every tree (a
    small scatterer, stronger at high frequencies) and a faint diffuse tail. */
juce::AudioBuffer<float> renderOutdoor (const Outdoor& space, BandSynthesiser& synthesiser);

/** Plate: a dense decay set per band, whose every band arrives after the bending wave's travel
    from driver to pickup; bending waves are dispersive, so the highs arrive first. Spring: the
    frequency response of a dispersive delay in a feedback loop (every echo a chirp), band-limited
    by its transducers. */
juce::AudioBuffer<float> renderDevice (const Device& device, BandSynthesiser& synthesiser);

/** The room's reverberation time per table band after Eyring, with air absorption. */
Bands getEyringDecay (const Room& room);

/** Seconds until the sound field counts as diffuse: the square root of the volume in ms, kept
    between 5 and 100 ms. */
double getMixingTime (double volume);

/** Source and microphone of each channel, in the channel order of the format. */
struct ChannelPath
{
    Vec3 source, microphone;
};

std::vector<ChannelPath> getChannelPaths (Format format, Vec3 sourceLeft, Vec3 sourceRight, Vec3 micLeft,
                                          Vec3 micRight);

double distance (Vec3 a, Vec3 b);

} // namespace ContentLibrary
