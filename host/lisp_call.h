// A call into the LISP layer (acedInvoke) whose call list lives in the caller's frame: the
// function's name and up to four arguments, with no list allocated or released for the call.
// The answer list belongs to the call and is released with it.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "platform/host/adslisp.h"

class LispCall {
  public:
    // function must outlive the call (a literal, as every caller gives).
    explicit LispCall(const char* function) { push(RTSTR).resval.rstring = const_cast<char*>(function); }
    ~LispCall() { acutRelRb(answer_); }
    LispCall(const LispCall&) = delete;
    LispCall& operator=(const LispCall&) = delete;

    LispCall& withLong(long value) {
        push(RTLONG).resval.rlong = value;
        return *this;
    }
    LispCall& withReal(double value) {
        push(RTREAL).resval.rreal = value;
        return *this;
    }
    LispCall& withShort(short value) {
        push(RTSHORT).resval.rint = value;
        return *this;
    }

    // Calls the function; the first item of its answer, or NULL when the call did not succeed
    // (an undefined function, a failure inside it) or answered nothing.
    resbuf* invoke() {
        acutRelRb(answer_);
        answer_ = nullptr;
        if (acedInvoke(items_, &answer_) != RTNORM) {
            acutRelRb(answer_);
            answer_ = nullptr;
        }
        return answer_;
    }

  private:
    static constexpr std::size_t kMaxItems = 5;
    resbuf& push(short type) {
        // More arguments than the frame holds is a fault of the caller's code, not of its input.
        if (count_ == kMaxItems) std::abort();
        resbuf& item = items_[count_];
        item.rbnext = nullptr;
        item.restype = type;
        if (count_ > 0) items_[count_ - 1].rbnext = &item;
        ++count_;
        return item;
    }
    resbuf items_[kMaxItems];
    std::size_t count_ = 0;
    resbuf* answer_ = nullptr;
};
