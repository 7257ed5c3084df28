#pragma once
// Puts the renderer of its object (the text's mesh, else a sprite) at a sorting order when it
// starts.
#include "engine/Component.h"

class SetTextSortingLayer : public engine::Component {
public:
    int sortingLayer = 0;

    void Start() override;
};
