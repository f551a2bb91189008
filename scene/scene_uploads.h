#pragma once

#include "render/renderer.h"
#include "scene/scene.h"

// Builds every texture, then every object, handing each to the renderer as
// soon as it is built, and prints "textures..." and "objects..." after each
// group.
void buildScene(Scene& scene, Renderer& renderer);
// Its two halves, without the lines (the start-up benchmark times each).
void buildTextures(Scene& scene, Renderer& renderer);
void buildObjects(Scene& scene, Renderer& renderer);

// The texture's built pixels, repeating; sets its textureHandle.
void uploadTexture(TextureDef& texture, Renderer& renderer);
// The object's packed geometry as five static buffers (positions, normals,
// texture coordinates once for each unit, indices); sets their handles.
void uploadObject(SceneObject& object, Renderer& renderer);
