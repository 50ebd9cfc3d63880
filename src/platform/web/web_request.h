#pragma once
// Plain HTTP GET requests that run in the background on libcurl's multi interface. Nothing here
// starts a thread: a world's first request registers a frame service ("web requests") that
// calls PollAll once a frame from the main thread, which advances every pending transfer
// without blocking. Only this library links libcurl; the engine sees it as one frame service
// among others. Bodies are returned as text. Each request writes one log line when it ends; the
// URL there shows no user name or password and has its control characters escaped.
#include <cstddef>
#include <memory>
#include <string>

namespace engine {

struct WebRequestOptions {
    double timeoutSeconds = 10.0;  // whole transfer, connecting included
    std::size_t maxBodyBytes = 64 * 1024;
};

class WebRequest {
public:
    // Starts a GET of `url`. Only http and https are fetched; any other scheme finishes at once
    // as an error. The request stays registered until it finishes, so the caller may drop it.
    static std::shared_ptr<WebRequest> Get(std::string url, WebRequestOptions options = {});

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Finished: success, error, timeout, too large, or cancelled.
    bool done() const { return done_; }
    // Done with HTTP status 200..299 and a body within the limit.
    bool ok() const { return done_ && error_.empty(); }
    // HTTP status, 0 when no response came.
    long status() const { return status_; }
    // Body text ("" unless ok).
    const std::string& body() const { return body_; }
    // The body of an answer with an HTTP error status (outside 200..299), such as a 404 page,
    // when it came whole within the size limit; "" otherwise.
    const std::string& errorBody() const { return errorBody_; }
    // Short reason when !ok ("" when ok), e.g. "HTTP 404" or "timed out after 10 s".
    const std::string& error() const { return error_; }
    const std::string& url() const { return url_; }

    // Stops a pending request; it ends as an error "cancelled". No effect once done.
    void Cancel();

    // Advances every pending request without blocking; the frame service calls it once a frame.
    static void PollAll();
    static std::size_t Pending();
    // Tests only: polls, blocking briefly in curl each time, until every request is done or
    // `maxSeconds` of real time have passed.
    static void WaitAll(double maxSeconds);
    // For a simulated clock: blocks until every pending request has finished, so that game time
    // does not move while a request is in flight and its answer comes in the same frame on any
    // machine. Each request ends by its own time limit at the latest; one that curl has not
    // ended a second after it ends as timed out here.
    static void FinishPending();

private:
    struct Token {
        explicit Token() = default;
    };
    friend class WebRegistry;

public:
    // Public only so that std::make_shared can reach it; the Token keeps it out of other hands.
    WebRequest(Token, std::string url, WebRequestOptions options);

private:
    // Ends the request with `error` ("" for success) and writes its one log line.
    void Finish(std::string error);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);

    std::string url_;
    WebRequestOptions options_;
    void* handle_ = nullptr;  // the CURL easy handle while the transfer runs
    bool done_ = false;
    bool overLimit_ = false;
    long status_ = 0;
    std::string body_;
    std::string errorBody_;
    std::string error_;
    char curlError_[256] = {};
};

}  // namespace engine
