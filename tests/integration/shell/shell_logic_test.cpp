#include <array>

#include <gtest/gtest.h>

#include "shell/gtk/page_scheme.hpp"
#include "shell/gtk/window_frame.hpp"

namespace velmora::shell::gtk {
namespace {

TEST(WindowFrame, ResizeBandsAreSixPixelsOnEveryEdge) {
    struct Case {
        double x, y;
        bool inBand;
        GdkWindowEdge edge;
    };
    const Case cases[] = {
        {0, 0, true, GDK_WINDOW_EDGE_NORTH_WEST},
        {5.9, 300, true, GDK_WINDOW_EDGE_WEST},
        {6, 300, false, {}},
        {500, 0, true, GDK_WINDOW_EDGE_NORTH},
        {500, 5, true, GDK_WINDOW_EDGE_NORTH},
        {500, 6, false, {}},
        {1119, 5, true, GDK_WINDOW_EDGE_NORTH_EAST},
        {1114, 300, true, GDK_WINDOW_EDGE_EAST},
        {1113.9, 300, false, {}},
        {500, 754, true, GDK_WINDOW_EDGE_SOUTH},
        {500, 753, false, {}},
        {2, 759, true, GDK_WINDOW_EDGE_SOUTH_WEST},
        {1119, 759, true, GDK_WINDOW_EDGE_SOUTH_EAST},
        {560, 380, false, {}},
    };
    for (const Case& c : cases) {
        GdkWindowEdge edge{};
        ASSERT_EQ(resizeEdgeAt(c.x, c.y, 1120, 760, edge), c.inBand) << c.x << "," << c.y;
        if (c.inBand) {
            EXPECT_EQ(edge, c.edge) << c.x << "," << c.y;
        }
    }
}

TEST(PageScheme, ServesOnlyTheEmbeddedFiles) {
    const std::array<PageFile, 2> files{{
        {"index.html", "text/html; charset=utf-8", "<!doctype html>"},
        {"assets/index-1.js", "text/javascript; charset=utf-8", "export {}"},
    }};
    struct Case {
        const char* path;
        const char* served;
    };
    const Case cases[] = {
        {"/", "index.html"},
        {"", "index.html"},
        {"/index.html", "index.html"},
        {"/assets/index-1.js", "assets/index-1.js"},
        {"/assets/../index.html", nullptr},
        {"/assets/", nullptr},
        {"index.html", nullptr},
        {"/missing.css", nullptr},
    };
    for (const Case& c : cases) {
        const PageFile* file = findPageFile(files, c.path);
        if (c.served == nullptr) {
            EXPECT_EQ(file, nullptr) << c.path;
        } else {
            ASSERT_NE(file, nullptr) << c.path;
            EXPECT_EQ(file->path, c.served) << c.path;
        }
    }
}

}  // namespace
}  // namespace velmora::shell::gtk
