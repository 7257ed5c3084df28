// The key-value stores (the file itself, the preferences, the credential store): any file either
// loads as the map it holds or is moved aside whole and the store starts empty; a loaded or
// changed store saves and loads back as the same map.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/Log.h"
#include "platform/CredentialStore.h"
#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/KeyValueFile.h"
#include "platform/Preferences.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;
using Map = std::map<std::string, std::string>;

// The map the file holds, or none when it is not a JSON object of texts.
std::optional<Map> Expected(std::string_view bytes) {
    const auto json = platform::ParseJson(bytes);
    if (!json || !json->is_object()) return std::nullopt;
    Map map;
    for (auto it = json->begin(); it != json->end(); ++it) {
        if (!it->is_string()) return std::nullopt;
        map[it.key()] = it->get<std::string>();
    }
    return map;
}

// Every file in the folder but the store's own, by content.
std::vector<std::string> SetAside(const fs::path& folder, const fs::path& store) {
    std::vector<std::string> contents;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path() == store) continue;
        contents.push_back(platform::Files::ReadAll(entry.path(), 1 << 20).value_or("<unreadable>"));
    }
    return contents;
}

bool Holds(const platform::KeyValueFile& file, const Map& map) {
    for (const auto& [key, value] : map) {
        if (file.Get(key) != value) return false;
    }
    return true;
}

}  // namespace

int KeyValueStores(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    const std::string_view bytes = Text(data, size);
    const fs::path& folder = Folder();
    const fs::path store = folder / "store.json";
    const std::optional<Map> expected = Expected(bytes);

    // The file itself.
    Empty(folder);
    Put(store, bytes);
    {
        platform::KeyValueFile file(store, "Fuzz");
        if (expected) {
            Expect(Holds(file, *expected), "a readable file loads as the map it holds");
            Expect(fs::exists(store), "a readable file stays where it is");
        } else {
            Expect(!fs::exists(store), "an unreadable file is moved out of the way");
            Expect(SetAside(folder, store) == std::vector<std::string>{std::string(bytes)},
                   "an unreadable file is kept whole beside the store");
        }
        file.Set("added", "value");
        std::string error;
        Expect(file.Save(&error), "the store saves: " + error);
        platform::KeyValueFile back(store, "Fuzz");
        Map now = expected.value_or(Map{});
        now["added"] = "value";
        Expect(Holds(back, now) && Holds(file, now), "a saved store loads back as the same map");
    }

    // The preferences read the same file the same way.
    Empty(folder);
    Put(store, bytes);
    {
        platform::Preferences preferences(store);
        if (expected) {
            for (const auto& [key, value] : *expected) {
                Expect(preferences.GetString(key) == value, "the preferences hold the file's texts");
            }
        }
        preferences.DeleteAll();
        Expect(preferences.Save(), "the preferences save");
        Expect(platform::Files::ReadAll(store, 1 << 20) == "{}", "emptied preferences save as an empty object");
    }

    // The credential store writes every change at once.
    Empty(folder);
    Put(store, bytes);
    {
        platform::CredentialStore credentials(store);
        const std::string key = expected && !expected->empty() ? expected->begin()->first : "token";
        Expect(credentials.Put(key, "new"), "a credential is stored");
        Expect(platform::CredentialStore(store).Get(key) == "new", "a stored credential is there on the next load");
        Expect(credentials.Delete(key), "a credential is deleted");
        Expect(!platform::CredentialStore(store).Get(key), "a deleted credential is gone on the next load");
    }
    Empty(folder);
    return 0;
}

}  // namespace fuzz
