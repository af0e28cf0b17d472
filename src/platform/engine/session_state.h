#pragma once
// SessionState: the mutable state of one game session, held by its engine and destroyed with it.
// The game keeps everything that outlives a scene here (services/game_state.h), never in static
// data, so a fresh engine starts from a fresh state and nothing leaks from one session (or test)
// into the next.
//
// It holds one value per type, made with its default constructor the first time it is asked for.
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace pb {

class SessionState {
 public:
  SessionState() = default;
  SessionState(const SessionState&) = delete;
  SessionState& operator=(const SessionState&) = delete;

  template <class T>
  T& Get() {
    // By the address of the type's type_info first, found without hashing the type's name (the
    // game asks many times a frame); the type_index map decides.
    Slot*& known = by_address_[&typeid(T)];
    if (!known) {
      std::unique_ptr<Slot>& slot = slots_[std::type_index(typeid(T))];
      if (!slot) slot = std::make_unique<Holder<T>>();
      known = slot.get();
    }
    return static_cast<Holder<T>&>(*known).value;
  }

 private:
  struct Slot {
    virtual ~Slot() = default;
  };
  template <class T>
  struct Holder final : Slot {
    T value{};
  };
  std::unordered_map<std::type_index, std::unique_ptr<Slot>> slots_;
  std::unordered_map<const std::type_info*, Slot*> by_address_;
};

}  // namespace pb
