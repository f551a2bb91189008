/*
 * Handles the word level of scene source text: it turns float bits into the shortest decimal that
 * reads back exactly and parses numbers back, checks identifiers and hex bytes, suggests the
 * nearest known name for a misspelt word, formats an error with its line and caret, and splits
 * text into word, brace and end tokens. formatFloat relies on parseFloat to confirm each
 * candidate, so the two must agree on syntax. Tokens hold string_views into the given text, so
 * that text must outlive them. Each token's SourcePlace counts columns in UTF-8 characters, which
 * is how formatSourceError places its caret.
 */
#include "scene/source/source_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Counts the characters accepted by `accept` from `at`.
template <class Accept>
size_t run(std::string_view s, size_t at, Accept accept) {
    // Stops at the end of `s`, so an `at` at or past the end gives 0.
    size_t n = 0;
    while (at + n < s.size() && accept(s[at + n])) ++n;
    return n;
}

// [+-]? (digits [. digits*] | . digits) ([eE] [+-]? digits)?, or the same in
// hexadecimal after 0x with a binary exponent p[+-]digits that must be there.
bool isFloatSyntax(std::string_view s) {
    size_t at = 0;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    // The `> 2` needs a character after "0x", so a bare "0x" is not taken as hexadecimal; it is
    // read as the decimal 0 followed by a stray 'x' and rejected.
    const bool hex = s.size() - at > 2 && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X');
    if (hex) at += 2;
    // Both helpers share one signature, so a single function pointer serves the integer digits and
    // the fraction digits.
    auto digit = hex ? isHexDigit : isDigit;
    size_t digits = run(s, at, digit);
    at += digits;
    if (at < s.size() && s[at] == '.') {
        ++at;
        const size_t fraction = run(s, at, digit);
        at += fraction;
        digits += fraction;
    }
    // Digits are counted on both sides of the point, so "5." and ".5" pass but a lone "." fails.
    if (digits == 0) return false;
    const char exponent = hex ? 'p' : 'e';
    if (at < s.size() && std::tolower(static_cast<unsigned char>(s[at])) == exponent) {
        ++at;
        if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
        const size_t expDigits = run(s, at, isDigit);
        if (expDigits == 0) return false;
        at += expDigits;
    } else if (hex) {
        return false;
    }
    // Anything left over, such as a suffix "f" or a second point, makes the word not a float.
    return at == s.size();
}

float fromBits(FloatBits bits) {
    float f;
    // memcpy reinterprets the bits without breaking aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// `significant` digits of `value` in the plainest notation: positional
// between 1e-5 and 1e10, otherwise with an exponent ("1.5e-07" becomes
// "1.5e-7").
std::string decimal(float value, int significant) {
    char buffer[64];
    // With `significant - 1` decimals, %e prints exactly `significant` mantissa digits; for
    // example 0.699999988 at 1 digit prints "7e-01".
    std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, double(value));
    const std::string text = buffer;
    const size_t e = text.find('e');
    std::string sign, digits;
    // Collects the sign and the mantissa digits, dropping the point.
    for (size_t i = 0; i < e; ++i) {
        if (text[i] == '-') sign = "-";
        if (isDigit(text[i])) digits += text[i];
    }
    const int exponent = std::atoi(text.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (exponent >= -5 && exponent < 10) {
        std::string out;
        if (exponent >= 0) {
            const size_t whole = size_t(exponent) + 1;
            // Example: digits "15" at exponent 3 gives "1500", and digits "15" at exponent 0 gives
            // "1.5".
            if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0');
            return sign + digits.substr(0, whole) + "." + digits.substr(whole);
        }
        // Example: digits "25" at exponent -3 gives "0.0025", and digits "7" at exponent -1 gives
        // "0.7".
        return sign + "0." + std::string(size_t(-exponent - 1), '0') + digits;
    }
    // std::to_string gives the exponent without a plus sign or leading zeros, which is how
    // "1.5e-07" becomes "1.5e-7".
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "e" + std::to_string(exponent);
}

// Optimal string alignment distance, letters compared without case.
int editDistance(std::string_view a, std::string_view b) {
    const size_t n = a.size(), m = b.size();
    // d[i][j] is the distance between the first i letters of a and the first j letters of b; the
    // borders count pure deletions or insertions.
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    auto lower = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
    for (size_t i = 0; i <= n; ++i) d[i][0] = int(i);
    for (size_t j = 0; j <= m; ++j) d[0][j] = int(j);
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            const int cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of two neighbouring letters costs one, so "teh" to "the" is 1, not 2.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[n][m];
}

// The length of the UTF-8 sequence at `at` (1 for ASCII), or 0 when it is
// not a well-formed one.
size_t utf8Length(std::string_view s, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // Precondition: `at` is inside `s`.
    const unsigned char c = byte(at);
    if (c < 0x80) return 1;
    size_t length;
    uint32_t code;
    // Lead bytes C0 and C1 could only begin overlong two-byte forms, and F5 and above would pass
    // U+10FFFF, so these fall to the rejecting branch.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, code = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed.
    if (at + length > s.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        // Each continuation byte must be 10xxxxxx and adds its low six bits. Example: E2 82 AC
        // builds 0x2 then 0x82 then 0x20AC, which is at least 0x800, so the length is 3.
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))) return 0;
    if (code >= 0xD800 && code <= 0xDFFF) return 0;
    return length;
}

// Printable ASCII except space, braces and '#'. '/' is allowed here; the tokenizer itself stops a
// word before "//".
bool isWordByte(unsigned char c) { return c > 0x20 && c < 0x7F && c != '{' && c != '}' && c != '#'; }

}  // namespace

std::string formatFloat(FloatBits bits) {
    const float value = fromBits(bits);
    char buffer[64];
    if (std::isnan(value)) {
        // Only 0x7FC00000 is written as plain "nan", because that is what parseFloat returns for
        // "nan". Every other NaN keeps its exact bits as eight hexadecimal digits.
        if (bits == 0x7FC00000) return "nan";
        std::snprintf(buffer, sizeof buffer, "nan(0x%08x)", unsigned(bits));
        return buffer;
    }
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Tries 1 to 9 significant digits and returns the first that parses back to the same bits. For
    // example, 0.699999988 gives "0.7" at one digit. Nine digits suffice for any float, so the %a
    // form is reached only when the C library's conversions fail to round-trip.
    for (int significant = 1; significant <= 9; ++significant) {
        const std::string text = decimal(value, significant);
        FloatBits back = 0;
        if (parseFloat(text, back) && back == bits) return text;
    }
    std::snprintf(buffer, sizeof buffer, "%a", double(value));
    return buffer;
}

bool parseFloat(std::string_view word, FloatBits& bits) {
    if (word == "nan") {
        bits = 0x7FC00000;
        return true;
    }
    if (word == "inf" || word == "+inf" || word == "-inf") {
        bits = word[0] == '-' ? 0xFF800000 : 0x7F800000;
        return true;
    }
    // A size above 7 leaves at least one character between "nan(0x" and ")".
    if (word.size() > 7 && word.substr(0, 6) == "nan(0x" && word.back() == ')') {
        const std::string_view hex = word.substr(6, word.size() - 7);
        // At most eight hexadecimal digits, so the strtoul result fits in 32 bits.
        if (hex.empty() || hex.size() > 8 || run(hex, 0, isHexDigit) != hex.size()) return false;
        const uint32_t value = uint32_t(std::strtoul(std::string(hex).c_str(), nullptr, 16));
        // The bits must be a NaN: an all-ones exponent with a non-zero mantissa. 0x7F800000, which
        // is infinity, is refused here.
        if ((value & 0x7F800000) != 0x7F800000 || (value & 0x007FFFFF) == 0) return false;
        bits = value;
        return true;
    }
    // The grammar check comes first because strtof alone would also accept leading white space and
    // spellings such as "infinity" or "NAN".
    if (!isFloatSyntax(word)) return false;
    const std::string text(word);
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // strtof gives infinity on overflow, so a decimal beyond the float range, such as 1e39, is
    // refused rather than read as inf.
    if (end != text.c_str() + text.size() || std::isinf(value)) return false;
    std::memcpy(&bits, &value, sizeof bits);
    return true;
}

bool parseInteger(std::string_view word, int64_t& value) {
    size_t at = 0;
    bool negative = false;
    if (at < word.size() && (word[at] == '+' || word[at] == '-')) negative = word[at++] == '-';
    // As in isFloatSyntax, a bare "0x" is not hexadecimal and fails, because the 'x' is left over.
    const bool hex = word.size() - at > 2 && word[at] == '0' && (word[at + 1] == 'x' || word[at + 1] == 'X');
    if (hex) at += 2;
    const size_t digits = run(word, at, hex ? isHexDigit : isDigit);
    if (digits == 0 || at + digits != word.size()) return false;
    uint64_t magnitude = 0;
    for (size_t i = at; i < word.size(); ++i) {
        const char c = word[i];
        // Only checked digits reach here, and only hexadecimal words can hold letters.
        const unsigned digit = isDigit(c) ? unsigned(c - '0') : unsigned(std::tolower(c) - 'a' + 10);
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        // Checked after every digit, so the magnitude stays below 2^40 × 16 + 16 and cannot
        // overflow uint64. 2^40 itself is accepted.
        if (magnitude > (uint64_t(1) << 40)) return false;
    }
    value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

bool isIdentifier(std::string_view word) {
    if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_')) return false;
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool parseHexByte(std::string_view word, uint8_t& value) {
    // Exactly two digits, so "f" and "0x0f" fail, and the strtoul result cannot exceed 0xFF.
    if (word.size() != 2 || !isHexDigit(word[0]) || !isHexDigit(word[1])) return false;
    value = uint8_t(std::strtoul(std::string(word).c_str(), nullptr, 16));
    return true;
}

std::string nearestName(std::string_view word, std::span<const std::string_view> candidates) {
    std::string_view best;
    int bestDistance = 0;
    for (std::string_view candidate : candidates) {
        const int distance = editDistance(word, candidate);
        // Only a strictly smaller distance replaces the best, so on a tie the earlier candidate
        // wins. An empty list gives "".
        if (best.empty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // A third of the word may be wrong (at least one letter).
    const int allowed = std::max<int>(1, int(word.size()) / 3);
    if (best.empty() || bestDistance > allowed) return "";
    return std::string(best);
}

std::string formatSourceError(std::string_view fileName, std::string_view text, const SourcePlace& place, int32_t width,
                              std::string_view message) {
    // Clamped so that an offset at or past the end, such as the end token's, still finds the last
    // line.
    size_t start = std::min(place.offset, text.size());
    while (start > 0 && text[start - 1] != '\n') --start;
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // A CRLF line is shown without its carriage return.
    if (end > start && text[end - 1] == '\r') --end;
    const std::string_view line = text.substr(start, end - start);

    std::string caret;
    int32_t column = 1;
    // Advances one character per column up to the error's column, stepping over whole UTF-8
    // sequences and counting a malformed byte as one. Tabs are copied so the caret lines up under
    // tab-indented text.
    for (size_t at = 0; at < line.size() && column < place.column; ++column) {
        caret += line[at] == '\t' ? '\t' : ' ';
        const size_t length = utf8Length(line, at);
        at += length ? length : 1;
    }
    caret += '^';
    // A width of 0 or 1 gives a lone caret.
    if (width > 1) caret += std::string(size_t(width - 1), '~');

    std::string out(fileName);
    out += ":" + std::to_string(place.line) + ":" + std::to_string(place.column) + ": error: ";
    out += message;
    out += "\n";
    out += line;
    out += "\n" + caret;
    return out;
}

bool tokenizeSource(std::string_view text, std::vector<SourceToken>& tokens, SourcePlace& errorPlace,
                    std::string& errorMessage) {
    tokens.clear();
    SourcePlace place;
    // A leading byte order mark is skipped without moving the column, so the first character is
    // still column 1.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") place.offset = 3;  // a byte order mark
    // Each step is one character: the column goes up by one whatever the byte length.
    auto step = [&](size_t bytes) {
        place.offset += bytes;
        ++place.column;
    };
    auto fail = [&](std::string message) {
        errorPlace = place;
        errorMessage = std::move(message);
        return false;
    };
    // A character that may stand in a comment but nowhere else: tab,
    // carriage return, printable ASCII or well-formed UTF-8.
    auto checkCharacter = [&](size_t& length) {
        // A malformed sequence is reported first, naming its first byte in hexadecimal. Then
        // control characters other than tab, CR and LF are refused. `length` is set for the caller
        // to step by.
        const unsigned char c = static_cast<unsigned char>(text[place.offset]);
        length = utf8Length(text, place.offset);
        if (length == 0)
            return fail("the file is not UTF-8 text (byte 0x" + std::string(1, "0123456789abcdef"[c >> 4]) +
                        std::string(1, "0123456789abcdef"[c & 15]) + ")");
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", c);
            return fail(std::string("a control character (") + hex + ") cannot be part of scene source text");
        }
        return true;
    };

    const size_t n = text.size();
    while (place.offset < n) {
        const char c = text[place.offset];
        // A newline moves to the next line and resets the column without calling `step`.
        if (c == '\n') {
            ++place.offset;
            ++place.line;
            place.column = 1;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            step(1);
            continue;
        }
        // A comment runs to the line's end. Each of its characters is still checked, so a comment
        // may hold UTF-8 but not malformed bytes or control characters.
        if (c == '#' || (c == '/' && place.offset + 1 < n && text[place.offset + 1] == '/')) {
            while (place.offset < n && text[place.offset] != '\n') {
                size_t length = 0;
                if (!checkCharacter(length)) return false;
                step(length);
            }
            continue;
        }
        // Braces are tokens of their own even when they touch a word: "a{b" gives the word a, an
        // open brace, then the word b.
        if (c == '{' || c == '}') {
            tokens.push_back(
                {c == '{' ? SourceToken::Kind::kOpen : SourceToken::Kind::kClose, text.substr(place.offset, 1), place});
            step(1);
            continue;
        }
        size_t length = 0;
        // Past this check the byte is printable ASCII other than space, a brace or '#', so the
        // loop below takes at least one byte and the scan always moves on.
        if (!checkCharacter(length)) return false;
        if (length > 1) {
            return fail("'" + std::string(text.substr(place.offset, length)) +
                        "' cannot be part of a word; only comments may hold characters outside ASCII");
        }
        const SourcePlace start = place;
        // A word ends at white space, a brace, '#', a byte outside printable ASCII, or a "//", so
        // "a//b" is the word a followed by a comment.
        while (place.offset < n && isWordByte(static_cast<unsigned char>(text[place.offset])) &&
               !(text[place.offset] == '/' && place.offset + 1 < n && text[place.offset + 1] == '/')) {
            step(1);
        }
        tokens.push_back({SourceToken::Kind::kWord, text.substr(start.offset, place.offset - start.offset), start});
    }
    // Always the last token, even for empty text: an empty view at the end, placed after the last
    // character.
    tokens.push_back({SourceToken::Kind::kEnd, text.substr(n, 0), place});
    return true;
}
