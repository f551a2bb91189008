// Bad scene sources and what the compiler tells about each: the place
// (file:line:column), what was expected, the line and a caret under the
// place; the nearest known name for a slip.
#include <gtest/gtest.h>

#include <string>

#include "scene/source/scene_compiler.h"

namespace {

// One case of bad source: a label to print on failure, the text to compile and the exact error the
// compiler must give.
struct BadSource {
    // Used only to label a failing case; it never reaches the compiler.
    const char* what;
    std::string source;
    std::string message;  // everything the compiler says
};

// A texture around one layer line, for the operation cases: the line is
// line 3 of the source.
std::string inLayer(const std::string& line) { return "texture 0 { size 8 8\n  layer replace {\n" + line + "\n} }\n"; }

std::string manyLayers(int count) {
    std::string source = "texture 0 {\n  size 8 8\n";
    // Each layer ends its own line, keeping the line count at one per layer.
    for (int i = 0; i < count; ++i) source += "  layer add { }\n";
    // The texture's closing brace goes on its own line after the last layer.
    return source + "}\n";
}

const BadSource kBadSources[] = {
    {"a misspelt block",
     "textrue 0 { size 8 8 }\n",
     "test.vorn:1:1: error: expected a block: 'texture', 'material', 'object', 'view', 'chunk', 'raw' or 'timeline', "
     "found 'textrue'; did you mean 'texture'?\n"
     "textrue 0 { size 8 8 }\n"
     "^~~~~~~"},
    {"an unknown operation",
     inLayer("    Cloud firstOctave 3"),
     "test.vorn:3:5: error: unknown operation 'Cloud'; did you mean 'Clouds'?\n"
     "    Cloud firstOctave 3\n"
     "    ^~~~~"},
    {"an operation in lower case",
     "object 0 {\n  sphere radius 2\n  material 0\n}\n",
     "test.vorn:2:3: error: expected an item of the object (an operation, 'material', 'position', 'rotation', 'scale', "
     "'animate', 'aux', 'spare', 'animationSpare', 'tail' or 'operation') or '}', found 'sphere'; did you mean "
     "'Sphere'?\n"
     "  sphere radius 2\n"
     "  ^~~~~~"},
    {"an unknown parameter",
     inLayer("    Clouds firstOctave 3 colur 0x00ffffff"),
     "test.vorn:3:26: error: Clouds has no parameter 'colur'; did you mean 'colour'?\n"
     "    Clouds firstOctave 3 colur 0x00ffffff\n"
     "                         ^~~~~"},
    {"a parameter nothing is near",
     inLayer("    LightSpot brightness 3"),
     "test.vorn:3:15: error: LightSpot has no parameter 'brightness' (its parameters: 'falloff', 'exponent' or "
     "'colour')\n"
     "    LightSpot brightness 3\n"
     "              ^~~~~~~~~~"},
    {"a parameter of an operation that has none",
     inLayer("    Invert amount 3"),
     "test.vorn:3:12: error: Invert has no parameters\n"
     "    Invert amount 3\n"
     "           ^~~~~~"},
    {"a byte out of range",
     inLayer("    Clouds firstOctave 300"),
     "test.vorn:3:24: error: expected the value of 'firstOctave', a whole number from 0 to 255, found '300'\n"
     "    Clouds firstOctave 300\n"
     "                       ^~~"},
    {"a signed byte out of range",
     inLayer("    Twirl angle 128"),
     "test.vorn:3:17: error: expected the value of 'angle', a whole number from -128 to 127, found '128'\n"
     "    Twirl angle 128\n"
     "                ^~~"},
    {"a float that is no number",
     "object 0 {\n  Sphere radius big\n  material 0\n}\n",
     "test.vorn:2:17: error: expected the value of 'radius', a number, found 'big'\n"
     "  Sphere radius big\n"
     "                ^~~"},
    {"a float beyond the float range",
     "object 0 { material 0 position 0 1e39 0 }\n",
     "test.vorn:1:34: error: expected y of 'position' (three numbers x y z), a number, found '1e39'\n"
     "object 0 { material 0 position 0 1e39 0 }\n"
     "                                 ^~~~"},
    {"a vector one number short",
     "object 0 {\n  Sphere centre 1 2\n}\n",
     "test.vorn:3:1: error: expected z of 'centre' (three numbers x y z), a number, found '}'\n"
     "}\n"
     "^"},
    {"a parameter given twice",
     "object 0 {\n  Sphere radius 1 levels 2 radius 2\n  material 0\n}\n",
     "test.vorn:2:28: error: 'radius' is given twice (first at line 2, column 10)\n"
     "  Sphere radius 1 levels 2 radius 2\n"
     "                           ^~~~~~"},
    {"presence bits that belong to a parameter",
     inLayer("    Checker spare 0x81"),
     "test.vorn:3:19: error: presence bit 0 is the parameter 'shift'; give the parameter instead\n"
     "    Checker spare 0x81\n"
     "                  ^~~~"},
    {"a misspelt blend mode",
     "texture 0 {\n  size 8 8\n  layer ad { }\n}\n",
     "test.vorn:3:9: error: expected a blend mode: 'replace', 'add', 'subtract', 'multiply' or a number from 0 to 7, "
     "found 'ad'; did you mean 'add'?\n"
     "  layer ad { }\n"
     "        ^~"},
    {"a texture without its size",
     "texture 0 {\n  layer replace { }\n}\n",
     "test.vorn:1:1: error: the texture needs its 'size WIDTH HEIGHT'\n"
     "texture 0 {\n"
     "^~~~~~~"},
    {"a texture id past 11 bits",
     "texture 2048 { size 8 8 }\n",
     "test.vorn:1:9: error: expected the texture's id (or a name, then the id), a whole number from 0 to 2047, found "
     "'2048'\n"
     "texture 2048 { size 8 8 }\n"
     "        ^~~~"},
    {"a 32nd layer",
     manyLayers(32),
     "test.vorn:34:3: error: a texture holds at most 31 layers\n"
     "  layer add { }\n"
     "  ^~~~~"},
    {"a block left open",
     "texture 0 {\n  size 8 8\n  layer replace {\n    Checker\n}\n",
     "test.vorn:6:1: error: expected '}' to close the texture opened at line 1, column 1\n"
     "\n"
     "^"},
    {"bytes that are not two hexadecimal digits",
     "chunk 9 { 0a 0g }\n",
     "test.vorn:1:14: error: expected bytes as two hexadecimal digits each, such as 0a ff, or '}', found '0g'\n"
     "chunk 9 { 0a 0g }\n"
     "             ^~"},
    {"a tail without bytes",
     "material 0 { lit tail }\n",
     "test.vorn:1:23: error: expected 'tail': bytes as two hexadecimal digits each, such as 0a ff, found '}'\n"
     "material 0 { lit tail }\n"
     "                      ^"},
    {"a texture name misspelt",
     "texture sky 0 { size 8 8 }\nmaterial 0 { texture1 skye }\n",
     "test.vorn:2:23: error: no texture is named 'skye'; did you mean 'sky'?\n"
     "material 0 { texture1 skye }\n"
     "                      ^~~~"},
    {"a name whose id does not fit the field",
     "texture tiles 300 { size 8 8 }\nmaterial 0 { texture1 tiles }\n",
     "test.vorn:2:23: error: 'tiles' stands for 300, more than this field holds (255)\n"
     "material 0 { texture1 tiles }\n"
     "                      ^~~~~"},
    {"a name given twice",
     "material shiny 0 { lit }\nmaterial shiny 1 { }\n",
     "test.vorn:2:10: error: the material name 'shiny' is given twice (first at line 1)\n"
     "material shiny 1 { }\n"
     "         ^~~~~"},
    {"a name that would end a view's list of objects",
     "object tail 0 { material 0 }\n",
     "test.vorn:1:8: error: 'tail' cannot be a name: a view's items ('value', 'colour', 'objects', 'spare' or "
     "'tail') end its list of object names\n"
     "object tail 0 { material 0 }\n"
     "       ^~~~"},
    {"an object without its material",
     "object ball 0 {\n  Sphere\n}\n",
     "test.vorn:1:1: error: the object needs its 'material'\n"
     "object ball 0 {\n"
     "^~~~~~"},
    {"a misspelt track slot",
     "object 0 {\n  material 0\n  animate rotationW linear rate 1\n}\n",
     "test.vorn:3:11: error: expected what the track drives: 'positionX', 'positionY', 'positionZ', 'rotationX', "
     "'rotationY', 'rotationZ' or 'scale', found 'rotationW'; did you mean 'rotationX'?\n"
     "  animate rotationW linear rate 1\n"
     "          ^~~~~~~~~"},
    {"a sine value on a linear track",
     "object 0 {\n  material 0\n  animate scale linear amplitude 1\n}\n",
     "test.vorn:3:24: error: expected an item of the track ('rate', 'offset', 'tag' or 'tail'), found 'amplitude'\n"
     "  animate scale linear amplitude 1\n"
     "                       ^~~~~~~~~"},
    {"an aux vector the bytes cannot hold",
     "object 0 {\n  aux kind 1 vector 1 2 3\n  material 0\n}\n",
     "test.vorn:2:14: error: the aux 'vector' is stored only with kind 0\n"
     "  aux kind 1 vector 1 2 3\n"
     "             ^~~~~~"},
    {"a material status bit that is not spare",
     "material 0 { spare 0x05 }\n",
     "test.vorn:1:20: error: only the status bits 0x08, 0x40 and 0x80 are spare; the others are 'lit' (0x04), "
     "'smooth' (0x01), 'colour', 'texture1' and 'texture2'\n"
     "material 0 { spare 0x05 }\n"
     "                   ^~~~"},
    {"an item a view does not have",
     "view 0 {\n  objects 0 1\n}\nview 1 { object 2 }\n",
     "test.vorn:4:10: error: expected an item of the view ('value', 'colour', 'objects', 'spare' or 'tail') or '}', "
     "found 'object'; did you mean 'objects'?\n"
     "view 1 { object 2 }\n"
     "         ^~~~~~"},
    {"a shot of a view the scene does not have",
     "view 0 { }\ntimeline {\n  shot 0 { view 1 }\n}\n",
     "test.vorn:3:17: error: the shot shows view 1, but the scene has 1 view\n"
     "  shot 0 { view 1 }\n"
     "                ^"},
    {"shots out of order",
     "view 0 { }\ntimeline {\n  shot 10 { }\n  shot 5 { }\n}\n",
     "test.vorn:4:8: error: shots go in order of start time: this one starts before the one above it\n"
     "  shot 5 { }\n"
     "       ^"},
    {"a second timeline",
     "view 0 { }\ntimeline { shot 0 { } }\ntimeline { shot 0 { } }\n",
     "test.vorn:3:1: error: a scene has one timeline (the first is at line 2)\n"
     "timeline { shot 0 { } }\n"
     "^~~~~~~~"},
    {"a control character",
     "material 0 {\x01 }\n",
     "test.vorn:1:13: error: a control character (0x01) cannot be part of scene source text\n"
     "material 0 {\x01 }\n"
     "            ^"},
    {"a letter outside ASCII in a word",
     "# Sphère is fine in a comment\nobject 0 { Sphère material 0 }\n",
     "test.vorn:2:15: error: '\xC3\xA8' cannot be part of a word; only comments may hold characters outside ASCII\n"
     "object 0 { Sph\xC3\xA8re material 0 }\n"
     "              ^"},
    {"the caret keeps the line's tabs",
     "texture 0 {\n\tsize 8 8\n\tlayer replace {\n\t\tClouds colur 1\n\t}\n}\n",
     "test.vorn:4:10: error: Clouds has no parameter 'colur'; did you mean 'colour'?\n"
     "\t\tClouds colur 1\n"
     "\t\t       ^~~~~"},
    {"a brace where a value goes",
     "material 0 { colour { }\n",
     "test.vorn:1:21: error: expected the colour, 0xAABBGGRR, a whole number from 0 to 4294967295, found '{'\n"
     "material 0 { colour { }\n"
     "                    ^"},
};

}  // namespace

// Every case is compiled under the file name test.vorn, which is why each expected message opens
// with it.
TEST(SceneSourceErrors, EachBadSourceGetsItsMessage) {
    for (const BadSource& bad : kBadSources) {
        SceneFile out;
        // Marker bytes: if they are still there after the call, the failed compile did not write
        // to the output.
        out.bytes = {1, 2, 3};
        std::string error;
        // Each case must fail; the label names which case went through.
        EXPECT_FALSE(compileSceneSource(bad.source, "test.vorn", out, error)) << bad.what;
        // An exact comparison, so a changed word, column or underline length fails the case.
        EXPECT_EQ(error, bad.message) << bad.what;
        EXPECT_EQ(out.bytes, (std::vector<uint8_t>{1, 2, 3})) << bad.what << ": nothing is given on an error";
    }
}

// The chunk body is 65536 hexadecimal pairs, one more than the 65535 bytes the message gives as a
// record's limit, so it is the size check that refuses it, not the parser.
TEST(SceneSourceErrors, ABlockLargerThanARecordHoldsIsRefused) {
    std::string source = "chunk 7 {\n";
    // Sixteen pairs per line: when i % 16 is 15 the pair ends its line, which gives 4096 lines of
    // bytes, each one valid on its own.
    for (int i = 0; i < 65536; ++i) source += i % 16 == 15 ? "00\n" : "00 ";
    source += "}\n";
    SceneFile out;
    std::string error;
    // Compiled under big.vorn, the name that opens the expected message.
    EXPECT_FALSE(compileSceneSource(source, "big.vorn", out, error));
    EXPECT_EQ(error,
              "big.vorn:1:1: error: this chunk cannot be stored: a chunk takes 65536 bytes; a record holds at most "
              "65535\n"
              "chunk 7 {\n"
              "^~~~~");
}
