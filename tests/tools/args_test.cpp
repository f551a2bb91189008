// The tools' argument parser: the order arguments are read in decides between
// the help and a complaint, an option's value is whatever follows it, and each
// kind of wrong command line has its own words and exit status (2).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/console.h"
#include "tools/args/args.h"

namespace {

void usage(FILE* out) { std::fputs("usage: sample IN [OUT]\n", out); }

constexpr const char* kUsage = "usage: sample IN [OUT]\n";

struct Outcome {
    bool goesOn = false;
    int status = -1;
    std::string out;
    std::string err;
    std::string in, outPath, scene;  // the words and --scene as read
    bool flag = false;
    int number = 0;
    std::vector<std::string> rest;
};

struct Shape {
    args::WordShape words = args::WordShape::kNoDash;
    bool helpAlone = false;
    bool rest = false;
};

// A command with a flag, a checked number, --scene (which says what it
// needs) and --xm (which does not), a required word and an optional one.
Outcome parse(std::vector<const char*> arguments, Shape shape = {}) {
    Outcome o;
    const char* in = nullptr;
    const char* outPath = nullptr;
    const char* scene = nullptr;
    const char* xm = nullptr;
    std::vector<const char*> rest;
    args::CommandLine line("sample", usage,
                           {args::flag("--flag", o.flag),
                            args::value("--number", "a whole number",
                                        [&](const char* text) {
                                            char* end = nullptr;
                                            o.number = int(std::strtol(text, &end, 10));
                                            return end != text && *end == '\0';
                                        }),
                            args::text("--scene", scene, "FILE"), args::text("--xm", xm)},
                           {args::required(in, "no input given"), args::optional(outPath)});
    line.wordShape = shape.words;
    line.helpAlone = shape.helpAlone;
    line.unknownOption = "unknown option '%s'";
    if (shape.rest) line.rest = &rest;
    arguments.insert(arguments.begin(), "sample");
    o.err = stderrOf([&] {
        o.out = stdoutOf([&] {
            o.goesOn = args::parse(line, int(arguments.size()), const_cast<char**>(arguments.data()), o.status);
        });
    });
    o.in = in ? in : "";
    o.outPath = outPath ? outPath : "";
    o.scene = scene ? scene : "";
    for (const char* r : rest) o.rest.push_back(r);
    return o;
}

TEST(Args, HelpOrAComplaintWhicheverComesFirst) {
    struct Case {
        std::vector<const char*> arguments;
        Shape shape;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--flag", "--help", "--bogus"}, {}, 0, kUsage, ""},
        {{"a", "-h"}, {}, 0, kUsage, ""},
        {{"--bogus", "--help"}, {}, 2, "", std::string("sample: unknown option '--bogus'\n\n") + kUsage},
        // A word shape that takes any argument takes --bogus as IN.
        {{"--bogus", "--help"}, {args::WordShape::kAnyButOptions}, 0, kUsage, ""},
        // Where the help counts only alone, it is an unknown option elsewhere.
        {{"--help"}, {args::WordShape::kNoDash, true}, 0, kUsage, ""},
        {{"a", "--help"},
         {args::WordShape::kNoDash, true},
         2,
         "",
         std::string("sample: unknown option '--help'\n\n") + kUsage},
    };
    for (const Case& c : cases) {
        const Outcome o = parse(c.arguments, c.shape);
        SCOPED_TRACE(c.arguments[0]);
        EXPECT_FALSE(o.goesOn);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, c.err);
    }
}

TEST(Args, OptionsTakeWhateverFollowsThem) {
    const Outcome o = parse({"--scene", "--help", "--number", "-3", "--flag", "in", "out"});
    EXPECT_TRUE(o.goesOn);
    EXPECT_EQ(o.scene, "--help");
    EXPECT_EQ(o.number, -3);
    EXPECT_TRUE(o.flag);
    EXPECT_EQ(o.in, "in");
    EXPECT_EQ(o.outPath, "out");
    EXPECT_EQ(o.err, "");
}

TEST(Args, EachWrongCommandLineSaysWhatIsWrong) {
    const std::string withUsage = std::string("\n") + kUsage;
    struct Case {
        std::vector<const char*> arguments;
        std::string err;
    } cases[] = {
        {{"in", "--number", "x"}, "sample: --number wants a whole number, not 'x'\n"},
        {{"in", "--scene"}, "sample: --scene needs a FILE\n"},
        // Last without its value, an option that does not say what it needs
        // is an argument the command does not know.
        {{"in", "--xm"}, "sample: unknown option '--xm'\n" + withUsage},
        {{"in", "out", "more"}, "sample: unexpected argument 'more'\n" + withUsage},
        {{"--flag"}, "sample: no input given\n" + withUsage},
        {{"-"}, "sample: unknown option '-'\n" + withUsage},
    };
    for (const Case& c : cases) {
        const Outcome o = parse(c.arguments);
        SCOPED_TRACE(c.err);
        EXPECT_FALSE(o.goesOn);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, c.err);
    }
}

TEST(Args, WordShapesDecideWhatIsAWord) {
    EXPECT_EQ(parse({"-", "x"}, {args::WordShape::kNoDashOrLoneDash}).in, "-");
    EXPECT_FALSE(parse({"-x"}, {args::WordShape::kNoDashOrLoneDash}).goesOn);
    EXPECT_EQ(parse({"-x", "--y"}, {args::WordShape::kAnyButOptions}).outPath, "--y");
    EXPECT_EQ(parse({"", "x"}).in, "");  // an empty argument is a word
    const Outcome rest = parse({"a", "b", "c", "d"}, {args::WordShape::kNoDash, false, true});
    EXPECT_TRUE(rest.goesOn);
    EXPECT_EQ(rest.rest, (std::vector<std::string>{"c", "d"}));
}

int runFirst(int argc, char**) { return 10 + argc; }

TEST(Args, Subcommands) {
    const std::vector<args::Subcommand> table = {{"first", runFirst}};
    const auto run = [&](std::vector<const char*> arguments, int& status) {
        arguments.insert(arguments.begin(), "sample");
        return stderrOf([&] {
            status = args::runSubcommand("sample", table, usage, "unknown command '%s'", int(arguments.size()),
                                         const_cast<char**>(arguments.data()));
        });
    };
    int status = 0;
    EXPECT_EQ(run({"first", "x"}, status), "");
    EXPECT_EQ(status, 12);  // it gets its own name and what follows
    EXPECT_EQ(run({}, status), kUsage);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(run({"second"}, status), std::string("sample: unknown command 'second'\n\n") + kUsage);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(stdoutOf([&] { run({"help"}, status); }), kUsage);
    EXPECT_EQ(status, 0);
}

TEST(Args, ReadNumberTakesTheWholeTextAsAFiniteNumber) {
    double value = 0;
    EXPECT_TRUE(args::readNumber("2.5", value));
    EXPECT_EQ(value, 2.5);
    for (const char* wrong : {"", "2.5s", " x", "inf", "nan", "1e999"}) {
        EXPECT_FALSE(args::readNumber(wrong, value)) << wrong;
    }
}

}  // namespace
