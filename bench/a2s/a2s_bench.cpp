// Queries N fake servers on loopback with getServers and with qstat, one after the other in the
// same run, and prints wall time, CPU time, memory and system calls per server of both with
// their ratios. System calls are counted by strace, when it is installed, in runs of their own:
// strace slows a program down too much to time the same run.
//
// Usage: a2s_bench [QUAKESTAT]   (default: quakestat from PATH)
//        a2s_bench --query-once LIST   (getServers once over LIST's host:port lines; used for
//                                       counting its system calls in a process of its own)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <malloc.h>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "community/a2s/get_servers.hpp"
#include "fake_a2s_server.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Scenario {
    const char* name;
    std::size_t servers;
    int maxDelayMs;           // each reply of a server waits the same random 0..max ms
    std::size_t silentEvery;  // every so many servers never answers; 0: none
    int runs;
};

struct Measurement {
    double wallMs = 0;
    double cpuMs = 0;
    double memoryMb = 0;  // getServers: growth of peak RSS; qstat: its peak RSS
    std::size_t answered = 0;
    long threads = 0;  // getServers only: most threads of the process during the call
    std::optional<double> syscallsPerServer;
};

double milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

long statusField(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
        }
    }
    return 0;
}

Measurement measureGetServers(const velmora::List<velmora::ServerStatus>& manifest) {
    // Hand freed heap back and restart the peak-RSS count, so that the growth seen is this
    // call's own and not hidden by memory an earlier run left behind.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long baseKb = statusField("VmRSS");
    std::atomic<bool> running{true};
    std::atomic<long> threads{0};
    std::thread sampler([&] {
        while (running) {
            threads = std::max(threads.load(), statusField("Threads"));
            std::this_thread::sleep_for(5ms);
        }
    });

    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    const auto start = Clock::now();
    const std::vector<velmora::ServerStatus> servers = velmora::getServers(manifest);
    const auto end = Clock::now();
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    running = false;
    sampler.join();

    Measurement m;
    m.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    m.cpuMs = milliseconds(after.ru_utime) + milliseconds(after.ru_stime) -
              milliseconds(before.ru_utime) - milliseconds(before.ru_stime);
    m.memoryMb = static_cast<double>(statusField("VmHWM") - baseKb) / 1024.0;
    m.answered = static_cast<std::size_t>(
        std::count_if(servers.begin(), servers.end(), [](const auto& s) { return s.Online; }));
    // The sampler and the fake servers' thread are the benchmark's own.
    m.threads = threads - 2;
    return m;
}

std::vector<std::string> qstatCommand(const std::string& quakestat,
                                      const std::filesystem::path& list) {
    return {quakestat,   "-maxsim", "1024",     "-sendinterval", "0",  "-retry",     "1",
            "-interval", "1",       "-default", "a2s",           "-f", list.string()};
}

std::vector<std::string> getServersCommand(const std::filesystem::path& list) {
    return {std::filesystem::read_symlink("/proc/self/exe").string(), "--query-once",
            list.string()};
}

// System calls per server beyond the fixed cost of starting and ending the program: the count
// with the whole list less the count with its first server, over the servers in between.
std::optional<double> syscallsPerServer(
    const std::function<std::vector<std::string>(const std::filesystem::path&)>& command,
    const std::filesystem::path& list, const std::filesystem::path& first, std::size_t servers,
    const std::filesystem::path& scratch) {
    const std::optional<long> all = velmora::bench::countSystemCalls(command(list), scratch);
    const std::optional<long> one = velmora::bench::countSystemCalls(command(first), scratch);
    if (!all || !one || servers < 2) {
        return std::nullopt;
    }
    return static_cast<double>(*all - *one) / static_cast<double>(servers - 1);
}

Measurement measureQstat(const std::string& quakestat, const std::filesystem::path& list,
                         const std::filesystem::path& output) {
    Measurement m;
    const auto start = Clock::now();
    const std::optional<velmora::bench::ChildRun> run =
        velmora::bench::runChild(qstatCommand(quakestat, list), output);
    const auto end = Clock::now();
    if (!run) {
        std::cerr << "cannot start " << quakestat << '\n';
        std::exit(EXIT_FAILURE);
    }
    const rusage& usage = run->usage;

    m.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    m.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    m.memoryMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    const std::regex up(R"(^\S+\s+\d+/\d+\s)");
    std::ifstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        m.answered += std::regex_search(line, up) ? 1u : 0u;
    }
    return m;
}

template <class Field>
double median(const std::vector<Measurement>& runs, Field field) {
    std::vector<double> values;
    for (const Measurement& run : runs) {
        values.push_back(static_cast<double>(run.*field));
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of several runs for the times, which a shared machine disturbs now and then; the
// worst run for memory, answers and threads.
Measurement summary(const std::vector<Measurement>& runs) {
    Measurement m = runs.front();
    m.wallMs = median(runs, &Measurement::wallMs);
    m.cpuMs = median(runs, &Measurement::cpuMs);
    for (const Measurement& run : runs) {
        m.memoryMb = std::max(m.memoryMb, run.memoryMb);
        m.answered = std::min(m.answered, run.answered);
        m.threads = std::max(m.threads, run.threads);
    }
    return m;
}

std::string perServer(const std::optional<double>& value) {
    if (!value) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *value);
    return text;
}

std::string ratio(const std::optional<double>& ours, const std::optional<double>& theirs) {
    if (!ours || !theirs || *theirs <= 0) {
        return "-";
    }
    return perServer(*ours / *theirs);
}

// getServers once over the host:port lines of a list, as the program whose system calls count.
int queryOnce(const std::filesystem::path& list) {
    std::vector<velmora::ServerStatus> manifest;
    std::ifstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.rfind(':');
        velmora::ServerStatus entry;
        entry.Host = line.substr(0, colon);
        entry.Query = std::stoll(line.substr(colon + 1));
        manifest.push_back(entry);
    }
    velmora::getServers(manifest);
    return 0;
}

void raiseDescriptorLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--query-once") {
        return queryOnce(argv[2]);
    }
    const std::string quakestat = argc > 1 ? argv[1] : "quakestat";
    raiseDescriptorLimit();
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "velmora-a2s-bench";
    std::filesystem::create_directories(work);

    std::printf("%-22s %-10s %9s %9s %8s %8s %7s %9s\n", "scenario", "tool", "wall ms", "cpu ms",
                "mem MB", "answered", "threads", "calls/srv");
    for (const Scenario scenario :
         {Scenario{"N=1000 instant", 1000, 0, 0, 5}, Scenario{"N=5000 instant", 5000, 0, 0, 5},
          Scenario{"N=1000 delay 0-50 ms", 1000, 50, 0, 5},
          Scenario{"N=1000 10% silent", 1000, 0, 10, 3}}) {
        std::mt19937 random(20261215);
        std::uniform_int_distribution<int> delay(0, scenario.maxDelayMs);
        std::vector<velmora::testsupport::FakeA2SScript> scripts(scenario.servers);
        int slowestPairMs = 0;
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            auto& script = scripts[i];
            script.silent = scenario.silentEvery != 0 && i % scenario.silentEvery == 0;
            script.challengeDelay = script.infoDelay = std::chrono::milliseconds(delay(random));
            slowestPairMs = std::max(slowestPairMs, 2 * static_cast<int>(script.infoDelay.count()));
        }
        velmora::testsupport::FakeA2SServer server("127.0.0.1", std::move(scripts));

        std::vector<velmora::ServerStatus> manifest;
        const std::filesystem::path list = work / "servers.txt";
        const std::filesystem::path first = work / "first.txt";
        std::ofstream listFile(list);
        for (std::uint16_t port : server.ports()) {
            velmora::ServerStatus entry;
            entry.Host = "127.0.0.1";
            entry.Query = port;
            manifest.push_back(entry);
            listFile << "127.0.0.1:" << port << '\n';
        }
        listFile.close();
        std::ofstream(first) << "127.0.0.1:" << server.ports().front() << '\n';

        std::vector<Measurement> ours;
        std::vector<Measurement> theirs;
        for (int i = 0; i < scenario.runs; ++i) {
            ours.push_back(measureGetServers(manifest));
            theirs.push_back(measureQstat(quakestat, list, work / "qstat.out"));
        }
        Measurement a = summary(ours);
        Measurement q = summary(theirs);
        const std::filesystem::path scratch = work / "strace.out";
        a.syscallsPerServer =
            syscallsPerServer(getServersCommand, list, first, scenario.servers, scratch);
        q.syscallsPerServer = syscallsPerServer(
            [&](const std::filesystem::path& servers) { return qstatCommand(quakestat, servers); },
            list, first, scenario.servers, scratch);
        std::printf("%-22s %-10s %9.1f %9.1f %8.1f %8zu %7ld %9s\n", scenario.name, "getServers",
                    a.wallMs, a.cpuMs, a.memoryMb, a.answered, a.threads,
                    perServer(a.syscallsPerServer).c_str());
        std::printf("%-22s %-10s %9.1f %9.1f %8.1f %8zu %7s %9s\n", "", "qstat", q.wallMs, q.cpuMs,
                    q.memoryMb, q.answered, "-", perServer(q.syscallsPerServer).c_str());
        std::printf("%-22s %-10s %9.2f %9.2f %8.2f %8s %7s %9s", "", "ratio", a.wallMs / q.wallMs,
                    a.cpuMs / q.cpuMs, a.memoryMb / q.memoryMb, "", "",
                    ratio(a.syscallsPerServer, q.syscallsPerServer).c_str());
        if (scenario.silentEvery != 0) {
            std::printf("   getServers / three 2 s deadlines: %.2f", a.wallMs / 6000.0);
        }
        if (scenario.maxDelayMs > 0) {
            std::printf("   getServers / slowest pair (%d ms): %.2f", slowestPairMs,
                        a.wallMs / slowestPairMs);
        }
        std::printf("\n");
    }
    std::printf(
        "time: median of the runs of each scenario; memory, answered, threads: the worst run.\n"
        "getServers memory is the growth of peak RSS during the call, qstat's its whole peak RSS.\n"
        "calls/srv: system calls per server beyond a one-server run, counted by strace -c -f in\n"
        "runs of their own (\"-\" without strace).\n");
    std::filesystem::remove_all(work);
    return 0;
}
