#include "shell/webview2/window_frame.hpp"

#include <algorithm>

#include "platform/windows/wide_text.hpp"
#include "shell/webview2/window_message_schedule.hpp"

namespace velmora::shell::webview2 {
namespace {

constexpr const wchar_t* windowClass = L"VelmoraLauncherWindow";

unsigned windowDpi(HWND window) {
    // GetDpiForWindow exists from Windows 10 1607; before it the system DPI is the one in use.
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow =
        reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr && window != nullptr) {
        return getDpiForWindow(window);
    }
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

int band(HWND window) {
    return scaleForDpi(resizeBand, windowDpi(window));
}

HostState& hostOf(HWND window) {
    return *reinterpret_cast<HostState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT onHitTest(HWND window, LPARAM point) {
    if (IsZoomed(window)) {
        return HTCLIENT;
    }
    RECT frame{};
    GetWindowRect(window, &frame);
    int x = static_cast<short>(LOWORD(point)) - frame.left;
    int y = static_cast<short>(HIWORD(point)) - frame.top;
    return hitTestCode(
        resizeZoneAt(x, y, frame.right - frame.left, frame.bottom - frame.top, band(window)));
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (GetWindowLongPtrW(window, GWLP_USERDATA) == 0) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HostState& host = hostOf(window);
    switch (message) {
        case scheduledWorkMessage:
            runScheduled(lParam);
            return 0;
        case WM_NCCALCSIZE:
            if (wParam == TRUE) {
                // No caption and no visible frame: the page draws its own title bar. A maximised
                // window reaches past the monitor by its frame, so that much is kept back.
                if (IsZoomed(window)) {
                    auto* sizes = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
                    SIZE frame = maximisedOverhang(windowDpi(window));
                    InflateRect(&sizes->rgrc[0], -frame.cx, -frame.cy);
                }
                return 0;
            }
            break;
        case WM_NCHITTEST:
            return onHitTest(window, lParam);
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            unsigned dpi = windowDpi(window);
            limits->ptMinTrackSize.x = scaleForDpi(host.settings.minWidth, dpi);
            limits->ptMinTrackSize.y = scaleForDpi(host.settings.minHeight, dpi);
            return 0;
        }
        case WM_DPICHANGED: {
            const RECT& suggested = *reinterpret_cast<RECT*>(lParam);
            SetWindowPos(window, nullptr, suggested.left, suggested.top,
                         suggested.right - suggested.left, suggested.bottom - suggested.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SIZE:
            fitWebView(host);
            return 0;
        case WM_MOVE:
            if (host.controller) {
                host.controller->NotifyParentWindowPositionChanged();
            }
            return 0;
        case WM_CLOSE:
            // The system's close (Alt+F4, the task bar) quits like WinClose.
            host.context->quit();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

LRESULT hitTestCode(ResizeZone zone) {
    switch (zone) {
        case ResizeZone::north:
            return HTTOP;
        case ResizeZone::south:
            return HTBOTTOM;
        case ResizeZone::west:
            return HTLEFT;
        case ResizeZone::east:
            return HTRIGHT;
        case ResizeZone::northWest:
            return HTTOPLEFT;
        case ResizeZone::northEast:
            return HTTOPRIGHT;
        case ResizeZone::southWest:
            return HTBOTTOMLEFT;
        case ResizeZone::southEast:
            return HTBOTTOMRIGHT;
        case ResizeZone::none:
            break;
    }
    return HTCLIENT;
}

HWND createFramelessWindow(HostState& host) {
    const Colour& colour = host.settings.background;
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = windowProcedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    type.hIcon = LoadIconW(type.hInstance, MAKEINTRESOURCEW(1));
    type.hbrBackground = CreateSolidBrush(RGB(colour.red, colour.green, colour.blue));
    type.lpszClassName = windowClass;
    RegisterClassExW(&type);

    unsigned dpi = windowDpi(nullptr);
    int width = scaleForDpi(host.settings.width, dpi);
    int height = scaleForDpi(host.settings.height, dpi);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int x = work.left + (work.right - work.left - width) / 2;
    int y = work.top + (work.bottom - work.top - height) / 2;
    // A normal overlapped window underneath keeps the task bar button, snapping and the
    // system's minimise and maximise; WM_NCCALCSIZE takes its caption and frame away.
    return CreateWindowExW(0, windowClass, platform::toWide(host.settings.title).c_str(),
                           WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr, nullptr,
                           type.hInstance, &host);
}

SIZE maximisedOverhang(unsigned dpi) {
    // GetSystemMetricsForDpi exists from Windows 10 1607; before it every window has the
    // system's DPI, which GetSystemMetrics answers for.
    using MetricsForDpi = int(WINAPI*)(int, UINT);
    static const auto metricsForDpi = reinterpret_cast<MetricsForDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
    auto metric = [dpi](int index) {
        return metricsForDpi != nullptr ? metricsForDpi(index, dpi) : GetSystemMetrics(index);
    };
    // There is no vertical padded border of its own: the horizontal one serves both ways.
    int padding = metric(SM_CXPADDEDBORDER);
    return {metric(SM_CXFRAME) + padding, metric(SM_CYFRAME) + padding};
}

RECT webViewBounds(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    if (!IsZoomed(window)) {
        // A client area too small for both bands keeps what it can, never an inverted rectangle.
        int inset = std::min({band(window), static_cast<int>(client.right - client.left) / 2,
                              static_cast<int>(client.bottom - client.top) / 2});
        InflateRect(&client, -inset, -inset);
    }
    return client;
}

void fitWebView(HostState& host) {
    if (!host.controller) {
        return;
    }
    if (IsIconic(host.window)) {
        if (host.viewVisible) {
            host.viewVisible = false;
            host.controller->put_IsVisible(FALSE);
        }
        return;
    }
    host.controller->put_Bounds(webViewBounds(host.window));
    if (!host.viewVisible) {
        host.viewVisible = true;
        host.controller->put_IsVisible(TRUE);
    }
}

void startMove(HWND window) {
    int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    // A report that arrives after the button is up must not start a move that follows the
    // pointer until the next click.
    if (GetAsyncKeyState(primary) >= 0) {
        return;
    }
    ReleaseCapture();
    SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

}  // namespace velmora::shell::webview2
