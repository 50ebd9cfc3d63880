// Every test runs in a world of its own: made before the test's fixture is built and destroyed
// after the fixture is gone, so no object, clock, log line, stored value or listener of one test
// reaches the next. A test that wants a second fresh world makes one (engine::World), which is
// current until it is destroyed.
#include <gtest/gtest.h>

#include <optional>

#include "platform/engine/world.h"

namespace {

class WorldPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { world_.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override { world_.reset(); }

    std::optional<engine::World> world_;
};

// Listeners added before the tests start are called for every test; gtest owns the listener.
const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new WorldPerTest);
    return true;
}();

}  // namespace
