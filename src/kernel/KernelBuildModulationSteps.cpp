/*
 * Turns the stored modulation values into a set-up kernel and splits the working impulse in two
 * for it. setUpModulation leaves the crossOver that splitForModulation needs, so it has to run
 * first.
 */
#include "kernel/KernelBuild.h"

#include "kernel/CKernel.h"
#include "kernel/ChannelMixLayout.h"
#include "kernel/ConvolutionPluginV2_MainData.h"

// The modulation set-up and split of a kernel build.

namespace VantLib
{

void KernelBuild::setUpModulation()
{
    const auto& settings = mainData.getParameters();

    ModulationSetUp::Settings values;
    values.target = getModulationTarget (settings);
    // The fallback is the value the struct starts with, so a missing property keeps that default.
    values.risePerSecond = settings.getDoubleProperty ("ModulationRise", values.risePerSecond);
    values.delayMs = settings.getDoubleProperty ("ModulationDelayMs", values.delayMs);
    values.insertPosition = settings.getInt ("ModulationInsertPosition", values.insertPosition);
    values.effect = settings.getInt ("ModulationEffect", values.effect);
    values.compensationDelayMs =
        settings.getDoubleProperty ("PhaseCancellationCompensationDelayMs", values.compensationDelayMs);

    crossOver = ModulationSetUp::setUp (kernel, values, numInputs, numOutputs);
}

bool KernelBuild::splitForModulation()
{
    auto& routing = kernel.getRouting();
    const auto counts = ModulationSetUp::split (*workingCopy, routing, {numInputs, numOutputs},
                                                kernel.isModulationInsertedBefore(), crossOver);

    // The impulse and the routing are already changed here, so the message shows the doubled
    // routing, while the build's own counts keep their old values.
    if (! counts.has_value())
        return fail ("Modulation not possible with current IR Routing\n" +
                     writeChannelMixLayout (routing).createXml()->toString());

    // Later steps have to see the doubled layout, so all three counts are replaced together.
    numInputs = counts->numInputs;
    numOutputs = counts->numOutputs;
    numImpulseChannels = workingCopy->getNumChannels();
    return true;
}

} // namespace VantLib
