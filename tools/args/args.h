#pragma once

#include <cstdio>
#include <functional>
#include <vector>

// The command lines of the tools, each described as a table: its options,
// then the words it takes in order. The parser prints the help and every
// complaint about the command line itself; the command only does its work.
namespace args {

struct Option {
    const char* name = nullptr;  // "--scene"
    bool* flag = nullptr;  // set when the option has no value
    // Takes the option's value; false when the value is wrong.
    std::function<bool(const char*)> take;
    const char* wants = nullptr;  // a wrong value: "NAME wants WANTS, not 'VALUE'"
    // Given last, without its value: "NAME needs a NEEDS"; without this it is
    // an unexpected argument.
    const char* needs = nullptr;
};

Option flag(const char* name, bool& set);
// Any text is the value.
Option text(const char* name, const char*& value, const char* needs = nullptr);
// A value `read` checks (and stores).
Option value(const char* name, const char* wants, std::function<bool(const char*)> read);

struct Word {
    const char** value = nullptr;
    bool required = true;
    // A required word not given: "MISSING", a blank line, then the usage;
    // without this, only the usage.
    const char* missing = nullptr;
};

Word required(const char*& value, const char* missing = nullptr);
Word optional(const char*& value);

// Which arguments are words rather than options.
enum class WordShape {
    kNoDash,             // those that do not start with '-'
    kNoDashOrLoneDash,   // also "-" alone
    kAnyButOptions,      // all but the options of the table
};

struct CommandLine {
    CommandLine(const char* program, void (*usage)(FILE*), std::vector<Option> options, std::vector<Word> words = {});

    const char* program;  // "vorn capture": every complaint starts with it
    void (*usage)(FILE*);
    std::vector<Option> options;
    std::vector<Word> words;
    // Words past `words` go here; without it each is an unexpected argument.
    std::vector<const char*>* rest = nullptr;
    WordShape wordShape = WordShape::kNoDash;
    // '%s' stands for the argument.
    const char* unknownOption = "unexpected argument '%s'";
    const char* extraWord = "unexpected argument '%s'";
    // --help and -h count only as the one argument (otherwise anywhere, in
    // the order the arguments are read).
    bool helpAlone = false;
};

// Reads argv[1] to argv[argc - 1]. True when the command goes on; otherwise
// `status` is what it exits with: 0 after the help (on stdout), 2 after a
// wrong command line (said on stderr, usually with the usage).
bool parse(const CommandLine& line, int argc, char** argv, int& status);

struct Subcommand {
    const char* name;
    int (*run)(int argc, char** argv);  // argv[0] is the subcommand's name
    const char* summary = nullptr;
};

// argv[1] names the subcommand, which gets the arguments from there on.
// Without one, the usage on stderr (2); --help, -h or help: the usage (0);
// an unknown name: PROGRAM: UNKNOWN ('%s' the name), then the usage (2).
int runSubcommand(const char* program, const std::vector<Subcommand>& table, void (*usage)(FILE*),
                  const char* unknown, int argc, char** argv);

// The whole of `text` as a finite number.
bool readNumber(const char* text, double& value);

}  // namespace args
