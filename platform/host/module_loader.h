// The host's side of the module entry: loads the module's shared library, finds acrxEntryPoint
// and sends it the application messages in the host's order: start (kInitAppMsg) once, a
// drawing load (kLoadDwgMsg) for each drawing, and unload (kUnloadAppMsg) at the end.
//
// A start that answers kRetError means the application failed to load: the host says so and
// closes the library without sending any further message. An error answer to any other message
// is reported and the host goes on.
#pragma once

#include <string>

#include "platform/host/acadstatus.h"

namespace qv::host {

using EntryPoint = int (*)(int message, void* appId);

class ModuleLoader {
public:
    ModuleLoader() = default;
    ~ModuleLoader() { unload(); }
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // dlopen, find acrxEntryPoint, send the start message. False, with a message on the command
    // line, when the library cannot be opened, lacks the entry point or fails to start.
    bool load(const std::string& path);
    // The same with an entry point already at hand (tests); name is used in messages.
    bool start(EntryPoint entry, const std::string& name);
    // Sends the drawing-load message for the current drawing. False when the module answered
    // with an error (reported).
    bool loadDrawing();
    // Sends the unload message (when started) and closes the library. Safe to call twice.
    void unload();

    bool started() const { return entry_ != nullptr; }
    // The last message's answer (AcRx::kRetOK or kRetError).
    int lastAnswer() const { return lastAnswer_; }

private:
    int send(AcRx::AppMsgCode message);
    void close();

    void* library_ = nullptr;
    EntryPoint entry_ = nullptr;
    std::string name_;
    int lastAnswer_ = AcRx::kRetOK;
};

}  // namespace qv::host
