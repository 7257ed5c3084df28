#include "engine/Log.h"
#include "server/CloudHelper.h"

void CloudHelper::SubmitEvent(const std::string& eventName, const EventProperties& properties) {
    if (!backend) {
        engine::Log::Warning("CloudHelper: No backend client; the event " + eventName + " is not sent");
        return;
    }
    platform::WritePlayerEventRequest request;
    request.eventName = eventName;
    request.body = properties.is_object() ? properties : EventProperties::object();
    backend->WritePlayerEvent(
        request, [](const platform::NoResult&) {},
        [](const platform::BackendError& error) { engine::Log::Error(error.Report()); });
}
