// The argument list of a LISP worker (acedGetArgs), released when the worker leaves, on every
// path; cursor walks it with the readers of host/lisp_args.h.
#pragma once

#include "platform/host/adslisp.h"

class WorkerArguments {
  public:
    WorkerArguments() : head_(acedGetArgs()), cursor(head_) {}
    ~WorkerArguments() { acutRelRb(head_); }
    WorkerArguments(const WorkerArguments&) = delete;
    WorkerArguments& operator=(const WorkerArguments&) = delete;

  private:
    resbuf* head_;

  public:
    resbuf* cursor;
};
