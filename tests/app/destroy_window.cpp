// destroy_window WINDOW-ID: destroys a window of another client on the display in $DISPLAY, as a hostile
// or broken program on the same desktop could (xdotool can unmap a window but not destroy it).
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: destroy_window WINDOW-ID\n");
        return 64;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    xcb_generic_error_t* error = xcb_request_check(connection, xcb_destroy_window_checked(connection, window));
    const int status = error ? 1 : 0;
    std::free(error);
    xcb_disconnect(connection);
    return status;
}
