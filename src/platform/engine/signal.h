#pragma once
// A signal: a list of listeners, called in the order they connected. Connecting hands back a
// Connection that keeps the listener connected for as long as it lives, so a listener goes with
// the object that holds its connection. A second listener joins the first; none replaces another.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Connection {
public:
    Connection() = default;
    Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            disconnect_ = std::exchange(other.disconnect_, {});
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    // Takes the listener off its signal (nothing when it is off already or the signal is gone);
    // a listener taken off while the signal calls its listeners is not called any more.
    void Disconnect() {
        if (auto off = std::exchange(disconnect_, {})) off();
    }
    bool connected() const { return static_cast<bool>(disconnect_); }

private:
    template <class... Args>
    friend class Signal;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}

    std::function<void()> disconnect_;
};

template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    // Adds `listener` after the ones connected before; it stays until the Connection goes.
    [[nodiscard]] Connection Connect(Listener listener) {
        auto entry = std::make_shared<Entry>(Entry{std::move(listener), true});
        listeners_->push_back(entry);
        return Connection(
            [list = std::weak_ptr<List>(listeners_), weak = std::weak_ptr<Entry>(entry)] {
                const auto e = weak.lock();
                if (!e) return;
                e->live = false;
                if (const auto l = list.lock()) std::erase(*l, e);
            });
    }

    // Calls every listener connected now, oldest first. Listeners may connect and disconnect
    // others meanwhile: new ones wait for the next call, removed ones are skipped.
    void Emit(Args... args) const {
        const List now = *listeners_;
        for (const auto& e : now)
            if (e->live && e->fn) e->fn(args...);
    }

    std::size_t listenerCount() const { return listeners_->size(); }

private:
    struct Entry {
        Listener fn;
        bool live;
    };
    using List = std::vector<std::shared_ptr<Entry>>;

    // Shared with the connections, which may outlive the signal.
    std::shared_ptr<List> listeners_ = std::make_shared<List>();
};

}  // namespace engine
