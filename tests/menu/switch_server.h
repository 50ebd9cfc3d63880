#pragma once
// A local HTTP server on 127.0.0.1 (an ephemeral port) that plays the remote rating switch:
// /switch answers the body the test sets, /broken answers 500 with the page "true", /missing a
// 404 page, /hang accepts the request and never answers until the server stops. ClosedPort() is a
// port nobody listens on.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/web/web_request.h"

namespace menu_test {

class SwitchServer {
public:
    SwitchServer() {
        server_.Get("/switch", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++requests_;
            res.set_content(body_, "text/plain");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("true", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html><body>Not Found</body></html>", "text/html");
        });
        server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            released_.wait(lock, [this] { return release_; });
            res.set_content("true", "text/plain");
        });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~SwitchServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    SwitchServer(const SwitchServer&) = delete;
    SwitchServer& operator=(const SwitchServer&) = delete;

    void SetBody(std::string body) {
        std::lock_guard<std::mutex> lock(mutex_);
        body_ = std::move(body);
    }
    int requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    bool listening() const { return port_ > 0; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // A port on 127.0.0.1 that nobody listens on: bound once and closed again.
    static std::string ClosedUrl() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/switch";
    }

    // Time limit the tests give their requests, in seconds of real time, so that a server that
    // never answers ends the request quickly; and how long a test lets transfers run at most.
    static constexpr double kShortTimeLimit = 0.3;
    static constexpr double kTransferLimit = 10.0;
    // Lets every pending request finish (answered, refused or timed out).
    static void FinishRequests() { engine::WebRequest::WaitAll(kTransferLimit); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::string body_;
    int requests_ = 0;
};

}  // namespace menu_test
