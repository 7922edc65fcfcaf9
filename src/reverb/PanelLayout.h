#pragma once

#include <juce_core/juce_core.h>

/** The keys of the editor's panel layout, in their order: which panels show and which are
    enlarged, and the impulse browser's size. The processor merges the stored layout
    ("PanelLayout" in the properties) into its preset-independent settings under these keys. */
juce::Array<juce::Identifier> createDefaultPanelLayout();
