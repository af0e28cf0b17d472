#pragma once
// Handle<T>: a reference to an engine object (a GameObject or a Component) that reads as empty once
// the target has been destroyed. Game code keeps Handles, never raw pointers, to anything that can be
// destroyed; a destroyed service therefore looks absent instead of dangling.
#include <memory>
#include <type_traits>

namespace pb {

// Base of everything a Handle can point at. The lifetime token expires when the engine destroys the
// object (at the end of the frame in which Destroy was asked for), not when Destroy is called.
class Trackable {
 public:
  Trackable() = default;
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;
  virtual ~Trackable() = default;

  // Made at the first handle: most objects and components of a scene never have one, and a
  // scene is made and freed whole at every load. A target is given its first handle by the thread
  // that builds or runs it, never by two threads at once.
  std::weak_ptr<const void> LifetimeToken() const {
    if (!lifetime_ && !is_expired_) lifetime_ = std::make_shared<const char>('\0');
    return lifetime_;
  }
  bool IsAlive() const { return !is_expired_; }

 protected:
  void ExpireHandles() {
    lifetime_.reset();
    is_expired_ = true;
  }

 private:
  mutable std::shared_ptr<const char> lifetime_;
  bool is_expired_ = false;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  explicit Handle(T* target) : target_(target) {
    if (target) token_ = target->LifetimeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : Handle(other.Get()) {}

  // The target, or nullptr once it has been destroyed (or for an empty handle).
  T* Get() const { return token_.expired() ? nullptr : target_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsEmpty() const { return Get() == nullptr; }

  // Two handles are equal when they name the same live target, or are both empty.
  friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  T* target_ = nullptr;
  std::weak_ptr<const void> token_;
};

}  // namespace pb
