#pragma once
// WDL_PtrList: a list of pointers that can own what it points to.

#include <cstddef>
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
