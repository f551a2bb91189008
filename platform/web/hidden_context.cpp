/*
 * The browser build has no hidden context, so this always fails.
 */
#include "platform/platform.h"

namespace platform {

bool createHiddenGLContext(int, int, std::string& error) {
    error = "the browser build draws only on its page";
    return false;
}

}  // namespace platform
