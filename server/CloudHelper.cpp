/*
 * Sends the game's server calls one at a time from a queue and routes each outcome to the caller's
 * callbacks. Enqueue adds a call, SendNext moves the front one into currentCall and hands it to
 * the backend, and the answer returns through OnReply or OnRequestError. Both go through Finish,
 * which accepts just the first outcome and frees the slot, so that Update can send the next call.
 * CheckTimeOut gives up on a call that takes too long. Enqueue and the RunAfter functions need a
 * live instance and log an error without one.
 */
#include "server/CloudHelper.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/Assert.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"

namespace {

// Clock comparisons forgive rounding, as the engine's own do.
constexpr double CLOCK_EPSILON = 1e-9;

// The variable exists so that its initialiser registers the reset during static initialisation.
// These members are static and outlive any one client, so they have to be put back explicitly.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    CloudHelper::backend.reset();
    CloudHelper::state = {};
    CloudHelper::onStoryStateChanged.Clear();
    CloudHelper::onBanned.Clear();
});

// The readable name of an exception's type, for the report's full text.
std::string TypeName(const std::exception& e) {
    // For a polymorphic type, typeid on a reference gives the thrown object's own type, not
    // std::exception. The demangled text is allocated with malloc, so it is copied into the string
    // before being freed; if demangling fails, the raw name is used.
    const char* mangled = typeid(e).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && readable) ? readable : mangled;
    std::free(readable);
    return name;
}

}  // namespace

// A sent call. `over` is set by the first of its reply, its error and its time-out; whatever
// comes after that is dropped.
struct CloudHelper::InFlight {
    CloudscriptCall call;
    bool over = false;
    bool timedOut = false;
};

void CloudHelper::Awake() {
    ListenToSaveFile();
    // The time-out is checked once the frame's replies have been delivered: a reply that came
    // during a long frame is not dropped as late.
    const engine::Ref<CloudHelper> self(this);
    endOfFrameListener_ = scene().endOfFrame().Add([self] {
        if (self && self->isActiveAndEnabled()) self->CheckTimeOut();
    });
}

// Undoes what Awake hooked up. The handlers given to the backend capture the call record and not
// this client, so an answer may still arrive afterwards.
void CloudHelper::OnDestroy() {
    scene().endOfFrame().Remove(endOfFrameListener_);
    for (const auto& stop : saveFileListeners_) stop();
    saveFileListeners_.clear();
}

// The callback is a by-value parameter, so the coroutine keeps its own copy alive across the wait.
engine::Routine CloudHelper::RunAfterRoutine(float seconds, engine::Callback<void()> fn) {
    co_await engine::Seconds(seconds);
    if (fn) fn();
}

void CloudHelper::RunAfter(float seconds, std::function<void()> fn) {
    if (!instance) {
        engine::Log::Error("CloudHelper: RunAfter without a server client; the action will not run");
        return;
    }
    instance->StartRoutine(RunAfterRoutine(seconds, std::move(fn)));
}

// Differs from RunAfterRoutine in waiting for real seconds instead of engine seconds.
engine::Routine CloudHelper::RunAfterRealtimeRoutine(float seconds, engine::Callback<void()> fn) {
    co_await engine::RealSeconds(seconds);
    if (fn) fn();
}

void CloudHelper::RunAfterRealtime(float seconds, std::function<void()> fn) {
    if (!instance) {
        engine::Log::Error("CloudHelper: RunAfterRealtime without a server client; the action will not run");
        return;
    }
    instance->StartRoutine(RunAfterRealtimeRoutine(seconds, std::move(fn)));
}

// Nothing is sent while a call is out, so calls reach the backend in the order they were queued.
void CloudHelper::Update() {
    if (!currentCall) SendNext();
}

void CloudHelper::CheckTimeOut() {
    if (!currentCall) return;
    if (engine::Time::realtimeSinceStartup() <= currentCallStartTime + CALL_TIMEOUT_SECONDS + CLOCK_EPSILON) return;
    // The slot is emptied and the call marked over before the callback runs, so the callback sees
    // no running call and a late answer is refused by Finish.
    std::shared_ptr<InFlight> call = std::move(currentCall);
    currentCall.reset();
    call->over = true;
    call->timedOut = true;
    engine::Log::Error("Call " + call->call.functionName + " timed out!");
    // A caller that waits hears of the time-out even when it gave only an error callback.
    const Callback& callback = call->call.onTimeout ? call->call.onTimeout : call->call.onError;
    RunCallback(callback, "time-out", call->call.functionName);
    // The next call goes out in the same frame.
    if (!currentCall) SendNext();
}

void CloudHelper::SendNext() {
    const double now = engine::Time::realtimeSinceStartup();
    if (cloudscriptQueue.empty()) return;
    auto call = std::make_shared<InFlight>();
    call->call = std::move(cloudscriptQueue.front());
    cloudscriptQueue.pop_front();
    // The slot must be filled before Send, which can finish the call at once, for instance when
    // there is no backend. Filled afterwards, it would hold a finished call and block the queue
    // until the time-out.
    currentCall = call;
    currentCallStartTime = now;
    Send(std::move(call));
}

// Hands the call to the backend. A missing backend or an exception thrown while starting becomes a
// REQUEST_NOT_STARTED error, so the caller hears of it the same way as of other request errors.
void CloudHelper::Send(std::shared_ptr<InFlight> call) {
    if (!backend) {
        platform::BackendError error;
        error.errorCode = platform::BackendError::Code::REQUEST_NOT_STARTED;
        error.errorMessage = "there is no backend client";
        OnRequestError(call, error);
        return;
    }
    platform::ExecuteFunctionRequest request;
    // Name and parameters are copied, not moved, because the call record still needs them for logs
    // and error reports.
    request.functionName = call->call.functionName;
    request.functionParameter = call->call.fParams;
    request.revision = platform::ExecuteFunctionRequest::Revision::LIVE;
    try {
        backend->ExecuteFunction(
            request, [call](const platform::ExecuteFunctionResult& result) { OnReply(call, result); },
            [call](const platform::BackendError& error) { OnRequestError(call, error); });
    } catch (const engine::CheckFailure&) {
        throw;
    } catch (const std::exception& e) {
        platform::BackendError error;
        error.errorCode = platform::BackendError::Code::REQUEST_NOT_STARTED;
        error.errorMessage = e.what();
        // If the backend had already answered before it threw, Finish drops this second outcome.
        OnRequestError(call, error);
    }
}

// Returns true for the first outcome of a call and false for later ones, which the caller must
// then ignore.
bool CloudHelper::Finish(const std::shared_ptr<InFlight>& call) {
    if (call->over) {
        engine::Log::Warning("CloudHelper: Dropped an answer to " + call->call.functionName +
                             (call->timedOut ? ", which had already timed out" : ", which was already answered"));
        return false;
    }
    call->over = true;
    // The slot is cleared only if it still holds this call; an answer to a call from an earlier
    // client must not free the slot of the present one.
    if (instance && instance->currentCall == call) instance->currentCall.reset();
    return true;
}

// Handles an answer that came from the server, in three steps: a script error goes to onRefused or
// onError, then the reply is read, then it is applied. A failure to read still calls onError; a
// failure to apply does not.
void CloudHelper::OnReply(const std::shared_ptr<InFlight>& call, const platform::ExecuteFunctionResult& result) {
    if (!Finish(call)) return;
    const CloudscriptCall& c = call->call;
    for (const platform::ScriptLogLine& line : result.logs) {
        if (line.level == "Error") {
            engine::Log::Error("CloudHelper: Server log: " + line.message);
        } else {
            Log(line.message);
        }
    }
    if (result.error) {
        engine::Log::Error("CloudHelper: Error from " + c.functionName + ": " + result.error->message);
        engine::Log::Error(result.error->stackTrace);
        LogCloudScriptError("Error from CloudScript server", c.functionName, c.fParams, &result, nullptr, nullptr);
        // Stored before the callback runs, so that the callback can read why the server refused.
        lastRefusalMessage = result.error->message;
        RunCallback(c.onRefused ? c.onRefused : c.onError, "error", c.functionName);
        return;
    }

    Apply apply;
    try {
        // A null result is allowed and reaches the reader as a null pointer; a bare number or an
        // array is refused.
        const platform::Json* reply = result.functionResult.is_null() ? nullptr : &result.functionResult;
        if (reply && !reply->is_object()) throw ReadError("the reply is not a JSON object");
        if (c.then) apply = c.then(reply);
    } catch (const engine::CheckFailure&) {
        throw;
    } catch (const std::exception& e) {
        engine::Log::Error("CloudHelper: Could not read the reply of " + c.functionName + ": " + e.what());
        LogCloudScriptError("Parsing/processing server response", c.functionName, c.fParams, &result, &e, nullptr);
        RunCallback(c.onError, "error", c.functionName);
        return;
    }
    // An empty Apply means the reader has nothing left to do.
    if (!apply) return;
    try {
        apply();
    } catch (const engine::CheckFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The server kept what it did, so the caller's undo must not run: report only.
        engine::Log::Error("CloudHelper: Applying the reply of " + c.functionName + " failed: " + e.what());
        LogCloudScriptError("Parsing/processing server response", c.functionName, c.fParams, &result, &e, nullptr);
    }
}

// Handles a request that failed without a script result. Only errors that are neither a failed
// start, a ban nor store trouble are sent to analytics.
void CloudHelper::OnRequestError(const std::shared_ptr<InFlight>& call, const platform::BackendError& error) {
    if (!Finish(call)) return;
    const CloudscriptCall& c = call->call;
    if (error.errorCode == platform::BackendError::Code::REQUEST_NOT_STARTED) {
        engine::Log::Error("CloudHelper: Could not start the request for " + c.functionName);
        engine::Log::Error(error.errorMessage);
        RunCallback(c.onError, "error", c.functionName);
        return;
    }
    // The store check runs only when the ban check did not claim the error.
    if (HandleBan(error) || HandleStoreTrouble(error)) {
        // The ban check (or the store's alert) tells the player; the caller only hears that the
        // call failed.
        RunCallback(c.onError, "error", c.functionName);
        return;
    }
    engine::Log::Error(error.Report());
    LogCloudScriptError("Making CloudScript request -- unhandled network or server issue", c.functionName, c.fParams,
                        nullptr, nullptr, &error);
    RunCallback(c.onError, "error", c.functionName);
}

// Keeps a callback's ordinary exception from reaching the queue code, so that CheckTimeOut, for
// one, still goes on to send the next call. Failed engine checks pass through. The two texts serve
// only the log line.
void CloudHelper::RunCallback(const Callback& callback, std::string_view what, std::string_view functionName) {
    if (!callback) return;
    try {
        callback();
    } catch (const engine::CheckFailure&) {
        throw;
    } catch (const std::exception& e) {
        engine::Log::Error("CloudHelper: The " + std::string(what) + " callback of " + std::string(functionName) +
                           " failed: " + e.what());
    }
}

void CloudHelper::Enqueue(CloudscriptCall call) {
    if (!instance) {
        engine::Log::Error("CloudHelper: No server client in the scene; " + call.functionName + " is not sent");
        // The error callback is posted to the main thread, not run inside Enqueue.
        if (call.onError) engine::Scene::PostToMainThread(std::move(call.onError));
        return;
    }
    instance->cloudscriptQueue.push_back(std::move(call));
}

void CloudHelper::DoCloudscriptCall(std::string functionName, std::optional<platform::Json> fParams,
                                    std::function<void(const platform::Json* reply)> then, Callback onError,
                                    Callback onTimeout) {
    // The whole callback runs in the reading step and leaves nothing to apply, so an exception
    // from it leads to onError. No refusal callback is set either, so script errors go there too.
    Then readAndApply = [then = std::move(then)](const platform::Json* reply) -> Apply {
        if (then) then(reply);
        return {};
    };
    Enqueue({std::move(functionName), std::move(fParams), std::move(readAndApply), std::move(onError),
             std::move(onTimeout), {}});
}

void CloudHelper::DoCloudscriptCall(std::string functionName, std::function<void(const platform::Json* reply)> then) {
    DoCloudscriptCall(std::move(functionName), std::nullopt, std::move(then), {}, {});
}

// True only while a sent call awaits its outcome; calls that merely wait in the queue do not
// count.
bool CloudHelper::IsScriptRunning() { return instance && instance->currentCall; }

// Lists the waiting calls, without the one in flight, which SendNext has already removed. Each
// name is followed by a separator, so two calls A and B give "A, B, ".
std::string CloudHelper::GetClouscriptQueueString() const {
    std::string text;
    for (const CloudscriptCall& call : cloudscriptQueue) text += call.functionName + ", ";
    return text;
}

void CloudHelper::Log(std::string_view) {}

// Picks the event name from the backend error. Status 504 decides by itself, while 400 also needs
// a known message: one compared whole, the other searched for as a part. Anything else, such as
// status 500 or a null pointer, gets the general name.
std::string CloudHelper::CloudScriptErrorEventName(const platform::BackendError* backendError) {
    if (backendError) {
        if (backendError->httpCode == 504) return "KZR_BackendGatewayTimeout";
        const std::string& message = backendError->errorMessage;
        if (backendError->httpCode == 400 && !message.empty()) {
            if (message == platform::BackendError::INTERNAL_SERVER_ERROR_MESSAGE) return "KZR_BackendInternalServerError";
            if (message.find(platform::BackendError::OUT_OF_RANGE_MESSAGE) != std::string::npos) {
                return "KZR_BackendOutOfBounds400";
            }
        }
    }
    return "KZR_CloudScriptError";
}

// The three pointers are optional, and each adds its own group of properties when it is not null.
// A failure here is only logged, because callers still have to run the error callback afterwards.
void CloudHelper::LogCloudScriptError(std::string_view errorType, std::string_view functionName,
                                      const std::optional<platform::Json>& fParams,
                                      const platform::ExecuteFunctionResult* scriptResult,
                                      const std::exception* exception, const platform::BackendError* backendError) {
    Log("LogCloudScriptError: " + std::string(errorType));
    try {
        EventProperties properties = EventProperties::object();
        properties["FunctionName"] = functionName;
        properties["FunctionParams"] = fParams ? *fParams : platform::Json(nullptr);
        if (scriptResult) {
            for (std::size_t i = 0; i < scriptResult->logs.size(); ++i) {
                // Numbering starts at 1: two log lines give LogLine1 and LogLine2, with LogLines
                // set to 2.
                properties["LogLine" + std::to_string(i + 1)] = scriptResult->logs[i].message;
            }
            properties["LogLines"] = static_cast<int>(scriptResult->logs.size());
            if (scriptResult->error) {
                properties["ErrorMessage"] = scriptResult->error->message;
                properties["ErrorStack"] = scriptResult->error->stackTrace;
            }
        }
        if (exception) {
            properties["ExceptionMessage"] = exception->what();
            properties["ExceptionToString"] = TypeName(*exception) + ": " + exception->what();
            properties["ExceptionStack"] = "";  // the language keeps no stack with its exceptions
        }
        if (backendError) {
            properties["BackendErrorMessage"] = backendError->errorMessage;
            properties["BackendErrorHttpCode"] = backendError->httpCode;
            properties["BackendErrorHttpStatus"] = backendError->httpStatus;
            properties["BackendErrorReport"] = backendError->Report();
        }
        SubmitEvent(CloudScriptErrorEventName(backendError), properties);
    } catch (const engine::CheckFailure&) {
        throw;
    } catch (const std::exception& e) {
        engine::Log::Error("Error occurred trying to submit CloudScript error log. That's awkward.");
        engine::Log::Error(e.what());
    }
}
