// The command wrapper: every LISP-callable function of the module runs its worker through
// runLispWorker, which locks the working document around it, connects the current drawing's
// project database first when the application object is given, and turns the worker's status
// code into the host's result code.
#pragma once

class AcApDocument;
class CApplication;

// Holds the write lock of the working database's document (no command names, prompting
// allowed) for its lifetime, and releases exactly that document's lock, also when the working
// database changed meanwhile or an exception passes. Locks nest: the command wrapper holds one,
// a worker may take another. A document that went away while locked has no lock to release.
class WorkingDocumentLock {
public:
    WorkingDocumentLock();
    ~WorkingDocumentLock() { release(); }
    WorkingDocumentLock(const WorkingDocumentLock&) = delete;
    WorkingDocumentLock& operator=(const WorkingDocumentLock&) = delete;

    bool locked() const { return locked_; }
    void release();

private:
    AcApDocument* document_ = nullptr;
    bool locked_ = false;
};

// A worker reads its own arguments (acedGetArgs), sets its own LISP result and returns one of
// the status codes below. Any other value counts as done.
using LispWorker = int (*)();

enum LispWorkerStatus {
    kLispDone = 0,
    kLispTooFewArguments = 1,      // "Too few arguments passed."
    kLispWrongArgumentType = 2,    // "Wrong type of arguments passed."
    kLispBadData = 3,              // "Bad data passed ."
    kLispShowTextScreen = 4,       // shows the text screen, no message
};

// Runs the worker. With an application object the worker needs a current drawing (without one
// the call yields nil, silently) and a connected project database (when it cannot be connected
// the connection messages are printed and the call yields nil). Returns RSRSLT or RSERR.
// The document locked for the worker is unlocked on every path; an exception is reported with
// one line on the command line and passed on.
int runLispWorker(LispWorker worker, CApplication* application);

// For a worker that needs the application object: when there is none (its creation failed), the
// call yields nil without running the worker; otherwise runLispWorker with it.
int runLispWorkerWithApplication(LispWorker worker);

// Prints the text of a status code (the text screen for 4) and returns RSERR for 1 to 4, RSRSLT
// for every other code.
int reportLispWorkerStatus(int status);
