/*
 * Turns the XML text assets into one key-to-text table per file and answers lookups from those
 * tables. Building a Lang loads every file through LoadFile, which stores the text as written.
 * Escapes and square brackets are converted later, on a copy, each time GetString is called. The
 * lookups all go through TableOf, so an unknown file value behaves like a file without entries.
 * One shared instance serves the callers and is replaced as a whole when another language is asked
 * for.
 */
#include "kit/Lang.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <pugixml.hpp>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/SceneStatics.h"

std::unique_ptr<Lang> Lang::instance;

namespace {

// Only the initialiser's side effect matters: it registers ResetInstance during static
// initialisation, and the value itself is not read.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register(&Lang::ResetInstance);

// Indexed by the integer value of Lang::File, so the order must match the enumeration. The
// lower-cased name is also the asset name: index 3 leads to "language/sensei_healing.xml".
constexpr std::array<std::string_view, Lang::FILE_COUNT> FILE_NAMES = {
    "INTRO",      "CODEX", "BOSSES",          "SENSEI_HEALING", "SENSEI_TRAINING", "SENSEI_HALL",
    "SHOPKEEPER", "QZBR",  "HALLWAY_MASTERS", "POOR_DEVELOPER", "COLLECTIBLES",
};

std::string_view FileName(Lang::File file) {
    // The value may come from a stored integer, so it is range-checked before it indexes the
    // array; outside the range the name is empty.
    int index = static_cast<int>(file);
    if (index < 0 || index >= Lang::FILE_COUNT) return {};
    return FILE_NAMES[static_cast<std::size_t>(index)];
}

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast to unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string_view LanguageName(Lang::Language language) {
    return language == Lang::Language::ENGLISH ? "ENGLISH" : "";
}

// The name of the language's section in the text files: ENGLISH is written "English".
std::string SectionName(Lang::Language language) {
    std::string name = LowerCase(LanguageName(language));
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, or the loop would never
    // end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

bool IsBlank(std::string_view text) {
    // An empty text counts as blank too.
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// All text inside the element, nested markup flattened away.
std::string InnerText(pugi::xml_node element) {
    // The walker visits the descendants in document order and joins their text pieces, so a word
    // in nested markup keeps its place in the sentence.
    struct Collector : pugi::xml_tree_walker {
        std::string text;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
            return true;
        }
    } collector;
    element.traverse(collector);
    // A member of a local is not moved implicitly on return; without the move the text would be
    // copied.
    return std::move(collector.text);
}

}  // namespace

Lang::Lang(Language language) : language(language) {
    for (int index = 0; index < FILE_COUNT; ++index) LoadFile(static_cast<File>(index));
}

Lang& Lang::GetInstance() { return GetInstance(Language::ENGLISH); }

Lang& Lang::GetInstance(Language language) {
    // The new instance loads completely before the assignment destroys the old one, and references
    // to the old one dangle from then on.
    if (!instance || instance->language != language) instance = std::make_unique<Lang>(language);
    return *instance;
}

void Lang::ChangeLanguage(Language language) { GetInstance(language); }

void Lang::ResetInstance() { instance.reset(); }

void Lang::LoadFile(File file) {
    Table& table = messagesByFile[file];
    table.clear();
    const std::string fileName(FileName(file));
    const std::string path = "language/" + GetKeyForFile(file) + ".xml";

    // Stops this file only; the entries read so far stay and the other files still load.
    auto fail = [&](const std::string& why) {
        engine::Log::Error("Error occurred loading Lang file " + fileName);
        engine::Log::Error("Lang: " + why);
    };

    std::optional<std::string> text = engine::Assets::LoadText(path);
    if (!text) return fail("text asset " + path + " not found");
    // The default options drop comments and processing instructions and never read a document
    // type's entities. Whitespace-only text is kept: it can be a whole text (" ") or the space
    // between two marked-up words; the layout between entries is skipped below.
    pugi::xml_document document;
    pugi::xml_parse_result parsed =
        document.load_buffer(text->data(), text->size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) {
        return fail(path + " is not well-formed XML: " + parsed.description() + " at offset " +
                    std::to_string(parsed.offset));
    }

    const std::string sectionName = SectionName(language);
    engine::Log::Info("Lang bootup: Loading file " + fileName + " in " + sectionName);
    // The root element may have any name; only its child named after the language, such as
    // "English", is looked up.
    pugi::xml_node section = document.document_element().child(sectionName.c_str());
    if (!section) {
        engine::Log::Error("The specified language does not exist for file " + fileName + ": " + sectionName);
        return;
    }

    for (pugi::xml_node entry : section.children()) {
        if (entry.type() == pugi::node_pcdata && IsBlank(entry.value())) continue;
        // Text that is not blank between entries ends the loading of this file, while blank layout
        // was skipped above.
        if (entry.type() == pugi::node_pcdata || entry.type() == pugi::node_cdata) {
            return fail(path + " has text outside an entry at offset " + std::to_string(entry.offset_debug()));
        }
        if (entry.type() != pugi::node_element) continue;
        // An entry without a name attribute gets the empty key, so a second one counts as a
        // duplicate.
        std::string key = entry.attribute("name").value();
        // A repeated key must not lose the rest of the dialogue: the first text wins.
        if (table.contains(key)) {
            engine::Log::Warning("Lang: duplicate key \"" + key + "\" in file " + fileName + "; keeping its first text");
            continue;
        }
        table.emplace(std::move(key), InnerText(entry));
    }
}

const Lang::Table& Lang::TableOf(File file) const {
    // Shared by all misses, so that a reference can be returned without adding a table to the map.
    static const Table EMPTY;
    auto it = messagesByFile.find(file);
    return it == messagesByFile.end() ? EMPTY : it->second;
}

std::string Lang::GetString(File file, const std::string& name) const {
    const Table& table = TableOf(file);
    auto it = table.find(name);
    if (it == table.end()) {
        engine::Log::Error("The specified string does not exist: " + name);
        return "";
    }
    // Works on a copy, so the table keeps the escapes. A stored a\nb has four characters and comes
    // back with three, the middle one a line feed.
    std::string text = it->second;
    ReplaceAll(text, "\\r", "\r");
    ReplaceAll(text, "\\n", "\n");
    std::replace(text.begin(), text.end(), '[', '<');
    std::replace(text.begin(), text.end(), ']', '>');
    return text;
}

bool Lang::DoesStringExist(File file, const std::string& name) const { return TableOf(file).contains(name); }

std::vector<std::string> Lang::GetKeys(File file, std::string_view prefix) const {
    std::vector<std::string> keys;
    for (const auto& [key, text] : TableOf(file)) {
        if (key.starts_with(prefix)) keys.push_back(key);
    }
    // The table is unordered, so without the sort the order of a dialogue's lines would be
    // arbitrary.
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::string> Lang::GetStrings(File file, std::string_view prefix) const {
    std::vector<std::string> strings;
    for (const std::string& key : GetKeys(file, prefix)) strings.push_back(GetString(file, key));
    return strings;
}

bool Lang::ContainsKeys(File file, std::string_view prefix) const {
    const Table& table = TableOf(file);
    return std::any_of(table.begin(), table.end(), [&](const auto& entry) { return entry.first.starts_with(prefix); });
}

std::string Lang::GetKeyForFile(File file) { return LowerCase(FileName(file)); }
