/*
 * Declares the gate's block; the statements run in the order in which the processor will receive
 * the parameters, so moving one shifts the indices of those after it.
 */
#include "parameters/GateBasicPluginDropIn.h"

namespace VantLib
{

void GateBasicPluginDropIn::createParameters()
{
    threshold =
        addFloat ("DYN_THRESHOLD", "Threshold", linear (-72.0f, 12.0f, 0.1f), -20.0f, labelled ("dB"));
    reduction =
        addFloat ("DYN_REDUCTION", "Reduction", linear (-120.0f, 0.0f, 0.1f), -100.0f, labelled ("dB"));
    attackTime = addTime ("ATTACK_TIME", "Attack", 0.01f, 150.0f, 0.1f);
    holdTime = addTime ("HOLD_TIME", "Hold", 1.0f, 2500.0f, 200.0f);
    releaseTime = addTime ("RELEASE_TIME", "Release", 10.0f, 2500.0f, 500.0f);
    rmsWindow = addTime ("RMS_WINDOW", "RMS Window", 0.01f, 50.0f, 2.5f);
}

} // namespace VantLib
