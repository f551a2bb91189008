// Any bytes as scene data: their scene source must compile back to exactly
// those bytes (bytes -> source -> bytes is the identity for every input,
// whatever the loader makes of it). The same bytes read as a source must
// never crash the compiler, and a source that compiles must come back
// through its own bytes: source -> bytes -> source -> bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "scene/source/scene_compiler.h"
#include "scene/source/scene_writer.h"

namespace {

[[noreturn]] void fault(const char* what, const std::string& text, const std::string& error) {
    std::fprintf(stderr, "scene source fuzz: %s\n%s\n--- source:\n%s\n", what, error.c_str(), text.c_str());
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const std::string text = writeSceneSource(bytes);
    SceneFile back;
    std::string error;
    if (!compileSceneSource(text, "written", back, error)) fault("the written source does not compile", text, error);
    if (back.bytes.size() != size || !std::equal(back.bytes.begin(), back.bytes.end(), data)) {
        fault("the written source compiles to other bytes", text, "");
    }

    SceneFile compiled;
    const std::string_view asText(reinterpret_cast<const char*>(data), size);
    if (compileSceneSource(asText, "input", compiled, error)) {
        const std::string again = writeSceneSource(compiled.bytes, compiled.timeline);
        SceneFile twice;
        if (!compileSceneSource(again, "rewritten", twice, error) || twice.bytes != compiled.bytes) {
            fault("a compiled source does not come back through its bytes", again, error);
        }
    }
    return 0;
}
