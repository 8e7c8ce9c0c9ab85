// The report: the ordered lines the runs append and the results table reorders. It is the
// only store of results; the window's report control only displays it. One thread changes
// it at a time (the one that runs); another may take a Snapshot meanwhile, which the changes
// are locked against.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class TReportModel {
 public:
  using TObserver = std::function<void()>;

  int Count() const { return static_cast<int>(Lines.size()); }
  const std::string& Line(int Index) const { return Lines.at(Index); }
  const std::vector<std::string>& AllLines() const { return Lines; }

  // A copy of the lines, safe to take while another thread changes them.
  std::vector<std::string> Snapshot() const
  {
    const std::lock_guard Lock(Changing);
    return Lines;
  }

  void Append(std::string Line)
  {
    Change([&] { Lines.push_back(std::move(Line)); });
  }
  void Exchange(int First, int Second)
  {
    Change([&] { std::swap(Lines.at(First), Lines.at(Second)); });
  }
  void Delete(int Index)
  {
    Change([&] { Lines.erase(Lines.begin() + CheckedIndex(Index)); });
  }
  void Clear()
  {
    Change([&] { Lines.clear(); });
  }

  // Called after every change, so that a view can show the new content.
  void AddObserver(TObserver Observer) { Observers.push_back(std::move(Observer)); }

 private:
  int CheckedIndex(int Index) const { return (void)Lines.at(Index), Index; }
  template <class TEdit>
  void Change(TEdit&& Edit)
  {
    {
      const std::lock_guard Lock(Changing);
      Edit();
    }
    for (const TObserver& Observer : Observers) Observer();
  }

  mutable std::mutex Changing;
  std::vector<std::string> Lines;
  std::vector<TObserver> Observers;
};
