/*
 * Turns pointer and key events on the web view into window resizing, window moving and swallowed
 * keys. Motion and press use the same zone lookup, so the cursor shown and the edge dragged agree.
 * A press outside the bands is only remembered; startMove uses it later, once the page has
 * reported a drag region. A handler that returns TRUE ends the event there, and one that returns
 * FALSE lets the view have it.
 */
#include "shell/gtk/window_frame.hpp"

#include <optional>

#include "shell/resize_zone.hpp"

namespace velmora::shell::gtk {
namespace {

const char* cursorName(GdkWindowEdge edge) {
    switch (edge) {
        case GDK_WINDOW_EDGE_NORTH_WEST:
            return "nw-resize";
        case GDK_WINDOW_EDGE_NORTH:
            return "n-resize";
        case GDK_WINDOW_EDGE_NORTH_EAST:
            return "ne-resize";
        case GDK_WINDOW_EDGE_WEST:
            return "w-resize";
        case GDK_WINDOW_EDGE_EAST:
            return "e-resize";
        case GDK_WINDOW_EDGE_SOUTH_WEST:
            return "sw-resize";
        case GDK_WINDOW_EDGE_SOUTH:
            return "s-resize";
        case GDK_WINDOW_EDGE_SOUTH_EAST:
            return "se-resize";
    }
    return "default";
}

// The keys a browser gives reload, find, print, caret browsing, the inspector and zoom.
bool isBrowserKey(const GdkEventKey& event) {
    // With Shift or Caps Lock the key arrives as R, so lowering it lets Ctrl+Shift+R match the
    // same case as Ctrl+R.
    guint key = gdk_keyval_to_lower(event.keyval);
    bool control = (event.state & GDK_CONTROL_MASK) != 0;
    switch (key) {
        case GDK_KEY_F3:
        case GDK_KEY_F5:
        case GDK_KEY_F7:
        case GDK_KEY_F12:
            return true;
        // These keys also type text, so they count only with Control held; a plain "r" or "0"
        // still reaches the page.
        case GDK_KEY_r:
        case GDK_KEY_f:
        case GDK_KEY_g:
        case GDK_KEY_p:
        case GDK_KEY_plus:
        case GDK_KEY_equal:
        case GDK_KEY_minus:
        case GDK_KEY_0:
        case GDK_KEY_KP_Add:
        case GDK_KEY_KP_Subtract:
        case GDK_KEY_KP_0:
            return control;
        default:
            return false;
    }
}

// The resize edge at (x, y) of a widget `width` by `height`, or nothing outside the bands.
std::optional<GdkWindowEdge> resizeEdgeAt(double x, double y, int width, int height) {
    // No band is passed, so the default of 6 applies. In an 800 by 600 widget, (3, 300) gives west
    // and (797, 3) gives north-east, since 797 >= 794 and 3 < 6.
    switch (resizeZoneAt(x, y, width, height)) {
        case ResizeZone::none:
            return std::nullopt;
        case ResizeZone::north:
            return GDK_WINDOW_EDGE_NORTH;
        case ResizeZone::south:
            return GDK_WINDOW_EDGE_SOUTH;
        case ResizeZone::west:
            return GDK_WINDOW_EDGE_WEST;
        case ResizeZone::east:
            return GDK_WINDOW_EDGE_EAST;
        case ResizeZone::northWest:
            return GDK_WINDOW_EDGE_NORTH_WEST;
        case ResizeZone::northEast:
            return GDK_WINDOW_EDGE_NORTH_EAST;
        case ResizeZone::southWest:
            return GDK_WINDOW_EDGE_SOUTH_WEST;
        case ResizeZone::southEast:
            return GDK_WINDOW_EDGE_SOUTH_EAST;
    }
    return std::nullopt;
}

}  // namespace

// The handlers receive this object's address as their data, so it must stay alive for as long as
// the view can emit these events.
WindowFrame::WindowFrame(GtkWindow* window, WebKitWebView* view) : window_(window) {
    GtkWidget* widget = GTK_WIDGET(view);
    // GTK delivers only the event types in a widget's mask. These are added to the mask, so what
    // the view asked for itself stays.
    gtk_widget_add_events(
        widget, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    // Connected handlers run before the view's own, so the bands and keys never reach the page.
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(onMotion), this);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(onPress), this);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(onRelease), this);
    g_signal_connect(widget, "key-press-event", G_CALLBACK(onKey), this);
}

bool WindowFrame::resizable() const {
    // The GdkWindow is null until the widget is realized. Maximized and fullscreen windows have no
    // edge to drag, so their border pixels belong to the page.
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(window_));
    return window != nullptr && !gtk_window_is_maximized(window_) &&
           (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN) == 0;
}

gboolean WindowFrame::onMotion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
    auto& self = *static_cast<WindowFrame*>(data);
    // Stays empty when the window cannot be resized, so a band cursor left over from before it was
    // maximized is handed back on the next motion.
    std::optional<GdkWindowEdge> edge;
    if (self.resizable()) {
        edge = resizeEdgeAt(event->x, event->y, gtk_widget_get_allocated_width(widget),
                            gtk_widget_get_allocated_height(widget));
    }
    GdkWindow* window = gtk_widget_get_window(widget);
    if (edge) {
        GdkCursor* cursor =
            gdk_cursor_new_from_name(gtk_widget_get_display(widget), cursorName(*edge));
        gdk_window_set_cursor(window, cursor);
        // The GDK window keeps its own reference, so ours is dropped here. The cursor is null when
        // the theme has none of that name, and null must not be unreferenced.
        if (cursor != nullptr) {
            g_object_unref(cursor);
        }
        // Records that the current cursor came from a band, so motion elsewhere resets it once and
        // otherwise leaves the page's cursor alone.
        self.bandCursor_ = true;
        return TRUE;
    }
    if (self.bandCursor_) {
        // Hand the cursor back; the page sets its own again on this motion.
        gdk_window_set_cursor(window, nullptr);
        self.bandCursor_ = false;
    }
    return FALSE;
}

gboolean WindowFrame::onPress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    auto& self = *static_cast<WindowFrame*>(data);
    // GTK reports a double click as an extra GDK_2BUTTON_PRESS after the second plain press. That
    // event, like another button, clears the remembered press, so a drag report that follows it
    // moves nothing.
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) {
        self.pressed_ = false;
        return FALSE;
    }
    std::optional<GdkWindowEdge> edge;
    if (self.resizable()) {
        edge = resizeEdgeAt(event->x, event->y, gtk_widget_get_allocated_width(widget),
                            gtk_widget_get_allocated_height(widget));
    }
    if (edge) {
        gtk_window_begin_resize_drag(self.window_, *edge, static_cast<gint>(event->button),
                                     static_cast<gint>(event->x_root),
                                     static_cast<gint>(event->y_root), event->time);
        return TRUE;
    }
    // The page decides whether this press is on a drag region and says so right after.
    self.pressed_ = true;
    // The event is gone once this handler returns, while startMove runs later, so its values are
    // copied. They are root coordinates because the window manager works in those.
    self.pressRootX_ = event->x_root;
    self.pressRootY_ = event->y_root;
    self.pressTime_ = event->time;
    return FALSE;
}

gboolean WindowFrame::onRelease(GtkWidget*, GdkEventButton*, gpointer data) {
    // A drag report that arrives after the button is up must not start a move that would
    // follow the pointer until the next click.
    static_cast<WindowFrame*>(data)->pressed_ = false;
    return FALSE;
}

gboolean WindowFrame::onKey(GtkWidget*, GdkEventKey* event, gpointer) {
    return isBrowserKey(*event) ? TRUE : FALSE;
}

void WindowFrame::startMove() {
    if (!pressed_) {
        return;
    }
    // Cleared before the move begins, so one press starts at most one move. The window manager may
    // take the button release during the move, so onRelease cannot be relied on for this.
    pressed_ = false;
    gtk_window_begin_move_drag(window_, GDK_BUTTON_PRIMARY, static_cast<gint>(pressRootX_),
                               static_cast<gint>(pressRootY_), pressTime_);
}

}  // namespace velmora::shell::gtk
