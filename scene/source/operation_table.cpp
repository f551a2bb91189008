/*
 * Expands the registry's per-class list into one static table, in registration order, holding each
 * operation's type id, class name and parameter table. Lookups by type id, by class name, and of a
 * parameter by its name are each a linear scan where the first match wins.
 */
#include "scene/source/operation_table.h"

#include "scene/operation_registry.h"

namespace {

#define VORN_DESCRIBE_OPERATION(Class) OperationDescription{Class::kTypeId, #Class, Class::kParameters},
const OperationDescription kDescriptions[] = {VORN_FOR_EACH_OPERATION(VORN_DESCRIBE_OPERATION)};
#undef VORN_DESCRIBE_OPERATION

}  // namespace

int OperationDescription::parameterIndex(std::string_view wanted) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (wanted == parameters[i].name) return int(i);
    }
    return -1;
}

std::span<const OperationDescription> operationDescriptions() { return kDescriptions; }

const OperationDescription* findOperation(int32_t typeId) {
    for (const OperationDescription& d : kDescriptions) {
        if (d.typeId == typeId) return &d;
    }
    return nullptr;
}

const OperationDescription* findOperation(std::string_view name) {
    for (const OperationDescription& d : kDescriptions) {
        if (name == d.name) return &d;
    }
    return nullptr;
}
