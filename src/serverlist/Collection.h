#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tarn {

// Base of the items of the server, update and protected-file collections. Items are never bound
// to tree or list nodes: the server tree is built from GroupServersByName, so an item carries no
// node and nothing needs renaming or deleting alongside it. Items have identity (the tree and
// the selected server point at them), hence no copying; Assign copies what an item's kind lets
// through.
class TuCollectionItem {
public:
    TuCollectionItem() = default;
    TuCollectionItem(const TuCollectionItem&) = delete;
    TuCollectionItem& operator=(const TuCollectionItem&) = delete;

    bool Enable() const { return FEnable; }

    bool FEnable = true;
    std::string FName;

protected:
    void Assign(const TuCollectionItem& source) {
        FName = source.FName;
        FEnable = source.FEnable;
    }
};

// An owned, ordered list of items. Items keep their address for as long as they are held, so
// pointers into the collection stay valid while it only grows.
template <typename TItem> class TuCollection {
public:
    TItem& Add() { return *FItems.emplace_back(std::make_unique<TItem>()); }
    TItem& Items(size_t index) { return *FItems.at(index); }
    const TItem& Items(size_t index) const { return *FItems.at(index); }
    size_t Count() const { return FItems.size(); }
    void Clear() { FItems.clear(); }

    // Iteration over the items in order, for range-for.
    class TConstIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const TItem*;
        using reference = const TItem&;
        using Base = typename std::vector<std::unique_ptr<TItem>>::const_iterator;
        explicit TConstIterator(Base at) : FAt(at) {}
        const TItem& operator*() const { return **FAt; }
        TConstIterator& operator++() {
            ++FAt;
            return *this;
        }
        TConstIterator operator++(int) {
            TConstIterator before = *this;
            ++FAt;
            return before;
        }
        bool operator==(const TConstIterator&) const = default;

    private:
        Base FAt;
    };
    TConstIterator begin() const { return TConstIterator(FItems.begin()); }
    TConstIterator end() const { return TConstIterator(FItems.end()); }

private:
    std::vector<std::unique_ptr<TItem>> FItems;
};

} // namespace tarn
