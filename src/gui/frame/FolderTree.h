#pragma once

#include "gui/frame/FolderContentsList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{
namespace detail
{
/** The JUCE list that JUCE's file tree must be made with; it is never given a folder. */
struct UnusedJuceContentsList
{
    explicit UnusedJuceContentsList (juce::TimeSliceThread& thread)
        : unusedList (nullptr, thread)
    {
    }

    juce::DirectoryContentsList unusedList;
};
} // namespace detail

/** JUCE's file tree over FolderContentsList instead of JUCE's DirectoryContentsList: the same
    component for its users (listeners, selection, openness state, drag description, the look's
    drawFileBrowserRow), whose folders are listed in one pass each. Every opened folder gets a
    list of its own with the root list's filter, kinds and thread. Message thread only.
*/
class FolderTree : private detail::UnusedJuceContentsList, public juce::FileTreeComponent
{
public:
    /** Shows the list's entries under a hidden root item named after the list's folder now. */
    explicit FolderTree (FolderContentsList& listToShow);
    ~FolderTree() override;

    using juce::FileTreeComponent::getSelectedFile;
    juce::File getSelectedFile (int index = 0) const override;
    void setSelectedFile (const juce::File& file) override;

    /** A click or double click on a row, told to the listeners while the folder shown exists
        (as JUCE's tree does with its own list). */
    void sendMouseClickMessage (const juce::File& file, const juce::MouseEvent& event);
    void sendDoubleClickMessage (const juce::File& file);

    FolderContentsList& getContentsList() noexcept { return contents; }

    /** Whether a key press is being handled now: a selection that changes meanwhile is the
        user's. */
    bool isHandlingKeyPress() const noexcept { return handlingKeyPress; }

    bool keyPressed (const juce::KeyPress& key) override;

private:
    FolderContentsList& contents;
    bool handlingKeyPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderTree)
};

} // namespace VantLib
