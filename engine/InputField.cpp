/*
 * Edits a text field from the input latched for the frame. One shared reference names the focused
 * field, and Update does its work for that field alone: it builds the new content and hands it to
 * SetText, which applies the limit and refreshes the label.
 */
#include "engine/InputField.h"

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/RichText.h"

namespace engine {
namespace {

Ref<InputField>& FocusedField() {
    static Ref<InputField> focused;
    return focused;
}

// The content cut to the limit, counted in characters, never inside one.
std::string Limited(const std::string& text, int limit) {
    if (limit <= 0) return text;
    const std::vector<std::string> chars = RichText::SplitCharacters(text);
    if (chars.size() <= static_cast<std::size_t>(limit)) return text;
    std::string cut;
    for (std::size_t i = 0; i < static_cast<std::size_t>(limit); ++i) cut += chars[i];
    return cut;
}

// Typed text without control characters (a pasted line break or tab is not part of a field).
std::string Printable(const std::string& typed) {
    std::string out;
    // The cast keeps the bytes of multi-byte UTF-8 characters, which are negative where char is
    // signed and would otherwise fail the test.
    for (const char c : typed)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
    return out;
}

}  // namespace

void InputField::SetText(const std::string& text) {
    text_ = Limited(text, characterLimit);
    ForceLabelUpdate();
}

std::string InputField::DisplayText() const {
    if (contentType != ContentType::PASSWORD) return text_;
    return std::string(RichText::SplitCharacters(text_).size(), '*');
}

void InputField::ForceLabelUpdate() {
    if (!textComponent) return;
    textComponent->richText = false;
    textComponent->text = DisplayText();
}

void InputField::Select() {
    if (!interactable || !isActiveAndEnabled()) return;
    FocusedField() = this;
}

void InputField::Deactivate() {
    if (isFocused()) FocusedField() = nullptr;
}

InputField* InputField::Focused() { return FocusedField().get(); }

void InputField::Awake() {
    onPointerDown.Add([this](Vec2) { Select(); });
    ForceLabelUpdate();
}

void InputField::Update() {
    if (!isFocused()) return;
    // A field made non-interactable while focused lets go here, before it takes any input.
    if (!interactable) {
        Deactivate();
        return;
    }
    std::string changed = text_ + Printable(Input::inputString());
    // Typed text is added before the removal: "ab" with "c" typed and BACKSPACE in the same frame
    // stays "ab". Whole characters are removed, so no UTF-8 sequence is split.
    if (Input::GetTypingKeyDown(KeyCode::BACKSPACE)) {
        std::vector<std::string> chars = RichText::SplitCharacters(changed);
        if (!chars.empty()) chars.pop_back();
        changed.clear();
        for (const std::string& c : chars) changed += c;
    }
    if (changed != text_) SetText(changed);
    if (Input::GetTypingKeyDown(KeyCode::RETURN)) {
        // A copy, because a handler may call SetText and change text_ while the argument is still
        // in use.
        const std::string submitted = text_;
        onSubmit.Invoke(submitted);
    }
}

void InputField::OnDisable() { Deactivate(); }

}  // namespace engine
