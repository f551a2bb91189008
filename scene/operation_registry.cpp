/*
 * Builds one prototype per listed operation class. It turns an operation record body into an
 * operation by cloning the prototype that matches the body's type byte and letting the clone parse
 * the rest.
 */
#include "scene/operation_registry.h"

#include "base/console_text.h"

OperationRegistry::OperationRegistry() {
#define VORN_APPEND_PROTOTYPE(Class) prototypes.append(std::make_unique<Class>());
    VORN_FOR_EACH_OPERATION(VORN_APPEND_PROTOTYPE)
#undef VORN_APPEND_PROTOTYPE
}

const Operation* OperationRegistry::find(uint8_t typeId) const {
    for (const auto& prototype : prototypes) {
        // Linear search; if type ids repeat, the earlier prototype wins.
        if (prototype->typeId() == int32_t(typeId)) return prototype;
    }
    return nullptr;
}

std::unique_ptr<Operation> createOperation(const OperationRegistry& registry, const uint8_t* body, int32_t size) {
    consoleText("loading operation...");
    if (size < 2) return nullptr;
    const Operation* prototype = registry.find(body[0]);
    if (!prototype) return nullptr;
    std::unique_ptr<Operation> operation = prototype->clone();
    // body[1] goes to parse as its own argument, and the parameters start two bytes into the body.
    operation->parse(body[1], body + 2, size - 2);
    return operation;
}
