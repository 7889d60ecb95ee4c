// The host's alert box (a message box with the host's caption and an OK button).
#pragma once

#include "platform/host/adslisp.h"

int acedAlert(const char* text);
