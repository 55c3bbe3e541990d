#pragma once
// An append-only store of many short runs of characters (cell texts, fetched
// values) in a few large blocks instead of one heap allocation per run.
// A run is addressed by the position append() returned and its length; runs
// never move and never straddle two blocks.  Blocks start small (a grid of a
// few rows stays small) and double up to a limit, so a large store grows
// without ever copying what it holds.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

template <typename T>
class ChunkedBuffer {
public:
    static constexpr std::size_t kFirstBlock = 2048;
    static constexpr std::size_t kLargestBlock = std::max<std::size_t>(kFirstBlock, (std::size_t(2) << 20) / sizeof(T));

    // Copies n elements in; returns their position.
    std::uint64_t append(const T* data, std::size_t n)
    {
        if (n == 0) return 0;
        if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < n) addBlock(n);
        Block& block = blocks_.back();
        std::memcpy(block.data.get() + block.used, data, n * sizeof(T));
        const std::uint64_t position = block.start + block.used;
        block.used += n;
        size_ += n;
        return position;
    }

    // The elements at a position append() returned.
    const T* at(std::uint64_t position) const
    {
        // The last block holds most runs: look there first.
        const Block* block = &blocks_.back();
        if (position < block->start) {
            const auto next = std::upper_bound(blocks_.begin(), blocks_.end(), position,
                                               [](std::uint64_t p, const Block& b) { return p < b.start; });
            block = &*(next - 1);
        }
        return block->data.get() + (position - block->start);
    }

    // Frees the blocks that hold only runs before position (a reader that
    // moves forward only no longer needs them); those runs are gone then.
    void releaseBefore(std::uint64_t position)
    {
        // The last block stays: appends go there.
        while (firstKept_ + 1 < blocks_.size() &&
               blocks_[firstKept_].start + blocks_[firstKept_].capacity <= position) {
            blocks_[firstKept_].data.reset();
            ++firstKept_;
        }
    }

    // A position no run appended from now on comes before.
    std::uint64_t end() const { return blocks_.empty() ? 1 : blocks_.back().start + blocks_.back().used; }

    // Elements appended so far (the unused tails of blocks not counted).
    std::size_t size() const { return size_; }
    void clear()
    {
        blocks_.clear();
        size_ = 0;
        firstKept_ = 0;
    }

private:
    struct Block {
        std::unique_ptr<T[]> data;
        std::uint64_t start = 0;  // position of data[0]
        std::size_t capacity = 0;
        std::size_t used = 0;
    };

    void addBlock(std::size_t atLeast)
    {
        std::size_t capacity = blocks_.empty() ? kFirstBlock : std::min(blocks_.back().capacity * 2, kLargestBlock);
        capacity = std::max(capacity, atLeast);
        const std::uint64_t start = blocks_.empty() ? 1 : blocks_.back().start + blocks_.back().capacity;
        blocks_.push_back({std::make_unique_for_overwrite<T[]>(capacity), start, capacity, 0});
    }

    std::vector<Block> blocks_;
    std::size_t size_ = 0;
    std::size_t firstKept_ = 0;  // blocks before it were released
};
