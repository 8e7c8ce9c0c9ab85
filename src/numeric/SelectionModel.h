// A radio group without a window: fixed items, the chosen index, the handler that runs
// exactly when the index changes (by code or by a click), and observers through which a view
// shows the new choice.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TSelectionModel {
 public:
  using THandler = std::function<void()>;
  using TObserver = std::function<void(int Index)>;

  TSelectionModel(std::vector<std::string> Items, int InitialIndex, THandler Handler = {})
      : ItemsList(std::move(Items)), Current(InitialIndex), OnChange(std::move(Handler))
  {
  }

  const std::vector<std::string>& Items() const { return ItemsList; }
  int Count() const { return static_cast<int>(ItemsList.size()); }
  int Index() const { return Current; }

  // The text of the chosen item; empty when no item is chosen.
  std::string SelectedText() const { return Current >= 0 && Current < Count() ? ItemsList[Current] : std::string(); }

  // Makes Index the chosen item. Only a change of index is shown to the observers and runs
  // the handler; choosing the item already chosen does nothing at all. An index outside the
  // items leaves no item chosen, as a radio group does.
  void Choose(int Index)
  {
    if (Index < 0 || Index >= Count()) Index = -1;
    if (Index == Current) return;
    Current = Index;
    for (const TObserver& Observer : Observers) Observer(Current);
    if (OnChange) OnChange();
  }

  void SetHandler(THandler Handler) { OnChange = std::move(Handler); }
  void RunHandler() const
  {
    if (OnChange) OnChange();
  }
  void AddObserver(TObserver Observer) { Observers.push_back(std::move(Observer)); }

 private:
  std::vector<std::string> ItemsList;
  int Current;
  THandler OnChange;
  std::vector<TObserver> Observers;
};
