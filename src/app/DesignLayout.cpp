/*
 * Lays out controls from a fixed drawing. AddControl records each design rectangle with its
 * anchors, Scale derives one factor from the parent's font and the labels' texts, and setGeometry
 * multiplies the rectangles by it before it hands out the room left over. The minimum size uses
 * the same factor, so the size asked for matches the places given.
 */
#include "app/DesignLayout.h"

#include <QFontMetricsF>
#include <QLabel>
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
  // Makes the control a child of the layout's parent widget, which owns it; the layout owns just
  // the item that wraps it.
  addChildWidget(Control);
  Placed.push_back({std::make_unique<QWidgetItem>(Control), DesignGeometry, Anchors});
  invalidate();
}

namespace {

// The least factor, from At on, at which Label's text fits its scaled design place. Line
// heights and text widths do not grow in one proportion with the font.
double TextFitScale(const QLabel& Label, QRect Design, double At)
{
  if (Label.text().isEmpty() || Design.width() <= 0) return At;
  // Without wrapping the factor follows directly: a text 120 wide in a design width of 100 needs
  // 1.2.
  if (!Label.wordWrap()) return std::max(At, double(Label.sizeHint().width()) / Design.width());
  // A wrapped text's height changes in jumps, so the factor is tried in steps. The search ends at
  // about 1.5 times At, even if the text is still too tall.
  constexpr double Step = 0.02, Furthest = 1.5;
  double Factor = At;
  while (Factor < At * Furthest &&
         Label.heightForWidth(int(std::lround(Design.width() * Factor))) > std::lround(Design.height() * Factor))
    Factor += Step;
  return Factor;
}

}  // namespace

double TDesignLayout::Scale() const
{
  const QWidget* Parent = parentWidget();
  if (!Parent) return 1;
  // A smaller font does not shrink the drawing; a line height of 18 against a designed 15 gives
  // 1.2.
  double Factor = std::max(1.0, QFontMetricsF(Parent->font()).height() / DesignLineHeight);
  // The factor passes from label to label and can only grow.
  for (const TPlaced& Control : Placed)
    if (const auto* Label = qobject_cast<const QLabel*>(Control.Item->widget()))
      Factor = TextFitScale(*Label, Control.DesignGeometry, Factor);
  return Factor;
}

QRect TDesignLayout::Scaled(QRect Design, double Factor)
{
  const auto Round = [Factor](int Pixels) { return int(std::lround(Pixels * Factor)); };
  return {Round(Design.left()), Round(Design.top()), Round(Design.width()), Round(Design.height())};
}

// Controls come through AddControl, with their place in the drawing.
void TDesignLayout::addItem(QLayoutItem* Item)
{
  // The layout takes ownership of the item. One without a widget is deleted, because setGeometry
  // uses every placed item's widget unchecked.
  if (QWidget* Control = Item->widget())
    Placed.push_back({std::unique_ptr<QLayoutItem>(Item), Control->geometry(), Stays});
  else delete Item;
}

QLayoutItem* TDesignLayout::itemAt(int Index) const
{
  // Qt walks a layout by raising the index until it gets null.
  return Index >= 0 && Index < count() ? Placed[Index].Item.get() : nullptr;
}

QLayoutItem* TDesignLayout::takeAt(int Index)
{
  if (Index < 0 || Index >= count()) return nullptr;
  // Released before the erase, which would otherwise delete the item the caller now owns.
  QLayoutItem* Item = Placed[Index].Item.release();
  Placed.erase(Placed.begin() + Index);
  return Item;
}

int TDesignLayout::count() const { return int(Placed.size()); }

QSize TDesignLayout::sizeHint() const { return minimumSize(); }

QSize TDesignLayout::minimumSize() const { return Scaled(QRect(QPoint(), DesignSize), Scale()).size(); }

void TDesignLayout::setGeometry(const QRect& Area)
{
  QLayout::setGeometry(Area);
  const double Factor = Scale();
  const QSize Drawn = Scaled(QRect(QPoint(), DesignSize), Factor).size();
  const int ExtraWidth = std::max(0, Area.width() - Drawn.width());
  const int ExtraHeight = std::max(0, Area.height() - Drawn.height());
  for (const TPlaced& Control : Placed) {
    QRect Place = Scaled(Control.DesignGeometry, Factor).translated(Area.topLeft());
    // Each anchor gets the whole extra room, not a share, so two controls side by side that both
    // grow wide would run into each other.
    if (Control.Anchors & FollowsRight) Place.translate(ExtraWidth, 0);
    if (Control.Anchors & FollowsBottom) Place.translate(0, ExtraHeight);
    if (Control.Anchors & GrowsWide) Place.setWidth(Place.width() + ExtraWidth);
    if (Control.Anchors & GrowsTall) Place.setHeight(Place.height() + ExtraHeight);
    // Straight onto the widget: the drawing already holds the style's margins.
    Control.Item->widget()->setGeometry(Place);
  }
}
