#pragma once
// What a search box searches: a source of items, each with the text it is matched on.
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class ISearchData {
public:
    virtual ~ISearchData() = default;
    virtual QString GetMatchContent() const = 0;
    virtual QString GetDisplayName() const = 0;
    virtual QString GetKey() const = 0;
    virtual QImage GetBitmap() const = 0;
};
using ISearchDataPtr = std::shared_ptr<ISearchData>;

class ISearchDataAdapter {
public:
    virtual ~ISearchDataAdapter() = default;
    virtual int GetCount() const = 0;
    // May give none.
    virtual ISearchDataPtr GetItem(int AIndex) const = 0;
};

// A source whose items are gathered anew each time the search box counts them, so a
// search always sees what is there now.
class TCollectedSearchAdapter : public ISearchDataAdapter {
public:
    int GetCount() const override
    {
        FItems.clear();
        Collect(FItems);
        return int(FItems.size());
    }
    ISearchDataPtr GetItem(int AIndex) const override
    {
        return AIndex >= 0 && AIndex < int(FItems.size()) ? FItems[size_t(AIndex)] : nullptr;
    }

protected:
    virtual void Collect(std::vector<ISearchDataPtr>& AItems) const = 0;

private:
    mutable std::vector<ISearchDataPtr> FItems;
};
