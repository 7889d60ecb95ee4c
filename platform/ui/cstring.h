// CString: MFC's string class as a thin layer over std::string (UTF-8). Positions and lengths are
// in bytes, as MFC's are in TCHARs of a single-byte build.
#pragma once

#include <compare>
#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/win/wintypes.h"

// Wraps one std::string and gives it MFC's calling style: int positions and counts, in-place
// edits, and text handed out as a zero-terminated pointer. Constructors, assignment, + and == take
// a null pointer as empty text. Left, Right, Mid and the Span calls return new strings, while the
// Trim and Make calls change the object and return it for chaining. Pointers from GetString or the
// conversion point into the held string, so they last until its next change or its destruction.
class CString {
public:
    CString() = default;
    CString(const char* text) : s_(text ? text : "") {}  // NOLINT: implicit, as MFC's
    CString(const std::string& text) : s_(text) {}      // NOLINT
    CString(std::string&& text) : s_(std::move(text)) {}  // NOLINT
    CString(std::string_view text) : s_(text) {}        // NOLINT
    // A repeat of zero or less gives an empty string: ('-', 3) makes "---", ('-', -1) makes "".
    CString(char ch, int repeat = 1) : s_(repeat > 0 ? repeat : 0, ch) {}
    // Exactly length bytes are copied, zero bytes included, so length must not be negative and
    // text must hold that many.
    CString(const char* text, int length) : s_(text ? std::string(text, length) : std::string()) {}

    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    // at() checks the range: an index equal to GetLength() throws std::out_of_range, and so does a
    // negative one, which becomes a huge size_t.
    char GetAt(int index) const { return s_.at(static_cast<std::size_t>(index)); }
    void SetAt(int index, char ch) { s_.at(static_cast<std::size_t>(index)) = ch; }
    char operator[](int index) const { return GetAt(index); }

    // This conversion does not apply to arguments passed through "...", so a %s argument needs
    // GetString().
    operator const char*() const { return s_.c_str(); }  // NOLINT: LPCTSTR conversion
    const char* GetString() const { return s_.c_str(); }
    const std::string& str() const { return s_; }
    std::string& str() { return s_; }

    // A writable buffer of at least minLength characters; ReleaseBuffer takes the text up to the
    // first zero (or newLength characters).
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // The attribute counts the hidden this as argument 1, so the format is 2 and its values start
    // at 3.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(const char* chars) const;
    CString SpanExcluding(const char* chars) const;

    // -1 when not found.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* chars) const;

    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* chars);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* chars);
    CString& Trim();
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Next token after start of characters not in delims; start moves past it, -1 at the end.
    CString Tokenize(const char* delims, int& start) const;

    int Compare(const char* other) const;
    int CompareNoCase(const char* other) const;

    CString& operator=(const char* text) {
        s_ = text ? text : "";
        return *this;
    }
    CString& operator=(char ch) {
        s_.assign(1, ch);
        return *this;
    }
    CString& operator+=(const CString& other) {
        s_ += other.s_;
        return *this;
    }
    // Null leaves the text as it was, unlike operator=, where null empties it.
    CString& operator+=(const char* text) {
        if (text) s_ += text;
        return *this;
    }
    CString& operator+=(char ch) {
        s_ += ch;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, const char* b) {
        return CString(a.s_ + (b ? b : ""));
    }
    friend CString operator+(const char* a, const CString& b) {
        return CString(std::string(a ? a : "") + b.s_);
    }
    friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
    friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.s_); }

    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
    // Compares byte by byte as unsigned values and with case: "Z" sorts before "a", and non-ASCII
    // UTF-8 text after ASCII.
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) {
        return a.s_ <=> b.s_;
    }

private:
    std::string s_;
};

namespace std {
template <>
struct hash<CString> {
    // Hashes the same bytes that operator== compares, so equal strings get equal hashes and
    // CString can key an unordered_map.
    size_t operator()(const CString& s) const noexcept { return hash<string>()(s.str()); }
};
}  // namespace std
