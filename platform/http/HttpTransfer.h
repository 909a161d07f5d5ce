#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One HTTP exchange with a server, as the base library's HTTP client needs it: a GET with the
// caller's header lines or a POST of form-encoded text, sent with the agent text "Tavrion" and the
// proxy settings of the environment, its reply read in chunks up to a size limit. Only "http" and
// "https" URLs are fetched, redirects included.
namespace Inet {

enum class Method { Get, Post };

// Why an exchange gave no usable reply. Texts are the caller's business.
enum class Failure {
    None,
    // No transfer handle could be had.
    NoHandle,
    // The URL is malformed or names a scheme other than http and https.
    BadUrl,
    // The server (or the proxy) could not be resolved or reached, or the secure channel failed.
    Connect,
    // The request could not be sent.
    Send,
    // The server answered with a status outside 200 to 299 (see Outcome::status).
    Status,
    // A reply that had to announce its length did not.
    NoLength,
    // The reply announced or delivered more than the size limit.
    TooLarge,
    // The reply could not be read completely.
    Read,
    // Cancel was called.
    Cancelled,
};

struct Request {
    Method method = Method::Get;
    std::string url;
    // Sent in this order, each as it stands ("Name: value"). A POST sends its own content type.
    std::vector<std::string> headerLines;
    // POST only: the form-encoded text; an empty one sends no data.
    std::string body;
    // Refuse a successful reply that does not announce its length.
    bool requireContentLength = false;
    // Far more than any reply the system expects; a server cannot make the host hold more.
    std::size_t maxResponseBytes = std::size_t{4} << 20;
};

struct Outcome {
    Failure failure = Failure::None;
    // The status of the last response received, 0 when none came.
    long status = 0;
};

// A single-use transfer: one Perform on the thread that owns it, Cancel from any other thread.
class Transfer {
public:
    static constexpr const char* kUserAgent = "Tavrion";

    Transfer();
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // [http-thread] Runs the exchange to its end and leaves the reply's body in `body` (empty
    // unless the outcome is a success). The body grows chunk by chunk as data
    // arrives; nothing is sized from what the server announces. Returns Cancelled without any
    // network traffic when Cancel came first.
    Outcome Perform(const Request& request, std::vector<uint8_t>& body);

    // [any-thread] Makes a running Perform give up within moments (it is woken, not polled), and
    // any later one return at once. Never waits.
    void Cancel();
    // [any-thread] As Cancel, once that many milliseconds from now have passed (an earlier
    // deadline stays). Never waits.
    void CancelAfter(uint32_t milliseconds);
    // [any-thread]
    bool IsCancelled() const { return cancelled_.load(); }

private:
    // Whether the deadline has passed; true once it has (Cancel is then in effect).
    bool DeadlinePassed();
    // How long Perform may wait for the network now, in milliseconds: at most `longest`.
    int WaitBound(int longest) const;

    void* multi_ = nullptr;
    std::atomic<bool> cancelled_{false};
    // Steady-clock nanoseconds since its epoch; 0 while there is none.
    std::atomic<int64_t> deadline_{0};
};

}  // namespace Inet
