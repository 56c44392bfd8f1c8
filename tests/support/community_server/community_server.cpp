/*
 * Answers HTTPS requests on loopback with scripted replies, including deliberately broken ones. An
 * accept thread hands each connection to its own thread, which does the TLS handshake, reads one
 * request, records it, looks up a reply, waits out its delay, writes it and closes. Scripts,
 * recordings, open socket handles and the stop flag are shared between these threads and the
 * caller under one mutex, which is not held during network reads and writes. Destruction wakes
 * blocked threads by shutting their sockets down, then joins them.
 */
#include "community_server.hpp"

#include <charconv>
#include <fstream>
#include <sstream>
#include <sys/socket.h>

#include "core/text.hpp"

namespace velmora::testsupport {
namespace {

using Stream = asio::ssl::stream<asio::ip::tcp::socket>;

// Returns false if the connection fails before the headers or the announced body are complete.
// Without a parseable Content-Length the length stays 0 and the body is recorded as empty.
bool readRequest(Stream& stream, RecordedRequest& out) {
    asio::streambuf buffer;
    std::error_code error;
    std::size_t headerEnd = asio::read_until(stream, buffer, "\r\n\r\n", error);
    if (error) {
        return false;
    }
    std::string head(asio::buffers_begin(buffer.data()),
                     asio::buffers_begin(buffer.data()) + static_cast<long>(headerEnd));
    // read_until may read past the blank line, so what stays in the buffer is the start of the
    // body.
    buffer.consume(headerEnd);
    std::istringstream lines(head);
    std::string line;
    std::getline(lines, line);
    std::istringstream requestLine(line);
    requestLine >> out.method >> out.path;
    std::size_t contentLength = 0;
    // getline removes only the \n, so the blank line that ends the headers arrives as "\r".
    while (std::getline(lines, line) && line != "\r") {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string name = asciiLower(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of("\r ") + 1);
        if (name == "content-length") {
            std::from_chars(value.data(), value.data() + value.size(), contentLength);
        } else if (name == "content-type") {
            out.contentType = value;
        }
    }
    std::string body(asio::buffers_begin(buffer.data()), asio::buffers_end(buffer.data()));
    if (body.size() < contentLength) {
        // Only the missing part is read: with a Content-Length of 50 and 30 bytes already
        // buffered, this waits for 20 more.
        std::string rest(contentLength - body.size(), '\0');
        asio::read(stream, asio::buffer(rest), error);
        if (error) {
            return false;
        }
        body += rest;
    }
    out.body = body.substr(0, contentLength);
    return true;
}

// Answers for paths without a script. /redirect/2 leads to /redirect/1, then /redirect/0, which
// says "arrived": two redirects, three requests. A count that doesn't parse leaves hops at 0 and
// arrives at once.
Reply builtIn(const std::string& path) {
    const std::string prefix = "/redirect/";
    if (path.starts_with(prefix)) {
        int hops = 0;
        std::from_chars(path.data() + prefix.size(), path.data() + path.size(), hops);
        if (hops <= 0) {
            return Reply{.body = "arrived"};
        }
        return Reply{.status = 302,
                     .reason = "Found",
                     .headers = {{"Location", prefix + std::to_string(hops - 1)}}};
    }
    if (path == "/api/launcher/report") {
        return Reply{.status = 204, .reason = "No Content"};
    }
    return Reply{.status = 404, .reason = "Not Found", .body = "not found"};
}

}  // namespace

CommunityServer::CommunityServer(const std::filesystem::path& folder, std::uint16_t port)
    : certificates_(generateTestCertificates()),
      caFile_(folder / "ca.pem"),
      tls_(asio::ssl::context::tls_server),
      acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port)) {
    std::ofstream(caFile_, std::ios::binary) << certificates_.caPem;
    tls_.use_certificate_chain(asio::buffer(certificates_.serverCertificatePem));
    tls_.use_private_key(asio::buffer(certificates_.serverKeyPem), asio::ssl::context::pem);
    // Read back from the socket, because a requested port of 0 is replaced by the one the system
    // picked.
    port_ = acceptor_.local_endpoint().port();
    // Started last, since the loop uses the members set up above. The acceptor is already
    // listening, so early clients wait in its queue.
    acceptor_thread_ = std::thread([this] { acceptLoop(); });
}

CommunityServer::~CommunityServer() {
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
        // shutdown() wakes a thread blocked in accept or read on that socket.
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        for (int handle : openSockets_) {
            ::shutdown(handle, SHUT_RDWR);
        }
    }
    stopped_.notify_all();
    // Once the accept thread has ended, no further connection threads can be added, so the swap
    // below catches them all.
    acceptor_thread_.join();
    {
        std::lock_guard lock(mu_);
        connections.swap(connections_);
    }
    // Joined without the lock, because each connection thread takes it in forget() before it ends.
    for (std::thread& connection : connections) {
        connection.join();
    }
}

std::string CommunityServer::baseUrl() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

void CommunityServer::setReply(const std::string& path, const Reply& reply) {
    std::lock_guard lock(mu_);
    replies_[path] = reply;
}

// Drops scripts and recordings together; the built-in answers remain.
void CommunityServer::clear() {
    std::lock_guard lock(mu_);
    replies_.clear();
    requests_.clear();
}

std::vector<RecordedRequest> CommunityServer::requests() const {
    std::lock_guard lock(mu_);
    return requests_;
}

// Returns a copy, so a later setReply or clear can't change a reply that is already being sent.
Reply CommunityServer::replyFor(const std::string& path) const {
    std::lock_guard lock(mu_);
    auto found = replies_.find(path);
    return found != replies_.end() ? found->second : builtIn(path);
}

bool CommunityServer::pause(std::chrono::milliseconds time) {
    std::unique_lock lock(mu_);
    // The predicate is checked even for a zero delay, so a stopping server sends no reply.
    return !stopped_.wait_for(lock, time, [this] { return stopping_; });
}

void CommunityServer::forget(int handle) {
    std::lock_guard lock(mu_);
    openSockets_.erase(handle);
}

void CommunityServer::acceptLoop() {
    for (;;) {
        std::error_code error;
        asio::ip::tcp::socket socket(io_);
        acceptor_.accept(socket, error);
        std::lock_guard lock(mu_);
        // Checked under the lock that the destructor sets the flag under: a connection is either
        // registered in time to be shut down or dropped here.
        if (stopping_) {
            return;
        }
        if (error) {
            continue;
        }
        // Must come before the move below, which leaves this socket without its handle.
        openSockets_.insert(socket.native_handle());
        connections_.emplace_back([this, s = std::move(socket)]() mutable { serve(std::move(s)); });
    }
}

void CommunityServer::serve(asio::ip::tcp::socket socket) {
    const int handle = socket.native_handle();
    Stream stream(std::move(socket), tls_);
    std::error_code error;
    RecordedRequest request;
    stream.handshake(asio::ssl::stream_base::server, error);
    if (!error && readRequest(stream, request)) {
        {
            std::lock_guard lock(mu_);
            // Recorded before the delay and the reply, so a client that has its answer, or gave up
            // waiting, finds its request listed.
            requests_.push_back(request);
        }
        // Scripts match without the query string, while the recorded path keeps it.
        std::string path = request.path.substr(0, request.path.find('?'));
        Reply reply = replyFor(path);
        if (pause(reply.delay)) {
            if (reply.fault == Reply::Fault::reset) {
                // Lingering for zero seconds makes the close below send a TCP reset instead of an
                // orderly end.
                stream.lowest_layer().set_option(asio::socket_base::linger(true, 0), error);
            } else {
                std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason +
                                   "\r\nConnection: close\r\n";
                std::string body = reply.body;
                if (reply.framing == Reply::Framing::length) {
                    // Announces one byte too many: a 3-byte body goes out with Content-Length 4,
                    // so the client still expects data when the connection stalls or closes.
                    const bool promisesMore =
                        reply.fault == Reply::Fault::stall || reply.fault == Reply::Fault::cut;
                    head += "Content-Length: " +
                            std::to_string(reply.body.size() + (promisesMore ? 1 : 0)) + "\r\n";
                } else if (reply.framing == Reply::Framing::chunked) {
                    head += "Transfer-Encoding: chunked\r\n";
                    std::ostringstream chunks;
                    // A chunk of size 0 ends the body, so an empty body must not get a chunk of
                    // its own. Sizes are hexadecimal: 26 bytes are announced as 1a.
                    if (!body.empty()) {
                        chunks << std::hex << body.size() << "\r\n" << body << "\r\n";
                    }
                    chunks << "0\r\n\r\n";
                    body = chunks.str();
                }
                for (const auto& [name, value] : reply.headers) {
                    head += name + ": " + value + "\r\n";
                }
                head += "\r\n";
                asio::write(stream, asio::buffer(head), error);
                if (!error && request.method != "HEAD") {
                    asio::write(stream, asio::buffer(body), error);
                }
                if (!error && reply.fault == Reply::Fault::stall) {
                    // Silent until the client gives up or the server stops.
                    char byte = 0;
                    stream.read_some(asio::buffer(&byte, 1), error);
                }
            }
        }
    }
    // Forgotten before closing, since the system may give the number to a new connection straight
    // after, and a late erase would remove that one's entry.
    forget(handle);
    stream.lowest_layer().close(error);
}

}  // namespace velmora::testsupport
