/*
 * Checks how report lines become bars of the chart, first on ReportChartData alone and then in a
 * real main window. The window tests fill the report by a run with fixed scores or by appending
 * parsed lines, switch to the chart tab, and read the chart's data or size back from its widgets.
 * Tab 0 is the text and tab 1 the chart, and showing one hides the other.
 */
#include "app/ReportChart.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

#include "MainFormTestSupport.h"
#include "ReportEntries.h"

namespace {

TEST(ReportChartTest, OneBarPerCandidateAndPrecisionAtItsFastestTotalWithoutValidationLines)
{
  // The Extended timings total 243, 221 and 261 and must leave one bar at 221, though the fastest
  // stands neither first nor last. The Passed line adds no bar.
  const std::vector<std::string> Report = {
      "Vemrix_RUV_Pas_1\tExtended\t4\tPassed",
      "Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243",
      "Vemrix_RUV_Pas_1\tDouble\t4\t100\t100\t200",
      "Vemrix_RUV_Pas_1\tExtended\t4\t110\t111\t221",  // a faster repeat
      "Vemrix_RUV_Pas_1\tExtended\t4\t130\t131\t261",  // a slower one
      "Vemrix_MUN_IA32_3\tSingle\tC\tFailed\t9999\t9999",
      "Vemrix_BEX_IA32_1\tSingle\t8\tFailed\t9999\t9999",
      "Vemrix_BEX_IA32_1\tSingle\t8\t90\t91\t181",  // measured after a failure
      "a line of no known form",
  };
  struct TBar {
    std::string Precision, Candidate;
    std::optional<double> Total;
  };
  // A candidate that only failed keeps its bar but has no total, so 9999 must not turn up as one.
  // A later measurement replaces the failure, as 181 does.
  const TBar Expected[] = {
      {"Extended", "Vemrix_RUV_Pas_1", 221},
      {"Double", "Vemrix_RUV_Pas_1", 200},
      {"Single", "Vemrix_MUN_IA32_3", std::nullopt},
      {"Single", "Vemrix_BEX_IA32_1", 181},
  };
  const TChartData Data = ReportChartData(EntriesOf(Report));
  // The loop below indexes Data.Points by the expected count, so a wrong size has to end the test
  // here.
  ASSERT_EQ(Data.Points.size(), std::size(Expected));
  for (size_t Index = 0; Index < std::size(Expected); ++Index) {
    EXPECT_EQ(Data.Points[Index].Precision, Expected[Index].Precision) << Index;
    EXPECT_EQ(Data.Points[Index].Candidate, Expected[Index].Candidate) << Index;
    EXPECT_EQ(Data.Points[Index].Total, Expected[Index].Total) << Index;
  }
}

TEST_F(MainFormTest, TheChartTabShowsTheReportsTotalsAfterEachRun)
{
  // The two scores add up to the 243 that the chart must show after the run.
  const TStandInKernels Kernels(TPrecision::Double, 120, 123);
  TMainForm& Window = MakeForm();
  Window.show();
  auto* Tabs = Child<QTabBar>("ReportTabs");
  Tabs->setCurrentIndex(1);
  EXPECT_TRUE(Child<QScrollArea>("ChartArea")->isVisible());
  EXPECT_FALSE(Child<QWidget>("ReportRichEdit")->isVisible());
  EXPECT_TRUE(Child<TReportChart>("ReportChart")->Data().Points.empty());

  Child<QPushButton>("BenchmarkDoubleButton")->click();
  WaitForRun();
  const TChartData& Shown = Child<TReportChart>("ReportChart")->Data();
  ASSERT_EQ(Shown.Points.size(), 1u);
  EXPECT_EQ(Shown.Points[0].Precision, "Double");
  EXPECT_EQ(Shown.Points[0].Total, 243);
  EXPECT_GT(Child<TReportChart>("ReportChart")->height(), 40);

  Child<QPushButton>("ClearButton")->click();
  EXPECT_TRUE(Child<TReportChart>("ReportChart")->Data().Points.empty());
  Tabs->setCurrentIndex(0);
  EXPECT_TRUE(Child<QWidget>("ReportRichEdit")->isVisible());
  EXPECT_FALSE(Child<QScrollArea>("ChartArea")->isVisible());
}

TEST_F(MainFormTest, TheChartTakesItsPanesWidthAtEveryWindowSize)
{
  TMainForm& Window = MakeForm();
  for (const char* Line : {"Vemrix_TOV_IA32_1\tExtended\t4\t1200\t1230\t2430",
                           "Vemrix_RUV_Pas_1\tDouble\t4\t100\t100\t200", "Vemrix_BEX_IA32_1\tSingle\t8\t90\t91\t181"})
    Window.Report().Append(*TReportLine::Parse(Line));
  Window.show();
  Child<QTabBar>("ReportTabs")->setCurrentIndex(1);
  auto* Area = Child<QScrollArea>("ChartArea");
  auto* Chart = Child<TReportChart>("ReportChart");
  const QSize Smallest = Window.minimumSize();
  // Going back to the smallest size shows that the chart also shrinks again after it has been
  // wide.
  for (const QSize Size : {Smallest, Smallest + QSize(800, 300), Smallest}) {
    SCOPED_TRACE(Size.width());
    Window.resize(Size);
    // The layout follows the resize through events, so they are handled before any width is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Chart->width(), Area->viewport()->width());
    EXPECT_EQ(Area->horizontalScrollBar()->maximum(), 0);               // nothing to scroll to the side for
    EXPECT_GE(Chart->height(), Chart->heightForWidth(Chart->width()));  // all its bars in reach
  }
}

}  // namespace
