#include "scene/scene_drawing.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/console.h"
#include "scene/scene.h"
#include "tests/support/fake_renderer.h"

// Objects whose material or texture the scene lacks are skipped, and each such
// fault is told once on stderr, not on every frame.
TEST(SceneDrawing, AnObjectWithAMissingMaterialOrTextureIsSkippedAndReportedOnce) {
    FakeRenderer fake;
    setRenderer(&fake);
    Scene scene;
    setScene(&scene);
    auto material = std::make_unique<Material>();
    material->id = 1;
    material->status = Material::kHasTexture1;
    material->texture1 = 9;   // but the scene has no textures
    scene.materials.append(std::move(material));
    SceneObject noMaterial;
    noMaterial.id = 3;
    noMaterial.materialId = 7;
    SceneObject noTexture;
    noTexture.id = 4;
    noTexture.materialId = 1;

    std::string err = stderrOf([&] {
        for (int frame = 0; frame < 3; ++frame) {
            drawObject(noMaterial);
            drawObject(noTexture);
        }
    });

    EXPECT_EQ(err,
              "object 3 skipped: material 7 is not in the scene\n"
              "object 4 skipped: its material names texture 9, which the scene does not have\n");
    EXPECT_TRUE(fake.calls.empty()) << "a skipped object draws nothing";
    setScene(nullptr);
    setRenderer(nullptr);
}
