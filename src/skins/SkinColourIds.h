/*
 * Defines the built-in colours once as a list of rows and lets other code expand the list with a
 * macro of its own. Here the rows become juce::Identifier objects; the constructor of
 * SkinStoreInternal expands the same rows into registerColour() calls, so a new row is both
 * declared and registered without further edits. The group column must name an identifier in
 * SkinColourGroups, or that constructor does not compile. The text of an id is also the key in
 * skin documents, so renaming a row makes the store skip that colour in skins saved under the old
 * name.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The built-in colour ids: id, group and default colour (ARGB), in the order in which the skin
    store registers them. This order is also the order of the store's entries, of the colours in a
    skin document and of the skin editor's rows. */
// clang-format off
#define VANT_SKIN_COLOUR_REGISTRATIONS(X) \
    X (Tool_Tip_Colour, ToolTipColourGroup, 0xff008000) \
    X (Plugin_Host_Audio_Wire_Colour, HostColourGroup, 0xffffa500) \
    X (Plugin_Host_Midi_Wire_Colour, HostColourGroup, 0xff87cefa) \
    X (FlatDesign__Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Text_Section_Header, FlatDesignColourGroup, 0xffd3d3d3) \
    X (FlatDesign__Default_Background, FlatDesignColourGroup, 0xffffffff) \
    X (FlatDesign__Default_Button, FlatDesignColourGroup, 0xffd4d4d4) \
    X (FlatDesign__Default_Button_Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Default_Button_Active, FlatDesignColourGroup, 0xffffffff) \
    X (FlatDesign__Top_Gradient_1, FlatDesignColourGroup, 0xff2c7eba) \
    X (FlatDesign__Top_Gradient_2, FlatDesignColourGroup, 0xff8095e5) \
    X (FlatDesign__Top_Bottom_Line, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Surface_Top_Line, FlatDesignColourGroup, 0xffffffff) \
    X (FlatDesign__Surface_Gradient_1, FlatDesignColourGroup, 0xffdedede) \
    X (FlatDesign__Surface_Gradient_2, FlatDesignColourGroup, 0xfff6f6f6) \
    X (FlatDesign__Surface_Gradient_3, FlatDesignColourGroup, 0xffebebeb) \
    X (FlatDesign__Surface_Panel, FlatDesignColourGroup, 0x80000000) \
    X (FlatDesign__Surface_Bottom_line, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Bottom_TopLine, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Bottom_Gradient_1, FlatDesignColourGroup, 0xff2c7eba) \
    X (FlatDesign__Bottom_Gradient_2, FlatDesignColourGroup, 0xff2c7eba) \
    X (FlatDesign__Surface_Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Surface_Button_1, FlatDesignColourGroup, 0xffd4d4d4) \
    X (FlatDesign__Surface_Button_1_Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Surface_Button_1_Active, FlatDesignColourGroup, 0xffffffff) \
    X (FlatDesign__Surface_Button_2, FlatDesignColourGroup, 0xffbfbfbf) \
    X (FlatDesign__Surface_Button_2_Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Surface_Button_2_Active, FlatDesignColourGroup, 0xffffffff) \
    X (FlatDesign__Surface_Button_3, FlatDesignColourGroup, 0xffd9d9d9) \
    X (FlatDesign__Surface_Button_3_Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Surface_Button_3_Active, FlatDesignColourGroup, 0xffffffff) \
    X (FlatDesign__Bottom_Button, FlatDesignColourGroup, 0xfff2f2f2) \
    X (FlatDesign__Bottom_Button_Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Bottom_Button_Active, FlatDesignColourGroup, 0xffffffff) \
    X (FlatDesign__Top_Button, FlatDesignColourGroup, 0xfff2f2f2) \
    X (FlatDesign__Top_Button_Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Top_Button_Active, FlatDesignColourGroup, 0xffa6a6a6) \
    X (FlatDesign__Parameter_Group_Panel, FlatDesignColourGroup, 0xffdedede) \
    X (FlatDesign__Foldable_Panel_Gradient_1, FlatDesignColourGroup, 0xffdedede) \
    X (FlatDesign__Foldable_Panel_Gradient_2, FlatDesignColourGroup, 0xfff6f6f6) \
    X (FlatDesign__Foldable_Panel_Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Foldable_Panel_Selection, FlatDesignColourGroup, 0xff0000ff) \
    X (FlatDesign__Foldable_Panel_Selection_Text, FlatDesignColourGroup, 0xffffffff) \
    X (FlatDesign__Foldable_Panel_Selection_Active, FlatDesignColourGroup, 0xffff0000) \
    X (FlatDesign__Slider, FlatDesignColourGroup, 0xffffffff) \
    X (FlatDesign__Slider_Indicator, FlatDesignColourGroup, 0x80000000) \
    X (FlatDesign__Slider_Marker, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Slider_Background, FlatDesignColourGroup, 0xffffffff) \
    X (FlatDesign__Slider_Thumb, FlatDesignColourGroup, 0xffadd8e6) \
    X (FlatDesign__Slider_Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Slider_Text_Highlight, FlatDesignColourGroup, 0xffd3d3d3) \
    X (FlatDesign__Slider_Track, FlatDesignColourGroup, 0xffd3d3d3) \
    X (FlatDesign__Fader_Gradient_1, FlatDesignColourGroup, 0xffb9b9b9) \
    X (FlatDesign__Fader_Gradient_2, FlatDesignColourGroup, 0xffffffff) \
    X (FlatDesign__Fader_Gradient_3, FlatDesignColourGroup, 0xff848484) \
    X (FlatDesign__Fader_Outline, FlatDesignColourGroup, 0x80808080) \
    X (FlatDesign__Fader_Spike, FlatDesignColourGroup, 0x80000000) \
    X (FlatDesign__Fader_Marker, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign__Fader_Ripple, FlatDesignColourGroup, 0xff808080) \
    X (FlatDesign__Fader_Knob, FlatDesignColourGroup, 0xffd3d3d3) \
    X (FlatDesign_Combo_Box_Background, FlatDesignColourGroup, 0xffd3d3d3) \
    X (FlatDesign_Combo_Box_Button, FlatDesignColourGroup, 0xffadd8e6) \
    X (FlatDesign_Combo_Box_Outline, FlatDesignColourGroup, 0xff0000ff) \
    X (FlatDesign_Combo_Box_Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign_Floating_Panel_Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign_Floating_Panel_Slider, FlatDesignColourGroup, 0xff808080) \
    X (FlatDesign_Floating_Panel_Button, FlatDesignColourGroup, 0xffffffff) \
    X (FlatDesign_Floating_Panel_Button_Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign_Floating_Panel_Button_Active, FlatDesignColourGroup, 0xffadd8e6) \
    X (FlatDesign_File_Tree_Text, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign_File_Tree_Lines, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign_Level_Meter_Outline, FlatDesignColourGroup, 0x00000000) \
    X (FlatDesign_Level_Meter_Green, FlatDesignColourGroup, 0xff32cd32) \
    X (FlatDesign_Level_Meter_Yellow, FlatDesignColourGroup, 0xffffff00) \
    X (FlatDesign_Level_Meter_Red, FlatDesignColourGroup, 0xffff0000) \
    X (FlatDesign_Level_Meter_Max, FlatDesignColourGroup, 0x00ffffff) \
    X (FlatDesign_Level_Meter_Background, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign_Level_Meter_Panel_1, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign_Level_Meter_Panel_2, FlatDesignColourGroup, 0xff000000) \
    X (FlatDesign_Level_Meter_Saturation, FlatDesignColourGroup, 0xffee82ee) \
    X (FlatDesign_Parameter_1, FlatDesignColourGroup, 0xffff0000) \
    X (FlatDesign_Parameter_2, FlatDesignColourGroup, 0xffffff00) \
    X (FlatDesign_Parameter_3, FlatDesignColourGroup, 0xff008000) \
    X (FlatDesign_Channel_Common, FlatDesignColourGroup, 0xffff0000) \
    X (FlatDesign_Channel_1, FlatDesignColourGroup, 0xffff0000) \
    X (FlatDesign_Channel_2, FlatDesignColourGroup, 0xffadd8e6) \
    X (FlatDesign_Channel_3, FlatDesignColourGroup, 0xffff0000) \
    X (FlatDesign_Channel_4, FlatDesignColourGroup, 0xffadd8e6) \
    X (FlatDesign_Channel_5, FlatDesignColourGroup, 0xffff0000) \
    X (FlatDesign_Channel_6, FlatDesignColourGroup, 0xffadd8e6) \
    X (FlatDesign_Channel_7, FlatDesignColourGroup, 0xffff0000) \
    X (FlatDesign_Channel_8, FlatDesignColourGroup, 0xffadd8e6) \
    X (FlatDesign_Channel_9, FlatDesignColourGroup, 0xffff0000) \
    X (FlatDesign_Channel_10, FlatDesignColourGroup, 0xffadd8e6) \
    X (Spectrum_Display_Background_Top, SpectrumDisplayColourGroup, 0xffffffff) \
    X (Spectrum_Display_Background_Bottom, SpectrumDisplayColourGroup, 0xffffffff) \
    X (Spectrum_Display_Outer_Background_Top, SpectrumDisplayColourGroup, 0xffffffff) \
    X (Spectrum_Display_Outer_Background_Bottom, SpectrumDisplayColourGroup, 0xffffffff) \
    X (Spectrum_Display_Outer_Background, SpectrumDisplayColourGroup, 0xffffffff) \
    X (Spectrum_Display_Lines_and_Text, SpectrumDisplayColourGroup, 0xff000000) \
    X (Spectrum_Display_Spectrum, SpectrumDisplayColourGroup, 0xff808080) \
    X (Spectrum_Display_Outline_Top, SpectrumDisplayColourGroup, 0xff000000) \
    X (Spectrum_Display_Outline_Bottom, SpectrumDisplayColourGroup, 0xff000000) \
    X (Spectrum_Display_Setup_Combo_Box_Background, SpectrumDisplayColourGroup, 0xffd3d3d3) \
    X (Spectrum_Display_Setup_Combo_Box_Button, SpectrumDisplayColourGroup, 0xff808080) \
    X (Spectrum_Display_Setup_Combo_Box_Text, SpectrumDisplayColourGroup, 0xff000000) \
    X (Spectrum_Display_Setup_Button, SpectrumDisplayColourGroup, 0xffd3d3d3) \
    X (Spectrum_Display_Setup_Button_Active, SpectrumDisplayColourGroup, 0xff808080) \
    X (Spectrum_Display_Setup_Button_Text, SpectrumDisplayColourGroup, 0xffffffff) \
    X (Diagram_Background, DiagramColourGroup, 0xffffffff) \
    X (Diagram_Content, DiagramColourGroup, 0xff000000) \
    X (Diagram_Lines, DiagramColourGroup, 0xff000000) \
    X (Diagram_Coordinates, DiagramColourGroup, 0xff000000) \
    X (Diagram_NegativeLines, DiagramColourGroup, 0xffff0000) \
    X (Diagram_Treshold, DiagramColourGroup, 0xffff0000) \
    X (Diagram_Outline, DiagramColourGroup, 0xff000000) \
    X (Diagram_Labels, DiagramColourGroup, 0xff000000) \
    X (Diagram_Button_Text, DiagramColourGroup, 0xff000000) \
    X (Diagram_Marker, DiagramColourGroup, 0xffff0000) \
    X (Scrolling_Waveform_Background, ScrollingWaveform_DisplayGroup, 0xffffffff) \
    X (Scrolling_Waveform_Waveform, ScrollingWaveform_DisplayGroup, 0xff32cd32) \
    X (Scrolling_Waveform_Waveform1, ScrollingWaveform_DisplayGroup, 0xffadd8e6) \
    X (Scrolling_Waveform_Waveform2, ScrollingWaveform_DisplayGroup, 0xffff0000) \
    X (Scrolling_Waveform_Waveform3, ScrollingWaveform_DisplayGroup, 0xff32cd32) \
    X (Scrolling_Waveform_Waveform4, ScrollingWaveform_DisplayGroup, 0xffffa500) \
    X (Scrolling_Waveform_Outline, ScrollingWaveform_DisplayGroup, 0xff000000) \
    X (Scrolling_Waveform_Labels, ScrollingWaveform_DisplayGroup, 0xff000000)
// clang-format on

namespace VantLib
{

/** One identifier per colour group. */
namespace SkinColourGroups
{
// A group decides which clients a colour belongs to: resetColours(), transformColours() and
// writeColours() handle an entry when the client's groups contain its group. The text is written
// to the group property of a saved colour, and a skin read as defaults assigns it back, so it must
// stay equal to the text in the skin documents. This group has one row, Tool_Tip_Colour.
inline const juce::Identifier ToolTipColourGroup{"ToolTipColourGroup"};
// Two rows use this group, the audio and the MIDI wire colour. A client without the group leaves
// both out of the skins it writes and does not reset or transform them, but readColours() does not
// look at groups, so a document that lists them still changes them for the whole store.
inline const juce::Identifier HostColourGroup{"HostColourGroup"};
// The largest group, with 91 of the 127 rows. Its ids have two spellings: a double underscore
// after FlatDesign up to FlatDesign__Fader_Knob, a single one from FlatDesign_Combo_Box_Background
// on. Lookups compare the exact text, so the underscores matter. The defaults carry alpha in the
// top byte: 0x80000000 is black at alpha 128 of 255 and 0x00ffffff is a fully transparent white,
// so a row written with six digits would be invisible.
inline const juce::Identifier FlatDesignColourGroup{"FlatDesignColourGroup"};
// The group in a row is a starting value. When a skin is read as defaults, registerColour()
// replaces both the default colour and the group with those in the document, and a colour listed
// there without a group gets unknownGroup. A row of this group could then drop out for the clients
// that ask for it, so such a document has to carry the same text.
inline const juce::Identifier SpectrumDisplayColourGroup{"SpectrumDisplayColourGroup"};
// Ten rows use this group. Their ids have to keep their exact spelling, Diagram_Treshold included,
// because a saved colour whose id matches no entry is skipped on reading and the entry keeps the
// colour it had.
inline const juce::Identifier DiagramColourGroup{"DiagramColourGroup"};
// Its eight rows close the list. The last one has no trailing backslash, so a row added after it
// needs one put on the line before, or the macro ends early. Adding at the end also leaves the
// positions of the existing entries unchanged.
inline const juce::Identifier ScrollingWaveform_DisplayGroup{"ScrollingWaveform_DisplayGroup"};
} // namespace SkinColourGroups

/** One identifier per built-in colour id, named as the id. */
namespace SkinColourIds
{
// The # operator turns the row's name into the identifier's text, so the variable Tool_Tip_Colour
// holds "Tool_Tip_Colour". A name therefore has to be valid in C++ and may occur in one row only,
// since a second would define the same variable twice. With inline the program has one object per
// id, however many sources include the header. The objects are built at start-up, so a global in
// another source must not create the store in its initialiser, where they may still be empty.
#define VANT_DECLARE_SKIN_COLOUR_ID(name, group, defaultColour) inline const juce::Identifier name{#name};
// Group and default colour are dropped in this expansion and used in the store's constructor. The
// macro body ends with its own semicolon, so the rows need no separator. A further column in the
// list means changing both expansions together.
VANT_SKIN_COLOUR_REGISTRATIONS (VANT_DECLARE_SKIN_COLOUR_ID)
#undef VANT_DECLARE_SKIN_COLOUR_ID
} // namespace SkinColourIds

} // namespace VantLib
