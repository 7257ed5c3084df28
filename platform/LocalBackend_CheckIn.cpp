// The check-in, in its least form: it answers with the server's version only.
#include "platform/LocalBackendInternal.h"

namespace platform {

Json local_backend::CheckIn(LocalBackend::FunctionContext&) {
    Json reply = Json::object();
    reply["version"] = 42117;
    return reply;
}

}  // namespace platform
