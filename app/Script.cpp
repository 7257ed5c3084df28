/*
 * Reads a text of one command a line into a flat list and plays it against a running scene, a
 * little before each frame. Load checks the file and hands its text to Parse, which refuses the
 * whole script at the first bad line, so playing never meets a malformed command. BeforeFrame then
 * acts on commands_[next_]: a command either finishes and lets the next one run in the same frame,
 * or returns and is taken up again on the next call. Loops are jumps between a head and its end,
 * joined by index while parsing. Failures while playing are logged and set failed_, which RunGame
 * turns into the exit code.
 */
#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "engine/UIRect.h"

namespace {

// Script taps use their own finger, so they never collide with the mouse or a real touch.
constexpr int SCRIPT_FINGER = 9001;
// The finger a touch keeps down until it is lifted.
constexpr int HELD_FINGER = 9002;

// Cuts the carriage return too, so a file with Windows line ends parses like any other. A string
// of blanks alone gives an empty one.
std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The whole string must be the number: "12px" stops before the end and is refused. from_chars
// reads a minus sign, fractions and exponents whatever the locale is, and it also accepts "inf"
// and "nan", which the isfinite test turns away. Ranges and whole numbers are left to the caller.
std::optional<double> Number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Names match exactly, in capitals: "SPACE" is a key, "space" is not. Letters and digits are
// computed as an offset, "C" being KeyCode::A + 2, which relies on KeyCode numbering A to Z,
// ALPHA_0 to ALPHA_9 and KEYPAD_0 to KEYPAD_9 without gaps.
std::optional<engine::KeyCode> KeyNamed(const std::string& name) {
    using engine::KeyCode;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (name[0] - 'A'));
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::ALPHA_0) + (name[0] - '0'));
    static const std::pair<const char*, KeyCode> NAMED[] = {
        {"SPACE", KeyCode::SPACE},         {"RETURN", KeyCode::RETURN},     {"ESCAPE", KeyCode::ESCAPE},
        {"BACKSPACE", KeyCode::BACKSPACE}, {"TAB", KeyCode::TAB},           {"LEFT", KeyCode::LEFT_ARROW},
        {"RIGHT", KeyCode::RIGHT_ARROW},   {"UP", KeyCode::UP_ARROW},       {"DOWN", KeyCode::DOWN_ARROW},
    };
    for (const auto& [n, k] : NAMED)
        if (name == n) return k;
    // The numeric keypad: KEYPAD_0 to KEYPAD_9.
    if (name.size() == 8 && name.starts_with("KEYPAD_") && name[7] >= '0' && name[7] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KEYPAD_0) + (name[7] - '0'));
    return std::nullopt;
}

// What a player reads on the object: the visible texts of its enabled texts, each one whole.
// A text shows the target when it reads it whole or as one of its lines.
bool ShowsText(const engine::Object& object, const std::string& text) {
    // The whole text is compared first, so a target can only match several lines at once if it
    // equals all of them. After that each line is tried alone, without the carriage return before
    // its break: "Gold\r\n120" is shown by the targets "Gold" and "120", but not by "12".
    for (const engine::Text* t : object.GetComponents<engine::Text>()) {
        if (!t->enabled()) continue;
        const std::string shown = t->VisibleText();
        if (shown == text) return true;
        std::size_t start = 0;
        while (start <= shown.size()) {
            std::size_t end = shown.find('\n', start);
            if (end == std::string::npos) end = shown.size();
            std::size_t last = end;
            if (last > start && shown[last - 1] == '\r') --last;
            if (shown.compare(start, last - start, text) == 0 && last - start == text.size()) return true;
            start = end + 1;
        }
    }
    return false;
}

// The first object active in the hierarchy, in hierarchy order, that the test picks.
template <typename Matches>
engine::Object* FindActive(engine::Object& object, const Matches& matches) {
    // An inactive object ends the search below it as well, so its children are never visited. The
    // test sees a parent before its children, which means that when both match, the parent is the
    // one returned.
    if (!object.activeInHierarchy()) return nullptr;
    if (matches(object)) return &object;
    for (engine::Transform* child : object.transform().children())
        if (engine::Object* found = FindActive(child->object(), matches)) return found;
    return nullptr;
}

template <typename Matches>
engine::Object* FindActive(const engine::Scene& scene, const Matches& matches) {
    // The roots are searched in turn, each to its full depth, so a match deep under the first root
    // comes before the second root itself.
    for (engine::Object* root : scene.RootObjects())
        if (engine::Object* found = FindActive(*root, matches)) return found;
    return nullptr;
}

// A target as the script wrote it, for messages.
std::string Written(const Script::Command& c) {
    // The quotes tell the two kinds of target apart in a message: double for a visible text, as in
    // the script, single for one that may be a name.
    return c.visibleTextOnly ? "\"" + Script::Shortened(c.text) + "\"" : "'" + Script::Shortened(c.text) + "'";
}

// A visible text on one line of a listing: line breaks read as blanks.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return Script::Shortened(text);
}

// Only objects with a UIRect get a line and deepen the indent. One without is passed through, and
// its children are listed at the depth it would have had.
void ListObject(const engine::Object& object, int depth, std::ostream& out) {
    if (!object.activeInHierarchy()) return;
    const auto* rect = object.GetComponent<engine::UIRect>();
    if (rect) {
        out << std::string(static_cast<std::size_t>(depth) * 2 + 2, ' ') << object.name();
        if (const auto* button = object.GetComponent<engine::Button>()) {
            out << " [button" << (button->interactable ? "" : ", cannot be pressed") << "]";
        }
        if (const auto* toggle = object.GetComponent<engine::Toggle>()) {
            out << " [tick box, " << (toggle->isOn() ? "ticked" : "not ticked") << "]";
        }
        if (object.GetComponent<engine::InputField>()) out << " [input field]";
        for (const engine::Text* text : object.GetComponents<engine::Text>()) {
            const std::string visible = text->enabled() ? text->VisibleText() : std::string();
            if (!visible.empty()) out << " \"" << OneLine(visible) << "\"";
        }
        // The middle of the rectangle is also where a tap on the object lands, so these two
        // numbers, rounded to whole units, can be copied into a tap or touch command.
        const engine::Rect r = rect->ScreenRect();
        out << " at " << std::lround(r.x + r.width / 2) << " " << std::lround(r.y + r.height / 2) << "\n";
        ++depth;
    }
    for (const engine::Transform* child : object.transform().children()) ListObject(child->object(), depth, out);
}

}  // namespace

// Limits what a message quotes from a script to QUOTE_BYTES bytes plus the three dots. When the
// limit falls inside a UTF-8 character, the cut moves back to that character's first byte and
// leaves it out entirely.
std::string Script::Shortened(std::string_view text) {
    if (text.size() <= QUOTE_BYTES) return std::string(text);
    std::size_t end = QUOTE_BYTES;
    // Not inside a character: continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "...";
}

// Makes control characters visible, so text from a script or a path cannot move the cursor or
// break a log line: a line feed comes out as \x0a, an escape byte as \x1b. Other bytes pass
// unchanged, which keeps accented letters and other scripts in UTF-8 readable.
std::string Script::Printable(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto escape = [&](unsigned char byte) {
        out += "\\x";
        out += HEX[byte >> 4];
        out += HEX[byte & 15];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            escape(byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // A C1 control in UTF-8.
            escape(byte);
            // Takes the second byte of the pair as well and moves i past it; left to the next
            // round, it would be copied out raw, being above 0x7F.
            escape(static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

// Searches the scene afresh on every call and returns nullptr when nothing active matches. The
// name pass covers the whole scene before the text pass begins, so an object named "Play" is found
// even if an earlier one shows the text "Play".
engine::Object* Script::FindTarget(const engine::Scene& scene, const std::string& target, bool visibleTextOnly) {
    if (!visibleTextOnly) {
        // A name wins over a text, so a script that names an object keeps working whatever it shows.
        if (engine::Object* named = FindActive(scene, [&](const engine::Object& o) { return o.name() == target; }))
            return named;
    }
    return FindActive(scene, [&](const engine::Object& o) { return ShowsText(o, target); });
}

void Script::ListUi(const engine::Scene& scene, std::ostream& out) {
    for (const engine::Object* root : scene.RootObjects()) ListObject(*root, 0, out);
}

std::optional<Script> Script::Parse(const std::string& text, std::string& error) {
    // Filled as the lines are read and returned only when all of them passed; on an error the
    // caller gets no part of it.
    Script script;
    // The repeats and untils still open, by index.
    std::vector<std::size_t> open;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        // Counts blank lines and comments too, so the number in a message is the one an editor
        // shows.
        ++lineNumber;
        const auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };
        // Measured on the line as read, before blanks are cut or comments skipped, so an overlong
        // comment is refused as well.
        if (raw.size() > MAX_LINE_BYTES) {
            return bad("longer than " + std::to_string(MAX_LINE_BYTES) + " bytes: '" + Shortened(raw) + "'");
        }
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.find_first_of(" \t");
        // Without a blank, space is npos and substr gives the whole line, which is how commands
        // that stand alone, such as "quit", get here.
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : Trim(line.substr(space + 1));
        Command c;
        c.line = lineNumber;
        // A target: a name as written, or a visible text in double quotes.
        const auto target = [&](const char* command) -> bool {
            if (rest.empty()) {
                error = "line " + std::to_string(lineNumber) + ": " + command + " needs an object's name or its text";
                return false;
            }
            c.text = rest;
            if (rest.front() != '"') return true;
            // Three characters are the least that can hold a text: a lone quote and an empty pair
            // are both refused. Only the outer quotes are removed, so a quote inside the text
            // stays part of it.
            if (rest.size() < 3 || rest.back() != '"') {
                error = "line " + std::to_string(lineNumber) + ": " + command +
                        " needs a text in double quotes, not " + Shortened(rest);
                return false;
            }
            c.text = rest.substr(1, rest.size() - 2);
            c.visibleTextOnly = true;
            return true;
        };
        if (word == "wait") {
            // The closing s alone chooses the unit: "wait 2s" is two seconds, "wait 2" is two
            // frames. Seconds may have a fraction, frames may not.
            if (!rest.empty() && rest.back() == 's') {
                const auto s = Number(rest.substr(0, rest.size() - 1));
                if (!s || *s < 0)
                    return bad("wait needs a number of frames or of seconds (\"2.5s\"), not '" + Shortened(rest) + "'");
                c.kind = Command::Kind::WAIT_SECONDS;
                c.seconds = *s;
            } else {
                const auto n = Number(rest);
                // The upper bound keeps the cast to int below in range. The test for a missing
                // number has to come first, as the others read its value.
                if (!n || *n < 0 || *n != std::floor(*n) || *n > 1e9)
                    return bad("wait needs a number of frames or of seconds (\"2.5s\"), not '" + Shortened(rest) + "'");
                c.kind = Command::Kind::WAIT_FRAMES;
                c.frames = static_cast<int>(*n);
            }
        } else if (word == "waitfor") {
            if (!target("waitfor")) return std::nullopt;
            c.kind = Command::Kind::WAIT_FOR;
        } else if (word == "tap") {
            const auto gap = rest.find_first_of(" \t");
            const auto x = Number(rest.substr(0, gap));
            const auto y = gap == std::string::npos ? std::nullopt : Number(Trim(rest.substr(gap + 1)));
            // Two numbers always mean a point; anything else is a target. "tap 640 360" is a
            // point, while "tap Level 2" and "tap 5" look for an object, the first because "Level"
            // is no number, the second because y is missing.
            if (x && y) {
                c.kind = Command::Kind::TAP_POINT;
                c.point = {static_cast<float>(*x), static_cast<float>(*y)};
            } else {
                if (!target("tap")) return std::nullopt;
                c.kind = Command::Kind::TAP_OBJECT;
            }
        } else if (word == "touch") {
            const auto gap = rest.find_first_of(" \t");
            const auto x = Number(rest.substr(0, gap));
            const auto y = gap == std::string::npos ? std::nullopt : Number(Trim(rest.substr(gap + 1)));
            if (!x || !y) return bad("touch needs a screen point (\"touch 640 360\"), not '" + Shortened(rest) + "'");
            c.kind = Command::Kind::TOUCH;
            c.point = {static_cast<float>(*x), static_cast<float>(*y)};
        } else if (word == "lift") {
            if (!rest.empty()) return bad("lift takes nothing after it");
            c.kind = Command::Kind::LIFT;
        } else if (word == "key" || word == "hold" || word == "release") {
            const auto key = KeyNamed(rest);
            if (!key) return bad("unknown key '" + Shortened(rest) + "'");
            c.kind = word == "key" ? Command::Kind::KEY : word == "hold" ? Command::Kind::HOLD : Command::Kind::RELEASE;
            c.key = *key;
        } else if (word == "type") {
            // The line was trimmed, so without a blank in it nothing follows the word. The text is
            // then cut from raw and not from rest, because rest has lost its leading blanks: "type
            // hi" with two blanks types " hi".
            if (space == std::string::npos) return bad("type needs the text to type");
            c.kind = Command::Kind::TYPE;
            // The text as written after the one separating blank (trailing blanks of the file
            // line are cut).
            const std::string untrimmed = raw.substr(raw.find(word) + word.size() + 1);
            c.text = untrimmed.substr(0, untrimmed.find_last_not_of("\r") + 1);
        } else if (word == "list") {
            if (!rest.empty()) return bad("list takes nothing after it");
            c.kind = Command::Kind::LIST;
        } else if (word == "restart") {
            if (rest != "chat") return bad("restart needs what to restart: chat");
            c.kind = Command::Kind::RESTART_CHAT;
        } else if (word == "say") {
            const std::size_t gap = rest.find(' ');
            // The name ends at the first blank and so is a single word: in "say Kai good luck" the
            // speaker is "Kai" and the line "good luck". As rest is trimmed, something other than
            // a blank follows the gap.
            if (rest.empty() || gap == std::string::npos) return bad("say needs a name and what he says");
            c.kind = Command::Kind::SAY;
            c.speaker = rest.substr(0, gap);
            c.text = rest.substr(rest.find_first_not_of(' ', gap));
        } else if (word == "dev") {
            // The tool's name travels in speaker and its value in text. The value is optional, and
            // text stays empty without one.
            const std::size_t gap = rest.find(' ');
            if (rest.empty()) return bad("dev needs the name of a developer tool");
            c.kind = Command::Kind::DEV;
            c.speaker = rest.substr(0, gap);
            if (gap != std::string::npos) c.text = rest.substr(rest.find_first_not_of(' ', gap));
        } else if (word == "quit") {
            if (!rest.empty()) return bad("quit takes nothing after it");
            c.kind = Command::Kind::QUIT;
        } else if (word == "repeat" || word == "until" || word == "while") {
            if (open.size() >= MAX_LOOP_DEPTH) {
                return bad("loops go at most " + std::to_string(MAX_LOOP_DEPTH) + " deep");
            }
            if (word == "repeat") {
                const auto n = Number(rest);
                // At least one round is needed, and the bound of a million keeps the cast to int
                // in range. The count shares the frames field with wait.
                if (!n || *n < 1 || *n != std::floor(*n) || *n > 1e6)
                    return bad("repeat needs a number of rounds, not '" + Shortened(rest) + "'");
                c.kind = Command::Kind::REPEAT;
                c.frames = static_cast<int>(*n);
            } else {
                if (!target(word.c_str())) return std::nullopt;
                c.kind = word == "until" ? Command::Kind::UNTIL : Command::Kind::WHILE;
            }
            // This is the index the command gets when it is added at the bottom of the loop, so
            // nothing may be added to commands_ in between.
            open.push_back(script.commands_.size());
        } else if (word == "end") {
            if (!rest.empty()) return bad("end takes nothing after it");
            if (open.empty()) return bad("end without a repeat, until or while");
            c.kind = Command::Kind::END;
            // Joins head and end by index in both directions. In wait, repeat, tap, end the repeat
            // at 1 gets partner 3 and the end at 3 gets partner 1. The innermost open loop is the
            // last in the list, so loops close from the inside out.
            c.partner = open.back();
            script.commands_[open.back()].partner = script.commands_.size();
            open.pop_back();
        } else {
            return bad("unknown command '" + Shortened(word) + "'");
        }
        script.commands_.push_back(std::move(c));
    }
    if (!open.empty()) {
        // With several loops left open, the innermost is the one reported.
        const Command& unclosed = script.commands_[open.back()];
        const char* loop = unclosed.kind == Command::Kind::REPEAT  ? "repeat"
                           : unclosed.kind == Command::Kind::UNTIL ? "until"
                                                                   : "while";
        error = "line " + std::to_string(unclosed.line) + ": " + loop + " without its end";
        return std::nullopt;
    }
    return script;
}

std::optional<Script> Script::Load(const std::string& path, std::string& error) {
    std::error_code ec;
    // A folder opens as an empty file: it would play as a script that does nothing.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + " is a folder, not a script";
        return std::nullopt;
    }
    // Binary mode keeps the bytes as they are, so the size limit counts what is in the file and
    // carriage returns are left for Parse to cut.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + path;
        return std::nullopt;
    }
    // Read at most one byte past the limit, so an endless file (a device) ends the read too.
    std::string text(MAX_FILE_BYTES + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end before the buffer is full sets the fail and end flags, as it does for any
    // script within the limit. Only bad() means the read itself went wrong, so testing the stream
    // as a whole would refuse every usable file.
    if (in.bad()) {
        error = "cannot read the script " + path;
        return std::nullopt;
    }
    // gcount is what was really read. Without this the zero bytes that fill the rest of the buffer
    // would be parsed as script text.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > MAX_FILE_BYTES) {
        error = path + " is larger than a script may be (" + std::to_string(MAX_FILE_BYTES) + " bytes)";
        return std::nullopt;
    }
    auto script = Parse(text, error);
    if (!script) error = path + ": " + error;
    return script;
}

// Records the failure but does not leave BeforeFrame or move next_, so each caller returns right
// after it. RunGame's quit test sees Failed() and ends the run.
void Script::Fail(const Command& command, const std::string& why) {
    engine::Log::Error("Script: line " + std::to_string(command.line) + ": " + Printable(why));
    failed_ = true;
}

// Called by both hosts ahead of a frame, so input sent here is in place when that frame runs.
// Seconds are measured on the engine's own clock and not the wall clock, so a wait lasts as long
// in the game however fast the run plays.
void Script::BeforeFrame(engine::Scene& scene) {
    const long long frame = scene.clock().frameCount;
    const double now = engine::Time::realtimeSinceStartup();
    if (releasePending_) {
        // The second half of a tap or a key press: a frame after the first.
        releasePending_ = false;
        // The first half left next_ on its command, so this still finds the key to release. The
        // release has the frame to itself, and the following command starts on the next call.
        const Command& c = commands_[next_];
        if (c.kind == Command::Kind::KEY) {
            engine::Input::ReleaseKey(c.key);
        } else {
            engine::Input::TouchUp(SCRIPT_FINGER);
        }
        ++next_;
        started_ = false;
        return;
    }
    // In the switch, break means the command is done and the next may run in this same frame;
    // return ends the script's part of the frame, and the command runs again next time unless
    // next_ was moved first. started_ marks a wait whose deadline is set and must be cleared
    // whenever next_ moves on, or the next wait would use the old deadline.
    while (!Finished()) {
        const Command& c = commands_[next_];
        switch (c.kind) {
            case Command::Kind::WAIT_FRAMES:
                if (!started_) {
                    started_ = true;
                    // Set once, on the first visit. A wait of 3 begun at frame 10 returns at 10,
                    // 11 and 12 and lets the next command run at 13; a wait of 0 costs no frame.
                    waitUntilFrame_ = frame + c.frames;
                }
                if (frame < waitUntilFrame_) return;
                break;
            case Command::Kind::WAIT_SECONDS:
                if (!started_) {
                    started_ = true;
                    waitUntilTime_ = now + c.seconds;
                }
                if (now < waitUntilTime_) return;
                break;
            case Command::Kind::WAIT_FOR:
                if (!started_) {
                    started_ = true;
                    waitUntilTime_ = now + WAIT_FOR_LIMIT_SECONDS;
                }
                // The target is looked for before the time is checked, so one that appears just as
                // the limit runs out still counts as found.
                if (!FindTarget(scene, c.text, c.visibleTextOnly)) {
                    if (now >= waitUntilTime_) Fail(c, Written(c) + " did not show up");
                    return;
                }
                break;
            case Command::Kind::TAP_OBJECT:
            case Command::Kind::TAP_POINT: {
                engine::Vec2 point = c.point;
                if (c.kind == Command::Kind::TAP_OBJECT) {
                    engine::Object* target = FindTarget(scene, c.text, c.visibleTextOnly);
                    const auto* rect = target ? target->GetComponent<engine::UIRect>() : nullptr;
                    // Covers both a target that was not found and one without a UIRect, which has
                    // no place on the screen to tap.
                    if (!rect) {
                        Fail(c, std::string(c.visibleTextOnly ? "no active UI object shows " : "no active UI object named ") +
                                    Written(c) + " to tap");
                        return;
                    }
                    const engine::Rect r = rect->ScreenRect();
                    point = {r.x + r.width / 2, r.y + r.height / 2};
                }
                engine::Input::TouchDown(SCRIPT_FINGER, point);
                // The finger stays down for this frame. Lifting it is left to the next call, which
                // is also what moves next_ on.
                releasePending_ = true;
                return;
            }
            case Command::Kind::TOUCH:
            case Command::Kind::LIFT:
                // One change of the finger a frame, as with held keys.
                if (c.kind == Command::Kind::TOUCH) {
                    engine::Input::TouchDown(HELD_FINGER, c.point);
                } else {
                    engine::Input::TouchUp(HELD_FINGER);
                }
                ++next_;
                started_ = false;
                return;
            case Command::Kind::KEY:
                engine::Input::PressKey(c.key);
                releasePending_ = true;
                return;
            case Command::Kind::HOLD:
            case Command::Kind::RELEASE:
                // One change of a key a frame, so a release and the next press are two frames.
                if (c.kind == Command::Kind::HOLD) {
                    engine::Input::PressKey(c.key);
                } else {
                    engine::Input::ReleaseKey(c.key);
                }
                ++next_;
                started_ = false;
                return;
            case Command::Kind::TYPE:
                engine::Input::TypeText(c.text);
                ++next_;
                started_ = false;
                return;
            case Command::Kind::LIST: {
                std::ostream& out = out_ ? *out_ : std::cout;
                out << "list (line " << c.line << ", frame " << frame << "): the active UI objects\n";
                ListUi(scene, out);
                out.flush();
                break;
            }
            case Command::Kind::RESTART_CHAT: {
                // An empty string means success here and for say and dev; anything else is the
                // reason for the failure. RunGame sets the chat functions only when the run has an
                // embedded backend, so the script must be able to do without them.
                const std::string why = restartChat_ ? restartChat_() : "this run has no chat server of its own";
                if (!why.empty()) {
                    Fail(c, "the chat server did not restart: " + why);
                    return;
                }
                break;
            }
            case Command::Kind::SAY: {
                const std::string why = sayInChat_ ? sayInChat_(c.speaker, c.text) : "this run has no chat server of its own";
                if (!why.empty()) {
                    Fail(c, c.speaker + "'s line did not go out: " + why);
                    return;
                }
                break;
            }
            case Command::Kind::DEV: {
                const std::string why = runDevTool_ ? runDevTool_(c.speaker, c.text) : "this run has no developer tools";
                if (!why.empty()) {
                    Fail(c, "dev " + Shortened(c.speaker) + ": " + why);
                    return;
                }
                break;
            }
            case Command::Kind::QUIT:
                quit_ = true;
                // Moves on first, so the quit is not carried out again if another frame still
                // comes before the host looks at QuitRequested().
                ++next_;
                return;
            case Command::Kind::REPEAT:
            case Command::Kind::UNTIL:
            case Command::Kind::WHILE: {
                // Coming from outside the loop starts it afresh; its end comes back here.
                if (loops_.empty() || loops_.back().start != next_) {
                    loops_.push_back({next_, c.frames, now + LOOP_LIMIT_SECONDS});
                }
                Loop& loop = loops_.back();
                bool done = false;
                if (c.kind == Command::Kind::REPEAT) {
                    // Tests before it counts down, so "repeat 3" visits this head four times: 3, 2
                    // and 1 play a round, and 0 ends the loop.
                    done = loop.roundsLeft-- <= 0;
                } else if ((FindTarget(scene, c.text, c.visibleTextOnly) != nullptr) == (c.kind == Command::Kind::UNTIL)) {
                    done = true;
                } else if (now >= loop.giveUpAt) {
                    Fail(c, Written(c) + (c.kind == Command::Kind::UNTIL ? " did not show up" : " did not go away"));
                    return;
                }
                if (done) {
                    loops_.pop_back();
                    // Lands behind the loop's end. The continue skips the ++next_ below the
                    // switch, which would otherwise jump over one command more.
                    next_ = c.partner + 1;
                    started_ = false;
                    continue;
                }
                break;
            }
            case Command::Kind::END:
                // Goes back to the head, which decides on the next frame whether another round
                // follows.
                next_ = c.partner;
                started_ = false;
                // One round a frame at least, so a loop of instant commands cannot hang a frame.
                return;
        }
        ++next_;
        started_ = false;
    }
}
