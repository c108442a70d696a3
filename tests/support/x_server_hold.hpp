#pragma once

// An X server resets when its last client leaves and refuses the clients
// that connect while it does. Holding one connection keeps the server up
// between the windows a test program opens and closes one after another.
class XServerHold {
public:
    XServerHold();
    ~XServerHold();
    XServerHold(const XServerHold&) = delete;
    XServerHold& operator=(const XServerHold&) = delete;

private:
    struct _XDisplay* display_;
};
