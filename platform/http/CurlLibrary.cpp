// The libcurl entries the transfers use, resolved from the library at the first request instead of
// by the dynamic linker when the plug-in loads: libcurl brings some twenty libraries of its own
// (TLS, Kerberos, LDAP, SSH …) whose relocations were most of the plug-in's load time, in every
// process, even one that never opens a connection. These definitions stand in for libcurl's own
// (the plug-in exports none of them); each forwards to the library's entry. Without libcurl every
// request fails as one without a handle does.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

struct Entries {
    CURLcode (*globalInit)(long);
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    void (*easyCleanup)(CURL*);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
    CURLM* (*multiInit)();
    CURLMcode (*multiAddHandle)(CURLM*, CURL*);
    CURLMcode (*multiRemoveHandle)(CURLM*, CURL*);
    CURLMcode (*multiPerform)(CURLM*, int*);
    CURLMcode (*multiCleanup)(CURLM*);
    CURLMsg* (*multiInfoRead)(CURLM*, int*);
    CURLMcode (*multiPoll)(CURLM*, curl_waitfd[], unsigned, int, int*);
    CURLMcode (*multiWakeup)(CURLM*);
};

template <typename F>
bool Resolve(void* library, const char* name, F& entry)
{
    entry = reinterpret_cast<F>(dlsym(library, name));
    return entry != nullptr;
}

// [any-thread] Null when libcurl (or one of its entries) is missing. Loaded once and kept: the
// library keeps process-wide state of its own.
const Entries* Curl()
{
    static const Entries* const entries = []() -> const Entries* {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        static Entries e;
        const bool all =
            Resolve(library, "curl_global_init", e.globalInit) && Resolve(library, "curl_easy_init", e.easyInit) &&
            Resolve(library, "curl_easy_setopt", e.easySetopt) &&
            Resolve(library, "curl_easy_getinfo", e.easyGetinfo) &&
            Resolve(library, "curl_easy_cleanup", e.easyCleanup) &&
            Resolve(library, "curl_slist_append", e.slistAppend) &&
            Resolve(library, "curl_slist_free_all", e.slistFreeAll) &&
            Resolve(library, "curl_multi_init", e.multiInit) &&
            Resolve(library, "curl_multi_add_handle", e.multiAddHandle) &&
            Resolve(library, "curl_multi_remove_handle", e.multiRemoveHandle) &&
            Resolve(library, "curl_multi_perform", e.multiPerform) &&
            Resolve(library, "curl_multi_cleanup", e.multiCleanup) &&
            Resolve(library, "curl_multi_info_read", e.multiInfoRead) &&
            Resolve(library, "curl_multi_poll", e.multiPoll) && Resolve(library, "curl_multi_wakeup", e.multiWakeup);
        return all ? &e : nullptr;
    }();
    return entries;
}

}  // namespace

// The names in parentheses: curl.h makes function-like macros of some of them.
extern "C" {

CURLcode(curl_global_init)(long flags)
{
    const Entries* curl = Curl();
    return curl != nullptr ? curl->globalInit(flags) : CURLE_FAILED_INIT;
}

CURL*(curl_easy_init)()
{
    const Entries* curl = Curl();
    return curl != nullptr ? curl->easyInit() : nullptr;
}

// The variadic argument is one value whose type the option's number range gives, as libcurl
// itself reads it.
CURLcode(curl_easy_setopt)(CURL* easy, CURLoption option, ...)
{
    const Entries* curl = Curl();
    if (curl == nullptr)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = curl->easySetopt(easy, option, va_arg(arguments, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = curl->easySetopt(easy, option, va_arg(arguments, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using Function = void (*)();
        result = curl->easySetopt(easy, option, va_arg(arguments, Function));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = curl->easySetopt(easy, option, va_arg(arguments, curl_off_t));
    } else {
        result = curl->easySetopt(easy, option, va_arg(arguments, void*));
    }
    va_end(arguments);
    return result;
}

// Every information's argument is a pointer to where it goes.
CURLcode(curl_easy_getinfo)(CURL* easy, CURLINFO info, ...)
{
    const Entries* curl = Curl();
    if (curl == nullptr)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, info);
    void* to = va_arg(arguments, void*);
    va_end(arguments);
    return curl->easyGetinfo(easy, info, to);
}

void(curl_easy_cleanup)(CURL* easy)
{
    if (const Entries* curl = Curl())
        curl->easyCleanup(easy);
}

curl_slist*(curl_slist_append)(curl_slist* list, const char* line)
{
    const Entries* curl = Curl();
    return curl != nullptr ? curl->slistAppend(list, line) : nullptr;
}

void(curl_slist_free_all)(curl_slist* list)
{
    if (const Entries* curl = Curl())
        curl->slistFreeAll(list);
}

CURLM*(curl_multi_init)()
{
    const Entries* curl = Curl();
    return curl != nullptr ? curl->multiInit() : nullptr;
}

CURLMcode(curl_multi_add_handle)(CURLM* multi, CURL* easy)
{
    const Entries* curl = Curl();
    return curl != nullptr ? curl->multiAddHandle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_remove_handle)(CURLM* multi, CURL* easy)
{
    const Entries* curl = Curl();
    return curl != nullptr ? curl->multiRemoveHandle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_perform)(CURLM* multi, int* running)
{
    const Entries* curl = Curl();
    return curl != nullptr ? curl->multiPerform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_cleanup)(CURLM* multi)
{
    const Entries* curl = Curl();
    return curl != nullptr ? curl->multiCleanup(multi) : CURLM_BAD_HANDLE;
}

CURLMsg*(curl_multi_info_read)(CURLM* multi, int* queued)
{
    const Entries* curl = Curl();
    if (curl != nullptr)
        return curl->multiInfoRead(multi, queued);
    *queued = 0;
    return nullptr;
}

CURLMcode(curl_multi_poll)(CURLM* multi, curl_waitfd extra[], unsigned count, int timeoutMs, int* ready)
{
    const Entries* curl = Curl();
    return curl != nullptr ? curl->multiPoll(multi, extra, count, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_wakeup)(CURLM* multi)
{
    const Entries* curl = Curl();
    return curl != nullptr ? curl->multiWakeup(multi) : CURLM_BAD_HANDLE;
}

}  // extern "C"
