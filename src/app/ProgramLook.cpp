#include "app/ProgramLook.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

void ApplyProgramLook()
{
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QFont Font(QStringLiteral("DejaVu Sans Condensed"));
  Font.setPixelSize(11);
  QApplication::setFont(Font);
}
