/*
 * Compares the hint's active flag with the emptiness of the text and calls SetActive only when the
 * two disagree.
 */
#include "shell/EmptyTextHint.h"

void EmptyTextHint::LateUpdate() {
    if (!watched || !hint) return;
    const bool empty = watched->text.empty();
    if (hint->activeSelf() != empty) hint->SetActive(empty);
}
