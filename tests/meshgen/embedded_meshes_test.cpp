#include <gtest/gtest.h>

#include "data/data.h"
#include "meshgen/object_geometry.h"
#include "mesh_test_support.h"
#include "scene/scene_loader.h"
#include "tests/support/own_intro.h"

// Every object of the intro's own scene, built from the embedded bytes.
TEST(EmbeddedMeshes, EveryObjectHasItsVertexAndTriangleCounts) {
    VORN_ONLY_WITH_OWN_SCENE();
    const OperationRegistry registry;
    const auto bytes = sceneBytes();
    testing::internal::CaptureStdout();
    auto scene = loadScene(registry, bytes.data(), int32_t(bytes.size()));
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->objects.count(), 6);

    struct Expected {
        int32_t vertices, triangles;
    };
    const Expected expected[6] = {
        {642, 1280},   // sky sphere, radius 10, three levels
        {2525, 4800},  // knot tube
        {162, 320},    // default sphere, in no view
        {1500, 1920},  // square ring copied 10 and then 6 times
        {162, 320},    // default sphere
        {642, 1280},   // sky sphere, radius 17
    };
    for (int32_t i = 0; i < 6; ++i) runOperations(*scene->objects[i]);
    const std::string log = testing::internal::GetCapturedStdout();

    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const SceneObject& o = *scene->objects[i];
        EXPECT_EQ(o.vertices.count(), expected[i].vertices);
        EXPECT_EQ(o.normals.count(), expected[i].vertices);
        EXPECT_EQ(o.texCoords.count(), expected[i].vertices);
        EXPECT_EQ(o.faces.count(), expected[i].triangles);
    }
    EXPECT_NE(log.find("spehere::render()\nnumLevels: 3\n"), std::string::npos);
    EXPECT_NE(log.find("frenet...\n"), std::string::npos);
}
