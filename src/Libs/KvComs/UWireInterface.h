#pragma once
// What a search box searches: a source of items, each with the text it is matched on.
#include <QImage>
#include <QString>
#include <memory>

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
