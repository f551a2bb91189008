/*
 * Checks that OperationRegistry keeps one prototype per operation class, and that createOperation
 * reads a record body's type byte and presence byte, clones the prototype with that type and
 * passes the clone the rest of the body. stdoutOf captures what a call prints, so each test can
 * check or silence the "loading operation..." line. recordingRegistry builds a registry of
 * RecordingOperation prototypes. These store the presence byte, the parameter bytes and a parse
 * count, so the tests can see exactly what a parse was handed.
 */
#include "scene/operation_registry.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "tests/support/console.h"
#include "meshgen/mesh_operations.h"
#include "scene_bytes.h"
#include "test_operations.h"
#include "texgen/texture_operations.h"

TEST(OperationRegistry, HoldsOnePrototypePerClassInRegistrationOrder) {
    OperationRegistry registry;
    std::vector<int32_t> typeIds;
    for (const auto& prototype : registry.prototypes) typeIds.push_back(prototype->typeId());
    // The order is registration order, not id order: texture ids 0 to 4, then mesh ids 101, 103,
    // 100, 102, then 5 and 6.
    EXPECT_EQ(typeIds, (std::vector<int32_t>{0, 1, 2, 3, 4, 101, 103, 100, 102, 5, 6}));

    // In that order index 5 holds id 101 and index 6 holds id 103, so these checks tie SweptTube
    // and Box to those ids.
    const Operation& sweptTube = *registry.prototypes[5];
    const Operation& box = *registry.prototypes[6];
    EXPECT_EQ(typeid(sweptTube), typeid(SweptTube));
    EXPECT_EQ(typeid(box), typeid(Box));
}

TEST(OperationRegistry, CreateOperationMakesAFreshInstanceOfTheNamedClass) {
    OperationRegistry registry;
    struct Case {
        uint8_t type;
        const std::type_info& cls;
    };
    const Case cases[] = {
        {0, typeid(BumpLight)}, {1, typeid(Checker)},     {2, typeid(Clouds)},    {3, typeid(LightSpot)},
        {4, typeid(Twirl)},     {5, typeid(Invert)},      {6, typeid(Convolve)},  {100, typeid(Sphere)},
        {101, typeid(SweptTube)}, {102, typeid(RadialCopy)}, {103, typeid(Box)},
    };
    for (const Case& c : cases) {
        // Presence 0: every parameter at its default, nothing to read.
        const Bytes body = {c.type, 0x00};
        std::unique_ptr<Operation> op;
        const std::string out = stdoutOf([&] { op = createOperation(registry, body.data(), 2); });
        ASSERT_NE(op, nullptr) << "type " << int(c.type);
        const Operation& made = *op;
        EXPECT_EQ(typeid(made), c.cls) << "type " << int(c.type);
        EXPECT_EQ(op->typeId(), c.type);
        EXPECT_EQ(out, "loading operation...");
        // find gives the prototype itself, so a different address shows that createOperation
        // returned a clone.
        EXPECT_NE(op.get(), registry.find(c.type)) << "a clone, not the prototype";
    }
}

TEST(OperationRegistry, TypesWithoutAPrototypeMakeNoOperation) {
    OperationRegistry registry;
    // 7 is just past the texture range, 99 is just below 100, 104 is just past 103, and 255 is the
    // largest type byte.
    for (uint8_t type : {7, 99, 104, 255}) {
        const Bytes body = {type, 0x00};
        std::unique_ptr<Operation> op;
        EXPECT_EQ(stdoutOf([&] { op = createOperation(registry, body.data(), 2); }), "loading operation...");
        EXPECT_EQ(op, nullptr) << "type " << int(type);
        EXPECT_EQ(registry.find(type), nullptr);
    }
    // A body too short for its type and presence bytes names no class.
    const Bytes body = {100};
    // Length 1 covers only the type byte, so even type 100, which has a prototype, gives nullptr.
    stdoutOf([&] { EXPECT_EQ(createOperation(registry, body.data(), 1), nullptr); });
}

TEST(OperationRegistry, TheParseGetsThePresenceByteAndOnlyTheRecordsParameterBytes) {
    auto registry = recordingRegistry({100});
    // Record body 64 0B then 6 parameter bytes; the byte after it belongs to
    // the next record and must not be handed over.
    const Bytes data = {0x64, 0x0B, 0x00, 0x00, 0x20, 0x41, 0x03, 0x01, 0xEE};
    std::unique_ptr<Operation> op;
    // Length 8 stops before 0xEE. The parse therefore sees presence 0x0B and six parameter bytes:
    // a little-endian float 10.0, then 3 and 1.
    stdoutOf([&] { op = createOperation(*registry, data.data(), 8); });
    auto& made = dynamic_cast<RecordingOperation&>(*op);
    EXPECT_EQ(made.presence, 0x0B);
    EXPECT_EQ(made.parameters, (std::vector<uint8_t>{0x00, 0x00, 0x20, 0x41, 0x03, 0x01}));
}

TEST(OperationRegistry, ClonesNeverShareTheParsedStateOfAnother) {
    auto registry = recordingRegistry({3});
    const Bytes first = {0x03, 0x01, 0xAA};
    const Bytes second = {0x03, 0x00};
    std::unique_ptr<Operation> a, b;
    stdoutOf([&] {
        a = createOperation(*registry, first.data(), 3);
        b = createOperation(*registry, second.data(), 2);
    });
    auto& madeB = dynamic_cast<RecordingOperation&>(*b);
    // One parse and no parameters show that b was cloned from the unparsed prototype, not from a,
    // which read presence 1 and byte 0xAA.
    EXPECT_EQ(madeB.parses, 1);
    EXPECT_EQ(madeB.presence, 0);
    EXPECT_TRUE(madeB.parameters.empty());
    EXPECT_EQ(dynamic_cast<RecordingOperation&>(*registry->prototypes[0]).parses, 0) << "the prototype stays unparsed";
}
