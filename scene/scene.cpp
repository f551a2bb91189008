/*
 * Finds textures and materials by id with linear searches, first match first. It also holds the
 * process's current scene in a file-level pointer that setScene sets.
 */
#include "scene/scene.h"

namespace {
Scene* current = nullptr;
}

TextureDef* Scene::findTexture(uint8_t id) const {
    for (const auto& texture : textures) {
        if (texture->id == id) return texture;
    }
    return nullptr;
}

Material* Scene::findMaterial(uint8_t id) const {
    for (const auto& material : materials) {
        if (material->id == id) return material;
    }
    return nullptr;
}

void setScene(Scene* s) { current = s; }
Scene* scene() { return current; }
