// How the entry controls draw inside a panel: one dark line when the panel's children draw
// flat, the classic 3-D edge otherwise; white fields, black regular text 11 pixels high.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <memory>

#include "vcl/Button.h"
#include "vcl/DriveComboBox.h"
#include "vcl/Edit.h"
#include "vcl/ExtCtrls.h"

namespace vcl {
namespace {

// One control and the colours expected of it: face inside the border, then the outer and inner
// border pixel, flat and 3-D.
struct Look {
  const char* control;
  std::function<TWinControl*(TComponent*)> create;
  QColor face;
  QColor flatOuter, flatInner, outer3D, inner3D;
};

const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kGray(128, 128, 128), kSilver(192, 192, 192);

TEST(ControlLook, BordersFollowThePanelsCtl3DAndFacesTheirColour) {
  const Look looks[] = {
      {"TEdit", [](TComponent* o) { return new TEdit(o); }, kWhite, kBlack, kWhite, kGray, kBlack},
      {"TDriveComboBox", [](TComponent* o) { return new TDriveComboBox(o); }, kWhite, kBlack,
       kWhite, kGray, kBlack},
      {"TButton", [](TComponent* o) { return new TButton(o); }, kSilver, kBlack, kSilver, kWhite,
       kSilver},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.control);
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 210, 201);
    // A black panel behind controls with white or silver faces shows that the face is the
    // control's own colour and not the panel's.
    panel.SetColor(clBlack);
    // Created without an owner, so the unique_ptr is what deletes it; being declared after the
    // panel, it goes before its parent does.
    std::unique_ptr<TWinControl> control(look.create(nullptr));
    control->SetParent(&panel);
    control->SetBounds(8, 8, 137, 21);
    // The switch is made on the panel after the control has been placed, so the control must
    // follow a later change too.
    for (bool ctl3D : {false, true}) {
      SCOPED_TRACE(ctl3D);
      panel.SetCtl3D(ctl3D);
      const QImage image = control->Widget()->grab().toImage();
      // Row 10 is the middle of the 21-pixel height, away from the corners, so x = 0 and x = 1 hit
      // the outer and inner line of the left edge.
      EXPECT_EQ(image.pixelColor(0, 10), ctl3D ? look.outer3D : look.flatOuter);
      EXPECT_EQ(image.pixelColor(1, 10), ctl3D ? look.inner3D : look.flatInner);
      EXPECT_EQ(image.pixelColor(4, 4), look.face);
    }
    EXPECT_EQ(control->Widget()->font().pixelSize(), 11);
    EXPECT_FALSE(control->Widget()->font().bold());
    EXPECT_EQ(control->Widget()->palette().color(QPalette::Text), kBlack);
  }
}

}  // namespace
}  // namespace vcl
