#pragma once
// One HTTP request and its answer, for the few calls the game makes outside the backend client.
// A client sends the request and calls back once, on the main thread, in a later frame; it tells
// an answer with any status apart from no answer at all.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct HttpResponse {
    // False when no answer came (the host could not be reached, or the exchange broke off).
    bool connected = false;
    int status = 0;
    std::string body;
    // Why no answer came; empty when one did.
    std::string error;

    bool IsSuccess() const { return connected && status >= 200 && status < 300; }
};

class HttpClient {
public:
    using OnDone = std::function<void(const HttpResponse&)>;

    HttpClient() = default;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    virtual ~HttpClient() = default;

    // Returns at once and never throws; onDone runs exactly once, later, on the main thread.
    virtual void Send(const HttpRequest& request, OnDone onDone) = 0;
};

// The parts of an address "scheme://host[:port]/path"; none of them when the text is not one. The
// host is without its port (an IPv6 host without its brackets); the port is empty when the
// address names none. Each part holds only what its kind may (RFC 3986, without user names or
// encoded hosts): the scheme letters, digits, "+", "-" and "."; the host a name of letters,
// digits, "-", "." and "_", or an IPv6 address; the port digits; the path printable characters
// but blanks, quotes, angle brackets, braces and the like.
struct HttpUrl {
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
    static bool Parse(const std::string& url, HttpUrl& out);
};

}  // namespace platform
