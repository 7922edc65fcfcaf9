#pragma once

#include "gui/frame/VantAudioProcessorEditor.h"
#include "gui/widgets/ScalableContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace VantLib
{

/** The editor's zoom: the "Zoom" menu and the one place that sets a factor. The factor lives in
    the plug-in properties ("ScaleFactor", for every instance); an editor shows it inside a
    ScalableContainer, whose parent (the wrapper the host holds) takes the zoomed size.
*/
struct ScaleHelper
{
    static constexpr std::array<int, 6> zoomPercentages{50, 75, 100, 125, 150, 200};
    static constexpr float minimumFactor = 0.5f;
    static constexpr float maximumFactor = 2.0f;
    static constexpr int minimumSize = 100;

    /** "ScaleFactor" as every reader takes it: 1.0 when absent, not a finite number or not above
        0, else kept within minimumFactor to maximumFactor. */
    static float getStoredScaleFactor (const juce::PropertiesFile& properties);

    /** Stores the factor and applies it: the editor inside the container lets go of OpenGL while
        the wrapper (the container's parent, when it is an AudioProcessorEditor) takes the zoomed
        size, no smaller than the editor's minimum times the factor; OpenGL is taken up again a
        second later. When asked, a zoom the display cannot hold from the wrapper's top-left corner
        draws the editor at the largest factor that fits (not below minimumFactor) instead: the
        editor keeps its own size at every factor. Only a size other than the wrapper's is asked of
        the host, once (under WaveLab first one pixel wider, so that it notices the change). Null
        properties store nothing; no container only stores. */
    static void setScaleFactor (juce::PropertiesFile* properties, float factor, ScalableContainer* container,
                                bool limitToDisplay, bool restartOpenGL);

    /** Zooms to the stored factor again when the display holds another factor from where the
        wrapper's window now is on the screen than the one shown (an editor made before its host
        placed its window, once the host shows it). */
    static void fitToDisplay (juce::PropertiesFile& properties, ScalableContainer& container);

    /** Adds the sub-menu "Zoom" with one entry per percentage, the stored one ticked; without a
        properties file the sub-menu is empty and disabled. */
    static void createScalePopup (juce::PopupMenu& menu, VantAudioProcessorEditor* editor);
};

} // namespace VantLib
