/*
 * Holds lists and short texts inside the object itself, in arrays sized by a template parameter.
 * FixedVec tracks how many leading slots are in use and refuses additions when full; FixedStr
 * keeps its bytes zero-terminated and cuts what does not fit. Neither reports an overflow by
 * exception, so callers who care must check the result of push_back or insert_at, or compare
 * sizes.
 */
#pragma once
// Fixed-capacity containers for the records the step loop touches: no heap use.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace velkora {

template <typename T, std::size_t N> class FixedVec {
public:
    using value_type = T;
    static constexpr std::size_t capacity() { return N; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool full() const { return size_ == N; }
    // Only the count is reset: old elements stay in their slots until overwritten, so T's
    // destructor does not run here.
    void clear() { size_ = 0; }

    // Beyond the capacity an element is dropped; callers size N for the worst case.
    bool push_back(const T& v) {
        if (size_ == N) return false;
        data_[size_++] = v;
        return true;
    }
    void pop_back() {
        if (size_ > 0) --size_;
    }
    // Closes the gap by shifting the later elements down, which keeps their order; an index past
    // the end is ignored.
    void erase_at(std::size_t i) {
        if (i >= size_) return;
        for (std::size_t k = i + 1; k < size_; ++k)
            data_[k - 1] = data_[k];
        --size_;
    }
    void pop_front() { erase_at(0); }
    // An index equal to the size appends. The shift runs from the back so that no element is
    // overwritten before it is moved.
    bool insert_at(std::size_t i, const T& v) {
        if (size_ == N || i > size_) return false;
        for (std::size_t k = size_; k > i; --k)
            data_[k] = data_[k - 1];
        data_[i] = v;
        ++size_;
        return true;
    }

    // No bounds check: the index must be below size(), and front and back need a non-empty list.
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }
    T* begin() { return data_.data(); }
    T* end() { return data_.data() + size_; }
    const T* begin() const { return data_.data(); }
    const T* end() const { return data_.data() + size_; }

    // Compares the slots in use only, so leftovers behind the end do not matter.
    bool operator==(const FixedVec& o) const {
        if (size_ != o.size_) return false;
        for (std::size_t i = 0; i < size_; ++i)
            if (!(data_[i] == o.data_[i])) return false;
        return true;
    }

private:
    std::array<T, N> data_{};
    std::size_t size_ = 0;
};

// A short text kept inline; longer input is cut at a UTF-8 character boundary.
template <std::size_t N> class FixedStr {
public:
    FixedStr() { buf_[0] = '\0'; }
    FixedStr(std::string_view s) { assign(s); }
    FixedStr(const char* s) { assign(std::string_view(s)); }
    FixedStr& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    FixedStr& operator=(const char* s) {
        assign(std::string_view(s));
        return *this;
    }
    FixedStr& operator=(const std::string& s) {
        assign(std::string_view(s));
        return *this;
    }
    void assign(std::string_view s) {
        // One byte is kept for the terminator. If the first byte left out is a UTF-8 continuation
        // byte, the cut steps back to that character's start: with N = 4, "abé" is four bytes and
        // becomes "ab".
        std::size_t n = std::min(s.size(), N - 1);
        if (n < s.size())
            while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
                --n;
        std::memcpy(buf_, s.data(), n);
        buf_[n] = '\0';
        len_ = n;
    }
    void append(std::string_view s) {
        // The length stays at or below N - 1, so the subtraction cannot wrap. Only the added text
        // is cut.
        std::size_t n = std::min(s.size(), N - 1 - len_);
        if (n < s.size())
            while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
                --n;
        std::memcpy(buf_ + len_, s.data(), n);
        len_ += n;
        buf_[len_] = '\0';
    }
    // Points into this object, so it is valid only while the object lives and its text is
    // unchanged.
    std::string_view view() const { return {buf_, len_}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    const char* c_str() const { return buf_; }
    bool empty() const { return len_ == 0; }
    std::size_t size() const { return len_; }
    bool operator==(std::string_view s) const { return view() == s; }
    bool operator==(const char* s) const { return view() == std::string_view(s); }
    bool operator==(const FixedStr& o) const { return view() == o.view(); }

private:
    char buf_[N];
    std::size_t len_ = 0;
};

} // namespace velkora
