#pragma once
// What the local backend's sources share. Only for LocalBackend's own sources.
#include <exception>
#include <string>
#include <utility>

#include "platform/BackendClient.h"

namespace platform {
class LocalBackend;
}

namespace platform::local_backend {

// A refused request: thrown inside the backend's work, answered through the caller's failure
// callback with the error it carries.
struct Failure : std::exception {
    BackendError error;
    explicit Failure(BackendError e) : error(std::move(e)) {}
    const char* what() const noexcept override { return error.errorMessage.c_str(); }
};

[[noreturn]] inline void Fail(int httpCode, std::string status, BackendError::Code code, std::string message) {
    BackendError error;
    error.httpCode = httpCode;
    error.httpStatus = std::move(status);
    error.errorCode = code;
    error.errorMessage = std::move(message);
    throw Failure(std::move(error));
}

// The inventory and equipment functions (LocalBackend_Inventory.cpp).
void RegisterInventoryFunctions(LocalBackend& backend);

// The schema step of the account tables and the policies' title data (LocalBackendAccounts.cpp).
extern const char* const ACCOUNT_MIGRATION;

}  // namespace platform::local_backend
