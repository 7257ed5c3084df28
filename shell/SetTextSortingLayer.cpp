/*
 * Writes sortingLayer to the renderer's sortingOrder. The mesh wins when both renderers are
 * present; with neither, it logs a warning and changes nothing.
 */
#include "shell/SetTextSortingLayer.h"

#include "engine/Log.h"
#include "engine/MeshRenderer.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"

void SetTextSortingLayer::Start() {
    if (auto* mesh = GetComponent<engine::MeshRenderer>()) {
        mesh->sortingOrder = sortingLayer;
    } else if (auto* sprite = GetComponent<engine::SpriteRenderer>()) {
        sprite->sortingOrder = sortingLayer;
    } else {
        engine::Log::Warning("SetTextSortingLayer on " + object().name() + " has no renderer");
    }
}
