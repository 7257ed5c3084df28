#pragma once
// An HTTP client that records every request and answers each with the response a test set, in a
// later frame.
#include <vector>

#include "engine/Scene.h"
#include "platform/HttpClient.h"

namespace testsupport {

class RecordingHttpClient : public platform::HttpClient {
public:
    std::vector<platform::HttpRequest> requests;
    platform::HttpResponse answer{true, 200, "{}", ""};

    void Send(const platform::HttpRequest& request, OnDone onDone) override {
        requests.push_back(request);
        engine::Scene::PostToMainThread([onDone = std::move(onDone), response = answer] {
            if (onDone) onDone(response);
        });
    }
};

}  // namespace testsupport
