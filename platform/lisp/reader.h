// The reader: turns script text into forms, one top-level form at a time, so that a script runs
// up to the point where its text goes wrong (as the host's LISP loads a file).
#pragma once

#include <string>
#include <string_view>

#include "platform/lisp/value.h"

namespace qv::lisp {

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    // Reads the next top-level form into form. False at the end of the text. Throws Error
    // ("malformed list on input", "extra right paren on input", "malformed string on input")
    // naming the line where the bad form starts.
    bool next(Value& form);
    int line() const { return line_; }

private:
    Value read(int depth);
    Value readList(int depth, int startLine);
    Value readString(int startLine);
    Value atom(const std::string& token) const;
    void skipBlank();
    [[noreturn]] void fail(const std::string& what, int atLine) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Every form of a text (tests and small helpers).
std::vector<Value> readAll(std::string_view text);

}  // namespace qv::lisp
