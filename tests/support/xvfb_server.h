// An X server of its own for tests that show windows on a real display: Xvfb on a free display
// number, stopped by its pid; and the screen's pixels as ImageMagick's `import` grabs them.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tlg::test {

class XvfbServer {
public:
    // Starts Xvfb with one screen of the given size (and dots per inch, 0 for Xvfb's own);
    // Running() says whether it came up (it is missing, or no display number was free).
    explicit XvfbServer(int width = 1024, int height = 768, int dpi = 0);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return m_pid > 0; }
    // ":N", for DISPLAY.
    const std::string& Display() const { return m_display; }
    void Stop();

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The screen, or one window of it, as 0x00RRGGBB pixels, rows top-down.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Grabs the root window of display (or the window with that X id); false when `import` fails.
bool GrabScreen(const std::string& display, Screenshot& shot, const std::string& window = "root");

} // namespace tlg::test
