// The drawing of a bar chart with Qt's painter, on any paint device: an SVG generator, an
// image, or a widget of the window.
#pragma once

#include <QColor>
#include <QPainter>
#include <QSizeF>

#include "chart/BarChart.h"

// Wide enough for long candidate names beside bars that still compare well; printed, it fits
// a page at about 150 dpi.
inline constexpr double DefaultBarChartWidth = 960;

// The chart's size in device-independent pixels when laid out for Width: that width, or the
// least at which names, bars and totals still fit side by side, and the height its bars and
// wrapped texts need.
QSizeF BarChartSize(const TChartData& Data, double Width = DefaultBarChartWidth);

// Paints the chart laid out for Width with its top left corner at the painter's origin, at
// BarChartSize.
void PaintBarChart(QPainter& Painter, const TChartData& Data, double Width = DefaultBarChartWidth);

// The colour of the machine that appears Index-th in the data; colours repeat after eight.
QColor ChartSeriesColour(size_t Index);
