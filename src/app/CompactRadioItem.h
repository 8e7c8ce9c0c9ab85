// An item of a long candidate list. Its rows are about ten pixels high, less than the font's
// line height and the style's indicator, so it draws a smaller indicator and places the name
// by its ink, capitals to underscore, instead of by the line height that would cut the
// underscores off.
#pragma once

#include <QRadioButton>

class QFontMetrics;

class TCompactRadioItem : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

  // From the top of the capitals to the bottom of the underscore.
  static int InkHeight(const QFontMetrics& Metrics);

 protected:
  void paintEvent(QPaintEvent*) override;
};
