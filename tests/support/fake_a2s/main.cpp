// A few fake game servers on loopback for trying the launcher by hand: they answer A2S_INFO
// until standard input ends.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fake_a2s_server.hpp"

namespace {

struct Options {
    std::string address = "127.0.0.1";
    unsigned long firstPort = 27016;
    unsigned long count = 3;
    unsigned long delayMs = 0;
};

// The status 2 sets a wrong command line apart from EXIT_FAILURE, which main returns when the
// servers cannot be started.
int usage() {
    std::cerr << "usage: fake-a2s [--address LOOPBACK] [--first-port N] [--count N] "
                 "[--delay-ms N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Arguments are taken in pairs of name and value, hence the step of two. A name in last place
    // has no value after it and ends in the usage text.
    for (int i = 1; i < argc; i += 2) {
        const std::string_view name = argv[i];
        if (i + 1 == argc) {
            return usage();
        }
        const std::string value = argv[i + 1];
        // std::stoul throws on text that does not begin with a number and on a number too large
        // for its type; both exceptions derive from std::exception and lead to the usage text.
        try {
            if (name == "--address") {
                options.address = value;
            } else if (name == "--first-port") {
                options.firstPort = std::stoul(value);
            } else if (name == "--count") {
                options.count = std::stoul(value);
            } else if (name == "--delay-ms") {
                options.delayMs = std::stoul(value);
            } else {
                return usage();
            }
        } catch (const std::exception&) {
            return usage();
        }
    }
    // The servers take consecutive ports, so the last one is firstPort + count - 1. With the
    // defaults that is 27016 + 3 - 1 = 27018, and a sum of exactly 65536 still fits, as it ends at
    // port 65535. Port 0 is refused because the server class would take it as a request for free
    // ports.
    if (options.firstPort == 0 || options.firstPort + options.count > 65536) {
        return usage();
    }

    // Each server looks a little different, so a list of them reads like a real community.
    const char* const maps[] = {"chernarusplus", "enoch", "sakhal"};
    std::vector<velmora::testsupport::FakeA2SScript> scripts(options.count);
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        scripts[i].info.name = "Velmora Test #" + std::to_string(i + 1);
        scripts[i].info.map = maps[i % std::size(maps)];
        // The remainder keeps the number within 0 to 60, the default maxPlayers: the first four
        // servers show 7, 30, 53 and 15 players.
        scripts[i].info.players = static_cast<std::uint8_t>((7 + 23 * i) % 61);
        scripts[i].info.gamePort = static_cast<std::uint16_t>(2302 + 100 * i);
        scripts[i].infoDelay = std::chrono::milliseconds(options.delayMs);
    }
    try {
        velmora::testsupport::FakeA2SServer server(options.address, std::move(scripts),
                                                   static_cast<std::uint16_t>(options.firstPort));
        for (std::uint16_t port : server.ports()) {
            std::cout << "listening on " << options.address << " port " << port << '\n';
        }
        std::cout << "press Ctrl+D (end of input) to stop" << std::endl;
        // The lines are read and dropped; the loop is there to hold the main thread, and with it
        // the server object, until input ends.
        for (std::string line; std::getline(std::cin, line);) {
        }
    } catch (const std::exception& failure) {
        std::cerr << "fake-a2s: " << failure.what() << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
