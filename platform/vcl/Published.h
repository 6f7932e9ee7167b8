// What a form publishes to its description: the fields that receive its components and the
// methods that handle their events, both by name.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "Classes.h"

namespace vcl {

class TPublishedSection {
 public:
  // A field for the component of that name. The form reader creates the component as a T
  // (so the class needs no registration) and fails when the description gives another
  // class, or when no component of the description fills the field.
  template <class T>
  void Field(std::string name, T*& field) {
    static_assert(std::is_base_of_v<TComponent, T>);
    PublishedField entry;
    entry.assign = [&field](TComponent* component) {
      auto* typed = dynamic_cast<T*>(component);
      if (typed != nullptr) field = typed;
      return typed != nullptr;
    };
    if constexpr (std::is_constructible_v<T, TComponent*>)
      entry.create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    fields_.emplace(std::move(name), std::move(entry));
  }

  // A handler; an event takes it when the event's type is exactly
  // std::function<Result(Arguments...)> of the method's signature. The arguments pass through
  // by reference, so a record given by value is copied once, into the method, not twice.
  template <class Form, class Result, class... Arguments>
  void Method(std::string name, Form* form, Result (Form::*method)(Arguments...)) {
    std::function<Result(Arguments...)> handler = [form, method](Arguments&&... arguments) {
      return (form->*method)(std::forward<Arguments>(arguments)...);
    };
    methods_.emplace(std::move(name), std::any(std::move(handler)));
  }

  struct PublishedField {
    std::function<bool(TComponent*)> assign;
    std::function<TComponent*(TComponent*)> create;  // empty: created from the registry
    bool filled = false;
  };
  std::map<std::string, PublishedField, std::less<>>& Fields() { return fields_; }
  const std::any* FindMethod(std::string_view name) const {
    auto found = methods_.find(name);
    return found == methods_.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, PublishedField, std::less<>> fields_;
  std::map<std::string, std::any, std::less<>> methods_;
};

// The open class registry, for components that a form does not declare as fields (and for
// readers of descriptions without a form class): creates a component by its class name.
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;
void RegisterComponentClass(std::string className, TComponentFactory factory);
// The factory registered under the name, or an empty one.
TComponentFactory FindComponentClass(std::string_view className);

}  // namespace vcl
