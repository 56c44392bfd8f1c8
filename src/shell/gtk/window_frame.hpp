#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velmora::shell::gtk {

// What the system frame would do for the frameless window: resize bands with their cursors,
// moving by the page's drag regions, and none of a browser's own keys.
class WindowFrame {
  public:
    WindowFrame(GtkWindow* window, WebKitWebView* view);
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    // The page reported a primary press on a drag region: move the window from that press.
    void startMove();

  private:
    static gboolean onMotion(GtkWidget* widget, GdkEventMotion* event, gpointer self);
    static gboolean onPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
    static gboolean onRelease(GtkWidget* widget, GdkEventButton* event, gpointer self);
    static gboolean onKey(GtkWidget* widget, GdkEventKey* event, gpointer self);

    bool resizable() const;

    GtkWindow* window_;
    bool bandCursor_ = false;
    bool pressed_ = false;
    double pressRootX_ = 0;
    double pressRootY_ = 0;
    guint32 pressTime_ = 0;
};

}  // namespace velmora::shell::gtk
