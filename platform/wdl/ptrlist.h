#pragma once
// WDL_PtrList: a list of pointers that can own what it points to.

#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class WDL_PtrList
{
public:
  WDL_PtrList() = default;
  WDL_PtrList(const WDL_PtrList&) = delete;
  WDL_PtrList& operator=(const WDL_PtrList&) = delete;
  ~WDL_PtrList() = default; // does not delete its items: call Empty(true)

  T* Add(T* item)
  {
    mItems.push_back(item);
    return item;
  }

  T* Get(int index) const
  {
    return index >= 0 && index < GetSize() ? mItems[static_cast<std::size_t>(index)] : nullptr;
  }

  int GetSize() const { return static_cast<int>(mItems.size()); }
  T* const* GetList() const { return mItems.data(); }

  int Find(const T* item) const
  {
    for (int i = 0; i < GetSize(); ++i)
      if (mItems[static_cast<std::size_t>(i)] == item)
        return i;
    return -1;
  }

  void Delete(int index, bool wantDelete = false)
  {
    if (index < 0 || index >= GetSize())
      return;
    if (wantDelete)
      delete mItems[static_cast<std::size_t>(index)];
    mItems.erase(mItems.begin() + index);
  }

  void Empty(bool wantDelete = false)
  {
    if (wantDelete)
      for (T* item : mItems)
        delete item;
    mItems.clear();
  }

private:
  std::vector<T*> mItems;
};

// A list that owns its items: deletes them when it goes away, also when the
// object holding it is left half-built by an exception.
template <class T>
class WDL_PtrList_DeleteOnDestroy : public WDL_PtrList<T>
{
public:
  WDL_PtrList_DeleteOnDestroy() = default;
  ~WDL_PtrList_DeleteOnDestroy() { this->Empty(true); }

  // Adds a new item; if the list cannot grow, the item is deleted and the
  // exception passes on.
  T* AddOwned(std::unique_ptr<T> item)
  {
    T* raw = item.get();
    this->Add(raw);
    item.release();
    return raw;
  }
};
