#pragma once
// TypeRegistry: every component type that scene files may name, with its fields and operations.
// Types are registered in one explicit list (see app/component_list.cpp), never by static
// initialisers, and the registry is not changed once the engine runs; the loader thread reads it.
#include <deque>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/type_info.h"

namespace pb {

class TypeRegistry {
 public:
  template <class T>
  void Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "Register<T>: T must derive from pb::Component");
    static_assert(std::is_same_v<decltype(&T::Describe), void (*)(TypeInfo<T>&)>,
                  "Register<T>: give T a `static void Describe(TypeInfo<T>& t)` listing its fields and operations");
    auto& d = descriptors_.emplace_back();
    d.name = name;
    d.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    // Where T declares no hook of its own, &T::OnUpdate is Component's.
    d.has_update = !std::is_same_v<decltype(&T::OnUpdate), void (Component::*)(double)>;
    d.has_fixed_update = !std::is_same_v<decltype(&T::OnFixedUpdate), void (Component::*)(double)>;
    TypeInfo<T> info(d.fields, &d.operations, &d.state);
    T::Describe(info);
    by_name_[name] = &d;
    by_type_[std::type_index(typeid(T))] = &d;
    by_type_info_[&typeid(T)] = &d;
  }

  const TypeDescriptor* Find(std::string_view name) const;
  // The descriptor of a live component, by its dynamic type; nullptr for unregistered types.
  const TypeDescriptor* FindFor(const Component& component) const {
    // A component's type never changes and a type once registered stays, so a descriptor found is
    // kept on the component (each component is used by one thread at a time).
    return component.found_by_ == this ? component.found_type_ : FindNew(component);
  }
  // A new component of the named type, or nullptr.
  std::unique_ptr<Component> Create(std::string_view name) const;
  // A new component of a type this registry describes.
  std::unique_ptr<Component> Create(const TypeDescriptor& type) const;
  std::vector<std::string> Names() const;

 private:
  const TypeDescriptor* FindNew(const Component& component) const;

  std::deque<TypeDescriptor> descriptors_;  // a deque keeps descriptor addresses stable
  std::unordered_map<std::string, const TypeDescriptor*> by_name_;
  std::unordered_map<std::type_index, const TypeDescriptor*> by_type_;
  // The same by the address of the type's type_info, which one program holds once per type:
  // found without hashing the type's name (the solver asks for every component of every state).
  std::unordered_map<const std::type_info*, const TypeDescriptor*> by_type_info_;
};

}  // namespace pb
