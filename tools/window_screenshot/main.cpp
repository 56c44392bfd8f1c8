// Writes the X screen of $DISPLAY to a PNG file once something has been drawn on it, so a
// headless run of the launcher can be looked at. Usage: velmora-window-screenshot FILE.png
#include <chrono>
#include <iostream>
#include <thread>

#include <gtk/gtk.h>

namespace {

// Xvfb starts black; the launcher's window is not.
bool centreDrawn(GdkWindow* root) {
    int x = gdk_window_get_width(root) / 2;
    int y = gdk_window_get_height(root) / 2;
    GdkPixbuf* pixel = gdk_pixbuf_get_from_window(root, x, y, 1, 1);
    if (pixel == nullptr) {
        return false;
    }
    const guchar* rgb = gdk_pixbuf_read_pixels(pixel);
    bool drawn = rgb[0] != 0 || rgb[1] != 0 || rgb[2] != 0;
    g_object_unref(pixel);
    return drawn;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velmora-window-screenshot FILE.png\n";
        return 2;
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        std::cerr << "cannot open the display\n";
        return 1;
    }
    GdkWindow* root = gdk_get_default_root_window();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!centreDrawn(root) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Let the page fill in what its first calls bring.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    GdkPixbuf* screen = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                   gdk_window_get_height(root));
    GError* error = nullptr;
    if (screen == nullptr || !gdk_pixbuf_save(screen, argv[1], "png", &error, nullptr)) {
        std::cerr << "cannot write " << argv[1] << ": "
                  << (error != nullptr ? error->message : "no screen image") << "\n";
        return 1;
    }
    g_object_unref(screen);
    return 0;
}
