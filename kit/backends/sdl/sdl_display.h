// SDL's video on a display someone can see: started, waiting a little for
// an X server on its way (x_server_start.h); refused when SDL falls back to
// a driver that shows nothing; and, once up, the game ended with one line
// of its own should the X server go away.
#pragma once

#include <string>

class SdlDisplay {
public:
    // False, with the one-line reason in error, when there is no display to
    // be had; close() then undoes what was done.
    bool open(std::string& error);
    void close();

private:
    using XIOHandler = int (*)(void*);

    void openVideo();

    bool videoUp_ = false;
    XIOHandler previousXIOHandler_ = nullptr;
    bool xioHandlerSet_ = false;
};
