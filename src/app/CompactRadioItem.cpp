/*
 * Paints a radio button by hand: an 8-pixel indicator, the text and, with focus, a frame, all
 * placed from the widget's height.
 */
#include "app/CompactRadioItem.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

int TCompactRadioItem::InkHeight(const QFontMetrics& Metrics)
{
  // The rectangle is relative to the baseline and bottom() is its last row, hence the + 1.
  return Metrics.capHeight() + Metrics.boundingRect(QLatin1Char('_')).bottom() + 1;
}

void TCompactRadioItem::paintEvent(QPaintEvent*)
{
  constexpr int IndicatorSide = 8, TextGap = 4;
  QStylePainter Painter(this);
  QStyleOptionButton Option;
  initStyleOption(&Option);
  Option.rect = QRect(0, (height() - IndicatorSide) / 2, IndicatorSide, IndicatorSide);
  Painter.drawPrimitive(QStyle::PE_IndicatorRadioButton, Option);

  // Centres the ink, then goes down to the baseline: height 10, ink 9 and capitals 7 give 0 + 7.
  const int Baseline = (height() - InkHeight(fontMetrics())) / 2 + fontMetrics().capHeight();
  Painter.setPen(palette().color(QPalette::WindowText));
  Painter.drawText(IndicatorSide + TextGap, Baseline, text());
  if (hasFocus()) {
    QStyleOptionFocusRect Focus;
    Focus.initFrom(this);
    Focus.rect = QRect(IndicatorSide + TextGap - 1, 0, fontMetrics().horizontalAdvance(text()) + 2, height());
    Painter.drawPrimitive(QStyle::PE_FrameFocusRect, Focus);
  }
}
