/*
 * Turns each command into one blocking HTTP exchange and hands back the `value` of the JSON reply.
 * Every command passes through `send`, which opens and frees its own curl handle, so the session
 * id is the only state kept between calls. `startSession` has to succeed before the element and
 * key commands, since their paths are built from that id. Transport failures come back as an
 * object with `error`, the same shape a WebDriver error has, so callers need a single check.
 */
#include "web_driver.hpp"

#include <curl/curl.h>

namespace velmora::testsupport {
namespace {

// libcurl may deliver one reply in several pieces, so each is appended. Returning any other count
// than the one received would make the transfer fail.
size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

nlohmann::json keyStroke(const char* type, const std::string& key) {
    return {{"type", type}, {"value", key}};
}

}  // namespace

nlohmann::json WebDriver::send(const std::string& method, const std::string& path,
                               const nlohmann::json& body) const {
    CURL* curl = curl_easy_init();
    std::string reply;
    std::string payload = body.is_null() ? std::string() : body.dump();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    std::string url = base_ + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    if (method == "POST") {
        // curl keeps only the pointer here, so `payload` must outlive `curl_easy_perform`.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    }
    CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) {
        return {{"error", curl_easy_strerror(result)}};
    }
    // With exceptions turned off, text that isn't JSON gives a discarded value instead of a throw.
    nlohmann::json parsed = nlohmann::json::parse(reply, nullptr, false);
    if (parsed.is_discarded() || !parsed.contains("value")) {
        return {{"error", "not a WebDriver reply: " + reply}};
    }
    return parsed["value"];
}

bool WebDriver::ready() const {
    nlohmann::json status = send("GET", "/status");
    return status.is_object() && status.value("ready", false);
}

bool WebDriver::startSession(const std::string& binary) {
    nlohmann::json capabilities = {
        {"capabilities",
         {{"alwaysMatch",
           {{"webkitgtk:browserOptions",
             {{"binary", binary}, {"args", nlohmann::json::array()}}}}}}}};
    nlohmann::json created = send("POST", "/session", capabilities);
    if (!created.contains("sessionId")) {
        return false;
    }
    sessionId_ = created["sessionId"];
    // Milliseconds: a page script gets 20 seconds, well within the 60 that `send` allows the whole
    // request.
    session("POST", "/timeouts", {{"script", 20000}});
    return true;
}

bool WebDriver::click(const std::string& xpath) const {
    nlohmann::json element = session("POST", "/element", {{"using", "xpath"}, {"value", xpath}});
    // A found element is an object with a single member, whose value is the element's id. The
    // error object that `send` builds also has one member, so the size alone can't tell them
    // apart.
    if (!element.is_object() || element.size() != 1 || element.contains("error")) {
        return false;
    }
    const std::string id = element.begin().value().get<std::string>();
    nlohmann::json clicked = session("POST", "/element/" + id + "/click", nlohmann::json::object());
    return !(clicked.is_object() && clicked.contains("error"));
}

bool WebDriver::performKeys(const nlohmann::json& strokes) const {
    nlohmann::json pressed =
        session("POST", "/actions",
                {{"actions", {{{"type", "key"}, {"id", "keyboard"}, {"actions", strokes}}}}});
    return !(pressed.is_object() && pressed.contains("error"));
}

bool WebDriver::press(const std::vector<std::string>& keys) const {
    nlohmann::json strokes = nlohmann::json::array();
    for (const std::string& key : keys) {
        strokes.push_back(keyStroke("keyDown", key));
        strokes.push_back(keyStroke("keyUp", key));
    }
    return performKeys(strokes);
}

bool WebDriver::pressTogether(const std::vector<std::string>& keys) const {
    nlohmann::json strokes = nlohmann::json::array();
    for (const std::string& key : keys) {
        strokes.push_back(keyStroke("keyDown", key));
    }
    // Released in reverse, so a modifier named first is held throughout: Control and Page Down
    // give Control down, Page Down down, Page Down up, Control up.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        strokes.push_back(keyStroke("keyUp", *key));
    }
    return performKeys(strokes);
}

void WebDriver::endSession() {
    if (!sessionId_.empty()) {
        send("DELETE", "/session/" + sessionId_);
        sessionId_.clear();
    }
}

}  // namespace velmora::testsupport
