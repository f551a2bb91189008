/*
 * Builds a texture: each layer runs its operations on one shared scratch canvas, and combine then
 * blends that scratch into the result by the layer's mode.
 */
#include "texgen/texture_def.h"

#include <algorithm>

#include "texgen/blend.h"

namespace {

std::unique_ptr<Canvas> blankCanvas(int32_t width, int32_t height) {
    auto canvas = std::make_unique<Canvas>(width, height);
    // Every pixel starts at 0, alpha included.
    std::fill_n(canvas->pixels.get(), size_t(canvas->pixelCount()), Pixel(0));
    return canvas;
}

}  // namespace

void TextureLayer::render(Canvas& target) {
    for (const auto& operation : operations) {
        // Operations reach their canvas only through this field, so it must be set before apply
        // runs.
        operation->canvas = &target;
        operation->apply();
    }
}

void TextureDef::build() {
    canvas = blankCanvas(int32_t(width), int32_t(height));
    // Not cleared between layers: a layer starts from what the previous one
    // left there.
    const std::unique_ptr<Canvas> scratch = blankCanvas(int32_t(width), int32_t(height));
    for (const auto& layer : layers) {
        layer->render(*scratch);
        combine(*canvas, *canvas, *scratch, layer->blendMode);
    }
}
