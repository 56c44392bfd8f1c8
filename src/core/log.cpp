#include "core/log.hpp"

#include <iostream>
#include <mutex>
#include <utility>

namespace velmora {
namespace {

std::mutex logLock;
LogSink currentSink;

}  // namespace

void logLine(std::string_view line) {
    std::lock_guard lock(logLock);
    if (currentSink) {
        currentSink(line);
    } else {
        std::clog << "velmora-launcher: " << line << std::endl;
    }
}

LogSink replaceLogSink(LogSink sink) {
    std::lock_guard lock(logLock);
    return std::exchange(currentSink, std::move(sink));
}

}  // namespace velmora
