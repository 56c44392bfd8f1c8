// Reads hostile 1 MiB documents three ways and prints the heap peak and time of each: the
// launcher's JSON document alone, the whole manifest decode (document, records, limits), and
// nlohmann's DOM parser as the peer. "read" says whether the document was taken; the manifest
// decode takes only documents that are JSON objects without a type error.
//
// Usage: json_bench
#include <chrono>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "community/manifest.hpp"
#include "core/json_document.hpp"
#include "core/log.hpp"
#include "heap_peak.hpp"
#include "hostile_json.hpp"

namespace {

struct Measurement {
    double megabytes = 0;
    double milliseconds = 0;
    bool accepted = false;
};

template <class Work>
Measurement measure(const Work& work) {
    Measurement m;
    const auto start = std::chrono::steady_clock::now();
    const std::size_t bytes = velmora::testsupport::heapPeakDuring([&] { m.accepted = work(); });
    m.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    m.megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    return m;
}

void print(const char* what, const Measurement& m, const Measurement& peer) {
    std::printf("  %-16s %10.1f %10.1f %6s", what, m.megabytes, m.milliseconds,
                m.accepted ? "yes" : "no");
    // A peer that refused the document, or kept next to nothing of it, gives no ratio.
    if (peer.accepted && peer.megabytes >= 0.1) {
        std::printf(" %10.2f %10.2f", m.megabytes / peer.megabytes,
                    m.milliseconds / peer.milliseconds);
    }
    std::printf("\n");
}

}  // namespace

int main() {
    // A decoded document shows in its news list (even an empty one) or its version.
    const velmora::CommunitySettings settings{
        "built-in", "https://127.0.0.1:8443", "127.0.0.1", "", {}};
    velmora::replaceLogSink([](std::string_view) {});
    std::printf("%-18s %10s %10s %6s %10s %10s\n", "document / reader", "heap MB", "ms", "read",
                "heap/peer", "time/peer");
    for (const auto& document : velmora::testsupport::hostileDocuments(1 << 20)) {
        std::printf("%s (%zu bytes)\n", document.name.c_str(), document.text.size());
        const Measurement peer = measure(
            [&] { return !nlohmann::json::parse(document.text, nullptr, false).is_discarded(); });
        const Measurement parsed =
            measure([&] { return velmora::JsonDocument::parse(document.text).ok(); });
        const Measurement decoded = measure([&] {
            const velmora::ManifestSnapshot snapshot =
                velmora::manifestFromText(document.text, settings);
            return snapshot.manifest.News.has_value() ||
                   snapshot.manifest.Version != settings.launcherVersion;
        });
        print("nlohmann DOM", peer, peer);
        print("JsonDocument", parsed, peer);
        print("manifest decode", decoded, peer);
    }
    std::printf("heap MB: most heap held at once above the start; read: the reader accepted it\n");
    return 0;
}
