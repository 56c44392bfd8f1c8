// A Discord listener for trying the launcher's presence by hand: it listens where the launcher
// looks, prints every frame it receives, and answers as the Discord client does, until standard
// input ends.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "discord/ipc_frame.hpp"
#include "fake_discord.hpp"

namespace {

int usage() {
    std::cerr << "usage: fake-discord [--endpoint PATH] [--silent]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    testsupport::FakeDiscordOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A trailing --endpoint without a path fails this test and falls through to the usage
        // text. The increment in the body steps over the path, so it is not taken for an option.
        if (argument == "--endpoint" && i + 1 < argc) {
            options.endpoint = argv[++i];
        } else if (argument == "--silent") {
            // Frames are still received and printed; just the answers stop.
            options.answerHandshake = false;
            options.answerCommands = false;
        } else {
            return usage();
        }
    }
    // Declared outside the try block because the callbacks hold a reference to it: the fake, whose
    // destructor joins the listener's thread, is gone before the mutex is.
    std::mutex output;
    options.onFrame = [&output](const testsupport::FakeDiscordFrame& frame) {
        std::lock_guard lock(output);
        std::string_view kind = frame.opcode == handshakeOpcode ? " (handshake)"
                                : frame.opcode == commandOpcode ? " (command)"
                                                                : "";
        // Flushing at each line shows a frame at once, even when the output goes to a pipe or a
        // file.
        std::cout << "connection " << frame.connection << ", opcode " << frame.opcode << kind
                  << ", " << frame.payload.size() << " bytes: " << frame.payload << std::endl;
    };
    options.onConnection = [&output](int connection, bool opened) {
        std::lock_guard lock(output);
        std::cout << "connection " << connection << (opened ? " opened" : " closed") << std::endl;
    };
    try {
        // No start delay is set, so the endpoint is opened inside this constructor, and a failure
        // to get it ends up in the handler below.
        testsupport::FakeDiscord discord(std::move(options));
        std::cout << "listening on " << discord.endpoint() << "\n"
                  << "press Ctrl+D (end of input) to stop" << std::endl;
        // Input is discarded. At its end the fake leaves its scope, and a client still connected
        // is hung up on, which prints its closing line.
        for (std::string line; std::getline(std::cin, line);) {
        }
    } catch (const std::exception& failure) {
        std::cerr << "fake-discord: " << failure.what() << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
