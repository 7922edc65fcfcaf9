// The kernels' modulation in step with the host, and the notice for an engine problem.

#include "reverb/Tovi3AudioProcessor.h"

#include "modulation/AmplitudeModulation.h"
#include "modulation/RandomModulation.h"
#include "modulation/TempoSyncTime.h"
#include "reverb/EngineNotice.h"

// Passes the current parameter values to one kernel. Either modulation may be absent and is then
// skipped, while the modulation level at the end is set for every kernel that is not null.
void Tovi3AudioProcessor::kernelSync (VantLib::CKernel* kernel)
{
    if (kernel == nullptr)
        return;

    // The base reads the host's play head before every block, with 120 BPM when it gives none.
    const double tempo = positionInfo.bpm > 0.0 ? positionInfo.bpm : 120.0;

    if (auto* amplitude = kernel->getAmplitudeModulation())
    {
        auto& tremolo = amplitude->getTremolo();
        const auto& am = tremoloDropIn;

        // Synced by the sync switch and note of the previous call.
        tremolo.syncToHost (tempo, positionInfo.ppqPosition);
        // The note index is clamped to 0 up to numValues - 1 before the cast, so the enum never
        // receives a value outside its range.
        tremolo.setParameters (
            am.oscillatorType->getIndex(), am.depth->get(), am.frequency->get(), am.offset->get(),
            am.phaseDifference->get(), am.logGain->get(), am.syncToBeat->get(),
            (VantLib::TempoSyncTime::Value) juce::jlimit (0, (int) VantLib::TempoSyncTime::numValues - 1,
                                                          am.syncTimeNote->getIndex()),
            am.smoothing->get());
    }

    if (auto* random = kernel->getRandomModulation())
    {
        const auto& rm = randomModulationDropIn;
        random->setParameters ((float) rm.numStages->get(), rm.amRate->get(), rm.amDepth->get(),
                               rm.fmRate->get(), rm.fmDepth->get(), rm.feedbackAmount->get(),
                               rm.crossFeedbackAmount->get(), rm.feedbackDelayTime->get(),
                               rm.feedbackSync->get(), (float) rm.feedbackDelayNote->getIndex(),
                               rm.highCut->get(), tempo);

        // Compares in seconds: a synced delay comes from the note and the tempo, a free one from
        // milliseconds, so 500 becomes 0.5. The flag is stored in both cases, which also clears it
        // once the request fits again.
        const auto requestedSeconds =
            rm.feedbackSync->get()
                ? VantLib::TempoSyncTime::getSeconds (rm.feedbackDelayNote->getIndex(), tempo)
                : (double) rm.feedbackDelayTime->get() / 1000.0;
        randomModulationDropIn.delayLimitReached.store (
            requestedSeconds > (double) VantLib::RandomModulation::maxFeedbackDelaySeconds,
            std::memory_order_relaxed);
    }

    kernel->syncModulationLevel (modulationGain->get(), getSampleRate());
}

// Stopping the timer first makes this a single check per start. The notice appears only if the
// kernel is still invalid and no editor is open at that moment.
void Tovi3AudioProcessor::timerCallback()
{
    stopTimer();

    if (mainData->isKernelValid() || getEditorCount() > 0)
        return;

    EngineNotice::show (mainData->getLastError());
}
