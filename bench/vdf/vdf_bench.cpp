// Times the scans of Steam's files on adversarial inputs of growing size, and the same
// expressions in libstdc++'s std::regex (the backtracking engine a naive reader would use) on
// the same inputs in the same run. Linear time shows as a steady time per mebibyte; the peer runs
// in a child process of its own, with a time limit, because it may overflow its stack.
//
// Usage: vdf_bench [PEER_SECONDS]   (default 20: the peer's limit per input)
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/key_values.hpp"
#include "steam/vdf_patterns.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Input {
    std::string name;
    std::string text;
};

// `"path"` then white space to the end: the library expression's worst case.
std::string pathThenSpace(std::size_t bytes) {
    return "\"path\"" + std::string(bytes, ' ');
}

// `"path"` over and over, then white space.
std::string manyPathsThenSpace(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes / 2) {
        text += "\"path\" ";
    }
    return text + std::string(bytes - text.size(), '\t');
}

// Account blocks that never close: the account expression's worst case.
std::string unclosedAccounts(std::size_t blocks) {
    std::string text;
    for (std::size_t i = 0; i < blocks; ++i) {
        text += "\"76561198000000001\"\n{\n\t\"PersonaName\"\t\t\"Survivor\"\n";
    }
    return text;
}

// The result is kept where the optimiser must assume it is read.
volatile std::size_t sink = 0;

double bestMilliseconds(const std::function<std::size_t()>& run) {
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        sink = sink + run();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

std::size_t ours(const std::string& text) {
    constexpr std::string_view registry[] = {"Registry", "HKCU", "Software", "Valve", "Steam"};
    return velmora::libraryPathPattern.findAll(text).size() +
           velmora::accountBlockPattern.findAll(text).size() +
           velmora::vdfField(text, "PersonaName").size() +
           (velmora::keyValuesBlock(text, registry) ? 1 : 0);
}

std::size_t peer(const std::string& text) {
    static const std::regex library(R"re("path"\s+"((?:[^"\\]|\\[\s\S])+)")re");
    static const std::regex account(R"re("(7656\d{10,})"\s*\{([^}]*)\})re");
    static const std::regex field(R"re("PersonaName"\s*"([^"]*)")re");
    std::size_t found = 0;
    for (const std::regex* expression : {&library, &account}) {
        found += static_cast<std::size_t>(std::distance(
            std::sregex_iterator(text.begin(), text.end(), *expression), std::sregex_iterator()));
    }
    std::smatch first;
    return found + (std::regex_search(text, first, field) ? 1 : 0);
}

// The peer's best time, or why it has none: it ran out of time or crashed.
std::string peerOutcome(const std::string& text, int seconds, std::optional<double>& ms) {
    int channel[2];
    if (pipe(channel) != 0) {
        return "no pipe";
    }
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        alarm(static_cast<unsigned>(seconds));
        const auto start = Clock::now();
        sink = peer(text);
        double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        (void)!write(channel[1], &elapsed, sizeof elapsed);
        _exit(0);
    }
    close(channel[1]);
    double elapsed = 0;
    const bool timed = read(channel[0], &elapsed, sizeof elapsed) == sizeof elapsed;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (timed) {
        ms = elapsed;
        return std::to_string(elapsed) + " ms";
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        return "over " + std::to_string(seconds) + " s";
    }
    if (WIFSIGNALED(status)) {
        return std::string("crashed (") + strsignal(WTERMSIG(status)) + ")";
    }
    return "failed";
}

}  // namespace

int main(int argc, char** argv) {
    const int peerSeconds = argc > 1 ? std::atoi(argv[1]) : 20;
    std::vector<Input> inputs;
    for (std::size_t kib : {256u, 1024u, 4096u}) {
        inputs.push_back(
            {"\"path\" + " + std::to_string(kib) + " KiB of spaces", pathThenSpace(kib * 1024)});
    }
    for (std::size_t kib : {256u, 1024u, 4096u}) {
        inputs.push_back({std::to_string(kib) + " KiB of \"path\", then spaces",
                          manyPathsThenSpace(kib * 1024)});
    }
    for (std::size_t blocks : {6250u, 25000u, 100000u}) {
        inputs.push_back(
            {std::to_string(blocks) + " unclosed account blocks", unclosedAccounts(blocks)});
    }

    std::printf("%-40s %10s %12s %14s   %s\n", "input", "MiB", "ours ms", "ours ms/MiB",
                "std::regex (ratio)");
    for (const Input& input : inputs) {
        const double mib = static_cast<double>(input.text.size()) / (1024.0 * 1024.0);
        const double ms = bestMilliseconds([&] { return ours(input.text); });
        std::optional<double> peerMs;
        std::string outcome = peerOutcome(input.text, peerSeconds, peerMs);
        if (peerMs) {
            outcome += " (" + std::to_string(*peerMs / ms) + "x)";
        }
        std::printf("%-40s %10.2f %12.2f %14.2f   %s\n", input.name.c_str(), mib, ms, ms / mib,
                    outcome.c_str());
    }
    return 0;
}
