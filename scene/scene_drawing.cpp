#include "scene/scene_drawing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "render/direct_gl.h"
#include "render/renderer.h"
#include "scene/scene.h"

namespace {

constexpr float kClearGrey = 0.3f;
constexpr double kFovYDegrees = 45.0;
constexpr double kAspect = 4.0 / 3.0;
constexpr double kNear = 1.0;
constexpr double kFar = 200.0;
// Radians to degrees by 360 / 6.28318 rather than 180 / pi: a quarter turn
// comes out as 90.000076 degrees, and the pictures depend on it.
constexpr double kRadiansToTurns = 0.15915507752443828;

// Each fault in the scene data is reported once, not every frame. A few
// faults at most, so a list compared in full does (and needs neither
// std::string nor a container in the intro). Never released.
struct Reported {
    const Reported* next;
    char text[160];
};
// Not a function's own static: only the drawing thread reports, so the
// runtime's thread-safe guard would buy nothing.
const Reported* reported = nullptr;

[[gnu::format(printf, 1, 2)]] void reportOnce(const char* format, ...) {
    auto* message = new Reported{reported, {}};
    va_list args;
    va_start(args, format);
    std::vsnprintf(message->text, sizeof message->text, format, args);
    va_end(args);
    for (const Reported* seen = reported; seen != nullptr; seen = seen->next) {
        // Both texts are zero-filled past their ends: equal texts are equal
        // arrays.
        if (std::memcmp(seen->text, message->text, sizeof message->text) == 0) {
            delete message;
            return;
        }
    }
    reported = message;
    std::fprintf(stderr, "%s\n", message->text);
}

float degrees(float radians) { return float(double(radians) * 360.0 * kRadiansToTurns); }

const TextureDef* textureFor(uint8_t textureId, const SceneObject& object) {
    const TextureDef* texture = scene()->findTexture(textureId);
    if (!texture)
        reportOnce("object %d skipped: its material names texture %d, which the scene does not have", object.id,
                   textureId);
    return texture;
}

}  // namespace

void drawObject(const SceneObject& object) {
    const Material* material = scene()->findMaterial(object.materialId);
    if (!material) {
        reportOnce("object %d skipped: material %d is not in the scene", object.id, object.materialId);
        return;
    }
    const TextureDef* texture1 = nullptr;
    const TextureDef* texture2 = nullptr;
    if ((material->status & Material::kHasTexture1) && !(texture1 = textureFor(material->texture1, object))) return;
    if ((material->status & Material::kHasTexture2) && !(texture2 = textureFor(material->texture2, object))) return;

    Renderer* r = renderer();
    r->enableCulling();
    if (material->status & Material::kLighting) {
        r->enableLighting();
        if (material->status & Material::kSmoothShading)
            r->setSmoothShading();
        else
            r->setFlatShading();
    } else {
        r->disableLighting();
    }

    r->translate(object.position.x, object.position.y, object.position.z);
    r->rotate(degrees(object.rotation.z), 0, 0, 1);
    r->rotate(degrees(object.rotation.y), 0, 1, 0);
    r->rotate(degrees(object.rotation.x), 1, 0, 0);
    r->scale(object.scale.x, object.scale.y, object.scale.z);

    // The environment mode is set before the unit is chosen, so it lands on
    // whichever unit the previous object left current (unit 1 after the
    // first object): kept, the pictures depend on it.
    if (texture1) {
        r->setTextureEnvMode(TextureEnvMode::Replace);
        r->setTextureUnit(0);
        r->bindTexture(texture1->textureHandle);
    }
    if (texture2) {
        r->setTextureUnit(1);
        r->setTextureEnvMode(TextureEnvMode::Add);
        r->bindTexture(texture2->textureHandle);
        r->enableTexGen(TexGenMode::SphereMap);
    } else {
        r->disableTextureUnit(1);
    }

    r->bindBuffer(BufferKind::Vertex, object.positionBuffer);
    r->setVertexArray(0, 3, DataType::Float, 0);
    r->bindBuffer(BufferKind::Vertex, object.normalBuffer);
    r->setNormalArray(0, 3, DataType::Float, 0);
    r->setTextureUnit(0);
    r->bindBuffer(BufferKind::Vertex, object.texCoordBuffer0);
    r->setTexCoordArray(0, 2, DataType::Float, 0);
    r->setTextureUnit(1);
    r->bindBuffer(BufferKind::Vertex, object.texCoordBuffer1);
    r->setTexCoordArray(0, 2, DataType::Float, 0);
    r->bindBuffer(BufferKind::Index, object.indexBuffer);
    r->setIndexArray(0, object.faces.count() * 3, DataType::UnsignedInt);
    r->drawIndexedTriangles();
}

void drawView(View& view, float t) {
    directgl::clearColourAndDepth(kClearGrey, 0.0f, kClearGrey, 1.0f);
    directgl::enableDepthTest();
    directgl::perspective(kFovYDegrees, kAspect, kNear, kFar);
    directgl::lookAt(view.eye.x, view.eye.y, view.eye.z, view.centre.x, view.centre.y, view.centre.z, view.up.x,
                     view.up.y, view.up.z);
    Scene* s = scene();
    for (int32_t i = 0; i < view.objectIndices.count(); ++i) {
        int32_t index = view.objectIndices[i];
        if (index >= s->objects.count()) {
            reportOnce("view %d: object position %d is past the scene's %d objects; skipped", view.id, index,
                       s->objects.count());
            continue;
        }
        renderer()->pushMatrix();
        SceneObject* object = s->objects[index];
        object->animate(t);
        drawObject(*object);
        renderer()->popMatrix();
    }
}
