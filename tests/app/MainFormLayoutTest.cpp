#include <QGroupBox>
#include <QMenuBar>
#include <QPushButton>

#include "MainFormTestSupport.h"

namespace {

TEST_F(MainFormTest, ReportTakesTheRoomBeyondTheDrawnSizeAndTheEdgesKeepTheirControls)
{
  TMainForm& Window = MakeForm();
  Window.show();
  const QWidget* Client = Child<QWidget>("ClientArea");
  // The window cannot be made smaller than the client area it was drawn for.
  Window.resize(400, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(Client->size(), QSize(838, 576));
  EXPECT_EQ(Child<QTextEdit>("ReportRichEdit")->geometry(), QRect(312, 56, 385, 465));

  Window.resize(Window.width() + 200, Window.height() + 100);
  QCoreApplication::processEvents();
  ASSERT_EQ(Client->size(), QSize(1038, 676));
  struct TPlace {
    const char* Name;
    QRect Geometry;
  };
  const TPlace Places[] = {
      {"ReportRichEdit", {312, 56, 585, 565}},               // takes all the extra room
      {"Panel1", {0, 0, 1038, 41}},                          // spans the top
      {"ValidateExtendedButton", {16, 104, 121, 25}},        // the left column stays
      {"ExtendedFunctionSelectionRadioGroup", {152, 56, 153, 161}},
      {"BenchTestButton", {928, 248, 75, 25}},               // the summary column keeps right
      {"AlignFunctionName2Edit", {904, 384, 121, 21}},
      {"ValidateAllButton", {448, 628, 97, 41}},             // the row below the report keeps down
      {"ClearButton", {320, 628, 75, 25}},
      {"BitBtn1", {936, 636, 75, 25}},                       // Close keeps to the corner
  };
  for (const TPlace& Place : Places) EXPECT_EQ(Child<QWidget>(Place.Name)->geometry(), Place.Geometry) << Place.Name;
}

TEST_F(MainFormTest, ALargerFontScalesTheDrawingSoThatEveryCaptionFits)
{
  const QFont Program = QApplication::font();
  QFont Larger = Program;
  Larger.setPointSizeF(Program.pointSizeF() * 1.5);
  QApplication::setFont(Larger);
  TMainForm& Window = MakeForm();
  QApplication::setFont(Program);
  Window.show();
  QCoreApplication::processEvents();

  const QSize Client = Child<QWidget>("ClientArea")->size();
  EXPECT_GT(Client.width(), 838 * 1.3);
  EXPECT_GT(Client.height(), 576 * 1.3);
  for (const QPushButton* Button : Child<QWidget>("ClientArea")->findChildren<QPushButton*>())
    EXPECT_LE(Button->fontMetrics().horizontalAdvance(Button->text().remove(u'&')), Button->width() - 8)
        << Button->objectName().toStdString();
  for (const QRadioButton* Item : Child<QGroupBox>("ExtendedFunctionSelectionRadioGroup")->findChildren<QRadioButton*>()) {
    EXPECT_LE(Item->sizeHint().width(), Item->width()) << Item->objectName().toStdString();
    EXPECT_TRUE(Item->parentWidget()->rect().contains(Item->geometry())) << Item->objectName().toStdString();
  }
}

TEST_F(MainFormTest, MenusCarryTheRunsAndTheirShortcuts)
{
  TMainForm& Window = MakeForm();
  QStringList Entries;
  for (const QAction* Menu : Window.menuBar()->actions())
    for (const QAction* Entry : Menu->menu()->actions())
      if (!Entry->isSeparator())
        Entries << Menu->text() + u'/' + Entry->text() + u' ' + Entry->shortcut().toString(QKeySequence::PortableText);
  EXPECT_EQ(Entries, QStringList({"&File/&Save... Ctrl+S", "&File/&Print Ctrl+P", "&File/&Quit Ctrl+Q",
                                  "&Run/Validate Extended ", "&Run/Validate Double ", "&Run/Validate Single ",
                                  "&Run/Benchmark Extended ", "&Run/Benchmark Double ", "&Run/Benchmark Single ",
                                  "&Run/Validate All ", "&Run/Benchmark All ", "&Run/Bench Test ", "&Run/S&top Esc",
                                  "&Help/&About F1"}))
      << Entries.join(u'\n').toStdString();
  // An entry does what its button does: Benchmark All from the menu writes its file section.
  Window.menuBar()->actions()[1]->menu()->actions()[9]->trigger();
  WaitForRun();
  EXPECT_EQ(StandInRuns, std::vector<std::string>{"benchmark with file"});
}

}  // namespace
