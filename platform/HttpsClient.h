#pragma once
// The HTTP client for requests that leave the machine: HTTPS only, TLS 1.2 or later, the server's
// certificate checked against the trusted authorities and the name in it against the host asked
// for (a plain "http" address, a certificate no trusted authority signed or one for another host
// is refused before anything is sent). Each request runs on the client's own thread, within a
// time limit for the whole exchange; its answer comes back on the main thread, in a later frame.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HttpClient.h"
#include "platform/ReplyQueue.h"
#include "platform/WorkerThread.h"

namespace platform {

// How an HTTPS client trusts, waits and reads.
struct HttpsOptions {
    // The trusted authorities as PEM text; empty: the system's.
    std::string trustedAuthoritiesPem;
    // The most one exchange may take, from looking the host up to the answer's last byte.
    double timeoutSeconds = 15;
    // Finds the addresses (as text) of a host; empty: the system's name lookup. Tests stand in
    // for it. It may block as long as it likes: the exchange waits for it only until its time
    // limit, and leaves a lookup still running then to end on its own. Sets error when it finds
    // none.
    std::function<std::vector<std::string>(const std::string& host, std::string& error)> lookUp;
    // An answer longer than this is cut off as no answer.
    std::size_t maxResponseBytes = 1 << 20;
    ReplyQueue::Timing timing = ReplyQueue::Timing::WHEN_READY;
};

class HttpsClient : public HttpClient {
public:
    using Options = HttpsOptions;

    explicit HttpsClient(Options options = {});
    // Waits for the requests already sent (each within its time limit) and drops their answers.
    ~HttpsClient() override;

    void Send(const HttpRequest& request, OnDone onDone) override;

    // One exchange, on the calling thread: the client's thread runs it for Send.
    static HttpResponse Exchange(const HttpRequest& request, const Options& options);
    // The answer these bytes make as the exchange reads one off the connection (the same parser,
    // limits and checks), the connection ending after them: not connected, with error, when they
    // are no whole answer. For the fuzz target of the answers' heads.
    static HttpResponse ReadAnswer(std::string_view bytes, const Options& options);

private:
    Options options_;
    ReplyQueue replies_;
    // Last, so that it is finished first: the requests still running use everything above.
    WorkerThread worker_;
};

}  // namespace platform
