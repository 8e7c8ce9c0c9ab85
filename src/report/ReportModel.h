// The report: the ordered lines the runs append and the results table reorders. It is the
// only store of results; the window's report control only displays it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TReportModel {
 public:
  using TObserver = std::function<void()>;

  int Count() const { return static_cast<int>(Lines.size()); }
  const std::string& Line(int Index) const { return Lines.at(Index); }
  const std::vector<std::string>& AllLines() const { return Lines; }

  void Append(std::string Line)
  {
    Lines.push_back(std::move(Line));
    Notify();
  }
  void Exchange(int First, int Second)
  {
    std::swap(Lines.at(First), Lines.at(Second));
    Notify();
  }
  void Delete(int Index)
  {
    Lines.erase(Lines.begin() + CheckedIndex(Index));
    Notify();
  }
  void Clear()
  {
    Lines.clear();
    Notify();
  }

  // Called after every change, so that a view can show the new content.
  void AddObserver(TObserver Observer) { Observers.push_back(std::move(Observer)); }

 private:
  int CheckedIndex(int Index) const { return (void)Lines.at(Index), Index; }
  void Notify() const
  {
    for (const TObserver& Observer : Observers) Observer();
  }

  std::vector<std::string> Lines;
  std::vector<TObserver> Observers;
};
