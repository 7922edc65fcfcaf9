/*
 * Serves HTTPS on the loopback interface from a single background thread, with a key and
 * certificate made in memory. The constructor prepares the TLS context, binds a port and starts
 * the thread, which takes one client at a time, reads the request's head, records its path, asks
 * the handler and writes the reply before it closes the connection. The handler runs on that
 * thread, so state it shares with a test needs its own protection. The request list is guarded by
 * requestLock, and the destructor joins the thread before it closes the listener.
 */
#include "LocalHttpsServer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace tovi::test::frame
{

/** A key and a self-signed certificate for 127.0.0.1 and localhost, and a server context. */
struct LocalHttpsServer::Tls
{
    // The signature covers the fields as they stand when it is made, so names, dates, key and
    // extension are all set before X509_sign.
    Tls()
    {
        key = EVP_EC_gen ("P-256");
        certificate = X509_new();
        // The version field counts from zero: 2 means X.509 version 3, the one that allows
        // extensions.
        X509_set_version (certificate, 2);
        ASN1_INTEGER_set (X509_get_serialNumber (certificate), 1);
        // Offsets in seconds from now: valid from an hour ago until 24 hours ahead. The hour back
        // leaves room for small clock differences.
        X509_gmtime_adj (X509_getm_notBefore (certificate), -3600);
        X509_gmtime_adj (X509_getm_notAfter (certificate), 24 * 3600);
        X509_set_pubkey (certificate, key);

        auto* name = X509_get_subject_name (certificate);
        X509_NAME_add_entry_by_txt (name, "CN", MBSTRING_ASC, (const unsigned char*) "127.0.0.1", -1, -1, 0);
        // Issuer and subject are the same, so a client can trust this certificate directly as its
        // own root.
        X509_set_issuer_name (certificate, name);

        X509V3_CTX extensionContext;
        X509V3_set_ctx_nodb (&extensionContext);
        X509V3_set_ctx (&extensionContext, certificate, certificate, nullptr, nullptr, 0);
        // Clients match the host against these names. The address needs an IP entry, since a DNS
        // entry does not match a literal address.
        auto* names = X509V3_EXT_conf_nid (nullptr, &extensionContext, NID_subject_alt_name,
                                           "IP:127.0.0.1,DNS:localhost");
        // The certificate stores a copy of the extension, so this one is freed here.
        X509_add_ext (certificate, names, -1);
        X509_EXTENSION_free (names);
        X509_sign (certificate, key, EVP_sha256());

        context = SSL_CTX_new (TLS_server_method());
        // The context takes its own references to certificate and key, which is why the destructor
        // still releases all three.
        SSL_CTX_use_certificate (context, certificate);
        SSL_CTX_use_PrivateKey (context, key);
    }

    ~Tls()
    {
        SSL_CTX_free (context);
        X509_free (certificate);
        EVP_PKEY_free (key);
    }

    juce::String certificatePem() const
    {
        auto* bio = BIO_new (BIO_s_mem());
        PEM_write_bio_X509 (bio, certificate);
        char* data = nullptr;
        const auto length = BIO_get_mem_data (bio, &data);
        // data points into the BIO's buffer, so the text has to be copied before BIO_free.
        const auto pem = juce::String::fromUTF8 (data, (int) length);
        BIO_free (bio);
        return pem;
    }

    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    SSL_CTX* context = nullptr;
};

namespace
{
std::string statusLine (int status)
{
    const char* reason = status == 200   ? "OK"
                         : status == 302 ? "Found"
                         : status == 404 ? "Not Found"
                                         : "Status";
    return "HTTP/1.1 " + std::to_string (status) + " " + reason + "\r\n";
}
} // namespace

// certificate is read from tls, so tls has to stay declared before it in the class; members are
// initialised in declaration order.
LocalHttpsServer::LocalHttpsServer (Handler handlerToUse)
    : handler (std::move (handlerToUse))
    , tls (std::make_unique<Tls>())
    , certificate (tls->certificatePem())
{
    // A client that stops reading (a reply over its cap) must not end the test program.
    std::signal (SIGPIPE, SIG_IGN);

    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reads back into address.
    address.sin_port = 0;
    socklen_t length = sizeof (address);

    // On failure no thread starts and the port stays 0; the destructor copes with both a missing
    // thread and a missing listener.
    if (listener < 0 || ::bind (listener, (sockaddr*) &address, sizeof (address)) != 0 ||
        ::listen (listener, 8) != 0 || ::getsockname (listener, (sockaddr*) &address, &length) != 0)
        return;

    port = ntohs (address.sin_port);
    // Started last, when the members the thread uses are set. The socket already listens, so a
    // client may connect as soon as the constructor returns.
    thread = std::thread ([this] { serve(); });
}

LocalHttpsServer::~LocalHttpsServer()
{
    stopping = true;

    // Joining first keeps the thread from polling a descriptor that is already closed. An idle
    // server notices the flag within about 20 ms.
    if (thread.joinable())
        thread.join();

    if (listener >= 0)
        ::close (listener);
}

juce::String LocalHttpsServer::getBaseAddress() const
{
    return "https://127.0.0.1:" + juce::String (port) + "/";
}

// Returns a copy made under the lock, as the server thread may be appending meanwhile.
juce::StringArray LocalHttpsServer::getRequests() const
{
    const juce::ScopedLock sl (requestLock);
    return requests;
}

void LocalHttpsServer::serve()
{
    while (! stopping)
    {
        pollfd waiting{listener, POLLIN, 0};

        // The short timeout is what lets the loop look at stopping again; a timeout and an error
        // both lead back there.
        if (::poll (&waiting, 1, 20) <= 0)
            continue;

        const int client = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

        if (client < 0)
            continue;

        // A client that goes quiet never holds the server for long.
        timeval limit{5, 0};
        ::setsockopt (client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof (limit));
        ::setsockopt (client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof (limit));
        // answer leaves the socket open, as SSL_set_fd does not hand over ownership, so it is
        // closed here.
        answer (client);
        ::close (client);
    }
}

void LocalHttpsServer::answer (int socket)
{
    auto* ssl = SSL_new (tls->context);
    SSL_set_fd (ssl, socket);

    // A failed handshake skips to SSL_free and records no request.
    if (SSL_accept (ssl) == 1)
    {
        std::string request;
        char buffer[4096];

        // The head may arrive in pieces, so the end mark is sought in everything received. The cap
        // is tested before a read, so the text can reach 65535 + 4096 = 69631 bytes.
        while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 65536)
        {
            const int received = SSL_read (ssl, buffer, (int) sizeof (buffer));

            if (received <= 0)
                break;

            request.append (buffer, (size_t) received);
        }

        // "GET /a?b=1 HTTP/1.1" gives three tokens, the second being "/a?b=1". Other methods are
        // neither recorded nor answered.
        const auto firstLine = juce::StringArray::fromTokens (
            juce::String (request).upToFirstOccurrenceOf ("\r\n", false, false), " ", {});

        if (firstLine.size() == 3 && firstLine[0] == "GET")
        {
            {
                // The lock is released before the handler runs, so a slow handler does not hold up
                // getRequests.
                const juce::ScopedLock sl (requestLock);
                requests.add (firstLine[1]);
            }

            const auto response = handler (firstLine[1]);
            // Converted to UTF-8 first, because Content-Length counts bytes: "ö" counts as 2.
            const std::string body = response.body.toStdString();
            std::string reply = statusLine (response.status) + "Content-Type: text/plain\r\n" +
                                "Content-Length: " + std::to_string (body.size()) +
                                "\r\nConnection: close\r\n";

            if (response.location.isNotEmpty())
                reply += "Location: " + response.location.toStdString() + "\r\n";

            reply += "\r\n" + body;

            // Continues where the last write ended, and gives up when the client has gone or the
            // send limit expires.
            for (size_t sent = 0; sent < reply.size();)
            {
                const int written = SSL_write (ssl, reply.data() + sent, (int) (reply.size() - sent));

                if (written <= 0)
                    break;

                sent += (size_t) written;
            }

            SSL_shutdown (ssl);
        }
    }

    SSL_free (ssl);
}

} // namespace tovi::test::frame
