// Places controls where the window's layout was drawn and lets them follow its edges, as the
// drawing's anchors say: the drawing holds at the smallest size, extra room goes to the
// controls that grow, and a larger font scales the whole drawing so that no caption clips.
#pragma once

#include <QLayout>
#include <QRect>

#include <memory>
#include <vector>

class TDesignLayout final : public QLayout {
 public:
  // What a control does with the room beyond the drawing's size.
  enum TAnchor : unsigned {
    Stays = 0,
    FollowsRight = 1,   // keeps its distance to the right edge
    FollowsBottom = 2,  // keeps its distance to the bottom edge
    GrowsWide = 4,      // takes the extra width
    GrowsTall = 8,      // takes the extra height
  };

  // The drawing is DesignSize large, for a font whose lines are DesignLineHeight pixels.
  TDesignLayout(QWidget* Parent, QSize DesignSize, int DesignLineHeight);
  ~TDesignLayout() override;

  void AddControl(QWidget* Control, QRect DesignGeometry, unsigned Anchors = Stays);
  // The drawing's scale in the parent's font: 1 up to the designed line height, and more
  // where a label's text would not fit its scaled place.
  double Scale() const;

  void addItem(QLayoutItem* Item) override;
  QLayoutItem* itemAt(int Index) const override;
  QLayoutItem* takeAt(int Index) override;
  int count() const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& Area) override;

 private:
  struct TPlaced {
    std::unique_ptr<QLayoutItem> Item;
    QRect DesignGeometry;
    unsigned Anchors;
  };
  static QRect Scaled(QRect Design, double Factor);

  QSize DesignSize;
  int DesignLineHeight;
  std::vector<TPlaced> Placed;
};
