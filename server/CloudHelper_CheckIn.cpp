// The check-in, in its least form: one "CheckIn" call whose reply logs the player in; the reply
// itself is not read yet.
#include "server/CheckInRecords.h"
#include "server/CloudHelper.h"

void CloudHelper::CheckIn(std::function<void(const CheckInResponseData&)> then, OfflineProgressChoice choice) {
    platform::Json params = platform::Json::object();
    params["offlineProgressType"] = static_cast<int>(choice);
    params["appStarting"] = !isLoggedIn;
    DoCloudscriptCall(
        "CheckIn", std::move(params),
        [then](const platform::Json*) {
            isLoggedIn = true;
            if (then) then(CheckInResponseData{});
        },
        {}, {});
}
