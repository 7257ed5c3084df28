// The HTTPS client against a TLS server on the loopback, with certificates made for the test: an
// answer comes back only from a server whose certificate a trusted authority signed for the host
// asked for; any other server hears nothing of the request.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/HttpsClient.h"
#include "tests/support/SceneFixture.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// ----- certificates made for the test -----

struct Credentials {
    // The server's certificate followed by the authority's, in that order, as IssueServer joins
    // them.
    std::string certificatePem;
    std::string keyPem;
};

std::string ToPem(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The memory belongs to the BIO and has no terminating NUL, so it is copied by its size before
    // BIO_free releases it.
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

std::string ToPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    // With no cipher and no passphrase the key is written unencrypted, so the server can load it
    // without asking for a password.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

// Builds an extension from its textual form and adds it to the certificate. A self-signed
// certificate is passed as its own issuer. It returns void because ASSERT_NE needs that.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    ASSERT_NE(extension, nullptr) << value;
    // The certificate takes a copy, placed at the end by the -1, so the extension made here still
    // has to be freed.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// An authority that signs server certificates for host names.
class TestAuthority {
public:
    // The certificate is self-signed: Fill gets no issuer, and the signature uses the key the
    // certificate itself carries.
    explicit TestAuthority(const char* name) : key_(EVP_EC_gen("P-256")), certificate_(X509_new()) {
        Fill(certificate_, key_, name, nullptr);
        AddExtension(certificate_, certificate_, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate_, certificate_, NID_key_usage, "critical,keyCertSign,cRLSign");
        // Signing comes last because the signature covers the names, dates, key and extensions; a
        // change after it would make the certificate invalid.
        X509_sign(certificate_, key_, EVP_sha256());
    }
    ~TestAuthority() {
        X509_free(certificate_);
        EVP_PKEY_free(key_);
    }
    // Both pointers are owned and freed in the destructor, so a copy would free them twice.
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    std::string Pem() const { return ToPem(certificate_); }

    // A server's certificate naming these hosts (a subjectAltName list such as "DNS:localhost").
    Credentials IssueServer(const char* subjectAltNames) {
        // Each server gets its own key pair. Only its public half goes into the certificate; the
        // private half leaves here as PEM text.
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* certificate = X509_new();
        Fill(certificate, key, "test server", certificate_);
        AddExtension(certificate, certificate_, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(certificate, certificate_, NID_key_usage, "critical,digitalSignature");
        AddExtension(certificate, certificate_, NID_ext_key_usage, "serverAuth");
        // This list is what the client compares the host with. The common name "test server" is
        // not a host, so it cannot make a match.
        AddExtension(certificate, certificate_, NID_subject_alt_name, subjectAltNames);
        // Signed with the authority's key, not the server's own: this is the link a client
        // trusting the authority follows.
        X509_sign(certificate, key_, EVP_sha256());
        // A chain has to start with the server's own certificate, followed by its signer.
        // Everything is text from here on, so both OpenSSL objects can be freed.
        Credentials made{ToPem(certificate) + Pem(), ToPem(key)};
        X509_free(certificate);
        EVP_PKEY_free(key);
        return made;
    }

private:
    void Fill(X509* certificate, EVP_PKEY* key, const char* commonName, X509* issuer) {
        // The field counts from zero, so 2 means version 3, the version that may carry extensions.
        X509_set_version(certificate, 2);
        // Serial numbers must differ under one issuer: the authority's own certificate gets 1, the
        // first server's gets 2.
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), ++serial_);
        // Valid from an hour ago, so a certificate used right after it is made is not refused as
        // not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 24 * 3600);
        X509_set_pubkey(certificate, key);
        // This points into the certificate, so adding an entry changes the certificate directly.
        // It has to be filled before it can serve as the issuer name of a self-signed certificate.
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
        X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
    }

    EVP_PKEY* key_;
    X509* certificate_;
    long serial_ = 0;
};

// ----- a TLS server on the loopback -----

// Answers each request with the status and body set, one connection at a time, and keeps what
// reached it.
class LoopbackTlsServer {
public:
    struct Received {
        std::string method, target, host, contentType, body;
    };

    // Port 0 lets the system pick a free port, so test runs do not collide. The acceptor listens
    // once it is constructed, so a client may connect before the thread reaches its first accept.
    explicit LoopbackTlsServer(const Credentials& credentials)
        : tls_(ssl::context::tls_server), acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        tls_.use_certificate_chain(asio::buffer(credentials.certificatePem));
        tls_.use_private_key(asio::buffer(credentials.keyPem), ssl::context::pem);
        // Started last, when the certificate and key are loaded, since Serve uses them for its
        // first handshake.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackTlsServer() {
        // A plain connection wakes the accept; the loop then sees it is to stop.
        stopping_ = true;
        asio::io_context io;
        tcp::socket knock(io);
        boost::system::error_code ignored;
        knock.connect(acceptor_.local_endpoint(), ignored);
        // The thread uses the acceptor, the TLS context and the mutex, so it must have ended
        // before any member is destroyed.
        thread_.join();
    }
    LoopbackTlsServer(const LoopbackTlsServer&) = delete;
    LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;

    unsigned short port() const { return acceptor_.local_endpoint().port(); }
    // Returns a copy made under the lock, so the caller can look through it while the server's
    // thread goes on.
    std::vector<Received> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // The server's thread reads status and body without the lock while it answers, so change them
    // only between requests, before the next Send.
    int status = 200;
    std::string body = R"({"result":"deleted"})";

private:
    void Serve() {
        while (true) {
            tcp::socket socket(io_);
            boost::system::error_code ec;
            // The calls here report through ec instead of throwing, as an exception leaving the
            // thread would end the whole test program.
            acceptor_.accept(socket, ec);
            if (ec || stopping_) return;
            beast::ssl_stream<tcp::socket> stream(std::move(socket), tls_);
            stream.handshake(ssl::stream_base::server, ec);
            // A client that refused the certificate ends here, having sent nothing.
            if (ec) continue;
            beast::flat_buffer buffer;
            http::request<http::string_body> request;
            http::read(stream, buffer, request, ec);
            // A connection that closes without a full request leaves no record; the stream closes
            // as it goes out of scope and the next client is accepted.
            if (ec) continue;
            {
                std::lock_guard lock(mutex_);
                // Recorded before the answer is written, so once a client has its answer,
                // received() is sure to include the request.
                received_.push_back({std::string(request.method_string()), std::string(request.target()),
                                     std::string(request[http::field::host]),
                                     std::string(request[http::field::content_type]), request.body()});
            }
            // The 11 stands for HTTP/1.1.
            http::response<http::string_body> response{static_cast<http::status>(status), 11};
            response.body() = body;
            // Sets the content length from the body, so it has to follow the body's assignment.
            response.prepare_payload();
            http::write(stream, response, ec);
            // The result is not looked at: a client that has already hung up must not stop the
            // loop.
            stream.shutdown(ec);
        }
    }

    asio::io_context io_;
    ssl::context tls_;
    tcp::acceptor acceptor_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<Received> received_;
    std::thread thread_;
};

class HttpsClientTest : public testsupport::SceneTest {
protected:
    HttpsClientTest() : server(authority.IssueServer("DNS:localhost")) {}

    // Sends through a client trusting these authorities and runs frames until the answer came
    // (the exchange runs on the client's thread: a few seconds at most).
    platform::HttpResponse Send(const std::string& url, const std::string& trusted) {
        platform::HttpsClient::Options options;
        options.trustedAuthoritiesPem = trusted;
        // Shorter than the 20 seconds waited below, so a request that times out still delivers its
        // answer before the test gives up.
        options.timeoutSeconds = 10;
        platform::HttpsClient client(options);
        platform::HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = {{"Content-Type", "application/json"}};
        request.body = R"({ "masterPlayerId": "ACC"})";
        std::optional<platform::HttpResponse> answer;
        client.Send(request, [&](const platform::HttpResponse& r) { answer = r; });
        // The callback must not run inside Send but during a later frame, so callers never have
        // their handler entered before Send has returned.
        EXPECT_FALSE(answer) << "answered inside the call";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!answer && std::chrono::steady_clock::now() < deadline) RunFrames(1);
        EXPECT_TRUE(answer) << "never answered";
        // If no answer came, a default response is returned, so the test carries on to its own
        // checks after the failure noted above.
        return answer.value_or(platform::HttpResponse{});
    }
    // The same server can be addressed by name or by number, which lets a test change only the
    // host the certificate is checked against.
    std::string At(const std::string& host) const {
        return "https://" + host + ":" + std::to_string(server.port()) + "/delete-player";
    }

    // Declared before the server because members are built in this order and the server's
    // certificate is issued by the authority.
    TestAuthority authority{"test authority"};
    LoopbackTlsServer server;
};

TEST_F(HttpsClientTest, AServerCertifiedForTheHostAnswersAndGetsTheRequestAsSent) {
    server.status = 200;
    const platform::HttpResponse response = Send(At("localhost"), authority.Pem());
    EXPECT_TRUE(response.connected) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"result":"deleted"})");
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, "/delete-player");
    // The port is part of the Host header because it is not the default one for https.
    EXPECT_EQ(received[0].host, "localhost:" + std::to_string(server.port()));
    EXPECT_EQ(received[0].contentType, "application/json");
    EXPECT_EQ(received[0].body, R"({ "masterPlayerId": "ACC"})");

    // An error status is an answer all the same.
    server.status = 503;
    const platform::HttpResponse refused = Send(At("localhost"), authority.Pem());
    EXPECT_TRUE(refused.connected);
    EXPECT_EQ(refused.status, 503);
    EXPECT_FALSE(refused.IsSuccess());
}

TEST_F(HttpsClientTest, AServerNotCertifiedForTheHostOrByATrustedAuthorityHearsNothing) {
    // Made in the same way as the fixture's authority but with a key of its own, so it never
    // signed the server's certificate.
    TestAuthority stranger{"another authority"};
    struct Case {
        const char* name;
        std::string url;
        std::string trusted;
        const char* why;
    };
    const char* const certificate = "certificate verify failed";
    // The first three cases fail during the TLS handshake. The last is turned away for its scheme,
    // hence the different reason.
    const Case cases[] = {
        // The certificate names "localhost", not the address.
        {"wrong host name", At("127.0.0.1"), authority.Pem(), certificate},
        {"untrusted authority", At("localhost"), stranger.Pem(), certificate},
        {"the system's authorities", At("localhost"), "", certificate},
        {"plain http", "http://localhost:" + std::to_string(server.port()) + "/delete-player", authority.Pem(),
         "only https"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::HttpResponse response = Send(c.url, c.trusted);
        EXPECT_FALSE(response.connected);
        EXPECT_NE(response.error.find(c.why), std::string::npos) << response.error;
    }
    // The server records only requests read after a completed handshake, so an empty list shows
    // that neither headers nor body were sent.
    EXPECT_TRUE(server.received().empty()) << "no request reached a server the client did not trust";
}

// The time limit covers the whole exchange, the host's lookup too: a lookup that never ends (a
// name server that never answers) holds the request no longer than the limit.
TEST(HttpsExchange, ALookUpThatNeverEndsTakesNoLongerThanTheTimeLimit) {
    // State shared between the test and the lookup, which goes on waiting after Exchange has
    // returned.
    struct Held {
        std::mutex mutex;
        std::condition_variable released;
        bool release = false;
        bool asked = false;
    };
    // Shared ownership, because the lookup can outlive this test's scope; its captured copy keeps
    // the mutex and the flags alive until it ends.
    auto held = std::make_shared<Held>();
    platform::HttpsClient::Options options;
    options.timeoutSeconds = 0.2;
    options.lookUp = [held](const std::string&, std::string&) {
        std::unique_lock lock(held->mutex);
        held->asked = true;
        // Waiting gives up the mutex, so the test can lock it below. The condition is tested again
        // on each wake, so a stray wake-up does not end the wait.
        held->released.wait(lock, [&] { return held->release; });
        return std::vector<std::string>{"127.0.0.1"};
    };
    platform::HttpRequest request;
    request.url = "https://never-answers.example/delete-player";
    const platform::HttpResponse response = platform::HttpsClient::Exchange(request, options);
    // It returned while the lookup still waits.
    EXPECT_FALSE(response.connected);
    EXPECT_NE(response.error.find("looking up never-answers.example took longer than the time limit"), std::string::npos)
        << response.error;
    {
        std::lock_guard lock(held->mutex);
        // Shows that the time limit ran out during the lookup, not before it had begun.
        EXPECT_TRUE(held->asked);
        // Lets the waiting lookup finish, so no thread stays blocked for the rest of the test run.
        held->release = true;
    }
    held->released.notify_all();

    // A lookup that finds nothing is said as such.
    options.lookUp = [](const std::string&, std::string& error) {
        error = "Host not found";
        return std::vector<std::string>{};
    };
    // An empty list fails the exchange, and the lookup's own text becomes the response's error
    // unchanged.
    EXPECT_EQ(platform::HttpsClient::Exchange(request, options).error, "Host not found");
}

TEST(HttpUrlTest, ReadsTheHostThePortAndThePath) {
    struct Case {
        const char* url;
        bool valid;
        const char* scheme;
        const char* host;
        const char* port;
        const char* path;
    };
    // A missing port stays empty and a missing path becomes "/", while "host:" with no digits is
    // refused. Brackets around an IPv6 address are dropped from the host, and "%20" is kept as
    // written, not decoded.
    const Case cases[] = {
        {"https://chat.example/delete-player", true, "https", "chat.example", "", "/delete-player"},
        {"https://localhost:8443/a/b", true, "https", "localhost", "8443", "/a/b"},
        {"https://[::1]:8443/x", true, "https", "::1", "8443", "/x"},
        {"https://host", true, "https", "host", "", "/"},
        {"https://host:/x", false, "", "", "", ""},
        {"https://host:80a/x", false, "", "", "", ""},
        {"https:///x", false, "", "", "", ""},
        {"no address", false, "", "", "", ""},
        {"ht\"tps://host/x", false, "", "", "", ""},
        {"h{t}tps://host/x", false, "", "", "", ""},
        {"1https://host/x", false, "", "", "", ""},
        {"svn+ssh.2://host/x", true, "svn+ssh.2", "host", "", "/x"},
        {"https://ho\"st/x", false, "", "", "", ""},
        {"https://user@host/x", false, "", "", "", ""},
        {"https://[::1\"]/x", false, "", "", "", ""},
        {"https://host/a b", false, "", "", "", ""},
        {"https://host/a\"b", false, "", "", "", ""},
        {"https://my_host-1.example/a?b=c&d=%20", true, "https", "my_host-1.example", "", "/a?b=c&d=%20"},
    };
    // A NUL in the scheme, in the host, in the path.
    for (const std::string& withNul : {std::string("ht\0tps://host/x", 15), std::string("https://ho\0st/x", 15),
                                       std::string("https://host/\0x", 15)}) {
        platform::HttpUrl url;
        // The strings are built with an explicit length of 15, as a plain literal would end at its
        // NUL. A failure prints where the NUL stands: 2, 10 or 13.
        EXPECT_FALSE(platform::HttpUrl::Parse(withNul, url)) << withNul.find('\0');
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        platform::HttpUrl url;
        ASSERT_EQ(platform::HttpUrl::Parse(c.url, url), c.valid);
        // For a refused address only the refusal is checked; the empty columns in its row are not
        // compared with url.
        if (!c.valid) continue;
        EXPECT_EQ(url.scheme, c.scheme);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.path, c.path);
    }
}

}  // namespace
