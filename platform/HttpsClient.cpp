#include "platform/HttpsClient.h"

#include <openssl/ssl.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

bool IsAddress(const std::string& host) {
    error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

using Clock = std::chrono::steady_clock;

// The system's name lookup of a host, its addresses as text.
std::vector<std::string> SystemLookUp(const std::string& host, std::string& error) {
    asio::io_context io;
    tcp::resolver resolver(io);
    error_code ec;
    const tcp::resolver::results_type results = resolver.resolve(host, "443", ec);
    std::vector<std::string> addresses;
    if (ec) {
        error = ec.message();
        return addresses;
    }
    for (const auto& entry : results) addresses.push_back(entry.endpoint().address().to_string());
    return addresses;
}

// Looks the host up on a thread of its own, waiting for it until the deadline: the system's
// lookup cannot be stopped, so one still running then is left to end on its own, and its answer
// dropped. None when it found nothing in time (error says why).
std::optional<std::vector<std::string>> LookUpBefore(const std::string& host, const HttpsOptions& options,
                                                     Clock::time_point deadline, std::string& error) {
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool over = false;
        std::vector<std::string> addresses;
        std::string error;
    };
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, lookUp = options.lookUp] {
        std::string why;
        std::vector<std::string> addresses = lookUp ? lookUp(host, why) : SystemLookUp(host, why);
        std::lock_guard lock(lookup->mutex);
        lookup->addresses = std::move(addresses);
        lookup->error = std::move(why);
        lookup->over = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->over; })) {
        error = "looking up " + host + " took longer than the time limit";
        return std::nullopt;
    }
    if (lookup->addresses.empty()) {
        error = lookup->error.empty() ? "no address found for " + host : lookup->error;
        return std::nullopt;
    }
    return lookup->addresses;
}

using ResponseParser = http::response_parser<http::string_body>;

// How every answer is read: at most maxResponseBytes of body.
void Configure(ResponseParser& parser, const HttpsOptions& options) { parser.body_limit(options.maxResponseBytes); }

// The answer a parser that read a whole one holds.
void TakeAnswer(const ResponseParser& parser, HttpResponse& response) {
    response.connected = true;
    response.status = static_cast<int>(parser.get().result_int());
    response.body = parser.get().body();
}

// One exchange, step by step on the io context: connect to the host's addresses, TLS handshake
// (the certificate and its name are checked there), write the request, read the answer, close;
// all of it before the deadline.
class Conversation : public std::enable_shared_from_this<Conversation> {
public:
    Conversation(asio::io_context& io, ssl::context& tls, const HttpRequest& request, const HttpUrl& url,
                 const HttpsClient::Options& options, HttpResponse& response, Clock::time_point deadline)
        : request_(request), url_(url), options_(options), response_(response), stream_(io, tls), deadline_(deadline) {}

    void Start(const std::vector<tcp::endpoint>& endpoints) {
        // The name the certificate must carry, and the one the server is told it is asked as.
        stream_.set_verify_mode(ssl::verify_peer);
        stream_.set_verify_callback(ssl::host_name_verification(url_.host));
        if (!IsAddress(url_.host) && !SSL_set_tlsext_host_name(stream_.native_handle(), url_.host.c_str())) {
            response_.error = "the host name cannot be sent";
            return;
        }
        beast::get_lowest_layer(stream_).expires_at(deadline_);
        Connect(endpoints);
    }

private:
    bool Failed(const error_code& ec) {
        if (!ec) return false;
        response_.error = ec.message();
        return true;
    }

    void Connect(const std::vector<tcp::endpoint>& endpoints) {
        beast::get_lowest_layer(stream_).async_connect(endpoints, [self = shared_from_this()](error_code ec, const tcp::endpoint&) {
            if (self->Failed(ec)) return;
            self->stream_.async_handshake(ssl::stream_base::client, [self](error_code handshake) {
                if (self->Failed(handshake)) return;
                self->Write();
            });
        });
    }

    void Write() {
        const http::verb verb = http::string_to_verb(request_.method);
        if (verb == http::verb::unknown) {
            response_.error = "no HTTP method is named " + request_.method;
            return;
        }
        message_ = {verb, url_.path, 11};
        message_.set(http::field::host, url_.port.empty() ? url_.host : url_.host + ":" + url_.port);
        for (const auto& [name, value] : request_.headers) message_.set(name, value);
        message_.body() = request_.body;
        message_.prepare_payload();
        http::async_write(stream_, message_, [self = shared_from_this()](error_code ec, std::size_t) {
            if (self->Failed(ec)) return;
            self->Read();
        });
    }

    void Read() {
        Configure(parser_, options_);
        http::async_read(stream_, buffer_, parser_, [self = shared_from_this()](error_code ec, std::size_t) {
            if (self->Failed(ec)) return;
            TakeAnswer(self->parser_, self->response_);
            // The answer is in; a server that drops the connection without closing TLS changes nothing.
            self->stream_.async_shutdown([self](error_code) {});
        });
    }

    const HttpRequest& request_;
    const HttpUrl& url_;
    const HttpsClient::Options& options_;
    HttpResponse& response_;
    beast::ssl_stream<beast::tcp_stream> stream_;
    const Clock::time_point deadline_;
    http::request<http::string_body> message_;
    beast::flat_buffer buffer_;
    ResponseParser parser_;
};

}  // namespace

HttpsClient::HttpsClient(Options options) : options_(std::move(options)), replies_(options_.timing) {}

HttpsClient::~HttpsClient() { worker_.Finish(); }

HttpResponse HttpsClient::Exchange(const HttpRequest& request, const Options& options) {
    HttpResponse response;
    HttpUrl url;
    if (!HttpUrl::Parse(request.url, url)) {
        response.error = "not an address: " + request.url;
        return response;
    }
    if (url.scheme != "https") {
        response.error = "only https requests leave the machine";
        return response;
    }
    // The time limit covers the whole exchange, the host's lookup first.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.timeoutSeconds));
    std::vector<tcp::endpoint> endpoints;
    {
        std::string error;
        const std::optional<std::vector<std::string>> addresses = LookUpBefore(url.host, options, deadline, error);
        if (!addresses) {
            response.error = error;
            return response;
        }
        // The address's port is digits only; five of them at most make a port.
        unsigned long port = 443;
        if (!url.port.empty()) port = url.port.size() <= 5 ? std::stoul(url.port) : 0;
        if (port == 0 || port > 65535) {
            response.error = "no port " + url.port;
            return response;
        }
        for (const std::string& text : *addresses) {
            error_code ec;
            const asio::ip::address address = asio::ip::make_address(text, ec);
            if (!ec) endpoints.emplace_back(address, static_cast<unsigned short>(port));
        }
        if (endpoints.empty()) {
            response.error = "no usable address for " + url.host;
            return response;
        }
    }
    try {
        ssl::context tls(ssl::context::tls_client);
        SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
        if (options.trustedAuthoritiesPem.empty()) {
            tls.set_default_verify_paths();
        } else {
            tls.add_certificate_authority(asio::buffer(options.trustedAuthoritiesPem));
        }
        asio::io_context io;
        std::make_shared<Conversation>(io, tls, request, url, options, response, deadline)->Start(endpoints);
        io.run();
    } catch (const std::exception& e) {
        response = {};
        response.error = e.what();
    }
    if (!response.connected && response.error.empty()) response.error = "no answer";
    return response;
}

HttpResponse HttpsClient::ReadAnswer(std::string_view bytes, const Options& options) {
    HttpResponse response;
    ResponseParser parser;
    Configure(parser, options);
    error_code ec;
    while (!bytes.empty() && !parser.is_done()) {
        const std::size_t used = parser.put(asio::buffer(bytes.data(), bytes.size()), ec);
        if (ec == http::error::need_more) {
            ec = {};
            if (used == 0) break;
        }
        if (ec) break;
        bytes.remove_prefix(used);
    }
    // The connection ends here: an answer whose body runs to the end of it is whole now.
    if (!ec && !parser.is_done() && parser.got_some()) parser.put_eof(ec);
    if (ec || !parser.is_done()) {
        response.error = ec ? ec.message() : "the answer ends early";
        return response;
    }
    TakeAnswer(parser, response);
    return response;
}

void HttpsClient::Send(const HttpRequest& request, OnDone onDone) {
    auto response = std::make_shared<HttpResponse>();
    const ReplyQueue::Ticket ticket = replies_.Reserve([response, onDone = std::move(onDone)] {
        if (onDone) onDone(*response);
    });
    worker_.Post([this, request, response, ticket] {
        *response = Exchange(request, options_);
        replies_.MarkReady(ticket);
    });
}

}  // namespace platform
