/*
 * Turns each event into one escaped line and hands it out under a single lock. logLine builds the
 * text before locking, then passes it to the sink or standard error, and after that to the copy if
 * one is set. The replace functions swap under the same lock, so once they return, the old target
 * is no longer being called. The mutex is not recursive: a sink or copy must not log or replace
 * either target itself.
 */
#include "core/log.hpp"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <utility>

#include "core/utf8.hpp"

namespace velmora {
namespace {

std::mutex logLock;
LogSink currentSink;
LogCopy currentCopy;

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

std::string escaped(char32_t c) {
    char text[16];
    if (c <= 0xFF) {
        std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned>(c));
    } else {
        std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(c));
    }
    return text;
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
    return level == LogLevel::error ? "ERROR" : "INFO";
}

std::string loggedText(std::string_view line) {
    std::string text;
    text.reserve(std::min(line.size(), logLineLimit));
    std::size_t at = 0;
    while (at < line.size()) {
        CodePoint point = codePointAt(line, at);
        std::string piece = point.length == 0        ? std::string(replacementCharacter)
                            : isControl(point.value) ? escaped(point.value)
                                                     : std::string(line.substr(at, point.length));
        // The limit counts output bytes and is tested per piece, so no character or escape is
        // split. 2000 line feeds, four bytes each once escaped, are cut after 1024; the note comes
        // on top of the limit and gives the input's length, 2000.
        if (text.size() + piece.size() > logLineLimit) {
            return text + "… (cut, " + std::to_string(line.size()) + " bytes)";
        }
        text += piece;
        at += point.length == 0 ? 1 : point.length;
    }
    return text;
}

void logLine(std::string_view line) {
    logLine(LogLevel::info, line);
}

void logLine(LogLevel level, std::string_view line) {
    const std::string text = loggedText(line);
    std::lock_guard lock(logLock);
    if (currentSink) {
        currentSink(text);
    } else if (level == LogLevel::error) {
        std::clog << "velmora-launcher: error: " << text << std::endl;
    } else {
        std::clog << "velmora-launcher: " << text << std::endl;
    }
    if (currentCopy) {
        currentCopy(level, text);
    }
}

LogSink replaceLogSink(LogSink sink) {
    std::lock_guard lock(logLock);
    return std::exchange(currentSink, std::move(sink));
}

LogCopy replaceLogCopy(LogCopy copy) {
    std::lock_guard lock(logLock);
    return std::exchange(currentCopy, std::move(copy));
}

}  // namespace velmora
