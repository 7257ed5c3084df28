// The player's public profile and the social screens' calls: the character, the display name,
// the chat token, news, leaderboards, other players' records, warnings, and the account deletion.
#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/SceneStatics.h"
#include "kit/AlertMessage.h"
#include "server/CloudHelper.h"
#include "server/ProfileRecords.h"

namespace {

using platform::Json;

[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] { CloudHelper::http.reset(); });

struct PlayerIdParams {
    std::string playerId;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"playerId", &PlayerIdParams::playerId}};
};
struct WarningsParams {
    int warningsChecked = 0;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"warningsChecked", &WarningsParams::warningsChecked}};
};
struct DeletePlayerBody {
    std::string masterPlayerId;
    std::string deletionToken;
    static constexpr auto FIELDS = std::tuple{
        platform::JsonField{"masterPlayerId", &DeletePlayerBody::masterPlayerId},
        platform::JsonField{"deletionToken", &DeletePlayerBody::deletionToken},
    };
};

struct ChatToken {
    std::string token;
    int validitySeconds = 0;
};

int ColourByte(float component) {
    const float clamped = std::isnan(component) ? 0.0f : std::clamp(component, 0.0f, 1.0f);
    // The default rounding mode rounds halves to the even neighbour.
    return static_cast<int>(std::nearbyint(clamped * 255.0f));
}

void LogBackendError(const char* warning, const platform::BackendError& error) {
    if (warning) engine::Log::Warning(warning);
    engine::Log::Error(error.Report());
}

void FailDeletion(const CloudHelper::Callback& onError) {
    if (AlertMessage::instance) {
        AlertMessage::instance->ShowMessage(CloudHelper::DELETE_ACCOUNT_FAILED_MESSAGE);
    } else {
        engine::Log::Error("CloudHelper: No alert to show: " + CloudHelper::DELETE_ACCOUNT_FAILED_MESSAGE);
    }
    if (onError) onError();
}

}  // namespace

std::string CloudHelper::ColourText(const engine::Color& c) {
    return std::to_string(ColourByte(c.r)) + "-" + std::to_string(ColourByte(c.g)) + "-" + std::to_string(ColourByte(c.b)) +
           "-" + std::to_string(ColourByte(c.a));
}

void CloudHelper::GetChatToken(std::function<void(const std::string&, int)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "GetChatToken", std::nullopt,
        [](const Json& reply) {
            ChatToken t;
            std::optional<std::string> token = ParseJsonString(reply, "chatToken");
            if (!token) throw ReadError("GetChatToken: the chat token is null");
            t.token = std::move(*token);
            t.validitySeconds = ParseJsonInt(reply, "chatTokenValiditySeconds");
            return t;
        },
        [then = std::move(then)](ChatToken& t) {
            if (then) then(t.token, t.validitySeconds);
        },
        std::move(onError));
}

Json CloudHelper::CharacterParameters(const CharacterLook& look) {
    Json params = Json::object();
    params["name"] = look.name;
    params["hairName"] = look.hairName ? Json(*look.hairName) : Json(nullptr);
    params["skinColour"] = ColourText(look.skinColour);
    params["hairColour"] = look.hairColour ? ColourText(*look.hairColour) : std::string("0-0-0-255");
    params["underwearType"] = look.underwearType;
    return params;
}

void CloudHelper::CreateCharacter(const CharacterLook& look, Callback then, Callback onError) {
    DoCheckedCloudscriptCall("CreateCharacter", CharacterParameters(look), NO_RESULT,
                             [then = std::move(then)] {
                                 if (then) then();
                             },
                             std::move(onError));
}

void CloudHelper::GetPlayerData(const std::string& playerId, std::function<void(const SimplePlayerData&)> then,
                                Callback onError) {
    DoCheckedCloudscriptCall("GetLeaderboardPlayerData", platform::ToJson(PlayerIdParams{playerId}),
                             server::JsonToSimplePlayerData,
                             [then = std::move(then)](SimplePlayerData& data) {
                                 if (then) then(data);
                             },
                             std::move(onError));
}

void CloudHelper::CheckWarnings(int warningsChecked, Callback then, Callback onError) {
    DoCheckedCloudscriptCall("CheckWarnings", platform::ToJson(WarningsParams{warningsChecked}), NO_RESULT,
                             [then = std::move(then)] {
                                 if (then) then();
                             },
                             std::move(onError));
}

platform::HttpRequest CloudHelper::DeleteAccountRequest(const std::string& id, const std::string& deletionToken) {
    platform::HttpRequest request;
    request.method = "POST";
    request.url = "https://" + accountSettings().chatServerDomain + "/delete-player";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = platform::JsonText(platform::ToJson(DeletePlayerBody{id, deletionToken}));
    return request;
}

void CloudHelper::DeleteAccount(Callback then, Callback onError) {
    DoCheckedCloudscriptCall(
        "FlagForDeletion", std::nullopt,
        [](const Json& reply) {
            std::optional<std::string> token = ParseJsonString(reply, "deletionToken");
            if (!token || token->empty()) throw ReadError("FlagForDeletion: no deletion token");
            return *token;
        },
        [then, onError](std::string& token) {
            if (!http || !instance) {
                engine::Log::Error("Error sending delete account request: there is no HTTP client or server client");
                FailDeletion(onError);
                return;
            }
            // The answer is acted on only while the server client that asked is still there.
            const engine::Ref<CloudHelper> self(instance);
            http->Send(DeleteAccountRequest(accountId, token), [self, then, onError](const platform::HttpResponse& response) {
                if (!self) return;
                if (!response.connected) {
                    engine::Log::Error("Error sending delete account request. " + response.error);
                    FailDeletion(onError);
                    return;
                }
                Log("Delete account request completed with status " + std::to_string(response.status) +
                    ". Response text was: " + platform::JsonExcerpt(Json(response.body)));
                if (!response.IsSuccess()) {
                    engine::Log::Error("The delete account request was refused with status " + std::to_string(response.status));
                    FailDeletion(onError);
                    return;
                }
                if (then) then();
            });
        },
        [onError] { FailDeletion(onError); });
}

void CloudHelper::UpdateDisplayName(const std::string& name) {
    if (!backend) {
        engine::Log::Error("Error updating display name: there is no backend client");
        return;
    }
    backend->UpdateDisplayName({name}, {}, [](const platform::BackendError& error) {
        engine::Log::Error("Error updating display name.");
        engine::Log::Error(error.Report());
    });
}

void CloudHelper::GetNews(std::function<void(const std::vector<platform::TitleNewsItem>&)> then) {
    if (!backend) {
        engine::Log::Error("Error reading the news: there is no backend client");
        return;
    }
    backend->GetTitleNews(
        [then = std::move(then)](const platform::TitleNewsResult& result) {
            if (then) then(result.news);
        },
        [](const platform::BackendError& error) { LogBackendError(nullptr, error); });
}

void CloudHelper::GetLevelLeaderboard(int startPos, int maxResults,
                                      std::function<void(const platform::LeaderboardResult&)> onSuccess) {
    if (!backend) {
        engine::Log::Error("Error fetching power level leaderboard: there is no backend client");
        return;
    }
    backend->GetLeaderboard({LEVEL_LEADERBOARD, startPos, maxResults}, std::move(onSuccess),
                            [](const platform::BackendError& error) {
                                LogBackendError("Error fetching power level leaderboard. Here's some debug information:", error);
                            });
}

void CloudHelper::GetLevelLeaderboard(std::function<void(const platform::LeaderboardResult&)> onSuccess) {
    GetLevelLeaderboard(0, DEFAULT_LEADERBOARD_RESULTS, std::move(onSuccess));
}

void CloudHelper::GetLevelLeaderboardAroundPlayer(const std::string& playerId, int maxResults,
                                                  std::function<void(const platform::LeaderboardResult&)> onSuccess) {
    if (!backend) {
        engine::Log::Error("Error fetching power level leaderboard: there is no backend client");
        return;
    }
    backend->GetLeaderboardAroundPlayer(
        {LEVEL_LEADERBOARD, playerId, maxResults}, std::move(onSuccess), [playerId](const platform::BackendError& error) {
            const std::string warning =
                "Error fetching power level leaderboard around player " + playerId + ". Here's some debug information:";
            LogBackendError(warning.c_str(), error);
        });
}

void CloudHelper::GetLevelLeaderboardAroundPlayer(int maxResults,
                                                  std::function<void(const platform::LeaderboardResult&)> onSuccess) {
    GetLevelLeaderboardAroundPlayer("", maxResults, std::move(onSuccess));
}
