/*
 * Tests two parts of the OpenGL extension support. hasExtensionWord looks for a name as a whole
 * space-separated word of the extension string. loadEntryPoints resolves each entry point through
 * a lookup the caller passes in: it tries the ARB name first and the core name only when the ARB
 * one is missing. The fake lookup keeps its state in globals, records every name asked for and
 * derives each address from the order of its answers; LoaderTest clears those globals before each
 * test. EntryPoint's call operator is checked for forwarding to a function that is present and for
 * reporting a missing one on stderr only once.
 */
#include "render/gl/gl_extensions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(ExtensionWord, MatchesWholeWordsOnly) {
    struct Case {
        const char* extensions;
        const char* name;
        bool found;
    };
    // A match must begin at the start of the string or after a space, and end at its end or before
    // a space. So an empty name matches only the empty word that a doubled or leading space makes,
    // and an empty string holds no word at all.
    const Case cases[] = {
        {"GL_ARB_multitexture GL_ARB_vertex_buffer_object", "GL_ARB_vertex_buffer_object", true},  // last, no trailing space
        {"GL_ARB_vertex_buffer_object GL_EXT_x", "GL_ARB_vertex_buffer_object", true},
        {"GL_ARB_vertex_buffer_object_rgb32 GL_EXT_x", "GL_ARB_vertex_buffer_object", false},  // prefix of a longer word
        {"GL_ARB_vertex_buffer GL_EXT_x", "GL_ARB_vertex_buffer_object", false},               // longer than the word
        {"XGL_ARB_multitexture", "GL_ARB_multitexture", false},
        {" GL_ARB_multitexture", "GL_ARB_multitexture", true},                           // leading space
        {"GL_EXT_a  GL_ARB_multitexture", "GL_ARB_multitexture", true},                  // doubled space
        {"GL_EXT_a GL_ARB_multitexture ", "GL_ARB_multitexture", true},                  // trailing space
        {"", "GL_ARB_multitexture", false},
        {"GL_EXT_a GL_EXT_b", "", false},
        {"GL_EXT_a  GL_EXT_b", "", true},  // the doubled space is an empty word
        {" GL_EXT_a", "", true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hasExtensionWord(c.extensions, c.name), c.found) << '"' << c.extensions << "\" / \"" << c.name << '"';
    }
}

TEST(ExtensionWord, NoExtensionStringFindsNothing) { EXPECT_FALSE(hasExtensionWord(nullptr, "GL_ARB_multitexture")); }

// A driver for the loader: hands out a distinct fake address per name, except
// for the names listed as missing, and notes every name asked for.
std::vector<std::string> asked;
std::set<std::string> missing;
std::vector<std::string> fakeNames;

// Logs each name. A name in missing gets null; any other name gets 0x1000 + 0x10 × n, where n is
// its place among the names answered so far, so the first answered name gets 0x1010 and the second
// 0x1020.
void* fakeLookup(const char* name) {
    asked.emplace_back(name);
    if (missing.count(name) != 0) {
        return nullptr;
    }
    fakeNames.emplace_back(name);
    return reinterpret_cast<void*>(uintptr_t(0x1000 + 0x10 * fakeNames.size()));
}

// Rebuilds the address fakeLookup gave a name from that name's place in fakeNames, or null if it
// was never answered.
void* addressOf(const std::string& name) {
    for (size_t i = 0; i < fakeNames.size(); ++i) {
        if (fakeNames[i] == name) {
            return reinterpret_cast<void*>(uintptr_t(0x1000 + 0x10 * (i + 1)));
        }
    }
    return nullptr;
}

class LoaderTest : public ::testing::Test {
protected:
    // The lookup's state is global and is shared across tests, so each test starts from empty
    // lists.
    void SetUp() override {
        asked.clear();
        missing.clear();
        fakeNames.clear();
    }
};

TEST_F(LoaderTest, AsksOnceForEachEntryPointTheRendererCalls) {
    const GLEntryPoints entry = loadEntryPoints(fakeLookup);
    // Six lookups, one per entry point and in this order, because every ARB name is answered and
    // no core name is ever tried.
    EXPECT_EQ(asked, (std::vector<std::string>{"glActiveTextureARB", "glClientActiveTextureARB", "glGenBuffersARB",
                                               "glBindBufferARB", "glBufferDataARB", "glDeleteBuffersARB"}));
    EXPECT_EQ(reinterpret_cast<void*>(entry.activeTexture.function), addressOf("glActiveTextureARB"));
    EXPECT_EQ(reinterpret_cast<void*>(entry.deleteBuffers.function), addressOf("glDeleteBuffersARB"));
    EXPECT_STREQ(entry.bufferData.name, "glBufferDataARB");
}

TEST_F(LoaderTest, FallsBackToTheCoreNameAndLeavesANameMissingFromBothNull) {
    // No ARB texture-unit names but core ones; no buffer binding by either name.
    missing = {"glActiveTextureARB", "glClientActiveTextureARB", "glBindBufferARB", "glBindBuffer", "glBufferDataARB"};
    const GLEntryPoints entry = loadEntryPoints(fakeLookup);
    // glActiveTextureARB is missing, so the loader asks for the core glActiveTexture and stores
    // that address.
    EXPECT_EQ(reinterpret_cast<void*>(entry.activeTexture.function), addressOf("glActiveTexture"));
    EXPECT_EQ(reinterpret_cast<void*>(entry.clientActiveTexture.function), addressOf("glClientActiveTexture"));
    EXPECT_EQ(reinterpret_cast<void*>(entry.genBuffers.function), addressOf("glGenBuffersARB"));
    EXPECT_EQ(entry.bindBuffer.function, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(entry.bufferData.function), addressOf("glBufferData"));
    // A function missing under both spellings keeps its ARB name, which is the name a later
    // missing-function report prints.
    EXPECT_STREQ(entry.bindBuffer.name, "glBindBufferARB");
    // Four ARB names are missing (active texture, client active texture, bind buffer, buffer
    // data), so 6 ARB lookups plus 4 core ones make 10.
    EXPECT_EQ(asked.size(), 6u + 4u) << "a core name is asked for only when the extension's is missing";
}

std::vector<GLenum> selectedUnits;
void APIENTRY recordUnit(GLenum unit) { selectedUnits.push_back(unit); }

TEST(EntryPoint, CallsThroughAPresentFunction) {
    selectedUnits.clear();
    EntryPoint<PFNGLACTIVETEXTUREARBPROC> activeTexture{"glActiveTextureARB", recordUnit, false};
    // The wrapper forwards the argument to the stored function unchanged.
    activeTexture(GL_TEXTURE1_ARB);
    EXPECT_EQ(selectedUnits, std::vector<GLenum>{GL_TEXTURE1_ARB});
}

TEST(EntryPoint, AMissingFunctionIsSkippedAndReportedOnce) {
    EntryPoint<PFNGLACTIVETEXTUREARBPROC> activeTexture{"glActiveTextureARB", nullptr, false};
    ::testing::internal::CaptureStderr();
    // Two calls through a null function pointer: neither one is made, and stderr holds a single
    // line, so only the first call reports.
    activeTexture(GL_TEXTURE1_ARB);
    activeTexture(GL_TEXTURE2_ARB);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "OpenGL entry point glActiveTextureARB is missing: its calls are skipped\n");
}

}  // namespace
