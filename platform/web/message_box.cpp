// The question is a small dialog in the page (Module.vorn.askYesNo in
// web/index.html); the program waits for its answer.
#include <emscripten.h>

#include "platform/platform.h"
#include "platform/web/page.h"

EM_ASYNC_JS(int, vorn_ask_yes_no, (const char* text, const char* caption), {
    return (await Module.vorn.askYesNo(UTF8ToString(text), UTF8ToString(caption))) ? 1 : 0;
});

namespace platform {

bool askYesNo(const char* text, const char* caption) {
    // A still shows no question: its answer is No, as where no box can show.
    if (page::showsStill()) return false;
    return vorn_ask_yes_no(text, caption) != 0;
}

}  // namespace platform
