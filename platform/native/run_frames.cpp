/*
 * Runs every frame back to back with no pause, and returns only after ended has run.
 */
#include "platform/platform.h"

namespace platform {

void runFrames(bool (*step)(void*), void (*ended)(void*), void* arg) {
    while (step(arg)) {
    }
    ended(arg);
}

}  // namespace platform
