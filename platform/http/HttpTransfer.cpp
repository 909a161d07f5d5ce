#include "platform/http/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>

namespace Inet {
namespace {

void InitialiseOnce()
{
    // curl_global_init is not thread-safe in this libcurl, and requests start on many threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks of one exchange share with Perform.
struct Exchange {
    CURL* easy = nullptr;
    const Request* request = nullptr;
    std::vector<uint8_t>* body = nullptr;
    // Set by a callback that aborted the transfer, so that the abort is reported for what it was.
    Failure aborted = Failure::None;
    long status = 0;
    // The current response's head names a redirect target, which libcurl follows.
    bool redirects = false;
};

bool StartsWithIgnoringCase(const char* data, size_t length, const char* prefix)
{
    for (size_t i = 0; prefix[i] != 0; ++i)
        if (i >= length || std::tolower(static_cast<unsigned char>(data[i])) != prefix[i])
            return false;
    return true;
}

// Runs once the header block of each response has arrived, before its body: a reply that is going
// to be refused is refused before any of its body is read.
bool AcceptHeaders(Exchange& exchange)
{
    long status = 0;
    curl_easy_getinfo(exchange.easy, CURLINFO_RESPONSE_CODE, &status);
    exchange.status = status;
    if (status / 100 == 1)
        return true;  // an interim response; the real one follows
    if (status / 100 == 3 && exchange.redirects)
        return true;  // followed; the next response is the one that counts
    if (status < 200 || status > 299) {
        exchange.aborted = Failure::Status;
        return false;
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(exchange.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced < 0 && exchange.request->requireContentLength) {
        exchange.aborted = Failure::NoLength;
        return false;
    }
    if (announced > 0 && static_cast<unsigned long long>(announced) > exchange.request->maxResponseBytes) {
        exchange.aborted = Failure::TooLarge;
        return false;
    }
    return true;
}

size_t OnHeader(char* data, size_t size, size_t count, void* context)
{
    auto& exchange = *static_cast<Exchange*>(context);
    const size_t length = size * count;
    curl_easy_getinfo(exchange.easy, CURLINFO_RESPONSE_CODE, &exchange.status);
    if (StartsWithIgnoringCase(data, length, "http/"))
        exchange.redirects = false;  // a new response begins
    else if (StartsWithIgnoringCase(data, length, "location:"))
        exchange.redirects = true;
    const bool blockEnds = (length == 2 && data[0] == '\r' && data[1] == '\n') || (length == 1 && data[0] == '\n');
    if (blockEnds && !AcceptHeaders(exchange))
        return 0;  // any other count than the one given aborts the transfer
    return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* context)
{
    auto& exchange = *static_cast<Exchange*>(context);
    const size_t length = size * count;
    std::vector<uint8_t>& body = *exchange.body;
    if (length > exchange.request->maxResponseBytes - body.size()) {
        exchange.aborted = Failure::TooLarge;
        return 0;
    }
    body.insert(body.end(), data, data + length);
    return length;
}

Failure FailureOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return Failure::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return Failure::BadUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return Failure::Connect;
    case CURLE_SEND_ERROR:
        return Failure::Send;
    case CURLE_FILESIZE_EXCEEDED:
        return Failure::TooLarge;
    case CURLE_TOO_MANY_REDIRECTS:
        return Failure::Status;
    default:
        return Failure::Read;
    }
}

int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

Transfer::Transfer()
{
    InitialiseOnce();
    multi_ = curl_multi_init();
}

Transfer::~Transfer()
{
    if (multi_ != nullptr)
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void Transfer::Cancel()
{
    cancelled_.store(true);
    // Thread-safe by libcurl's contract; it only writes to the handle's wake-up socket.
    if (multi_ != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void Transfer::CancelAfter(uint32_t milliseconds)
{
    const int64_t at = SteadyNanoseconds() + static_cast<int64_t>(milliseconds) * 1000000;
    int64_t current = deadline_.load();
    while ((current == 0 || at < current) && !deadline_.compare_exchange_weak(current, at)) {
    }
    // The running wait is cut to the new deadline.
    if (multi_ != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

bool Transfer::DeadlinePassed()
{
    const int64_t deadline = deadline_.load();
    if (deadline != 0 && SteadyNanoseconds() >= deadline)
        cancelled_.store(true);
    return cancelled_.load();
}

int Transfer::WaitBound(int longest) const
{
    const int64_t deadline = deadline_.load();
    if (deadline == 0)
        return longest;
    const int64_t left = (deadline - SteadyNanoseconds() + 999999) / 1000000;
    return static_cast<int>(std::clamp<int64_t>(left, 0, longest));
}

Outcome Transfer::Perform(const Request& request, std::vector<uint8_t>& body)
{
    body.clear();
    if (DeadlinePassed())
        return {Failure::Cancelled, 0};
    auto* multi = static_cast<CURLM*>(multi_);
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (multi == nullptr || !easy)
        return {Failure::NoHandle, 0};

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto addHeader = [&headers](const char* line) {
        curl_slist* grown = curl_slist_append(headers.get(), line);
        if (grown != nullptr) {
            static_cast<void>(headers.release());
            headers.reset(grown);
        }
        return grown != nullptr;
    };
    bool headersMade = true;
    for (const std::string& line : request.headerLines)
        headersMade = headersMade && addHeader(line.c_str());

    Exchange exchange;
    exchange.easy = easy.get();
    exchange.request = &request;
    exchange.body = &body;

    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
    // Signals cannot time out name look-ups in a multi-threaded host.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A proxy's answer to CONNECT is not the server's reply and must not be judged as one.
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &exchange);
    if (request.method == Method::Post) {
        headersMade = headersMade && addHeader("Content-Type: application/x-www-form-urlencoded");
        // An empty value removes the header: the body goes out at once, without a 100-continue
        // round trip that some servers never answer.
        headersMade = headersMade && addHeader("Expect:");
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.c_str());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (!headersMade)
        return {Failure::NoHandle, 0};
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

    if (curl_multi_add_handle(multi, e) != CURLM_OK)
        return {Failure::NoHandle, 0};

    CURLcode result = CURLE_OK;
    bool done = false;
    bool cancelled = false;
    while (!done) {
        if (DeadlinePassed()) {
            cancelled = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == e) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || running == 0) {
            done = true;
            break;
        }
        // Cancel wakes this wait, so the time only bounds how long a silent server is watched
        // between libcurl's own time-outs.
        if (curl_multi_poll(multi, nullptr, 0, WaitBound(1000), nullptr) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
    }
    curl_multi_remove_handle(multi, e);

    if (cancelled) {
        body.clear();
        return {Failure::Cancelled, exchange.status};
    }
    Outcome outcome{FailureOf(result), exchange.status};
    if (exchange.aborted != Failure::None)
        outcome.failure = exchange.aborted;
    else if (result == CURLE_OK && (exchange.status < 200 || exchange.status > 299))
        outcome.failure = Failure::Status;  // a redirect that led nowhere
    if (outcome.failure != Failure::None)
        body.clear();
    return outcome;
}

}  // namespace Inet
