#pragma once

#include <cstdint>
#include <memory>

class SceneObject;
class Canvas;

// A generator named by the scene data: a texture operation draws into
// `canvas`, a mesh operation fills `target`. Instances are made by cloning a
// registered prototype and then parsing their own parameter bytes.
class Operation {
public:
    virtual ~Operation() = default;

    virtual void apply() = 0;
    virtual void reserved() {}
    // Reads the parameters present in `presence` (bit k = parameter k) from
    // the `size` bytes at `bytes`; absent ones keep their defaults.
    virtual void parse(uint8_t presence, const uint8_t* bytes, int32_t size) = 0;
    virtual int32_t typeId() const = 0;
    // A fresh instance of the same class in its constructed state.
    virtual std::unique_ptr<Operation> clone() const = 0;

    // Mesh operations build into temporary objects and hand them over here.
    void appendToTarget(SceneObject& object);

    SceneObject* target = nullptr;
    Canvas* canvas = nullptr;
};

// `typeId` and `clone` for an operation class: derive as
// `class Sphere final : public OperationType<Sphere, 100>`.
template <class Derived, int32_t TypeId, class Base = Operation>
class OperationType : public Base {
public:
    static constexpr int32_t kTypeId = TypeId;
    int32_t typeId() const override { return TypeId; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<Derived>(); }
};
