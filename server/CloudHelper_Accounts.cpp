#include "engine/Log.h"
#include "server/CloudHelper.h"

bool CloudHelper::HandleBan(const platform::BackendError& error) {
    if (error.errorCode != platform::BackendError::Code::ACCOUNT_BANNED) return false;
    // The last entry of the details names the reason.
    const std::string reason = error.errorDetails.empty() ? std::string() : error.errorDetails.back().first;
    engine::Log::Error("Account was banned for: " + reason);
    return true;
}
