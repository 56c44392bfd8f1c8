// The local community service as a program of its own, for test lanes whose binaries cannot
// host it (the Windows tests under Wine) and for the demo. Usage:
//   velmora_community_service [--port N] FOLDER [/PATH=FILE ...]
// --port N listens on that port of 127.0.0.1 (the demo's fixed address); without it the system
// picks a free one.
// Each /PATH=FILE serves FILE's contents (read at start) with status 200 at /PATH, for example
// /launcher.json=manifest.json or /download/velmora-launcher.exe=build/velmora-launcher.exe.
// It writes into FOLDER: ca.pem, ca.reg (the CA as a Windows root-store registry entry, for a
// Wine prefix) and service.env (VELMORA_TEST_COMMUNITY_URL and VELMORA_TEST_COMMUNITY_CONTROL
// lines, written last, so its presence means the service is ready). A second server with a CA
// that nobody trusts answers at the untrustedBaseUrl of the control "info" reply. It runs
// until killed.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <openssl/sha.h>

#include "community_server.hpp"
#include "control_protocol.hpp"
#include "core/text.hpp"

namespace velmora::testsupport {
namespace {

// Upper-case hex, as the system names its store's keys.
std::string thumbprintName(const std::string& thumbprint) {
    std::string name = hexLower(thumbprint);
    for (char& c : name) {
        c = asciiUpper(c);
    }
    return name;
}

// A certificate in the registry form of a system store: a serialised property list holding
// just the encoded certificate (property 32), under a key named by its SHA-1 thumbprint.
void writeRootStoreEntry(const std::filesystem::path& file, const std::string& der) {
    std::string thumbprint(SHA_DIGEST_LENGTH, '\0');
    SHA1(reinterpret_cast<const unsigned char*>(der.data()), der.size(),
         reinterpret_cast<unsigned char*>(thumbprint.data()));
    std::string blob;
    auto dword = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            blob += static_cast<char>((value >> (8 * i)) & 0xff);
        }
    };
    dword(32);
    dword(1);
    dword(static_cast<std::uint32_t>(der.size()));
    blob += der;
    std::ofstream out(file, std::ios::binary);
    out << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\"
           "Certificates\\"
        << thumbprintName(thumbprint) << "]\r\n\"Blob\"=hex:";
    for (std::size_t i = 0; i < blob.size(); ++i) {
        if (i != 0) {
            out << (i % 25 == 0 ? ",\\\r\n  " : ",");
        }
        out << hexLower(blob.substr(i, 1));
    }
    out << "\r\n";
}

nlohmann::json handle(CommunityServer& server, const CommunityServer& untrusted,
                      const nlohmann::json& command) {
    const std::string op = command.at("op").get<std::string>();
    if (op == "info") {
        return {
            {"ok", true}, {"baseUrl", server.baseUrl()}, {"untrustedBaseUrl", untrusted.baseUrl()}};
    }
    if (op == "setReply") {
        server.setReply(command.at("path").get<std::string>(), replyFromJson(command.at("reply")));
    } else if (op == "clear") {
        server.clear();
    } else if (op == "requests") {
        return {{"ok", true}, {"requests", requestsToJson(server.requests())}};
    } else {
        return {{"ok", false}, {"error", "unknown op " + op}};
    }
    return {{"ok", true}};
}

std::string readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int run(const std::filesystem::path& folder, std::uint16_t port,
        const std::vector<std::string>& served) {
    std::filesystem::create_directories(folder);
    CommunityServer server(folder, port);
    for (const std::string& item : served) {
        std::size_t equals = item.find('=');
        if (!item.starts_with("/") || equals == std::string::npos) {
            throw std::runtime_error("expected /PATH=FILE, got " + item);
        }
        server.setReply(item.substr(0, equals), Reply{.body = readWhole(item.substr(equals + 1))});
    }
    std::filesystem::create_directories(folder / "untrusted");
    CommunityServer untrusted(folder / "untrusted");
    writeRootStoreEntry(folder / "ca.reg", server.certificates().caDer);

    asio::io_context io;
    asio::ip::tcp::acceptor control(
        io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    {
        std::filesystem::path pending = folder / "service.env.part";
        std::ofstream(pending) << "VELMORA_TEST_COMMUNITY_URL=" << server.baseUrl()
                               << "\nVELMORA_TEST_COMMUNITY_CONTROL="
                               << control.local_endpoint().port() << "\n";
        std::filesystem::rename(pending, folder / "service.env");
    }
    for (;;) {
        asio::ip::tcp::socket socket(io);
        control.accept(socket);
        std::error_code error;
        asio::streambuf buffer;
        std::size_t length = asio::read_until(socket, buffer, '\n', error);
        if (error) {
            continue;
        }
        std::string line(asio::buffers_begin(buffer.data()),
                         asio::buffers_begin(buffer.data()) + static_cast<long>(length));
        nlohmann::json answer;
        try {
            answer = handle(server, untrusted, nlohmann::json::parse(line));
        } catch (const std::exception& failure) {
            answer = {{"ok", false}, {"error", failure.what()}};
        }
        asio::write(socket, asio::buffer(answer.dump() + "\n"), error);
    }
}

}  // namespace
}  // namespace velmora::testsupport

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::uint16_t port = 0;
    if (arguments.size() >= 2 && arguments[0] == "--port") {
        const std::string& text = arguments[1];
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
        if (error != std::errc() || end != text.data() + text.size() || port == 0) {
            arguments.clear();
        } else {
            arguments.erase(arguments.begin(), arguments.begin() + 2);
        }
    }
    if (arguments.empty()) {
        std::cerr << "usage: velmora_community_service [--port N] FOLDER [/PATH=FILE ...]\n";
        return 2;
    }
    try {
        return velmora::testsupport::run(
            arguments[0], port, std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    } catch (const std::exception& failure) {
        std::cerr << "velmora_community_service: " << failure.what() << "\n";
        return 1;
    }
}
