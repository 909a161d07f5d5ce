#include "QxBase/OperationChain/WorkErrorHandler.h"

#include <atomic>
#include <cstdio>
#include <exception>

#include "QxBase/Util/Exception.h"

namespace OperationChain {
namespace {

void WriteToStandardError(const char* description)
{
    std::fputs("OperationChain: ", stderr);
    std::fputs(description != nullptr ? description : "(no description)", stderr);
    std::fputs("\n", stderr);
}

std::atomic<WorkErrorHandler> g_handler{&WriteToStandardError};
std::atomic<uint64_t> g_errorCount{0};

}  // namespace

WorkErrorHandler SetWorkErrorHandler(WorkErrorHandler handler)
{
    return g_handler.exchange(handler != nullptr ? handler : &WriteToStandardError);
}

uint64_t WorkErrorCount()
{
    return g_errorCount.load();
}

void ReportWorkError(const char* description) noexcept
{
    g_errorCount.fetch_add(1);
    try {
        g_handler.load()(description);
    } catch (...) {
        // A handler that throws must not undo the containment it exists for.
    }
}

namespace detail {

void InvokeReportingErrors(WorkItem& item) noexcept
{
    try {
        item();
    } catch (const Exception::Base& e) {
        try {
            const String text = e.Description();
            ReportWorkError(text.CString());
        } catch (...) {
            ReportWorkError("a work item threw an exception whose description could not be made");
        }
    } catch (const std::exception& e) {
        ReportWorkError(e.what());
    } catch (...) {
        ReportWorkError("a work item threw an unknown exception");
    }
}

}  // namespace detail
}  // namespace OperationChain
