#pragma once
// Scripted input for a run (dojo --script FILE): a small text file of commands, one a line, that
// the host plays into the game's input before its frames. Blank lines and lines starting with
// '#' are skipped.
//
//   wait N             let N frames pass
//   wait Ts            let T seconds pass (a decimal number followed by "s")
//   waitfor TARGET     wait until TARGET is active (at most 60 s, then the run fails)
//   tap TARGET         tap the middle of the active UI object TARGET (down, then up a frame later)
//   tap X Y            tap at a screen point (UI units, from the bottom-left corner)
//   touch X Y          put a finger down at a screen point and keep it there (moved there when
//                      one is already down)
//   lift               take that finger off the screen
//   key KEY            press a key and release it a frame later (A to Z, 0 to 9, SPACE, RETURN,
//                      ESCAPE, BACKSPACE, TAB, LEFT, RIGHT, UP, DOWN, KEYPAD_0 to KEYPAD_9)
//   hold KEY           press a key and keep it down (a fighter walks while D is held)
//   release KEY        let a held key go
//   type TEXT          type the rest of the line into the focused input field
//   list               print the active UI objects: names, what they are, their visible texts
//   restart chat       stop the local setup's chat server and start it again on its address
//                      (its players are dropped, as when a real one restarts)
//   say NAME TEXT      another player, NAME (one word), says the rest of the line in the local
//                      setup's world chat, from a chat client of his own
//   dev NAME [VALUE]   set a developer tool's switch or value to VALUE, or run its command
//                      NAME, on the running scene (dev usePlayerControlledEnemies true)
//   quit               end the run
//   repeat N           play the lines up to the matching end N times over
//   until TARGET       play the lines up to the matching end again and again until TARGET is
//                      active (looked at before each round; at most 30 minutes, then the run fails)
//   while TARGET       play the lines up to the matching end again and again while TARGET is
//                      active (looked at before each round; at most 30 minutes, then the run fails)
//   end                closes a repeat, an until or a while
//
// A TARGET is an object's name, or else the text a player sees on it (a button's caption, a
// label); written in double quotes ("Begin Training") it is that visible text only.
//
// A line that is none of these is an error with its line number, before the run starts. A tap at
// an object that is not there, or a waitfor that runs out, fails the run (exit code 1). A script
// file is at most MAX_FILE_BYTES and each line at most MAX_LINE_BYTES long.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {
class Object;
class Scene;
}  // namespace engine

class Script {
public:
    struct Command {
        enum class Kind {
            WAIT_FRAMES, WAIT_SECONDS, WAIT_FOR, TAP_OBJECT, TAP_POINT, TOUCH, LIFT, KEY, HOLD, RELEASE, TYPE, LIST, RESTART_CHAT, SAY, DEV, QUIT,
            REPEAT, UNTIL, WHILE, END
        };
        Kind kind = Kind::WAIT_FRAMES;
        int line = 0;
        int frames = 0;  // a wait's frames; a repeat's rounds
        double seconds = 0;
        // A loop's matching end, an end's loop (indices into commands()).
        std::size_t partner = 0;
        std::string text;  // the target's name or visible text, or the typed or said text
        std::string speaker;  // who says it; the developer tool's name
        // The target was quoted: it is matched against visible texts only.
        bool visibleTextOnly = false;
        engine::Vec2 point;
        engine::KeyCode key = engine::KeyCode::A;
    };

    static constexpr double WAIT_FOR_LIMIT_SECONDS = 60;
    // How long an until or a while may go on.
    static constexpr double LOOP_LIMIT_SECONDS = 1800;
    // Loops inside loops, at most this deep.
    static constexpr std::size_t MAX_LOOP_DEPTH = 8;
    // Far above any hand-written script; a larger file is taken for a mistake (a wrong path).
    static constexpr std::size_t MAX_FILE_BYTES = 1024 * 1024;
    static constexpr std::size_t MAX_LINE_BYTES = 1000;
    // How much of a line's text an error message or a listing quotes.
    static constexpr std::size_t QUOTE_BYTES = 60;

    // The script in the text; none, with "line N: why" in error, when a line is not a command.
    static std::optional<Script> Parse(const std::string& text, std::string& error);
    // The same from a file; a file that cannot be read, a folder, or a file over the limit is an
    // error too.
    static std::optional<Script> Load(const std::string& path, std::string& error);

    // Where list prints (standard output unless set); the stream must outlive the script.
    void SetOutput(std::ostream& out) { out_ = &out; }
    // What restart chat does: "" once the chat server runs again, else why not. Without it the
    // command fails the run (no chat server of this machine to restart).
    void SetChatRestarter(std::function<std::string()> restart) { restartChat_ = std::move(restart); }
    // What say does: "" once the line is out to the chat's players, else why not. Without it the
    // command fails the run.
    using ChatSayer = std::function<std::string(const std::string& name, const std::string& text)>;
    void SetChatSayer(ChatSayer say) { sayInChat_ = std::move(say); }
    // What dev does: "" once the tool took the name and value, else why not. Without it the
    // command fails the run.
    using DevToolRunner = std::function<std::string(const std::string& name, const std::string& value)>;
    void SetDevToolRunner(DevToolRunner run) { runDevTool_ = std::move(run); }

    // Plays the script's next steps into the input; call before every frame.
    void BeforeFrame(engine::Scene& scene);
    // Every command has run (or the script failed).
    bool Finished() const { return failed_ || next_ >= commands_.size(); }
    // A command could not be carried out; the reason is logged.
    bool Failed() const { return failed_; }
    bool QuitRequested() const { return quit_; }
    const std::vector<Command>& commands() const { return commands_; }

    // The first active object, in hierarchy order, that the target names (see above).
    static engine::Object* FindTarget(const engine::Scene& scene, const std::string& target, bool visibleTextOnly);
    // The listing that list prints.
    static void ListUi(const engine::Scene& scene, std::ostream& out);
    // Text as quoted in a message: at most QUOTE_BYTES of it (cut between characters), then "...".
    static std::string Shortened(std::string_view text);
    // Text as a console line may show it: control characters (C0, DEL and the C1 range, which
    // drive a terminal) written as \xNN, everything else as it is.
    static std::string Printable(std::string_view text);

private:
    void Fail(const Command& command, const std::string& why);

    std::vector<Command> commands_;
    std::size_t next_ = 0;
    // The running command's progress.
    bool started_ = false;
    long long waitUntilFrame_ = 0;
    double waitUntilTime_ = 0;
    bool releasePending_ = false;
    bool failed_ = false;
    bool quit_ = false;
    std::ostream* out_ = nullptr;
    // The loops being played, innermost last: where each starts, its rounds left (a repeat) or
    // when it gives up (an until or a while).
    struct Loop {
        std::size_t start = 0;
        int roundsLeft = 0;
        double giveUpAt = 0;
    };
    std::vector<Loop> loops_;
    std::function<std::string()> restartChat_;
    ChatSayer sayInChat_;
    DevToolRunner runDevTool_;
};
