// Report entries from their text, for tests that feed a report: a line of one of the runs'
// forms becomes the record it was formatted from, any other text a line kept as it stands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/ReportModel.h"

inline TReportEntry EntryOf(const std::string& Text)
{
  if (std::optional<TReportLine> Line = TReportLine::Parse(Text)) return *Line;
  return TReportEntry::OfText(Text);
}

inline std::vector<TReportEntry> EntriesOf(const std::vector<std::string>& Texts)
{
  std::vector<TReportEntry> Entries;
  for (const std::string& Text : Texts) Entries.push_back(EntryOf(Text));
  return Entries;
}
