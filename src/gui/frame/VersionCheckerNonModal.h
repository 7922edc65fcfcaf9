#pragma once

#include "framework/VantAudioProcessor.h"
#include "gui/frame/HttpsFetcher.h"
#include "platform/DesktopLauncher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace VantLib
{

/** Asks the maker's update server whether a newer version exists and tells the answer in
    windows that never block the host.

    A check starts requestDelayMs after the user's click (a second click meanwhile makes no second
    request). The request runs on a thread of its own while a small window "Check for Updates..."
    shows, so the editor and the host go on; its answer comes back to the message thread. Only the
    markers "newUpdate" and "noUpdate" in the reply matter; nothing of it is kept, run or opened.
    "Yes" to a new version opens the request's own address in the user's browser.

    One checker per processor, which owns it and so lets a check end after its editor closed (the
    windows then belong to no component); destroying it ends a running request.
*/
class VersionCheckerNonModal : public juce::Timer
{
public:
    /** Fetches a text: (address, time-out in ms, largest reply in bytes) -> reply. Called on the
        request thread, which may be asked to exit meanwhile. */
    using Fetcher =
        std::function<HttpsFetcher::Reply (const juce::String& address, int timeoutMs, int maxBytes)>;

    enum class Outcome
    {
        newUpdate,
        noUpdate,
        noConnection,
        nothing
    };

    static constexpr int requestDelayMs = 100;
    static constexpr int timeoutMs = 10000;
    static constexpr int maxReplyBytes = 64 * 1024;
    static constexpr const char* platform = "linux";

    /** The processor's checker, made on first use. */
    static VersionCheckerNonModal& forProcessor (VantAudioProcessor& processor);

    VersionCheckerNonModal (const juce::String& appNameToUse, const juce::String& versionTextToUse);
    ~VersionCheckerNonModal() override;

    /** Starts a check; its windows belong to parent while that exists (parent may be null). */
    void checkForUpdates (juce::Component* parent);

    /** Sends the request (the end of the delay after a click). */
    void timerCallback() override;

    /** "<server>check.php?app=...&version=...&add=...&platform=linux", the values URL-encoded and
        the version without its points. */
    juce::String getRequestAddress() const;

    /** What a reply means: no reply, another status than 200, an empty or oversized body give
        noConnection; then "newUpdate" before "noUpdate"; anything else is nothing. */
    static Outcome classify (const HttpsFetcher::Reply& reply);

    /** Tests replace the server, the fetcher and what opens the browser. */
    void setServerAddress (const juce::String& address) { serverAddress = address; }
    void setFetcher (Fetcher fetcherToUse) { fetcher = std::move (fetcherToUse); }
    void setDesktopLauncher (Platform::DesktopLauncher launcherToUse)
    {
        desktopLauncher = std::move (launcherToUse);
    }

    bool isRequestRunning() const noexcept { return request != nullptr; }
    juce::AlertWindow* getProgressWindow() const noexcept
    {
        return progressWindow != nullptr ? progressWindow->window.get() : nullptr;
    }

private:
    class Request;
    class ReplyDelivery;

    struct ProgressWindow
    {
        double progress = 1.0;
        std::unique_ptr<juce::AlertWindow> window;
    };

    void startRequest();
    void requestEnded();
    void showOutcome (Outcome outcome, const juce::String& requestAddress);

    const juce::String appName;
    const juce::String versionText;
    const juce::String additionalInfo;
    bool reportFailure = false;
    bool reportNoUpdate = false;
    juce::Component::SafePointer<juce::Component> parentComponent;
    std::unique_ptr<ProgressWindow> progressWindow;

    juce::String serverAddress;
    Fetcher fetcher;
    Platform::DesktopLauncher desktopLauncher;

    std::unique_ptr<ReplyDelivery> replyDelivery;
    std::unique_ptr<Request> request;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionCheckerNonModal)
};

} // namespace VantLib
