/*
 * Answers requests for the page's own scheme from files held in memory. Registration gives WebKit
 * the handler and a small record of the file list. A request is checked for its host, looked up by
 * path, and ends either in a not-found error or in a 200 response that also carries the content
 * security policy.
 */
#include "shell/gtk/page_scheme.hpp"

#include <string>

#include "shell/page_files.hpp"

namespace velmora::shell::gtk {
namespace {

struct Served {
    std::span<const PageFile> files;
};

void answer(WebKitURISchemeRequest* request, gpointer data) {
    const Served& served = *static_cast<const Served*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const PageFile* file = nullptr;
    // Only the page's own host is served; the path alone would also match velmora://other/.
    if (std::string_view(uri).starts_with(std::string(pageOrigin) + "/")) {
        file = findPageFile(served.files, webkit_uri_scheme_request_get_path(request));
    }
    if (file == nullptr) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri);
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The stream reads the file's bytes in place and, with no destroy function, never frees them;
    // WebKit may still be reading after this handler returns.
    GInputStream* stream = g_memory_input_stream_new_from_data(
        file->bytes.data(), static_cast<gssize>(file->bytes.size()), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(file->bytes.size()));
    std::string mimeType(file->mimeType);
    webkit_uri_scheme_response_set_content_type(response, mimeType.c_str());
    // fetch() sees the type only through the header list.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", mimeType.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    std::string policy(contentSecurityPolicy);
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    // The response takes ownership of the headers, so they are not released below.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

void registerPageScheme(WebKitWebContext* context, std::span<const PageFile> files) {
    // WebKit keeps the record with the registration and frees it through the last argument.
    webkit_web_context_register_uri_scheme(
        context, pageScheme, answer, new Served{files},
        [](gpointer data) { delete static_cast<Served*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, pageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, pageScheme);
}

}  // namespace velmora::shell::gtk
