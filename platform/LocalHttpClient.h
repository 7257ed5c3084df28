#pragma once
// The HTTP client of the embedded game: the one request the game sends outside the backend (the
// chat server's account deletion, POST .../delete-player) is answered by the local backend in
// this process. Any other request gets 404; no request leaves the machine.
#include <memory>

#include "platform/HttpClient.h"
#include "platform/LocalBackend.h"

namespace platform {

class LocalHttpClient : public HttpClient {
public:
    explicit LocalHttpClient(std::shared_ptr<LocalBackend> backend) : backend_(std::move(backend)) {}
    void Send(const HttpRequest& request, OnDone onDone) override;

private:
    std::shared_ptr<LocalBackend> backend_;
};

}  // namespace platform
