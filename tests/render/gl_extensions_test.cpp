#include "render/gl/gl_extensions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "render/gl/renderer_entry_points.h"

namespace {

TEST(ExtensionWord, MatchesWholeWordsOnly) {
    struct Case {
        const char* extensions;
        const char* name;
        bool found;
    };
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

void* fakeLookup(const char* name) {
    asked.emplace_back(name);
    if (missing.count(name) != 0) {
        return nullptr;
    }
    fakeNames.emplace_back(name);
    return reinterpret_cast<void*>(uintptr_t(0x1000 + 0x10 * fakeNames.size()));
}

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
    void SetUp() override {
        asked.clear();
        missing.clear();
        fakeNames.clear();
    }
};

TEST_F(LoaderTest, AsksForAll41NamesInOrder) {
    EXPECT_TRUE(loadExtensions(fakeLookup));
    ASSERT_EQ(asked.size(), 41u);
    EXPECT_EQ(asked[0], "glMultiTexCoord1dARB");
    EXPECT_EQ(asked[31], "glMultiTexCoord4svARB");
    EXPECT_EQ(asked[32], "glActiveTextureARB");
    EXPECT_EQ(asked[33], "glClientActiveTextureARB");
    EXPECT_EQ(asked[34], "glPointParameterfARB");
    EXPECT_EQ(asked[36], "glGenBuffersARB");
    EXPECT_EQ(asked[40], "glGetBufferParameterivARB");
    EXPECT_EQ(reinterpret_cast<void*>(ext::glActiveTextureARB), addressOf("glActiveTextureARB"));
    EXPECT_EQ(reinterpret_cast<void*>(ext::glGetBufferParameterivARB), addressOf("glGetBufferParameterivARB"));
}

TEST_F(LoaderTest, StopsAtTheFirstMissingNameLeavingTheRestNull) {
    ASSERT_TRUE(loadExtensions(fakeLookup));  // every pointer set, so the second load must clear them
    asked.clear();
    missing = {"glPointParameterfARB"};
    EXPECT_FALSE(loadExtensions(fakeLookup));
    EXPECT_EQ(asked.size(), 35u);
    EXPECT_EQ(asked.back(), "glPointParameterfARB");
    EXPECT_NE(ext::glClientActiveTextureARB, nullptr);
    EXPECT_EQ(ext::glPointParameterfARB, nullptr);
    EXPECT_EQ(ext::glGenBuffersARB, nullptr);
    EXPECT_EQ(ext::glGetBufferParameterivARB, nullptr);
}

TEST_F(LoaderTest, RendererEntryPointsFallBackToTheExtensionAndThenTheCoreName) {
    // No point parameters: the loader never reaches the buffer names, though
    // the driver has glGenBuffersARB; no ARB texture-unit names but core ones.
    missing = {"glActiveTextureARB", "glClientActiveTextureARB", "glPointParameterfARB", "glBindBufferARB",
               "glBindBuffer", "glBufferDataARB"};
    EXPECT_FALSE(loadExtensions(fakeLookup));
    const RendererEntryPoints entry = resolveRendererEntryPoints(fakeLookup);
    EXPECT_EQ(reinterpret_cast<void*>(entry.activeTexture.function), addressOf("glActiveTexture"));
    EXPECT_EQ(reinterpret_cast<void*>(entry.clientActiveTexture.function), addressOf("glClientActiveTexture"));
    EXPECT_EQ(reinterpret_cast<void*>(entry.genBuffers.function), addressOf("glGenBuffersARB"));
    EXPECT_EQ(entry.bindBuffer.function, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(entry.bufferData.function), addressOf("glBufferData"));
    EXPECT_STREQ(entry.bindBuffer.name, "glBindBufferARB");
}

std::vector<GLenum> selectedUnits;
void APIENTRY recordUnit(GLenum unit) { selectedUnits.push_back(unit); }

TEST(EntryPoint, CallsThroughAPresentFunction) {
    selectedUnits.clear();
    EntryPoint<PFNGLACTIVETEXTUREARBPROC> activeTexture{"glActiveTextureARB", recordUnit, false};
    activeTexture(GL_TEXTURE1_ARB);
    EXPECT_EQ(selectedUnits, std::vector<GLenum>{GL_TEXTURE1_ARB});
}

TEST(EntryPoint, AMissingFunctionIsSkippedAndReportedOnce) {
    EntryPoint<PFNGLACTIVETEXTUREARBPROC> activeTexture{"glActiveTextureARB", nullptr, false};
    ::testing::internal::CaptureStderr();
    activeTexture(GL_TEXTURE1_ARB);
    activeTexture(GL_TEXTURE2_ARB);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "OpenGL entry point glActiveTextureARB is missing: its calls are skipped\n");
}

}  // namespace
