#include "chart/BarChartPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Wide enough for long candidate names beside bars that still compare well; printed, it fits
// a page at about 150 dpi.
constexpr double ChartWidth = 960;
constexpr double Margin = 16;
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

// The step between axis ticks: 1, 2 or 5 times a power of ten, about five ticks over Largest.
double TickStep(double Largest)
{
  const double Rough = Largest / 5;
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
  double AxisMax = 1, Step = 1;
  double Top = 0;  // of the panel's title
};

// Where everything goes; the painting and the size come from the same walk.
class TBarChartLayout {
 public:
  explicit TBarChartLayout(const TChartData& Data)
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
    Measure();
  }

  QSizeF Size() const { return {ChartWidth, Height}; }

  void Paint(QPainter& Painter) const
  {
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::TextAntialiasing);
    Painter.setPen(TextColour);
    Painter.setFont(TitleFont);
    Painter.drawText(QRectF(Margin, Margin, ChartWidth - 2 * Margin, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     Utf8(Data.Title));
    PaintLegend(Painter);
    for (const TPanel& Panel : Panels) PaintPanel(Painter, Panel);
    Painter.restore();
  }

 private:
  double GroupHeight() const { return double(Machines.size()) * (BarHeight + BarGap) - BarGap; }

  void Measure()
  {
    const QFontMetricsF Labels(LabelFont), Values(ValueFont);
    double LabelWidth = 0, ValueWidth = Values.horizontalAdvance(QStringLiteral("failed"));
    for (TPanel& Panel : Panels) {
      double Largest = 0;
      for (size_t C = 0; C < Panel.Candidates.size(); ++C) {
        LabelWidth = std::max(LabelWidth, Labels.horizontalAdvance(Panel.Candidates[C]));
        for (const std::optional<size_t>& Point : Panel.Points[C])
          if (Point && Data.Points[*Point].Total && std::isfinite(*Data.Points[*Point].Total)) {
            const double Total = *Data.Points[*Point].Total;
            Largest = std::max(Largest, Total);
            ValueWidth = std::max(ValueWidth, Values.horizontalAdvance(TotalText(Total)));
          }
      }
      if (Largest > 0 && std::isfinite(Largest)) {
        Panel.Step = TickStep(Largest);
        Panel.AxisMax = std::ceil(Largest / Panel.Step) * Panel.Step;
      }
    }
    PlotLeft = Margin + LabelWidth + 10;
    PlotRight = ChartWidth - Margin - ValueWidth - 6;

    double Y = Margin + 22 + 8;
    LegendTop = Y;
    Y += LegendRows() * 18 + 10;
    for (TPanel& Panel : Panels) {
      Panel.Top = Y;
      Y += 24 + double(Panel.Candidates.size()) * (GroupHeight() + GroupGap) + 44;
    }
    Height = Y;
  }

  // The legend's items flow left to right and wrap; the same walk counts and paints them.
  template <class TVisit>
  void WalkLegend(TVisit Visit) const
  {
    const QFontMetricsF Metrics(LabelFont);
    double X = Margin, Row = 0;
    for (size_t Series = 0; Series < Machines.size(); ++Series) {
      const double Width = SwatchSize + 6 + Metrics.horizontalAdvance(Machines[Series]);
      if (X > Margin && X + Width > ChartWidth - Margin) X = Margin, ++Row;
      Visit(Series, X, LegendTop + Row * 18);
      X += Width + 18;
    }
  }

  double LegendRows() const
  {
    double Rows = 0;
    WalkLegend([&](size_t, double, double Y) { Rows = (Y - LegendTop) / 18 + 1; });
    return Rows;
  }

  void PaintLegend(QPainter& Painter) const
  {
    Painter.setFont(LabelFont);
    WalkLegend([&](size_t Series, double X, double Y) {
      // Round swatches, so that the only rectangles in a machine's colour are its bars.
      Painter.setPen(Qt::NoPen);
      Painter.setBrush(ChartSeriesColour(Series));
      Painter.drawEllipse(QRectF(X, Y + 4, SwatchSize, SwatchSize));
      Painter.setPen(TextColour);
      Painter.drawText(QRectF(X + SwatchSize + 6, Y, ChartWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                       Machines[Series]);
    });
  }

  void PaintPanel(QPainter& Painter, const TPanel& Panel) const
  {
    Painter.setFont(PanelFont);
    Painter.setPen(TextColour);
    Painter.drawText(QRectF(Margin, Panel.Top, ChartWidth - 2 * Margin, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     Panel.Precision);
    const double BarsTop = Panel.Top + 24;
    const double BarsBottom = BarsTop + double(Panel.Candidates.size()) * (GroupHeight() + GroupGap) - GroupGap;
    const double Scale = (PlotRight - PlotLeft) / Panel.AxisMax;

    // Grid and tick labels first, so that the bars cover the grid.
    Painter.setFont(AxisFont);
    for (double Tick = 0; Tick <= Panel.AxisMax * (1 + 1e-9); Tick += Panel.Step) {
      const double X = PlotLeft + Tick * Scale;
      Painter.setPen(QPen(Tick == 0 ? AxisColour : GridColour, 1));
      Painter.drawLine(QPointF(X, BarsTop - 4), QPointF(X, BarsBottom + 4));
      Painter.setPen(AxisColour);
      Painter.drawText(QRectF(X - 40, BarsBottom + 6, 80, 16), Qt::AlignHCenter | Qt::AlignTop, TotalText(Tick));
    }
    Painter.drawText(QRectF(PlotLeft, BarsBottom + 22, PlotRight - PlotLeft, 16), Qt::AlignHCenter | Qt::AlignTop,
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
        const std::optional<double>& Total = Data.Points[*Panel.Points[C][Series]].Total;
        const double Top = GroupTop + double(Series) * (BarHeight + BarGap);
        double End = PlotLeft;
        if (Total && std::isfinite(*Total)) {
          End = PlotLeft + std::clamp(*Total, 0.0, Panel.AxisMax) * Scale;
          Painter.fillRect(QRectF(PlotLeft, Top, End - PlotLeft, BarHeight), ChartSeriesColour(Series));
        }
        Painter.setPen(TextColour);
        Painter.drawText(QRectF(End + 4, Top, ChartWidth, BarHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         Total ? TotalText(*Total) : QStringLiteral("failed"));
      }
    }
  }

  const TChartData& Data;
  QFont TitleFont, PanelFont, LabelFont, ValueFont, AxisFont;
  std::vector<TPanel> Panels;
  std::vector<QString> Machines;
  double PlotLeft = 0, PlotRight = 0, LegendTop = 0, Height = 0;
};

}  // namespace

QSizeF BarChartSize(const TChartData& Data) { return TBarChartLayout(Data).Size(); }

void PaintBarChart(QPainter& Painter, const TChartData& Data) { TBarChartLayout(Data).Paint(Painter); }

QColor ChartSeriesColour(size_t Index)
{
  // Okabe and Ito's palette: told apart with the common colour-vision deficiencies too.
  static const QColor Colours[] = {QColor(0x00, 0x72, 0xB2), QColor(0xE6, 0x9F, 0x00), QColor(0x00, 0x9E, 0x73),
                                   QColor(0xD5, 0x5E, 0x00), QColor(0xCC, 0x79, 0xA7), QColor(0x56, 0xB4, 0xE9),
                                   QColor(0x00, 0x00, 0x00), QColor(0x99, 0x99, 0x99)};
  return Colours[Index % std::size(Colours)];
}
