// A list that grows in chunks of doubling size and never moves what it holds: no copy of
// millions of records or subrecord entries when it grows, and no peak of old and new
// storage together. Index access costs a few bit operations.
#pragma once

#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class ChunkedVector {
public:
    ChunkedVector() = default;
    ChunkedVector(const ChunkedVector& other) { *this = other; }
    ChunkedVector& operator=(const ChunkedVector& other)
    {
        if (this != &other) {
            clear();
            for (std::size_t i = 0; i < other.size(); ++i)
                push_back(other[i]);
        }
        return *this;
    }
    ChunkedVector(ChunkedVector&& other) noexcept
        : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0))
    {
    }
    ChunkedVector& operator=(ChunkedVector&& other) noexcept
    {
        chunks_ = std::move(other.chunks_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return chunks_[Chunk(i)][Offset(i)]; }
    const T& operator[](std::size_t i) const { return chunks_[Chunk(i)][Offset(i)]; }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        const std::size_t k = Chunk(size_);
        if (k == chunks_.size()) {
            chunks_.emplace_back();
            chunks_.back().reserve(kFirst << k);  // this chunk never grows past it
        }
        T& item = chunks_[k].emplace_back(std::forward<Args>(args)...);
        ++size_;
        return item;
    }
    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }

    // Drops the items from n on (n <= size()).
    void truncate(std::size_t n)
    {
        while (size_ > n) {
            chunks_[Chunk(size_ - 1)].pop_back();
            --size_;
        }
        while (!chunks_.empty() && chunks_.back().empty() && Chunk(size_) < chunks_.size() - 1)
            chunks_.pop_back();
    }
    void clear()
    {
        chunks_.clear();
        size_ = 0;
    }

private:
    static constexpr std::size_t kFirst = 16;  // chunk k holds kFirst << k items
    static std::size_t Chunk(std::size_t i) { return std::size_t(std::bit_width(i / kFirst + 1)) - 1; }
    static std::size_t Offset(std::size_t i) { return i - kFirst * ((std::size_t(1) << Chunk(i)) - 1); }

    std::vector<std::vector<T>> chunks_;
    std::size_t size_ = 0;
};
