#pragma once
// The packaged assets other than texts: sprites, animator controllers, audio clips and object
// templates, each found by its path ("art/Character/Pants_Long/_Spritesheet_0").
//
// The game ships no art. Sprites, controllers and clips come from a listing, the text asset
// "catalogue.txt", read on the first lookup; it gives each asset a placeholder size or length.
// Templates are factory functions that game code registers by path. Bulk loads return every asset
// of a kind under a folder in byte order of their paths, so the order is the same on every run.
//
// Listing format, one asset a line, fields split by blanks, "#" starts a comment line:
//   sprite <path> <width> <height>
//   clip <path> <length in seconds>
//   controller <path> [<state>:<length>[:once] | @<set> ...]   (states loop unless marked once)
//   states <set> [<state>:<length>[:once] | @<set> ...]        (a named list of states to share)
// Adding to the catalogue reads the packaged listing first, so what is added wins over it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Sprite.h"

namespace engine {

class Object;
class Scene;
class Transform;

// Makes one object (with its children) in the scene, under the parent when one is given.
using Template = std::function<Object*(Scene& scene, Transform* parent)>;

class AssetCatalog {
public:
    // Adding under a path that holds an asset of the same kind replaces it.
    static void AddSprite(std::string path, Vec2 size);
    static void AddController(std::string path, AnimatorController controller);
    static void AddClip(std::string path, float length);
    static void AddTemplate(std::string path, Template factory);

    // The asset at the path, or empty when there is none of that kind.
    static SpritePtr LoadSprite(std::string_view path);
    static AnimatorControllerPtr LoadController(std::string_view path);
    // A clip the catalogue lacks (a sound the game does not ship) is said once, by its path, and
    // then plays silent: a clip of that name and no length is kept in its place.
    static AudioClipPtr LoadClip(std::string_view path);
    static Template LoadTemplate(std::string_view path);

    // Every asset of the kind under the folder (and its subfolders), sorted by path.
    static std::vector<SpritePtr> LoadAllSprites(std::string_view folder);
    static std::vector<AudioClipPtr> LoadAllClips(std::string_view folder);
    static std::vector<Template> LoadAllTemplates(std::string_view folder);

    // Adds the assets of a listing; a line it cannot read is logged with the source and line
    // number and skipped. Returns the number of assets added.
    static int AddListing(std::string_view text, std::string_view source);

    // Forgets every asset. With the packaged listing it is read again on the next lookup;
    // without, the catalogue stays empty until assets are added (tests build their own).
    static void Reset(bool withPackagedListing = true);

    static constexpr std::string_view LISTING_PATH = "catalogue.txt";
};

}  // namespace engine
