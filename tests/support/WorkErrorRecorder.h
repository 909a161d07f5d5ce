#pragma once

#include <string>
#include <vector>

#include "QxBase/OperationChain/WorkErrorHandler.h"

namespace OperationChain::Testing {

// Installs a handler that keeps the reported texts, for the life of the object (one at a time).
class WorkErrorRecorder {
public:
    WorkErrorRecorder() : previous_(SetWorkErrorHandler(&Record)) { Texts().clear(); }
    ~WorkErrorRecorder() { SetWorkErrorHandler(previous_); }
    WorkErrorRecorder(const WorkErrorRecorder&) = delete;
    WorkErrorRecorder& operator=(const WorkErrorRecorder&) = delete;

    const std::vector<std::string>& Reports() const { return Texts(); }

private:
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    static void Record(const char* description) { Texts().emplace_back(description); }

    WorkErrorHandler previous_;
};

}  // namespace OperationChain::Testing
