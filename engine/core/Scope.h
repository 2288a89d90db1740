#pragma once
#include <memory>
#include <vector>

namespace engine {

// What a screen or a part of one schedules and subscribes to (timers, tweens, sequences, frame
// ticks, key, app-event and life-cycle listeners) belongs to a Scope: every registration made
// through it carries the scope's token and dies, silently, the moment the scope ends. The scene
// manager ends a screen's scope before its destroy step, so no callback of a dead screen ever runs.
//
// A scope may be the child of another: it ends with its parent, or on its own. renew() ends what
// the scope holds and opens a fresh one under the same parent (a spin's stop schedule belongs to
// that spin: the next spin renews it).
class Scope {
  public:
    using Token = std::weak_ptr<const void>;

    Scope() : state_(std::make_shared<State>()) {}
    explicit Scope(Scope& parent) : parent_(parent.state_), child_(true) { open(); }
    ~Scope() { end(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    Token token() const { return state_->token; }
    bool alive() const { return static_cast<bool>(state_->token); }
    void end() { state_->end(); }
    void renew() {
        end();
        open();
    }

  private:
    struct State {
        std::shared_ptr<const char> token = std::make_shared<const char>(0);
        std::vector<std::weak_ptr<State>> children;
        void end() {
            token.reset();
            auto kids = std::move(children);
            children.clear();
            for (auto& c : kids)
                if (auto s = c.lock()) s->end();
        }
    };
    void open() {
        state_ = std::make_shared<State>();
        if (!child_) return;
        auto parent = parent_.lock();
        if (!parent || !parent->token) {  // born into an ended parent: ended from the start
            state_->token.reset();
            return;
        }
        std::erase_if(parent->children, [](const auto& c) { return c.expired(); });
        parent->children.push_back(state_);
    }

    std::weak_ptr<State> parent_;
    bool child_ = false;
    std::shared_ptr<State> state_;
};

}  // namespace engine
