#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "QxBase/Atomic/CriticalSection.h"
#include "QxBase/Util/String.h"
#include "QxBase/Util/Thread.h"
#include "platform/http/HttpTransfer.h"

namespace Network {

// The thread of one request of a Network::Http client. It shares the client's lock, error text,
// flags and response buffer, which the client keeps alive until this thread has been joined.
class HttpHelper : public Util::Thread {
public:
    enum class Method : uint32_t { Get = 0, Post = 1 };

    static constexpr const char* kThreadName = "HTTP Helper Thread";

    HttpHelper(Atomic::CriticalSection* lock, std::shared_ptr<std::vector<uint8_t>> response, String* error,
               std::atomic<bool>* stop, std::atomic<bool>* finished, const std::map<String, String>& headers,
               const String& url, const String& body, Method method);
    ~HttpHelper() override;

    // [any-thread] Makes the running request give up at once; the thread then ends by itself.
    void Cancel();

    // "name: value" for each entry in the map's key order, joined with a line feed.
    static String HeaderLines(const std::map<String, String>& headers);

protected:
    // [own-thread]
    void Run() override;

private:
    void SetError(const String& text);

    Atomic::CriticalSection* lock_;
    String headerLines_;
    Inet::Transfer transfer_;
    String* error_;
    String url_;
    String body_;
    Method method_;
    std::atomic<bool>* stop_;
    std::atomic<bool>* finished_;
    std::shared_ptr<std::vector<uint8_t>> response_;
};

}  // namespace Network
