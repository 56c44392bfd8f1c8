// The libcurl backend: one easy handle per exchange, https only, verification on, no redirects
// followed here (the facade follows them itself so both platforms behave alike).
#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <optional>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "community/http_backend.hpp"
#include "core/text.hpp"

namespace velmora::detail {
namespace {

// The state of one exchange, shared by the libcurl callbacks through their context pointer and by
// sendOnce, which reads it after the transfer. It refers to the caller's reader and path without
// owning them, so it must not outlive the sendOnce call that made it.
struct Exchange {
    ReplyReader& reader;
    const std::filesystem::path& caFile;
    ReplyStatus status;
    bool statusDelivered = false;
    bool bodyWanted = false;
    bool finishedEarly = false;  // the reader had enough, or wanted no body
    std::optional<Failure> readerFailure;
};

// Also takes off the line end that libcurl leaves on a header line, so the blank line closing the
// headers comes out empty.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    return text;
}

// Must run once per exchange, since the reader is promised one status; statusDelivered guards the
// later calls. Declining the body counts as finishing early, which lets sendOnce tell this
// deliberate stop from a real write error.
bool deliverStatus(Exchange& exchange) {
    exchange.statusDelivered = true;
    exchange.bodyWanted = exchange.reader.wantBody(exchange.status);
    exchange.finishedEarly = !exchange.bodyWanted;
    return exchange.bodyWanted;
}

// libcurl calls this once per header line, with data that is not null-terminated. Returning
// `length` continues the transfer; another count aborts it with CURLE_WRITE_ERROR.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* context) {
    auto& exchange = *static_cast<Exchange*>(context);
    const std::size_t length = size * count;
    std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // A new status line (after an interim 1xx reply, say) starts the reply afresh.
        exchange.status = {};
        // HTTP/2 and later frame every body.
        exchange.status.framed = !line.starts_with("HTTP/1");
        // "HTTP/1.1 404 Not Found" leaves "404 Not Found", which gives code 404 and reason "Not
        // Found". Without a space, min() turns npos into the line's size, the rest is empty and
        // the code stays 0.
        std::string_view rest = line.substr(std::min(line.find(' '), line.size()));
        rest = trim(rest);
        std::from_chars(rest.data(), rest.data() + std::min<std::size_t>(3, rest.size()),
                        exchange.status.code);
        exchange.status.reason =
            std::string(trim(rest.substr(std::min<std::size_t>(3, rest.size()))));
        return length;
    }
    if (trim(line).empty()) {
        // The blank line ends a header block. After an interim reply the code is below 200, so
        // nothing is delivered and the next status line starts over.
        if (exchange.status.code >= 200 && !deliverStatus(exchange)) {
            return 0;
        }
        return length;
    }
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return length;
    }
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trim(line.substr(colon + 1));
    if (equalsIgnoringAsciiCase(name, "location")) {
        exchange.status.location = std::string(value);
    } else if (equalsIgnoringAsciiCase(name, "content-length")) {
        std::uint64_t bytes = 0;
        // A length that is no number, or does not fit 64 bits, is left unset and does not mark the
        // body as framed.
        if (std::from_chars(value.data(), value.data() + value.size(), bytes).ec == std::errc()) {
            exchange.status.contentLength = bytes;
            exchange.status.framed = true;
        }
    } else if (equalsIgnoringAsciiCase(name, "transfer-encoding") &&
               asciiLower(value).find("chunked") != std::string::npos) {
        exchange.status.framed = true;
    }
    return length;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* context) {
    auto& exchange = *static_cast<Exchange*>(context);
    const std::size_t length = size * count;
    // Covers a body that starts before the blank line has delivered the status; the reader must
    // get its status before any piece.
    if (!exchange.statusDelivered && !deliverStatus(exchange)) {
        return 0;
    }
    Result<ReplyReader::Next> next = exchange.reader.take(std::string_view(data, length));
    if (!next) {
        // A callback can tell libcurl no more than "stop", so the reader's own failure is kept
        // here for sendOnce to return.
        exchange.readerFailure = next.failure();
        return 0;
    }
    if (*next == ReplyReader::Next::enough) {
        // Returning 0 looks like a write error to libcurl; this flag marks it as a success.
        exchange.finishedEarly = true;
        return 0;
    }
    return length;
}

// Adds the caller's CA to the store that libcurl has already filled with the system's.
CURLcode addCaFile(CURL*, void* sslContext, void* context) {
    // Runs while libcurl sets up the TLS connection, before the handshake. Loading adds to the
    // store, so the system's roots stay trusted. A file that cannot be loaded fails the exchange,
    // and kindOf reports it as a TLS error.
    auto& exchange = *static_cast<Exchange*>(context);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    return X509_STORE_load_file(store, exchange.caFile.c_str()) == 1 ? CURLE_OK
                                                                     : CURLE_SSL_CACERT_BADFILE;
}

// Groups libcurl's codes by what the caller can tell the player or act on. Codes not listed,
// CURLE_FAILED_INIT among them, become `other`.
ErrorKind kindOf(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return ErrorKind::timeout;
        case CURLE_COULDNT_CONNECT:
            return ErrorKind::refused;
        case CURLE_COULDNT_RESOLVE_HOST:
            return ErrorKind::notFound;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
            return ErrorKind::tls;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
            return ErrorKind::io;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_BAD_CONTENT_ENCODING:
            return ErrorKind::protocol;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return ErrorKind::invalidInput;
        default:
            return ErrorKind::other;
    }
}

// Prefers the text from the handle's error buffer, which is more specific; when the buffer is
// empty, or there is no handle yet, libcurl's general text for the code is used.
Failure curlFailure(CURLcode code, const char* detail = "") {
    return Failure{detail[0] != '\0' ? detail : curl_easy_strerror(code), kindOf(code)};
}

// The first exchange sets libcurl up for the whole process. call_once makes other threads wait
// until that is done, even when several start their first request together.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

Result<ReplyStatus> sendOnce(const HttpRequest& request, Deadline deadline, ReplyReader& reader) {
    initialiseOnce();
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Besides sparing a pointless connection, this keeps 0 from reaching CURLOPT_TIMEOUT_MS, where
    // it would mean no limit at all. The cast drops fractions, so less than a millisecond left
    // also counts as expired.
    if (remaining.count() <= 0) {
        return curlFailure(CURLE_OPERATION_TIMEDOUT);
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        return curlFailure(CURLE_FAILED_INIT);
    }
    Exchange exchange{reader, request.caFile, {}, false, false, false, std::nullopt};
    char errorText[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, ListDeleter> headers;

    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate name the host asked for; VERIFYPEER alone checks just the
    // chain.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Bounds the whole transfer, from name lookup to the last body byte, not just the connecting.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    if (!request.caFile.empty()) {
        // Installed just when there is a file to add; otherwise the store stays as libcurl filled
        // it.
        curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, addCaFile);
        curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &exchange);
    }
    if (request.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        // This replaces the method's name alone; the body is sent because of POSTFIELDS. libcurl
        // does not copy that body, so `request` must stay unchanged until the transfer ends.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.c_str());
        // The explicit size lets a body hold zero bytes, at the first of which libcurl would
        // otherwise stop.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        // The body goes at once; no interim 100 reply is awaited.
        headers.reset(curl_slist_append(nullptr, "Expect:"));
        if (!request.contentType.empty()) {
            std::string line = "Content-Type: " + request.contentType;
            // Appending returns the head of the same list. Ownership is released first because
            // reset() would otherwise free the very list it has just been given.
            headers.reset(curl_slist_append(headers.release(), line.c_str()));
        }
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    }

    CURLcode result = curl_easy_perform(h);
    // Looked at before `result`, which in this case says merely CURLE_WRITE_ERROR and would hide
    // the reader's reason.
    if (exchange.readerFailure) {
        return *exchange.readerFailure;
    }
    // A write error is accepted when a callback stopped on purpose: the reader had enough or
    // wanted no body. A timeout or a broken connection still fails, whatever was read before.
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && exchange.finishedEarly)) {
        return curlFailure(result, errorText);
    }
    // If neither callback delivered the status, the reader still gets it here. The answer no
    // longer matters, as the transfer is over.
    if (!exchange.statusDelivered) {
        deliverStatus(exchange);
    }
    return exchange.status;
}

}  // namespace velmora::detail
