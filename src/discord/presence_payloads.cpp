/*
 * Builds both payloads by driving a JsonWriter in document order: a key is followed at once by its
 * value, and every begin gets its end before take() hands over the text. setActivityPayload opens
 * the command and its args, and writeActivity fills in the activity there. Empty texts and an
 * unusable start time are left out, while the assets object and both buttons are written every
 * time.
 */
#include "discord/presence_payloads.hpp"

#include <limits>

#include "core/json_writer.hpp"

namespace velmora {
namespace {

// Writes neither key nor value for an empty text, so the member is absent rather than an empty
// string.
void textUnlessEmpty(JsonWriter& writer, std::string_view key, const std::string& text) {
    if (!text.empty()) {
        writer.key(key);
        writer.string(text);
    }
}

void button(JsonWriter& writer, std::string_view label, std::string_view url) {
    writer.beginObject();
    writer.key("label");
    writer.string(label);
    writer.key("url");
    writer.string(url);
    writer.endObject();
}

// Milliseconds of a start time past the 64-bit range would wrap into a wrong time, so such a
// start is sent as none.
bool startFits(std::int64_t startTs) {
    // The largest start that passes is 9223372036854775; zero and negative starts count as none.
    return startTs > 0 && startTs <= std::numeric_limits<std::int64_t>::max() / 1000;
}

void writeActivity(JsonWriter& writer, const DiscordPresence& presence,
                   const DiscordSettings& settings) {
    writer.beginObject();
    textUnlessEmpty(writer, "details", presence.Details);
    textUnlessEmpty(writer, "state", presence.State);
    // With all four texts empty this is still written, as an empty object.
    writer.key("assets");
    writer.beginObject();
    textUnlessEmpty(writer, "large_image", presence.LargeImage);
    textUnlessEmpty(writer, "large_text", presence.LargeText);
    textUnlessEmpty(writer, "small_image", presence.SmallImage);
    textUnlessEmpty(writer, "small_text", presence.SmallText);
    writer.endObject();
    if (startFits(presence.StartTs)) {
        writer.key("timestamps");
        writer.beginObject();
        writer.key("start");
        // Seconds become milliseconds: 1700000000 is sent as 1700000000000. startFits has already
        // ruled out an overflow here.
        writer.integer(presence.StartTs * 1000);
        writer.endObject();
    }
    writer.key("buttons");
    writer.beginArray();
    button(writer, "Наш Discord", settings.discordInviteURL);
    button(writer, "Сайт проекта", settings.siteBaseURL + "/");
    writer.endArray();
    writer.endObject();
}

}  // namespace

std::string handshakePayload(std::string_view discordAppID) {
    JsonWriter writer;
    writer.beginObject();
    writer.key("v");
    writer.string("1");
    writer.key("client_id");
    writer.string(discordAppID);
    writer.endObject();
    return writer.take();
}

std::string setActivityPayload(const DiscordPresence& presence, const DiscordSettings& settings,
                               std::int64_t pid, std::string_view nonce) {
    JsonWriter writer;
    writer.beginObject();
    writer.key("cmd");
    writer.string("SET_ACTIVITY");
    writer.key("args");
    writer.beginObject();
    writer.key("pid");
    writer.integer(pid);
    writer.key("activity");
    writeActivity(writer, presence, settings);
    writer.endObject();
    // The args object is closed by now, so the nonce stands beside it at the top level.
    writer.key("nonce");
    writer.string(nonce);
    writer.endObject();
    return writer.take();
}

}  // namespace velmora
