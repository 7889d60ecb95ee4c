// qvhost's LISP reader and evaluator: any text as a script, run with a bound on the calls it
// may evaluate so that a loop ends. Errors are the script's; only a crash, a leak or a sanitizer
// report is a finding.
#include <string>

#include "platform/host/cmdline.h"
#include "platform/host/scripted_input.h"
#include "platform/lisp/evaluator.h"
#include "tests/fuzz/support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvfuzz::workDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::lisp::Interpreter lisp;
    lisp.setEvaluationLimit(20000);
    lisp.run(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    qvfuzz::resetHost();
    return 0;
}
