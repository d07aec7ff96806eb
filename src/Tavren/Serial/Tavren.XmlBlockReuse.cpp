#include "Tavren/Serial/Tavren.XmlBlockReuse.h"

#include <cstdlib>
#include <malloc.h>
#include <pugixml.hpp>

namespace {

// pugixml's own pages are 32 KiB; smaller blocks are few and go straight back.
constexpr size_t kSmallestKept = 16 * 1024;
// A kept block serves a request up to this much smaller than itself.
constexpr size_t kLooseness = 4;
// Requests look at this many of the most recently kept blocks.
constexpr size_t kLookBack = 8;
// Room for 128 MiB of pugixml's pages; a larger rewrite frees the rest as it goes.
constexpr size_t kMostKept = 4096;

thread_local TXmlBlockReuse* tCurrent = nullptr;

} // namespace

struct TXmlBlockReuseHooks {
    static void* Allocate(size_t ASize)
    {
        if (TXmlBlockReuse* r = tCurrent)
            if (void* block = r->Take(ASize))
                return block;
        return std::malloc(ASize);
    }

    static void Deallocate(void* ABlock)
    {
        if (TXmlBlockReuse* r = tCurrent)
            if (ABlock && r->Keep(ABlock))
                return;
        std::free(ABlock);
    }
};

namespace {

// Installed before main: every block pugixml holds comes from malloc either way, so a
// document made before or freed outside a scope is freed the same.
const bool kHooksInstalled = [] {
    pugi::set_memory_management_functions(&TXmlBlockReuseHooks::Allocate, &TXmlBlockReuseHooks::Deallocate);
    return true;
}();

} // namespace

TXmlBlockReuse::TXmlBlockReuse()
    : FOuter(tCurrent)
{
    (void)kHooksInstalled;
    FKept.reserve(kMostKept);
    tCurrent = this;
}

TXmlBlockReuse::~TXmlBlockReuse()
{
    tCurrent = FOuter;
    for (void* block : FKept)
        std::free(block);
}

void* TXmlBlockReuse::Take(size_t ASize)
{
    if (ASize < kSmallestKept)
        return nullptr;
    const size_t n = FKept.size();
    for (size_t i = n; i > 0 && n - i < kLookBack; --i) {
        void* block = FKept[i - 1];
        const size_t usable = malloc_usable_size(block);
        if (usable >= ASize && usable - ASize <= ASize / kLooseness) {
            FKept.erase(FKept.begin() + std::ptrdiff_t(i - 1));
            ++FReused;
            return block;
        }
    }
    return nullptr;
}

bool TXmlBlockReuse::Keep(void* ABlock)
{
    if (malloc_usable_size(ABlock) < kSmallestKept)
        return false;
    // Freeing must not throw, so the list never grows here: past its room a block goes
    // straight back to the allocator.
    if (FKept.size() == FKept.capacity())
        return false;
    FKept.push_back(ABlock);
    return true;
}
