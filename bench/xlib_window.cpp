// The floor for a visible box: the least an Xlib program does to map one window and draw a
// line of text in it, which it then keeps until it is ended.
#include <X11/Xlib.h>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 100,
                                              1, BlackPixel(display, 0), WhitePixel(display, 0));
    XStoreName(display, window, "Quote of the Day!");
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    const char text[] = "Brevity is the soul of wit.";
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            XDrawString(display, window, DefaultGC(display, 0), 20, 50, text, sizeof text - 1);
            XFlush(display);
        }
    }
}
