// A radio group that shows a selection model: one item per entry of the model, the model's
// index checked, following the index whenever code changes it.
#pragma once

#include <QGroupBox>

class QButtonGroup;
class TSelectionModel;

class TSelectionRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  // Named Name, with items "<Name>Item<i>" in a button group "<Name>Buttons", which tests and
  // the look of the window rely on.
  TSelectionRadioGroup(const char* Name, QRect Geometry, const QString& Caption, TSelectionModel& Selection,
                       QWidget* Parent);

  TSelectionModel& Selection() const { return Model; }
  // The items take the font they would have with Rows items in the group, so that lists of
  // different lengths side by side read alike.
  void SetFontRows(int Rows);

 signals:
  // A click on the item; the window makes the choice, so that what its handler raises is shown.
  void ItemClicked(int Index);

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void CreateItems(const QString& Name, QRect Geometry);
  QRect ItemArea(QSize GroupSize) const;
  void PlaceItems();
  void ShowIndex(int Index);
  int FontRows() const;

  TSelectionModel& Model;
  QButtonGroup* Buttons;
  int SharedRows = 0;
};
