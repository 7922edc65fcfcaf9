#pragma once

// A small HTTPS server on the loopback interface for the update check's tests: a certificate of
// its own made at start (for 127.0.0.1 and localhost, trusted by nobody but the test that asks
// for it), one connection at a time, answers from a function of the request's path.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace tovi::test::frame
{

class LocalHttpsServer
{
public:
    struct Response
    {
        int status = 200;
        juce::String body;
        juce::String location; ///< sent as "Location" when not empty
    };

    /** Called on the server's thread with the path and query of each GET request. */
    using Handler = std::function<Response (const juce::String& pathAndQuery)>;

    explicit LocalHttpsServer (Handler handlerToUse);
    ~LocalHttpsServer();

    int getPort() const noexcept { return port; }

    /** "https://127.0.0.1:<port>/". */
    juce::String getBaseAddress() const;

    /** The server's certificate as PEM text, to trust it. */
    const juce::String& getCertificate() const noexcept { return certificate; }

    /** The requests' paths and queries so far, in order. */
    juce::StringArray getRequests() const;

private:
    struct Tls;

    void serve();
    void answer (int socket);

    Handler handler;
    std::unique_ptr<Tls> tls;
    juce::String certificate;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    juce::CriticalSection requestLock;
    juce::StringArray requests;
    std::thread thread;
};

} // namespace tovi::test::frame
