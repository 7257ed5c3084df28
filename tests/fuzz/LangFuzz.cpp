// The language files: any text as the intro file loads (or is logged and left empty) and every
// key read from it gives a text with its escapes and brackets already turned into what the UI
// shows.
#include <algorithm>
#include <string>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "kit/Lang.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fuzz {
namespace {

// The intro file is the input; the other files are absent, so each input parses one file only.
class IntroFileIs {
public:
    explicit IntroFileIs(std::string_view xml) : root_(engine::Assets::Root()) {
        engine::Assets::SetRoot("/nonexistent/dojo-fuzz-assets");
        engine::Assets::SetText("language/intro.xml", std::string(xml));
    }
    ~IntroFileIs() {
        engine::Assets::ClearOverrides();
        engine::Assets::SetRoot(root_);
    }
    IntroFileIs(const IntroFileIs&) = delete;
    IntroFileIs& operator=(const IntroFileIs&) = delete;

private:
    std::string root_;
};

}  // namespace

int Lang(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    IntroFileIs intro(Text(data, size));
    const ::Lang lang(::Lang::Language::ENGLISH);

    const std::vector<std::string> keys = lang.GetKeys(::Lang::File::INTRO, "");
    Expect(std::is_sorted(keys.begin(), keys.end()), "keys come sorted");
    Expect(std::adjacent_find(keys.begin(), keys.end()) == keys.end(), "each key comes once");
    const std::vector<std::string> texts = lang.GetStrings(::Lang::File::INTRO, "");
    Expect(texts.size() == keys.size(), "one text per key");
    for (const std::string& key : keys) {
        Expect(lang.DoesStringExist(::Lang::File::INTRO, key), "a listed key exists");
        Expect(lang.ContainsKeys(::Lang::File::INTRO, key), "a listed key is its own prefix");
    }
    for (const std::string& text : texts) {
        Expect(text.find_first_of("[]") == std::string::npos, "brackets are shown as angle brackets");
        Expect(text.find("\\n") == std::string::npos && text.find("\\r") == std::string::npos,
               "escaped line breaks are shown as line breaks");
    }
    return 0;
}

}  // namespace fuzz
