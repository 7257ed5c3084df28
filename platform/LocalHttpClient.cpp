/*
 * Matches scheme, path and method exactly: account deletion passes to the backend together with
 * its callback, while other requests, or a client holding no backend, end in a 404 posted to the
 * main thread.
 */
#include "platform/LocalHttpClient.h"

#include "engine/Scene.h"

namespace platform {

void LocalHttpClient::Send(const HttpRequest& request, OnDone onDone) {
    HttpUrl url;
    if (backend_ && HttpUrl::Parse(request.url, url) && url.scheme == "https" && url.path == "/delete-player" &&
        request.method == "POST") {
        backend_->DeletePlayer(request.body, std::move(onDone));
        return;
    }
    HttpResponse response;
    response.connected = true;
    response.status = 404;
    response.body = "not found";
    // Never inside the call: a later frame, as every answer.
    engine::Scene::PostToMainThread([onDone = std::move(onDone), response] {
        if (onDone) onDone(response);
    });
}

}  // namespace platform
