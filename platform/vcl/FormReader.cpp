/*
 * Builds a form's components from a parsed description: it creates each one by class name, names
 * it, places it in its window and applies its properties and events. Components that belong to a
 * published field are also stored in that field. Loaded is called only when the whole tree stands,
 * so that components can then look each other up by name. Faults are thrown as errors that name
 * the line in the description.
 */
#include "FormReader.h"

#include <unordered_map>
#include <variant>

#include "Controls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "SysUtils.h"

namespace vcl {
namespace {

template <class T>
TComponentFactory FactoryOf() {
  return [](TComponent* owner) -> TComponent* { return new T(owner); };
}

// The framework's own classes are always known.
std::unordered_map<std::string, TComponentFactory>& Registry() {
  // Made at the first call, so files that register their classes during static initialisation find
  // it ready, whichever of them runs first.
  static std::unordered_map<std::string, TComponentFactory> registry = {
      {"TLabel", FactoryOf<TLabel>()},
      {"TMemo", FactoryOf<TMemo>()},
      {"TPanel", FactoryOf<TPanel>()},
      {"TImage", FactoryOf<TImage>()},
  };
  return registry;
}

class Reader {
 public:
  Reader(TComponent& root, TPublishedSection& published) : root_(root), published_(published) {}

  // The class is checked before anything in the root is changed. Loaded then runs in order of
  // creation, a parent before its children, and for the root last.
  void Read(const TObjectDescription& description) {
    if (description.className != root_.ClassName())
      Fail(description.line,
           "the description is of " + description.className + ", the form a " + root_.ClassName());
    if (!description.name.empty()) root_.SetName(description.name);
    root_.SetDesigning(false);
    root_.BeginLoading();
    ApplyProperties(root_, description);
    // Null where the root is not a window; children that are controls are then refused, while
    // others are still read.
    auto* container = dynamic_cast<TWinControl*>(&root_);
    for (const TObjectDescription& child : description.children) ReadChild(child, container);
    // Each published field needs its component in the description, or the form's code would find
    // the field unfilled.
    for (const auto& [name, field] : published_.Fields())
      if (!field.filled) Fail(description.line, "no component for the published field " + name);
    for (TComponent* component : created_) component->Loaded();
    root_.Loaded();
  }

 private:
  [[noreturn]] static void Fail(int line, const std::string& what) {
    throw EReadError("form description, line " + std::to_string(line) + ": " + what);
  }

  void ReadChild(const TObjectDescription& description, TWinControl* container) {
    TComponent* component = Create(description);
    component->BeginLoading();
    created_.push_back(component);
    component->SetName(description.name);
    auto* control = dynamic_cast<TControl*>(component);
    if (control != nullptr) {
      if (container == nullptr)
        Fail(description.line, description.name + " is a control outside any window");
      control->SetParent(container);
    }
    ApplyProperties(*component, description);
    auto* childContainer = dynamic_cast<TWinControl*>(component);
    // Children of a component that is no window go to the nearest window above it.
    for (const TObjectDescription& child : description.children)
      ReadChild(child, childContainer != nullptr ? childContainer : container);
  }

  // A published field's own factory comes before the registry, so the form can decide which object
  // is made. A name without a field is created from the registry alone.
  TComponent* Create(const TObjectDescription& description) {
    auto field = published_.Fields().find(description.name);
    if (field != published_.Fields().end()) {
      TComponent* component = nullptr;
      if (field->second.create) {
        component = field->second.create(&root_);
      } else if (TComponentFactory factory = FindComponentClass(description.className)) {
        component = factory(&root_);
      } else {
        Fail(description.line, "class " + description.className + " is not registered");
      }
      // The class must match by exact name, and assign is tried only after that. The actual name
      // is copied before the delete because the message still needs it.
      if (component->ClassName() != description.className || !field->second.assign(component)) {
        std::string actual = component->ClassName();
        delete component;
        Fail(description.line, "the field " + description.name + " is not a " +
                                   description.className + " (it holds a " + actual + ")");
      }
      field->second.filled = true;
      return component;
    }
    TComponentFactory factory = FindComponentClass(description.className);
    if (!factory) Fail(description.line, "class " + description.className + " is not registered");
    return factory(&root_);
  }

  // A name starting with "On" is an event only if its value is an identifier; otherwise it is set
  // as a property. Exceptions thrown by the setters are turned into errors with the property's
  // line and full name.
  void ApplyProperties(TComponent& component, const TObjectDescription& description) {
    for (const TPropertyDescription& property : description.properties) {
      const std::string where = description.name + "." + property.name;
      try {
        const auto* identifier = std::get_if<TIdentifier>(&property.value);
        if (property.name.starts_with("On") && identifier != nullptr) {
          const std::any* handler = published_.FindMethod(identifier->name);
          if (handler == nullptr)
            Fail(property.line, where + ": the form publishes no handler " + identifier->name);
          if (!component.BindEvent(property.name, *handler))
            Fail(property.line, where + ": " + component.ClassName() + " has no such event");
        } else if (!component.SetProperty(property.name, property.value)) {
          Fail(property.line, where + ": " + component.ClassName() + " has no such property");
        }
      } catch (const std::bad_any_cast&) {
        Fail(property.line, where + ": the handler does not fit the event");
      } catch (const std::bad_variant_access&) {
        Fail(property.line, where + ": a value of the wrong kind");
      } catch (const EReadError& error) {
        // Errors from Fail already carry a line and pass through unchanged. Others, such as
        // "unknown bevel", get theirs here.
        if (std::string_view(error.what()).starts_with("form description")) throw;
        Fail(property.line, where + ": " + error.what());
      }
    }
  }

  TComponent& root_;
  TPublishedSection& published_;
  std::vector<TComponent*> created_;
};

}  // namespace

// Registering a name again replaces the earlier factory, even for the framework's own classes.
void RegisterComponentClass(std::string className, TComponentFactory factory) {
  Registry()[std::move(className)] = std::move(factory);
}

// An unknown name gives an empty factory, which callers must test before calling it.
TComponentFactory FindComponentClass(std::string_view className) {
  auto found = Registry().find(std::string(className));
  return found == Registry().end() ? TComponentFactory() : found->second;
}

void ReadComponents(TComponent& root, TPublishedSection& published,
                    const TObjectDescription& description) {
  Reader(root, published).Read(description);
}

}  // namespace vcl
