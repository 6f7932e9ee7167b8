// The one-line text field: Text, empty at the start; a white field with a sunken 3-D
// border, or one dark line inside a parent whose children draw flat.
#pragma once

#include "Controls.h"

namespace vcl {

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* owner);

  // After every change of Text, by the user or the program.
  TNotifyEvent OnChange;

  bool BindEvent(std::string_view name, const std::any& handler) override;

 protected:
  void TextChanged() override;
  void FontChanged() override;
  void ColorChanged() override;

 private:
  class View;
  View& EditView() const;
};

}  // namespace vcl
