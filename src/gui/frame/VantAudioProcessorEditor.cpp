/*
 * Runs an editor that draws through an OpenGL context or with software components and can switch
 * between them while open. A change of the setting starts a timer, whose callback attaches or
 * detaches the context; until a test has succeeded once, attaching goes through an availability
 * checker first. Either way the renderer list is emptied, refilled by the subclass's create
 * function, placed in the editor and laid out. Attaching and detaching happen under the OpenGL
 * write lock. A flag in the properties file carries the outcome of an attachment over to the next
 * run.
 */
#include "gui/frame/VantAudioProcessorEditor.h"

#include "core/PluginState.h"
#include "core/PresetIndepenentState.h"
#include "framework/PluginProperties.h"
#include "gui/frame/HostXErrorFilter.h"
#include "gui/frame/ProductAddresses.h"

#include <utility>

namespace VantLib
{
namespace
{
const juce::String openGLEnabledKey{"OpenGLEnabled"};
const juce::String openGLCheckedKey{"OpenGLChecked"};
const juce::String errorIndicatorKey{"OpenGLErrorIndicatorFlag"};
} // namespace

VantAudioProcessorEditor::VantAudioProcessorEditor (juce::AudioProcessor* processorToUse)
    : processor (dynamic_cast<VantAudioProcessor*> (processorToUse))
{
    // Before any window of ours exists: a race on the host's windows must not end the host.
    HostXErrorFilter::install();

    openGLContext.setPixelFormat (openGLPixelFormat);
    openGLContext.setComponentPaintingEnabled (true);
    openGLSettingTimer.callback = [this] { applyOpenGLSetting(); };
    betaNoticeTimer.callback = [this] { showBetaNotice(); };

    // A processor of another type leaves the pointer null; the editor then subscribes to nothing,
    // starts no timer and is not counted as open.
    if (processor == nullptr)
        return;

    auto& shared = processor->getShared();

    // Must come before the count is raised. With another editor open, the flag may belong to that
    // editor's attachment and says nothing about the last run.
    if (shared.openEditorCount.load() == 0)
        checkForOpenGLCrashInLastRun();

    processor->editorOpened();
    ++shared.openEditorCount;

    betaNoticeTimer.startTimer (betaNoticeDelayMs);

    changeListener.addAndInvoke (shared.openGLSettingBroadcaster, [this] { scheduleOpenGLReevaluation(); });
    changeListener.listenTo (skinStore->getChangeBroadcaster(), [this] { repaint(); });

    toolTipWindow = std::make_unique<VantToolTipWindow> (this, tooltipDelayMs);
    toolTipWindow->setMillisecondsBeforeTipAppears (tooltipAppearMs);
    toolTipWindow->showHints = true;
    toolTipWindow->setVisible (true);

    // Comes after the tooltip window is made, because applyShowHints() does nothing without one.
    if (auto* pluginProperties = getPluginProperties())
        changeListener.addAndInvoke (*pluginProperties, [this] { applyShowHints(); });

    diagnostics.registerProvider ("Editor", this, [this] { return getDiagnosticsSection(); });
}

VantAudioProcessorEditor::~VantAudioProcessorEditor()
{
    // The subclass is gone already: the context is let go without setting up software
    // components or laying out again.
    {
        const juce::ScopedWriteLock lock (MultiRenderer::getOpenGLLock());
        availabilityChecker.reset();
        // The context is detached before its renderer is cleared, since JUCE allows a change of
        // renderer only on a detached context.
        openGLContext.detach();
        openGLContext.setRenderer (nullptr);
    }

    // Broadcasters go before the timers stop; otherwise a late change of the setting could start
    // the timer again.
    changeListener.removeAllBroadcasters();
    openGLSettingTimer.stopTimer();
    betaNoticeTimer.stopTimer();
    dismissOwnModalComponents();

    // Mirrors the early return in the constructor: without a processor nothing was opened or
    // counted, so nothing is closed or counted down.
    if (processor == nullptr)
        return;

    processor->editorClosed();

    // A clean close of the last editor is no crash, even within the guarded 5 s.
    if (--processor->getShared().openEditorCount == 0)
        if (auto* file = getPropertiesFile(); file != nullptr && isOpenGLEnabled())
            file->setValue (errorIndicatorKey, true);
}

// Adds nothing by default, which leaves the renderer list empty for an editor without OpenGL
// parts.
void VantAudioProcessorEditor::createOpenGLComponents (MultiRenderer&, juce::OpenGLContext&,
                                                       std::function<void (juce::String)>)
{
}

void VantAudioProcessorEditor::createSoftwareComponents (MultiRenderer&) {}

void VantAudioProcessorEditor::resized()
{
    // The size is stored only once a constrainer and the plug-in state exist and both sides reach
    // the minimum, so passing sizes during set-up do not overwrite the stored one.
    if (processor != nullptr && getConstrainer() != nullptr && processor->getPluginState() != nullptr &&
        getWidth() >= minimumStoredSize && getHeight() >= minimumStoredSize)
    {
        // The prepare functions call resized() without a change of size, and the comparison keeps
        // those calls from writing to the state. After setSizeFromState (900, 600) a layout at 900
        // x 600 stores nothing, while dragging to 901 x 600 stores both numbers.
        if (auto* independentState = processor->getPresetIndependentState();
            independentState != nullptr && juce::Point<int> (getWidth(), getHeight()) != sizeInState)
        {
            sizeInState = {getWidth(), getHeight()};
            independentState->setIntProperty ("GuiWidth", getWidth());
            independentState->setIntProperty ("GuiHeight", getHeight());
        }
    }

    layoutContent();
}

void VantAudioProcessorEditor::setSizeFromState (int width, int height)
{
    // Set before setSize(), which calls resized() synchronously; the other way round, a size just
    // read from the state would be written back to it.
    sizeInState = {width, height};
    setSize (width, height);
}

juce::String VantAudioProcessorEditor::getDiagnosticsSection()
{
    return "glContext.getRenderingScale():" + juce::String (openGLContext.getRenderingScale()) + "\n" +
           "getApproximateScaleFactorForComponent(editor):" +
           juce::String (juce::Component::getApproximateScaleFactorForComponent (this)) + "\n" +
           "Bounds:" + juce::String (getX()) + " " + juce::String (getY()) + " " + juce::String (getWidth()) +
           " " + juce::String (getHeight());
}

//==============================================================================
PluginProperties* VantAudioProcessorEditor::getPluginProperties() const
{
    return processor != nullptr ? processor->getPluginProperties() : nullptr;
}

juce::PropertiesFile* VantAudioProcessorEditor::getPropertiesFile() const
{
    auto* pluginProperties = getPluginProperties();
    return pluginProperties != nullptr ? pluginProperties->propertiesFile.get() : nullptr;
}

bool VantAudioProcessorEditor::isOpenGLEnabled() const
{
    auto* file = getPropertiesFile();
    // The processor's default counts only while the key is absent. A file that is not null implies
    // a processor, so the processor needs no check of its own here.
    return file != nullptr && file->getBoolValue (openGLEnabledKey, processor->isOpenGLEnabledByDefault());
}

// Treats a stored false as an attachment that began in an earlier run and was never confirmed. It
// acts only while OpenGL is still enabled, so a user who has switched it off gets no notice.
void VantAudioProcessorEditor::checkForOpenGLCrashInLastRun()
{
    auto* file = getPropertiesFile();

    // An absent flag means no attachment ever started on this machine.
    if (file == nullptr || ! isOpenGLEnabled() || ! file->containsKey (errorIndicatorKey) ||
        file->getBoolValue (errorIndicatorKey, true))
        return;

    processor->setOpenGLEnabled (false);
    // Clearing this as well makes the next attachment, should the user enable OpenGL again, go
    // through the availability test instead of attaching directly.
    processor->setOpenGLChecked (false);
    processor->openGLFailureNoticePending = true;
}

void VantAudioProcessorEditor::scheduleOpenGLReevaluation()
{
    auto* file = getPropertiesFile();
    const auto checked = file != nullptr && file->getBoolValue (openGLCheckedKey, false);
    // The delay depends on whether OpenGL has passed its test on this machine. Starting the timer
    // again resets its countdown, so several changes in quick succession lead to one evaluation.
    openGLSettingTimer.startTimer (checked ? openGLCheckedDelayMs : openGLRestartDelayMs);
}

// Unlike scheduleOpenGLReevaluation(), uses the restart delay whatever the checked flag says.
void VantAudioProcessorEditor::restartOpenGLLater()
{
    openGLSettingTimer.startTimer (openGLRestartDelayMs);
}

// Can be called repeatedly: attachOpenGL() returns when the context is already attached, and
// detachOpenGL() when it is not. Without a properties file the current rendering stays.
void VantAudioProcessorEditor::applyOpenGLSetting()
{
    if (getPropertiesFile() == nullptr)
        return;

    if (isOpenGLEnabled())
        attachOpenGL();
    else
        detachOpenGL();
}

void VantAudioProcessorEditor::showBetaNotice()
{
    // Only the first character counts: "0.9" shows the notice, "1.0" and "10.2" do not. The
    // processor is not null here, as the timer is started only after the constructor's check.
    if (! processor->getVersionString().startsWithChar ('0'))
        return;

    processor->addMessage ("This is a Beta-Version.");
    processor->addMessage ("Please send your feedback to:");
    processor->addMessage (juce::String (ProductAddresses::feedbackMail));
}

void VantAudioProcessorEditor::applyShowHints()
{
    auto* file = getPropertiesFile();

    if (file == nullptr || toolTipWindow == nullptr)
        return;

    toolTipWindow->showHints = file->getBoolValue ("ShowHints", true);

    // Turning hints off also takes down a tip that is showing at that moment.
    if (! toolTipWindow->showHints)
        toolTipWindow->hideTip();
}

//==============================================================================
void VantAudioProcessorEditor::attachOpenGL()
{
    if (processor == nullptr)
        return;

    const juce::ScopedWriteLock lock (MultiRenderer::getOpenGLLock());

    // On Linux a context counts as attached as soon as it has a target, whether or not it ever
    // comes up: an availability test still pending is tried again instead.
    if (openGLContext.isAttached() && availabilityChecker == nullptr)
        return;

    if (! GLAvailabilityChecker::canCreateContext (openGLPixelFormat))
    {
        // The exchange returns the old value, so the first failed attempt reports the problem and
        // later ones return silently.
        if (! std::exchange (openGLMissingReported, true))
            processor->addErrorMessage ("Necessary GL extensions could not be loaded");

        return;
    }

    // Started ahead of both routes below, so the availability test is covered as well as a direct
    // attachment.
    processor->startOpenGLErrorDetection();

    // A test that succeeded earlier is remembered in the properties file and not repeated.
    if (auto* file = getPropertiesFile(); file != nullptr && file->getBoolValue (openGLCheckedKey, false))
    {
        attachOpenGLNowIntern();
        return;
    }

    // The old checker must be gone before the new one is built, as both work on the same context;
    // the assignment alone would destroy the old one only after constructing the new one.
    availabilityChecker.reset();
    availabilityChecker = std::make_unique<GLAvailabilityChecker> (
        openGLContext,
        [editor = juce::Component::SafePointer<VantAudioProcessorEditor> (this)] (bool available)
        {
            // The answer can arrive after the editor has been deleted; it is then dropped.
            if (auto* stillThere = editor.getComponent())
                stillThere->openGLAvailabilityTested (available);
        });
    ++openGLAttachments;
    addAndMakeVisible (*availabilityChecker);
}

void VantAudioProcessorEditor::openGLAvailabilityTested (bool available)
{
    if (available)
    {
        processor->setOpenGLChecked (true);
        processor->addMessage ("Open GL detected");

        // attachOpenGLNowIntern() expects its caller to hold this lock, and attachOpenGL()
        // released its own when it returned.
        const juce::ScopedWriteLock lock (MultiRenderer::getOpenGLLock());
        attachOpenGLNowIntern();
    }
    else
    {
        processor->addErrorMessage ("Necessary GL extensions could not be loaded");
    }

    // Done for both results. While a checker exists, attachOpenGL() takes the test as pending and
    // starts it over even when the context counts as attached.
    if (availabilityChecker != nullptr)
    {
        removeChildComponent (availabilityChecker.get());
        availabilityChecker.reset();
    }
}

// The caller holds the OpenGL write lock. The components are created and laid out before the
// context is attached, so the renderer list is complete when the OpenGL thread begins to draw.
void VantAudioProcessorEditor::attachOpenGLNowIntern()
{
    // Made here, on the message thread; the OpenGL thread only copies it.
    const juce::Component::SafePointer<VantAudioProcessorEditor> safeThis (this);

    auto& renderer = prepareOpenGLComponents (openGLContext,
                                              [this, safeThis] (juce::String message)
                                              {
                                                  if (safeThis == nullptr)
                                                      return;

                                                  // Stops further frames first, so the failing drawing
                                                  // is not repeated while the message below waits.
                                                  // Detaching and rebuilding components belong to the
                                                  // message thread, hence the asynchronous call with
                                                  // its own copy of the text.
                                                  openGLContext.setContinuousRepainting (false);
                                                  juce::MessageManager::callAsync (
                                                      [safeThis, message]
                                                      {
                                                          if (auto* editor = safeThis.getComponent())
                                                              editor->handleOpenGLError (message);
                                                      });
                                              });
    // Has to precede attachTo(), because JUCE does not accept a new renderer on an attached
    // context.
    openGLContext.setRenderer (&renderer);
    openGLContext.attachTo (*this);
    ++openGLAttachments;
    openGLContext.setContinuousRepainting (true);

    // A showing editor attaches at once: no native context means no OpenGL here (no GLX), and
    // the context's stand-in would paint nothing, so the editor goes back to software.
    if (isShowing() && ! openGLContext.isAttached())
    {
        openGLContext.detach();
        openGLContext.setRenderer (nullptr);
        prepareSoftwareComponents();
    }
}

void VantAudioProcessorEditor::handleOpenGLError (const juce::String& message)
{
    // Comes first, so the editor is back on software components before the error is shown. If the
    // context is already detached, only the message is added.
    detachOpenGL();

    if (processor != nullptr)
        processor->addErrorMessage ("GL Error:" + message);
}

MultiRenderer& VantAudioProcessorEditor::prepareOpenGLComponents (juce::OpenGLContext& context,
                                                                  std::function<void (juce::String)> onError)
{
    // The old entries go before the new ones are created, so components of the two rendering modes
    // never share the list.
    multiRenderer.clear();
    createOpenGLComponents (multiRenderer, context, std::move (onError));
    placeComponents();
    renderingModeChanged();
    // Called by hand because the editor's bounds have not changed, so JUCE would not call it and
    // the new components would stay without a layout.
    resized();
    return multiRenderer;
}

void VantAudioProcessorEditor::detachOpenGL()
{
    const juce::ScopedWriteLock lock (MultiRenderer::getOpenGLLock());

    // Without an attached context the software components are left as they are instead of being
    // built again.
    if (! openGLContext.isAttached())
        return;

    // Detaching ends the drawing on the OpenGL thread, so it must come before
    // prepareSoftwareComponents() empties the list that thread draws from.
    openGLContext.detach();
    openGLContext.setRenderer (nullptr);
    prepareSoftwareComponents();
}

// The software counterpart of prepareOpenGLComponents(), with the same order of steps. Also used
// when an attachment yields no native context, replacing the OpenGL components just prepared.
void VantAudioProcessorEditor::prepareSoftwareComponents()
{
    multiRenderer.clear();
    createSoftwareComponents (multiRenderer);
    placeComponents();
    renderingModeChanged();
    resized();
}

void VantAudioProcessorEditor::placeComponents()
{
    for (const auto& entry : multiRenderer.getEntries())
    {
        // A visible component counts as placed already and keeps its position; entries without a
        // component, or not meant for the editor, are passed over.
        if (! entry.placeInEditor || entry.component == nullptr || entry.component->isVisible())
            continue;

        // Needed because addChildComponent() does not make a component visible.
        entry.component->setVisible (true);
        addChildComponent (entry.component);
        // Each new component goes behind those placed before it: entries A, B, C end with A in
        // front of B and C rearmost.
        entry.component->toBack();
    }
}

void VantAudioProcessorEditor::dismissOwnModalComponents()
{
    // Only what was opened inside this editor: another instance's menus and boxes stay.
    juce::Array<juce::Component*> own;

    // Collected first and closed afterwards, since leaving the modal state shortens the list being
    // indexed here and would make the loop skip entries.
    for (int i = 0; i < juce::Component::getNumCurrentlyModalComponents(); ++i)
        if (auto* modal = juce::Component::getCurrentlyModalComponent (i);
            modal != nullptr && isParentOf (modal))
            own.add (modal);

    for (int i = own.size(); --i >= 0;)
        own.getUnchecked (i)->exitModalState (-1);
}

} // namespace VantLib
