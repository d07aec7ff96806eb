#pragma once
// Rewriting a large XML element in place (a page's components on every save) frees the
// old children's memory and at once asks for as much again. Handed back to the C
// allocator, those blocks shrink the heap and every page of the new elements is faulted
// in afresh, which costs more than writing them. While a TXmlBlockReuse lives on a
// thread, the blocks pugixml frees on that thread are kept and handed to its next
// requests instead; whatever is left is freed when the scope ends, so nothing is held
// between rewrites.
#include <cstddef>
#include <vector>

class TXmlBlockReuse {
public:
    TXmlBlockReuse();
    ~TXmlBlockReuse();
    TXmlBlockReuse(const TXmlBlockReuse&) = delete;
    TXmlBlockReuse& operator=(const TXmlBlockReuse&) = delete;

    // Blocks kept now, and blocks handed out again since the scope began.
    size_t KeptCount() const { return FKept.size(); }
    size_t ReusedCount() const { return FReused; }

private:
    friend struct TXmlBlockReuseHooks;
    void* Take(size_t ASize);
    bool Keep(void* ABlock);

    TXmlBlockReuse* FOuter;
    std::vector<void*> FKept;
    size_t FReused = 0;
};
