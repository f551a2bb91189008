/*
 * Parses a tool's argv against a CommandLine table. Each argument is checked for help first, then
 * against the option names, then taken as the next positional word or pushed into rest; anything
 * else is reported with the program name and the usage. Options come in three kinds, built by
 * flag, text and value: a flag only sets a bool, while the other two hand the following argument
 * to take. parse returns false after help as well as after an error and leaves the exit code in
 * status, so callers just return status. runSubcommand dispatches on argv[1] and passes on argv
 * shifted by one.
 */
#include "tools/args/args.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace args {

namespace {

bool isHelp(const char* arg) { return !std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"); }

// Only the first "%s" in the pattern is replaced by arg; a pattern without one is printed as it
// stands and arg is dropped.
void complain(const char* program, const char* pattern, const char* arg) {
    std::string message = pattern;
    const size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, arg);
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
}

// kAnyButOptions takes any argument that reaches it as a word, even one that starts with dashes.
bool isWord(WordShape shape, const char* arg) {
    switch (shape) {
        case WordShape::kNoDash:
            return arg[0] != '-';
        case WordShape::kNoDashOrLoneDash:
            return arg[0] != '-' || arg[1] == '\0';
        case WordShape::kAnyButOptions:
            return true;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

// The match is exact and case-sensitive, so prefixes and "--name=value" forms never match; when
// names repeat, the first entry wins.
const Option* findOption(const CommandLine& line, const char* arg) {
    for (const Option& option : line.options) {
        if (!std::strcmp(arg, option.name)) return &option;
    }
    return nullptr;
}

// Fills the next free word; false when there is none.
bool takeWord(const CommandLine& line, size_t& filled, const char* arg) {
    // Words are filled strictly in table order. For example, with {required a, optional b}, the
    // first word goes to a, the second to b, and a third goes to rest or fails.
    if (filled < line.words.size()) {
        *line.words[filled++].value = arg;
        return true;
    }
    if (line.rest == nullptr) return false;
    line.rest->push_back(arg);
    return true;
}

// Always returns false, so callers can return its result directly; status 2 marks a wrong command
// line.
bool wrongLine(const CommandLine& line, const char* pattern, const char* arg, int& status) {
    complain(line.program, pattern, arg);
    std::fputc('\n', stderr);
    line.usage(stderr);
    status = 2;
    return false;
}

}  // namespace

CommandLine::CommandLine(const char* program, void (*usage)(FILE*), std::vector<Option> options,
                         std::vector<Word> words)
    : program(program), usage(usage), options(std::move(options)), words(std::move(words)) {}

// Keeps the address of value, so the caller's variable must outlive parse; it is written only when
// a word is given.
Word required(const char*& value, const char* missing) { return {&value, true, missing}; }
Word optional(const char*& value) { return {&value, false, nullptr}; }

Option flag(const char* name, bool& set) {
    Option option;
    option.name = name;
    option.flag = &set;
    return option;
}

Option text(const char* name, const char*& value, const char* needs) {
    Option option;
    option.name = name;
    // The lambda captures value by reference and writes the argument straight into the caller's
    // pointer, so that pointer must outlive the CommandLine.
    option.take = [&value](const char* given) {
        value = given;
        return true;
    };
    option.needs = needs;
    return option;
}

Option value(const char* name, const char* wants, std::function<bool(const char*)> read) {
    Option option;
    option.name = name;
    option.take = std::move(read);
    option.wants = wants;
    return option;
}

bool parse(const CommandLine& line, int argc, char** argv, int& status) {
    // With helpAlone, help counts only as the sole argument; in "tool -h x", -h goes through the
    // loop like any other argument.
    if (line.helpAlone && argc == 2 && isHelp(argv[1])) {
        line.usage(stdout);
        status = 0;
        return false;
    }
    size_t filled = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!line.helpAlone && isHelp(arg)) {
            line.usage(stdout);
            status = 0;
            return false;
        }
        const Option* option = findOption(line, arg);
        // A flag never consumes the following argument.
        if (option != nullptr && option->flag != nullptr) {
            *option->flag = true;
            continue;
        }
        // A value option takes the next argument whatever it looks like, so "--fps --size" hands
        // "--size" to the --fps reader.
        if (option != nullptr && i + 1 < argc) {
            const char* given = argv[++i];
            if (option->take(given)) continue;
            std::fprintf(stderr, "%s: %s wants %s, not '%s'\n", line.program, option->name, option->wants, given);
            status = 2;
            return false;
        }
        // Reached only when a value option is the last argument; without needs, it falls through
        // to the word check and is reported as unexpected.
        if (option != nullptr && option->needs != nullptr) {
            std::fprintf(stderr, "%s: %s needs a %s\n", line.program, option->name, option->needs);
            status = 2;
            return false;
        }
        if (isWord(line.wordShape, arg) && takeWord(line, filled, arg)) continue;
        // Arguments that start with a dash get unknownOption and others get extraWord; both
        // patterns default to the same text.
        return wrongLine(line, arg[0] == '-' ? line.unknownOption : line.extraWord, arg, status);
    }
    // Only unfilled words are checked, and the first missing required word ends the parse.
    for (size_t w = filled; w < line.words.size(); ++w) {
        const Word& word = line.words[w];
        if (!word.required) continue;
        // An empty arg is passed because a missing-word message has nothing to substitute.
        if (word.missing != nullptr) return wrongLine(line, word.missing, "", status);
        line.usage(stderr);
        status = 2;
        return false;
    }
    return true;
}

int runSubcommand(const char* program, const std::vector<Subcommand>& table, void (*usage)(FILE*),
                  const char* unknown, int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    // Here "help" works without dashes and is matched before the table, so it can never reach a
    // subcommand.
    if (isHelp(argv[1]) || !std::strcmp(argv[1], "help")) {
        usage(stdout);
        return 0;
    }
    for (const Subcommand& command : table) {
        // The subcommand sees its own name as argv[0].
        if (!std::strcmp(argv[1], command.name)) return command.run(argc - 1, argv + 1);
    }
    complain(program, unknown, argv[1]);
    std::fputc('\n', stderr);
    usage(stderr);
    return 2;
}

// Rejects empty text (end == text), trailing characters such as "3s", and inf or nan, all of which
// strtod alone would let through.
bool readNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

}  // namespace args
