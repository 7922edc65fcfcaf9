/*
 * Fetches a text over HTTPS with libcurl, blocking the calling thread until there is a reply, a
 * failure or a request for the thread to exit. fetch() checks the address and then runs one
 * fetchHttpsHop() per redirect, all under a single deadline; libcurl never follows a redirect
 * itself, so each target passes the checks in fetch() first. The body is gathered in an
 * HttpsBodySink up to the cap and turned into text only for the final answer. Failures come back
 * as an empty Reply.
 */
#include "gui/frame/HttpsFetcher.h"

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

namespace VantLib
{
namespace
{
// Also the longest wait before a transfer notices that its thread should exit.
constexpr int httpsFetchPollMs = 50;

bool isCurlReady()
{
    // The static makes this run once, even when several threads arrive together; a failure is
    // remembered and makes every later fetch() return empty.
    static const bool ready = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

struct HttpsAddressParts
{
    juce::String scheme, host;
};

/** The scheme and host of an absolute address; nothing when it is none. */
std::optional<HttpsAddressParts> partsOfHttpsAddress (const juce::String& address)
{
    std::unique_ptr<CURLU, decltype (&curl_url_cleanup)> url (curl_url(), curl_url_cleanup);

    // Without flags libcurl guesses no scheme, so an address that lacks one is refused here.
    if (url == nullptr || curl_url_set (url.get(), CURLUPART_URL, address.toRawUTF8(), 0) != CURLUE_OK)
        return std::nullopt;

    const auto part = [&url] (CURLUPart which) -> std::optional<juce::String>
    {
        char* text = nullptr;

        if (curl_url_get (url.get(), which, &text, 0) != CURLUE_OK || text == nullptr)
            return std::nullopt;

        const auto result = juce::String::fromUTF8 (text);
        curl_free (text);
        return result;
    };

    const auto scheme = part (CURLUPART_SCHEME);
    const auto host = part (CURLUPART_HOST);

    if (! scheme || ! host)
        return std::nullopt;

    return HttpsAddressParts{*scheme, *host};
}

/** The body of one response, up to the cap. */
struct HttpsBodySink
{
    std::string bytes;
    size_t cap = 0;
    bool exceeded = false;
};

size_t appendHttpsBody (char* data, size_t size, size_t count, void* sinkPointer)
{
    auto& sink = *static_cast<HttpsBodySink*> (sinkPointer);
    const auto length = size * count;

    // With a cap of 10 and 8 bytes held, a chunk of 2 still fits, while one of 3 is refused whole.
    if (sink.bytes.size() + length > sink.cap)
    {
        sink.exceeded = true;
        return 0; // ends the transfer
    }

    sink.bytes.append (data, length);
    return length;
}

/** Text from any bytes: UTF-8 when they are valid UTF-8, else their printable ASCII. */
juce::String textOfHttpsBody (const std::string& bytes)
{
    if (juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());

    juce::String text;

    // Bytes outside 0x20 to 0x7e are dropped, line breaks among them.
    for (const auto byte : bytes)
        if (byte >= 0x20 && byte < 0x7f)
            text += juce::String::charToString ((juce::juce_wchar) byte);

    return text;
}

/** One request without following redirects. */
struct HttpsHop
{
    // Also true when the body passed the cap: the server did answer, and status is valid.
    bool answered = false;
    long status = 0;
    HttpsBodySink body;
    juce::String redirect;
};

HttpsHop fetchHttpsHop (const juce::String& address, const juce::String& trustedCertificates, long timeoutMs,
                        size_t maxBytes)
{
    HttpsHop hop;
    hop.body.cap = maxBytes;

    std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> easy (curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<CURLM, decltype (&curl_multi_cleanup)> multi (curl_multi_init(), curl_multi_cleanup);

    if (easy == nullptr || multi == nullptr)
        return hop;

    auto* e = easy.get();
    curl_easy_setopt (e, CURLOPT_URL, address.toRawUTF8());
    curl_easy_setopt (e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt (e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt (e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt (e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, as they would act on the whole process
    // and not just this thread.
    curl_easy_setopt (e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt (e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt (e, CURLOPT_WRITEFUNCTION, appendHttpsBody);
    curl_easy_setopt (e, CURLOPT_WRITEDATA, &hop.body);

    if (trustedCertificates.isNotEmpty())
    {
        // libcurl takes a copy of the bytes, so the blob may go out of scope before the transfer
        // starts.
        curl_blob authorities{const_cast<char*> (trustedCertificates.toRawUTF8()),
                              trustedCertificates.getNumBytesAsUTF8(), CURL_BLOB_COPY};
        curl_easy_setopt (e, CURLOPT_CAINFO_BLOB, &authorities);
    }

    if (curl_multi_add_handle (multi.get(), e) != CURLM_OK)
        return hop;

    // Starts at 1 to enter the loop; curl_multi_perform() sets it to 0 once the transfer has
    // ended, well or badly.
    int running = 1;

    while (running > 0)
    {
        // On a thread that JUCE did not start, the exit check is always false and only the timeout
        // ends a slow transfer.
        if (juce::Thread::currentThreadShouldExit() || curl_multi_perform (multi.get(), &running) != CURLM_OK)
        {
            curl_multi_remove_handle (multi.get(), e);
            return hop;
        }

        if (running > 0)
            curl_multi_poll (multi.get(), nullptr, 0, httpsFetchPollMs, nullptr);
    }

    int queued = 0;
    // Stays a failure unless the finished transfer reports its own result below.
    CURLcode result = CURLE_FAILED_INIT;

    while (auto* message = curl_multi_info_read (multi.get(), &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == e)
            result = message->data.result;

    curl_multi_remove_handle (multi.get(), e);

    // Refusing a chunk makes libcurl report a write error, so the flag tells a body over the cap
    // from a transfer that failed.
    if (result != CURLE_OK && ! hop.body.exceeded)
        return hop;

    hop.answered = true;
    curl_easy_getinfo (e, CURLINFO_RESPONSE_CODE, &hop.status);

    char* redirect = nullptr;

    // With following turned off, libcurl gives the address it would have gone to. The text belongs
    // to the easy handle and is copied before that is cleaned up.
    if (curl_easy_getinfo (e, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect != nullptr)
        hop.redirect = juce::String::fromUTF8 (redirect);

    return hop;
}
} // namespace

HttpsFetcher::HttpsFetcher() = default;

HttpsFetcher::HttpsFetcher (juce::String trustedCertificatesPem)
    : trustedCertificates (std::move (trustedCertificatesPem))
{
}

HttpsFetcher::Reply HttpsFetcher::fetch (const juce::String& address, int timeoutMs, int maxBytes) const
{
    const auto start = partsOfHttpsAddress (address);

    if (! isCurlReady() || ! start || start->scheme != "https" || timeoutMs <= 0 || maxBytes < 0)
        return {};

    // One deadline covers all hops: with 5000 ms allowed and 1200 ms spent on the first, the
    // second gets at most 3800 ms.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    auto current = address;

    for (int redirects = 0;; ++redirects)
    {
        const auto remainingMs = (long) (deadline - juce::Time::getMillisecondCounterHiRes());

        // The cast cuts fractions, so less than 1 ms left counts as none. A 0 must not go on to
        // libcurl, which takes it as no time limit.
        if (remainingMs <= 0)
            return {};

        const auto hop = fetchHttpsHop (current, trustedCertificates, remainingMs, (size_t) maxBytes);

        if (! hop.answered)
            return {};

        if (hop.body.exceeded)
            return {(int) hop.status, {}, true};

        // A 3xx answer that names no target, such as 304, is returned like any other reply.
        if (hop.redirect.isEmpty() || hop.status < 300 || hop.status > 399)
            return {(int) hop.status, textOfHttpsBody (hop.body.bytes), false};

        // Redirects stay on HTTPS and on the host asked, and are few.
        const auto next = partsOfHttpsAddress (hop.redirect);

        // The count is tested before the next hop, so maxRedirects redirects are followed and one
        // more gives an empty reply. The host is compared with the first address, not with the
        // previous hop.
        if (redirects == maxRedirects || ! next || next->scheme != "https" ||
            ! next->host.equalsIgnoreCase (start->host))
            return {};

        current = hop.redirect;
    }
}

} // namespace VantLib
