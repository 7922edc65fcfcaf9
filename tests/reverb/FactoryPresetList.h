/*
 * Holds a fixed table of 55 presets as plain data, for tests to compare with what the plug-in
 * reports. A single accessor builds the table on its first call and afterwards hands out the same
 * read-only vector. Rows are sorted by name without regard to case, and a row's position is its
 * place in that order. Nothing here opens an impulse file or checks that it exists, so a wrong
 * file name or channel count shows only in a test that uses the row.
 */
#pragma once

// The factory presets as the plug-in must list them: name with tags, the content-library impulse
// its state loads and that impulse's channel count.

#include <juce_core/juce_core.h>

#include <vector>

namespace tovi::test
{

// An aggregate without constructors: the rows fill it by position, in the order the members are
// declared. Name and impulse file are both strings, so swapping them in a row or in the
// declaration still compiles and merely yields wrong expectations. A new member belongs at the
// end, where existing rows leave it at its default; anywhere else it would shift the values that
// follow.
struct ExpectedFactoryPreset
{
    // The tags are part of the name, not a separate list, and the text is kept character for
    // character. "Nonlinear Verb" ends in a space, "Strings" has two spaces before its last tag,
    // and "Modulated Vocal FX" carries the same tag twice; tidying these would change the string a
    // test compares. The impulse file need not resemble the name: "Helicopter" uses a Limbo file,
    // and several presets share "Church true stereo.tovi3". Files called "true stereo" have 4
    // channels and those called just "stereo" have 2, as with the two Church files.
    juce::String name, impulseFile;
    int numChannels;
};

// The static is initialised once, even if several threads make the first call together, and the
// reference stays valid until static objects are destroyed at exit. Being inline, the function can
// be included in several source files, which then share one table. The number at the end of a row
// counts from 1 while the vector counts from 0: "Edgy" is marked 13 and found at index 12. A row
// inserted in the middle moves the index of every later row, and their numbers have to be updated
// by hand. The formatter is switched off to keep one preset per line.
inline const std::vector<ExpectedFactoryPreset>& getExpectedFactoryPresets()
{
    // clang-format off
    static const std::vector<ExpectedFactoryPreset> presets{
        {"American Hall #medium #pure #voc #instr #orch #natural #hall #indoor #music #choir", "American Hall true stereo.tovi3", 4}, // 1
        {"Autopan Tail #effect #modulation #large", "Church true stereo.tovi3", 4}, // 2
        {"Car Park #retro #large #pure #instr #hard #sfx #music #film", "Car Park Retro true stereo.tovi3", 4}, // 3
        {"Church #large #pure #orch #voc #choir #natural #church #indoor #soft #music", "Church true stereo.tovi3", 4}, // 4
        {"Church Cabinet #small #pure #natural #indoor #sfx #music #film #ambience", "Church Cabinet true stereo.tovi3", 4}, // 5
        {"Church medium #medium #pure #orch #voc #choir #natural #church #indoor #soft #music", "Church medium true stereo.tovi3", 4}, // 6
        {"Clearing #medium #pure #outdoor #sfx #natural #film #ambience", "Clearing true stereo.tovi3", 4}, // 7
        {"Club small #small #pure #indoor #natural #music #film #ambience", "Club small true stereo.tovi3", 4}, // 8
        {"Concert Hall Arena #large #pure #voc #instr #orch #natural #hall #indoor #music #choir", "Concert Hall Arena true stereo.tovi3", 4}, // 9
        {"Concert Hall medium #medium #pure #voc #instr #orch #natural #hall #indoor #music", "Concert Hall medium true stereo.tovi3", 4}, // 10
        {"Concert Hall Square #medium #pure #square #voc #instr #orch #natural #hall #indoor #music #choir", "Concert Hall Square true stereo.tovi3", 4}, // 11
        {"Drum #retro #medium #pure #voc #orch #instr #music #natural #indoor", "Drum Retro true stereo.tovi3", 4}, // 12
        {"Edgy #effect #reverse #dynamic #modulation", "Church stereo.tovi3", 2}, // 13
        {"Forest #medium #pure #natural #outdoor #sfx #ambience #film #music", "Forest true stereo.tovi3", 4}, // 14
        {"Gated Reverb #effect #80s #gated #dynamic", "Church true stereo.tovi3", 4}, // 15
        {"Ghost Delay #effect #modulation #sfx", "Church true stereo.tovi3", 4}, // 16
        {"Guitar Reverse + Modulation #effect #reverse", "Hamburg Tunnel true stereo.tovi3", 4}, // 17
        {"Guitar Reverse Hall #effect #reverse #sfx #music #instr", "Spring Reverb Retro true stereo.tovi3", 4}, // 18
        {"Hamburg Tunnel #large #pure #natural #outdoor #ambience #film #sfx #hard", "Hamburg Tunnel true stereo.tovi3", 4}, // 19
        {"Helicopter #effect #modulation #sfx", "Limbo true stereo.tovi3", 4}, // 20
        {"Jazz chamber #small #pure #natural #indoor #music #ambience #instr", "Jazz Chamber true stereo.tovi3", 4}, // 21
        {"Jazz Studio #small #pure #ambience #natural #indoor #music #instr", "Jazz Studio small true stereo.tovi3", 4}, // 22
        {"Jazz Studio large #pure #natural #indoor #music #instr #ambience", "Jazz Studio large true stereo.tovi3", 4}, // 23
        {"Keys Reverse Comp Delay #reverse #dynamic #effect", "Strings Retro true stereo.tovi3", 4}, // 24
        {"Levitation #effect #large #modulation", "Church stereo.tovi3", 2}, // 25
        {"Limbo #medium #pure #indoor #natural #voc #drum #instr #music #film #hard", "Limbo true stereo.tovi3", 4}, // 26
        {"Living Room #small #pure", "Living Room true stereo.tovi3", 4}, // 27
        {"Minibus #small #pure #indoor #natural #film", "Minibus true stereo.tovi3", 4}, // 28
        {"Modulated Delay Comp #effect #modulation #synced #dynamic", "Vocal bright 80s Retro true stereo.tovi3", 4}, // 29
        {"Modulated Vocal FX #effect #modulation #sfx #effect", "Church Cabinet true stereo.tovi3", 4}, // 30
        {"Nonlinear Verb #nonlinear #effect #drum ", "Stairway true stereo.tovi3", 4}, // 31
        {"Nonlinear Verb 2 #nonlinear #effect #drum", "Limbo true stereo.tovi3", 4}, // 32
        {"Planetarium #large #pure #indoor #natural #film #sfx", "Planetarium true stereo.tovi3", 4}, // 33
        {"Recording Booth #small #pure #natural #indoor #music #ambience #instr", "Recording Booth true stereo.tovi3", 4}, // 34
        {"Recording Studio #large #pure #natural #indoor #music #ambience #instr", "Recording Studio true stereo.tovi3", 4}, // 35
        {"Recording Studio small #medium #pure #square #natural #indoor #music #ambience #instr", "Recording Studio small true stereo.tovi3", 4}, // 36
        {"Reverse Comp Autofill Pause #reverse #nonlinear #choir", "Church true stereo.tovi3", 4}, // 37
        {"Reverse Comp Perc #drum #nonlinear #sfx", "Recording Studio small true stereo.tovi3", 4}, // 38
        {"Reverse Delay Comp #large #sfx #effect", "Recording Studio small true stereo.tovi3", 4}, // 39
        {"Rhythmic Sustain #effect #synced #dynamic", "Church true stereo.tovi3", 4}, // 40
        {"Spring Reverb #retro #medium #pure #sfx #music", "Spring Reverb Retro true stereo.tovi3", 4}, // 41
        {"Stackato #modulation #drum #sfx", "Church true stereo.tovi3", 4}, // 42
        {"Stairway #large #pure #natural #indoor #voc #instr #music #film", "Stairway true stereo.tovi3", 4}, // 43
        {"Strange 80s Chorus #80s #modulation #retro #soft", "Strings Retro stereo.tovi3", 2}, // 44
        {"Strings #retro #large #pure #music #instr  #voc", "Strings Retro true stereo.tovi3", 4}, // 45
        {"Swimming Pool #large #pure #natural #indoor #music #voc #instr #choir #film", "Swimming Pool true stereo.tovi3", 4}, // 46
        {"Theatre #large #pure #natural #indoor #voc #music #instr", "Theatre true stereo.tovi3", 4}, // 47
        {"Ultralong Pan Verb #large #effect #modulation #synced", "Church true stereo.tovi3", 4}, // 48
        {"Vocal bright #80s #retro #medium #pure #voc", "Vocal bright 80s Retro true stereo.tovi3", 4}, // 49
        {"Vocal Plate medium #retro #medium #pure #voc #drum #instr #music", "Vocal Plate medium Retro true stereo.tovi3", 4}, // 50
        {"Vocal Plate small #retro #pure #small #pure #voc #drum #instr #music", "Vocal Plate small Retro true stereo.tovi3", 4}, // 51
        {"Vocal rich #retro #medium #pure #voc #instr #orch #music", "Vocal rich Retro true stereo.tovi3", 4}, // 52
        {"Vocal Space Robot (use Time-Parameter) #effect #modulation #sfx #voc", "Jazz Studio small true stereo.tovi3", 4}, // 53
        {"Warbling SFX #effect #modulation #synced", "Drum Retro true stereo.tovi3", 4}, // 54
        {"Weird Vocal Chorus #effect #modulation", "Spring Reverb Retro true stereo.tovi3", 4}, // 55
    };
    // clang-format on
    return presets;
}

} // namespace tovi::test
