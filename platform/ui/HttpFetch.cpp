/*
 * Runs one blocking libcurl transfer and collects the document in the caller's string through the
 * Write callback. Every failure returns false with a message in error and an empty body; success
 * leaves error untouched.
 */
#include "platform/ui/HttpFetch.h"

#include <curl/curl.h>

#include <memory>

namespace ui {

namespace {

// Shared by FetchUrl and Write. The flag tells a stop at the limit from other failed transfers.
struct Sink {
    std::string* body;
    size_t limit;
    bool tooBig = false;
};

size_t Write(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never exceeds the limit, though it may equal it.
    // Returning less than n makes libcurl abort the transfer.
    if (sink->body->size() + n > sink->limit) {
        sink->tooBig = true;
        return 0;
    }
    sink->body->append(data, n);
    return n;
}

} // namespace

bool FetchUrl(const std::string& url, std::string& body, std::string& error, long timeoutSeconds, size_t maxBytes)
{
    body.clear();
    // Searching from position 0 only tests the prefix, and case counts.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        error = "only http and https addresses are fetched";
        return false;
    }
    // Runs once per process; a failed start is remembered and fails later calls too.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) {
        error = "the transfer library could not start";
        return false;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        error = "the transfer library could not start";
        return false;
    }
    Sink sink{&body, maxBytes};
    char message[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeoutSeconds);
    // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // Makes a status of 400 or above a failure instead of delivering the error page as the
    // document.
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, message);
    const CURLcode rc = curl_easy_perform(curl.get());
    if (rc != CURLE_OK) {
        error = sink.tooBig ? "the document is too large" : (message[0] ? message : curl_easy_strerror(rc));
        // Drops the part received before the failure.
        body.clear();
        return false;
    }
    return true;
}

} // namespace ui
