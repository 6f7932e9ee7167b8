/*
 * Implements the ownership tree of components and the sorted string list. A component enters its
 * owner's list when constructed and leaves it when destroyed, and an owner that is destroyed first
 * frees what it still owns. The string list stays sorted because Add inserts where Find's binary
 * search points, and both rest on AnsiCompareText.
 */
#include "Classes.h"

#include <cxxabi.h>

#include <QCollator>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "SystemText.h"

namespace vcl {

std::string TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangler returns a buffer from malloc, hence std::free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  std::string name = status == 0 ? demangled.get() : mangled;
  std::size_t colons = name.rfind("::");
  // "vcl::TLabel" becomes "TLabel"; a name without "::" is returned whole.
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

void TObject::Free() {
  // Virtual calls still reach the derived class here; inside the base destructors they no longer
  // would.
  BeforeDestruction();
  delete this;
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) {
    owner_->components_.push_back(this);
    if (owner_->IsDesigning()) state_ |= csDesigning;
  }
}

TComponent::~TComponent() {
  state_ |= csDestroying;
  DestroyComponents();
  if (owner_ != nullptr) {
    auto& siblings = owner_->components_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void TComponent::DestroyComponents() {
  // The child is unlinked from both sides before it is freed, so its destructor does not search
  // this list. Reading the back afresh on each turn allows for a child whose destruction removes
  // others from the list.
  while (!components_.empty()) {
    TComponent* last = components_.back();
    components_.pop_back();
    last->owner_ = nullptr;
    last->Free();
  }
}

void TComponent::SetDesigning(bool designing) {
  if (designing)
    state_ |= csDesigning;
  else
    state_ &= ~csDesigning;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  for (TComponent* component : components_)
    if (AnsiCompareText(component->Name(), name) == 0) return component;
  return nullptr;
}

bool TComponent::SetProperty(std::string_view name, const TPropertyValue& value) {
  if (name != "Name") return false;
  SetName(std::get<std::string>(value));
  return true;
}

bool TComponent::BindEvent(std::string_view, const std::any&) { return false; }

int AnsiCompareText(std::string_view a, std::string_view b) {
  // One collator per thread: building one reads the locale, which is too slow per compare.
  thread_local QCollator collator = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator.compare(FromSystemText(a), FromSystemText(b));
}

bool TStringList::Find(std::string_view line, int& index) const {
  auto it = std::lower_bound(lines_.begin(), lines_.end(), line,
                             [](const std::string& present, std::string_view wanted) {
                               return AnsiCompareText(present, wanted) < 0;
                             });
  // Set on a miss too: Add inserts at this place.
  index = static_cast<int>(it - lines_.begin());
  return it != lines_.end() && AnsiCompareText(*it, line) == 0;
}

int TStringList::IndexOf(std::string_view line) const {
  int index = 0;
  return Find(line, index) ? index : -1;
}

int TStringList::Add(std::string line) {
  int index = 0;
  if (Find(line, index)) return -1;
  lines_.insert(lines_.begin() + index, std::move(line));
  return index;
}

void TStringList::Assign(const TStringList& other) {
  if (&other != this) lines_ = other.lines_;
}

}  // namespace vcl
