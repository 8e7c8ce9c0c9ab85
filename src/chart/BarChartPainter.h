// The drawing of a bar chart with Qt's painter, on any paint device: an SVG generator, an
// image, or a widget of the window.
#pragma once

#include <QColor>
#include <QPainter>
#include <QSizeF>

#include "chart/BarChart.h"

// The chart's size in device-independent pixels: a fixed width, and the height its bars need.
QSizeF BarChartSize(const TChartData& Data);

// Paints the chart with its top left corner at the painter's origin, at BarChartSize.
void PaintBarChart(QPainter& Painter, const TChartData& Data);

// The colour of the machine that appears Index-th in the data; colours repeat after eight.
QColor ChartSeriesColour(size_t Index);
