#include "platform/web/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace engine {

// Owns the curl multi handle of a world and keeps every pending request alive until it finishes,
// so a caller that drops its shared_ptr does not leak the transfer or cut it short.
class WebRegistry {
    struct Slot {
        std::unique_ptr<WebRegistry> registry{new WebRegistry};
        bool polled = false;  // the frame service that polls it is registered
    };

public:
    // The current world's, made with its first request. Making it registers the frame service
    // that advances its transfers once a frame.
    static WebRegistry& Get() {
        Slot& slot = World::Current().Get<Slot>();
        if (!slot.polled) [[unlikely]] {
            slot.polled = true;
            Engine::AddFrameService("web requests", [](float) { WebRequest::PollAll(); });
        }
        return *slot.registry;
    }
    // The current world's when it has made a request, else nullptr.
    static WebRegistry* Find() {
        const Slot* slot = World::Current().Find<Slot>();
        return slot ? slot->registry.get() : nullptr;
    }

    bool ready() const { return multi_ != nullptr; }

    bool Add(const std::shared_ptr<WebRequest>& request) {
        CURL* easy = static_cast<CURL*>(request->handle_);
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return false;
        pending_[easy] = request;
        return true;
    }

    // Takes the request out of the multi handle and frees its easy handle; returns the
    // registry's reference so the caller can finish it before it may be destroyed.
    std::shared_ptr<WebRequest> Remove(WebRequest& request) {
        CURL* easy = static_cast<CURL*>(request.handle_);
        std::shared_ptr<WebRequest> kept;
        if (easy == nullptr) return kept;
        auto it = pending_.find(easy);
        if (it != pending_.end()) {
            kept = std::move(it->second);
            pending_.erase(it);
            curl_multi_remove_handle(multi_, easy);
        }
        curl_easy_cleanup(easy);
        request.handle_ = nullptr;
        return kept;
    }

    void Poll() {
        if (pending_.empty()) return;
        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // The message does not survive removing its handle, so copy what is needed first.
            CURL* easy = msg->easy_handle;
            CURLcode result = msg->data.result;
            auto it = pending_.find(easy);
            if (it == pending_.end()) continue;
            std::shared_ptr<WebRequest> request = it->second;
            std::string error = Reason(*request, easy, result);
            Remove(*request);
            request->Finish(std::move(error));
        }
    }

    // Blocks in curl for at most `ms` waiting for socket activity.
    void Wait(int ms) {
        if (!pending_.empty()) curl_multi_poll(multi_, nullptr, 0, ms, nullptr);
    }

    std::size_t Pending() const { return pending_.size(); }

    // Polls until nothing is pending; a request still running a second past its time limit is
    // ended as timed out.
    void FinishAll() {
        using Clock = std::chrono::steady_clock;
        Poll();
        if (pending_.empty()) return;
        double longest = 0;
        for (const auto& [easy, request] : pending_)
            longest = std::max(longest, request->options_.timeoutSeconds);
        const auto deadline = Clock::now() + std::chrono::duration<double>(longest + 1.0);
        while (!pending_.empty() && Clock::now() < deadline) {
            Wait(50);
            Poll();
        }
        while (!pending_.empty()) {
            std::shared_ptr<WebRequest> request = pending_.begin()->second;
            Remove(*request);
            request->Finish("timed out after " + Seconds(request->options_.timeoutSeconds) + " s");
        }
    }

    ~WebRegistry() {
        // The world ends with transfers still running: free them quietly.
        for (auto& [easy, request] : pending_) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
            request->handle_ = nullptr;
        }
        pending_.clear();
        if (multi_ != nullptr) curl_multi_cleanup(multi_);
    }

private:
    WebRegistry() {
        // curl's global set-up belongs to the library, not to a world: done once and kept for
        // the rest of the process.
        static const bool globalReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (globalReady) multi_ = curl_multi_init();
    }

    static std::string Seconds(double seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", seconds);
        return text;
    }

    // A short, player-log friendly reason for a finished transfer, "" on success.
    static std::string Reason(WebRequest& request, CURL* easy, CURLcode result) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        request.status_ = status;
        const std::string limit =
            "body over " + std::to_string(request.options_.maxBodyBytes) + " bytes";
        switch (result) {
            case CURLE_OK:
                break;
            case CURLE_OPERATION_TIMEDOUT:
                return "timed out after " + Seconds(request.options_.timeoutSeconds) + " s";
            case CURLE_FILESIZE_EXCEEDED:
                return limit;
            case CURLE_WRITE_ERROR:
                if (request.overLimit_) return limit;
                return "could not store the body";
            case CURLE_COULDNT_CONNECT: {
                long osErrno = 0;
                curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
                if (osErrno == ECONNREFUSED) return "connection refused";
                return "could not connect";
            }
            case CURLE_COULDNT_RESOLVE_HOST:
                return "could not resolve host";
            case CURLE_UNSUPPORTED_PROTOCOL:
                // curl reads an answer without an HTTP status line as HTTP/0.9, which it refuses.
                if (std::strstr(request.curlError_, "HTTP/0.9")) return "the answer is not HTTP";
                return "unsupported scheme";
            case CURLE_WEIRD_SERVER_REPLY:
                return "the answer is not well-formed HTTP";
            case CURLE_TOO_MANY_REDIRECTS:
                return "too many redirects";
            default:
                if (request.curlError_[0] != '\0') return request.curlError_;
                return curl_easy_strerror(result);
        }
        if (status < 200 || status > 299) return "HTTP " + std::to_string(status);
        if (request.body_.size() > request.options_.maxBodyBytes) return limit;
        return "";
    }

    CURLM* multi_ = nullptr;
    std::map<CURL*, std::shared_ptr<WebRequest>> pending_;
};

namespace {

bool IsWebScheme(std::string_view url) {
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || url.substr(colon, 3) != "://") return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

// Milliseconds for curl's time limits; bad values fall back to the default limit.
long TimeoutMs(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) seconds = WebRequestOptions{}.timeoutSeconds;
    return static_cast<long>(std::ceil(std::min(seconds, 86400.0) * 1000.0));
}

}  // namespace

WebRequest::WebRequest(Token, std::string url, WebRequestOptions options)
    : url_(std::move(url)), options_(options) {}

WebRequest::~WebRequest() {
    if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, WebRequestOptions options) {
    options.timeoutSeconds = static_cast<double>(TimeoutMs(options.timeoutSeconds)) / 1000.0;
    auto request = std::make_shared<WebRequest>(Token{}, std::move(url), options);
    if (!IsWebScheme(request->url_)) {
        request->Finish("unsupported scheme");
        return request;
    }
    WebRegistry& registry = WebRegistry::Get();
    CURL* easy = registry.ready() ? curl_easy_init() : nullptr;
    if (easy == nullptr) {
        request->Finish("network unavailable");
        return request;
    }
    request->handle_ = easy;

    const long timeoutMs = TimeoutMs(request->options_.timeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 10000L));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "deerhunt");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->curlError_);
    // A declared Content-Length over the limit ends the transfer before any body is read;
    // OnBody catches bodies that arrive without one (and a zero limit, which curl reads as none).
    if (options.maxBodyBytes > 0)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(std::min<std::size_t>(
                             options.maxBodyBytes, static_cast<std::size_t>(1) << 40)));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());

    if (!registry.Add(request)) {
        registry.Remove(*request);
        request->Finish("network unavailable");
        return request;
    }
    return request;
}

std::size_t WebRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    const std::size_t bytes = size * count;
    const std::size_t limit = request->options_.maxBodyBytes;
    if (bytes > limit || request->body_.size() > limit - bytes) {
        request->overLimit_ = true;
        return 0;  // makes curl stop with a write error
    }
    request->body_.append(data, bytes);
    return bytes;
}

void WebRequest::Cancel() {
    if (done_) return;
    // Hold the registry's reference until Finish has run.
    std::shared_ptr<WebRequest> kept = WebRegistry::Get().Remove(*this);
    Finish("cancelled");
}

void WebRequest::Finish(std::string error) {
    done_ = true;
    error_ = std::move(error);
    if (error_.empty()) {
        Log::Debug("web request ok: " + PrintableUrl(url_) + " (HTTP " + std::to_string(status_) +
                   ", " + std::to_string(body_.size()) + " bytes)");
    } else {
        // An error page read whole is kept apart from the body of a good answer.
        if (status_ != 0 && (status_ < 200 || status_ > 299) && error_.starts_with("HTTP "))
            errorBody_ = std::move(body_);
        body_.clear();
        Log::Error("web request failed: " + PrintableUrl(url_) + ": " + Printable(error_));
    }
}

void WebRequest::PollAll() {
    if (WebRegistry* registry = WebRegistry::Find()) registry->Poll();
}

std::size_t WebRequest::Pending() {
    const WebRegistry* registry = WebRegistry::Find();
    return registry ? registry->Pending() : 0;
}

// A world that never made a request has nothing to finish: it gets no registry (nor curl's
// set-up, nor the frame service) from being asked every frame.
void WebRequest::FinishPending() {
    if (WebRegistry* registry = WebRegistry::Find()) registry->FinishAll();
}

void WebRequest::WaitAll(double maxSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(std::max(0.0, maxSeconds));
    WebRegistry* found = WebRegistry::Find();
    if (!found) return;
    WebRegistry& registry = *found;
    registry.Poll();
    while (registry.Pending() > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        registry.Wait(static_cast<int>(std::min<long long>(left.count(), 50)));
        registry.Poll();
    }
}

}  // namespace engine
