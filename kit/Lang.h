#pragma once
// Localised text: every line of dialogue and fixed prose, read from eleven XML text assets
// ("language/intro.xml" ...), one per theme, each with a section per language. Texts are asked
// for by file and key, or all texts whose keys share a prefix; numbered keys are how dialogue
// sequences are written.
//
// Main thread only. The first GetInstance parses all eleven files at once; after that every
// call only reads the tables.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Lang {
public:
    // Stored and passed as its integer value (enemies keep their dialogue file in a field).
    enum class File {
        INTRO = 0,
        CODEX = 1,
        BOSSES = 2,
        SENSEI_HEALING = 3,
        SENSEI_TRAINING = 4,
        SENSEI_HALL = 5,
        SHOPKEEPER = 6,
        QZBR = 7,
        HALLWAY_MASTERS = 8,
        POOR_DEVELOPER = 9,
        COLLECTIBLES = 10,
    };
    static constexpr int FILE_COUNT = 11;

    enum class Language { ENGLISH = 0 };

    // Builds the tables for the language, loading the eleven files in order. A file that is
    // missing, malformed or lacks the language's section is logged and stays empty (or keeps
    // the entries read before a bad one); it never stops the game.
    explicit Lang(Language language);

    // The shared instance, built (all files loaded) on first use or when the current one is of
    // another language. The reference stays valid until the language changes or
    // ResetInstance is called.
    static Lang& GetInstance();
    static Lang& GetInstance(Language language);
    // As GetInstance(language), for callers that do not need the instance.
    static void ChangeLanguage(Language language);
    // Drops the shared instance so that the next GetInstance reads the text assets again
    // (tests that put their own texts in memory). Done too when the last scene goes.
    static void ResetInstance();

    // The text of the key with its escapes turned into what the UI shows: "\r" and "\n"
    // (backslash + letter) become a carriage return and a line feed, "[" and "]" become "<"
    // and ">" (rich-text tags are written with square brackets). A missing key logs an error
    // and gives "".
    std::string GetString(File file, const std::string& name) const;
    bool DoesStringExist(File file, const std::string& name) const;

    // Every key of the file that begins with the prefix (an empty prefix keeps all), sorted by
    // plain character order so that LINE_10 comes before LINE_2; empty when none match.
    std::vector<std::string> GetKeys(File file, std::string_view prefix) const;
    // GetString of each key that GetKeys returns, in the same order.
    std::vector<std::string> GetStrings(File file, std::string_view prefix) const;
    bool ContainsKeys(File file, std::string_view prefix) const;

    // The file's name in lower case ("intro" for INTRO); "" for a value outside File.
    static std::string GetKeyForFile(File file);

private:
    using Table = std::unordered_map<std::string, std::string>;

    void LoadFile(File file);
    // The file's table, or an empty one for a value outside File.
    const Table& TableOf(File file) const;

    static std::unique_ptr<Lang> instance;

    Language language;
    std::map<File, Table> messagesByFile;
};
