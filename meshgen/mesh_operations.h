#pragma once

#include <cstdint>
#include <memory>

#include "scene/operation.h"

// The four mesh operations. Each fills its `target` object with geometry;
// parameters are read by `parse`, absent ones keep their defaults.

class Sphere final : public Operation {
public:
    static constexpr int32_t kTypeId = 100;
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;
    int32_t typeId() const override { return kTypeId; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<Sphere>(); }
};

class SweptTube final : public Operation {
public:
    static constexpr int32_t kTypeId = 101;
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;
    int32_t typeId() const override { return kTypeId; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<SweptTube>(); }
};

class RadialCopy final : public Operation {
public:
    static constexpr int32_t kTypeId = 102;
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;
    int32_t typeId() const override { return kTypeId; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<RadialCopy>(); }
};

class Box final : public Operation {
public:
    static constexpr int32_t kTypeId = 103;
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;
    int32_t typeId() const override { return kTypeId; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<Box>(); }
};
