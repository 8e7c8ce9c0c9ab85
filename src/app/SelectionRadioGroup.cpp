#include "app/SelectionRadioGroup.h"

#include <QButtonGroup>
#include <QPointer>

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
  Selection.AddObserver([Guard = QPointer<TSelectionRadioGroup>(this)](int Index) {
    if (Guard) Guard->ShowIndex(Index);
  });
}

void TSelectionRadioGroup::CreateItems(const QString& Name, QRect Geometry)
{
  // The items share the group's height evenly below its caption, inside the frame, as a radio
  // group lays them out.
  const int CaptionHeight = fontMetrics().height() + 5;
  const QRect Items(2, CaptionHeight, Geometry.width() - 4, Geometry.height() - CaptionHeight - 3);
  const double Pitch = double(Items.height()) / Model.Count();
  const int ButtonHeight = std::min(int(Pitch), 17);
  // Fourteen items get ten pixels each, so long lists take a smaller font and place it by
  // its ink.
  constexpr double CompactPitch = 14;
  const bool Compact = Pitch < CompactPitch;
  QFont ItemFont = font();
  for (int Pixels = ItemFont.pixelSize(); Compact && Pixels > 7; --Pixels) {
    ItemFont.setPixelSize(Pixels);
    if (TCompactRadioItem::InkHeight(QFontMetrics(ItemFont)) < ButtonHeight) break;  // a pixel apart
  }
  for (int Index = 0; Index < Model.Count(); ++Index) {
    const QString Text = QString::fromStdString(Model.Items()[Index]);
    QRadioButton* Button = Compact ? new TCompactRadioItem(Text, this) : new QRadioButton(Text, this);
    Button->setObjectName(QStringLiteral("%1Item%2").arg(Name).arg(Index));
    const int Top = Items.top() + int(Index * Pitch + (Pitch - ButtonHeight) / 2);
    Button->setGeometry(Items.left() + 4, Top, Items.width() - 6, ButtonHeight);
    if (Compact) Button->setFont(ItemFont);
    Buttons->addButton(Button, Index);
  }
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
