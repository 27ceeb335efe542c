// An X server of our own (Xvfb) on a free display, for the tests that open real windows.
// Started and stopped by the test itself, so it runs the same on a desktop and in CI.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

inline bool HaveProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

class Xvfb {
  public:
    // `screen`: WIDTHxHEIGHTxDEPTH.
    explicit Xvfb(const std::string& screen = "1280x1024x24") {
        // Two servers that start at once may reach for the same free display; the loser
        // exits, and another try finds the next one. On a machine where many tests start
        // servers at once (several runs of the suite side by side) three tries have lost.
        for (int attempt = 0; attempt < 10 && display_.empty(); ++attempt)
            Start(screen);
    }
    ~Xvfb() { Kill(); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);  // which cuts its clients off, as a crash does, and cleans up
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // ":N", or empty when it did not start.
    const std::string& Display() const { return display_; }

  private:
    void Start(const std::string& screen) {
        Kill();
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            // -noreset: by default the server resets when its last client goes, and a client
            // that connects meanwhile (the next case's program, a test's own look at the
            // screen) is dropped or refused.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes its display number once it takes connections.
        char number[16] = {};
        const ssize_t got = read(ready[0], number, sizeof number - 1);
        close(ready[0]);
        if (got <= 1) return;
        std::string display = number;
        display.pop_back();  // the newline
        display.insert(0, 1, ':');
        // A generous limit: on a busy machine with two cores the server can take seconds.
        for (int i = 0; i < 1500; ++i) {
            if (::Display* connection = XOpenDisplay(display.c_str())) {
                XCloseDisplay(connection);
                display_ = display;
                return;
            }
            usleep(20000);
        }
    }

    pid_t pid_ = -1;
    std::string display_;
};

// A window manager (openbox) on an X server of ours, for what a desktop does differently from
// a bare server: it decorates, places and makes windows fullscreen itself.
class WindowManager {
  public:
    explicit WindowManager(const std::string& display) {
        // Made before the fork: the child of a process with threads may only exec.
        const std::string variable = "DISPLAY=" + display;
        pid_ = fork();
        if (pid_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("env", "env", variable.c_str(), "openbox", "--sm-disable",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        // Running once it names its window on the root window (EWMH's check). The limit only
        // ends a wait for one that never comes: a loaded machine has taken over 5 seconds.
        for (int i = 0; i < 1500 && !ready_; ++i) {
            ready_ = Announced(display);
            if (ready_) break;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {  // it could not start
                pid_ = -1;
                break;
            }
            usleep(20000);
        }
    }
    ~WindowManager() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Ready() const { return ready_; }

  private:
    static bool Announced(const std::string& display) {
        ::Display* connection = XOpenDisplay(display.c_str());
        if (!connection) return false;
        const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", True);
        bool named = false;
        if (check != None) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char* data = nullptr;
            named =
                XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False,
                                   XA_WINDOW, &type, &format, &items, &left, &data) == Success &&
                items == 1;
            if (data) XFree(data);
        }
        XCloseDisplay(connection);
        return named;
    }

    pid_t pid_ = -1;
    bool ready_ = false;
};

// A window manager that never does its work: it takes the manager's place (SubstructureRedirect
// on the root window, so the server hands every MapRequest and ConfigureRequest to it instead
// of carrying them out), names itself as EWMH asks, and never maps a window. A manager that is
// stuck, or still starting, looks the same to its clients.
class IdleWindowManager {
  public:
    explicit IdleWindowManager(const std::string& display)
        : connection_(XOpenDisplay(display.c_str())) {
        if (!connection_) return;
        const ::Window root = DefaultRootWindow(connection_);
        XSelectInput(connection_, root, SubstructureRedirectMask);
        const ::Window check = XCreateSimpleWindow(connection_, root, 0, 0, 1, 1, 0, 0, 0);
        const Atom name = XInternAtom(connection_, "_NET_SUPPORTING_WM_CHECK", False);
        for (const ::Window window : {root, check})
            XChangeProperty(connection_, window, name, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&check), 1);
        XSync(connection_, False);
    }
    ~IdleWindowManager() {
        if (connection_) XCloseDisplay(connection_);
    }
    IdleWindowManager(const IdleWindowManager&) = delete;
    IdleWindowManager& operator=(const IdleWindowManager&) = delete;

    bool Ready() const { return connection_ != nullptr; }

  private:
    ::Display* connection_;
};

// What a window shows, as 8-bit RGB, 3 bytes a pixel: with no compositor, the screen's own
// pixels under it. Empty when the window cannot be read.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};
// A window can go between being found and being read (its program ending, or SDL making it anew
// for OpenGL): an X error, which Xlib's default handler answers by ending the test's process.
// While a window is read, an error only leaves the pixels empty, and the caller looks again.
inline int IgnoreXError(::Display*, XErrorEvent*) {
    return 0;
}
inline WindowPixels CaptureWindow(const std::string& display, unsigned long window) {
    WindowPixels pixels;
    ::Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return pixels;
    const XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(connection, window, &attributes)) {
        if (XImage* image = XGetImage(connection, window, 0, 0, attributes.width, attributes.height,
                                      AllPlanes, ZPixmap)) {
            pixels.width = attributes.width;
            pixels.height = attributes.height;
            pixels.rgb.reserve(static_cast<size_t>(pixels.width * pixels.height) * 3);
            for (int y = 0; y < pixels.height; ++y) {
                for (int x = 0; x < pixels.width; ++x) {
                    // A 24-bit TrueColor screen: red, green, blue from the top byte down.
                    const unsigned long pixel = XGetPixel(image, x, y);
                    pixels.rgb.push_back(static_cast<uint8_t>(pixel >> 16));
                    pixels.rgb.push_back(static_cast<uint8_t>(pixel >> 8));
                    pixels.rgb.push_back(static_cast<uint8_t>(pixel));
                }
            }
            XDestroyImage(image);
        }
    }
    // Every reply in before the handler goes back.
    XSync(connection, False);
    XCloseDisplay(connection);
    XSetErrorHandler(previous);
    return pixels;
}

}  // namespace testing_support
