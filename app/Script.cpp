#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UIRect.h"

namespace {

// Script taps use their own finger, so they never collide with the mouse or a real touch.
constexpr int SCRIPT_FINGER = 9001;

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

std::optional<double> Number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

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
    return std::nullopt;
}

// The first object of that name that is active in the hierarchy, in hierarchy order.
engine::Object* FindActive(engine::Object& object, const std::string& name) {
    if (!object.activeInHierarchy()) return nullptr;
    if (object.name() == name) return &object;
    for (engine::Transform* child : object.transform().children())
        if (engine::Object* found = FindActive(child->object(), name)) return found;
    return nullptr;
}

engine::Object* FindActive(const engine::Scene& scene, const std::string& name) {
    for (engine::Object* root : scene.RootObjects())
        if (engine::Object* found = FindActive(*root, name)) return found;
    return nullptr;
}

}  // namespace

std::optional<Script> Script::Parse(const std::string& text, std::string& error) {
    Script script;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.find_first_of(" \t");
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : Trim(line.substr(space + 1));
        Command c;
        c.line = lineNumber;
        const auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };
        if (word == "wait") {
            if (!rest.empty() && rest.back() == 's') {
                const auto s = Number(rest.substr(0, rest.size() - 1));
                if (!s || *s < 0) return bad("wait needs a number of frames or of seconds (\"2.5s\"), not '" + rest + "'");
                c.kind = Command::Kind::WAIT_SECONDS;
                c.seconds = *s;
            } else {
                const auto n = Number(rest);
                if (!n || *n < 0 || *n != std::floor(*n) || *n > 1e9)
                    return bad("wait needs a number of frames or of seconds (\"2.5s\"), not '" + rest + "'");
                c.kind = Command::Kind::WAIT_FRAMES;
                c.frames = static_cast<int>(*n);
            }
        } else if (word == "waitfor") {
            if (rest.empty()) return bad("waitfor needs an object's name");
            c.kind = Command::Kind::WAIT_FOR;
            c.text = rest;
        } else if (word == "tap") {
            if (rest.empty()) return bad("tap needs an object's name or a point");
            const auto gap = rest.find_first_of(" \t");
            const auto x = Number(rest.substr(0, gap));
            const auto y = gap == std::string::npos ? std::nullopt : Number(Trim(rest.substr(gap + 1)));
            if (x && y) {
                c.kind = Command::Kind::TAP_POINT;
                c.point = {static_cast<float>(*x), static_cast<float>(*y)};
            } else {
                c.kind = Command::Kind::TAP_OBJECT;
                c.text = rest;
            }
        } else if (word == "key") {
            const auto key = KeyNamed(rest);
            if (!key) return bad("unknown key '" + rest + "'");
            c.kind = Command::Kind::KEY;
            c.key = *key;
        } else if (word == "type") {
            if (space == std::string::npos) return bad("type needs the text to type");
            c.kind = Command::Kind::TYPE;
            // The text as written after the one separating blank (trailing blanks of the file
            // line are cut).
            const std::string untrimmed = raw.substr(raw.find(word) + word.size() + 1);
            c.text = untrimmed.substr(0, untrimmed.find_last_not_of("\r") + 1);
        } else if (word == "quit") {
            if (!rest.empty()) return bad("quit takes nothing after it");
            c.kind = Command::Kind::QUIT;
        } else {
            return bad("unknown command '" + word + "'");
        }
        script.commands_.push_back(std::move(c));
    }
    return script;
}

std::optional<Script> Script::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto script = Parse(text.str(), error);
    if (!script) error = path + ": " + error;
    return script;
}

void Script::Fail(const Command& command, const std::string& why) {
    engine::Log::Error("Script: line " + std::to_string(command.line) + ": " + why);
    failed_ = true;
}

void Script::BeforeFrame(engine::Scene& scene) {
    const long long frame = scene.clock().frameCount;
    const double now = engine::Time::realtimeSinceStartup();
    if (releasePending_) {
        // The second half of a tap or a key press: a frame after the first.
        releasePending_ = false;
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
    while (!Finished()) {
        const Command& c = commands_[next_];
        switch (c.kind) {
            case Command::Kind::WAIT_FRAMES:
                if (!started_) {
                    started_ = true;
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
                if (!FindActive(scene, c.text)) {
                    if (now >= waitUntilTime_) Fail(c, "'" + c.text + "' did not show up");
                    return;
                }
                break;
            case Command::Kind::TAP_OBJECT:
            case Command::Kind::TAP_POINT: {
                engine::Vec2 point = c.point;
                if (c.kind == Command::Kind::TAP_OBJECT) {
                    engine::Object* target = FindActive(scene, c.text);
                    const auto* rect = target ? target->GetComponent<engine::UIRect>() : nullptr;
                    if (!rect) {
                        Fail(c, "no active UI object named '" + c.text + "' to tap");
                        return;
                    }
                    const engine::Rect r = rect->ScreenRect();
                    point = {r.x + r.width / 2, r.y + r.height / 2};
                }
                engine::Input::TouchDown(SCRIPT_FINGER, point);
                releasePending_ = true;
                return;
            }
            case Command::Kind::KEY:
                engine::Input::PressKey(c.key);
                releasePending_ = true;
                return;
            case Command::Kind::TYPE:
                engine::Input::TypeText(c.text);
                ++next_;
                started_ = false;
                return;
            case Command::Kind::QUIT:
                quit_ = true;
                ++next_;
                return;
        }
        ++next_;
        started_ = false;
    }
}
