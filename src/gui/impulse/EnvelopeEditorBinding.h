#pragma once

#include "gui/diagrams/EnvelopeComponent.h"
#include "kernel/ConvolutionParameters.h"
#include "shared/ScopedChangeListener.h"

namespace VantLib
{

/** Keeps an envelope editor and one stored envelope of the parameters in step, through the
    listener: every change the user makes in the editor is stored, and the stored envelope is
    shown at once and again whenever it changes (a state load too), except while the user drags
    one of the editor's points; the drag's own writes follow. */
void bindEnvelopeEditor (ScopedChangeListener& listener, EnvelopeComponent& editor,
                         ConvolutionParameters& parameters, ConvolutionParameters::EnvelopeKind kind);

} // namespace VantLib
