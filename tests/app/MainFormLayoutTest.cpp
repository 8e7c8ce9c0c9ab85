/*
 * Checks that the main window stays readable and usable when its size, its font or its screen
 * changes. The tests resize the window, build it under other application fonts or move it to a
 * small screen, let the event loop settle the layout, and then read geometries back. CutText is
 * the shared measure for texts and tells which one no longer fits. Fonts are application-wide, so
 * a test that changes them keeps the program's font and puts it back. The last test covers the
 * menu entries and their shortcuts.
 */
#include <QDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionGroupBox>

#include <map>
#include <set>

#include "MainFormTestSupport.h"
#include "app/ProgramLook.h"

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
  // The client area has grown by 200 x 100. The report goes from 385 x 465 to 585 x 565, the
  // summary column moves right from x 728 to 928, the lower row moves down from y 528 to 628, and
  // Close moves both ways, from (736, 536) to (936, 636).
  const TPlace Places[] = {
      {"ReportRichEdit", {312, 56, 585, 565}},         // takes all the extra room
      {"Panel1", {0, 0, 1038, 41}},                    // spans the top
      {"ValidateExtendedButton", {16, 104, 121, 25}},  // the left column stays
      {"ExtendedFunctionSelectionRadioGroup", {152, 56, 153, 161}},
      {"BenchTestButton", {928, 248, 75, 25}},  // the summary column keeps right
      {"AlignFunctionName2Edit", {904, 384, 121, 21}},
      {"ValidateAllButton", {448, 628, 97, 41}},  // the row below the report keeps down
      {"ClearButton", {320, 628, 75, 25}},
      {"BitBtn1", {936, 636, 75, 25}},  // Close keeps to the corner
  };
  for (const TPlace& Place : Places) EXPECT_EQ(Child<QWidget>(Place.Name)->geometry(), Place.Geometry) << Place.Name;
}

TEST_F(MainFormTest, ALargerFontScalesTheDrawingSoThatEveryCaptionFits)
{
  const QFont Program = QApplication::font();
  QFont Larger = Program;
  Larger.setPointSizeF(Program.pointSizeF() * 1.5);
  // The larger font is in force only while the form is built. It is put back before the window is
  // shown, so the form has to keep the scale it took at construction.
  QApplication::setFont(Larger);
  TMainForm& Window = MakeForm();
  QApplication::setFont(Program);
  Window.show();
  QCoreApplication::processEvents();

  const QSize Client = Child<QWidget>("ClientArea")->size();
  // The font grows by half, but font metrics need not grow in exact proportion, so 1.3 is asked
  // for: more than 1089 x 748 pixels.
  EXPECT_GT(Client.width(), 838 * 1.3);
  EXPECT_GT(Client.height(), 576 * 1.3);
  for (const QPushButton* Button : Child<QWidget>("ClientArea")->findChildren<QPushButton*>())
    EXPECT_LE(Button->fontMetrics().horizontalAdvance(Button->text().remove(u'&')), Button->width() - 8)
        << Button->objectName().toStdString();
  for (const QRadioButton* Item :
       Child<QGroupBox>("ExtendedFunctionSelectionRadioGroup")->findChildren<QRadioButton*>()) {
    EXPECT_LE(Item->sizeHint().width(), Item->width()) << Item->objectName().toStdString();
    EXPECT_TRUE(Item->parentWidget()->rect().contains(Item->geometry())) << Item->objectName().toStdString();
  }
}

// Where a text of Widget does not fit it whole, what is cut; nothing for a widget without text.
std::optional<std::string> CutText(const QWidget& Widget)
{
  const QFontMetrics Metrics = Widget.fontMetrics();
  // Measures a copy without the &, which marks the access key and is not drawn.
  const auto Width = [&](const QString& Text) { return Metrics.horizontalAdvance(QString(Text).remove(u'&')); };
  const std::string Name = Widget.objectName().toStdString();
  // A label without text matches none of the later branches either, and so ends at the empty
  // result.
  if (const auto* Label = qobject_cast<const QLabel*>(&Widget); Label && !Label->text().isEmpty()) {
    // A wrapping label is judged by the height its text needs at the present width; any other must
    // hold its text in one line, in both width and height.
    const bool Fits = Label->wordWrap() ? Label->heightForWidth(Label->width()) <= Label->height()
                                        : Width(Label->text()) <= Label->width() && Metrics.height() <= Label->height();
    if (!Fits) return Name + " '" + Label->text().toStdString() + "'";
  } else if (const auto* Group = qobject_cast<const QGroupBox*>(&Widget)) {
    // Where the style puts the title: it must hold the text and lie inside the frame.
    QStyleOptionGroupBox Option;
    Option.initFrom(Group);
    Option.text = Group->title();
    Option.subControls = QStyle::SC_GroupBoxLabel;
    const QRect Title = Group->style()->subControlRect(QStyle::CC_GroupBox, &Option, QStyle::SC_GroupBoxLabel, Group);
    // right() is the last column inside the title, so in a group 153 wide it may be 152 at most.
    if (Title.width() < Width(Group->title()) || Title.right() >= Group->width()) return Name + " title";
  } else if (const auto* Item = qobject_cast<const QRadioButton*>(&Widget)) {
    const int Text = Width(Item->text());
    // The wider of the style's wish and the text plus 12 pixels for the button mark has to fit.
    // For the height, the capital letters are enough, not the whole line.
    if (std::max(Item->sizeHint().width(), Text + 12) > Item->width() || Metrics.capHeight() > Item->height())
      return Name;
  } else if (const auto* Button = qobject_cast<const QPushButton*>(&Widget)) {
    // An icon takes its width and a gap of 4. With a 16 pixel icon, a button 121 wide has 121 - 8
    // - 20 = 93 pixels left for its text.
    const int Icon = Button->icon().isNull() ? 0 : Button->iconSize().width() + 4;
    if (Width(Button->text()) + Icon > Button->width() - 8 || Metrics.height() > Button->height()) return Name;
  }
  return std::nullopt;
}

TEST_F(MainFormTest, AtEveryDesktopFontFrom8To16PointsEveryTextIsWholeAndTheListsAlike)
{
  const QFont ProgramFont = QApplication::font();
  std::map<double, int> ItemPixels;  // per desktop font, the candidate lists' item size
  for (const double DesktopPoints : {8.0, 9.0, 11.0, 13.0, 16.0}) {
    SCOPED_TRACE(DesktopPoints);
    // As a desktop's platform theme gives it, before the program's look is applied.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), int(DesktopPoints)));
    // Comes after the desktop font is set and before the form is built, since the look starts from
    // that font and the form is laid out with the result.
    ApplyProgramLook();
    TMainForm& Window = MakeForm();
    Window.show();
    QCoreApplication::processEvents();
    auto* About = Window.findChild<QDialog*>(QStringLiteral("AboutForm"));
    // The dialog has to be shown as well, because the loop below passes over widgets that are not
    // visible.
    About->show();
    QCoreApplication::processEvents();
    for (const QWidget* Top : {static_cast<QWidget*>(&Window), static_cast<QWidget*>(About)})
      for (const QWidget* Widget : Top->findChildren<QWidget*>())
        if (Widget->isVisible())
          if (const std::optional<std::string> Cut = CutText(*Widget)) ADD_FAILURE() << "cut: " << *Cut;
    About->hide();

    // A set keeps each size once, so a single element means that the items of all three lists
    // agree.
    std::set<int> Pixels;
    for (const char* Group : {"ExtendedFunctionSelectionRadioGroup", "DoubleFunctionSelectionRadioGroup",
                              "SingleFunctionSelectionRadioGroup"})
      for (const QRadioButton* Item : Child<QGroupBox>(Group)->findChildren<QRadioButton*>())
        Pixels.insert(QFontInfo(Item->font()).pixelSize());
    EXPECT_EQ(Pixels.size(), 1u) << "the three lists in one size";
    ItemPixels[DesktopPoints] = *Pixels.begin();
    Form.reset();
  }
  QApplication::setFont(ProgramFont);
  // The keys are the same exact numbers as in the loop. A size that was not in it would be
  // inserted here as 0.
  EXPECT_GT(ItemPixels[16], ItemPixels[9]);  // and it grows with the desktop's
}

TEST_F(MainFormTest, OnAScreenSmallerThanTheDrawingTheClientAreaScrollsAndTheStatusBarStays)
{
  // The test application's second screen: 1920 x 1200 at scale factor 2.
  const QList<QScreen*> Screens = QGuiApplication::screens();
  const auto Small = std::find_if(Screens.begin(), Screens.end(), [](QScreen* S) { return S->name() == "Small"; });
  // Stops the test if there is no such screen, because the iterator is dereferenced from here on.
  ASSERT_NE(Small, Screens.end());
  TMainForm& Window = MakeForm();
  Window.show();
  // At scale factor 2 the screen offers 960 x 600 logical pixels. The drawing is 576 high, which
  // leaves 24 for the menu bar, status bar and frame together, so the client area has to give way.
  Window.setScreen(*Small);
  Window.move((*Small)->availableGeometry().topLeft());
  QCoreApplication::processEvents();

  EXPECT_TRUE((*Small)->availableGeometry().contains(Window.frameGeometry())) << Window.frameGeometry().height();
  Window.showMaximized();
  QCoreApplication::processEvents();
  EXPECT_LE(Window.height(), (*Small)->availableGeometry().height());
  const QWidget* Status = Child<QWidget>("RunStatusBar");
  EXPECT_TRUE(Status->isVisible());
  // The lower edge of the status bar, in window coordinates, must not lie below the window;
  // isVisible alone would not notice that.
  EXPECT_LE(Status->mapTo(&Window, QPoint(0, Status->height())).y(), Window.height());
  // The drawing keeps its height and scrolls; the extra width goes to the report as ever.
  EXPECT_EQ(Child<QWidget>("ClientArea")->height(), 576);
  EXPECT_GT(Child<QScrollArea>("ClientScrollArea")->verticalScrollBar()->maximum(), 0);
}

TEST_F(MainFormTest, MenusCarryTheRunsAndTheirShortcuts)
{
  TMainForm& Window = MakeForm();
  // Each entry becomes menu, slash, entry, blank and shortcut, so one without a shortcut ends in
  // the blank. The portable form keeps the key names the same on each platform and in each
  // language.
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
  // The entry was picked by index, and the index counts separators, which the list above leaves
  // out. Benchmark All is the eighth entry of Run, so index 9 means two separators ahead of it;
  // adding or moving entries before it shifts that number.
  WaitForRun();
  EXPECT_EQ(StandInRuns, std::vector<std::string>{"benchmark with file"});
}

}  // namespace
