#include "ScaleFactor.h"

#include <QByteArray>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace vcl {

void UseWholeScaleFactors() {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  // The rounding policy covers the screen's factor, not the user's global one.
  bool isNumber = false;
  const double requested = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&isNumber);
  if (isNumber && requested > 0)
    qputenv("QT_SCALE_FACTOR", QByteArray::number(std::max(1.0, std::round(requested))));
}

}  // namespace vcl
