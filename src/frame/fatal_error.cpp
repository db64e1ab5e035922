/*
 * Holds a single record that FatalError fills completely before it calls RequestAppClose, so
 * anything the request sets off already finds the text, flag and code.
 */
#include "frame/fatal_error.h"

#include "frame/app_framework.h"
#include "frame/shared_helpers.h"

namespace {
FatalErrorRecord fatal_error;
}

void FatalError(const std::string& text, int32_t code) {
    fatal_error.text = text;
    fatal_error.pending = 1;
    fatal_error.code = code;
    RequestAppClose();
}

void ClearFatalError() {
    fatal_error = FatalErrorRecord{};
}

const FatalErrorRecord& GetFatalError() {
    return fatal_error;
}

std::string FatalErrorBoxText() {
    return fatal_error.text + "\n\nError Code [" + IntToText(fatal_error.code) + "]";
}
