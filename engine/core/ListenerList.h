#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Lifetime.h"

namespace engine {

namespace detail {
struct ListenerControl {
    bool removed = false;
};
}  // namespace detail

// A plain (copyable) handle on a registration that belongs to someone else, usually a Scope: it can
// end the registration early but does not end it by going away.
class ListenerRef {
  public:
    ListenerRef() = default;
    explicit ListenerRef(std::weak_ptr<detail::ListenerControl> c) : control_(std::move(c)) {}
    void cancel() {
        if (auto c = control_.lock()) c->removed = true;
    }
    bool active() const {
        auto c = control_.lock();
        return c && !c->removed;
    }

  private:
    std::weak_ptr<detail::ListenerControl> control_;
};

// An RAII handle on one registration: a listener, a frame tick, a key or life-cycle listener, an
// app event. Ending it (reset() or destruction) removes the registration at once, even in the middle
// of a dispatch; it is harmless once the list itself is gone.
class [[nodiscard]] Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::weak_ptr<detail::ListenerControl> c) : control_(std::move(c)) {}
    Subscription(Subscription&& o) noexcept : control_(std::move(o.control_)) { o.control_.reset(); }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            control_ = std::move(o.control_);
            o.control_.reset();
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto c = control_.lock()) c->removed = true;
        control_.reset();
    }
    bool active() const {
        auto c = control_.lock();
        return c && !c->removed;
    }
    // Lets the registration live on without this handle; it then ends with its owner (a Scope), or
    // with the list. Returns a handle that can still end it early.
    ListenerRef release() {
        ListenerRef r(control_);
        control_.reset();
        return r;
    }

  private:
    std::weak_ptr<detail::ListenerControl> control_;
};

// Listeners called in the order added, with one rule for change during a walk, used by every list
// in the engine: a listener added while the list is being walked first runs on the next walk; one
// removed (or whose owner ended) is never called after its removal, even later in the same walk.
// Entries are boxed, so a listener that adds listeners never moves itself.
template <typename Signature>
class ListenerList {
  public:
    using Listener = std::function<Signature>;
    using Owner = std::weak_ptr<const void>;

    // `owner`, when given, ends the listener when it expires (a Scope's token).
    Subscription add(Listener listener, Owner owner = {}) {
        auto e = std::make_unique<Entry>();
        e->fn = std::move(listener);
        e->control = std::make_shared<detail::ListenerControl>();
        e->owner = std::move(owner);
        Subscription s(e->control);
        if (depth_ == 0) std::erase_if(entries_, [](const auto& x) { return !x->live(); });
        entries_.push_back(std::move(e));
        return s;
    }
    size_t size() const {
        size_t n = 0;
        for (auto& e : entries_) n += e->live();
        return n;
    }
    bool empty() const { return size() == 0; }

    // visit(listener) for every live listener present when the walk began, oldest first.
    template <typename Visit>
    void forEach(Visit visit) {
        walk(false, [&](Listener& fn) { return visit(fn), false; });
    }
    // The same, newest first, stopping at the first visit that returns true.
    template <typename Visit>
    bool forEachNewestUntil(Visit visit) {
        return walk(true, visit);
    }

  private:
    struct Entry {
        Listener fn;
        std::shared_ptr<detail::ListenerControl> control;
        OwnerWatch owner;
        bool live() const { return !control->removed && !owner.ended(); }
    };

    template <typename Visit>
    bool walk(bool newestFirst, Visit&& visit) {
        const size_t count = entries_.size();
        bool stopped = false;
        // A listener that throws ends the walk, but the list still leaves it whole: the depth drops
        // and the removed are swept, so later adds and walks behave.
        struct Depth {
            ListenerList& list;
            explicit Depth(ListenerList& l) : list(l) { ++list.depth_; }
            ~Depth() {
                if (--list.depth_ == 0)
                    std::erase_if(list.entries_, [](const auto& e) { return !e->live(); });
            }
        } depth(*this);
        for (size_t k = 0; k < count && !stopped; ++k) {
            Entry* e = entries_[newestFirst ? count - 1 - k : k].get();
            if (e->live() && e->fn) stopped = visit(e->fn);
        }
        return stopped;
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    int depth_ = 0;
};

}  // namespace engine
