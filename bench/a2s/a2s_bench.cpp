// Queries N fake servers on loopback with getServers and with qstat, one after the other in the
// same run, and prints wall time, CPU time and peak memory of both with their ratios.
//
// Usage: a2s_bench [QUAKESTAT]   (default: quakestat from PATH)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <random>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "community/a2s/get_servers.hpp"
#include "fake_a2s_server.hpp"

// For each scenario, main sets up one group of fake servers in this process and writes their ports
// both to a manifest for getServers and to a list file for qstat, so that both tools query the
// same servers. The two are then measured in turn: getServers as a call in this process, qstat as
// a spawned child whose output is parsed afterwards. Their runs are folded into one result per
// tool, and the rows and ratios are printed from those two. The descriptor limit has to be raised
// before the first servers and the first child start.
extern char** environ;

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
};

double milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// Reads one number from this process's status file. The colon is part of the match, so a longer
// field name with the same beginning does not count, and strtol skips the blanks and stops at the
// unit: "VmRSS:   5120 kB" gives 5120. A field that is not there gives 0.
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
    // The temporary stream is closed at the end of this statement, so the reset has reached the
    // kernel before the base is read below.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long baseKb = statusField("VmRSS");
    std::atomic<bool> running{true};
    std::atomic<long> threads{0};
    std::thread sampler([&] {
        while (running) {
            // Only the sampler writes this value, so the separate load and store cannot lose an
            // update. A thread that lives for less than the 5 ms between samples may go unseen.
            threads = std::max(threads.load(), statusField("Threads"));
            std::this_thread::sleep_for(5ms);
        }
    });

    rusage before{};
    // RUSAGE_THREAD counts the calling thread alone, which keeps the sampler's polling and the
    // fake servers' replies out of the CPU figure.
    getrusage(RUSAGE_THREAD, &before);
    const auto start = Clock::now();
    const std::vector<velmora::ServerStatus> servers = velmora::getServers(manifest);
    const auto end = Clock::now();
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    // The end time is already taken, so waiting up to one sampling pause for the sampler does not
    // lengthen the measured call.
    running = false;
    sampler.join();

    Measurement m;
    m.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    m.cpuMs = milliseconds(after.ru_utime) + milliseconds(after.ru_stime) -
              milliseconds(before.ru_utime) - milliseconds(before.ru_stime);
    // Both values are in kB: a peak of 20480 over a base of 12288 gives 8.0.
    m.memoryMb = static_cast<double>(statusField("VmHWM") - baseKb) / 1024.0;
    m.answered = static_cast<std::size_t>(
        std::count_if(servers.begin(), servers.end(), [](const auto& s) { return s.Online; }));
    // The sampler and the fake servers' thread are the benchmark's own.
    m.threads = threads - 2;
    return m;
}

Measurement measureQstat(const std::string& quakestat, const std::filesystem::path& list,
                         const std::filesystem::path& output) {
    std::vector<std::string> args{
        quakestat,   "-maxsim", "1024",     "-sendinterval", "0",  "-retry",     "1",
        "-interval", "1",       "-default", "a2s",           "-f", list.string()};
    // These pointers lead into the strings of args, which must stay alive and unchanged until the
    // child has been spawned.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);

    Measurement m;
    // The clock starts before the spawn, so qstat's wall time includes starting its process and
    // ends when it has been reaped.
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, quakestat.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        std::cerr << "cannot start " << quakestat << '\n';
        std::exit(EXIT_FAILURE);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so earlier qstat runs do not add to its CPU time
    // or peak memory.
    wait4(pid, &status, 0, &usage);
    const auto end = Clock::now();
    posix_spawn_file_actions_destroy(&actions);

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

// The best of several runs, since on a shared machine the least disturbed run shows the cost;
// for memory the worst.
Measurement best(const std::vector<Measurement>& runs) {
    // Needs at least one run. Each field is then chosen on its own, so the result can mix runs: 10
    // ms wall with 4 ms CPU and 12 ms wall with 3 ms CPU become 10 and 3.
    Measurement m = runs.front();
    for (const Measurement& run : runs) {
        m.wallMs = std::min(m.wallMs, run.wallMs);
        m.cpuMs = std::min(m.cpuMs, run.cpuMs);
        m.memoryMb = std::max(m.memoryMb, run.memoryMb);
        // The lowest count is kept, so a single run that missed servers shows: 1000, 998 and 1000
        // give 998.
        m.answered = std::min(m.answered, run.answered);
        m.threads = std::max(m.threads, run.threads);
    }
    return m;
}

// Lifts the soft limit to the hard one, which needs no privilege. Spawned children inherit it, so
// qstat runs under the same limit.
void raiseDescriptorLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string quakestat = argc > 1 ? argv[1] : "quakestat";
    raiseDescriptorLimit();
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "velmora-a2s-bench";
    std::filesystem::create_directories(work);

    std::printf("%-26s %-10s %10s %10s %10s %9s %8s\n", "scenario", "tool", "wall ms", "cpu ms",
                "mem MB", "answered", "threads");
    for (const Scenario scenario :
         {Scenario{"N=1000 instant", 1000, 0, 0, 3}, Scenario{"N=5000 instant", 5000, 0, 0, 3},
          Scenario{"N=1000 delay 0-50 ms", 1000, 50, 0, 3},
          Scenario{"N=1000 10% silent", 1000, 0, 10, 1}}) {
        // Seeded anew with the same number for each scenario, so its delays do not depend on the
        // scenarios before it and repeat from one execution to the next.
        std::mt19937 random(20261215);
        std::uniform_int_distribution<int> delay(0, scenario.maxDelayMs);
        std::vector<velmora::testsupport::FakeA2SScript> scripts(scenario.servers);
        int slowestPairMs = 0;
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            auto& script = scripts[i];
            // The test for 0 comes first because it also guards the remainder. With 1000 servers
            // and 10, the indexes 0, 10, up to 990 are silent, which makes 100.
            script.silent = scenario.silentEvery != 0 && i % scenario.silentEvery == 0;
            script.challengeDelay = script.infoDelay = std::chrono::milliseconds(delay(random));
            // A server waits once before the challenge and once before the info reply, so a delay
            // of 50 ms makes a pair of 100 ms.
            slowestPairMs = std::max(slowestPairMs, 2 * static_cast<int>(script.infoDelay.count()));
        }
        velmora::testsupport::FakeA2SServer server("127.0.0.1", std::move(scripts));

        std::vector<velmora::ServerStatus> manifest;
        const std::filesystem::path list = work / "servers.txt";
        std::ofstream listFile(list);
        for (std::uint16_t port : server.ports()) {
            velmora::ServerStatus entry;
            entry.Host = "127.0.0.1";
            entry.Query = port;
            manifest.push_back(entry);
            listFile << "127.0.0.1:" << port << '\n';
        }
        // Closing flushes the list, which qstat opens by name while this stream is still in scope.
        listFile.close();

        std::vector<Measurement> ours;
        std::vector<Measurement> theirs;
        // The tools alternate within the loop, so a slow spell of the machine is likelier to touch
        // both than to favour one.
        for (int i = 0; i < scenario.runs; ++i) {
            ours.push_back(measureGetServers(manifest));
            theirs.push_back(measureQstat(quakestat, list, work / "qstat.out"));
        }
        const Measurement a = best(ours);
        const Measurement q = best(theirs);
        std::printf("%-26s %-10s %10.1f %10.1f %10.1f %9zu %8ld\n", scenario.name, "getServers",
                    a.wallMs, a.cpuMs, a.memoryMb, a.answered, a.threads);
        std::printf("%-26s %-10s %10.1f %10.1f %10.1f %9zu %8s\n", "", "qstat", q.wallMs, q.cpuMs,
                    q.memoryMb, q.answered, "-");
        // The line is left open here, since the scenario may add its own comparison before the
        // newline.
        std::printf("%-26s %-10s %10.2f %10.2f %10.2f", "", "ratio", a.wallMs / q.wallMs,
                    a.cpuMs / q.cpuMs, a.memoryMb / q.memoryMb);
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
        "time: best of the runs of each scenario, memory: worst; getServers memory is the growth "
        "of peak RSS "
        "during the call, qstat's is its whole peak RSS\n");
    std::filesystem::remove_all(work);
    return 0;
}
