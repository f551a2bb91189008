/*
 * Reads the page's settings from Module.vorn; the still time is read once and then cached.
 */
#include "platform/web/page.h"

#include <emscripten.h>

EM_JS(double, vorn_still_time, (), { return Module.vorn.stillTime; });
EM_JS(int, vorn_client_memory, (), { return Module.vorn.clientMemory ? 1 : 0; });

namespace platform::page {

double stillTime() {
    static const double t = vorn_still_time();
    return t;
}

// Unlike the still time, this is asked of the page again on each call.
bool wantsClientMemory() { return vorn_client_memory() != 0; }

}  // namespace platform::page
