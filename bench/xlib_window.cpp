// The floor for a visible box: the least an Xlib program does to map one window, which it
// then keeps until it is ended.
#include <X11/Xlib.h>
#include <unistd.h>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 100,
                                              1, BlackPixel(display, 0), WhitePixel(display, 0));
    XStoreName(display, window, "Quote of the Day!");
    XMapWindow(display, window);
    XFlush(display);
    pause();
}
