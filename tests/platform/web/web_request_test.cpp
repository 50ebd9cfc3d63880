/*
 * Runs WebRequest against a local HTTP server, with a route for each behaviour of interest: plain
 * and chunked bodies, error statuses, redirects, and answers that stall. A test starts a request
 * with Get(), drives the transfers with PollAll() or WaitAll(), then checks the finished request
 * together with its log line. Pending requests and log lines are reached through static calls, so
 * teardown finishes the transfers first and then checks that none is left. The server runs on its
 * own thread, and handlers that stall wait on a flag that teardown sets before it stops the
 * server.
 */
#include "platform/web/web_request.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace {

using engine::Log;
using engine::LogStream;
using engine::WebRequest;
using engine::WebRequestOptions;

constexpr double kWaitLimit = 10.0;  // upper bound for a test's transfers; they end far sooner

// True when a line of `stream` mentions both `url` and `text`.
bool Logged(LogStream stream, const std::string& url, const std::string& text) {
    // Both texts must stand in the same line, so one request's address cannot pair with another's
    // error. The address must be given as the log shows it, which can differ from the one
    // requested.
    for (const auto& line : Log::Lines())
        if (line.stream == stream && line.text.find(url) != std::string::npos &&
            line.text.find(text) != std::string::npos)
            return true;
    return false;
}

// A port on 127.0.0.1 that nobody listens on: bound once by us and closed again.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system to pick a free port; getsockname() below then tells which one it was.
    // listen() is not called, so nothing accepts connections there.
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    // The address holds the port in network byte order, so it is converted back before it goes
    // into a URL as text.
    return ntohs(addr.sin_port);
}

// A local HTTP server with one route per behaviour the requests must handle.
class WebRequestTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        // The world comes first, then the routes, and the server thread last, so the routes are in
        // place before the first request is served.
        world_.emplace();
        Log::SetEcho(false);
        server_.Get("/body", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello deer", "text/plain");
        });
        server_.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server error", "text/plain");
        });
        // /sized/N answers N bytes with a Content-Length; /chunked/N sends them without one.
        server_.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // total is captured by value because the library calls the content provider after this
            // handler has returned.
            const std::size_t total = std::stoul(req.matches[1]);
            res.set_chunked_content_provider(
                "text/plain", [total](std::size_t offset, httplib::DataSink& sink) {
                    // offset is the number of bytes sent so far. /chunked/1000 sends ten pieces of
                    // 100, then the call with offset 1000 ends the body; a total that is not a
                    // multiple of 100 gets a shorter last piece.
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    std::string piece(std::min<std::size_t>(100, total - offset), 'x');
                    return sink.write(piece.data(), piece.size());
                });
        });
        // Sends N bytes without a length, then stalls: only a client that stops reading at its
        // limit gets an answer before its time runs out.
        server_.Get(
            R"(/stalling/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
                const std::size_t total = std::stoul(req.matches[1]);
                res.set_chunked_content_provider(
                    "text/plain", [this, total](std::size_t offset, httplib::DataSink& sink) {
                        if (offset >= total) {
                            // Reached once the bytes are out, so the body neither grows nor ends.
                            // With /stalling/1500 and a limit of 1000, the client has already
                            // received enough to give up.
                            WaitForRelease();
                            sink.done();
                            return true;
                        }
                        std::string piece(std::min<std::size_t>(100, total - offset), 'x');
                        return sink.write(piece.data(), piece.size());
                    });
            });
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/body");
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            // The status stays 302 in the expected result, because the refusal concerns the
            // redirect's target, after the server has answered.
            res.set_redirect("file:///etc/passwd");
        });
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            // Points at itself, so following it can end only through the client's limit on
            // redirects.
            res.set_redirect("/loop");
        });
        // Accepts the request and never answers until the test releases it at teardown.
        server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            WaitForRelease();
            res.set_content("late", "text/plain");
        });
        // One request per connection, so stopping never waits out an idle keep-alive.
        server_.set_keep_alive_max_count(1);
        // Lets the system choose the port, so runs side by side do not collide. Url() depends on
        // port_ and is usable from here on.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // The socket already listens after binding, so requests queue until the loop runs.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() is ignored until the accept loop has started, so let it start first.
        while (!server_.is_running()) std::this_thread::yield();
    }

    void TearDown() override {
        // The order matters: transfers end first, then the flag is set and the waiting handlers
        // are woken, and then the server stops. A handler still waiting would keep the server
        // thread from ending, and join() would hang.
        WebRequest::WaitAll(kWaitLimit);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
        EXPECT_EQ(WebRequest::Pending(), 0u);
    }

    void WaitForRelease() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The flag is checked under the lock before and after sleeping, so an early wake-up does
        // no harm and a handler that arrives after the release does not wait. Several handlers can
        // wait at once, which is why teardown uses notify_all().
        released_.wait(lock, [this] { return release_; });
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    // Guarded by mutex_. It goes from false to true once, at teardown, and is not set back,
    // because gtest builds a new fixture object for each test.
    bool release_ = false;
};

TEST_F(WebRequestTest, FinishesEachKindOfAnswer) {
    struct Case {
        std::string name;
        std::string url;  // a path on the test server, or a whole URL
        WebRequestOptions options;
        bool ok;
        // The last HTTP status received, kept when the request fails afterwards: a body over the
        // limit still shows 200, a refused redirect 302.
        long status;
        // Empty for failed requests, even where part of a body arrived; an error page is not
        // reported here either.
        std::string body;
        std::string error;
    };
    // The options are a timeout in seconds and the largest body in bytes. Exactly 1000 bytes pass
    // with this one and 1001 fail.
    const WebRequestOptions small{10.0, 1000};
    // With no room at all an empty answer still succeeds, while a single byte is already too much.
    const WebRequestOptions none{10.0, 0};
    const std::vector<Case> cases = {
        {"body", Url("/body"), {}, true, 200, "hello deer", ""},
        {"scheme in capitals",
         "HTTP://127.0.0.1:" + std::to_string(port_) + "/body",
         {},
         true,
         200,
         "hello deer",
         ""},
        {"redirect followed", Url("/redirect"), {}, true, 200, "hello deer", ""},
        {"empty body with no room", Url("/empty"), none, true, 200, "", ""},
        {"body exactly at the limit", Url("/sized/1000"), small, true, 200, std::string(1000, 'x'),
         ""},
        {"chunked body exactly at the limit", Url("/chunked/1000"), small, true, 200,
         std::string(1000, 'x'), ""},
        {"not found", Url("/missing"), {}, false, 404, "", "HTTP 404"},
        {"server error", Url("/broken"), {}, false, 500, "", "HTTP 500"},
        {"declared length over the limit", Url("/sized/1001"), small, false, 200, "",
         "body over 1000 bytes"},
        {"chunked body over the limit", Url("/chunked/5000"), small, false, 200, "",
         "body over 1000 bytes"},
        {"endless body stopped at the limit", Url("/stalling/1500"), small, false, 200, "",
         "body over 1000 bytes"},
        {"default limit", Url("/sized/70000"), {}, false, 200, "", "body over 65536 bytes"},
        {"any body with no room", Url("/body"), none, false, 200, "", "body over 0 bytes"},
        {"redirect to a file", Url("/to-file"), {}, false, 302, "", "unsupported scheme"},
        {"redirect loop", Url("/loop"), {}, false, 302, "", "too many redirects"},
    };

    // A few at a time run side by side on the one multi handle (the test server's listen
    // backlog is short; more would wait for the kernel to retry the connection).
    constexpr std::size_t kSideBySide = 4;
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (std::size_t first = 0; first < cases.size(); first += kSideBySide) {
        for (std::size_t i = first; i < std::min(cases.size(), first + kSideBySide); ++i)
            requests.push_back(WebRequest::Get(cases[i].url, cases[i].options));
        // Get() only starts a transfer, so the whole batch is still pending here. The 15 cases
        // make batches of 4, 4, 4 and 3; for the last one, first is 12 and 15 - 12 = 3 are
        // pending.
        EXPECT_EQ(WebRequest::Pending(), requests.size() - first);
        WebRequest::WaitAll(kWaitLimit);
        EXPECT_EQ(WebRequest::Pending(), 0u);
    }

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Requests were added in the order of the cases, so the same index fits both.
        const WebRequest& r = *requests[i];
        EXPECT_TRUE(r.done()) << c.name;
        EXPECT_EQ(r.ok(), c.ok) << c.name << ": " << r.error();
        EXPECT_EQ(r.status(), c.status) << c.name;
        EXPECT_EQ(r.body(), c.body) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name;
        EXPECT_EQ(r.url(), c.url) << c.name;
        if (c.ok)
            EXPECT_TRUE(Logged(LogStream::Debug, c.url, "ok")) << c.name;
        else
            EXPECT_TRUE(Logged(LogStream::Error, c.url, c.error)) << c.name;
    }
    // Holds for redirects too: the hops in between must not write lines of their own, only the
    // final outcome does.
    EXPECT_EQ(Log::Lines().size(), cases.size()) << "one log line per request";
}

TEST_F(WebRequestTest, AnErrorStatusKeepsItsPageApartFromTheBody) {
    struct Case {
        const char* name;
        std::string url;
        WebRequestOptions options;
        long status;
        std::string errorBody;
    };
    // The page "no such page" has 12 bytes, so a limit of 5 drops it, yet the result stays a 404
    // rather than turning into a size error. A success leaves errorBody() empty, and so does a
    // connection that brought no answer, whose status is 0.
    const std::vector<Case> cases = {
        {"not found", Url("/missing"), {}, 404, "no such page"},
        {"server error", Url("/broken"), {}, 500, "server error"},
        {"a page over the limit", Url("/missing"), {10.0, 5}, 404, ""},
        {"a good answer", Url("/body"), {}, 200, ""},
        {"no answer", "http://127.0.0.1:1/x", {}, 0, ""},
    };
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (const Case& c : cases) requests.push_back(WebRequest::Get(c.url, c.options));
    WebRequest::WaitAll(kWaitLimit);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const WebRequest& r = *requests[i];
        EXPECT_TRUE(r.done()) << cases[i].name;
        EXPECT_EQ(r.status(), cases[i].status) << cases[i].name;
        EXPECT_EQ(r.errorBody(), cases[i].errorBody) << cases[i].name;
        // The successful case does have a body, so the check for an empty one applies to failures
        // alone.
        if (!r.ok()) {
            EXPECT_EQ(r.body(), "") << cases[i].name;
        }
    }
}

TEST_F(WebRequestTest, RefusedConnectionEndsAsError) {
    // The port is free again by now, so connecting to it is refused instead of waiting for a
    // timeout.
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/body";
    auto request = WebRequest::Get(url);
    WebRequest::WaitAll(kWaitLimit);
    ASSERT_TRUE(request->done());
    EXPECT_FALSE(request->ok());
    EXPECT_EQ(request->status(), 0);
    EXPECT_EQ(request->error(), "connection refused");
    EXPECT_EQ(request->body(), "");
    EXPECT_TRUE(Logged(LogStream::Error, url, "connection refused"));
}

// A server that answers with something other than HTTP (an SSH server, say) is named for what
// it is, not taken for a wrong scheme.
TEST_F(WebRequestTest, AnAnswerThatIsNotHttpSaysSo) {
    for (const std::string& answer :
         {std::string("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n"), std::string("\x15\x03\x01\x00\x02")}) {
        // A bare socket is needed because the HTTP library would wrap the answer in a proper
        // response. It listens before the request starts, so the connection can queue until the
        // thread accepts it.
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        socklen_t len = sizeof addr;
        // Overwrites addr with the address really bound, including the port the system chose; the
        // URL below is built from it.
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        std::thread server([listener, answer] {
            const int client = accept(listener, nullptr, nullptr);
            if (client < 0) return;
            // Sent without waiting for the request, as a server that speaks first would do.
            // MSG_NOSIGNAL makes a connection already closed by the client an error code instead
            // of a SIGPIPE that would end the test program.
            const ssize_t sent = send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            static_cast<void>(sent);
            char request[4096];
            // Takes in the client's request before closing. Closing a TCP socket with unread data
            // can reset the connection, and the client might then lose the answer it is meant to
            // judge.
            static_cast<void>(recv(client, request, sizeof request, 0));
            close(client);
        });
        const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
        auto request = WebRequest::Get(url);
        WebRequest::WaitAll(kWaitLimit);
        // The thread uses the listener, so it must end before the descriptor is closed.
        server.join();
        close(listener);
        ASSERT_TRUE(request->done());
        EXPECT_FALSE(request->ok());
        EXPECT_EQ(request->error(), "the answer is not HTTP") << engine::Printable(answer);
        EXPECT_TRUE(Logged(LogStream::Error, url, "the answer is not HTTP"));
        EXPECT_FALSE(Log::Contains("unsupported scheme"));
    }
}

TEST_F(WebRequestTest, SilentServerTimesOut) {
    // Half a second is far below kWaitLimit, so the request's own timeout ends it and not the
    // limit of WaitAll().
    auto request = WebRequest::Get(Url("/hang"), {0.5, 1000});
    // Polling never blocks on the silent server.
    for (int i = 0; i < 3; ++i) WebRequest::PollAll();
    EXPECT_FALSE(request->done());
    EXPECT_EQ(WebRequest::Pending(), 1u);

    WebRequest::WaitAll(kWaitLimit);
    ASSERT_TRUE(request->done());
    EXPECT_FALSE(request->ok());
    // No response line arrived, so there is no status to report, and 0 stands for that.
    EXPECT_EQ(request->status(), 0);
    EXPECT_EQ(request->error(), "timed out after 0.5 s");
    EXPECT_TRUE(Logged(LogStream::Error, Url("/hang"), "timed out after 0.5 s"));
}

TEST_F(WebRequestTest, OtherSchemesFinishAtOnce) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"file", "file:///etc/passwd"},
        {"ftp", "ftp://127.0.0.1:" + std::to_string(port_) + "/body"},
        {"scheme only looks like http", "httpx://127.0.0.1:" + std::to_string(port_) + "/"},
        {"missing slashes", "http:127.0.0.1/body"},
        {"javascript", "javascript:alert(1)"},
        {"no scheme", "127.0.0.1/body"},
        {"empty", ""},
    };
    for (const auto& [name, url] : cases) {
        // Marks where this case's log lines begin, since the log keeps growing through the loop; a
        // match from an earlier case must not count.
        const std::size_t from = Log::Lines().size();
        auto request = WebRequest::Get(url);
        EXPECT_TRUE(request->done()) << name;
        EXPECT_FALSE(request->ok()) << name;
        EXPECT_EQ(request->error(), "unsupported scheme") << name;
        EXPECT_EQ(request->status(), 0) << name;
        EXPECT_EQ(WebRequest::Pending(), 0u) << name;
        ASSERT_EQ(Log::Lines().size(), from + 1) << name;
        EXPECT_EQ(Log::Lines().back().stream, LogStream::Error) << name;
        EXPECT_TRUE(Log::Contains("unsupported scheme", from)) << name;
    }
}

TEST_F(WebRequestTest, LoggedUrlsHideCredentialsAndEscapeControlCharacters) {
    struct Case {
        std::string name;
        std::string url;
        // The complete expected log text. Compared as a whole, it shows that the user part is cut
        // out while host and path stay, and that a line break is written as \x0a. Left as it is,
        // the break would make the rest of the address look like a log entry of its own.
        std::string line;
    };
    const std::string host = "127.0.0.1:" + std::to_string(port_);
    const std::vector<Case> cases = {
        {"user and password on a fetched link", "http://deer:s3cret@" + host + "/body",
         "web request ok: http://" + host + "/body (HTTP 200, 10 bytes)"},
        {"user and password on a failed link", "http://deer:s3cret@" + host + "/missing",
         "web request failed: http://" + host + "/missing: HTTP 404"},
        {"forged line in a refused link", "ftp://u:p@x/\n[debug] web request ok: fake",
         "web request failed: ftp://x/\\x0a[debug] web request ok: fake: unsupported scheme"},
    };
    for (const Case& c : cases) {
        // Taken before Get(), because a refused scheme is logged during that call while the others
        // are logged as they finish.
        const std::size_t from = Log::Count();
        auto request = WebRequest::Get(c.url);
        WebRequest::WaitAll(kWaitLimit);
        ASSERT_TRUE(request->done()) << c.name;
        ASSERT_EQ(Log::Count(), from + 1) << c.name;
        EXPECT_EQ(Log::Lines().back().text, c.line) << c.name;
        EXPECT_EQ(Log::Lines().back().text.find("s3cret"), std::string::npos) << c.name;
    }
}

TEST_F(WebRequestTest, CancelEndsAPendingRequestOnly) {
    auto hanging = WebRequest::Get(Url("/hang"));
    auto finished = WebRequest::Get(Url("/body"));
    // The silent one keeps WaitAll from returning early, so wait in short, bounded slices.
    for (int i = 0; i < 200 && !finished->done(); ++i) WebRequest::WaitAll(0.05);
    ASSERT_TRUE(finished->ok());
    ASSERT_FALSE(hanging->done());

    // Takes effect during the call: the request is done, logged and off the pending list without
    // another poll. The server's handler stays blocked until teardown.
    hanging->Cancel();
    EXPECT_TRUE(hanging->done());
    EXPECT_FALSE(hanging->ok());
    EXPECT_EQ(hanging->error(), "cancelled");
    EXPECT_EQ(WebRequest::Pending(), 0u);
    EXPECT_TRUE(Logged(LogStream::Error, Url("/hang"), "cancelled"));

    // Cancelling what is already done changes nothing.
    const std::size_t lines = Log::Lines().size();
    hanging->Cancel();
    finished->Cancel();
    EXPECT_EQ(hanging->error(), "cancelled");
    EXPECT_TRUE(finished->ok());
    EXPECT_EQ(finished->body(), "hello deer");
    EXPECT_EQ(Log::Lines().size(), lines);
}

TEST_F(WebRequestTest, DroppedRequestsStillFinishAndAreFreed) {
    // The shared pointer returned by Get() is a temporary that dies at the end of the statement,
    // and a weak pointer does not keep the request alive. What holds it from here on is the
    // registry of running requests.
    std::weak_ptr<WebRequest> answered = WebRequest::Get(Url("/body"));
    std::weak_ptr<WebRequest> silent = WebRequest::Get(Url("/hang"), {0.5, 1000});
    // The registry keeps both alive while they run.
    EXPECT_FALSE(answered.expired());
    EXPECT_FALSE(silent.expired());
    EXPECT_EQ(WebRequest::Pending(), 2u);

    WebRequest::WaitAll(kWaitLimit);
    EXPECT_EQ(WebRequest::Pending(), 0u);
    // Expired pointers show that the registry lets go of a request once it ends, whether by an
    // answer or by a timeout. The log lines below show that both still ran to their end.
    EXPECT_TRUE(answered.expired());
    EXPECT_TRUE(silent.expired());
    EXPECT_TRUE(Logged(LogStream::Debug, Url("/body"), "ok"));
    EXPECT_TRUE(Logged(LogStream::Error, Url("/hang"), "timed out"));
}

TEST_F(WebRequestTest, BadTimeoutFallsBackToTheDefault) {
    // NaN needs a case of its own because it compares false with everything, so a check for
    // timeout <= 0 would miss it. Taken literally, 0 or -1 would leave no time for the answer, yet
    // the request must succeed.
    for (double timeout : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        auto request = WebRequest::Get(Url("/body"), {timeout, 1000});
        WebRequest::WaitAll(kWaitLimit);
        EXPECT_TRUE(request->ok()) << timeout << ": " << request->error();
    }
}

}  // namespace
