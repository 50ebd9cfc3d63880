// Web requests on the simulated clock: the headless runner and the scenario runner hold game time
// while a request is in flight, so its answer comes in the same frame however long the server
// takes (up to the request's own time limit) and however fast the machine runs.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/headless.h"
#include "app/scenario.h"
#include "platform/engine/engine.h"
#include "platform/engine/world.h"
#include "platform/web/web_request.h"

namespace {

using namespace engine;

// The frame and game time at which the request a scene starts on its first frame reads done.
struct Answer {
    std::int64_t frame = -1;
    double gameTime = -1;
    bool ok = false;
    std::string error;
};
Answer answer;
std::string requestUrl;
double requestLimit = 10;

class Asker : public Component {
public:
    void Start() override {
        WebRequestOptions options;
        options.timeoutSeconds = requestLimit;
        request_ = WebRequest::Get(requestUrl, options);
    }
    void Update() override {
        if (answer.frame >= 0 || !request_ || !request_->done()) return;
        answer = {Time::frameCount(), Time::time(), request_->ok(), request_->error()};
    }

private:
    std::shared_ptr<WebRequest> request_;
};

// Answers /slow after `delay` of real time; /silent never within the tests' short limit.
class SlowServer {
public:
    explicit SlowServer(std::chrono::milliseconds delay) {
        server_.Get("/slow", [delay](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(delay);
            res.set_content("true", "text/plain");
        });
        server_.Get("/silent", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            res.set_content("late", "text/plain");
        });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~SlowServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

class SimulatedClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
        answer = {};
        SceneManager::SetBuildList(
            {{0, "Asking", [] { GameObject::Create("Asker")->AddComponent<Asker>(); }}});
    }
    void TearDown() override { WebRequest::WaitAll(5); }

    std::optional<engine::World> world_;
};

TEST_F(SimulatedClockTest, TheAnswerComesOnTheNextFrameHoweverLongTheServerTakes) {
    struct C {
        const char* name;
        int delayMs;
        const char* path;
        double limit;
        bool ok;
        std::string error;
    };
    const std::vector<C> cases = {
        {"a quick answer", 0, "/slow", 10, true, ""},
        {"an answer after 0.4 s of real time", 400, "/slow", 10, true, ""},
        {"no answer within the request's limit of 0.3 s", 0, "/silent", 0.3, false,
         "timed out after 0.3 s"},
    };
    for (const C& c : cases) {
        for (const char* runner : {"headless", "scenario"}) {
            SetUp();
            SlowServer server{std::chrono::milliseconds(c.delayMs)};
            requestUrl = server.Url(c.path);
            requestLimit = c.limit;
            if (std::string(runner) == "headless") {
                ASSERT_EQ(app::RunHeadless({60, 1.0, {}}), 0) << c.name;
            } else {
                std::ostringstream out, err;
                ASSERT_EQ(app::ScenarioRunner::Run("load 0\nframes 59\n", {}, out, err), 0)
                    << c.name << err.str();
            }
            // Started on the scene's first frame, done when the second frame looks.
            EXPECT_EQ(answer.frame, 2) << c.name << " (" << runner << ")";
            EXPECT_NEAR(answer.gameTime, 2 / 60.0, 1e-6) << c.name << " (" << runner << ")";
            EXPECT_EQ(answer.ok, c.ok) << c.name << " (" << runner << ")";
            EXPECT_EQ(answer.error, c.error) << c.name << " (" << runner << ")";
            TearDown();
        }
    }
}

}  // namespace
