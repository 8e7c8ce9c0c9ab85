// The report: the ordered lines the runs append and the results table reorders. It is the
// only store of results, and it keeps each line a run wrote as its record; the window's report
// control, the report files and the saved report are renderings of it. One thread changes it
// at a time (the one that runs); another may take a Snapshot meanwhile, which the changes are
// locked against.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "report/ReportLine.h"

// One line of the report: the record a run wrote (a failed validation's with its reason), or
// a line the program did not write, kept as its text.
class TReportEntry {
 public:
  TReportEntry(TReportLine Line) : Content(std::move(Line)) {}
  static TReportEntry OfText(std::string Text) { return TReportEntry(std::move(Text)); }

  // The record a run wrote; nothing for a line kept as text.
  const TReportLine* Record() const { return std::get_if<TReportLine>(&Content); }
  // The line as the window shows it and the files keep it.
  std::string Text() const
  {
    const TReportLine* Line = Record();
    return Line ? Line->Format() : std::get<std::string>(Content);
  }

 private:
  explicit TReportEntry(std::string Text) : Content(std::move(Text)) {}
  std::variant<TReportLine, std::string> Content;
};

class TReportModel {
 public:
  using TObserver = std::function<void()>;
  using TAppendObserver = std::function<void(const TReportEntry& Appended)>;

  int Count() const { return static_cast<int>(Entries.size()); }
  const TReportEntry& Entry(int Index) const { return Entries.at(Index); }
  std::string Line(int Index) const { return Entry(Index).Text(); }

  // The text of every line, safe to take while another thread changes the report.
  std::vector<std::string> AllLines() const
  {
    const std::lock_guard Lock(Changing);
    std::vector<std::string> Lines;
    Lines.reserve(Entries.size());
    for (const TReportEntry& Entry : Entries) Lines.push_back(Entry.Text());
    return Lines;
  }
  // A copy of the entries, safe to take while another thread changes them.
  std::vector<TReportEntry> Snapshot() const
  {
    const std::lock_guard Lock(Changing);
    return Entries;
  }

  void Append(TReportLine Line) { AppendEntry(std::move(Line)); }
  // A line the program did not write, as it stands.
  void AppendText(std::string Text) { AppendEntry(TReportEntry::OfText(std::move(Text))); }
  void Exchange(int First, int Second)
  {
    Change([&] { std::swap(Entries.at(First), Entries.at(Second)); });
  }
  void Delete(int Index)
  {
    Change([&] { Entries.erase(Entries.begin() + CheckedIndex(Index)); });
  }
  void Clear()
  {
    Change([&] { Entries.clear(); });
  }

  // Called after every change, so that a view can show the new content.
  void AddObserver(TObserver Observer) { Observers.push_back(std::move(Observer)); }
  // Called after an append with the new line, on the thread that appended it, before the
  // observers of every change.
  void AddAppendObserver(TAppendObserver Observer) { AppendObservers.push_back(std::move(Observer)); }

 private:
  int CheckedIndex(int Index) const { return (void)Entries.at(Index), Index; }
  void AppendEntry(TReportEntry Appended)
  {
    {
      const std::lock_guard Lock(Changing);
      Entries.push_back(std::move(Appended));
    }
    // Only the appending thread changes the report, so the last entry stays the new one here.
    for (const TAppendObserver& Observer : AppendObservers) Observer(Entries.back());
    NotifyObservers();
  }
  template <class TEdit>
  void Change(TEdit&& Edit)
  {
    {
      const std::lock_guard Lock(Changing);
      Edit();
    }
    NotifyObservers();
  }
  void NotifyObservers() const
  {
    for (const TObserver& Observer : Observers) Observer();
  }

  mutable std::mutex Changing;
  std::vector<TReportEntry> Entries;
  std::vector<TObserver> Observers;
  std::vector<TAppendObserver> AppendObservers;
};
