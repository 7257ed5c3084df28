#pragma once
// A one-line UI text input. A tap on it gives it the focus (one field has it at a time); while
// focused it takes the frame's typed text (Input::inputString), BACKSPACE removes the last
// character and RETURN submits. In password mode the shown text is one '*' per character; the
// content is never shown or logged. Its label (textComponent) is plain text, so what the player
// types can never open markup.
#include <string>

#include "engine/Event.h"
#include "engine/Pointer.h"
#include "engine/Ref.h"
#include "engine/Text.h"

namespace engine {

class InputField : public PointerEvents {
public:
    enum class ContentType { STANDARD = 0, PASSWORD = 1 };

    // Shows the content (or its mask); scene-set, may be empty.
    Ref<Text> textComponent;
    ContentType contentType = ContentType::STANDARD;
    // The most characters the field takes; 0 for no limit.
    int characterLimit = 0;
    bool interactable = true;
    // RETURN pressed while focused, with the content.
    Event<const std::string&> onSubmit;

    const std::string& text() const { return text_; }
    // Replaces the content (cut to the limit) and redraws the label.
    void SetText(const std::string& text);
    // What the label shows: the content, or one '*' per character in password mode.
    std::string DisplayText() const;
    // Writes DisplayText into the label (after contentType changed).
    void ForceLabelUpdate();

    // Gives this field the focus (taking it from any other).
    void Select();
    // Gives up the focus if it has it.
    void Deactivate();
    bool isFocused() const { return Focused() == this; }
    // The field that has the focus, or none.
    static InputField* Focused();

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    std::string text_;
};

}  // namespace engine
