/*
 * Implements the MFC string operations on top of one std::string, s_, with int lengths and
 * positions. Extraction and editing clamp positions and counts into the text, while searches
 * answer -1 for a bad start or no match. Many methods read a null text argument as empty. The
 * formatting calls all go through FormatV, and direct writes go through GetBuffer or
 * GetBufferSetLength, followed by ReleaseBuffer to settle the length.
 */
#include "platform/ui/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {
// The cast matters: std::isspace is undefined for negative values other than EOF, which a signed
// char above 127 would give.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
int clampIndex(int value, int size) { return std::clamp(value, 0, size); }
}  // namespace

// Growing changes the real length, with zero bytes as filler, so GetLength counts them until
// ReleaseBuffer cuts them off. It never shortens the text.
char* CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) s_.resize(static_cast<std::size_t>(minLength));
    return s_.data();
}

char* CString::GetBufferSetLength(int length) {
    s_.resize(static_cast<std::size_t>(std::max(length, 0)));
    return s_.data();
}

// A negative length means the text ends at its first zero byte. Any other length can only shorten:
// the current length is the upper limit.
void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        s_.resize(std::strlen(s_.c_str()));
    } else {
        s_.resize(static_cast<std::size_t>(std::min(newLength, GetLength())));
    }
}

void CString::FormatV(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        s_.clear();
        return;
    }
    // One extra byte for the terminator. Printing to a separate buffer keeps s_ intact until the
    // end, so an argument may point into this very string.
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    s_.assign(buffer.data(), static_cast<std::size_t>(needed));
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
    // Formatted apart first, so a failed format appends nothing and the existing text stays.
    CString tail;
    va_list args;
    va_start(args, format);
    tail.FormatV(format, args);
    va_end(args);
    s_ += tail.s_;
}

CString CString::Left(int count) const {
    return CString(s_.substr(0, static_cast<std::size_t>(clampIndex(count, GetLength()))));
}

CString CString::Right(int count) const {
    int n = clampIndex(count, GetLength());
    return CString(s_.substr(s_.size() - static_cast<std::size_t>(n)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// The count is limited to what remains after start: Mid(3, 10) of "hello" gives start 3 and n 2,
// hence "lo". A negative first counts as 0 without reducing count.
CString CString::Mid(int first, int count) const {
    int start = clampIndex(first, GetLength());
    int n = clampIndex(count, GetLength() - start);
    return CString(s_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(n)));
}

CString CString::SpanIncluding(const char* chars) const {
    return Left(static_cast<int>(std::strspn(s_.c_str(), chars)));
}

CString CString::SpanExcluding(const char* chars) const {
    return Left(static_cast<int>(std::strcspn(s_.c_str(), chars)));
}

int CString::Find(char ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    auto pos = s_.find(ch, static_cast<std::size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* sub, int start) const {
    // Unlike the single-character search, start may equal the length, where an empty sub still
    // matches.
    if (sub == nullptr || start < 0 || start > GetLength()) return -1;
    auto pos = s_.find(sub, static_cast<std::size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const {
    auto pos = s_.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* chars) const {
    auto pos = s_.find_first_of(chars ? chars : "");
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Replace(char oldCh, char newCh) {
    int count = 0;
    for (char& c : s_) {
        if (c == oldCh) {
            c = newCh;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const char* oldText, const char* newText) {
    // An empty search text would match at every position without moving pos on, and the loop would
    // never end.
    if (oldText == nullptr || *oldText == '\0') return 0;
    std::string from(oldText);
    std::string to(newText ? newText : "");
    std::string out;
    int count = 0;
    std::size_t pos = 0;
    while (true) {
        auto hit = s_.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(s_, pos, hit - pos);
        out += to;
        // The search resumes behind the match in the old text, so inserted text is not searched
        // again: replacing "aa" by "b" in "aaa" gives "ba" and a count of 1.
        pos = hit + from.size();
        ++count;
    }
    out.append(s_, pos, std::string::npos);
    s_ = std::move(out);
    return count;
}

int CString::Remove(char ch) {
    auto before = s_.size();
    std::erase(s_, ch);
    return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, char ch) {
    s_.insert(static_cast<std::size_t>(clampIndex(index, GetLength())), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text) {
    s_.insert(static_cast<std::size_t>(clampIndex(index, GetLength())), text ? text : "");
    return GetLength();
}

// Returns the length left, not the number of characters removed.
int CString::Delete(int index, int count) {
    int start = clampIndex(index, GetLength());
    int n = clampIndex(count, GetLength() - start);
    s_.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(n));
    return GetLength();
}

CString& CString::TrimLeft() {
    auto it = std::find_if_not(s_.begin(), s_.end(), isSpace);
    s_.erase(s_.begin(), it);
    return *this;
}

CString& CString::TrimLeft(char ch) {
    auto pos = s_.find_first_not_of(ch);
    // No character outside the set means that everything is trimmed.
    s_.erase(0, pos == std::string::npos ? s_.size() : pos);
    return *this;
}

CString& CString::TrimLeft(const char* chars) {
    auto pos = s_.find_first_not_of(chars ? chars : "");
    s_.erase(0, pos == std::string::npos ? s_.size() : pos);
    return *this;
}

CString& CString::TrimRight() {
    while (!s_.empty() && isSpace(s_.back())) s_.pop_back();
    return *this;
}

CString& CString::TrimRight(char ch) {
    while (!s_.empty() && s_.back() == ch) s_.pop_back();
    return *this;
}

CString& CString::TrimRight(const char* chars) {
    auto pos = s_.find_last_not_of(chars ? chars : "");
    // Keeps everything up to the last character outside the set; with none, erases from 0.
    s_.erase(pos == std::string::npos ? 0 : pos + 1);
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::MakeUpper() {
    for (char& c : s_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : s_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(s_.begin(), s_.end());
    return *this;
}

// Call repeatedly with the same start, beginning at 0, until it becomes -1. Runs of delimiters are
// skipped, so empty tokens are never returned. With "a,b" and ",", the calls give "a" (start 2),
// "b" (start 4), then an empty string with start -1.
CString CString::Tokenize(const char* delims, int& start) const {
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    std::string d(delims ? delims : "");
    auto first = s_.find_first_not_of(d, static_cast<std::size_t>(start));
    if (first == std::string::npos) {
        start = -1;
        return CString();
    }
    auto last = s_.find_first_of(d, first);
    if (last == std::string::npos) last = s_.size();
    // Steps past the delimiter. After a token that ends the text, start lies beyond the length but
    // is not yet -1, so the last token is still reported as found.
    start = static_cast<int>(std::min(last + 1, s_.size() + 1));
    return CString(s_.substr(first, last - first));
}

// Compares bytes up to the first zero byte, with case; the sign of the result gives the order.
int CString::Compare(const char* other) const { return std::strcmp(s_.c_str(), other ? other : ""); }

int CString::CompareNoCase(const char* other) const {
    return strcasecmp(s_.c_str(), other ? other : "");
}
