/*
 * Compares the controls of a newly built main window with a fixed drawing: their places, captions,
 * hints, colours and keyboard behaviour. Tables pair an object name with the geometry and caption
 * expected for it, and one loop per kind of control looks each name up and checks it. Beyond the
 * fixed numbers, the loops measure the texts in the font in use, so a caption that outgrows its
 * control fails even when the geometry is right.
 */
#include "app/MainFormControls.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "MainFormTestSupport.h"

namespace {

struct TControlCase {
  const char* Name;
  // Left, top, width and height in the parent's coordinates: {16, 104, 121, 25} covers x 16 to 136
  // and y 104 to 128.
  QRect Geometry;
  const char* Caption;
};

TEST_F(MainFormTest, ControlsHaveTheirPlacesCaptionsHintsAndTabBehaviour)
{
  MakeForm();
  const TControlCase Buttons[] = {
      {"ValidateExtendedButton", {16, 104, 121, 25}, "Validate Extended"},
      {"ValidateDoubleButton", {16, 136, 121, 25}, "Validate Double"},
      {"ValidateSingleButton", {16, 168, 121, 25}, "Validate Single"},
      {"BenchmarkExtendedButton", {16, 248, 121, 25}, "Benchmark Extended"},
      {"BenchmarkDoubleButton", {16, 280, 121, 25}, "Benchmark Double"},
      {"BenchmarkSingleButton", {16, 312, 121, 25}, "Benchmark Single"},
      {"ClearButton", {320, 528, 75, 25}, "Clear"},
      {"ValidateAllButton", {448, 528, 97, 41}, "Validate All"},
      {"BenchmarkAllButton", {592, 528, 97, 41}, "Benchmark All"},
      {"BenchTestButton", {728, 248, 75, 25}, "Bench Test"},
      {"CleanResultsButton", {728, 424, 75, 25}, "Clean Results"},
      {"BitBtn1", {736, 536, 75, 25}, "&Close"},
  };
  for (const TControlCase& Case : Buttons) {
    const QPushButton* Button = Child<QPushButton>(Case.Name);
    EXPECT_EQ(Button->geometry(), Case.Geometry) << Case.Name;
    EXPECT_EQ(Button->text(), Case.Caption) << Case.Name;
    // Every caption fits its button in the font the program uses.
    EXPECT_LE(Button->fontMetrics().horizontalAdvance(Button->text().remove(u'&')), Case.Geometry.width() - 8)
        << Case.Name;
  }
  const TControlCase Groups[] = {
      {"ExtendedFunctionSelectionRadioGroup", {152, 56, 153, 161}, "Extended Function Selection"},
      {"DoubleFunctionSelectionRadioGroup", {152, 224, 153, 161}, "Double Function Selection"},
      {"SingleFunctionSelectionRadioGroup", {152, 392, 153, 161}, "Single Function Selection"},
      {"Set8087PrecisionRadioGroup", {8, 344, 137, 81}, "Set 8087 CW - Precision"},
      {"SetRoundModeRadioGroup", {8, 432, 137, 105}, "Set Round Mode"},
  };
  for (const TControlCase& Case : Groups) {
    const QGroupBox* Group = Child<QGroupBox>(Case.Name);
    EXPECT_EQ(Group->geometry(), Case.Geometry) << Case.Name;
    EXPECT_EQ(Group->title(), Case.Caption) << Case.Name;
    // The items have no table of their own. They must lie inside the group's frame, start below a
    // title line of the group's font, and be at least as wide as the style asks for.
    for (const QRadioButton* Item : Group->findChildren<QRadioButton*>()) {
      EXPECT_TRUE(Group->rect().contains(Item->geometry())) << Item->objectName().toStdString();
      EXPECT_GE(Item->y(), Group->fontMetrics().height()) << Item->objectName().toStdString();
      EXPECT_LE(Item->sizeHint().width(), Item->width()) << Item->objectName().toStdString();
    }
  }
  EXPECT_EQ(Child<QTextEdit>("ReportRichEdit")->geometry(), QRect(312, 56, 385, 465));
  EXPECT_EQ(Child<QWidget>("Panel1")->geometry(), QRect(0, 0, 838, 41));
  EXPECT_EQ(Child<QToolButton>("AboutSpeedButton")->geometry(), QRect(80, 8, 23, 22));
  EXPECT_EQ(Child<QLineEdit>("MaxSpreadBenchPercentageEdit")->geometry(), QRect(704, 168, 121, 21));
  // Only the position is fixed for this label; its size is left open.
  EXPECT_EQ(Child<QLabel>("Label7")->pos(), QPoint(704, 288));

  EXPECT_EQ(Child<QPushButton>("CleanResultsButton")->toolTip(),
            "Removes multiple results from same function. Preserves the fastest result");
  EXPECT_EQ(Child<QLineEdit>("AlignMaxSpreadBenchPercentageEdit")->toolTip(),
            "Spread due to differences in code alignment inclusive measurement errors");

  // Display fields are read-only in tooltip colours; only the alignment fields take Tab.
  for (const char* Name :
       {"ValidationEdit", "RuntimeEdit", "Bench1Edit", "Bench2Edit", "MaxSpreadBenchPercentageEdit", "FunctionNameEdit",
        "AlignMaxSpreadBenchPercentageEdit", "AlignFunctionName1Edit", "AlignFunctionName2Edit"}) {
    const QLineEdit* Field = Child<QLineEdit>(Name);
    EXPECT_TRUE(Field->isReadOnly()) << Name;
    // The colours are compared with the form's own palette and not with fixed values, so the check
    // holds under any colour theme.
    EXPECT_EQ(Field->palette().color(QPalette::Base), Form->palette().color(QPalette::ToolTipBase)) << Name;
    EXPECT_EQ(Field->palette().color(QPalette::Text), Form->palette().color(QPalette::ToolTipText)) << Name;
    // The focus policy is a set of bits, and Qt::StrongFocus contains the Tab bit as well, so the
    // bit is masked out and not compared with one policy. AlignFunctionName1Edit must have it,
    // ValidationEdit must not.
    const bool TakesTab = (Field->focusPolicy() & Qt::TabFocus) != 0;
    EXPECT_EQ(TakesTab, QByteArray(Name).startsWith("Align")) << Name;
  }
  EXPECT_FALSE(Child<QTextEdit>("ReportRichEdit")->focusPolicy() & Qt::TabFocus);
  for (const char* Name : {"Edit1", "Edit2", "Edit3"}) {
    // isHidden tells whether the field itself was hidden. isVisible would also be false for each
    // field of a window that is not shown, and so would prove nothing here.
    EXPECT_TRUE(Child<QLineEdit>(Name)->isHidden()) << Name;
    EXPECT_FALSE(Child<QLineEdit>(Name)->isReadOnly()) << Name;
  }
}

}  // namespace
