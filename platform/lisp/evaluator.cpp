/*
 * Evaluates LISP forms and carries calls between scripts and the module's external functions. Text
 * read by run or evaluate goes to eval, which passes a list to evalCall; that tries the special
 * forms first, then evaluates the arguments and hands them to apply, which picks native, LISP or
 * external code. Variables live in one table, and a call hides their old values for its duration,
 * so functions it calls see its parameters and locals. An external function may call back through
 * invoke, whose failure waits until callExternal can throw it. An error gets the innermost form
 * added once and then passes outward unchanged.
 */
#include "platform/lisp/evaluator.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/host/cmdline.h"
#include "platform/lisp/convert.h"
#include "platform/lisp/host_functions.h"
#include "platform/lisp/reader.h"
#include "platform/win/files.h"

namespace qv::lisp {

namespace {

// Deep enough for recursive scripts, shallow enough to stay far inside the thread's stack (also
// with the sanitizers' larger frames).
constexpr int kMaxDepth = 2000;

// An error that already names its form; it passes the enclosing forms unchanged.
struct Located : Error {
    using Error::Error;
};

// Keeps an error to one readable line: a form of 200 characters shows its first 160 and then "
// ...".
std::string shortForm(const Value& form) {
    std::string text = formText(form);
    constexpr std::size_t kMax = 160;
    if (text.size() > kMax) text = text.substr(0, kMax) + " ...";
    return text;
}

Located locate(const std::string& message, const Value& form) {
    return Located(message + " in " + shortForm(form));
}

void printError(const std::string& message) {
    // The message starts on a line of its own; a break is written first only when the text shown
    // so far ends in the middle of a line.
    const std::string& shown = qv::cmdline::text();
    if (!shown.empty() && shown.back() != '\n') qv::cmdline::write("\n");
    qv::cmdline::write("; error: " + message + "\n");
}

std::vector<Value> argsOf(const Value& form) { return items(form->cdr); }

// How many items a list holds; a list that does not end in nil is refused as items() refuses it.
std::size_t properLength(const Value& list) {
    std::size_t n = 0;
    const Object* p = list.get();
    for (; p != nullptr && p->kind == Kind::Cons; p = p->cdr.get()) ++n;
    if (p != nullptr) throw Error("bad list: " + prin1Text(list));
    return n;
}

void expectShape(const std::vector<Value>& args, std::size_t min, std::size_t max) {
    if (args.size() < min) throw Error("too few arguments");
    if (args.size() > max) throw Error("too many arguments");
}

// A quoted list such as '(lambda (x) x) counts too, although it has not been made into a function
// yet; apply does that at the call.
bool isCallable(const Value& v) {
    return is(v, Kind::Subr) || is(v, Kind::Usubr) || is(v, Kind::External) ||
           (isCons(v) && isSymbolNamed(v->car, "lambda"));
}

}  // namespace

// The bindings of one call (parameters, locals, a foreach variable), undone when it leaves on
// any path. The values they hide wait on the interpreter's one stack (calls nest, so the
// bindings of a call are always its top), and each binding keeps the slot of its symbol: entries
// of globals_ are never erased, so a slot stays where it is. A symbol that had no value gets nil
// back: every reader takes an entry of nil for an unbound symbol.
struct Interpreter::Binding {
    Interpreter& interpreter;
    // The height of the stack when the call began; the destructor unwinds down to it and leaves
    // the bindings of outer calls in place.
    std::size_t start;
    explicit Binding(Interpreter& in) : interpreter(in), start(in.hidden_.size()) {}
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;
    // The old value must be moved to the stack before the slot is overwritten.
    void bind(const Value& symbol, Value value) {
        Value& slot = interpreter.globals_[symbol.get()];
        interpreter.hidden_.emplace_back(&slot, std::move(slot));
        slot = std::move(value);
    }
    ~Binding() {
        auto& hidden = interpreter.hidden_;
        // Undone in reverse order, which matters when one call binds a symbol twice. For (defun f
        // (a / a) ...) called with 1 while a is 5, the stack holds 5 and then 1; putting back 1
        // and then 5 ends with the outer value.
        while (hidden.size() > start) {
            *hidden.back().first = std::move(hidden.back().second);
            hidden.pop_back();
        }
    }
};

Interpreter::Interpreter() {
    installBuiltins();
    // The handler holds this object's address, so the interpreter must stay where it is. The
    // destructor puts the previous handler back, so nested interpreters have to go in the reverse
    // order of their creation.
    previousHandler_ = setInvokeHandler(
        [this](const resbuf* call, resbuf** result) { return invoke(call, result); });
}

Interpreter::~Interpreter() { setInvokeHandler(std::move(previousHandler_)); }

// Gives nil both for an unbound name and for one set to nil. Host and external functions do not
// show up here, as evalSymbol finds those outside the table.
Value Interpreter::global(const std::string& name) const {
    auto it = globals_.find(symbol(name).get());
    return it == globals_.end() ? nullptr : it->second;
}

// For the program's own use: unlike set, it does not refuse T.
void Interpreter::setGlobal(const std::string& name, Value value) {
    globals_[symbol(name).get()] = std::move(value);
}

void Interpreter::set(const Value& sym, Value value) {
    if (!is(sym, Kind::Symbol)) throw Error("bad argument type: symbolp " + prin1Text(sym));
    if (sym == truth()) throw Error("attempt to set a constant: T");
    globals_[sym.get()] = std::move(value);
}

// --- Running scripts --------------------------------------------------------------------------

bool Interpreter::run(const std::string& text, const std::string& source) {
    // The evaluation limit applies to one run and not to the interpreter's whole life.
    evaluations_ = 0;
    // Editors may start a UTF-8 file with a byte-order mark.
    std::string_view body = text;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    Reader reader(body);
    for (;;) {
        Value form;
        try {
            // Forms are read one at a time, so the ones before a syntax error have already been
            // evaluated when it is reported.
            if (!reader.next(form)) return true;
        } catch (const Error& e) {
            printError(std::string(e.what()) + (source.empty() ? "" : " in " + source));
            return false;
        }
        try {
            eval(form);
        } catch (const Error& e) {
            printError(e.what());
            return false;
        } catch (const std::exception& e) {
            printError(std::string("exception: ") + e.what() + " in " + shortForm(form));
            return false;
        }
    }
}

bool Interpreter::runFile(const std::string& path) {
    std::string error, text;
    int fd = qv::files::openForReading(path, error);
    if (fd < 0) {
        printError("cannot read the script " + error);
        return false;
    }
    bool read = qv::files::readRest(fd, text, std::size_t(1) << 30, path, error);
    ::close(fd);
    // Tested after the descriptor is closed, so a failed read does not leave it open.
    if (!read) {
        printError("cannot read the script " + error);
        return false;
    }
    return run(text, path);
}

// Unlike run, it reads the whole text before evaluating, so a syntax error stops it before the
// first form takes effect. Errors go to the caller and are not printed.
Value Interpreter::evaluate(const std::string& text) {
    evaluations_ = 0;
    Value last;
    for (const auto& form : readAll(text)) last = eval(form);
    return last;
}

// --- Evaluation ---------------------------------------------------------------------------------

void Interpreter::countEvaluation(const Value& form) {
    // A limit of 0 means none, and the counter then stands still. With a limit of 3 the third
    // evaluation still passes and the fourth throws. Lists and progn bodies are counted; plain
    // symbols and constants are not.
    if (evaluationLimit_ != 0 && ++evaluations_ > evaluationLimit_) throw locate("evaluation limit reached", form);
}

Value Interpreter::eval(const Value& form) {
    if (!form) return nullptr;
    switch (form->kind) {
        case Kind::Symbol: return evalSymbol(form);
        case Kind::Cons: {
            // Gives the level back on every way out, the throw just below included, so an error
            // caught further out leaves the depth correct.
            struct Depth {
                int& d;
                explicit Depth(int& depth) : d(depth) { ++d; }
                ~Depth() { --d; }
            } depth(depth_);
            if (depth_ > kMaxDepth) throw locate("stack limit reached", form);
            countEvaluation(form);
            return evalCall(form);
        }
        default: return form;  // numbers, strings, entity names, functions evaluate to themselves
    }
}

// A value in the table comes first, so a script can replace a host function with its own; setting
// that name to nil brings the host's back. Function objects made here are not stored, so each
// lookup sees what is registered at that time.
Value Interpreter::evalSymbol(const Value& sym) const {
    if (sym == truth()) return sym;
    auto it = globals_.find(sym.get());
    if (it != globals_.end() && it->second) return it->second;
    if (const NativeFunction* host = findHostFunction(sym->text)) {
        auto fn = std::make_shared<Object>();
        fn->kind = Kind::Subr;
        fn->text = sym->text;
        fn->native = *host;
        return fn;
    }
    if (findExternal(sym->text)) {
        auto fn = std::make_shared<Object>();
        fn->kind = Kind::External;
        fn->text = sym->text;
        return fn;
    }
    return nullptr;
}

Value Interpreter::evalCall(const Value& form) {
    try {
        const Value& head = form->car;
        Value fn;
        if (is(head, Kind::Symbol)) {
            bool handled = false;
            // Special forms are tried before the symbol's value, so assigning to IF does not
            // change what (if ...) does. They get the unevaluated form, since they decide which
            // parts of it to evaluate.
            Value v = special(head.get(), form, handled);
            if (handled) return v;
            fn = evalSymbol(head);
            // Checked before the arguments are evaluated, so a call to an undefined function has
            // no side effects.
            if (!isCallable(fn)) throw Error("no function definition: " + upperCase(head->text));
        } else if (isCons(head)) {
            // For ((lambda (x) x) 5) this evaluates the lambda list, which makes the function to
            // apply.
            fn = eval(head);
        } else {
            throw Error("bad function: " + prin1Text(head));
        }
        std::vector<Value> args;
        // Measures the list before evaluating from it, so a dotted call is refused with none of
        // its arguments run.
        args.reserve(properLength(form->cdr));
        for (const Object* p = form->cdr.get(); p != nullptr; p = p->cdr.get())
            args.push_back(eval(p->car));
        return apply(fn, args);
    } catch (const Located&) {
        throw;
    } catch (const Error& e) {
        throw locate(e.what(), form);
    } catch (const std::exception& e) {
        throw locate(std::string("exception: ") + e.what(), form);
    }
}

Value Interpreter::apply(const Value& fn, const std::vector<Value>& args) {
    if (is(fn, Kind::Subr)) return fn->native(Args(fn->text, args));
    if (is(fn, Kind::Usubr)) return callLambda(*fn->lambda, args);
    if (is(fn, Kind::External)) return callExternal(fn->text, args);
    // A symbol can arrive here as a function passed by name. Its value has passed isCallable,
    // which refuses symbols, so the nested apply goes no deeper than one step.
    if (is(fn, Kind::Symbol) && fn != truth()) {
        Value named = evalSymbol(fn);
        if (!isCallable(named)) throw Error("no function definition: " + upperCase(fn->text));
        return apply(named, args);
    }
    if (isCons(fn) && isSymbolNamed(fn->car, "lambda")) {
        Value made = makeLambda("", fn->cdr);
        return callLambda(*made->lambda, args);
    }
    throw Error("bad function: " + prin1Text(fn));
}

// The number of arguments must match exactly. They were evaluated before this call, so they saw
// the outer values of the names bound here.
Value Interpreter::callLambda(const Lambda& fn, const std::vector<Value>& args) {
    if (args.size() < fn.parameters.size()) throw Error("too few arguments");
    if (args.size() > fn.parameters.size()) throw Error("too many arguments");
    Binding binding(*this);
    for (std::size_t i = 0; i < args.size(); ++i) binding.bind(fn.parameters[i], args[i]);
    // Locals start as nil and hide outer variables of the same name until the call ends.
    for (const auto& local : fn.locals) binding.bind(local, nullptr);
    return progn(fn.body);
}

Value Interpreter::progn(const Value& body) {
    countEvaluation(body);  // also each turn of a loop whose body is empty or atoms
    Value last;
    // The length itself is not needed; the call refuses a dotted body before its first form runs.
    properLength(body);
    for (const Object* p = body.get(); p != nullptr; p = p->cdr.get()) last = eval(p->car);
    return last;
}

// Takes the parameter list and the body together. The list (a b / c) gives the parameters a and b
// and the local c; a second slash is refused.
Value Interpreter::makeLambda(const std::string& name, const Value& rest) const {
    std::vector<Value> parts = items(rest);
    if (parts.empty()) throw Error("too few arguments");
    if (!isList(parts[0])) throw Error("bad argument list: " + prin1Text(parts[0]));
    auto fn = std::make_shared<Lambda>();
    fn->name = name;
    bool afterSlash = false;
    for (const auto& p : items(parts[0])) {
        if (!is(p, Kind::Symbol) || p == truth()) {
            throw Error("bad argument list: " + prin1Text(parts[0]));
        }
        if (p->text == "/") {
            if (afterSlash) throw Error("bad argument list: " + prin1Text(parts[0]));
            afterSlash = true;
            continue;
        }
        (afterSlash ? fn->locals : fn->parameters).push_back(p);
    }
    // The body is shared with the form and not copied.
    fn->body = rest->cdr;
    auto out = std::make_shared<Object>();
    out->kind = Kind::Usubr;
    out->text = name.empty() ? "lambda" : name;
    out->lambda = std::move(fn);
    return out;
}

namespace {
// The special forms, by their symbols (a symbol is one object whatever the case it was read in).
struct SpecialForms {
    const Object* quote = symbol("QUOTE").get();
    const Object* function = symbol("FUNCTION").get();
    const Object* setq = symbol("SETQ").get();
    const Object* defun = symbol("DEFUN").get();
    const Object* lambda = symbol("LAMBDA").get();
    const Object* if_ = symbol("IF").get();
    const Object* cond = symbol("COND").get();
    const Object* progn = symbol("PROGN").get();
    const Object* while_ = symbol("WHILE").get();
    const Object* repeat = symbol("REPEAT").get();
    const Object* foreach = symbol("FOREACH").get();
    const Object* and_ = symbol("AND").get();
    const Object* or_ = symbol("OR").get();
};
const SpecialForms& specialForms() {
    static const SpecialForms forms;
    return forms;
}
}  // namespace

// The flag is separate from the result because nil is a proper answer of a special form, as in (if
// nil 1).
Value Interpreter::special(const Object* head, const Value& form, bool& handled) {
    handled = true;
    const SpecialForms& f = specialForms();
    if (head == f.quote || head == f.function) {
        auto args = argsOf(form);
        expectShape(args, 1, 1);
        return args[0];
    }
    if (head == f.setq) {
        auto args = argsOf(form);
        if (args.empty() || args.size() % 2 != 0) throw Error("too few arguments");
        Value last;
        // Pairs take effect one by one, so (setq a 1 b a) sets b to 1, and the pairs before a
        // failing one stay assigned.
        for (std::size_t i = 0; i < args.size(); i += 2) {
            if (!is(args[i], Kind::Symbol)) throw Error("bad argument type: symbolp " + prin1Text(args[i]));
            last = eval(args[i + 1]);
            set(args[i], last);
        }
        return last;
    }
    if (head == f.defun) {
        auto args = argsOf(form);
        // Also guarantees that the two steps along the form below do not meet nil.
        expectShape(args, 2, SIZE_MAX);
        if (!is(args[0], Kind::Symbol) || args[0] == truth()) {
            throw Error("bad argument type: symbolp " + prin1Text(args[0]));
        }
        set(args[0], makeLambda(args[0]->text, form->cdr->cdr));
        return args[0];
    }
    if (head == f.lambda) return makeLambda("", form->cdr);
    if (head == f.if_) {
        auto args = argsOf(form);
        expectShape(args, 2, 3);
        if (eval(args[0])) return eval(args[1]);
        return args.size() == 3 ? eval(args[2]) : nullptr;
    }
    if (head == f.cond) {
        for (const auto& clause : argsOf(form)) {
            if (!isCons(clause)) throw Error("bad argument type: consp " + prin1Text(clause));
            Value test = eval(clause->car);
            if (!test) continue;
            // A clause with a test alone answers the value of the test: (cond (5)) gives 5.
            return clause->cdr ? progn(clause->cdr) : test;
        }
        return nullptr;
    }
    if (head == f.progn) return progn(form->cdr);
    if (head == f.while_) {
        auto args = argsOf(form);
        expectShape(args, 1, SIZE_MAX);
        Value last;
        while (eval(args[0])) last = progn(form->cdr->cdr);
        return last;
    }
    if (head == f.repeat) {
        auto args = argsOf(form);
        expectShape(args, 1, SIZE_MAX);
        Value count = eval(args[0]);
        if (!is(count, Kind::Int)) throw Error("bad argument type: fixnump " + prin1Text(count));
        Value last;
        // The count is evaluated once, before the loop. Zero or a negative count runs nothing and
        // gives nil.
        for (std::int32_t i = 0; i < count->integer; ++i) last = progn(form->cdr->cdr);
        return last;
    }
    if (head == f.foreach) {
        auto args = argsOf(form);
        expectShape(args, 2, SIZE_MAX);
        if (!is(args[0], Kind::Symbol) || args[0] == truth()) {
            throw Error("bad argument type: symbolp " + prin1Text(args[0]));
        }
        Value over = eval(args[1]);
        if (!isList(over)) throw Error("bad argument type: listp " + prin1Text(over));
        // Bound after the list is evaluated, so in (foreach x x ...) the list is still the outer
        // x.
        Binding binding(*this);
        binding.bind(args[0], nullptr);
        Value last;
        for (const auto& item : items(over)) {
            // Written straight to the slot, since the binding above has already saved the outer
            // value once for the whole loop. The items were copied beforehand, so the body may
            // reassign the list's variable without disturbing the loop.
            globals_[args[0].get()] = item;
            last = progn(form->cdr->cdr->cdr);
        }
        return last;
    }
    if (head == f.and_) {
        for (const auto& a : argsOf(form)) {
            if (!eval(a)) return nullptr;
        }
        // The answer is T and not the last value, so (and 1 2) gives T; so does (and) with no
        // arguments.
        return truth();
    }
    if (head == f.or_) {
        for (const auto& a : argsOf(form)) {
            if (eval(a)) return truth();
        }
        return nullptr;
    }
    handled = false;
    return nullptr;
}

// --- The module's external functions and its call-backs ----------------------------------------

Value Interpreter::callExternal(const std::string& name, const std::vector<Value>& args) {
    auto external = findExternal(name);
    if (!external || !external->function) throw Error("no function definition: " + upperCase(name));
    struct Owned {
        resbuf* rb;
        ~Owned() { acutRelRb(rb); }
    } in{toResbufs(args)};
    CallOutcome outcome;
    // Tells invoke that a script is waiting for this function. The handlers below lower it again
    // before they throw, or later call-back errors would be held back with nobody to raise them.
    ++externalDepth_;
    try {
        outcome = qv::lisp::callExternal(*external, in.rb);
    } catch (const std::exception& e) {
        --externalDepth_;
        // A failure left over from this call must not surface in a later one.
        pendingCallbackError_.clear();
        throw Error("exception in " + external->name + ": " + e.what());
    } catch (...) {
        --externalDepth_;
        pendingCallbackError_.clear();
        throw Error("exception in " + external->name);
    }
    --externalDepth_;
    // Takes the result before the checks, so the throws below release it as well.
    Owned out{outcome.result};
    if (!pendingCallbackError_.empty()) {
        // A call-back failed while the function ran: the script stops with that error.
        std::string message = std::move(pendingCallbackError_);
        pendingCallbackError_.clear();
        // The message already names its form, so the enclosing forms must not add theirs.
        throw Located(message);
    }
    if (outcome.status != RSRSLT) {
        throw Error("function failed: " + external->name + " (status " +
                    std::to_string(outcome.status) + ")");
    }
    // The LISP value is built before the two chains are released on return.
    return resultValue(outcome.result, true);
}

const Value& Interpreter::invokedSymbol(const char* name) {
    // The module calls back the same few functions, by the same spellings, over and over.
    for (const auto& [text, sym] : invoked_)
        if (sym && text == name) return sym;
    // The slots are reused in turn. The returned reference lasts until its slot comes round again,
    // so a caller that runs more LISP must copy the symbol.
    auto& slot = invoked_[nextInvoked_++ % invoked_.size()];
    slot.first = name;
    slot.second = symbol(name);
    return slot.second;
}

int Interpreter::invoke(const resbuf* call, resbuf** result) {
    if (result) *result = nullptr;
    if (!call || call->restype != RTSTR || !call->resval.rstring) return RTERROR;
    // A copy, because a nested call-back may reuse the slot.
    const Value name = invokedSymbol(call->resval.rstring);
    // Looks only in the table, so the module can call what scripts have defined or assigned, but
    // not a host function by its name.
    auto it = globals_.find(name.get());
    // An undefined name is an ordinary answer to the module, not a fault of the script.
    if (it == globals_.end() || !isCallable(it->second)) return RTERROR;
    // Holds the function while it runs, even if its own body redefines the name.
    Value fn = it->second;
    std::string failure;
    try {
        std::vector<Value> args = fromResbufs(call->rbnext);
        Value value;
        try {
            value = apply(fn, args);
        } catch (const Located&) {
            throw;
        } catch (const Error& e) {
            // The form of the call is built only to tell where a failure was.
            throw locate(e.what(), cons(name, list(args)));
        }
        resbuf* out = toResbuf(value);
        if (result) {
            *result = out;
        } else {
            acutRelRb(out);
        }
        return RTNORM;
    } catch (const std::exception& e) {
        failure = std::string(e.what()) + " (called back as " + upperCase(name->text) + ")";
    }
    // Throwing from here would pass through the module's code, so the failure is kept for
    // callExternal. The first one stays when several occur.
    if (externalDepth_ > 0) {
        if (pendingCallbackError_.empty()) pendingCallbackError_ = failure;
    } else {
        // No external function called from a script is running, so there is no script to stop; the
        // failure is printed and counted.
        printError(failure);
        ++callbackFailures_;
    }
    return RTERROR;
}

}  // namespace qv::lisp
