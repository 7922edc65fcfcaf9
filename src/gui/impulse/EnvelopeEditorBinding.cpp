/*
 * Ties an editor to one stored envelope with two callbacks on the same listener, one writing the
 * editor's value tree to the parameters, the other reading the stored envelope back.
 */
#include "gui/impulse/EnvelopeEditorBinding.h"

namespace VantLib
{

void bindEnvelopeEditor (ScopedChangeListener& listener, EnvelopeComponent& editor,
                         ConvolutionParameters& parameters, ConvolutionParameters::EnvelopeKind kind)
{
    // The callbacks keep these raw pointers, so both objects must outlive the registrations.
    auto* editorToBind = &editor;
    auto* stored = &parameters;

    listener.listenTo (editor, [editorToBind, stored, kind]
                       { stored->setEnvelope (kind, editorToBind->envelope.toValueTree()); });

    listener.addAndInvoke (parameters.getEnvelopeBroadcaster (kind),
                           [editorToBind, stored, kind]
                           {
                               const Envelope envelope (stored->getEnvelope (kind));

                               // -1 means that no point is held; otherwise the stored copy would
                               // replace the shape under the mouse.
                               if (editorToBind->getDraggedPointId() == -1)
                               {
                                   editorToBind->envelope = envelope;
                                   editorToBind->repaint();
                               }
                           });
}

} // namespace VantLib
