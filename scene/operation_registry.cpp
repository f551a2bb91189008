#include "scene/operation_registry.h"

#include <cstdio>

#include "meshgen/mesh_operations.h"
#include "texgen/texture_operations.h"

OperationRegistry::OperationRegistry() {
    prototypes.append(std::make_unique<BumpLight>());
    prototypes.append(std::make_unique<Checker>());
    prototypes.append(std::make_unique<Clouds>());
    prototypes.append(std::make_unique<LightSpot>());
    prototypes.append(std::make_unique<Twirl>());
    prototypes.append(std::make_unique<SweptTube>());
    prototypes.append(std::make_unique<Box>());
    prototypes.append(std::make_unique<Sphere>());
    prototypes.append(std::make_unique<RadialCopy>());
    prototypes.append(std::make_unique<Invert>());
    prototypes.append(std::make_unique<Convolve>());
}

const Operation* OperationRegistry::find(uint8_t typeId) const {
    for (const auto& prototype : prototypes) {
        if (prototype->typeId() == int32_t(typeId)) return prototype.get();
    }
    return nullptr;
}

std::unique_ptr<Operation> createOperation(const OperationRegistry& registry, const uint8_t* body, int32_t size) {
    std::printf("loading operation...");
    if (size < 2) return nullptr;
    const Operation* prototype = registry.find(body[0]);
    if (!prototype) return nullptr;
    std::unique_ptr<Operation> operation = prototype->clone();
    operation->parse(body[1], body + 2, size - 2);
    return operation;
}
