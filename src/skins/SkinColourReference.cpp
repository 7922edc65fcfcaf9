#include "skins/SkinColourReference.h"

namespace VantLib
{

// The colour is read and the reference listed under one hold of the store's lock, so no change
// announced in between can be missed.

SkinColourReference::SkinColourReference (const juce::Identifier& id, juce::Colour fallback)
    : colourId (id)
    , colour (fallback.getARGB())
{
    const juce::ScopedLock sl (store->getLock());
    colour = store->getColour (colourId, fallback, true).getARGB();
    store->addReference (*this);
}

SkinColourReference::SkinColourReference (const SkinColourReference& other)
    : colourId (other.colourId)
{
    const juce::ScopedLock sl (store->getLock());
    colour = other.colour.load();
    store->addReference (*this);
}

void SkinColourReference::refresh()
{
    colour = store->getColour (colourId, getColour(), false).getARGB();
}

SkinColourReference::~SkinColourReference()
{
    store->removeReference (*this);
}

} // namespace VantLib
