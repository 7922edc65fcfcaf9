#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** Fetches one small text over HTTPS, for the update check: GET only, the server's certificate
    checked against the system's trusted authorities (or the ones given), redirects followed at
    most maxRedirects times and only to HTTPS on the same host, within one time-out for the
    whole fetch and a cap on the reply's size.

    A fetch runs on the calling thread and returns early, with no reply, once that thread is a
    juce::Thread that has been asked to exit.
*/
class HttpsFetcher
{
public:
    struct Reply
    {
        /** The HTTP status of the last response; 0 when none came (no connection, a refused
            certificate or redirect, the time-out, a cancelled fetch). */
        int status = 0;

        /** The body of that response; empty when it did not fit the cap. */
        juce::String text;

        /** The body went beyond the cap; reading stopped there. */
        bool exceededCap = false;
    };

    static constexpr int maxRedirects = 5;

    /** Trusts the system's certificate authorities. */
    HttpsFetcher();

    /** Trusts only the given certificates (PEM text). */
    explicit HttpsFetcher (juce::String trustedCertificatesPem);

    Reply fetch (const juce::String& address, int timeoutMs, int maxBytes) const;

private:
    juce::String trustedCertificates;
};

} // namespace VantLib
