/*
 * Runs an update check in steps, so that the fetch does not block the message thread.
 * checkForUpdates opens a progress window and starts a timer, whose callback starts a thread that
 * fetches the reply. An async updater then reports back to the message thread, where the reply is
 * copied, classified and shown. A non-null request marks a fetch under way and keeps a second one
 * from starting.
 */
#include "gui/frame/VersionCheckerNonModal.h"

#include "gui/frame/ProductAddresses.h"

namespace VantLib
{
namespace
{
// Escapes a value so that it cannot break up the query: "A&B" becomes "A%26B" instead of starting
// another parameter.
juce::String updateQueryValue (const juce::String& value)
{
    return juce::URL::addEscapeChars (value, true, false);
}

void showUpdateNotice (const juce::String& message, juce::Component* parent)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::InfoIcon)
                                      .withTitle ("Update Check")
                                      .withMessage (message)
                                      .withButton ("OK")
                                      .withAssociatedComponent (parent),
                                  [] (int) {});
}
} // namespace

/** Runs one fetch and hands its reply to the message thread. */
class VersionCheckerNonModal::Request : public juce::Thread
{
public:
    Request (juce::String addressToFetch, Fetcher fetcherToUse, juce::AsyncUpdater& deliveryToUse)
        : juce::Thread ("UpdateCheck")
        , address (std::move (addressToFetch))
        , fetcher (std::move (fetcherToUse))
        , delivery (deliveryToUse)
    {
    }

    /** Asks the fetch to end and waits for it (the real fetch ends within a poll). */
    ~Request() override { stopThread (-1); }

    void run() override
    {
        reply = fetcher (address, timeoutMs, maxReplyBytes);

        if (! threadShouldExit())
            delivery.triggerAsyncUpdate();
    }

    const juce::String address;
    HttpsFetcher::Reply reply; ///< Written by the thread, read after it ended.

private:
    const Fetcher fetcher;
    juce::AsyncUpdater& delivery;
};

class VersionCheckerNonModal::ReplyDelivery : public juce::AsyncUpdater
{
public:
    explicit ReplyDelivery (VersionCheckerNonModal& ownerToUse)
        : owner (ownerToUse)
    {
    }

    // Drops a delivery still queued, which would otherwise call an owner that is being destroyed.
    ~ReplyDelivery() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override { owner.requestEnded(); }

private:
    VersionCheckerNonModal& owner;
};

VersionCheckerNonModal& VersionCheckerNonModal::forProcessor (VantAudioProcessor& processor)
{
    auto& holder = processor.getVersionCheckerHolder();

    if (auto* existing = dynamic_cast<VersionCheckerNonModal*> (holder.get()))
        return *existing;

    auto checker = std::make_unique<VersionCheckerNonModal> (processor.getProductNamePrefix().toString(),
                                                             processor.getVersionString());
    // The reference is taken before the move empties checker; the object itself stays in place on
    // the heap.
    auto& result = *checker;
    holder = std::move (checker);
    return result;
}

VersionCheckerNonModal::VersionCheckerNonModal (const juce::String& appNameToUse,
                                                const juce::String& versionTextToUse)
    : appName (appNameToUse)
    , versionText (versionTextToUse)
    , serverAddress (ProductAddresses::updateServer)
    , fetcher ([] (const juce::String& address, int timeout, int maxBytes)
               { return HttpsFetcher().fetch (address, timeout, maxBytes); })
    , replyDelivery (std::make_unique<ReplyDelivery> (*this))
{
}

// The order matters: the timer must not start another request, the thread must end before the
// delivery it refers to goes, and the delivery then cancels whatever the thread queued.
VersionCheckerNonModal::~VersionCheckerNonModal()
{
    stopTimer();
    request.reset();
    replyDelivery.reset();
    progressWindow.reset();
}

juce::String VersionCheckerNonModal::getRequestAddress() const
{
    return serverAddress + "check.php?app=" + updateQueryValue (appName) +
           "&version=" + updateQueryValue (versionText.removeCharacters (".")) +
           "&add=" + updateQueryValue (additionalInfo) + "&platform=" + platform;
}

VersionCheckerNonModal::Outcome VersionCheckerNonModal::classify (const HttpsFetcher::Reply& reply)
{
    // The status is tested before the text, so a 404 page that contains "newUpdate" still gives
    // noConnection.
    if (reply.status != 200 || reply.exceededCap || reply.text.isEmpty())
        return Outcome::noConnection;

    if (reply.text.contains ("newUpdate"))
        return Outcome::newUpdate;

    if (reply.text.contains ("noUpdate"))
        return Outcome::noUpdate;

    return Outcome::nothing;
}

void VersionCheckerNonModal::checkForUpdates (juce::Component* parent)
{
    reportFailure = true;
    reportNoUpdate = true;
    // The latest click decides the parent, even when the answer comes from a request that an
    // earlier click started.
    parentComponent = parent;

    auto record = std::make_unique<ProgressWindow>();
    record->window.reset (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        "Check for Updates...", {}, {}, {}, {}, juce::MessageBoxIconType::NoIcon, 0, parent));
    // The bar keeps a reference to progress, so both live in one heap record, where window is
    // declared last and destroyed first.
    record->window->addProgressBarComponent (record->progress);
    record->window->setVisible (true);
    progressWindow = std::move (record);

    // A request already under way gives the answer to this check too.
    if (request == nullptr)
        startTimer (requestDelayMs);
}

void VersionCheckerNonModal::timerCallback()
{
    // Makes the repeating timer fire once. A second click within the delay restarts the wait, so
    // clicks at 0 and 60 ms give one request at about 160 ms.
    stopTimer();

    if (request == nullptr)
        startRequest();
}

void VersionCheckerNonModal::startRequest()
{
    // The request holds its own address and fetcher, so setting others later does not touch a
    // running fetch.
    request = std::make_unique<Request> (getRequestAddress(), fetcher, *replyDelivery);
    request->startThread();
}

void VersionCheckerNonModal::requestEnded()
{
    if (request == nullptr)
        return;

    // The delivery is triggered from inside run, so the thread may still be finishing; its reply
    // is read only after it has ended.
    request->stopThread (-1);
    // Reply and address are copied out because they are destroyed with the request below.
    const auto reply = request->reply;
    const auto address = request->address;
    request.reset();
    progressWindow.reset();

    showOutcome (classify (reply), address);
}

void VersionCheckerNonModal::showOutcome (Outcome outcome, const juce::String& requestAddress)
{
    auto* parent = parentComponent.getComponent();

    switch (outcome)
    {
        // The answer comes after this method has returned, so the callback captures copies of the
        // address and launcher instead of this; the checker may be gone by then.
        case Outcome::newUpdate:
            juce::AlertWindow::showAsync (
                juce::MessageBoxOptions()
                    .withIconType (juce::MessageBoxIconType::QuestionIcon)
                    .withTitle ("New Update available.")
                    .withMessage ("Download now?")
                    .withButton ("Yes")
                    .withButton ("No")
                    .withAssociatedComponent (parent),
                // Only the request's own address is ever opened, never anything from the reply.
                [weakParent = juce::Component::SafePointer<juce::Component> (parent), requestAddress,
                 launcher = desktopLauncher] (int result)
                {
                    if (result == 1 && weakParent != nullptr)
                        launcher.open (requestAddress);
                });
            break;

        case Outcome::noUpdate:
            if (reportNoUpdate)
                showUpdateNotice ("No updates available. Your software is up-to-date.", parent);
            break;

        case Outcome::noConnection:
            if (reportFailure)
                showUpdateNotice ("Could not connect to server.", parent);
            break;

        // A reply without either marker ends the check silently; the progress window has already
        // closed.
        case Outcome::nothing:
            break;
    }
}

} // namespace VantLib
