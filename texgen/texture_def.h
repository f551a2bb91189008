#pragma once

#include <cstdint>
#include <memory>

#include "scene_model/operation.h"
#include "base/ptr_array.h"
#include "texgen/canvas.h"

// One layer of a texture: operations drawn in order into the scratch canvas,
// then blended into the result by `blendMode` (0 replace, 1 add, 2 subtract,
// 3 multiply, 4-7 keep the result).
class TextureLayer {
public:
    void render(Canvas& target);

    PtrArray<Operation> operations;
    uint32_t blendMode = 0;
};

// One texture of the scene, filled by the loader and built at start-up;
// textureHandle names it once the scene layer has uploaded its pixels.
class TextureDef {
public:
    void build();  // renders the layers into `canvas`

    PtrArray<TextureLayer> layers;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t id = 0;
    uint32_t textureHandle = 0;
    std::unique_ptr<Canvas> canvas;
};
