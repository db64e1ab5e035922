// Stand-in until this subsystem is built.
#include "novel/message_window.h"

namespace {
MessageWindow* current_window = nullptr;
}

MessageWindow::MessageWindow(Task* owner) : Task(owner) {
    current_window = this;
}

MessageWindow::~MessageWindow() {
    if (current_window == this) current_window = nullptr;
}

void MessageWindow::Begin(std::int32_t, std::int32_t) {}

void MessageWindow::ResumeAfterLoad() {}

MessageWindow* CurrentMessageWindow() {
    return current_window;
}

int SendToMessageWindow(int n, const void* data, int size) {
    return current_window ? current_window->SendMessage(n, data, size) : 0;
}
