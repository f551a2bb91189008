#pragma once

#include <cstdint>
#include <memory>

#include "meshgen/mesh_operations.h"
#include "scene_model/operation.h"
#include "base/ptr_array.h"
#include "texgen/texture_operations.h"

// The eleven operation classes in registration order, as X(Class)
// for each: the registry makes its prototypes from this list, and the scene
// source names operations by these class names.
#define VORN_FOR_EACH_OPERATION(X) \
    X(BumpLight)                   \
    X(Checker)                     \
    X(Clouds)                      \
    X(LightSpot)                   \
    X(Twirl)                       \
    X(SweptTube)                   \
    X(Box)                         \
    X(Sphere)                      \
    X(RadialCopy)                  \
    X(Invert)                      \
    X(Convolve)

// One prototype of each operation class; the loader makes every operation of
// the scene data by cloning the prototype whose type id the record names.
class OperationRegistry {
public:
    OperationRegistry();

    // The first prototype, in registration order, with this type id.
    const Operation* find(uint8_t typeId) const;

    PtrArray<Operation> prototypes;
};

// Makes the operation an operation record body names (type byte, presence
// byte, parameters) and lets it parse its `size` - 2 parameter bytes. Prints
// "loading operation..." without a line end; the parse's own lines follow on
// it. None when the type has no prototype or the body is shorter than 2.
std::unique_ptr<Operation> createOperation(const OperationRegistry& registry, const uint8_t* body, int32_t size);
