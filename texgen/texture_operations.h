#pragma once

#include <cstdint>
#include <memory>

#include "scene/operation.h"

// The seven texture operations. Each draws into its `canvas`; parameters are
// read by `parse` from the operation record, absent ones keep the defaults
// given with each field.

class BumpLight final : public Operation {
public:
    static constexpr int32_t kTypeId = 0;
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;
    int32_t typeId() const override { return kTypeId; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<BumpLight>(); }
};

class Checker final : public Operation {
public:
    static constexpr int32_t kTypeId = 1;
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;
    int32_t typeId() const override { return kTypeId; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<Checker>(); }
};

class Clouds final : public Operation {
public:
    static constexpr int32_t kTypeId = 2;
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;
    int32_t typeId() const override { return kTypeId; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<Clouds>(); }
};

class LightSpot final : public Operation {
public:
    static constexpr int32_t kTypeId = 3;
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;
    int32_t typeId() const override { return kTypeId; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<LightSpot>(); }
};

class Twirl final : public Operation {
public:
    static constexpr int32_t kTypeId = 4;
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;
    int32_t typeId() const override { return kTypeId; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<Twirl>(); }
};

class Invert final : public Operation {
public:
    static constexpr int32_t kTypeId = 5;
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;
    int32_t typeId() const override { return kTypeId; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<Invert>(); }
};

class Convolve final : public Operation {
public:
    static constexpr int32_t kTypeId = 6;
    void apply() override;
    void parse(uint8_t presence, const uint8_t* bytes, int32_t size) override;
    int32_t typeId() const override { return kTypeId; }
    std::unique_ptr<Operation> clone() const override { return std::make_unique<Convolve>(); }
};
