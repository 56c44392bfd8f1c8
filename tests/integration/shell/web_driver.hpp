#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::testsupport {

// WebDriver's values for the keys that have no character of their own.
namespace key {
inline constexpr const char* tab = "\uE004";
inline constexpr const char* enter = "\uE007";
inline constexpr const char* escape = "\uE00C";
inline constexpr const char* pageDown = "\uE00F";
inline constexpr const char* control = "\uE009";
inline constexpr const char* arrowUp = "\uE013";
inline constexpr const char* arrowDown = "\uE015";
}  // namespace key

// The few WebDriver commands the window tests send, over HTTP on loopback.
class WebDriver {
  public:
    explicit WebDriver(int port) : base_("http://127.0.0.1:" + std::to_string(port)) {}

    // The reply's "value", or a JSON object with "error" when the request failed.
    nlohmann::json send(const std::string& method, const std::string& path,
                        const nlohmann::json& body = nullptr) const;

    bool ready() const;
    bool startSession(const std::string& binary);
    void endSession();

    nlohmann::json session(const std::string& method, const std::string& path,
                           const nlohmann::json& body = nullptr) const {
        return send(method, "/session/" + sessionId_ + path, body);
    }
    // Clicks the first element that `xpath` finds, as the player would: false when there is
    // none or the click was refused.
    bool click(const std::string& xpath) const;
    // Presses and lets go of each key in turn, on whatever the page has focused, as the player
    // would on a keyboard: false when the driver refused. A key is a `key::` value or a
    // character.
    bool press(const std::vector<std::string>& keys) const;
    // Holds the keys down together, in order, then lets them go: a shortcut such as Control
    // and Page Down.
    bool pressTogether(const std::vector<std::string>& keys) const;
    // Runs `script` in the page; it ends by calling `done(value)`, its last argument.
    nlohmann::json executeAsync(const std::string& script) const {
        return session("POST", "/execute/async",
                       {{"script", "const done = arguments[arguments.length - 1];\n" + script},
                        {"args", nlohmann::json::array()}});
    }

  private:
    bool performKeys(const nlohmann::json& strokes) const;

    std::string base_;
    std::string sessionId_;
};

}  // namespace velmora::testsupport
