#include "QxBase/Network/HttpHelper.h"

#include <string>
#include <utility>

namespace Network {
namespace {

String ErrorText(HttpHelper::Method method, const Inet::Outcome& outcome)
{
    const bool get = method == HttpHelper::Method::Get;
    switch (outcome.failure) {
    case Inet::Failure::None:
    case Inet::Failure::Cancelled:
        return String();
    case Inet::Failure::NoHandle:
        return "Unable to obtain internet handle.";
    case Inet::Failure::BadUrl:
        return get ? "Unable to obtain internet file handle." : "Unable to open the request.";
    case Inet::Failure::Connect:
        return get ? "Unable to obtain internet file handle." : "Unable to connect to the server.";
    case Inet::Failure::Send:
        return get ? "Unable to obtain internet file handle." : "Unable to send the request.";
    case Inet::Failure::NoLength:
        return "Unable to query size information.";
    case Inet::Failure::Status:
        return String("HTTP status %1").Arg(static_cast<int64_t>(outcome.status));
    case Inet::Failure::TooLarge:
        return "Response too large.";
    case Inet::Failure::Read:
        break;
    }
    return "Unable to read data from the server.";
}

std::string Bytes(const String& text)
{
    return std::string(text.CString(), text.Length());
}

}  // namespace

HttpHelper::HttpHelper(std::shared_ptr<HttpExchange> exchange, const std::map<String, String>& headers,
                       const String& url, const String& body, Method method)
    : Util::Thread(kThreadName, Priority::Normal), exchange_(std::move(exchange)), headerLines_(HeaderLines(headers)),
      url_(url), body_(body), method_(method)
{
}

HttpHelper::~HttpHelper()
{
    // Never killed: the request is cancelled, and the body uses this object until it has ended.
    Cancel();
    Wait();
}

void HttpHelper::Cancel()
{
    transfer_.Cancel();
}

void HttpHelper::CancelAfter(uint32_t milliseconds)
{
    transfer_.CancelAfter(milliseconds);
}

String HttpHelper::HeaderLines(const std::map<String, String>& headers)
{
    std::vector<String> lines;
    lines.reserve(headers.size());
    for (const auto& [name, value] : headers)
        lines.push_back(name + ": " + value);
    return String::Join(lines, "\n");
}

void HttpHelper::SetError(const String& text)
{
    const Atomic::CriticalSection::ScopedLock hold(*exchange_->lock);
    exchange_->error = text;
}

void HttpHelper::Run()
{
    if (!exchange_)
        return;
    if (!exchange_->response) {
        SetError("Invalid request handle.");
        return;
    }
    if (exchange_->stop.load())
        return;

    Inet::Request request;
    request.method = method_ == Method::Post ? Inet::Method::Post : Inet::Method::Get;
    request.url = Bytes(url_);
    if (method_ == Method::Post) {
        request.body = Bytes(body_);
    } else {
        request.requireContentLength = true;
        std::vector<String> lines;
        headerLines_.Split('\n', lines);
        for (const String& line : lines)
            if (!line.IsEmpty())
                request.headerLines.push_back(Bytes(line));
    }

    std::vector<uint8_t> received;
    const Inet::Outcome outcome = transfer_.Perform(request, received);
    if (exchange_->stop.load())
        return;
    if (outcome.failure != Inet::Failure::None) {
        const String text = ErrorText(method_, outcome);
        if (!text.IsEmpty())
            SetError(text);
        return;
    }
    const Atomic::CriticalSection::ScopedLock hold(*exchange_->lock);
    *exchange_->response = std::move(received);
    exchange_->finished.store(true);
}

}  // namespace Network
