// Bar charts as files: the SVG is well-formed and holds one bar per candidate and machine, as
// long as its total; the PNG decodes at twice the chart's size.
#include <gtest/gtest.h>

#include <QImage>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <stack>

#include "chart/BarChart.h"
#include "chart/BarChartPainter.h"

namespace {

// Two precisions, three machines; Yonah failed B, Merom has no line of C.
TChartData Sample()
{
  TChartData Data;
  Data.Title = "Totals";
  Data.ValueAxisLabel = "total (lower is faster)";
  const auto Add = [&](const char* Precision, const char* Candidate, const char* Machine, std::optional<double> Total) {
    Data.Points.push_back({Precision, Candidate, Machine, Total});
  };
  Add("Extended", "A", "Dothan", 100);
  Add("Extended", "A", "Yonah", 50);
  Add("Extended", "A", "Merom", 25);
  Add("Extended", "B", "Dothan", 200);
  Add("Extended", "B", "Yonah", std::nullopt);
  Add("Extended", "B", "Merom", 400);
  Add("Double", "C", "Dothan", 300);
  Add("Double", "C", "Yonah", 150);
  return Data;
}

struct TSvgRect {
  double Width, Height;
};

// Every <rect> by its fill colour: QSvgGenerator sets the fill on the group around it.
std::map<std::string, std::vector<TSvgRect>> RectsByFill(const std::string& Svg, std::vector<std::string>& Texts)
{
  std::map<std::string, std::vector<TSvgRect>> Rects;
  QXmlStreamReader Reader(QByteArray::fromStdString(Svg));
  std::stack<std::string> Fills;
  Fills.push("none");
  while (!Reader.atEnd()) {
    Reader.readNext();
    if (Reader.isStartElement()) {
      const auto Attributes = Reader.attributes();
      const std::string Fill =
          Attributes.hasAttribute("fill") ? Attributes.value("fill").toString().toStdString() : Fills.top();
      Fills.push(Fill);
      if (Reader.name() == u"rect")
        Rects[Fill].push_back({Attributes.value("width").toDouble(), Attributes.value("height").toDouble()});
      if (Reader.name() == u"text") {
        Texts.push_back(Reader.readElementText().simplified().toStdString());
        Fills.pop();  // the reader has consumed the element's end
      }
    } else if (Reader.isEndElement()) {
      Fills.pop();
    }
  }
  EXPECT_FALSE(Reader.hasError()) << Reader.errorString().toStdString();
  return Rects;
}

TEST(BarChartTest, TheSvgHoldsOneBarPerCandidateAndMachineAsLongAsItsTotal)
{
  const std::string Svg = RenderBarChart(Sample(), TChartFileFormat::Svg);
  std::vector<std::string> Texts;
  const auto Rects = RectsByFill(Svg, Texts);

  const auto BarsOf = [&](size_t Machine) {
    const auto Found = Rects.find(ChartSeriesColour(Machine).name().toStdString());
    return Found == Rects.end() ? std::vector<TSvgRect>() : Found->second;
  };
  const std::vector<TSvgRect> Dothan = BarsOf(0), Yonah = BarsOf(1), Merom = BarsOf(2);
  ASSERT_EQ(Dothan.size(), 3u);  // A, B, C
  ASSERT_EQ(Yonah.size(), 2u);   // A, C: its failure of B has no bar
  ASSERT_EQ(Merom.size(), 2u);   // A, B
  // Within a panel the bars share one scale: Dothan's B is twice its A, Merom's A a quarter.
  EXPECT_NEAR(Dothan[1].Width / Dothan[0].Width, 2.0, 1e-3);
  EXPECT_NEAR(Yonah[0].Width / Dothan[0].Width, 0.5, 1e-3);
  EXPECT_NEAR(Merom[0].Width / Dothan[0].Width, 0.25, 1e-3);
  EXPECT_NEAR(Merom[1].Width / Dothan[0].Width, 4.0, 1e-3);
  // Every bar is as thick as the others.
  for (const auto& Bars : {Dothan, Yonah, Merom})
    for (const TSvgRect& Bar : Bars) EXPECT_DOUBLE_EQ(Bar.Height, Dothan[0].Height);

  for (const char* Text :
       {"Totals", "Extended", "Double", "Dothan", "Yonah", "Merom", "total (lower is faster)", "failed", "400"})
    EXPECT_NE(std::find(Texts.begin(), Texts.end(), Text), Texts.end()) << Text;
}

TEST(BarChartTest, ThePngDecodesAtTwiceTheChartsSize)
{
  const std::string Png = RenderBarChart(Sample(), TChartFileFormat::Png);
  QImage Image;
  ASSERT_TRUE(Image.loadFromData(QByteArray::fromStdString(Png), "PNG"));
  EXPECT_EQ(Image.size(), BarChartSize(Sample()).toSize() * 2);
  // Dothan's colour is on it, not only the white ground.
  bool Found = false;
  for (int Y = 0; Y < Image.height() && !Found; ++Y)
    for (int X = 0; X < Image.width() && !Found; ++X) Found = Image.pixelColor(X, Y) == ChartSeriesColour(0);
  EXPECT_TRUE(Found);
}

}  // namespace
