/*
 * Holds the factory presets as data and builds them once, on the first call of getTable. Plain
 * rooms go through room, which fills in the fields they have in common, while the effects spell
 * out every field. Both draw on the shared tone vectors, which are copied into each row. Rows name
 * only the impulse edits that differ from getNeutralEdits, and the preset maker fills in the rest.
 * No value is checked here: an unknown identifier, a value out of range or a wrong channel count
 * shows only when makeState applies the row.
 */
#include "factory_presets/FactoryPresetTable.h"

namespace FactoryPresets
{
namespace
{
// Equaliser filter types.
constexpr int highCut = 1;
// A cut has no gain of its own, so the bands of this type and of highCut give 0.0 to fill the
// field.
constexpr int lowCut = 2;
// The filter numbers reach the equaliser's setType unchanged through applyBands, so they must stay
// the ones it understands.
constexpr int lowShelf = 6;
// Used in both directions: from -4.0 dB in retroTone to 2.0 dB in the Levitation row.
constexpr int highShelf = 7;
// The only type here whose Q varies, from 0.8 to 1.0; the shelves and cuts all use 0.7.
constexpr int bell = 10;

// The tone of each family of spaces, on the default bands (0: low shelf, 1 to 3: bells, 4: high
// shelf).
const std::vector<Band> hallTone{{0, lowShelf, 120.0, -2.0, 0.7}, {4, highShelf, 9000.0, -1.5, 0.7}};
// Shared by the two church rooms and by effects made from the church impulse, such as Stackato. A
// change here alters all of them, because each row copies the vector when the table is built.
const std::vector<Band> churchTone{{0, lowShelf, 90.0, -1.5, 0.7}, {3, bell, 2500.0, -1.0, 0.9}};
// Takes 1.5 dB out around 500 Hz with a bell on band 2 and removes the lows below about 100 Hz
// instead of shelving them. Only plain rooms use it, from Church Cabinet to Minibus.
const std::vector<Band> smallRoomTone{{0, lowCut, 100.0, 0.0, 0.7}, {2, bell, 500.0, -1.5, 1.0}};
// The only shared tone that lifts the high shelf, by 1 dB at 10 kHz. Besides the studio and booth
// rooms it serves two reversed presets, Reverse Comp Perc and Reverse Delay Comp, so check those
// by ear as well after a change.
const std::vector<Band> studioTone{{0, lowCut, 80.0, 0.0, 0.7}, {4, highShelf, 10000.0, 1.0, 0.7}};
// Warm and dull: 1.5 dB more around 300 Hz and the deepest high shelf in the table, -4 dB at 7
// kHz. It isn't tied to the "Retro" impulse files: Car Park uses one with hardTone, and the vocal
// plates use theirs with vocalTone.
const std::vector<Band> retroTone{{1, bell, 300.0, 1.5, 0.8}, {4, highShelf, 7000.0, -4.0, 0.7}};
// Dips 2.5 dB around 3 kHz, the deepest bell cut in the table, for spaces such as Car Park,
// Stairway and Swimming Pool. Nonlinear Verb uses it too, while Nonlinear Verb 2 brings its own
// bands.
const std::vector<Band> hardTone{{0, lowCut, 80.0, 0.0, 0.7}, {3, bell, 3000.0, -2.5, 1.0}};
// Lowers both ends, by 3 dB below about 150 Hz and 2 dB above about 8 kHz, and leaves the middle
// alone. Only Clearing and Forest use it.
const std::vector<Band> outdoorTone{{0, lowShelf, 150.0, -3.0, 0.7}, {4, highShelf, 8000.0, -2.0, 0.7}};
// Has the highest low cut of the shared tones, 150 Hz, and lifts 4 kHz by 2 dB. It follows the
// intended source more than the room: Modulated Vocal FX puts it on the Church Cabinet impulse,
// whose plain room has smallRoomTone.
const std::vector<Band> vocalTone{{0, lowCut, 150.0, 0.0, 0.7}, {3, bell, 4000.0, 2.0, 0.8}};
// Keeps roughly the band from 120 Hz to 6 kHz by pairing a low cut with the table's only high cut.
// Band 4 is a high shelf in the other tones; applyBands sets the type before the frequency, gain
// and Q, so a band can change its role from row to row. Only effects use this tone.
const std::vector<Band> darkEffectTone{{0, lowCut, 120.0, 0.0, 0.7}, {4, highCut, 6000.0, 0.0, 0.7}};

/** A room: its impulse as recorded, a pre-delay that grows with its size and its family's tone. */
Preset room (const char* name, const char* impulseFile, double preDelayMs, double wetDb,
             const std::vector<Band>& tone)
{
    // The fields stand in the order of Preset, which aggregate initialisation requires. The 4
    // demands a "true stereo" impulse file; makeState rejects one that loads with another channel
    // count, so a two-channel room has to be written out in full. The empty last list leaves all
    // impulse edits neutral. For example, Living Room passes 2.0 and -2.0 and becomes PREDELAY at
    // 2 ms and Wet Gain at -2 dB with the two bands of smallRoomTone.
    return {name, impulseFile, 4, {{"PREDELAY", preDelayMs}, {"Wet Gain", wetDb}}, tone, {}};
}

// A row's lists have to agree with each other, and nothing checks that they do. ModulationEffect 2
// goes with the parameters that start with AM, and 3 with those that start with RM. DYNMODE 0 goes
// with the CO parameters and 1 with the GA ones, each time with DYNBYPASS at 0. Rows with
// Direction 2 also set DirectImpulseMode 2. The channel count is 4 for a "true stereo" file and 2
// for a "stereo" one. Names are passed on untrimmed, so every space in them counts.
std::vector<Preset> makeTable()
{
    // clang-format off
    return {
        room ("American Hall #medium #pure #voc #instr #orch #natural #hall #indoor #music #choir",
              "American Hall true stereo.tovi3", 18.0, 0.0, hallTone),

        // The church's tail pans from side to side with the beat while its early part stays put.
        {"Autopan Tail #effect #modulation #large", "Church true stereo.tovi3", 4,
         {{"AMSYNCTOBEAT", 1}, {"AMSYNCTIME_NOTE", 9}, {"AMDEPTH", 100.0}, {"AMTHASEDIFF", 180.0},
          {"AMOSCTYPE", 0}, {"AMSMOOTHING", 5.0}, {"PREDELAY", 10.0}},
         churchTone,
         {{"ModulationEffect", 2}, {"ModulationTarget", 3}, {"ModulationDelayMs", 300.0}}},

        room ("Car Park #retro #large #pure #instr #hard #sfx #music #film",
              "Car Park Retro true stereo.tovi3", 25.0, -1.0, hardTone),
        room ("Church #large #pure #orch #voc #choir #natural #church #indoor #soft #music",
              "Church true stereo.tovi3", 30.0, 0.0, churchTone),
        room ("Church Cabinet #small #pure #natural #indoor #sfx #music #film #ambience",
              "Church Cabinet true stereo.tovi3", 4.0, -1.0, smallRoomTone),
        room ("Church medium #medium #pure #orch #voc #choir #natural #church #indoor #soft #music",
              "Church medium true stereo.tovi3", 15.0, 0.0, churchTone),
        room ("Clearing #medium #pure #outdoor #sfx #natural #film #ambience",
              "Clearing true stereo.tovi3", 8.0, 0.0, outdoorTone),
        room ("Club small #small #pure #indoor #natural #music #film #ambience",
              "Club small true stereo.tovi3", 5.0, -1.5, smallRoomTone),
        room ("Concert Hall Arena #large #pure #voc #instr #orch #natural #hall #indoor #music #choir",
              "Concert Hall Arena true stereo.tovi3", 35.0, 0.0, hallTone),
        room ("Concert Hall medium #medium #pure #voc #instr #orch #natural #hall #indoor #music",
              "Concert Hall medium true stereo.tovi3", 20.0, 0.0, hallTone),
        room ("Concert Hall Square #medium #pure #square #voc #instr #orch #natural #hall #indoor #music #choir",
              "Concert Hall Square true stereo.tovi3", 22.0, 0.0, hallTone),
        room ("Drum #retro #medium #pure #voc #orch #instr #music #natural #indoor",
              "Drum Retro true stereo.tovi3", 8.0, -1.0, retroTone),

        // A short reversed swell of the church that ducks under the dry signal: the wet signal
        // keys the compressor, so loud swells hold themselves down.
        {"Edgy #effect #reverse #dynamic #modulation", "Church stereo.tovi3", 2,
         {{"DYNBYPASS", 0}, {"DYNMODE", 0}, {"DYNSIDECHAIN", 1}, {"CODYN_THRESHOLD", -28.0},
          {"CODYN_RATIO", 6.0}, {"COATTACK_TIME", 2.0}, {"CORELEASE_TIME", 120.0},
          {"RMFM_DEPTH", 35.0}, {"RMFM_RATE", 3.0}, {"Wet Gain", -2.0}},
         darkEffectTone,
         {{"Direction", 2}, {"BeginPosition", 0.969}, {"ModulationEffect", 3}, {"ModulationTarget", 4},
          {"DirectImpulseMode", 2}}},

        room ("Forest #medium #pure #natural #outdoor #sfx #ambience #film #music",
              "Forest true stereo.tovi3", 10.0, 0.0, outdoorTone),

        // The eighties' gated drum room: the church cut off by a gate that the dry drums open.
        {"Gated Reverb #effect #80s #gated #dynamic", "Church true stereo.tovi3", 4,
         {{"DYNBYPASS", 0}, {"DYNMODE", 1}, {"DYNSIDECHAIN", 0}, {"GADYN_THRESHOLD", -30.0},
          {"GADYN_REDUCTION", -100.0}, {"GAATTACK_TIME", 0.5}, {"GAHOLD_TIME", 250.0},
          {"GARELEASE_TIME", 60.0}, {"Wet Gain", 2.0}},
         {{0, lowCut, 150.0, 0.0, 0.7}, {3, bell, 3500.0, 3.0, 0.8}},
         {}},

        // Echoes of the church's tail that drift in pitch and feed back into each other.
        {"Ghost Delay #effect #modulation #sfx", "Church true stereo.tovi3", 4,
         {{"RMNUM_STAGES", 2}, {"RMFM_DEPTH", 40.0}, {"RMFM_RATE", 1.2}, {"RMFEEDBACK_DELAY_TIME", 375.0},
          {"RMFEEDBACK_AMOUNT", 45.0}, {"RMCROSS_FEEDBACK_AMOUNT", 30.0}, {"RMHIGHCUT", 6000.0},
          {"Wet Gain", -2.0}},
         darkEffectTone,
         {{"ModulationEffect", 3}, {"ModulationTarget", 3}, {"ModulationDelayMs", 150.0}}},

        {"Guitar Reverse + Modulation #effect #reverse", "Hamburg Tunnel true stereo.tovi3", 4,
         {{"RMFM_DEPTH", 30.0}, {"RMFM_RATE", 0.8}, {"RMAM_DEPTH", 15.0}, {"Wet Gain", -3.0}},
         darkEffectTone,
         {{"Direction", 2}, {"BeginPosition", 0.5}, {"ModulationEffect", 3}, {"ModulationTarget", 4},
          {"DirectImpulseMode", 2}}},

        {"Guitar Reverse Hall #effect #reverse #sfx #music #instr", "Spring Reverb Retro true stereo.tovi3", 4,
         {{"Wet Gain", -2.0}},
         retroTone,
         {{"Direction", 2}, {"BeginPosition", 0.5}, {"DirectImpulseMode", 2}}},

        room ("Hamburg Tunnel #large #pure #natural #outdoor #ambience #film #sfx #hard",
              "Hamburg Tunnel true stereo.tovi3", 20.0, -1.0, hardTone),

        // Fast tremolo over the whole room: rotor blades beating the air.
        {"Helicopter #effect #modulation #sfx", "Limbo true stereo.tovi3", 4,
         {{"AMFREQ", 14.0}, {"AMDEPTH", 95.0}, {"AMTHASEDIFF", 90.0}, {"AMOSCTYPE", 0}, {"AMSMOOTHING", 2.0}},
         darkEffectTone,
         {{"ModulationEffect", 2}, {"ModulationTarget", 4}}},

        room ("Jazz chamber #small #pure #natural #indoor #music #ambience #instr",
              "Jazz Chamber true stereo.tovi3", 5.0, -1.0, smallRoomTone),
        room ("Jazz Studio #small #pure #ambience #natural #indoor #music #instr",
              "Jazz Studio small true stereo.tovi3", 4.0, -1.5, studioTone),
        room ("Jazz Studio large #pure #natural #indoor #music #instr #ambience",
              "Jazz Studio large true stereo.tovi3", 8.0, -1.0, studioTone),

        // Reversed strings that rise after a long pre-delay and make room when the keys play. Like
        // the other reversed presets it starts halfway: a reversed tail begins too faint to hear.
        {"Keys Reverse Comp Delay #reverse #dynamic #effect", "Strings Retro true stereo.tovi3", 4,
         {{"PREDELAY", 250.0}, {"DYNBYPASS", 0}, {"DYNMODE", 0}, {"DYNSIDECHAIN", 0},
          {"CODYN_THRESHOLD", -24.0}, {"CODYN_RATIO", 4.0}, {"CORELEASE_TIME", 400.0}},
         retroTone,
         {{"Direction", 2}, {"BeginPosition", 0.5}, {"DirectImpulseMode", 2}}},

        // The church an octave and a half up, lengthened and slowly drifting.
        {"Levitation #effect #large #modulation", "Church stereo.tovi3", 2,
         {{"RMNUM_STAGES", 3}, {"RMFM_DEPTH", 50.0}, {"RMFM_RATE", 0.6}, {"RMAM_DEPTH", 20.0},
          {"PREDELAY", 40.0}, {"Wet Gain", -1.0}},
         {{0, lowCut, 250.0, 0.0, 0.7}, {4, highShelf, 8000.0, 2.0, 0.7}},
         {{"Pitch", 7.0}, {"DecayPerSecond", 4.0}, {"ModulationEffect", 3}, {"ModulationTarget", 3}}},

        room ("Limbo #medium #pure #indoor #natural #voc #drum #instr #music #film #hard",
              "Limbo true stereo.tovi3", 12.0, 0.0, hardTone),
        room ("Living Room #small #pure", "Living Room true stereo.tovi3", 2.0, -2.0, smallRoomTone),
        room ("Minibus #small #pure #indoor #natural #film", "Minibus true stereo.tovi3", 0.0, -2.0,
              smallRoomTone),

        // Tempo-synced echoes of a bright plate-like room, ducked by the dry signal.
        {"Modulated Delay Comp #effect #modulation #synced #dynamic", "Vocal bright 80s Retro true stereo.tovi3", 4,
         {{"RMFEEDBACK_SYNC", 1}, {"RMFEEDBACK_DELAY_NOTE", 10}, {"RMFEEDBACK_AMOUNT", 40.0},
          {"RMFM_DEPTH", 20.0}, {"DYNBYPASS", 0}, {"DYNMODE", 0}, {"DYNSIDECHAIN", 0},
          {"CODYN_THRESHOLD", -26.0}, {"CODYN_RATIO", 5.0}, {"CORELEASE_TIME", 300.0}},
         vocalTone,
         {{"ModulationEffect", 3}, {"ModulationTarget", 3}}},

        {"Modulated Vocal FX #effect #modulation #sfx #effect", "Church Cabinet true stereo.tovi3", 4,
         {{"RMNUM_STAGES", 4}, {"RMFM_DEPTH", 60.0}, {"RMFM_RATE", 4.0}, {"RMAM_DEPTH", 20.0},
          {"RMAM_RATE", 6.0}},
         vocalTone,
         {{"ModulationEffect", 3}, {"ModulationTarget", 4}}},

        // Nonlinear: the tail held level, then cut.
        {"Nonlinear Verb #nonlinear #effect #drum ", "Stairway true stereo.tovi3", 4,
         {{"Wet Gain", -1.0}},
         hardTone,
         {{"EndPosition", 0.3}, {"DecayPerSecond", 6.0}}},
        {"Nonlinear Verb 2 #nonlinear #effect #drum", "Limbo true stereo.tovi3", 4,
         {{"Wet Gain", -1.0}},
         {{0, lowCut, 120.0, 0.0, 0.7}, {3, bell, 5000.0, 2.0, 0.8}},
         {{"EndPosition", 0.4}, {"DecayPerSecond", 10.0}}},

        room ("Planetarium #large #pure #indoor #natural #film #sfx", "Planetarium true stereo.tovi3", 25.0,
              0.0, hallTone),
        room ("Recording Booth #small #pure #natural #indoor #music #ambience #instr",
              "Recording Booth true stereo.tovi3", 0.0, -2.0, studioTone),
        room ("Recording Studio #large #pure #natural #indoor #music #ambience #instr",
              "Recording Studio true stereo.tovi3", 6.0, -1.0, studioTone),
        room ("Recording Studio small #medium #pure #square #natural #indoor #music #ambience #instr",
              "Recording Studio small true stereo.tovi3", 3.0, -1.5, studioTone),

        // Reversed swells that fill the pauses: the compressor, keyed by the dry signal, pushes
        // them down while the choir sings.
        {"Reverse Comp Autofill Pause #reverse #nonlinear #choir", "Church true stereo.tovi3", 4,
         {{"DYNBYPASS", 0}, {"DYNMODE", 0}, {"DYNSIDECHAIN", 0}, {"CODYN_THRESHOLD", -30.0},
          {"CODYN_RATIO", 8.0}, {"CORELEASE_TIME", 600.0}},
         churchTone,
         {{"Direction", 2}, {"BeginPosition", 0.7}, {"DirectImpulseMode", 2}}},
        {"Reverse Comp Perc #drum #nonlinear #sfx", "Recording Studio small true stereo.tovi3", 4,
         {{"DYNBYPASS", 0}, {"DYNMODE", 0}, {"DYNSIDECHAIN", 1}, {"CODYN_THRESHOLD", -20.0},
          {"CODYN_RATIO", 4.0}, {"COATTACK_TIME", 1.0}, {"Wet Gain", 2.0}},
         studioTone,
         {{"Direction", 2}, {"DirectImpulseMode", 2}}},
        {"Reverse Delay Comp #large #sfx #effect", "Recording Studio small true stereo.tovi3", 4,
         {{"PREDELAY", 400.0}, {"DYNBYPASS", 0}, {"DYNMODE", 0}, {"DYNSIDECHAIN", 0},
          {"CODYN_THRESHOLD", -24.0}, {"CODYN_RATIO", 4.0}},
         studioTone,
         {{"Direction", 2}, {"DecayPerSecond", 3.0}, {"DirectImpulseMode", 2}}},

        // The church chopped in eighth notes by a square tremolo, opened by a gate on the input.
        {"Rhythmic Sustain #effect #synced #dynamic", "Church true stereo.tovi3", 4,
         {{"AMSYNCTOBEAT", 1}, {"AMSYNCTIME_NOTE", 12}, {"AMDEPTH", 100.0}, {"AMOSCTYPE", 1},
          {"AMTHASEDIFF", 0.0}, {"AMSMOOTHING", 3.0}, {"DYNBYPASS", 0}, {"DYNMODE", 1},
          {"DYNSIDECHAIN", 0}, {"GADYN_THRESHOLD", -40.0}, {"GAHOLD_TIME", 800.0}},
         churchTone,
         {{"ModulationEffect", 2}, {"ModulationTarget", 4}, {"DecayPerSecond", 2.0}}},

        room ("Spring Reverb #retro #medium #pure #sfx #music", "Spring Reverb Retro true stereo.tovi3", 0.0,
              -1.0, retroTone),

        // Sixteenth-note stabs of the church's tail.
        {"Stackato #modulation #drum #sfx", "Church true stereo.tovi3", 4,
         {{"AMSYNCTOBEAT", 1}, {"AMSYNCTIME_NOTE", 15}, {"AMDEPTH", 100.0}, {"AMOSCTYPE", 1},
          {"AMTHASEDIFF", 0.0}, {"AMSMOOTHING", 1.0}},
         churchTone,
         {{"ModulationEffect", 2}, {"ModulationTarget", 3}, {"ModulationDelayMs", 100.0}}},

        room ("Stairway #large #pure #natural #indoor #voc #instr #music #film", "Stairway true stereo.tovi3",
              15.0, 0.0, hardTone),

        // A slow, wide pitch chorus over the old strings room.
        {"Strange 80s Chorus #80s #modulation #retro #soft", "Strings Retro stereo.tovi3", 2,
         {{"RMNUM_STAGES", 3}, {"RMFM_DEPTH", 70.0}, {"RMFM_RATE", 0.9}, {"RMHIGHCUT", 9000.0},
          {"STEROIN", 150.0}},
         retroTone,
         {{"ModulationEffect", 3}, {"ModulationTarget", 4}}},

        room ("Strings #retro #large #pure #music #instr  #voc", "Strings Retro true stereo.tovi3", 20.0, 0.0,
              retroTone),
        room ("Swimming Pool #large #pure #natural #indoor #music #voc #instr #choir #film",
              "Swimming Pool true stereo.tovi3", 15.0, 0.0, hardTone),
        room ("Theatre #large #pure #natural #indoor #voc #music #instr", "Theatre true stereo.tovi3", 20.0,
              0.0, hallTone),

        // The church lowered and stretched into a tail without end, panned in half notes; the
        // dry signal is off, for a send.
        {"Ultralong Pan Verb #large #effect #modulation #synced", "Church true stereo.tovi3", 4,
         {{"DRYONOFF", 1}, {"AMSYNCTOBEAT", 1}, {"AMSYNCTIME_NOTE", 6}, {"AMDEPTH", 100.0},
          {"AMTHASEDIFF", 180.0}, {"AMOSCTYPE", 0}, {"PREDELAY", 60.0}},
         {{0, lowCut, 200.0, 0.0, 0.7}, {4, highShelf, 6000.0, -3.0, 0.7}},
         {{"Pitch", -3.4}, {"DecayPerSecond", 8.6}, {"ModulationEffect", 2}, {"ModulationTarget", 3}}},

        room ("Vocal bright #80s #retro #medium #pure #voc", "Vocal bright 80s Retro true stereo.tovi3", 30.0,
              0.0, vocalTone),
        room ("Vocal Plate medium #retro #medium #pure #voc #drum #instr #music",
              "Vocal Plate medium Retro true stereo.tovi3", 10.0, 0.0, vocalTone),
        room ("Vocal Plate small #retro #pure #small #pure #voc #drum #instr #music",
              "Vocal Plate small Retro true stereo.tovi3", 5.0, -1.0, vocalTone),
        room ("Vocal rich #retro #medium #pure #voc #instr #orch #music", "Vocal rich Retro true stereo.tovi3",
              20.0, 0.0, retroTone),

        // A short comb of the modulation's feedback delay makes the voice metallic: its time
        // sets the robot's pitch.
        {"Vocal Space Robot (use Time-Parameter) #effect #modulation #sfx #voc",
         "Jazz Studio small true stereo.tovi3", 4,
         {{"RMFEEDBACK_DELAY_TIME", 12.0}, {"RMFEEDBACK_AMOUNT", 70.0}, {"RMCROSS_FEEDBACK_AMOUNT", 20.0},
          {"RMFM_DEPTH", 5.0}, {"Wet Gain", -3.0}},
         vocalTone,
         {{"ModulationEffect", 3}, {"ModulationTarget", 4}, {"DirectImpulseMode", 2}}},

        // The drum room an octave down under heavy, tempo-synced pitch wobble.
        {"Warbling SFX #effect #modulation #synced", "Drum Retro true stereo.tovi3", 4,
         {{"Wet Gain", -12.43}, {"RMFEEDBACK_SYNC", 1}, {"RMFEEDBACK_DELAY_NOTE", 12},
          {"RMFEEDBACK_AMOUNT", 35.0}, {"RMFM_DEPTH", 80.0}, {"RMFM_RATE", 6.0}},
         darkEffectTone,
         {{"Pitch", -12.0}, {"ModulationEffect", 3}, {"ModulationTarget", 4}}},

        {"Weird Vocal Chorus #effect #modulation", "Spring Reverb Retro true stereo.tovi3", 4,
         {{"RMNUM_STAGES", 6}, {"RMFM_DEPTH", 90.0}, {"RMFM_RATE", 2.5}, {"RMAM_DEPTH", 30.0}},
         vocalTone,
         {{"ModulationEffect", 3}, {"ModulationTarget", 4}}},
    };
    // clang-format on
}
} // namespace

// Serves as the list of permitted keys as well as the defaults: applyEdits refuses a row whose key
// is missing here, and it writes each entry into the state. A new edit therefore needs an entry
// here before a row can use it, and that entry then appears in all presets.
const std::vector<EditValue>& getNeutralEdits()
{
    // Neutral doesn't always mean zero: EndPosition is 1.0 so that the impulse plays to its end,
    // and the choices start at 1. The Nonlinear Verb row, for instance, lists EndPosition 0.3 and
    // DecayPerSecond 6.0, so its state takes those two and the other twelve values from here.
    // Changing a number changes every preset that doesn't name the key; no row names
    // ModulationRise, the damping edits or AutoGain, so for those it changes them all.
    static const std::vector<EditValue> edits{{"Direction", 1},        {"Pitch", 0.0},
                                              {"BeginPosition", 0.0},  {"EndPosition", 1.0},
                                              {"DecayPerSecond", 0.0}, {"ModulationTarget", 1},
                                              {"ModulationEffect", 1}, {"ModulationDelayMs", 250.0},
                                              {"ModulationRise", 3.0}, {"ModulationInsertPosition", 1},
                                              {"DampingLow", 0.0},     {"DampingHigh", 0.0},
                                              {"AutoGain", 1},         {"DirectImpulseMode", 1}};
    return edits;
}

// The order of the rows is the order in which the generator adds them to the archive, so moving a
// row moves the preset there.
const std::vector<Preset>& getTable()
{
    // Built on the first call and kept until the program ends, so references to rows stay valid.
    // That call must not come from the initialiser of a global in another source file: the tone
    // vectors are globals too and might still be empty, which would leave the rows without bands.
    static const auto table = makeTable();
    return table;
}

} // namespace FactoryPresets
