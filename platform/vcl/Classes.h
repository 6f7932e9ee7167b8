// Components with an owner, and the sorted string list: the framework's non-visual base.
#pragma once

#include <any>
#include <string>
#include <string_view>
#include <vector>

#include "PropertyValue.h"

namespace vcl {

// Component state flags; a component is designed rather than run when csDesigning is set.
enum TComponentStateFlag : unsigned {
  csLoading = 0x01,  // set while the form reader fills the component
  csDestroying = 0x08,
  csDesigning = 0x10,
};
using TComponentState = unsigned;

// The root of the class tree; event handlers receive their sender as a TObject.
class TObject {
 public:
  virtual ~TObject() = default;
  // The class's own name without namespaces ("TLabel", "TForm1"), as a form description
  // writes it; taken from the run-time type, so no class has to declare it.
  std::string ClassName() const;

  // Frees the object: BeforeDestruction runs while the whole object still exists (a form's
  // OnDestroy handler is a method of the derived form), then the destructors. Owners free
  // what they own this way; free a form with Free rather than delete.
  void Free();
  virtual void BeforeDestruction() {}
};

// The base of every component. An owner frees the components it owns, the last created
// first; a component freed by other means leaves its owner's list. A component starts in
// design mode when its owner is being designed.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  TComponentState ComponentState() const { return state_; }
  bool IsDesigning() const { return (state_ & csDesigning) != 0; }
  // How the framework marks a component (and what it creates afterwards) as being designed.
  void SetDesigning(bool designing);

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(index); }
  TComponent* FindComponent(std::string_view name) const;
  // Frees the owned components, the last created first.
  void DestroyComponents();

  // The form reader marks each component that it fills (csLoading) and, once the whole
  // description has been read (all properties set, all events bound), calls Loaded on each,
  // which ends the mark; a class that overrides Loaded calls its base's first.
  void BeginLoading() { state_ |= csLoading; }
  virtual void Loaded() { state_ &= ~csLoading; }

  // The form reader sets published properties and events by name. A property gets its value
  // as the description writes it; an event gets a handler that the form publishes, held as a
  // std::function of the event's exact type (a std::bad_any_cast tells of a handler of the
  // wrong signature). Both return false for a name the class does not publish; a class
  // extends them and passes names it does not know to its base.
  virtual bool SetProperty(std::string_view name, const TPropertyValue& value);
  virtual bool BindEvent(std::string_view name, const std::any& handler);

 private:
  TComponent* owner_;
  std::string name_;
  TComponentState state_ = 0;
  std::vector<TComponent*> components_;
};

// A sorted list of 8-bit texts. Lines compare ignoring case by the rules of the user's
// locale; a line equal to one already present is dropped; lookup is a binary search.
class TStringList {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& Strings(int index) const { return lines_.at(index); }
  bool Empty() const { return lines_.empty(); }

  // Adds the line in its sorted place; returns its index, or -1 when an equal line was
  // already there.
  int Add(std::string line);
  // True when an equal line is present; `index` receives its place (or where it would go).
  bool Find(std::string_view line, int& index) const;
  int IndexOf(std::string_view line) const;
  void Clear() { lines_.clear(); }
  // Replaces the contents with copies of the other list's lines.
  void Assign(const TStringList& other);

 private:
  std::vector<std::string> lines_;
};

// Compares two 8-bit texts ignoring case, by the rules of the user's locale: <0, 0 or >0.
int AnsiCompareText(std::string_view a, std::string_view b);

}  // namespace vcl
