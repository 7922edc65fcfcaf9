#pragma once

#include "gui/frame/FoldableComponentAbstract.h"
#include "gui/frame/FoldableComponentContent.h"
#include "gui/frame/MinMaxButton.h"
#include "gui/widgets/IconButtons.h"
#include "gui/widgets/OptionsButton.h"
#include "shared/ScopedValueListener.h"

#include <memory>

namespace VantLib
{

/** A foldable frame around one content panel of type T, with up to three header buttons: on/off
    (stays visible along the bottom of the folded strip), maximise and options (hidden while
    folded).

    A click on the frame outside its open content folds or unfolds it; in overlay mode the open
    frame takes clicks only in its top-left corner square, the rest reaching the content. The
    content hooks of FoldableComponentContent are used when T is one. Message thread only.
*/
template <class T>
class FoldableComponent : public FoldableComponentAbstract
{
public:
    /** Stacked above the content in overlay mode: paints the corners, triangle and title over it
        and takes the clicks of the corner square. */
    class OverlayComponent : public juce::Component
    {
    public:
        explicit OverlayComponent (FoldableComponent& frameToUse)
            : frame (frameToUse)
        {
        }

        bool hitTest (int x, int y) override
        {
            const auto z = frame.getCornerSquareSize();
            return frame.isOpen() && x < z && y < z;
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            const auto z = frame.getCornerSquareSize();
            const auto position = e.getPosition();

            if (position.x < z && position.y < z)
                frame.toggleOpenState();
        }

        void paint (juce::Graphics& g) override
        {
            if (frame.onOffButton != nullptr && ! frame.onOffButton->getToggleState())
            {
                g.beginTransparencyLayer (0.5f);
                frame.paintBackground (g);
                g.endTransparencyLayer();
            }

            frame.drawFoldablePanelBackground (g);
        }

    private:
        FoldableComponent& frame;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayComponent)
    };

    FoldableComponent()
    {
        valueListener.addListener (&openState, [this] { updateOpenState(); });
    }

    ~FoldableComponent() override
    {
        valueListener.removeAll();

        if (ownsContent)
            delete content;

        content = nullptr;
        optionsButton.reset();
        minMaxButton.reset();
        onOffButton.reset();
        overlay.reset();
    }

    /** Replaces the content (deleting an owned one) and takes ownership of the new one; set
        overlayMode first. */
    void setContent (T* newContent, const juce::String& newTitle)
    {
        if (ownsContent && content != newContent)
            delete content;

        content = newContent;
        ownsContent = true;
        title = newTitle;

        if (content != nullptr)
        {
            content->setTransform (juce::AffineTransform::scale (contentScale));
            addChildComponent (content);

            if (overlayMode && overlay == nullptr)
            {
                overlay = std::make_unique<OverlayComponent> (*this);
                addAndMakeVisible (*overlay);
            }

            if (overlay != nullptr)
                overlay->toFront (false);

            if (auto* hooks = getContentHooks())
                hooks->addHeaderComponents (*this);
        }

        updateOpenState();
        resized();
        repaint();
    }

    T* getContent() const noexcept { return content; }

    void setContentScale (float newScale)
    {
        if (contentScale < 0.01f)
            contentScale = 0.01f;

        if (newScale == contentScale)
            return;

        contentScale = newScale;

        if (content != nullptr)
            content->setTransform (juce::AffineTransform::scale (newScale));

        resized();
    }

    float getContentScale() const noexcept { return contentScale; }

    void setHasOnOffButton (int offset)
    {
        if (onOffButton != nullptr)
            return;

        onOffButton = std::make_unique<OnOffButton>();
        addAndMakeVisible (*onOffButton);
        onOffButtonOffset = offset;
        valueListener.addListener (&onOffButton->getToggleStateValue(), [this] { onOffStateChanged(); });
    }

    void setHasMinMaxButton (int offset)
    {
        if (minMaxButton != nullptr)
            return;

        minMaxButton = std::make_unique<MinMaxButton>();
        addAndMakeVisible (*minMaxButton);
        minMaxButtonOffset = offset;
        minMaxButton->onClick = [this]
        {
            if (auto* parent = getParentComponent())
                parent->resized();

            repaint();
        };
    }

    OptionsButton* setHasOptionsButton (int offset)
    {
        if (optionsButton == nullptr)
        {
            optionsButton = std::make_unique<OptionsButton>();
            addAndMakeVisible (*optionsButton);
            optionsButtonOffset = offset;
        }

        return optionsButton.get();
    }

    OnOffButton* getOnOffButton() const noexcept { return onOffButton.get(); }
    MinMaxButton* getMinMaxButton() const noexcept { return minMaxButton.get(); }
    OptionsButton* getOptionsButton() const noexcept { return optionsButton.get(); }
    OverlayComponent* getOverlay() const noexcept { return overlay.get(); }

    /** Shows the content exactly while open (laying the parent out again when that changes) and
        the header children while open and the content wants them; nothing without content. */
    void updateOpenState()
    {
        if (content == nullptr)
            return;

        const auto open = isOpen();

        if (content->isVisible() != open)
        {
            content->setVisible (open);

            if (auto* parent = getParentComponent())
                parent->resized();

            // The on/off button moves between header and strip even when the bounds stay.
            resized();
            repaint();
        }

        auto* hooks = getContentHooks();

        for (auto* child : getChildren())
            if (child != content && child != overlay.get() && child != onOffButton.get())
                child->setVisible (open && (hooks == nullptr || hooks->isHeaderComponentVisible (child)));
    }

    void paint (juce::Graphics& g) override
    {
        FoldableComponentAbstract::paint (g);

        if (auto* hooks = getContentHooks(); hooks != nullptr && isOpen())
        {
            juce::Graphics::ScopedSaveState state (g);
            g.addTransform (juce::AffineTransform::scale (contentScale));
            hooks->paintHeader (g, getHeaderStrip());
        }
    }

    void resized() override
    {
        if (content == nullptr)
            return;

        if (contentScale == 1.0f || contentScale == 0.0f)
        {
            content->setBounds (border.subtractedFrom (getLocalBounds()));
        }
        else
        {
            const auto s = contentScale;
            content->setBounds ((int) ((float) border.getLeft() / s), (int) ((float) border.getTop() / s),
                                (int) ((float) (getWidth() - border.getLeftAndRight()) / s),
                                (int) ((float) (getHeight() - border.getTopAndBottom()) / s));
        }

        if (overlay != nullptr)
            overlay->setBounds (getLocalBounds());

        if (onOffButton != nullptr)
        {
            if (isOpen())
            {
                onOffButton->setBounds (getHeaderButtonSlot (onOffButtonOffset));
            }
            else
            {
                const auto m = juce::jmin (getHeight(), 20);
                onOffButton->setBounds (1, getHeight() - m - 1, juce::jmax (0, getWidth() - 2),
                                        juce::jmax (0, m - 2));
            }
        }

        if (minMaxButton != nullptr)
            minMaxButton->setBounds (getHeaderButtonSlot (minMaxButtonOffset));

        if (optionsButton != nullptr)
            optionsButton->setBounds (getHeaderButtonSlot (optionsButtonOffset));

        if (auto* hooks = getContentHooks())
            hooks->layoutHeaderComponents (*this, getHeaderStrip());
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (content == nullptr)
            return;

        if (isOpen() && ! overlayMode && content->getBounds().contains (e.getPosition()))
            return;

        toggleOpenState();
    }

    void toggleOpenState() { openState = ! isOpen(); }

    /** The open overlay frame's clickable corner: arrow inset plus header height. */
    int getCornerSquareSize() const noexcept { return arrowInset + headerHeight; }

private:
    FoldableComponentContent* getContentHooks() const
    {
        return dynamic_cast<FoldableComponentContent*> (content);
    }

    void onOffStateChanged()
    {
        if (overlay != nullptr)
            overlay->repaint();
        else if (content != nullptr)
            content->setAlpha (onOffButton->getToggleState() ? 1.0f : 0.5f);
    }

    float contentScale = 1.0f;
    T* content = nullptr;
    bool ownsContent = true;
    ScopedValueListener valueListener;
    std::unique_ptr<OverlayComponent> overlay;
    std::unique_ptr<OnOffButton> onOffButton;
    int onOffButtonOffset = 0;
    std::unique_ptr<MinMaxButton> minMaxButton;
    int minMaxButtonOffset = 0;
    std::unique_ptr<OptionsButton> optionsButton;
    int optionsButtonOffset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FoldableComponent)
};

} // namespace VantLib
