/*
 * Turns script text into LISP values by recursive descent over one position and one line counter.
 * next skips blanks and comments and reads one top-level form; read chooses by the first character
 * between a list, a quoted form, a string and an atom, and readList calls read again for its
 * items. Each step leaves the position just past what it consumed, and malformed text throws Error
 * with a line number, so no partial form is returned.
 */
#include "platform/lisp/reader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace qv::lisp {

namespace {
// Deep enough for any hand-written script, shallow enough that reading never exhausts the stack.
constexpr int kMaxNesting = 1000;

// A character that ends an atom. The cast matters because isspace is undefined for negative char
// values, which bytes above 127 can be.
bool isDelimiter(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '\'' ||
           c == '"' || c == ';';
}

// [+-] digits [. digits] [e [+-] digits], or [+-] . digits [e ...]: the number syntax; anything
// else (including "inf" and "nan", which the library would parse) is a symbol.
bool looksNumeric(const std::string& t, bool& isInteger) {
    // isInteger means something only when the result is true. "1." and "1e3" are reals, while "-",
    // "1e" and "1+" fail and so become symbols.
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
    isInteger = true;
    if (i < t.size() && t[i] == '.') {
        isInteger = false;
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        isInteger = false;
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == t.size();
}
}  // namespace

void Reader::fail(const std::string& what, int atLine) const {
    throw Error(what + " (line " + std::to_string(atLine) + ")");
}

void Reader::skipBlank() {
    // Every newline passed must be counted here, since error messages take their line from line_.
    // A line comment stops before its newline so that the next round counts it.
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c == '\n') {
            ++line_;
            ++pos_;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++pos_;
        } else if (c == ';') {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '|') {
                // ;| block comment |;
                std::size_t end = text_.find("|;", pos_ + 2);
                // An unclosed block comment runs to the end of the text without an error.
                std::size_t stop = end == std::string_view::npos ? text_.size() : end + 2;
                for (std::size_t i = pos_; i < stop; ++i) line_ += text_[i] == '\n';
                pos_ = stop;
            } else {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            }
        } else {
            return;
        }
    }
}

bool Reader::next(Value& form) {
    skipBlank();
    if (pos_ >= text_.size()) return false;
    // read must never start on a right paren: it would take an empty token and not advance. This
    // check and those in readList and after a quote rule that out.
    if (text_[pos_] == ')') fail("extra right paren on input", line_);
    form = read(0);
    return true;
}

Value Reader::read(int depth) {
    skipBlank();
    if (pos_ >= text_.size()) fail("malformed list on input", line_);
    char c = text_[pos_];
    // Kept because line_ moves on while a form is read; an unclosed list or string is then
    // reported where it began, not at the end of the text.
    int startLine = line_;
    if (c == '(') {
        // The outermost list is read at depth 0, so 1000 nested lists pass and the next one fails.
        if (depth >= kMaxNesting) fail("lists nested too deeply on input", startLine);
        ++pos_;
        return readList(depth + 1, startLine);
    }
    if (c == '\'') {
        ++pos_;
        skipBlank();
        if (pos_ >= text_.size() || text_[pos_] == ')') fail("malformed quote on input", startLine);
        // Quotes recurse too, so a long run of them counts against the same limit. 'x becomes
        // (quote x).
        if (depth >= kMaxNesting) fail("lists nested too deeply on input", startLine);
        return list({symbol("quote"), read(depth + 1)});
    }
    if (c == '"') {
        ++pos_;
        return readString(startLine);
    }
    std::size_t start = pos_;
    while (pos_ < text_.size() && !isDelimiter(text_[pos_])) ++pos_;
    return atom(std::string(text_.substr(start, pos_ - start)));
}

Value Reader::readList(int depth, int startLine) {
    std::vector<Value> items;
    // Stays nil for a proper list, so () reads as nil.
    Value tail;
    for (;;) {
        skipBlank();
        if (pos_ >= text_.size()) fail("malformed list on input", startLine);
        if (text_[pos_] == ')') {
            ++pos_;
            break;
        }
        // A lone "." before the last item makes a dotted pair.
        if (text_[pos_] == '.' && pos_ + 1 < text_.size() && isDelimiter(text_[pos_ + 1]) &&
            !items.empty()) {
            ++pos_;
            skipBlank();
            if (pos_ >= text_.size() || text_[pos_] == ')') fail("malformed dotted pair on input", startLine);
            // Exactly one form may follow the dot, and the list must close right after it. A dot
            // followed by a digit, as in .5, never gets here and is read as an atom.
            tail = read(depth);
            skipBlank();
            if (pos_ >= text_.size() || text_[pos_] != ')') fail("malformed dotted pair on input", startLine);
            ++pos_;
            break;
        }
        items.push_back(read(depth));
    }
    // Built from the back, as each cons needs its finished rest: for (1 2 . 3), first (2 . 3),
    // then 1 in front of it.
    for (auto it = items.rbegin(); it != items.rend(); ++it) tail = cons(*it, tail);
    return tail;
}

Value Reader::readString(int startLine) {
    std::string out;
    while (pos_ < text_.size()) {
        char c = text_[pos_++];
        if (c == '"') return makeString(std::move(out));
        if (c == '\n') ++line_;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos_ >= text_.size()) break;
        char e = text_[pos_++];
        switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'e': out += '\x1b'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            default:
                if (e >= '0' && e <= '7') {
                    // \ddd: a character by its octal code
                    int code = e - '0';
                    // At most two more octal digits are taken: \101 gives 1, then 8, then 65, the
                    // letter A. A fourth digit is ordinary text.
                    for (int k = 0; k < 2 && pos_ < text_.size() && text_[pos_] >= '0' &&
                                    text_[pos_] <= '7';
                         ++k) {
                        code = code * 8 + (text_[pos_++] - '0');
                    }
                    out += static_cast<char>(code);
                } else {
                    // For an unknown escape the backslash is dropped and the character kept. An
                    // escaped newline has bypassed the count above, so it is counted here.
                    if (e == '\n') ++line_;
                    out += e;
                }
        }
    }
    // Reached when the text ends before the closing quote, also right after a backslash.
    fail("malformed string on input", startLine);
}

Value Reader::atom(const std::string& token) const {
    bool isInteger = false;
    if (looksNumeric(token, isInteger)) {
        // from_chars accepts a leading minus but not a plus, so the plus is skipped.
        const char* first = token.c_str() + (token[0] == '+' ? 1 : 0);
        const char* last = token.c_str() + token.size();
        if (isInteger) {
            std::int32_t value = 0;
            auto r = std::from_chars(first, last, value);
            if (r.ec == std::errc() && r.ptr == last) return makeInt(value);
            // Too large for an integer: read as a real, as the host's LISP does.
        }
        // 2147483648 does not fit 32 bits and arrives here, giving 2147483648.0.
        double real = 0.0;
        auto r = std::from_chars(first, last, real);
        if (r.ec == std::errc() && r.ptr == last) return makeReal(real);
        if (r.ec == std::errc::result_out_of_range) {
            // from_chars leaves the value unset when out of range, so it is chosen here: 1e-400
            // gives 0.0, 1e400 infinity and -1e400 minus infinity. Args::number later refuses the
            // infinities.
            bool tiny = token.find("e-") != std::string::npos || token.find("E-") != std::string::npos;
            double huge = std::numeric_limits<double>::infinity();
            return makeReal(tiny ? 0.0 : token[0] == '-' ? -huge : huge);
        }
    }
    if (token.size() == 3 && (token[0] == 'n' || token[0] == 'N') &&
        (token[1] == 'i' || token[1] == 'I') && (token[2] == 'l' || token[2] == 'L')) {
        // nil in any case is the null value itself, not a symbol, so it equals the empty list.
        return nullptr;
    }
    return symbol(token);
}

std::vector<Value> readAll(std::string_view text) {
    // All or nothing: an error in a late form throws and the forms read before it are lost to the
    // caller.
    Reader reader(text);
    std::vector<Value> forms;
    Value form;
    while (reader.next(form)) forms.push_back(form);
    return forms;
}

}  // namespace qv::lisp
