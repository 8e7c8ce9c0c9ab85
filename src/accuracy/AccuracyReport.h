// The accuracy rows as an aligned table for reading, or as CSV for further processing.
#pragma once

#include <span>
#include <string>

#include "accuracy/AccuracyRun.h"

// One header line, then one line per row; errors with three significant digits, "-" where
// nothing was measured.
std::string FormatAccuracyTable(std::span<const TAccuracyRow> Rows);

// A header line of column names, then one line per row; empty fields where nothing was
// measured.
std::string FormatAccuracyCsv(std::span<const TAccuracyRow> Rows);
