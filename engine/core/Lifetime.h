#pragma once
#include <memory>
#include <utility>

namespace engine {

// An alive-token: whoever holds a `Watch` of an owner can tell, safely, whether the owner still exists.
// Owners end their life with end() (or destruction); watchers then see expired().
class Lifetime {
  public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) : Lifetime() {}  // a copy is a new life, never the same token
    Lifetime& operator=(const Lifetime&) { return *this; }
    std::weak_ptr<char> watch() const { return token_; }
    void end() { token_.reset(); }
    bool alive() const { return static_cast<bool>(token_); }

  private:
    std::shared_ptr<char> token_;
};

// What a registration (a timer, a tween, a listener) belongs to: a Scope's token, or nothing.
// ended() is true once an owner it was given has gone; a registration with no owner never ends so.
class OwnerWatch {
  public:
    OwnerWatch() = default;
    OwnerWatch(std::weak_ptr<const void> owner)  // NOLINT: implicit on purpose
        : owner_(std::move(owner)),
          owned_(owner_.owner_before(std::weak_ptr<const void>{}) ||
                 std::weak_ptr<const void>{}.owner_before(owner_)) {}
    bool ended() const { return owned_ && owner_.expired(); }

  private:
    std::weak_ptr<const void> owner_;
    bool owned_ = false;
};

// A weak reference to an object that owns a Lifetime: get() is null once the object is gone.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* p)
        : ptr_(p),
          watch_(p ? p->lifetime().watch() : std::weak_ptr<char>()) {}  // NOLINT: implicit on purpose
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.get()), watch_(other.watch_) {}
    T* get() const { return watch_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { ptr_ = nullptr, watch_.reset(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }

  private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::weak_ptr<char> watch_;
};

}  // namespace engine
