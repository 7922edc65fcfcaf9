/*
 * Runs the fetcher against a local HTTPS server that answers with plain replies, redirects, bodies
 * around the size limit and a stall. Each test builds its own server, hands the server's
 * certificate to the fetcher as the authority to trust, and compares the reply with the requests
 * the server saw. A fetch that fails reports status 0. The last test drives the update check
 * through the same fetcher up to the window it shows.
 */
#include "LocalHttpsServer.h"
#include "OverlayTestSupport.h"

#include "gui/WidgetTestSupport.h"
#include "gui/frame/HttpsFetcher.h"
#include "gui/frame/VersionCheckerNonModal.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using VantLib::HttpsFetcher;

namespace
{
constexpr int fetchTimeoutMs = 10000;
// In bytes: 65536. The routes below send exactly this many and one more.
constexpr int cap = 64 * 1024;

/** Answers "noUpdate" on /check.php, and the routes the cases need. */
struct UpdateServer
{
    // The handler only keeps this pointer, and the port is read when a request arrives, by which
    // time the server exists.
    UpdateServer()
        : server ([this] (const juce::String& path) { return respond (path); })
    {
    }

    // Wakes a stalled route before the members go, so that the server's end need not wait out the
    // 20 seconds.
    ~UpdateServer() { stallEnded.signal(); }

    LocalHttpsServer::Response respond (const juce::String& path)
    {
        const auto port = juce::String (server.getPort());

        if (path.startsWith ("/check.php"))
            return {200, "noUpdate", {}};

        if (path == "/redirect/same")
            return {302, {}, "/check.php?from=redirect"};

        if (path == "/redirect/http")
            return {302, {}, "http://127.0.0.1:" + port + "/check.php"};

        if (path == "/redirect/cross")
            return {302, {}, "https://localhost:" + port + "/check.php"};

        if (path.startsWith ("/redirect/chain/"))
        {
            // The number counts the redirects still to come: chain/5 leads through 4, 3, 2 and 1
            // to chain/0, which answers 200 after five redirects.
            const int remaining = path.fromLastOccurrenceOf ("/", false, false).getIntValue();
            return remaining == 0 ? LocalHttpsServer::Response{200, "noUpdate", {}}
                                  : LocalHttpsServer::Response{
                                        302, {}, "/redirect/chain/" + juce::String (remaining - 1)};
        }

        if (path == "/exactly-the-cap")
            return {200, juce::String::repeatedString ("n", cap), {}};

        if (path == "/over-the-cap")
            return {200, juce::String::repeatedString ("n", cap + 1), {}};

        if (path == "/stall")
        {
            // Far longer than the time-out of the test that asks for it, and bounded in case
            // nobody signals.
            stallEnded.wait (20000);
            return {200, "noUpdate", {}};
        }

        // The body differs from that of the good routes, so a test can tell that the text of a 404
        // is handed on too.
        return {404, "newUpdate", {}};
    }

    // Declared before the server and so destroyed after it, since a route may still be waiting on
    // it.
    juce::WaitableEvent stallEnded;
    LocalHttpsServer server;
};
} // namespace

TEST (HttpsFetcher, talksHttpsToTheTrustedServerAndRefusesRedirectsAwayFromIt)
{
    UpdateServer update;
    const auto base = update.server.getBaseAddress();
    const HttpsFetcher trusting (update.server.getCertificate());

    struct Case
    {
        juce::String path;
        int status;
        juce::String text;
        juce::StringArray seen; ///< what the server was asked
    };

    // A refused redirect shows as status 0 with only the first request seen: the target is never
    // asked. Five redirects are followed. With chain/6 the sixth request is answered by one more
    // redirect, which is not followed, so chain/0 is missing from the list.
    const Case cases[] = {
        {"check.php?app=Tovi3", 200, "noUpdate", juce::StringArray ("/check.php?app=Tovi3")},
        {"missing", 404, "newUpdate", juce::StringArray ("/missing")},
        {"redirect/same", 200, "noUpdate", juce::StringArray ("/redirect/same", "/check.php?from=redirect")},
        {"redirect/http", 0, {}, juce::StringArray ("/redirect/http")},
        {"redirect/cross", 0, {}, juce::StringArray ("/redirect/cross")},
        {"redirect/chain/5", 200, "noUpdate",
         juce::StringArray ("/redirect/chain/5", "/redirect/chain/4", "/redirect/chain/3",
                            "/redirect/chain/2", "/redirect/chain/1", "/redirect/chain/0")},
        {"redirect/chain/6",
         0,
         {},
         juce::StringArray ("/redirect/chain/6", "/redirect/chain/5", "/redirect/chain/4",
                            "/redirect/chain/3", "/redirect/chain/2", "/redirect/chain/1")},
    };

    // The server's list grows over all the cases, so each case compares only the requests added
    // since the one before.
    int seenBefore = 0;

    for (const auto& c : cases)
    {
        const auto reply = trusting.fetch (base + c.path, fetchTimeoutMs, cap);
        EXPECT_EQ (reply.status, c.status) << c.path;
        EXPECT_EQ (reply.text, c.text) << c.path;
        EXPECT_FALSE (reply.exceededCap) << c.path;

        const auto requests = update.server.getRequests();
        EXPECT_EQ (juce::StringArray (requests.begin() + seenBefore, requests.size() - seenBefore), c.seen)
            << c.path;
        seenBefore = requests.size();
    }
}

TEST (HttpsFetcher, readsAtMostTheCap)
{
    UpdateServer update;
    const HttpsFetcher trusting (update.server.getCertificate());

    const auto exact =
        trusting.fetch (update.server.getBaseAddress() + "exactly-the-cap", fetchTimeoutMs, cap);
    EXPECT_EQ (exact.status, 200);
    EXPECT_EQ (exact.text.length(), cap);
    EXPECT_FALSE (exact.exceededCap);

    const auto over = trusting.fetch (update.server.getBaseAddress() + "over-the-cap", fetchTimeoutMs, cap);
    // One byte too many discards the whole text instead of cutting it, and the update check treats
    // such a reply as no connection.
    EXPECT_TRUE (over.exceededCap);
    EXPECT_TRUE (over.text.isEmpty());
    EXPECT_EQ (VantLib::VersionCheckerNonModal::classify (over),
               VantLib::VersionCheckerNonModal::Outcome::noConnection);
}

TEST (HttpsFetcher, anUntrustedCertificatePlainHttpOrASilentServerGiveNoReply)
{
    UpdateServer update;
    const auto base = update.server.getBaseAddress();

    // The default fetcher is not given the server's certificate, so the same address that works
    // above fails here.
    EXPECT_EQ (HttpsFetcher().fetch (base + "check.php", fetchTimeoutMs, cap).status, 0)
        << "not a trusted authority";
    EXPECT_EQ (HttpsFetcher (update.server.getCertificate())
                   .fetch ("http://127.0.0.1:" + juce::String (update.server.getPort()) + "/check.php",
                           fetchTimeoutMs, cap)
                   .status,
               0);
    EXPECT_EQ (
        HttpsFetcher (update.server.getCertificate()).fetch ("not an address", fetchTimeoutMs, cap).status,
        0);

    // The 300 ms are the fetcher's limit, while the route would hold its answer for up to 20
    // seconds.
    const auto stalled = HttpsFetcher (update.server.getCertificate()).fetch (base + "stall", 300, cap);
    EXPECT_EQ (stalled.status, 0) << "the time-out ends the wait";
    update.stallEnded.signal();
}

TEST (HttpsFetcher, theUpdateCheckAsksTheRealServerAndShowsItsAnswer)
{
    allowDesktopWindows();
    UpdateServer update;
    FrameProduct product;
    auto& checker = VantLib::VersionCheckerNonModal::forProcessor (product);
    checker.setServerAddress (update.server.getBaseAddress());
    // The capture holds its own copy of the certificate, since the checker keeps the function
    // beyond this statement.
    checker.setFetcher ([certificate = update.server.getCertificate()] (const juce::String& address,
                                                                        int timeout, int maxBytes)
                        { return HttpsFetcher (certificate).fetch (address, timeout, maxBytes); });

    checker.checkForUpdates (nullptr);
    // Called by hand instead of waiting for the timer. The request then runs on while messages are
    // pumped, for 20 seconds at most.
    checker.timerCallback();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! checker.isRequestRunning(); }, 20000));

    EXPECT_EQ (update.server.getRequests(),
               juce::StringArray ("/check.php?app=Tovi3&version=11038&add=&platform=linux"));
    EXPECT_NE (findAlertWindow ("Update Check"), nullptr);
    dismissAlertWindows();
}
