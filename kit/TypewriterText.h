#pragma once
// Types rich text one visible character at a time, as the cutscene text shows it. What has been
// typed keeps its markup, and while a tag is open the shown text closes it, so what is shown is
// always well-formed. One tag is open at a time: a "<" met while a tag is open closes that tag,
// whatever it says.
//
// Characters are whole UTF-8 sequences, so a letter of any language appears at once. A part that
// ends on a tag is done there; a "<" with no ">" after it is typed as an ordinary character.
#include <string>
#include <string_view>

class TypewriterText {
public:
    // Starts on the next part; what was typed before stays, and so does an open tag.
    void BeginPart(std::string_view part);
    // Types the next visible character of the part (with any tags before it). False when the part
    // has nothing left to type.
    bool TypeNext();
    // The character TypeNext typed last.
    const std::string& lastCharacter() const { return last_; }
    // The text typed so far as it is shown: closed with the open tag, if any.
    std::string Shown() const;
    const std::string& typed() const { return typed_; }
    const std::string& openTag() const { return openTag_; }
    // Forgets everything typed and the open tag.
    void Clear();

private:
    std::string part_;
    std::size_t pos_ = 0;
    std::string typed_;
    std::string openTag_;
    std::string last_;
};
