#include "chart/BarChartPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double Margin = 16;
// The bars keep at least this much room beside the names and totals; a narrower chart is
// drawn this wide and left to the viewer to scroll.
constexpr double SmallestPlotWidth = 120;
// Between tick labels, so that neighbours never touch.
constexpr double TickLabelGap = 12;
constexpr double BarHeight = 14, BarGap = 2, GroupGap = 10;
constexpr double SwatchSize = 10;

const QColor TextColour(0x22, 0x22, 0x22);
const QColor GridColour(0xD0, 0xD0, 0xD0);
const QColor AxisColour(0x44, 0x44, 0x44);

QFont ChartFont(int PixelSize, bool Bold = false)
{
  QFont Font(QStringLiteral("DejaVu Sans"));
  Font.setPixelSize(PixelSize);
  Font.setBold(Bold);
  return Font;
}

QString Utf8(const std::string& Text) { return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())); }

QString TotalText(double Total) { return QString::number(Total, 'g', 10); }

const QString FailedText = QStringLiteral("failed"), MissingText = QStringLiteral("missing");

// The step between axis ticks: 1, 2 or 5 times a power of ten, about Ticks ticks over Largest.
double TickStep(double Largest, double Ticks)
{
  const double Rough = Largest / Ticks;
  const double Power = std::pow(10.0, std::floor(std::log10(Rough)));
  for (double Factor : {1.0, 2.0, 5.0})
    if (Rough <= Factor * Power) return Factor * Power;
  return 10 * Power;
}

struct TPanel {
  QString Precision;
  std::vector<QString> Candidates;
  // Per candidate, per machine: the point's index in the data, when there is one.
  std::vector<std::vector<std::optional<size_t>>> Points;
  bool Shown = true;
  double Top = 0;      // of the panel's title
  double BarsTop = 0;  // below its title and legend
};

// Where everything goes; the painting and the size come from the same walk.
class TBarChartLayout {
 public:
  TBarChartLayout(const TChartData& Data, double RequestedWidth)
      : Data(Data),
        TitleFont(ChartFont(16, true)),
        PanelFont(ChartFont(14, true)),
        LabelFont(ChartFont(12)),
        ValueFont(ChartFont(10)),
        AxisFont(ChartFont(11))
  {
    std::map<std::string, size_t> PanelOf, SeriesOf;
    std::vector<std::map<std::string, size_t>> CandidateOf;
    for (size_t Index = 0; Index < Data.Points.size(); ++Index) {
      const TChartPoint& Point = Data.Points[Index];
      const auto [Panel, NewPanel] = PanelOf.try_emplace(Point.Precision, Panels.size());
      if (NewPanel) {
        Panels.push_back({Utf8(Point.Precision), {}, {}});
        CandidateOf.emplace_back();
      }
      const auto [Series, NewSeries] = SeriesOf.try_emplace(Point.Machine, Machines.size());
      if (NewSeries) Machines.push_back(Utf8(Point.Machine));
      const auto [Candidate, NewCandidate] =
          CandidateOf[Panel->second].try_emplace(Point.Candidate, Panels[Panel->second].Candidates.size());
      if (NewCandidate) {
        Panels[Panel->second].Candidates.push_back(Utf8(Point.Candidate));
        Panels[Panel->second].Points.emplace_back();
      }
      auto& Slots = Panels[Panel->second].Points[Candidate->second];
      if (Slots.size() <= Series->second) Slots.resize(Series->second + 1);
      Slots[Series->second] = Index;
    }
    if (Data.OnlyPanel)
      for (TPanel& Panel : Panels) Panel.Shown = Panel.Precision == Utf8(*Data.OnlyPanel);
    Measure(RequestedWidth);
  }

  QSizeF Size() const { return {Width, Height}; }

  void Paint(QPainter& Painter) const
  {
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::TextAntialiasing);
    Painter.setPen(TextColour);
    Painter.setFont(TitleFont);
    Painter.drawText(QRectF(Margin, Margin, Width - 2 * Margin, TitleHeight), Qt::AlignLeft | Qt::TextWordWrap,
                     Utf8(Data.Title));
    for (const TPanel& Panel : Panels)
      if (Panel.Shown) PaintPanel(Painter, Panel);
    Painter.restore();
  }

 private:
  double GroupHeight() const { return double(Machines.size()) * (BarHeight + BarGap) - BarGap; }

  // Lines of Text in Font, wrapped at words into Width, as high as they are drawn.
  static double WrappedHeight(const QFont& Font, double Width, const QString& Text)
  {
    return QFontMetricsF(Font).boundingRect(QRectF(0, 0, Width, 1e6), Qt::TextWordWrap, Text).height();
  }

  // The axis label sits under the bars, or under the whole chart when it is wider than they.
  QRectF AxisLabelRect(double Top) const
  {
    const QString Label = Utf8(Data.ValueAxisLabel);
    if (QFontMetricsF(AxisFont).horizontalAdvance(Label) <= PlotRight - PlotLeft)
      return {PlotLeft, Top, PlotRight - PlotLeft, AxisLabelHeight};
    return {Margin, Top, Width - 2 * Margin, AxisLabelHeight};
  }

  void Measure(double RequestedWidth)
  {
    const QFontMetricsF Labels(LabelFont), Values(ValueFont), Axis(AxisFont);
    double LabelWidth = 0,
           ValueWidth = std::max(Values.horizontalAdvance(FailedText), Values.horizontalAdvance(MissingText));
    // One axis over every panel, shown or not, so that a bar of one precision compares with
    // another's.
    double Largest = 0;
    for (TPanel& Panel : Panels)
      for (size_t C = 0; C < Panel.Candidates.size(); ++C) {
        LabelWidth = std::max(LabelWidth, Labels.horizontalAdvance(Panel.Candidates[C]));
        for (const std::optional<size_t>& Point : Panel.Points[C])
          if (Point && Data.Points[*Point].Total && std::isfinite(*Data.Points[*Point].Total)) {
            const double Total = *Data.Points[*Point].Total;
            Largest = std::max(Largest, Total);
            ValueWidth = std::max(ValueWidth, Values.horizontalAdvance(TotalText(Total)));
          }
      }
    // A total at the axis's end keeps its label inside the chart.
    const double RightOfPlot = ValueWidth + 6 + Margin;
    PlotLeft = Margin + LabelWidth + 10;
    Width = std::max(RequestedWidth, PlotLeft + SmallestPlotWidth + RightOfPlot);
    PlotRight = Width - RightOfPlot;
    if (Largest > 0 && std::isfinite(Largest)) {
      // As many ticks as fit their labels, up to five.
      const double TickLabelWidth = Axis.horizontalAdvance(TotalText(Largest * 2)) + TickLabelGap;
      Step = TickStep(Largest, std::clamp(std::floor((PlotRight - PlotLeft) / TickLabelWidth), 1.0, 5.0));
      AxisMax = std::ceil(Largest / Step) * Step;
    }

    TitleHeight =
        Data.Title.empty() ? 0 : std::max(22.0, WrappedHeight(TitleFont, Width - 2 * Margin, Utf8(Data.Title)));
    const QString AxisLabel = Utf8(Data.ValueAxisLabel);
    AxisLabelHeight = Axis.horizontalAdvance(AxisLabel) <= PlotRight - PlotLeft
                          ? 16
                          : std::max(16.0, WrappedHeight(AxisFont, Width - 2 * Margin, AxisLabel));
    double Y = Margin + (TitleHeight > 0 ? TitleHeight + 8 : 0);
    for (TPanel& Panel : Panels) {
      if (!Panel.Shown) continue;
      Panel.Top = Y;
      Panel.BarsTop = Y + std::max(20.0, LegendRows(Panel) * 18) + 4;
      Y = Panel.BarsTop + double(Panel.Candidates.size()) * (GroupHeight() + GroupGap) + 28 + AxisLabelHeight;
    }
    Height = Y;
  }

  // Each panel's legend stands beside its title, so that the colours are read where the bars
  // are; its items flow left to right from the bars' left edge and wrap. The same walk counts
  // and paints them.
  template <class TVisit>
  void WalkLegend(const TPanel& Panel, TVisit Visit) const
  {
    const QFontMetricsF Metrics(LabelFont);
    const double Left = std::max(PlotLeft, Margin + QFontMetricsF(PanelFont).horizontalAdvance(Panel.Precision) + 18);
    double X = Left, Row = 0;
    for (size_t Series = 0; Series < Machines.size(); ++Series) {
      const double ItemWidth = SwatchSize + 6 + Metrics.horizontalAdvance(Machines[Series]);
      if (X > Left && X + ItemWidth > Width - Margin) X = Left, ++Row;
      Visit(Series, X, Panel.Top + Row * 18);
      X += ItemWidth + 18;
    }
  }

  double LegendRows(const TPanel& Panel) const
  {
    double Rows = 0;
    WalkLegend(Panel, [&](size_t, double, double Y) { Rows = (Y - Panel.Top) / 18 + 1; });
    return Rows;
  }

  void PaintLegend(QPainter& Painter, const TPanel& Panel) const
  {
    Painter.setFont(LabelFont);
    WalkLegend(Panel, [&](size_t Series, double X, double Y) {
      // Round swatches, so that the only rectangles in a machine's colour are its bars.
      Painter.setPen(Qt::NoPen);
      Painter.setBrush(ChartSeriesColour(Series));
      Painter.drawEllipse(QRectF(X, Y + 4, SwatchSize, SwatchSize));
      Painter.setPen(TextColour);
      Painter.drawText(QRectF(X + SwatchSize + 6, Y, Width, 18), Qt::AlignLeft | Qt::AlignVCenter, Machines[Series]);
    });
  }

  void PaintPanel(QPainter& Painter, const TPanel& Panel) const
  {
    Painter.setFont(PanelFont);
    Painter.setPen(TextColour);
    Painter.drawText(QRectF(Margin, Panel.Top, Width - 2 * Margin, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     Panel.Precision);
    PaintLegend(Painter, Panel);
    const double BarsTop = Panel.BarsTop;
    const double BarsBottom = BarsTop + double(Panel.Candidates.size()) * (GroupHeight() + GroupGap) - GroupGap;
    const double Scale = (PlotRight - PlotLeft) / AxisMax;

    // Grid and tick labels first, so that the bars cover the grid.
    Painter.setFont(AxisFont);
    for (double Tick = 0; Tick <= AxisMax * (1 + 1e-9); Tick += Step) {
      const double X = PlotLeft + Tick * Scale;
      Painter.setPen(QPen(Tick == 0 ? AxisColour : GridColour, 1));
      Painter.drawLine(QPointF(X, BarsTop - 4), QPointF(X, BarsBottom + 4));
      Painter.setPen(AxisColour);
      Painter.drawText(QRectF(X - 40, BarsBottom + 6, 80, 16), Qt::AlignHCenter | Qt::AlignTop, TotalText(Tick));
    }
    Painter.drawText(AxisLabelRect(BarsBottom + 22), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     Utf8(Data.ValueAxisLabel));

    for (size_t C = 0; C < Panel.Candidates.size(); ++C) {
      const double GroupTop = BarsTop + double(C) * (GroupHeight() + GroupGap);
      Painter.setFont(LabelFont);
      Painter.setPen(TextColour);
      Painter.drawText(QRectF(Margin, GroupTop, PlotLeft - Margin - 10, GroupHeight()),
                       Qt::AlignRight | Qt::AlignVCenter, Panel.Candidates[C]);
      Painter.setFont(ValueFont);
      for (size_t Series = 0; Series < Panel.Points[C].size(); ++Series) {
        if (!Panel.Points[C][Series]) continue;
        const TChartPoint& Point = Data.Points[*Panel.Points[C][Series]];
        const double Top = GroupTop + double(Series) * (BarHeight + BarGap);
        double End = PlotLeft;
        if (Point.Total && std::isfinite(*Point.Total)) {
          End = PlotLeft + std::clamp(*Point.Total, 0.0, AxisMax) * Scale;
          Painter.fillRect(QRectF(PlotLeft, Top, End - PlotLeft, BarHeight), ChartSeriesColour(Series));
        }
        // A bar that is not there is said so in its machine's colour, where the bar would be.
        Painter.setPen(Point.Total ? TextColour : ChartSeriesColour(Series));
        Painter.drawText(QRectF(End + 4, Top, Width - End - 4, BarHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         Point.Total     ? TotalText(*Point.Total)
                         : Point.Missing ? MissingText
                                         : FailedText);
      }
    }
  }

  const TChartData& Data;
  QFont TitleFont, PanelFont, LabelFont, ValueFont, AxisFont;
  std::vector<TPanel> Panels;
  std::vector<QString> Machines;
  double Width = 0, PlotLeft = 0, PlotRight = 0, Height = 0;
  double TitleHeight = 22, AxisLabelHeight = 16;
  double AxisMax = 1, Step = 1;
};

}  // namespace

QSizeF BarChartSize(const TChartData& Data, double Width) { return TBarChartLayout(Data, Width).Size(); }

void PaintBarChart(QPainter& Painter, const TChartData& Data, double Width)
{
  TBarChartLayout(Data, Width).Paint(Painter);
}

QColor ChartSeriesColour(size_t Index)
{
  // Okabe and Ito's palette: told apart with the common colour-vision deficiencies too.
  static const QColor Colours[] = {QColor(0x00, 0x72, 0xB2), QColor(0xE6, 0x9F, 0x00), QColor(0x00, 0x9E, 0x73),
                                   QColor(0xD5, 0x5E, 0x00), QColor(0xCC, 0x79, 0xA7), QColor(0x56, 0xB4, 0xE9),
                                   QColor(0x00, 0x00, 0x00), QColor(0x99, 0x99, 0x99)};
  return Colours[Index % std::size(Colours)];
}
