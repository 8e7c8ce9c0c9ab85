#include "app/ProgramLook.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

void ApplyProgramLook()
{
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // The window was drawn for an 8-point face on a desktop whose own is 9 points; a condensed
  // face of the same proportion to the desktop's keeps every caption inside its control, and
  // a larger desktop font, or a screen of more dots per inch, scales the whole window.
  constexpr double DesignPoints = 8, DesktopDesignPoints = 9;
  const double DesktopPoints = QApplication::font().pointSizeF();
  QFont Font(QStringLiteral("DejaVu Sans Condensed"));
  Font.setPointSizeF(DesktopPoints > 0 ? DesignPoints * DesktopPoints / DesktopDesignPoints : DesignPoints);
  QApplication::setFont(Font);
}
