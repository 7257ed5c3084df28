#pragma once
// The camera view's left and right edges in world x, which the energy attacks measure their range
// and their way off screen by: the scene utility's view when there is one, else the main camera's;
// both edges 0 without a camera (logged once a scene).
namespace energyview {

struct Edges {
    float left = 0;
    float right = 0;
};

Edges ViewEdges();

}  // namespace energyview
