// MFC's exception base. MFC code throws exceptions as pointers (throw new CFooException) and the
// catcher reads the message and calls Delete(), which frees the object.
#pragma once

#include <cstring>
#include <string>

#include "platform/win/wintypes.h"

class CException {
  public:
    CException() = default;
    explicit CException(std::string message) : message_(std::move(message)) {}
    virtual ~CException() = default;
    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;

    // Copies the message into buffer (at most maxChars - 1 characters and a terminating zero).
    // Returns FALSE, with an empty buffer, when the exception has no message.
    virtual BOOL GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const {
        if (helpContext)
            *helpContext = 0;
        if (buffer == nullptr || maxChars == 0)
            return FALSE;
        std::size_t n = message_.size() < maxChars - 1 ? message_.size() : maxChars - 1;
        std::memcpy(buffer, message_.data(), n);
        buffer[n] = '\0';
        return message_.empty() ? FALSE : TRUE;
    }

    // Frees the exception (it was allocated with new).
    void Delete() { delete this; }

  protected:
    std::string message_;
};
