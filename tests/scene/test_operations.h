#pragma once

// Stand-ins for the generator classes: they keep what the loader and the
// build hand them, so tests can see it without real generators.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "scene_model/operation.h"
#include "scene/operation_registry.h"
#include "base/ptr_array.h"

class RecordingOperation final : public Operation {
public:
    explicit RecordingOperation(int32_t type) : type_(type) {}

    void apply() override { targetsSeen.push_back(target); }
    void parse(uint8_t flags, const uint8_t* bytes, int32_t size) override {
        presence = flags;
        parameters.assign(bytes, bytes + size);
        ++parses;
    }
    int32_t typeId() const override { return type_; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<RecordingOperation>(type_); }

    uint8_t presence = 0;
    std::vector<uint8_t> parameters;
    int parses = 0;
    std::vector<SceneObject*> targetsSeen;

private:
    int32_t type_;
};

// A registry whose prototypes are recorders for the given type ids only.
inline std::unique_ptr<OperationRegistry> recordingRegistry(std::initializer_list<int32_t> types) {
    auto registry = std::make_unique<OperationRegistry>();
    registry->prototypes.release();
    for (int32_t type : types) registry->prototypes.append(std::make_unique<RecordingOperation>(type));
    return registry;
}

inline std::vector<int32_t> typeIds(const PtrArray<Operation>& operations) {
    std::vector<int32_t> ids;
    for (const auto& op : operations) ids.push_back(op->typeId());
    return ids;
}
