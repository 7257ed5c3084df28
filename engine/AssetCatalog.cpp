/*
 * Keeps the packaged assets in one map per kind, keyed by path, inside a single catalogue built on
 * first use. The load and add methods reach it through Loaded, which first reads the packaged
 * listing if that is still pending. AddListing splits a text into fields, AddLine picks the kind,
 * and each asset goes in through the same add methods game code calls, so a later entry for a path
 * replaces an earlier one. Reset swaps in an empty catalogue.
 */
#include "engine/AssetCatalog.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "engine/Assets.h"
#include "engine/Log.h"

namespace engine {
namespace {

struct Catalogue {
    bool listingPending = true;
    // Named lists of controller states a listing defines once and its controllers share.
    std::map<std::string, std::vector<AnimatorController::State>, std::less<>> stateSets;
    std::map<std::string, SpritePtr, std::less<>> sprites;
    std::map<std::string, AnimatorControllerPtr, std::less<>> controllers;
    std::map<std::string, AudioClipPtr, std::less<>> clips;
    std::map<std::string, Template, std::less<>> templates;
};

Catalogue& C() {
    static Catalogue c;
    return c;
}

// Reads the packaged listing the first time anything is looked up.
Catalogue& Loaded() {
    Catalogue& c = C();
    if (c.listingPending) {
        // Cleared before the listing is read, because AddListing ends in the add methods, which
        // call Loaded again; with the flag still set that would recurse without end. It also means
        // a missing listing is reported once and not tried again until Reset.
        c.listingPending = false;
        if (auto text = Assets::LoadText(AssetCatalog::LISTING_PATH)) {
            AssetCatalog::AddListing(*text, AssetCatalog::LISTING_PATH);
        } else {
            Log::Error("AssetCatalog: no asset listing at " + std::string(AssetCatalog::LISTING_PATH));
        }
    }
    return c;
}

template <typename T>
T Find(const std::map<std::string, T, std::less<>>& assets, std::string_view path) {
    auto it = assets.find(path);
    return it == assets.end() ? T{} : it->second;
}

// Assets whose path lies under the folder; the maps keep paths sorted, so the result is too.
template <typename T>
std::vector<T> Under(const std::map<std::string, T, std::less<>>& assets, std::string_view folder) {
    std::string prefix(folder);
    // The closing slash keeps the match to whole folder names: "art" becomes "art/" and does not
    // pick up "artwork/x". An empty folder stays an empty prefix and matches every path.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<T> out;
    for (auto it = assets.lower_bound(prefix); it != assets.end() && it->first.starts_with(prefix); ++it) {
        out.push_back(it->second);
    }
    return out;
}

bool ParseFloat(std::string_view text, float& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole field must be a number: "0.5s" stops before the end and is refused, as are
    // infinity and NaN, which from_chars accepts.
    return ec == std::errc{} && ptr == end && std::isfinite(value);
}

// For "Hurt:0.3:once" the first colon ends the name, the second splits "0.3" from "once", and the
// state stops looping. An empty name, any other third part or a negative length is refused; state
// may then be half filled, so the caller drops it.
bool ParseState(std::string_view text, AnimatorController::State& state) {
    const auto first = text.find(':');
    if (first == std::string_view::npos || first == 0) return false;
    state.name = std::string(text.substr(0, first));
    std::string_view rest = text.substr(first + 1);
    const auto second = rest.find(':');
    if (second != std::string_view::npos) {
        if (rest.substr(second + 1) != "once") return false;
        state.loop = false;
        rest = rest.substr(0, second);
    }
    return ParseFloat(rest, state.length) && state.length >= 0;
}

// Reads controller states ("Idle:0.5", "Hurt:0.3:once") and named sets of them ("@body").
bool ParseStates(const std::vector<std::string>& f, std::size_t first, std::vector<AnimatorController::State>& out) {
    for (std::size_t i = first; i < f.size(); ++i) {
        if (f[i].starts_with('@')) {
            // A set must be defined before the line that uses it. Its states are copied, so
            // redefining the set later leaves controllers already built as they were.
            auto it = C().stateSets.find(std::string_view(f[i]).substr(1));
            if (it == C().stateSets.end()) return false;
            out.insert(out.end(), it->second.begin(), it->second.end());
            continue;
        }
        AnimatorController::State state;
        if (!ParseState(f[i], state)) return false;
        out.push_back(state);
    }
    return true;
}

bool AddLine(const std::vector<std::string>& f) {
    const std::string& kind = f[0];
    Vec2 size;
    float length = 0;
    if (kind == "sprite" && f.size() == 4 && ParseFloat(f[2], size.x) && ParseFloat(f[3], size.y)) {
        AssetCatalog::AddSprite(f[1], size);
        return true;
    }
    if (kind == "clip" && f.size() == 3 && ParseFloat(f[2], length) && length >= 0) {
        AssetCatalog::AddClip(f[1], length);
        return true;
    }
    if (kind == "controller" && f.size() >= 2) {
        // The listing has no field for a transition time, so these controllers keep the default of
        // 0 and switch states at once.
        AnimatorController controller{f[1], {}};
        if (!ParseStates(f, 2, controller.states)) return false;
        AssetCatalog::AddController(f[1], std::move(controller));
        return true;
    }
    if (kind == "states" && f.size() >= 2) {
        std::vector<AnimatorController::State> states;
        if (!ParseStates(f, 2, states)) return false;
        C().stateSets[f[1]] = std::move(states);
        return true;
    }
    return false;
}

}  // namespace

void AssetCatalog::AddSprite(std::string path, Vec2 size) {
    // Made before the map line, which moves path away.
    SpritePtr sprite = MakeSprite(path, size);
    Loaded().sprites[std::move(path)] = std::move(sprite);
}

void AssetCatalog::AddController(std::string path, AnimatorController controller) {
    Loaded().controllers[std::move(path)] = std::make_shared<const AnimatorController>(std::move(controller));
}

void AssetCatalog::AddClip(std::string path, float length) {
    AudioClipPtr clip = MakeAudioClip(path, length);
    Loaded().clips[std::move(path)] = std::move(clip);
}

void AssetCatalog::AddTemplate(std::string path, Template factory) {
    if (!factory) return;
    Loaded().templates[std::move(path)] = std::move(factory);
}

SpritePtr AssetCatalog::LoadSprite(std::string_view path) { return Find(Loaded().sprites, path); }
AnimatorControllerPtr AssetCatalog::LoadController(std::string_view path) { return Find(Loaded().controllers, path); }
AudioClipPtr AssetCatalog::LoadClip(std::string_view path) {
    if (AudioClipPtr clip = Find(Loaded().clips, path)) return clip;
    if (path.empty()) return nullptr;
    Log::Warning("AssetCatalog: no clip at " + std::string(path) + "; it plays silent");
    // Keeping the silent clip makes the next lookup succeed, so the warning is not repeated;
    // LoadAllClips on its folder returns it from then on.
    AudioClipPtr silent = MakeAudioClip(std::string(path), 0);
    Loaded().clips[std::string(path)] = silent;
    return silent;
}
Template AssetCatalog::LoadTemplate(std::string_view path) { return Find(Loaded().templates, path); }

std::vector<SpritePtr> AssetCatalog::LoadAllSprites(std::string_view folder) { return Under(Loaded().sprites, folder); }
std::vector<AudioClipPtr> AssetCatalog::LoadAllClips(std::string_view folder) { return Under(Loaded().clips, folder); }
std::vector<Template> AssetCatalog::LoadAllTemplates(std::string_view folder) {
    return Under(Loaded().templates, folder);
}

int AssetCatalog::AddListing(std::string_view text, std::string_view source) {
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNumber = 0;
    int added = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::vector<std::string> fields;
        // Splitting on blanks also drops the carriage return of a Windows line ending.
        for (std::string word; words >> word;) fields.push_back(word);
        if (fields.empty() || fields[0].starts_with('#')) continue;
        if (AddLine(fields)) {
            ++added;
        } else {
            Log::Error("AssetCatalog: cannot read line " + std::to_string(lineNumber) + " of " + std::string(source) +
                       ": " + line);
        }
    }
    return added;
}

void AssetCatalog::Reset(bool withPackagedListing) {
    // Goes through C, since Loaded could read the listing first only for it to be thrown away.
    // Controllers already handed out live on with their holders.
    C() = Catalogue{};
    C().listingPending = withPackagedListing;
}

}  // namespace engine
