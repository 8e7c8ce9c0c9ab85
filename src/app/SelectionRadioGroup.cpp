#include "app/SelectionRadioGroup.h"

#include <QButtonGroup>
#include <QFontInfo>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>

#include "app/CompactRadioItem.h"
#include "numeric/SelectionModel.h"

TSelectionRadioGroup::TSelectionRadioGroup(const char* Name, QRect Geometry, const QString& Caption,
                                           TSelectionModel& Selection, QWidget* Parent)
    : QGroupBox(Caption, Parent), Model(Selection), Buttons(new QButtonGroup(this))
{
  setObjectName(QLatin1String(Name));
  setGeometry(Geometry);
  Buttons->setObjectName(QLatin1String(Name) + QLatin1String("Buttons"));
  CreateItems(QLatin1String(Name), Geometry);
  if (QAbstractButton* Chosen = Buttons->button(Selection.Index())) Chosen->setChecked(true);

  connect(Buttons, &QButtonGroup::idClicked, this, &TSelectionRadioGroup::ItemClicked);
  // The selections outlive any window, so the group is reached only while it exists.
  // A run on the worker thread steps the selections too: the group shows them on its own.
  Selection.AddObserver([Guard = QPointer<TSelectionRadioGroup>(this)](int Index) {
    if (Guard)
      QMetaObject::invokeMethod(
          Guard,
          [Guard, Index] {
            if (Guard) Guard->ShowIndex(Index);
          },
          Qt::AutoConnection);
  });
}

namespace {

// Fourteen items get ten pixels each in the drawing, so long lists take a smaller font and
// place it by its ink.
constexpr double CompactPitch = 14;

}  // namespace

void TSelectionRadioGroup::CreateItems(const QString& Name, QRect Geometry)
{
  const bool Compact = ItemArea(Geometry.size()).height() / double(FontRows()) < CompactPitch;
  for (int Index = 0; Index < Model.Count(); ++Index) {
    const QString Text = QString::fromStdString(Model.Items()[Index]);
    QRadioButton* Button = Compact ? new TCompactRadioItem(Text, this) : new QRadioButton(Text, this);
    Button->setObjectName(QStringLiteral("%1Item%2").arg(Name).arg(Index));
    Buttons->addButton(Button, Index);
  }
  PlaceItems();
}

QRect TSelectionRadioGroup::ItemArea(QSize GroupSize) const
{
  // Below the caption, inside the frame, as a radio group lays out its items.
  const int CaptionHeight = fontMetrics().height() + 5;
  return {2, CaptionHeight, GroupSize.width() - 4, GroupSize.height() - CaptionHeight - 3};
}

void TSelectionRadioGroup::PlaceItems()
{
  // The items share the group's height evenly, so they follow the group when the window's
  // font scales it.
  const QRect Items = ItemArea(size());
  const double Pitch = double(Items.height()) / Model.Count();
  const int ButtonHeight = std::min(int(Pitch), fontMetrics().height() + 4);
  // The font as for the longest of the lists that look alike.
  const double FontPitch = double(Items.height()) / FontRows();
  const bool Compact = FontPitch < CompactPitch;
  QFont ItemFont = font();
  if (Compact) {
    const int FontButtonHeight = std::min(int(FontPitch), ButtonHeight);
    for (int Pixels = QFontInfo(font()).pixelSize(); Pixels > 7; --Pixels) {
      ItemFont.setPixelSize(Pixels);
      if (TCompactRadioItem::InkHeight(QFontMetrics(ItemFont)) < FontButtonHeight) break;  // a pixel apart
    }
  }
  for (int Index = 0; Index < Model.Count(); ++Index) {
    QAbstractButton* Button = Buttons->button(Index);
    const int Top = Items.top() + int(Index * Pitch + (Pitch - ButtonHeight) / 2);
    Button->setGeometry(Items.left() + 4, Top, Items.width() - 6, ButtonHeight);
    // A list that has grown out of its compact font takes the group's again.
    Button->setFont(Compact ? ItemFont : QFont());
  }
}

void TSelectionRadioGroup::SetFontRows(int Rows)
{
  SharedRows = Rows;
  PlaceItems();
}

int TSelectionRadioGroup::FontRows() const { return std::max(SharedRows, Model.Count()); }

void TSelectionRadioGroup::resizeEvent(QResizeEvent* Event)
{
  QGroupBox::resizeEvent(Event);
  PlaceItems();
}

void TSelectionRadioGroup::ShowIndex(int Index)
{
  const QSignalBlocker Quiet(Buttons);
  if (QAbstractButton* Chosen = Buttons->button(Index)) {
    Chosen->setChecked(true);
  } else if (QAbstractButton* Checked = Buttons->checkedButton()) {
    Buttons->setExclusive(false);
    Checked->setChecked(false);
    Buttons->setExclusive(true);
  }
}
