/*
 * Builds the key list afresh on each call; the processor's layout merge neither copies nor clears
 * a key that is not listed here.
 */
#include "reverb/PanelLayout.h"

juce::Array<juce::Identifier> createDefaultPanelLayout()
{
    return {"ShowBasicParametersPanel", "ShowMixPanel",     "ShowEqPanel",         "EQMaximized",
            "ShowFileBrowserPanel",     "BrowserMaximized", "ShowModulationPanel", "ModulationMaximized",
            "ShowDampingPanel",         "ShowDelayPanel",   "ShowDynamicsPanel",   "ShowRoutingPanel",
            "ShowImagePanel",           "IrBrowserSize"};
}
