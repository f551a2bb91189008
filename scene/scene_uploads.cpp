/*
 * Builds each texture and object of a Scene and turns the results into renderer resources, writing
 * the returned handles back onto the records. buildScene runs the texture pass, then the object
 * pass, printing a progress line after each. Within a pass, each record's build() runs just before
 * its upload, which reads the built canvas or packed geometry.
 */
#include "scene/scene_uploads.h"

#include <vector>

#include "base/console_text.h"

namespace {

// The renderer ignores the fifth argument of createTexture; the build passes 6.
constexpr int32_t kUnusedTextureArgument = 6;

template <typename T>
int32_t upload(Renderer& renderer, BufferKind kind, const std::vector<T>& values) {
    // The byte length is the element count times sizeof(T), narrowed to int32_t; 100 elements of a
    // 12-byte type give 1200.
    return renderer.createBuffer(kind, values.data(), int32_t(values.size() * sizeof(T)), BufferUsage::StaticDraw);
}

}  // namespace

void uploadTexture(TextureDef& texture, Renderer& renderer) {
    const Canvas& canvas = *texture.canvas;
    texture.textureHandle = renderer.createTexture(canvas.width, canvas.height, canvas.pixels.get(),
                                                   TextureWrap::Repeat, kUnusedTextureArgument);
}

void uploadObject(SceneObject& object, Renderer& renderer) {
    // The geometry is packed once, and that one copy feeds all five buffers.
    const PackedGeometry packed = object.packedGeometry();
    object.positionBuffer = upload(renderer, BufferKind::Vertex, packed.positions);
    object.normalBuffer = upload(renderer, BufferKind::Vertex, packed.normals);
    // Both texture units get the same coordinates, each from its own buffer.
    object.texCoordBuffer0 = upload(renderer, BufferKind::Vertex, packed.texCoords);
    object.texCoordBuffer1 = upload(renderer, BufferKind::Vertex, packed.texCoords);
    object.indexBuffer = upload(renderer, BufferKind::Index, packed.indices);
}

void buildTextures(Scene& scene, Renderer& renderer) {
    for (const auto& texture : scene.textures) {
        texture->build();
        uploadTexture(*texture, renderer);
    }
}

void buildObjects(Scene& scene, Renderer& renderer) {
    for (const auto& object : scene.objects) {
        object->build();
        uploadObject(*object, renderer);
    }
}

void buildScene(Scene& scene, Renderer& renderer) {
    buildTextures(scene, renderer);
    consoleText("textures...\n");
    buildObjects(scene, renderer);
    consoleText("objects...\n");
}
