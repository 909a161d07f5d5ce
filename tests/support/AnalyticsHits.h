#pragma once

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/LoopbackHttpServer.h"

namespace TestSupport {

// One field of a form-encoded body with its percent escapes decoded; none when it is absent.
inline std::optional<std::string> FormField(const std::string& body, const std::string& key)
{
    size_t start = 0;
    while (start <= body.size()) {
        const size_t end = std::min(body.find('&', start), body.size());
        const std::string field = body.substr(start, end - start);
        if (field.compare(0, key.size() + 1, key + "=") == 0) {
            std::string value;
            for (size_t i = key.size() + 1; i < field.size(); ++i) {
                if (field[i] == '%' && i + 2 < field.size()) {
                    value += static_cast<char>(std::strtol(field.substr(i + 1, 2).c_str(), nullptr, 16));
                    i += 2;
                } else {
                    value += field[i];
                }
            }
            return value;
        }
        start = end + 1;
    }
    return std::nullopt;
}

// "category: action" of every hit the server received, sorted: hits travel on threads of their
// own, so their arrival order is not the order they were sent in.
inline std::vector<std::string> ReceivedHits(const LoopbackHttpServer& server, size_t from = 0)
{
    std::vector<std::string> hits;
    const std::vector<std::string> requests = server.Requests();
    for (size_t i = from; i < requests.size(); ++i) {
        const std::string body = LoopbackHttpServer::BodyOf(requests[i]);
        hits.push_back(FormField(body, "ec").value_or("?") + ": " + FormField(body, "ea").value_or("?"));
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

}  // namespace TestSupport
