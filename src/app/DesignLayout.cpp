#include "app/DesignLayout.h"

#include <QFontMetricsF>
#include <QWidget>
#include <QWidgetItem>

#include <algorithm>
#include <cmath>

TDesignLayout::TDesignLayout(QWidget* Parent, QSize DesignSize, int DesignLineHeight)
    : QLayout(Parent), DesignSize(DesignSize), DesignLineHeight(DesignLineHeight)
{
  setContentsMargins(0, 0, 0, 0);
}

TDesignLayout::~TDesignLayout() = default;

void TDesignLayout::AddControl(QWidget* Control, QRect DesignGeometry, unsigned Anchors)
{
  addChildWidget(Control);
  Placed.push_back({std::make_unique<QWidgetItem>(Control), DesignGeometry, Anchors});
  invalidate();
}

double TDesignLayout::Scale() const
{
  const QWidget* Parent = parentWidget();
  if (!Parent) return 1;
  return std::max(1.0, QFontMetricsF(Parent->font()).height() / DesignLineHeight);
}

QRect TDesignLayout::Scaled(QRect Design) const
{
  const double Factor = Scale();
  const auto Round = [Factor](int Pixels) { return int(std::lround(Pixels * Factor)); };
  return {Round(Design.left()), Round(Design.top()), Round(Design.width()), Round(Design.height())};
}

// Controls come through AddControl, with their place in the drawing.
void TDesignLayout::addItem(QLayoutItem* Item)
{
  if (QWidget* Control = Item->widget()) Placed.push_back({std::unique_ptr<QLayoutItem>(Item), Control->geometry(), Stays});
  else delete Item;
}

QLayoutItem* TDesignLayout::itemAt(int Index) const
{
  return Index >= 0 && Index < count() ? Placed[Index].Item.get() : nullptr;
}

QLayoutItem* TDesignLayout::takeAt(int Index)
{
  if (Index < 0 || Index >= count()) return nullptr;
  QLayoutItem* Item = Placed[Index].Item.release();
  Placed.erase(Placed.begin() + Index);
  return Item;
}

int TDesignLayout::count() const { return int(Placed.size()); }

QSize TDesignLayout::sizeHint() const { return minimumSize(); }

QSize TDesignLayout::minimumSize() const { return Scaled(QRect(QPoint(), DesignSize)).size(); }

void TDesignLayout::setGeometry(const QRect& Area)
{
  QLayout::setGeometry(Area);
  const QSize Drawn = minimumSize();
  const int ExtraWidth = std::max(0, Area.width() - Drawn.width());
  const int ExtraHeight = std::max(0, Area.height() - Drawn.height());
  for (const TPlaced& Control : Placed) {
    QRect Place = Scaled(Control.DesignGeometry).translated(Area.topLeft());
    if (Control.Anchors & FollowsRight) Place.translate(ExtraWidth, 0);
    if (Control.Anchors & FollowsBottom) Place.translate(0, ExtraHeight);
    if (Control.Anchors & GrowsWide) Place.setWidth(Place.width() + ExtraWidth);
    if (Control.Anchors & GrowsTall) Place.setHeight(Place.height() + ExtraHeight);
    // Straight onto the widget: the drawing already holds the style's margins.
    Control.Item->widget()->setGeometry(Place);
  }
}
