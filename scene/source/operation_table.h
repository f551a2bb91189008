#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "scene_model/operation_parameters.h"

// What a scene source knows of an operation class: its type id, its class
// name and its parameter table, all taken from the class itself through the
// registry's list (scene/operation_registry.h).
struct OperationDescription {
    int32_t typeId;
    const char* name;
    std::span<const OperationParameter> parameters;

    // The presence bits that name a parameter; the others are spare.
    uint8_t parameterBits() const { return uint8_t((1u << parameters.size()) - 1u); }
    // The index of the parameter called `name`, or -1.
    int parameterIndex(std::string_view name) const;
};

// Every registered class, in registration order.
std::span<const OperationDescription> operationDescriptions();
const OperationDescription* findOperation(int32_t typeId);
const OperationDescription* findOperation(std::string_view name);
