// The scene source: the committed source of the embedded scene compiles to
// its 748 bytes, and bytes -> source -> bytes is the identity for the
// embedded scene, the loader's corpus, hand-made edge cases and mutated
// scenes. Then the pieces: floats, the file rule, the timeline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "captured_load.h"
#include "scene/operation_registry.h"
#include "scene/source/operation_table.h"
#include "scene/source/scene_compiler.h"
#include "scene/source/scene_file.h"
#include "scene/source/scene_writer.h"
#include "scene/source/source_text.h"
#include "scene_bytes.h"
#include "sha256.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = VORN_SOURCE_DIR;

Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The intro's own scene, whatever this build embeds (VORN_SCENE).
Bytes ownScene() { return fileBytes(kSourceDir / "data/scene.bin"); }

std::string recordedHash() {
    std::ifstream in(kSourceDir / "data/scene.bin.sha256");
    std::string hash;
    in >> hash;
    return hash;
}

// Compiles `text`; fails the test with the compiler's message otherwise.
SceneFile compiled(const std::string& text) {
    SceneFile file;
    std::string error;
    EXPECT_TRUE(compileSceneSource(text, "test.vorn", file, error)) << error << "\nin:\n" << text;
    return file;
}

// bytes -> source -> bytes, and the source it went through.
std::string roundTrip(const Bytes& bytes, const std::string& what) {
    const std::string text = writeSceneSource(bytes);
    SceneFile back;
    std::string error;
    EXPECT_TRUE(compileSceneSource(text, "written.vorn", back, error)) << what << ": " << error << "\n" << text;
    EXPECT_EQ(back.bytes, bytes) << what << ": the source does not give the bytes back:\n" << text;
    EXPECT_FALSE(back.timeline.has_value()) << what;
    return text;
}

FloatBits bitsOf(float f) {
    FloatBits bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace

TEST(SceneSource, TheCommittedSourceCompilesToTheEmbeddedBytes) {
    SceneFile file;
    std::string error;
    ASSERT_TRUE(readSceneFile((kSourceDir / "data/scene.vorn").string(), file, error)) << error;
    EXPECT_EQ(file.bytes.size(), 748u);
    EXPECT_EQ(sha256Hex(file.bytes), recordedHash());
    EXPECT_EQ(file.bytes, ownScene());
    EXPECT_FALSE(file.timeline.has_value()) << "the intro's timeline is only a comment there";
}

TEST(SceneSource, TheEmbeddedSceneGoesThroughItsSourceUnchanged) {
    const std::string text = roundTrip(ownScene(), "the embedded scene");
    // Blocks by kind, operations by class name, only the parameters present.
    for (const char* line :
         {"\ntexture 0 {\n  size 256 256\n  layer replace {\n    Clouds firstOctave 3 endOctave 8 amplitude 90 "
          "colour 0x006f4f3f\n  }\n  layer multiply {\n    LightSpot falloff 3 colour 0x00dddddd\n  }\n",
          "    Convolve kernelTop -1 0 0 kernelMiddle 0 0.3 0 kernelBottom 0 0 1\n",
          "\nmaterial 2 { texture1 2 texture2 0 }\n",
          "\nobject 1 {\n  SweptTube curveScale 2 radius 0.2 rings 100 segments 24 curve 1\n  material 2\n"
          "  scale 0.7 0.7 0.7\n  animate rotationX linear rate 4\n  animate rotationY linear rate 6\n"
          "  animate rotationZ sine amplitude 1 frequency 6.28\n}\n",
          "\nobject 2 {\n  Sphere\n  material 0\n}\n", "  RadialCopy sweepAngle 360 instances 10\n",
          "\nview 0 { objects 0 1 }\nview 1 { objects 3 4 5 }\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << "missing:\n" << line << "\nin:\n" << text;
    }
    EXPECT_EQ(text.find("chunk"), std::string::npos) << "nothing is left as raw bytes";
    EXPECT_EQ(text.find("raw"), std::string::npos);

    // The committed source says the same, with names: written out again it
    // is the text written from the bytes.
    SceneFile file;
    std::string error;
    ASSERT_TRUE(readSceneFile((kSourceDir / "data/scene.vorn").string(), file, error)) << error;
    EXPECT_EQ(writeSceneSource(file.bytes), text);
}

TEST(SceneSource, SizesAreNotedOnEveryBlockAndRecord) {
    SceneWriteOptions options;
    options.sizes = true;
    const std::string text = writeSceneSource(ownScene(), std::nullopt, options);
    EXPECT_NE(text.find("texture 0 {  # 73 bytes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  layer replace {  # 17 bytes\n"), std::string::npos);
    EXPECT_NE(text.find("    Clouds firstOctave 3 endOctave 8 amplitude 90 colour 0x006f4f3f  # 12 bytes\n"),
              std::string::npos);
    EXPECT_NE(text.find("material 0 { lit smooth colour 0x00ff00ff }  # 9 bytes\n"), std::string::npos);
    EXPECT_NE(text.find("  animate rotationX sine amplitude 20 frequency 2  # 20 bytes\n"), std::string::npos);
    EXPECT_NE(text.find("view 1 { objects 3 4 5 }  # 9 bytes\n"), std::string::npos);
    SceneFile back = compiled(text);
    EXPECT_EQ(back.bytes, ownScene());
}

// Files kept for the loader and the fuzzer, each with what it exercises:
//   animation_record_cut_short   a sine track whose record ends after one value (the loader stops)
//   animation_types              tracks of type 7 with a tail, type 0, a head id of 5, status bit 0x80
//   aux_blocks                   the auxiliary block with and without its vector; spare flag bits
//   bytes_after_the_last_chunk   two bytes that make no chunk head
//   chunk_past_the_end           a first chunk that claims 70 bytes and has 2
//   empty                        no bytes at all
//   header_chunk                 chunk id 0, which loads as a texture
//   layer_header_spare_bits      layer headers whose bits 0-4 are not the layer's position; blend mode 7
//   material_status_bits         every status bit, the spare ones alone, a colour present at its default
//   nested_record_past_the_end   a layer record longer than its texture chunk
//   operation_record_too_short   an operation record of one byte
//   parameters_at_their_defaults parameters present with their default values
//   parameters_cut_short         presence bits naming more parameters than the record holds
//   record_tails                 bytes after the fields of every kind of record
//   signed_parameters            Twirl's signed byte, RadialCopy's signed angle, every Box parameter
//   spare_presence_bits          presence bits with no parameter, Invert with bytes
//   unknown_chunk_ids            chunks 9 and 255 between known ones
//   unknown_operation_types      operation types 77, 99 and 200
//   unusual_floats               NaNs with payloads, -0, a subnormal, infinities, the largest float
//   view_values_and_spare_bits   a view's value and colour, spare status bits, no objects
TEST(SceneSource, EveryFileOfTheLoaderCorpusGoesThroughItsSourceUnchanged) {
    const fs::path folder = kSourceDir / "tests/scene/fuzz_regressions";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        roundTrip(fileBytes(entry.path()), entry.path().filename().string());
        ++files;
    }
    EXPECT_GE(files, 20);
}

// Hand-made bytes, what their source says, and that it gives them back.
TEST(SceneSource, EdgeCasesAreWrittenWithTheirStructureAndComeBack) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* expected;  // a piece of the source
    };
    const Bytes sphere = record(0, {100, 0x00});
    const Case cases[] = {
        {"a chunk id no loader knows", record(7, {0x0a, 0xff}), "\nchunk 7 { 0a ff }\n"},
        {"bytes after the last chunk", join({record(4, {0, 0}), {0xAB}}), "\nmaterial 0 { }\n\nraw { ab }\n"},
        {"a layer header's unread bits",
         record(1, join({u16le(3 | 1 << 11), u16le(8), u16le(8), record(0, {0x61, 0})})),
         "  layer multiply {\n    spare 1\n  }\n"},
        {"a parameter present with its default value",
         record(3, objectBody(0, {record(0, join({{100, 0x01}, f32le(1.0f)}))}, 0)), "  Sphere radius 1\n"},
        {"an operation type with no class", record(3, objectBody(0, {record(0, {150, 0x05, 1, 2})}, 0)),
         "  operation 150 presence 0x05 bytes 01 02\n"},
        {"parameters the record does not hold", record(3, objectBody(0, {record(0, {101, 0x02, 0x00})}, 0)),
         "  operation SweptTube presence 0x02 bytes 00\n"},
        {"presence bits no parameter has, and bytes after the parameters",
         record(3, objectBody(0, {record(0, {102, 0x83, 0x68, 0x01, 0, 0, 0x0A, 0, 0, 0, 0xEE})}, 0)),
         "  RadialCopy sweepAngle 360 instances 10 spare 0x80 tail ee\n"},
        {"an operation record's head id", record(3, objectBody(0, {record(9, {100, 0})}, 0)), "  Sphere tag 9\n"},
        {"a track of no known type", record(3, objectBody(0, {sphere}, 0, 0x04, {record(1, {9, 0x33})})),
         "  animate positionZ type 9 tail 33\n"},
        {"a track's head id and status bit 0x80",
         record(3, objectBody(0, {sphere}, 0, 0xC0, {record(3, join({{1}, f32le(-2.5f), f32le(0)}))})),
         "  animate scale linear rate -2.5 tag 3\n  animationSpare\n"},
        {"floats that only read back in full",
         record(3, join({{0, 0x00, 0},
                         {0},
                         vec3le(0.1f, 1.0f / 3.0f, 16777216.0f),
                         vec3le(0, 0, 0),
                         vec3le(1e-30f, -0.0f, 3e38f),
                         {0}})),
         "  position 0.1 0.33333334 16777216\n  scale 1e-30 -0 3e38\n"},
        {"a colour present at its default", record(4, join({{2, 0x02}, u32le(0xFFFFFFFF)})),
         "material 2 { colour 0xffffffff }"},
        {"a view's values at their defaults", record(2, join({{1, 0x02}, f32le(0), u32le(0x00FF00FF), {2, 4, 5}})),
         "view 1 { value 0 colour 0x00ff00ff objects 4 5 }"},
        {"a chunk cut short inside", record(4, {1, 0x10}), "\nchunk 4 { 01 10 }\n"},
    };
    for (const Case& c : cases) {
        const std::string text = roundTrip(c.bytes, c.what);
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << ": expected\n"
                                                            << c.expected << "\nin:\n"
                                                            << text;
    }
}

// Every byte of the embedded scene changed in turn, bytes cut off and added:
// whatever the loader makes of them, their source gives them back.
TEST(SceneSource, MutatedScenesGoThroughTheirSourceUnchanged) {
    const Bytes scene = ownScene();
    uint32_t state = 1;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    for (size_t i = 0; i < scene.size(); ++i) {
        Bytes changed = scene;
        changed[i] = uint8_t(changed[i] ^ (1u << (next() % 8)));
        roundTrip(changed, "byte " + std::to_string(i) + " changed");
        changed[i] = uint8_t(next());
        roundTrip(changed, "byte " + std::to_string(i) + " replaced");
    }
    for (size_t end = 0; end <= scene.size(); end += 7) {
        roundTrip(Bytes(scene.begin(), scene.begin() + std::ptrdiff_t(end)), "cut at " + std::to_string(end));
    }
    for (int n = 0; n < 200; ++n) {
        Bytes noise(size_t(next() % 64));
        for (uint8_t& b : noise) b = uint8_t(next() % 8 == 0 ? next() % 5 : next());
        roundTrip(noise, "noise " + std::to_string(n));
    }
}

TEST(SceneSource, OperationNamesAreTheRegistrysClasses) {
    const OperationRegistry registry;
    const auto descriptions = operationDescriptions();
    ASSERT_EQ(int(descriptions.size()), registry.prototypes.count());
    for (int i = 0; i < registry.prototypes.count(); ++i) {
        const Operation& prototype = *registry.prototypes[i];
        EXPECT_EQ(descriptions[size_t(i)].typeId, prototype.typeId());
        // The mangled name of a class at namespace scope ends in its name.
        const std::string mangled = typeid(prototype).name();
        const std::string name = descriptions[size_t(i)].name;
        EXPECT_EQ(mangled.substr(mangled.size() - name.size()), name);
        EXPECT_LE(descriptions[size_t(i)].parameters.size(), 8u) << name;
    }
    EXPECT_EQ(findOperation("Convolve")->parameterIndex("kernelMiddle"), 3);
    EXPECT_EQ(findOperation(102)->parameters[0].bytes(), 4);
    EXPECT_EQ(findOperation("Invert")->parameterBits(), 0);
}

TEST(SceneSource, FloatsAreWrittenShortAndReadBackToTheSameBits) {
    const std::pair<float, const char*> cases[] = {
        {0.7f, "0.7"},     {0.3f, "0.3"},
        {6.28f, "6.28"},   {0.2f, "0.2"},
        {10.0f, "10"},     {-5.0f, "-5"},
        {0.05f, "0.05"},   {-0.0f, "-0"},
        {1e-45f, "1e-45"}, {123456792.0f, "123456790"},
        {1e10f, "1e10"},   {0.00001f, "0.00001"},
        {1e-6f, "1e-6"},   {1.0f / 9.0f, "0.11111111"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(formatFloat(bitsOf(value)), text);
    EXPECT_EQ(formatFloat(0x7FC00000), "nan");
    EXPECT_EQ(formatFloat(0xFFC00001), "nan(0xffc00001)");
    EXPECT_EQ(formatFloat(0x7F800000), "inf");

    // A spread of bit patterns, NaNs and subnormals among them.
    uint32_t bits = 0;
    for (int i = 0; i < 50000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        FloatBits back = 0;
        const std::string text = formatFloat(bits);
        ASSERT_TRUE(parseFloat(text, back)) << text;
        ASSERT_EQ(back, bits) << text;
    }
    FloatBits back = 0;
    EXPECT_FALSE(parseFloat("1e39", back)) << "beyond the float range";
    EXPECT_FALSE(parseFloat("0x10", back)) << "a hexadecimal float needs its exponent";
    EXPECT_TRUE(parseFloat("0x1.8p1", back));
    EXPECT_EQ(back, bitsOf(3.0f));
    EXPECT_FALSE(parseFloat("nan(0x3f800000)", back)) << "not the bits of a NaN";
    EXPECT_FALSE(parseFloat("1.0f", back));
}

TEST(SceneSource, AFileIsSourceOrBytesByItsContent) {
    auto isSource = [](const std::string& s) {
        return isSceneSource({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
    };
    EXPECT_FALSE(isSceneSource(ownScene())) << "the intro's scene starts with 0x01";
    EXPECT_TRUE(isSource("texture 0 { size 1 1 }"));
    EXPECT_TRUE(isSource("# a comment"));
    EXPECT_TRUE(isSource("// a comment"));
    EXPECT_TRUE(isSource("\n\tview 0 { }"));
    EXPECT_TRUE(isSource("\xEF\xBB\xBFtexture"));
    EXPECT_TRUE(isSource("textrue 0 {"));
    EXPECT_FALSE(isSource(""));
    EXPECT_FALSE(isSource(std::string("a\0b", 3))) << "no source holds a byte 0";
    EXPECT_FALSE(isSource("{"));
    EXPECT_FALSE(isSource("7"));
}

TEST(SceneSource, ReadSceneFileCompilesASourceAndTakesBytesAsTheyAre) {
    const fs::path folder = fs::path(VORN_BINARY_DIR) / "tests/scene/scene_file_test";
    fs::create_directories(folder);
    const std::string sourcePath = (folder / "scene.vorn").string();
    std::ofstream(sourcePath) << "material 3 { lit }\n";
    SceneFile file;
    std::string error;
    ASSERT_TRUE(readSceneFile(sourcePath, file, error)) << error;
    EXPECT_EQ(file.bytes, (Bytes{4, 2, 0, 3, 0x04}));

    const std::string badPath = (folder / "bad.vorn").string();
    std::ofstream(badPath) << "material 3 {\n  lit\n  shiny\n}\n";
    EXPECT_FALSE(readSceneFile(badPath, file, error));
    EXPECT_EQ(error, badPath +
                         ":3:3: error: expected an item of the material ('lit', 'smooth', 'colour', "
                         "'texture1', 'texture2', 'spare' or 'tail') or '}', found 'shiny'\n  shiny\n  ^~~~~");
    EXPECT_EQ(file.bytes, (Bytes{4, 2, 0, 3, 0x04})) << "a failed read leaves the record as it was";

    EXPECT_TRUE(readSceneFile((kSourceDir / "data/scene.bin").string(), file, error)) << error;
    EXPECT_EQ(file.bytes, ownScene());
    EXPECT_FALSE(readSceneFile((folder / "missing.vorn").string(), file, error));
    EXPECT_NE(error.find("missing.vorn: "), std::string::npos) << error;
}

TEST(SceneSource, ATimelineCompilesIntoTheSceneFileAndIsWrittenBack) {
    SceneFile file;
    std::string error;
    ASSERT_TRUE(readSceneFile((kSourceDir / "tests/scene/sources/two_shots.vorn").string(), file, error)) << error;
    ASSERT_TRUE(file.timeline.has_value());
    const Timeline& timeline = *file.timeline;
    EXPECT_EQ(timeline.end, 12.5f);
    ASSERT_EQ(timeline.shots.size(), 2u);
    EXPECT_EQ(timeline.shots[0].start, 0.0f);
    EXPECT_EQ(timeline.shots[0].view, 0);
    EXPECT_EQ(timeline.shots[0].clockRate, 0.1f);
    EXPECT_EQ(timeline.shots[1].start, 6.0f);
    EXPECT_EQ(timeline.shots[1].view, 1) << "the view named ballAlone is the second";
    EXPECT_EQ(timeline.shots[1].eye, Vec3(0, 3, -4));
    EXPECT_EQ(timeline.shots[1].centre, Vec3(0, 0, 0)) << "the default";
    EXPECT_EQ(timeline.shots[1].up, Vec3(0, 1, 0)) << "the default";
    EXPECT_EQ(timeline.shots[1].clockRate, 1.0f);

    // The timeline is not part of the bytes.
    const CapturedLoad loaded = load(file.bytes);
    EXPECT_FALSE(loaded.problems.any()) << loaded.err;
    EXPECT_EQ(loaded.scene->views.count(), 2);
    EXPECT_EQ(loaded.scene->objects.count(), 2);

    const std::string text = writeSceneSource(file.bytes, file.timeline);
    EXPECT_NE(text.find("\ntimeline {\n  end 12.5\n  shot 0 { view 0 eye 0 0 -5 centre 0 0 0 up 0 1 0 rate 0.1 }\n"
                        "  shot 6 { view 1 eye 0 3 -4 centre 0 0 0 up 0 1 0 rate 1 }\n}\n"),
              std::string::npos)
        << text;
    const SceneFile again = compiled(text);
    EXPECT_EQ(again.bytes, file.bytes);
    ASSERT_TRUE(again.timeline.has_value());
    EXPECT_EQ(again.timeline->shots.size(), 2u);
    EXPECT_EQ(again.timeline->shots[1].eye, Vec3(0, 3, -4));

    // The intro's own timeline, as its source would give it.
    const SceneFile intro = compiled(
        "view 0 { } view 1 { }\n"
        "timeline { end 30 shot 0 { view 0 eye 0 0 -5 centre 0 0 0 up 0 1 0 rate 0.05 }\n"
        "           shot 15 { view 1 eye 0 -4 -14 } }\n");
    ASSERT_TRUE(intro.timeline.has_value());
    const Timeline expected = introTimeline();
    EXPECT_EQ(intro.timeline->end, expected.end);
    ASSERT_EQ(intro.timeline->shots.size(), expected.shots.size());
    for (size_t i = 0; i < expected.shots.size(); ++i) {
        const CameraShot& a = intro.timeline->shots[i];
        const CameraShot& b = expected.shots[i];
        EXPECT_EQ(a.start, b.start);
        EXPECT_EQ(a.view, b.view);
        EXPECT_EQ(a.eye, b.eye);
        EXPECT_EQ(a.centre, b.centre);
        EXPECT_EQ(a.up, b.up);
        EXPECT_EQ(a.clockRate, b.clockRate);
    }
    EXPECT_FALSE(compiled("view 0 { }").timeline.has_value()) << "no timeline: the tools use the intro's";
}

TEST(SceneSource, NamesStandForIdsAndPositionsWhereverTheyAreGiven) {
    // Names may be used before the block that gives them. Textures and
    // materials are named by id; objects and views by their position in the
    // scene's lists, which is what views and shots hold.
    const SceneFile file = compiled(
        "view front 9 { objects ball 0 ball }\n"
        "material shiny 7 { texture1 tiles texture2 200 }\n"
        "object first 42 { material shiny }\n"
        "object ball 43 { Sphere material 7 }\n"
        "texture tiles 30 { size 1 1 }\n"
        "timeline { shot 0 { view front } }\n");
    const Bytes resting = join({vec3le(0, 0, 0), vec3le(0, 0, 0), vec3le(1, 1, 1)});
    const Bytes expected = join({
        record(2, {9, 0x00, 3, 1, 0, 1}),
        record(4, {7, 0x30, 30, 200}),
        record(3, join({{42, 0x00, 0, 7}, resting, {0}})),
        record(3, join({{43, 0x00, 1}, record(0, {100, 0x00}), {7}, resting, {0}})),
        record(1, join({u16le(30), u16le(1), u16le(1)})),
    });
    EXPECT_EQ(file.bytes, expected);
    ASSERT_TRUE(file.timeline.has_value());
    EXPECT_EQ(file.timeline->shots[0].view, 0);
    EXPECT_EQ(file.timeline->end, 30.0f) << "the default end";
}

TEST(SceneSource, FilesAreWrittenWholeWhereverTheyAre) {
    const fs::path folder = fs::path(VORN_BINARY_DIR) / "tests/scene/write_whole_test";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "scene.bin").string();
    std::string error;
    ASSERT_TRUE(writeFileWhole(path, Bytes{1, 2, 3}, error)) << error;
    ASSERT_TRUE(writeFileWhole(path, Bytes{4, 5}, error)) << error;
    EXPECT_EQ(fileBytes(path), (Bytes{4, 5}));
    EXPECT_FALSE(fs::exists(path + ".vorn-partial"));

    EXPECT_FALSE(writeFileWhole(folder.string(), Bytes{1}, error)) << "a folder is not replaced";
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(writeFileWhole((folder / "no/such/folder/x.bin").string(), Bytes{1}, error));
    EXPECT_NE(error.find("x.bin: cannot write: "), std::string::npos) << error;

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    // Through a link: the file it names gets the bytes, the link stays.
    const fs::path link = folder / "link.bin";
    fs::create_symlink(path, link);
    ASSERT_TRUE(writeFileWhole(link.string(), Bytes{6}, error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fileBytes(path), (Bytes{6}));
    // A device is written, not replaced.
    ASSERT_TRUE(writeFileWhole("/dev/null", Bytes{7}, error)) << error;
    EXPECT_FALSE(fs::is_regular_file("/dev/null"));
#endif
}
