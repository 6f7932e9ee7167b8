// The push button: its Caption centred on the button face, OnClick when pressed with the
// mouse or the keyboard (Space). Raised 3-D edges, or one dark line inside a parent whose
// children draw flat.
#pragma once

#include "Controls.h"

namespace vcl {

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);

  // Presses the button: fires OnClick.
  void Click() override;

 protected:
  void TextChanged() override;
  void FontChanged() override;
  void ColorChanged() override;
  bool MouseEvent(QEvent* event) override;

 private:
  class View;
  View& ButtonView() const;

  bool inMouseEvent_ = false;
};

}  // namespace vcl
