#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "scene/material.h"
#include "base/ptr_array.h"
#include "scene_model/scene_object.h"
#include "scene/view.h"
#include "texgen/texture_def.h"

// Everything the scene data describes, in data order per kind. Made by
// loadScene, built once at start-up (buildScene), then read by drawing
// through scene().
class Scene {
public:
    // The first record with this id, or null; ids are compared unsigned.
    TextureDef* findTexture(uint8_t id) const;
    Material* findMaterial(uint8_t id) const;

    std::optional<std::string> header;  // set by a chunk with id 0; nothing reads it
    PtrArray<TextureDef> textures;
    PtrArray<SceneObject> objects;  // a View's indices are positions in this list
    PtrArray<View> views;
    PtrArray<Material> materials;
};

// The loaded scene of the process, set once at start-up.
void setScene(Scene* s);
Scene* scene();
